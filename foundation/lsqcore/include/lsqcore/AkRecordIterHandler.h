#ifndef LSQCORE_AKRECORDITERHANDLER_H
#define LSQCORE_AKRECORDITERHANDLER_H

#include "lsqcore/IAkDataHandler.h"

#include <vector>

namespace AkCommon_820 {
class MultiPassRecordIter;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkCancelInfo;
class AkRegRecordValidator;

// The record road of the logistic fit: every estimation pass rewinds the caller's source,
// checks each record, lets the model expand it into its compressed design row and feeds the row
// with the local index of its dependent category and its case weight to the accumulator.
// Records whose level combination or dependent category the model does not know are skipped,
// as on the pattern road. Source, cancel holder and validator are borrowed.
class AkRecordIterHandler : public IAkDataHandler {
public:
    AkRecordIterHandler(AkCommon_820::MultiPassRecordIter& source, AkCancelInfo& cancel,
                        const AkRegRecordValidator& validator, int dependent, int freqWeight, int regrWeight);
    AkRecordIterHandler(const AkRecordIterHandler&) = delete;
    AkRecordIterHandler& operator=(const AkRecordIterHandler&) = delete;
    ~AkRecordIterHandler() override;

    void SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) override;
    void ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) override;
    void CleanStatsModel() override;
    // 307 (kept) when the source cannot be rewound, 304 for a null record, the validator's 315
    // and 316, 303 (kept) when the accumulator refuses a row; a kept error is returned at once.
    AkCommon_820::AkStatus ComputeStatsForOptimizer(bool logLikelihoodOnly) override;
    std::vector<AkCommon_820::AkStatus> GetWarnings() const override { return fvWarnings; }
    void Display() const override {}

private:
    AkCommon_820::AkStatus fStatus;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
    AkCommon_820::MultiPassRecordIter& fSource;
    AkCancelInfo& fCancel;
    const IAkRegModel* fpModel;
    IAkAccumStats* fpAccum;
    int fDependent;
    int fFreqWeight;
    int fRegrWeight;
    const AkRegRecordValidator& fValidator;
    std::vector<int> fvIndices;
    std::vector<double> fvValues;
};

} // namespace ReVero_820

#endif

#ifndef LSQCORE_AKLOGALGORITHM_H
#define LSQCORE_AKLOGALGORITHM_H

#include "lsqcore/AkAccumStatsLogistic.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLogModel.h"
#include "lsqcore/AkPatternTabulator.h"
#include "lsqcore/AkRecordExtractor.h"
#include "lsqcore/AkRecordIterHandler.h"
#include "lsqcore/AkRegOptimizer.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <mutex>
#include <vector>

namespace AkCommon_820 {
class MultiPassRecordIter;
class Record;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkLogRegSettings;

// The build road of the multinomial logistic component: the factor-table pass, the parameters,
// the X'X pass and redundancy, the starting values, the maximum-likelihood estimation and the
// uncompressed results; then scoring. On the pattern road the caller's source is read twice in
// all; on the record road every estimation pass reads it again. Records the validator refuses in
// the factor-table pass are skipped and counted: the warning 338 with their number joins the
// warnings. An estimation whose estimates or log-likelihoods come out infinite or NaN fails with
// 337 and builds no model.
class AkLogAlgorithm {
public:
    explicit AkLogAlgorithm(const AkLogRegSettings& settings);
    AkLogAlgorithm(const AkLogAlgorithm&) = delete;
    AkLogAlgorithm& operator=(const AkLogAlgorithm&) = delete;
    ~AkLogAlgorithm();

    AkCommon_820::AkStatus CreateParameters(AkCommon_820::MultiPassRecordIter& source,
                                            std::vector<AkRegrParameter>& parameters);
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& source);
    // Probabilities in local order (the reference last) and the predicted category code.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& probabilities,
                                 int& predicted);

    // An error becomes the algorithm status (and is listed only with `listErrors`); any other
    // status that is not OK is listed once. True when it was listed, and for an error without
    // `listErrors`.
    bool AddNewWarning(const AkCommon_820::AkStatus& status, bool listErrors);
    bool AddNewWarnings(const std::vector<AkCommon_820::AkStatus>& list, bool listErrors);

    double GetTotalWeight() const { return fFactorTables.GetTotalWeight(); }
    double GetTotalRegrWeight() const { return fFactorTables.GetTotalRegrWeight(); }
    const std::vector<double>& GetMeanValues() const { return fvMeanValues; }
    const AkFactorTables& GetFactorCounts() const { return fFactorTables; }
    AkLogModel& GetModel() { return fModel; }
    const AkLogModel& GetModel() const { return fModel; }
    const AkRegOptimizer* GetOptimizer() const { return fpOptimizer.get(); }
    const AkRegRecordValidator& GetRecordValidator() const { return fValidator; }
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fvWarnings; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    bool IsFactorTableFilled() const { return fbFactorTableFilled; }
    bool AreParamsCreated() const { return fbParamsCreated; }
    bool IsModelBuilt() const { return fbModelBuilt; }
    // Sets the cancel mark that the passes and the model poll, and stops a running estimation.
    // Safe to call from the host's thread while the build runs on another.
    void Cancel();
    void Display() const;

private:
    AkCommon_820::AkStatus FillFactorTable(AkCommon_820::MultiPassRecordIter& source);
    // The X'X pass over the caller's source (record road).
    void XPrimeXPass(AkCommon_820::MultiPassRecordIter& source);
    bool HasLocalCategory(const AkCommon_820::Record& record) const;
    // After the estimation: true when the estimates and both log-likelihoods are finite.
    bool HasFiniteEstimates() const;

    const AkLogRegSettings& fSettings;
    AkRecordExtractor fExtractor;
    AkFactorTables fFactorTables;
    AkRegRecordValidator fValidator;
    std::unique_ptr<AkPatternTabulator> fpTabulator;
    std::unique_ptr<AkRecordIterHandler> fpRecordHandler;
    std::vector<double> fvMeanValues;
    AkCancelInfo fCancel;
    AkLogModel fModel;
    std::unique_ptr<AkAccumStatsLogistic> fpAccum;
    std::unique_ptr<AkRegOptimizer> fpOptimizer;
    // Guards the hand-over of fpOptimizer: the build sets it while Cancel may read it from the
    // host's thread.
    std::mutex fOptimizerMutex;
    bool fbFactorTableFilled;
    bool fbParamsCreated;
    bool fbModelBuilt;
    AkCommon_820::AkStatus fStatus;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
    // The compressed estimates the optimizer works on.
    std::vector<double> fvEstimates;
};

} // namespace ReVero_820

#endif

#ifndef LSQCORE_AKPATTERNTABULATOR_H
#define LSQCORE_AKPATTERNTABULATOR_H

#include "lsqcore/AkHashtable.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "lsqcore/AkRowPatterns.h"
#include "lsqcore/IAkDataHandler.h"
#include "statbase/core/AkPackedInt.h"

#include <memory>
#include <vector>

namespace AkCommon_820 {
class Record;
class RecordIterator;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkCancelInfo;
class AkFactorTables;
class AkLogRegSettings;
class AkRecordExtractor;

// The pattern road of the logistic fit: on the second reading of the caller's source every valid
// record's analysis values (dependent as its local category index, covariates, weights) are
// stored in a hash table keyed by the record's level combination across the factor effects, so
// that the X'X pass and every estimation pass walk memory instead of the source. The walk order
// of the table (buckets in index order, each chain from its head) fixes the summation order.
class AkPatternTabulator : public IAkDataHandler {
public:
    AkPatternTabulator(const AkLogRegSettings& settings, const AkRecordExtractor& extractor, AkCancelInfo& cancel,
                       bool createTable);
    AkPatternTabulator(const AkPatternTabulator&) = delete;
    AkPatternTabulator& operator=(const AkPatternTabulator&) = delete;
    ~AkPatternTabulator() override;

    void SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) override;
    void ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) override;
    void CleanStatsModel() override;
    AkCommon_820::AkStatus ComputeStatsForOptimizer(bool logLikelihoodOnly) override;
    std::vector<AkCommon_820::AkStatus> GetWarnings() const override { return fvWarnings; }
    void Display() const override;

    // The first pass (the caller has started the source): fills the factor tables.
    virtual AkCommon_820::AkStatus FillFactorTable(AkCommon_820::RecordIterator& source, AkFactorTables& tables);
    // The second pass (the caller has restarted the source): stores the records by pattern.
    virtual AkCommon_820::AkStatus CreateRowPatterns(AkCommon_820::RecordIterator& source, const AkFactorTables& tables,
                                                     const IAkRegModel& model);
    // Adds every stored row to the model's X'X.
    virtual AkCommon_820::AkStatus FillDesignMatrix(IAkRegModel& model);
    virtual AkCommon_820::AkStatus ProcessRowPattern(const AkCommon_820::Record& record, const AkFactorTables& tables);

    // The pattern stored under these per-factor-effect local indices, or null.
    const AkRowPatterns* GetRowPatternsPtr(const std::vector<int>& localIndices) const;
    int GetNPatterns() const { return fpTable ? fpTable->GetCount() : 0; }
    int GetRecordCount() const { return fRecordCount; }
    int GetValidCount() const { return fValidCount; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    // Fills `key` from per-factor-effect local indices (packed when packing is on).
    void MakeKey(const std::vector<int>& localIndices, AkHashKey& key) const;
    // The basic parameter index of every effect for the pattern stored under `key`.
    void RebuildIndices(const AkHashKey& key);
    // Reads one record of a pass: 312 for a null record, 315 for a short one.
    const AkCommon_820::Record* ReadRecord(AkCommon_820::RecordIterator& source);
    // Reads the source to its end: use(record) for each valid record, counted when it answers no
    // error; an error of the reading, the validator or use stops the pass in fStatus.
    template <class Use>
    void PassOverValidRecords(AkCommon_820::RecordIterator& source, Use use);

    int fNFactorEffects;
    int fNAllEffects;
    const std::vector<int>* fpFactorEffectIndices;
    const std::vector<int>* fpLocalEffectIndices;
    const std::vector<int>* fpParamOffsets;
    std::vector<int> fvBounds;
    std::vector<int> fvPackedBounds;
    int fNPackedKey;
    std::vector<int> fvDepCategories;
    std::vector<int> fvLocalIndices;
    int fDependVar;
    const std::vector<AkConst::AkVariableType>* fpVariableTypes;
    int fFreqWeightVar;
    int fRegrWeightVar;
    int fFreqWeightOffset;
    int fRegrWeightOffset;
    int fNAnalysVars;
    const AkRecordExtractor* fpExtractor;
    std::unique_ptr<AkHashtable<AkRowPatterns>> fpTable;
    std::unique_ptr<AkHashKey> fpKey;
    IAkAccumStats* fpAccum;
    const IAkRegModel* fpModel;
    int fRecordCount;
    int fValidCount;
    bool fbFactorTableFilled;
    bool fbRowPatternsCreated;
    AkCancelInfo* fpCancel;
    AkPackedInt fPacker;
    bool fbPacking;
    AkCommon_820::AkStatus fStatus;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
    AkRegRecordValidator fValidator;

    // Scratch of the passes.
    std::vector<int> fvIndices;
    std::vector<int> fvUnpacked;
    mutable std::vector<int> fvPacked;
    std::vector<int> fvCompressed;
    std::vector<double> fvValues;
};

} // namespace ReVero_820

#endif

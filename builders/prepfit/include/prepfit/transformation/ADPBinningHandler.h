#ifndef PREPFIT_ADPBINNINGHANDLER_H
#define PREPFIT_ADPBINNINGHANDLER_H

#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/transformation/ADPOperationHandler.h"

#include <vector>

namespace ADPTransformation_8_0_0 {

/// Orders records by mean (ascending).
bool MMNWInfoLess(const ADPStatistic_8_0_0::MMNWInfo& a, const ADPStatistic_8_0_0::MMNWInfo& b);

/// (10, 41), with a categorical target: each continuous feature becomes an ordinal field of bins.
/// The target categories are ordered by the feature's mean within them, neighbours whose means
/// differ by no more than the Scheffe critical range are pooled, and a cut point is placed
/// between neighbouring pools, nearer the one with the smaller spread.
class ADPSupervisedBinningHandler final : public ADPOperationHandler {
public:
    /// Warns 210103 (no categorical target) or 210104 (no continuous feature) when binning is on.
    ADPSupervisedBinningHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kHandleContinuousFeatures); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus SupervisedBinning(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    AkCommon_820::AkStatus SortMeanOfX(const AkADP_8_0_0::ADPVariableHandleInfo* field);
    void DoSupervisedBinning(double pValue);
    double CalculateCritical(double pValue) const;
    void CalculateMeanSD(size_t first, size_t last);
    void ComputeCutPointOfBins();
    AkCommon_820::AkStatus CreateNewFeatureForBinning(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    void Reset();

    /// Sets the records directly (ascending means), as SortMeanOfX leaves them.
    void SetCategoryRecords(const std::vector<ADPStatistic_8_0_0::MMNWInfo>& records, double valid) {
        fvRecords = records;
        fCount = records.size();
        fValid = valid;
    }
    double GetCriticalDifference() const { return fCritical; }
    const std::vector<double>& GetPoolMeans() const { return fvPoolMeans; }
    const std::vector<double>& GetPoolDeviations() const { return fvPoolDeviations; }
    const std::vector<double>& GetCutPoints() const { return fvCuts; }

private:
    size_t fCount = 0;
    double fValid = 0.0;
    double fCritical = 0.0;
    std::vector<double> fvPoolMeans;
    std::vector<double> fvPoolDeviations;
    std::vector<double> fvCuts;
    std::vector<ADPStatistic_8_0_0::MMNWInfo> fvRecords;
};

} // namespace ADPTransformation_8_0_0

#endif

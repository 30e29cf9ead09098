#ifndef PREPFIT_ADPSTATISTICSGENERATOR_H
#define PREPFIT_ADPSTATISTICSGENERATOR_H

#include "prepfit/statistics/ADPStatistics.h"

#include <vector>

namespace AkADP_8_0_0 {
class ADPVariableHandleInfo;
class ADPVariableHandleList;
}

namespace ADPStatistic_8_0_0 {

/// Creates, between two data passes, the statistics the next pass fills, as the pass's actions
/// ask: outliers, Box-Cox, statistics against the target, predictive power and histograms. Lives
/// for one call of Generate.
class ADPStatisticsGenerator {
public:
    ADPStatisticsGenerator(AkADP_8_0_0::ADPVariableHandleList& fields, const std::vector<StatisticsAction>& actions);

    /// Runs the actions in order; the first error stops them and is answered.
    AkCommon_820::AkStatus Generate();
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    AkCommon_820::AkStatus CreateOutlierStatistics();
    AkCommon_820::AkStatus CreateBoxCoxStatistics();
    AkCommon_820::AkStatus CreateBivariateStatistics();
    AkCommon_820::AkStatus CreateBivariatePredictivePowerStatistics();
    AkCommon_820::AkStatus CreateUnivarContHistogramStatistics();

    /// A field that is neither excluded nor a weight.
    static bool IsNeedCreateStatistics(const AkADP_8_0_0::ADPVariableHandleInfo* field);
    void FindFeaturesNeedPredictivePower();
    void StorePredictivePowerVarIndex(const AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    void FindOriginalOrRecastingFeatureNeedPredictivePower(int index);
    void FindVarsNeedHistogram();
    void StoreHistogramVarIndex(unsigned long index);
    void FindOriginalOrRecastingFeatureNeedHistogram(unsigned long index);
    /// Appends the value when it is not present yet.
    static void SaveToVectorUnique(std::vector<unsigned long>& into, unsigned long value);

    const std::vector<int>& GetPredictivePowerIndexes() const { return fvPredictivePowerIndexes; }
    const std::vector<unsigned long>& GetHistogramIndexes() const { return fvHistogramIndexes; }

private:
    AkADP_8_0_0::ADPVariableHandleList& fFields;
    const std::vector<StatisticsAction>& fvActions;
    AkCommon_820::AkStatus fStatus;
    std::vector<int> fvPredictivePowerIndexes;
    std::vector<unsigned long> fvHistogramIndexes;
};

} // namespace ADPStatistic_8_0_0

#endif

#ifndef CHAIDGROW_COMPETITORSPLITS_H
#define CHAIDGROW_COMPETITORSPLITS_H

#include <vector>

#include "chaidgrow/AllStatistics.h"
#include "chaidgrow/PValueMethods.h"
#include "chaidgrow/PredictorStats.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/SplitRuleImp.h"

namespace chaid_800 {

// A new RegressionStats filled from data (a RegressionData) when the target is continuous,
// otherwise a new ClassificationStats filled from data (a ClassificationData), with weighted
// expectations when the records carry a case weight. The caller owns it.
PredictorStats* CreatePredictorStats(const tree_800::CoreSettings& core, const PredictorData& data);

// The p-value method of the target's measurement level; a statistics or settings object of the
// wrong class throws std::bad_cast. The caller owns it.
PValueCompMethod* CreateComputationMethod(const PredictorStats& s, const PredictorData& data,
                                          const tree_800::ChaidSettings& settings);

// out = stats.GetPredictorValues(w) with w = (predictor not ordered) or (no missing statistics)
// or (target not continuous); answers w.
bool GetPredictorValues(const tree_800::ChaidSettings& s, const PredictorStats& stats, int predictor,
                        std::vector<int>& out);

// The competitor rule of a predictor's grouping: one child per group, the missing values with
// the group the missing category joined or in a child of their own, the default child and the
// statistics. The caller owns it.
tree_800::SplitRuleImp* CreateSplit(const tree_800::ChaidSettings& s, int predictor, const PredictorStats& stats,
                                    const AllStatistics& result);
tree_800::SplitRuleImp* GetNominalCompetitor(const PredictorStats& stats, int predictor);
tree_800::SplitRuleImp* GetOrdinalCompetitor(const PredictorStats& stats, const tree_800::ChaidSettings& s,
                                             int predictor);
// (-inf, right] for the first group, (left, +inf) for the last, (left, right] between.
tree_800::OValueSet CreateInterval(int left, int right, bool first, bool last);
// The first group of largest total frequency weight and its share (-1 when there is none).
void GetDumbRule(const PredictorStats& stats, int& child, double& share);

} // namespace chaid_800

#endif

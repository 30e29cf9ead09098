#ifndef CHAIDGROW_SPLITMERGE_H
#define CHAIDGROW_SPLITMERGE_H

#include <utility>

#include "chaidgrow/PValueMethods.h"
#include "chaidgrow/PredictorData.h"
#include "chaidgrow/PredictorStats.h"
#include "treesettings/AlgSettings.h"

namespace chaid_800 {

// Tries to cut merged category d back into two; x is the threshold (the merge-split level for
// CHAID, the p-value at which the pair was merged for exhaustive CHAID). Answers the two
// categories left, (-1, -1) when nothing was split.
std::pair<int, int> SplitAlgorithm(global_800::MeasurementLevel level, const tree_800::ChaidSettings* s,
                                   const PredictorData& data, PredictorStats& stats, double x, int d);
std::pair<int, int> OrdinalSplitAlgorithm(const tree_800::ChaidSettings* s, const PredictorData& data,
                                          PredictorStats& stats, double x, int d);
std::pair<int, int> NominalSplitAlgorithm(const tree_800::ChaidSettings* s, const PredictorData& data,
                                          PredictorStats& stats, double x, int d);

// The smallest unweighted case count over the categories and its category (the earlier on
// ties); -1 with cat unchanged when there are fewer than two categories.
double GetTheSmallestSizeCat(const PredictorStats& s, int& cat, bool withMissing);

// Merges categories of fewer than minSize cases into their most similar partner while three
// or more remain; answers the number of categories left.
size_t KassMergeSmallCategories(global_800::MeasurementLevel level, PValueCompMethod& method, unsigned minSize,
                                PredictorStats& stats);
size_t BiggsMergeSmallCategories(global_800::MeasurementLevel level, PValueCompMethod& method, unsigned minSize,
                                 PredictorStats& stats);

// For an ordered predictor with merging on: the missing category joins its most similar
// category when that makes the grouping more significant.
void MergeMissingCategory(const tree_800::ChaidSettings& s, const PredictorData& data, PredictorStats& stats,
                          unsigned predictor);

} // namespace chaid_800

#endif

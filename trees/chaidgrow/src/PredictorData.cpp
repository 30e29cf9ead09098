/*
 * Checks whether a continuous target varies at all across the categories, and prepares target
 * statistics for accumulation.
 */
#include "chaidgrow/PredictorData.h"

#include <algorithm>
#include <cmath>

#include "treecache/MathUtils.h"

namespace chaid_800 {

using statcom_800::MathUtils;
using statcom_800::RegTargetStats;

bool RegressionData::CheckIsConstantTarget() const {
    const double tol = MathUtils::TOLERANCE;
    bool first = true;
    double mean = 0.0;
    for (const RegTargetStats& s : categoryStats) {
        // Empty categories, and those without positive weight, say nothing about the target. If no
        // category remains, the target counts as constant.
        if (s.IsEmpty() || !(s.GetValue(RegTargetStats::kWeightedCount) > 0.0)) continue;
        if (s.HasStatistic(RegTargetStats::kSumOfSquares) && s.GetValue(RegTargetStats::kSumOfSquares) > tol)
            return false;
        const double m = s.HasStatistic(RegTargetStats::kMean) ? s.GetValue(RegTargetStats::kMean) : 0.0;
        if (first) {
            mean = m;
            first = false;
        } else if (!(std::fabs(m - mean) <= tol)) {
            return false;
        }
    }
    return true;
}

void InitRegTargetStats(RegTargetStats& s, bool frequencyWeight) {
    s.Init(RegTargetStats::kSumOfSquares | (frequencyWeight ? RegTargetStats::kFrequencyCount : 0u));
}

void InitRegTargetStats(std::vector<RegTargetStats>& v, size_t from, size_t to, bool frequencyWeight) {
    // The range excludes to and is cut at the vector's end.
    for (size_t i = from; i < std::min(to, v.size()); ++i) InitRegTargetStats(v[i], frequencyWeight);
}

} // namespace chaid_800

/*
 * Divides a merged predictor group back into two and merges categories that are too small or
 * missing, steered by p-values from a PValueCompMethod. The split searches try each division on a
 * fresh two-group work copy and touch stats only when the best one passes AcceptSplit. The
 * small-category merges change stats directly and fetch the category list again after each merge,
 * because the old list still names the absorbed group. Missing values take their own path: the
 * nominal merge treats them as one more category, the ordinal one leaves them out, and
 * MergeMissingCategory tries the join on a clone first.
 */
#include "chaidgrow/SplitMerge.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "chaidgrow/AllStatistics.h"
#include "chaidgrow/CompetitorSplits.h"
#include "chaidgrow/MergeAlg.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"

namespace chaid_800 {

namespace {

// Each return of this pair comes before stats.Split, so a caller that receives it still has its
// groups as they were.
const std::pair<int, int> kNoSplit(-1, -1);

// Exhaustive CHAID splits when the best p-value exceeds the merge p-value by more than the
// tolerance; CHAID when it lies at or below the merge-split level.
bool AcceptSplit(const tree_800::ChaidSettings* s, double x, double q) {
    if (s->GetSplitMergeMethod() == 1) return q > x + statcom_800::MathUtils::TOLERANCE && x < 1.0;
    return x > q || statcom_800::IsEqualTo(q, x);
}

// The p-value of the two sides of a work copy.
double TestTwo(const PredictorStats& w, const PredictorData& data, const tree_800::ChaidSettings* s) {
    std::unique_ptr<PValueCompMethod> method(CreateComputationMethod(w, data, *s));
    // The work copy has just the groups 0 and 1, the side numbers given to PopulateFromData, so
    // this pair is the whole division.
    method->UsePredCatsIndexes(0, 1);
    return method->GetPValue();
}

} // namespace

std::pair<int, int> SplitAlgorithm(global_800::MeasurementLevel level, const tree_800::ChaidSettings* s,
                                   const PredictorData& data, PredictorStats& stats, double x, int d) {
    if (level != global_800::kNominal) return OrdinalSplitAlgorithm(s, data, stats, x, d);
    return NominalSplitAlgorithm(s, data, stats, x, d);
}

// Tries the k - 1 cuts that keep the members in list order: for members 2, 3, 4 the cut i = 1
// tests {2} against {3, 4} and i = 2 tests {2, 3} against {4}. The smallest p-value wins, and the
// strict comparison keeps the earlier cut on a tie. The pair returned is the first member of each
// side.
std::pair<int, int> OrdinalSplitAlgorithm(const tree_800::ChaidSettings* s, const PredictorData& data,
                                          PredictorStats& stats, double x, int d) {
    const std::vector<int> m = stats.GetPredictorValuesFor(static_cast<unsigned>(d));
    const size_t k = m.size();
    if (k < 2) return kNoSplit;
    double best = DBL_MAX;
    size_t cut = 0;
    std::unique_ptr<PredictorStats> bestCopy;
    for (size_t i = 1; i < k; ++i) {
        std::unique_ptr<PredictorStats> w(stats.EmptyClone(2));
        for (size_t j = 0; j < k; ++j)
            if (!w->PopulateFromData(data, m[j], j < i ? 0 : 1)) return kNoSplit;
        const double q = TestTwo(*w, data, s);
        if (q < best) {
            best = q;
            cut = i;
            bestCopy = std::move(w);
        }
    }
    // bestCopy stays null when no p-value compared below DBL_MAX, as happens if each one is NaN.
    if (!bestCopy || !AcceptSplit(s, x, best)) return kNoSplit;
    stats.Split(m[0], m[cut], *bestCopy, 0);
    return {m[0], m[cut]};
}

std::pair<int, int> NominalSplitAlgorithm(const tree_800::ChaidSettings* s, const PredictorData& data,
                                          PredictorStats& stats, double x, int d) {
    const std::vector<int> m = stats.GetPredictorValuesFor(static_cast<unsigned>(d));
    const size_t k = m.size();
    // The number of divisions, 2^(k-1) - 1, doubles with each member; 15 members already need
    // 16383 tests.
    if (k < 2 || k > 15) return kNoSplit;
    const unsigned long top = 1UL << (k - 1);
    double best = DBL_MAX;
    unsigned long bestMask = 0;
    int bestC = -1;
    std::unique_ptr<PredictorStats> bestCopy;
    // Bit k - 1 - j holds the side of m[j]. Starting at top pins m[0] to side 1, so no division is
    // tested twice with its sides swapped, and stopping at 2^k - 2 leaves out the mask with an
    // empty side 0. For k = 3 the masks are 4, 5 and 6.
    for (unsigned long v = top; v <= (1UL << k) - 2; ++v) {
        std::unique_ptr<PredictorStats> w(stats.EmptyClone(2));
        int c = -1;
        bool sideZero = false;
        for (size_t j = 0; j < k; ++j) {
            const int side = static_cast<int>((v >> (k - 1 - j)) & 1UL);
            if (side == 0 && !sideZero) {
                sideZero = true;
                // The first member on side 0 names that side, as m[0] names side 1. With members
                // 1, 4, 6 and v = 5 (binary 101), 1 and 6 go to side 1 and c is 4.
                c = m[j];
            }
            if (!w->PopulateFromData(data, m[j], side)) return kNoSplit;
        }
        const double q = TestTwo(*w, data, s);
        if (q < best) {
            best = q;
            bestMask = v;
            bestC = c;
            bestCopy = std::move(w);
        }
    }
    if (!bestCopy || !AcceptSplit(s, x, best)) return kNoSplit;
    const int b = m[0];
    if (bestC == stats.GetMissingValue()) {
        // Only the missing category on side 0: it is split off d and stands alone again.
        stats.Split(b, bestC, *bestCopy, ~bestMask);
        return {b, bestC};
    }
    // Among the low k bits, the mask passed to Split marks the members of its second group.
    // bestMask marks the side of m[0], so it is inverted when m[0] is the lower of the two.
    const int lo = std::min(b, bestC);
    const int hi = std::max(b, bestC);
    stats.Split(lo, hi, *bestCopy, b < bestC ? ~bestMask : bestMask);
    return {lo, hi};
}

// Sizes are unweighted case counts, and the first category in the list wins a tie. With fewer than
// two categories it returns -1 and leaves cat unset.
double GetTheSmallestSizeCat(const PredictorStats& s, int& cat, bool withMissing) {
    const std::vector<int> cats = s.GetPredictorValues(withMissing);
    if (cats.size() < 2) return -1.0;
    double smallest = DBL_MAX;
    for (int c : cats) {
        const double n = s.GetUnweightedNumCases(c);
        if (n < smallest) {
            smallest = n;
            cat = c;
        }
    }
    return smallest;
}

namespace {

double PairPValue(PValueCompMethod& method, int a, int b) {
    method.UsePredCatsIndexes(a, b);
    return method.GetPValue();
}

// Repeatedly joins the smallest category, missing included, to the partner with the greatest
// p-value against it. It stops when the smallest reaches minSize or two categories remain, and
// returns how many are left.
size_t NominalSmall(PValueCompMethod& method, unsigned minSize, PredictorStats& stats) {
    std::vector<int> cats = stats.GetPredictorValues(true);
    while (cats.size() >= 3) {
        int small = -1;
        if (GetTheSmallestSizeCat(stats, small, true) >= minSize) break;
        // Starting below 0 lets a partner with a p-value of exactly 0 still be chosen.
        double best = -1.0;
        int partner = -1;
        bool found = false;
        for (int t : cats) {
            if (t == small) continue;
            const double p = PairPValue(method, t, small);
            if (statcom_800::IsGreaterThan(p, best)) {
                best = p;
                partner = t;
                found = true;
            }
        }
        if (!found) break;
        if (small == stats.GetMissingValue())
            stats.MergeMissingStats(partner);
        else
            stats.MergeBiggerCategory(partner, small);
        cats = stats.GetPredictorValues(true);
    }
    return cats.size();
}

// The neighbour of position i in the list (the preceding, then the following) with the greater
// p-value against it, when that beats best.
bool BestNeighbour(PValueCompMethod& method, const std::vector<int>& cats, size_t i, double& best,
                   int& partner) {
    bool found = false;
    if (i > 0) {
        const double p = PairPValue(method, cats[i - 1], cats[i]);
        // best and partner carry over between calls and change only on a win, so the caller ends
        // up with the best pair over all positions it asks about.
        if (p > best) {
            best = p;
            partner = cats[i - 1];
            found = true;
        }
    }
    if (i + 1 < cats.size()) {
        const double p = PairPValue(method, cats[i + 1], cats[i]);
        if (p > best) {
            best = p;
            partner = cats[i + 1];
            found = true;
        }
    }
    return found;
}

// Makes one merge per pass, and only between adjacent categories, so groups stay contiguous. With
// allAtOnce each category below minSize competes for that merge, otherwise just the smallest. For
// sizes 10, 50, 20, 40 and minSize 30, the first and third compete in one mode and the first alone
// in the other.
size_t OrdinalSmall(PValueCompMethod& method, unsigned minSize, PredictorStats& stats, bool allAtOnce) {
    std::vector<int> cats = stats.GetPredictorValues(false);
    while (cats.size() >= 3) {
        int small = -1;
        if (GetTheSmallestSizeCat(stats, small, false) >= minSize) break;
        double best = -1.0;
        int partner = -1;
        int which = -1;
        for (size_t i = 0; i < cats.size(); ++i) {
            const bool candidate = allAtOnce ? stats.GetUnweightedNumCases(cats[i]) < static_cast<double>(minSize)
                                             : cats[i] == small;
            if (!candidate) continue;
            if (BestNeighbour(method, cats, i, best, partner)) which = cats[i];
        }
        if (which == -1) break;
        stats.MergeBiggerCategory(partner, which);
        cats = stats.GetPredictorValues(false);
    }
    return cats.size();
}

} // namespace

size_t KassMergeSmallCategories(global_800::MeasurementLevel level, PValueCompMethod& method, unsigned minSize,
                                PredictorStats& stats) {
    if (level == global_800::kNominal) return NominalSmall(method, minSize, stats);
    return OrdinalSmall(method, minSize, stats, true);
}

size_t BiggsMergeSmallCategories(global_800::MeasurementLevel level, PValueCompMethod& method, unsigned minSize,
                                 PredictorStats& stats) {
    if (level == global_800::kNominal) return NominalSmall(method, minSize, stats);
    return OrdinalSmall(method, minSize, stats, false);
}

void MergeMissingCategory(const tree_800::ChaidSettings& s, const PredictorData& data, PredictorStats& stats,
                          unsigned predictor) {
    const auto* pred = s.GetCoreSettings().GetPredictorSettings(static_cast<int>(predictor));
    if (!stats.HasMissingStats() || pred == nullptr || !pred->GetMergeFlag() ||
        pred->GetMeasureLevel() == global_800::kNominal || !stats.CanMerge(true))
        return;
    const int missing = stats.GetMissingValue();
    std::unique_ptr<PValueCompMethod> method(CreateComputationMethod(stats, data, s));
    method->UsePredictorValues(stats.GetPredictorValues(true));
    // Must be taken before the loop, which points the same method at single pairs.
    const AllStatistics base = method->GetStatistics();
    AllStatistics best;
    best.statistic = DBL_MAX;
    int winner = -1;
    for (int c : stats.GetPredictorValues(false)) {
        method->UsePredCatsIndexes(c, missing);
        const AllStatistics r = method->GetStatistics();
        if (IsMoreSignificantThan(r, best)) {
            best = r;
            winner = c;
        }
    }
    if (winner == -1) return;
    // The join is tried on a clone, so stats keeps its separate missing category unless the
    // comparison below favours the join.
    std::unique_ptr<PredictorStats> joined(stats.Clone());
    joined->MergeMissingStats(winner);
    std::unique_ptr<PValueCompMethod> joinedMethod(CreateComputationMethod(*joined, data, s));
    joinedMethod->UsePredictorValues(joined->GetPredictorValues(true));
    if (base > joinedMethod->GetStatistics()) stats.MergeMissingStats(winner);
}

} // namespace chaid_800

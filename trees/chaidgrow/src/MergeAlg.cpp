/*
 * Merges the categories of one predictor into fewer groups and tests the result against the
 * target, in two variants that differ in when they stop merging. Both start from fresh statistics,
 * repeatedly look up the least different pair in a cache of pair tests, merge it and optionally
 * try to split the new group again. Small groups and the missing category are dealt with
 * afterwards, and the last step computes the statistic that ends up in fResult. The cache, the
 * predictor statistics and the test method describe the same groups, so a change to a group has to
 * be followed by a reset of its cached pairs.
 */
#include "chaidgrow/MergeAlg.h"

#include <algorithm>
#include <cmath>

#include "chaidgrow/Bonferroni.h"
#include "chaidgrow/CompetitorSplits.h"
#include "chaidgrow/SplitMerge.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"

namespace chaid_800 {

using statcom_800::CompareDoubles;

namespace {

// The integer part of the minimum child size, kept within unsigned range.
unsigned MinSize(double minChildSize) {
    // Written as a negated comparison so that NaN gives 0 as well as zero and negative sizes. The
    // upper bound is tested before the cast because converting an out-of-range double to unsigned
    // is undefined.
    if (!(minChildSize > 0.0)) return 0;
    if (minChildSize >= 4294967295.0) return 4294967295U;
    return static_cast<unsigned>(minChildSize);
}

} // namespace

// Orders two results by p-value first, then by statistic, then by degrees of freedom. The sign is
// flipped for the statistic because a larger statistic points the same way as a smaller p-value.
int CompareStatistics(const AllStatistics& a, const AllStatistics& b) {
    int c = CompareDoubles(a.pValue, b.pValue);
    if (c != 0) return c;
    c = CompareDoubles(a.statistic, b.statistic);
    if (c != 0) return -c;
    // Without a second df, as in a chi-square result, df1 alone breaks the tie. Otherwise the sum
    // decides first and df1 only if the sums are equal.
    if (a.df2 == systemMissingValue()) return CompareDoubles(a.df1, b.df1);
    c = CompareDoubles(a.df1 + a.df2, b.df1 + b.df2);
    if (c != 0) return -c;
    return CompareDoubles(a.df1, b.df1);
}

bool IsMoreSignificantThan(const AllStatistics& a, const AllStatistics& b) {
    int c = CompareDoubles(a.pValue, b.pValue);
    if (c != 0) return c > 0;
    c = CompareDoubles(a.statistic, b.statistic);
    if (c != 0) return c < 0;
    return CompareDoubles(a.df1, b.df1) > 0;
}

// ---- pair cache ------------------------------------------------------------------------------

TriangularMatrix::TriangularMatrix(const std::vector<int>& categories) : fN(categories.size()) {
    for (int c : categories) fCoder.EncodeValue(c);
    // One cell per unordered pair, so 4 categories need 4 * 3 / 2 = 6 cells.
    fCells.resize(fN * (fN > 0 ? fN - 1 : 0) / 2);
}

// Returns a reference, so FindMergeCategories can fill an empty cell in place.
AllStatistics& TriangularMatrix::At(const Coordinates& c) { return fCells[ComputeVectPosT(fN, c, fCoder)]; }

// Blanks each pair that involves category c, so that it is tested again on next use. A category
// without a code leaves the cache as it is.
void TriangularMatrix::ResetStatsCat(int c) {
    unsigned char code = 0;
    if (!fCoder.GetEncoding(c, code)) return;
    const size_t k = code;
    // Row k holds the pairs with lower codes, and the second loop picks one cell from each later
    // row. With 4 categories and code 2 this clears cells 1 and 2, then cell 3 * 2 / 2 + 2 = 5.
    for (size_t i = 0; i < k; ++i) fCells[k * (k - 1) / 2 + i] = AllStatistics();
    for (size_t i = k + 1; i < fN; ++i) fCells[i * (i - 1) / 2 + k] = AllStatistics();
}

void TriangularMatrix::ResetStats() { std::fill(fCells.begin(), fCells.end(), AllStatistics()); }

size_t ComputeVectPosT(size_t n, const Coordinates& c, const statcom_800::IncrementMap& map) {
    unsigned char a = 0;
    unsigned char b = 0;
    map.GetEncoding(c.first, a);
    map.GetEncoding(c.second, b);
    // The triangle stores only pairs whose first code is the larger one, so the order in which the
    // caller names the categories does not matter.
    if (a < b) std::swap(a, b);
    return ComputeVectPosT(n, Coordinates{a, b});
}

// Expects first > second >= 0. Pairs (1,0), (2,0), (2,1), (3,0) land in cells 0, 1, 2, 3.
size_t ComputeVectPosT(size_t, const Coordinates& c) {
    const auto a = static_cast<size_t>(c.first);
    return a * (a - 1) / 2 + static_cast<size_t>(c.second);
}

bool ValidatePositionT(size_t n, const Coordinates& c) {
    // Here n is the number of cells, and k solves k * (k - 1) / 2 = n for the number of
    // categories. For n = 6 the root is 7 and k is 4, so first may be at most 3.
    const double k = (std::sqrt(8.0 * static_cast<double>(n) + 1.0) + 1.0) / 2.0;
    return c.second >= 0 && c.second < c.first && c.first < k;
}

// Works on a sorted copy, where duplicates become neighbours; the caller's list keeps its order.
// An empty list counts as distinct.
bool HasDistinctValues(const std::vector<int>& list) {
    std::vector<int> sorted(list);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// ---- pairs -----------------------------------------------------------------------------------

Combinations::ConstIterator Combinations::Begin() {
    fI = 1;
    fJ = 0;
    if (fList.size() < 2) return End();
    return ConstIterator(&fList[fI], &fList[fJ], this);
}

Combinations::ConstIterator& Combinations::ConstIterator::operator++() {
    fpOwner->Advance(*this);
    return *this;
}

void Combinations::Advance(ConstIterator& it) {
    const size_t n = fList.size();
    ++fI;
    // Type 1 visits neighbours only: for three entries (1,0), (2,1). Otherwise all pairs are
    // visited, (1,0), (2,0), (2,1): when fI runs off the end, fJ moves on and fI restarts just
    // above it.
    if (fType == 1) {
        fJ = fI - 1;
    } else if (fI >= n) {
        ++fJ;
        fI = fJ + 1;
    }
    it = fI < n ? ConstIterator(&fList[fI], &fList[fJ], this) : End();
}

// ---- common merge algorithm ------------------------------------------------------------------

MergeAlgImp::MergeAlgImp(const tree_800::ChaidSettings& s, unsigned predictor, const PredictorData& data)
    : fpSettings(&s), fPredictor(predictor), fpData(&data) {}

global_800::MeasurementLevel MergeAlgImp::PredictorLevel() const {
    return statcom_800::AlgSettingsUtil::GetPredictorMeasure(fpSettings, static_cast<int>(fPredictor));
}

// Discards earlier merges and the earlier result, so each public computation starts from the
// unmerged data.
void MergeAlgImp::CreateStats() {
    fpStats.reset(CreatePredictorStats(fpSettings->GetCoreSettings(), *fpData));
    fResult = AllStatistics();
}

std::unique_ptr<PValueCompMethod> MergeAlgImp::CreateMethod(const PredictorStats& s) const {
    return std::unique_ptr<PValueCompMethod>(CreateComputationMethod(s, *fpData, *fpSettings));
}

// Corrects the p-value for the number of ways the original categories could have been reduced to r
// groups. It changes fResult in place, so it must run once per computed statistic.
void MergeAlgImp::Adjust(size_t r) {
    if (!fpSettings->GetBonferroniFlag()) return;
    const bool scale =
        fpSettings->GetCoreSettings().GetTargetSettings()->GetMeasureLevel() == global_800::kContinuous;
    // c counts the categories before merging. For a continuous target the missing category is kept
    // apart from predictorValues and is added here: 5 values plus missing give c = 6.
    const size_t c = fpData->predictorValues.size() + (scale && fpStats->HasMissingStats() ? 1 : 0);
    fResult.pValue = AdjustPValue(PredictorLevel(), fpStats->HasMissingStats(), r, c, fResult.pValue);
}

// Tests the groups as they now stand in fpStats, so it has to come after the last merge. With
// fewer than two groups, or a group that is too small, fResult stays as CreateStats left it.
void MergeAlgImp::FinalTest(double minChildSize) {
    const std::vector<int> cats = fpStats->GetPredictorValues(true);
    if (cats.size() < 2) return;
    int smallest = -1;
    // Compares with the full double, whereas the small-category step received the truncated size.
    // A minimum of 2.5 is passed there as 2, but a group of 2 is rejected here.
    if (GetTheSmallestSizeCat(*fpStats, smallest, true) < minChildSize) return;
    std::unique_ptr<PValueCompMethod> method = CreateMethod(*fpStats);
    method->UsePredictorValues(cats);
    fResult = method->GetStatistics();
    Adjust(cats.size());
}

// Tests the predictor without merging anything, and applies no Bonferroni adjustment.
void MergeAlgImp::ComputeStats() {
    CreateStats();
    std::unique_ptr<PValueCompMethod> method = CreateMethod(*fpStats);
    std::vector<int> cats;
    GetPredictorValues(*fpSettings, *fpStats, static_cast<int>(fPredictor), cats);
    method->UsePredictorValues(cats);
    fResult = method->GetStatistics();
}

tree_800::SplitRuleImp* MergeAlgImp::GetCompetitor() const {
    // There is nothing to build a split from until one of the computing methods has created the
    // statistics.
    if (!fpStats) return nullptr;
    return CreateSplit(*fpSettings, static_cast<int>(fPredictor), *fpStats, fResult);
}

// Rebuilds the grouping of a given rule: each category is routed through the rule, the first one
// to reach a child represents it, and later arrivals are merged into that representative.
void MergeAlgImp::ForceSplit(const tree_800::SplitRuleImp& rule) {
    CreateStats();
    std::vector<int> firstOf(static_cast<size_t>(std::max(rule.GetNumChildren(), 0)), kMissingCategory);
    // A separate flag is needed because kMissingCategory is both the initial filler and a possible
    // representative, when missing has a child to itself.
    std::vector<bool> taken(firstOf.size(), false);
    const std::vector<int> cats = fpStats->GetPredictorValues(true);
    const bool missing = fpStats->HasMissingStats();
    // The rule routes a record by its predictor column; only that column is filled.
    std::vector<double> record(static_cast<size_t>(std::max(rule.GetPredictorIndex(), 0)) + 1, 0.0);
    double& value = record[static_cast<size_t>(std::max(rule.GetPredictorIndex(), 0))];
    for (size_t i = 0; i < cats.size(); ++i) {
        const int c = cats[i];
        // GetPredictorValues puts the missing category last, so only the last entry can be it. It
        // is then also the last to be placed, and no ordinary category is merged into it.
        const bool isMissing = missing && i + 1 == cats.size() && c == fpStats->GetMissingValue();
        // value refers into record, so this assignment is what Route sees.
        value = c;
        const int child = isMissing ? rule.GetMissingValueMapping() : rule.Route(record.data());
        // A category that the rule sends to no valid child stays a group of its own.
        if (child < 0 || static_cast<size_t>(child) >= firstOf.size()) continue;
        if (!taken[child]) {
            taken[child] = true;
            firstOf[child] = c;
        } else if (isMissing) {
            fpStats->MergeMissingStats(firstOf[child]);
        } else {
            fpStats->MergeCategories(firstOf[child], c);
        }
    }
    const std::vector<int> left = fpStats->GetPredictorValues(true);
    // One group or none leaves nothing to compare, so the p-value is set to 1 without running a
    // test.
    if (left.size() <= 1) {
        fResult.pValue = 1.0;
        return;
    }
    std::unique_ptr<PValueCompMethod> method = CreateMethod(*fpStats);
    method->UsePredictorValues(left);
    fResult = method->GetStatistics();
    Adjust(left.size());
}

bool MergeAlgImp::FindMergeCategories(int& first, int& second, double& p, TriangularMatrix& cache,
                                      const PredictorStats& s, PValueCompMethod& method) const {
    // A nominal predictor may join any two groups, missing included. Otherwise only neighbouring
    // groups are candidates and missing is left out, which preserves the order of the categories.
    const bool nominal = PredictorNominal();
    const std::vector<int> cands = s.GetPredictorValues(nominal);
    if (cands.size() < 2) return false;
    Combinations pairs(cands, nominal ? 0 : 1);
    AllStatistics best;
    // Lies below any real p-value, so the first pair with a valid test replaces it. If none does,
    // p comes back as -1 and the result is false.
    best.pValue = -1.0;
    bool found = false;
    for (auto it = pairs.Begin(); it != pairs.End(); ++it) {
        const int x = it.First();
        const int y = it.Second();
        AllStatistics& cell = cache.At(Coordinates{x, y});
        // Only pairs blanked since the last round are tested again, so after a merge the other
        // pairs come straight from the cache.
        if (cell.IsEmpty()) {
            method.UsePredictorValues({y, x});
            cell = method.GetStatistics();
        }
        if (cell > best) {
            best = cell;
            first = x;
            second = y;
            found = true;
        }
    }
    p = best.pValue;
    return found;
}

// ---- CHAID -----------------------------------------------------------------------------------

double KassMergeAlg::AdjustPValue(global_800::MeasurementLevel level, bool floating, unsigned long r,
                                  unsigned long c, double p) {
    // Nominal is decided first, so the floating flag matters only for predictors with ordered
    // categories.
    if (level == global_800::kNominal) return GetKassNominalBonfAdj(r, c, p);
    if (floating) return GetKassFloatingBonfAdj(r, c, p);
    return GetKassOrdinalBonfAdj(r, c, p);
}

// Merges the most similar pair until even that pair differs significantly at the merge level. The
// method is created once and reused, as it reads the statistics object that the merges modify.
void KassMergeAlg::MergeCategories(double minChildSize) {
    CreateStats();
    const bool withMissing = IsMissingValidCategory();
    const std::vector<int> cats = fpStats->GetPredictorValues(withMissing);
    const size_t k = cats.size();
    if (k <= 1) return;
    std::unique_ptr<PValueCompMethod> method = CreateMethod(*fpStats);
    TriangularMatrix cache(cats);
    const global_800::MeasurementLevel level = PredictorLevel();
    const bool resplit = fpSettings->GetSplitMergeFlag() && k < SplitLimit();
    // A split can undo a merge and raise the number of groups again, so the turn limit guarantees
    // an end. CanMerge stops the loop at two groups.
    for (int turn = 0; turn < 100 && fpStats->CanMerge(withMissing); ++turn) {
        int x = 0;
        int y = 0;
        double p = 0.0;
        // No pair found (every test failed): nothing can change any more.
        if (!FindMergeCategories(x, y, p, cache, *fpStats, *method)) break;
        if (p < fpSettings->GetMergeLevel()) break;
        const int d = fpStats->MergeBiggerCategory(x, y);
        // Group d now holds pooled data, so its old tests are stale. The category merged into it
        // needs no reset, because it is no longer offered as a candidate.
        cache.ResetStatsCat(d);
        if (resplit && fpStats->CanSplit(static_cast<unsigned>(d))) {
            const auto ab = SplitAlgorithm(level, fpSettings, *fpData, *fpStats, fpSettings->GetSplitMergeLevel(), d);
            if (ab.first != -1) {
                // Both halves have new contents, and one of them may be a category that had
                // vanished and still has old cells.
                cache.ResetStatsCat(ab.first);
                cache.ResetStatsCat(ab.second);
            }
        }
    }
    KassMergeSmallCategories(level, *method, MinSize(minChildSize), *fpStats);
    MergeMissingCategory(*fpSettings, *fpData, *fpStats, fPredictor);
    FinalTest(minChildSize);
}

// ---- exhaustive CHAID ------------------------------------------------------------------------

double BiggsMergeAlg::AdjustPValue(global_800::MeasurementLevel level, bool floating, unsigned long r,
                                   unsigned long c, double p) {
    if (level == global_800::kNominal) return GetBiggsNominalBonfAdj(r, c, p);
    if (floating) return GetBiggsFloatingBonfAdj(r, c, p);
    return GetBiggsOrdinalBonfAdj(r, c, p);
}

// Merges a working copy all the way down and remembers the grouping of the best stage, instead of
// stopping at a significance level. fpStats stays unmerged until that grouping is replayed on it.
void BiggsMergeAlg::MergeCategories(double minChildSize) {
    CreateStats();
    const bool nominal = PredictorNominal();
    const std::vector<int> cats = fpStats->GetPredictorValues(nominal);
    const size_t k = cats.size();
    if (k <= 1) return;
    std::unique_ptr<PredictorStats> work(fpStats->Clone());
    std::unique_ptr<PValueCompMethod> workMethod = CreateMethod(*work);
    workMethod->UsePredictorValues(cats);
    // The unmerged categories are the first candidate. If no later stage beats them, saved stays
    // empty and ApplyMerges changes nothing.
    AllStatistics best = workMethod->GetStatistics();
    std::vector<int> saved;
    TriangularMatrix cache(cats);
    const global_800::MeasurementLevel level = PredictorLevel();
    const bool resplit = fpSettings->GetSplitMergeFlag() && k < SplitLimit();
    while (work->CanMerge(nominal) && best.pValue >= 0.0) {
        int x = 0;
        int y = 0;
        double p = 0.0;
        // No pair found (every test failed): the loop would repeat unchanged.
        if (!FindMergeCategories(x, y, p, cache, *work, *workMethod)) break;
        const int d = work->MergeBiggerCategory(x, y);
        cache.ResetStatsCat(d);
        if (resplit && work->CanSplit(static_cast<unsigned>(d))) {
            // The split is judged against the p-value of the pair just merged, not against the
            // split level from the settings.
            const auto ab = SplitAlgorithm(level, fpSettings, *fpData, *work, p, d);
            if (ab.first != -1) {
                cache.ResetStatsCat(ab.first);
                cache.ResetStatsCat(ab.second);
            }
        }
        workMethod->UsePredictorValues(work->GetPredictorValues(nominal));
        const AllStatistics stage = workMethod->GetStatistics();
        // The comparison is strict, so on a tie the earlier stage with its finer grouping is kept.
        if (best > stage) {
            best = stage;
            work->SaveIndexMap(saved);
        }
    }
    ApplyMerges(saved, *fpStats);
    std::unique_ptr<PValueCompMethod> method = CreateMethod(*fpStats);
    BiggsMergeSmallCategories(level, *method, MinSize(minChildSize), *fpStats);
    MergeMissingCategory(*fpSettings, *fpData, *fpStats, fPredictor);
    FinalTest(minChildSize);
}

// Returns a new object that the caller must delete. Any non-zero method selects the exhaustive
// variant.
MergeAlg* CreateMergeAlgorithm(const tree_800::ChaidSettings& s, unsigned predictor, const PredictorData& data) {
    if (s.GetSplitMergeMethod() != 0) return new BiggsMergeAlg(s, predictor, data);
    return new KassMergeAlg(s, predictor, data);
}

} // namespace chaid_800

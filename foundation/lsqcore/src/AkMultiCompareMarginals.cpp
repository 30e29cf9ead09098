/*
 * Works out which rows of the EM L matrix form one test, which compare-factor categories those
 * rows stand for, and the statistics for one pair of them. GetEmmeansFactorIndices has to run
 * first with rememberTestFactors set, because the later steps read the factor indices and order it
 * stores. Rows are then labelled from complete cells or from hash keys, and fvTestCats receives
 * the compare categories. GetPairwiseEmmeansTests has the owner select a spec and a test, then
 * combines two rows counted from fTestStart. The steps hand data on through fvTestCats and through
 * fRequest, which is obtained from the owner.
 */
#include "lsqcore/AkMultiCompareMarginals.h"

#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkMarginals.h"
#include "lsqcore/AkSimpleCombination.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// Position of value in list, -1 when absent (no copy of the list).
int Find(const std::vector<int>& list, int value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

AkMultiCompareMarginals::AkMultiCompareMarginals(AkMarginals& owner) : fOwner(owner), fRequest(owner.GetRequest()) {}

AkMultiCompareMarginals::~AkMultiCompareMarginals() = default;

// Lists the factor positions with the compare factors moved to the end, in the order the spec
// compares them. With factors {5, 7, 9} and compare {7}, positions holds the places of 5, 9 and
// then 7. ProcessIncompleteTestFactors splits its key at that same boundary. A false return can
// leave positions partly filled, but the remembered members are untouched because they are stored
// only after the checks have passed.
bool AkMultiCompareMarginals::GetEmmeansFactorIndices(int spec, std::vector<int>& positions,
                                                      bool rememberTestFactors) {
    positions.clear();
    if (spec < 0 || spec >= fOwner.GetNSpecs())
        return false;
    const AkEmmeansSpec& s = fOwner.GetSpec(spec);
    const std::vector<int>& factors = s.GetFactors();
    const std::vector<int>& compare = s.GetCompareFactors();
    std::vector<int> testFactors;
    std::vector<int> emTestFactors;
    for (int f : compare) {
        const int index = Find(factors, f);
        const int pos = fOwner.FactorPosition(f);
        // Every compare factor must be one of the cells' factors: its categories fill the
        // comparison's positions.
        if (index < 0 || pos < 0)
            return false;
        // Two indexes are kept for one factor: its position among the owner's factors, and its
        // index within this spec's factor list.
        testFactors.push_back(pos);
        emTestFactors.push_back(index);
    }
    std::vector<int> local(factors.size());
    for (std::size_t i = 0; i < factors.size(); ++i) {
        local[i] = fOwner.FactorPosition(factors[i]);
        if (local[i] < 0)
            return false;
        if (Find(emTestFactors, static_cast<int>(i)) < 0)
            positions.push_back(local[i]);
    }
    positions.insert(positions.end(), testFactors.begin(), testFactors.end());
    if (rememberTestFactors) {
        fvTestFactors = testFactors;
        fvEMTestFactors = emTestFactors;
        // This keeps the spec's own factor order, not the reordered one, so that cell categories
        // line up with GetFactors().
        fRequest.fvOrdered = local;
        fRequest.fTestFactorPos = -1;
        fRequest.fTestFactorIndex = -1;
    }
    return true;
}

// The input values are indexed by the owner's factor position, while a cell follows the spec's
// factor order. If fvOrdered is {2, 0}, the cell becomes values[2], values[0]. fvCellCats must
// already have an entry for the row.
void AkMultiCompareMarginals::SetCompleteEMCellCats(int row, const std::vector<int>& values,
                                                    const std::vector<int>& /*positions*/) {
    std::vector<int>& cats = fRequest.fvCellCats[row];
    const std::vector<int>& local = fRequest.fvOrdered;
    cats.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i)
        cats[i] = values[local[i]];
}

// With complete cells the tests share one list of category combinations, so the number of tests is
// a plain division. Compare factors with 2 and 3 categories give p = 6, and 12 matrix rows then
// make 2 tests. When p is 0 or 1 there is nothing to compare and fNTests stays 0.
AkStatus AkMultiCompareMarginals::DoAfterCompleteLMatrix(int spec) {
    if (fOwner.GetSpecStatus(spec).IsError())
        return fOwner.GetStatus();
    fRequest.fNTests = 0;
    fvTestCats.clear();
    std::vector<std::vector<int>> lists;
    for (int pos : fvTestFactors)
        lists.push_back(fOwner.GetFactorCategories(pos));
    // Category values, not positions among the present categories, so that an empty category
    // does not shift the labels of the ones after it.
    ListCodeCombinations(lists, fvTestCats);
    const int p = static_cast<int>(fvTestCats.size());
    if (p > 1)
        fRequest.fNTests = fRequest.fpEMLMatrix->GetNRows() / p;
    return AkStatus();
}

// Puts a key, which holds the other factors' categories first and the compare factors' last, back
// into the spec's factor order. For three factors with the middle one compared, key (a, c, b) has
// nOther = 2 and gives the cell (a, b, c).
void AkMultiCompareMarginals::ProcessIncompleteTestFactors(
    int row, int keyLength, const AkHashKey* key, const std::vector<const AkHashPair<std::vector<double>>*>& entries) {
    const int nCompare = static_cast<int>(fvEMTestFactors.size());
    const int nOther = keyLength - nCompare;
    const int nFactors = static_cast<int>(fRequest.fvOrdered.size());
    std::vector<int>& cats = fRequest.fvCellCats[row];
    cats.assign(static_cast<std::size_t>(nFactors), 0);
    int other = 0;
    for (int i = 0; i < nFactors; ++i) {
        const int c = Find(fvEMTestFactors, i);
        if (c >= 0)
            cats[i] = (*key)[nOther + c];
        else
            cats[i] = (*key)[other++];
    }
    // A new test starts where the leading, non-compare part of the key changes. Rows with equal
    // leading parts must therefore be adjacent, or one test would be split into several. Row 0
    // adds no start here.
    if (row > 0) {
        const AkHashKey& previous = *entries[row - 1]->key;
        for (int i = 0; i < nOther; ++i) {
            if ((*key)[i] != previous[i]) {
                fRequest.fvBlockStarts.push_back(row);
                break;
            }
        }
    }
}

// The output follows the order of the compare factors, which can differ from their order in the
// spec.
void AkMultiCompareMarginals::RowCompareCats(int row, std::vector<int>& out) const {
    out.clear();
    const std::vector<int>& cats = fRequest.fvCellCats[row];
    for (int index : fvEMTestFactors)
        out.push_back(cats[index]);
}

// Rebuilds fvTestCats from the rows the test really has, so that entry i describes row fTestStart
// + i. The end of a test is the next block start, so fvBlockStarts needs one more entry after the
// start of the last test.
AkStatus AkMultiCompareMarginals::DoAfterSetEmmeansTest(int test) {
    fvTestCats.clear();
    const int first = fRequest.fvBlockStarts[test];
    const int end = fRequest.fvBlockStarts[test + 1];
    fRequest.fTestStart = first;
    std::vector<int> cats;
    AkStatus status;
    // A single row leaves no pair to form. Its categories are stored all the same, so that a
    // caller can still name the one combination present.
    if (end - first == 1) {
        status = AkStatus(AkLsqStatus::kSingleRowTest,
                          fOwner.GetSpec(fRequest.fCurrentSpec).GetContrastType() == AkConst::CONTRAST_PAIRWISE);
        status.SetDiscreteDatum(0, test);
        RowCompareCats(first, cats);
        fvTestCats.push_back(cats);
        return status;
    }
    for (int r = first; r < end; ++r) {
        RowCompareCats(r, cats);
        fvTestCats.push_back(cats);
    }
    // This is the number of combinations the compare factors could form. With 2 and 3 categories
    // it is 6, so a test with 5 rows gets kIncompleteTest while its five rows stay listed.
    long p = 1;
    for (int pos : fvTestFactors)
        p *= static_cast<long>(fOwner.GetFactorCategories(pos).size());
    if (static_cast<long>(fvTestCats.size()) < p) {
        status = AkStatus(AkLsqStatus::kIncompleteTest, true);
        status.SetDiscreteDatum(0, test);
    }
    return status;
}

// Reports the factors held constant in the current test. Its first row is enough, since these
// factors do not change within a test. A test start that has no cell entry gives an OK status and
// an empty list.
AkStatus AkMultiCompareMarginals::GetTableFactors(int spec, std::vector<std::pair<int, int>>& tableFactors) {
    tableFactors.clear();
    if (spec < 0 || spec >= fOwner.GetNSpecs())
        return AkStatus(AkLsqStatus::kBadRequest, false);
    const std::vector<int>& factors = fOwner.GetSpec(spec).GetFactors();
    const int start = fRequest.fTestStart;
    if (start < 0 || start >= static_cast<int>(fRequest.fvCellCats.size()))
        return AkStatus();
    const std::vector<int>& cats = fRequest.fvCellCats[start];
    for (std::size_t i = 0; i < factors.size() && i < cats.size(); ++i) {
        if (Find(fvEMTestFactors, static_cast<int>(i)) < 0)
            tableFactors.emplace_back(factors[i], cats[i]);
    }
    return AkStatus();
}

int AkMultiCompareMarginals::GetNPairwiseEmmeansTests(int spec, int test) {
    return fOwner.GetNPairwiseEmmeansTests(spec, test);
}

// Computes one ordered pair of the selected test. The first member's categories go to the
// categories argument and the second member's to stats.categories. The adjustment counts unordered
// pairs, so m = 4 gives nPairs = 6, although comparison can number 12 ordered ones.
AkStatus AkMultiCompareMarginals::GetPairwiseEmmeansTests(int spec, int test, int comparison,
                                                          std::vector<std::pair<int, int>>& tableFactors,
                                                          std::vector<int>& categories, AkEmmeansStats& stats) {
    tableFactors.clear();
    categories.clear();
    stats.Reset();
    const int nSpecs = fOwner.GetNSpecs();
    if (spec < 0 || spec >= nSpecs) {
        AkStatus s(AkLsqStatus::kBadSpecIndex, false);
        s.SetDiscreteDatum(0, spec);
        s.SetDiscreteDatum(1, nSpecs - 1);
        return s;
    }
    // Both selections come before fvTestCats is read, because its contents can depend on the test.
    // A status that is not OK but also not an error is carried along and does not end the call.
    AkStatus status = fOwner.SetEmmeansData(spec);
    if (status.IsError())
        return status;
    status = fOwner.GetSpecStatus(spec);
    if (!status.IsError()) {
        const AkStatus selected = fOwner.SetEmmeansTest(test);
        if (!selected.IsOK())
            status = selected;
    }
    const int m = GetTestCatsSize();
    if (m > 1 && !status.IsError()) {
        const AkEmmeansSpec& s = fOwner.GetSpec(spec);
        const int nPairs = m * (m - 1) / 2;
        const double c = fOwner.ComputeAdjPercentile(s.GetPAdjust(), nPairs, 0);
        // The variable is reused for the computation below, so a warning from the selection is set
        // aside here and returned if the computation itself ends OK.
        const AkStatus saved = status;
        std::vector<int> pair;
        ComputePairIndices(comparison, m, pair);
        const int i = pair[0];
        const int j = pair[1];
        categories = fvTestCats[i];
        GetTableFactors(spec, tableFactors);
        AkRectMatrix sub, d;
        // Pair indices count from the start of the test. With fTestStart = 6 and the pair (0, 2),
        // matrix rows 6 and 8 are copied.
        if (!GetNRowsFromAMatrix(*fRequest.fpEMLMatrix, {i, j}, sub, fRequest.fTestStart) || !SubtractPairMatrix(sub, d))
            return AkStatus(AkLsqStatus::kBadRequest, false);
        std::vector<AkTestStats> tests;
        AkTestStats overall;
        // The original-scale tests receive both rows separately, the others only their difference.
        if (s.GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL)
            status = fOwner.ComputeOriginalPairTests(sub, nPairs, tests, overall);
        else
            status = fOwner.ComputePairDifferenceTests(d, nPairs, tests, overall);
        if (!status.IsError() && !tests.empty()) {
            const AkTestStats& t = tests.front();
            const AkConst::AkPAdjustMethod method = s.GetPAdjust();
            stats.mean = t.GetContrastEstimate();
            stats.standardError = t.GetStandardError();
            stats.df = t.GetDF2();
            stats.t = t.GetWald();
            // Sequential methods rank the p-values of the whole family, and only one pair is
            // computed here, so these two report GetSig() and not the adjusted value.
            stats.significance = method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK
                                     ? t.GetSig()
                                     : t.GetAdjSig();
            stats.categories = fvTestCats[j];
            // Without a percentile or a standard error the limits stay as Reset() left them, while
            // the estimate and significance are still reported.
            if (!AkMV::IsMissing(c) && !AkMV::IsMissing(stats.standardError)) {
                stats.lower = stats.mean - c * stats.standardError;
                stats.upper = stats.mean + c * stats.standardError;
            }
        }
        if (status.IsOK() && !saved.IsOK())
            return saved;
        return status;
    }
    // The single combination is returned with its table factors, and kSingleCategory replaces any
    // warning gathered so far.
    if (m == 1 && !status.IsError()) {
        categories = fvTestCats.front();
        stats.Reset();
        stats.categories = categories;
        GetTableFactors(spec, tableFactors);
        return AkStatus(AkLsqStatus::kSingleCategory, true);
    }
    return status;
}

// Appends to what the list already holds; an index outside fvTestCats adds nothing.
void AkMultiCompareMarginals::PushCompareFactors(int i, std::vector<int>& out) const {
    if (i >= 0 && i < static_cast<int>(fvTestCats.size()))
        out.insert(out.end(), fvTestCats[i].begin(), fvTestCats[i].end());
}

// Maps k in 0 .. m * (m - 1) - 1 to an ordered pair of different indices. Each first index owns m
// - 1 consecutive values of k, and the second index skips over the first. For m = 3, k = 3 gives i
// = 1 and r = 1, which moves up to the pair (1, 2). The early return for m < 2 leaves (0, 0) and
// avoids a division by zero.
void AkMultiCompareMarginals::ComputePairIndices(int k, int m, std::vector<int>& pair) {
    pair.assign(2, 0);
    if (m < 2)
        return;
    const int i = k / (m - 1);
    const int r = k % (m - 1);
    pair[0] = i;
    pair[1] = r >= i ? r + 1 : r;
}

// The output is sized before the row checks, so a false return can leave it partly filled.
bool AkMultiCompareMarginals::GetNRowsFromAMatrix(const AkRectMatrix& a, const std::vector<int>& rows,
                                                  AkRectMatrix& out, int offset) {
    const int cols = a.GetNCols();
    out.SetNRowsCols(static_cast<int>(rows.size()), cols, true);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int r = offset + rows[k];
        if (r < 0 || r >= a.GetNRows())
            return false;
        std::copy(a.GetRowPtr(r), a.GetRowPtr(r) + cols, out.GetRowPtr(static_cast<int>(k)));
    }
    return true;
}

// The sign is first row minus second, so swapping the pair flips the estimate.
bool AkMultiCompareMarginals::SubtractPairMatrix(const AkRectMatrix& a, AkRectMatrix& out) {
    if (a.GetNRows() < 2)
        return false;
    const int cols = a.GetNCols();
    out.SetNRowsCols(1, cols, true);
    for (int c = 0; c < cols; ++c)
        out.SetElem(0, c, a.GetElem(0, c) - a.GetElem(1, c));
    return true;
}

int AkMultiCompareMarginals::GetPos(std::vector<int> list, int value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Each combination first holds positions within the lists, which are then replaced by the values
// found there. For the lists {1, 4} and {2, 3}, the digits (1, 0) become (4, 2).
void AkMultiCompareMarginals::ListCodeCombinations(const std::vector<std::vector<int>>& lists,
                                                   std::vector<std::vector<int>>& out) {
    out.clear();
    std::vector<int> sizes;
    for (const std::vector<int>& list : lists)
        sizes.push_back(static_cast<int>(list.size()));
    const AkSimpleCombination combination(sizes);
    const int n = combination.GetNCombinations();
    std::vector<int> digits;
    for (int k = 0; k < n; ++k) {
        combination.GetCombinations(k, digits);
        for (std::size_t c = 0; c < digits.size(); ++c)
            digits[c] = lists[c][static_cast<std::size_t>(digits[c])];
        out.push_back(digits);
    }
}

} // namespace ReVero_820

// Pairwise comparisons of marginal means within one test, with their overall test.
#include "genlinfit/GZLMarginals.h"

#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkContrasts.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "lsqcore/AkPairwiseStepDown.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkMultiCompareMarginals;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkTestStats;
using namespace GZLStatus;

namespace {

// Only these two adjustments need a second pass over the cached pairs; for other methods
// GetPairwiseEmmeansTests leaves the records as ComputePairwiseEmmeansTests filled them.
bool IsStepDown(int method) {
    return method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK;
}

// A selection's status replaces the one so far unless the selection is plainly OK.
void TakeUnlessOK(AkStatus& status, const AkStatus& next) {
    // An OK outcome must not wipe out an earlier warning. Callers check that the status so far is
    // no error before they call, so an error is not replaced here.
    if (!next.IsOK())
        status = next;
}

} // namespace

// Counts ordered pairs, so each two cells are counted in both directions: 3 categories give 3 * 2
// = 6. The call selects test t as a side effect, and it must do so before the categories are
// counted. Returns -1 when no request is selected or the test cannot be set.
int GZLMarginals::GetNPairwiseEmmeansTests(int s, int t) {
    (void)s; // the request selected last is used
    if (fStatus.IsError() || fCurrentSpec < 0 || SetEmmeansTest(t).IsError())
        return -1;
    const int k = fpMultiCompare != nullptr ? fpMultiCompare->GetTestCatsSize() : static_cast<int>(fvTestCategories.size());
    const int n = k * (k - 1);
    // With 0 or 1 categories the product is 0 and the answer becomes 1, which
    // GetPairwiseEmmeansTests reports as a single-row test.
    return n == 0 ? 1 : n;
}

// Hands out pair j of test t from a cache that holds one test of one request at a time. The
// outputs are copies of the cached entry, and the status returned is the one stored for that pair,
// so a pair that failed does not hide the others.
AkStatus GZLMarginals::GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                               std::vector<int>& categories, AkEmmeansStats& stats) {
    if (fStatus.IsError())
        return fStatus;
    // The pairs are counted in the selected request; select s first so that the count and the
    // cache belong to the same request.
    if (s >= 0 && s < fNSpecs && s != fCurrentSpec) {
        const AkStatus selected = SetEmmeansData(s);
        if (selected.IsError())
            return selected;
    }
    const int n = GetNPairwiseEmmeansTests(s, t);
    // Covers the count of 1 for a test without pairs as well as the -1 of a test that could not be
    // set.
    if (n < 2)
        return Warning(ReVero_820::AkLsqStatus::kSingleRowTest);
    if (j < 0 || j >= n)
        return Error(kInternalError);

    // Every pair of the test is computed on the first call for that request and test, whatever
    // the pair asked for: the step-down methods need them all at once.
    if (fPWCacheSpec != s || fPWCacheTest != t || static_cast<int>(fvPWStats.size()) != n) {
        // The cache key is dropped before the refill and set again only after the last step, so a
        // refill broken off by a cancel can't be taken for a full cache.
        fPWCacheSpec = -1;
        fPWCacheTest = -1;
        fvPWStats.clear();
        fvPWFactors.clear();
        fvPWCategs.clear();
        fvPWStatus.clear();
        bool cancelled = false;
        for (int i = 0; i < n; ++i) {
            if (fCancelInfo.IsCancel()) {
                cancelled = true;
                break;
            }
            fvPWStats.emplace_back();
            fvPWFactors.emplace_back();
            fvPWCategs.emplace_back();
            // The three entries are appended first because the call fills them in place through
            // back(). Its status is stored, not checked, so the four lists stay equally long and
            // pair i sits at index i in each.
            fvPWStatus.push_back(
                ComputePairwiseEmmeansTests(s, t, i, fvPWFactors.back(), fvPWCategs.back(), fvPWStats.back()));
        }
        if (cancelled) {
            // The cancel goes into fStatus, so later calls return it at once and don't read the
            // partly filled lists.
            fStatus = Error(AkCommon_820::AkStatusCodes::kCancelled);
            return fStatus;
        }
        const int method = s >= 0 && s < fNSpecs ? fvSpecs[static_cast<std::size_t>(s)].GetPAdjust() : AkConst::PADJ_LSD;
        // n counts both directions while the adjustment takes the number of distinct pairs: 4
        // categories give n = 12 and m = 6.
        if (IsStepDown(method))
            ProcessSequentialAdjustment(n / 2, method);
        fPWCacheSpec = s;
        fPWCacheTest = t;
    }

    const std::size_t entry = static_cast<std::size_t>(j);
    tableFactors = fvPWFactors[entry];
    categories = fvPWCategs[entry];
    stats = fvPWStats[entry];
    if (fCancelInfo.IsCancel()) {
        fStatus = Error(AkCommon_820::AkStatusCodes::kCancelled);
        return fStatus;
    }
    return fvPWStatus[entry];
}

// Computes one pair without the cache. Control runs from selecting the request, through selecting
// the test, to picking the pair's two rows; each step relies on the state the one before has set.
AkStatus GZLMarginals::ComputePairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                   std::vector<int>& categories, AkEmmeansStats& stats) {
    AkStatus status = fStatus;
    if (s < 0 || s >= fNSpecs)
        return GZLMultiCompareMarginals::InvalidRequestError(s, fNSpecs);
    if (!status.IsError())
        status = SetEmmeansData(s);
    // With fpMultiCompare present the whole pair is computed there, and the steps below, which
    // work on fvTestCategories, are not reached.
    if (!status.IsError() && fpMultiCompare != nullptr)
        return fpMultiCompare->GetPairwiseEmmeansTests(s, t, j, tableFactors, categories, stats);
    if (!status.IsError())
        status = fvSpecStatus[static_cast<std::size_t>(s)];
    // The status of the request comes first and that of the test second, so a warning on the
    // request survives a test that is plainly OK.
    if (!status.IsError())
        TakeUnlessOK(status, SetEmmeansTest(t));

    const int k = static_cast<int>(fvTestCategories.size());
    if (status.IsError())
        return status;
    // In an incomplete design SetIncompleteEmmeansTest gives a one-row test of a pairwise request
    // a warning, not an error, so control can get here. The record then names the lone category on
    // both sides and carries no test.
    if (k == 1) {
        categories.assign(1, fvTestCategories.front());
        GetTableFactors(s, tableFactors);
        stats.Reset();
        stats.categories = categories;
        return Warning(kOneCategCompareFactor);
    }
    if (k == 0)
        return status;
    if (fpModelTests == nullptr)
        return Error(kInternalError);

    // At this point the status is OK or a warning, such as kIncompleteCompareFactor. It is kept
    // aside to be returned if the computation itself has nothing to report.
    const AkStatus saved = status;
    std::vector<int> pair;
    AkMultiCompareMarginals::ComputePairIndices(j, k, pair);
    // The first member of the pair goes to the categories argument, the second to stats.categories
    // further down.
    categories.assign(1, fvTestCategories[static_cast<std::size_t>(pair[0])]);
    const AkStatus factors = GetTableFactors(s, tableFactors);
    if (factors.IsError())
        return factors;

    AkRectMatrix& rows = *fpTestLMatrix;
    AkRectMatrix& difference = *fpContrastLMatrix;
    // The pair's positions count from the start of the test, so fTestStartRow is passed along:
    // with a start row of 3, the pair 0 and 2 means rows 3 and 5 of the L matrix.
    if (!AkMultiCompareMarginals::GetNRowsFromAMatrix(*fpEMLMatrix, pair, rows, fTestStartRow) ||
        !AkMultiCompareMarginals::SubtractPairMatrix(rows, difference))
        return Error(kInternalError);

    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    // The adjustment counts distinct pairs although j runs over both directions: k = 4 gives m =
    // 6.
    const int m = k * (k - 1) / 2;
    AkTestStats test;
    AkStatus result;
    // An inverse link need not be linear, so on the original scale the two rows are passed
    // separately with the contrast 1, -1. On the other scale the difference of the rows is itself
    // the L row, tested against 0.
    if (spec.GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        // The two means through the inverse link, first minus second.
        AkRectMatrix firstMinusSecond(1, 2, true);
        firstMinusSecond.SetElem(0, 0, 1.0);
        firstMinusSecond.SetElem(0, 1, -1.0);
        std::vector<AkTestStats> tests;
        AkTestStats overall;
        result = fpModelTests->ComputeOriginalOvAndIndTests(rows, fvBeta, firstMinusSecond, tests, overall, m);
        if (!tests.empty())
            test = tests.front();
    } else {
        fpModelTests->ComputeIndivTest(difference, 0, 0.0, m, test, true);
    }

    stats.Reset();
    ReVero_820::AkPairwiseRecordFromTest(test, spec.GetPAdjust(), stats);
    stats.categories.assign(1, fvTestCategories[static_cast<std::size_t>(pair[1])]);
    // A warning from the selection is returned only if the computation was OK; otherwise the
    // computation's own status wins.
    if (result.IsOK() && !saved.IsOK())
        return saved;
    return result;
}

double GZLMarginals::ComputeAdjPercentile(int method, int m) const {
    const double level =
        ReVero_820::AkPairwiseAdjustedLevel(static_cast<AkConst::AkPAdjustMethod>(method), m, fConfidenceLevel);
    // A missing level passes through as a missing percentile and is not handed to
    // ComputePercentile.
    return AkMV::IsMissing(level) ? AkMV::Missing() : ComputePercentile(level);
}

// Rewrites the records in fvPWStats in place, so it must run after every pair of the test is
// computed and only once per fill. The category count is that of the test selected last, which the
// fill loop has just worked on.
void GZLMarginals::ProcessSequentialAdjustment(int m, int method) {
    const int k = fpMultiCompare != nullptr ? fpMultiCompare->GetTestCatsSize() : static_cast<int>(fvTestCategories.size());
    ReVero_820::AkPairwiseStepDown(fvPWStats, k, m, static_cast<AkConst::AkPAdjustMethod>(method),
                                   static_cast<AkConst::AkTestType>(fTestType), fConfidenceLevel,
                                   [this](double level, double) { return ComputePercentile(level); });
}

// Tests that all means of test t are equal. With fewer than two categories it returns the
// selection's status and leaves the overall record untouched; the table factors may be filled by
// then.
AkStatus GZLMarginals::GetPairwiseOverallTest(int s, int t, TableFactors& tableFactors, AkTestStats& overall) {
    tableFactors.clear();
    AkStatus status = fStatus;
    if (status.IsError())
        return status;
    if (s < 0 || s >= fNSpecs)
        return GZLMultiCompareMarginals::InvalidRequestError(s, fNSpecs);
    status = SetEmmeansData(s);
    if (!status.IsError())
        status = fvSpecStatus[static_cast<std::size_t>(s)];
    if (!status.IsError())
        TakeUnlessOK(status, SetEmmeansTest(t));
    if (!status.IsError()) {
        const AkStatus factors = GetTableFactors(s, tableFactors);
        if (factors.IsError())
            status = factors;
    }
    const int k = fpMultiCompare != nullptr ? fpMultiCompare->GetTestCatsSize() : static_cast<int>(fvTestCategories.size());
    if (k < 2 || status.IsError())
        return status;
    if (fpModelTests == nullptr)
        return Error(kInternalError);

    // Equal means: every cell against the first. The contrast replaces the request's.
    const AkStatus contrast = ReVero_820::AkContrasts::ComputeSimpleContrast(k, 0, *fpContrastMatrix);
    if (contrast.IsError())
        return contrast;
    const AkStatus saved = status;
    std::vector<int> cells(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i)
        cells[static_cast<std::size_t>(i)] = i;
    if (!AkMultiCompareMarginals::GetNRowsFromAMatrix(*fpEMLMatrix, cells, *fpTestLMatrix, fTestStartRow))
        return Error(kInternalError);
    AkStatus result;
    if (fvSpecs[static_cast<std::size_t>(s)].GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        // On the original scale the contrast is passed beside the rows, to be applied to the
        // transformed means. Otherwise contrast and rows are first multiplied into one L matrix.
        result = fpModelTests->ComputeOriginalOverallTest(*fpTestLMatrix, fvBeta, *fpContrastMatrix, overall);
    } else {
        fpContrastMatrix->ComputeMatrixProduct(*fpTestLMatrix, *fpContrastLMatrix);
        result = fpModelTests->ComputeOverallTest(*fpContrastLMatrix, overall);
    }
    if (result.IsOK() && !saved.IsOK())
        return saved;
    return result;
}

// Lists the level combinations of the request's compare factors, each in the order of
// GetCompareFactors. False means failure; true with an empty list means that no compare factor
// could be placed.
bool GZLMarginals::GetPWCombinations(int s, std::vector<std::vector<int>>& combinations) {
    combinations.clear();
    if (fStatus.IsError() || s < 0 || s >= fNSpecs)
        return false;
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    // Where a compare factor's level sits in a row's cell categories: the nesting order for one
    // compare factor, the request's order for several.
    std::vector<int> ordered;
    if (CountCompareFactors(s) >= 2)
        ordered = spec.GetFactors();
    else if (ReorderFactors(spec.GetFactors(), spec.GetFactorsNestLevel(), ordered).IsError())
        return false;
    std::vector<int> positions;
    std::vector<int> locals;
    for (int compare : spec.GetCompareFactors()) {
        const int pos = AkMultiCompareMarginals::GetPos(ordered, compare);
        // A skipped factor is left out of both lists, so positions and locals stay parallel.
        if (pos < 0 || LocalIndex(compare) < 0)
            continue;
        positions.push_back(pos);
        locals.push_back(LocalIndex(compare));
    }
    if (positions.empty())
        return true;

    if (fbCompleteDesign) {
        // Every combination of the compare factors' categories, the last factor fastest.
        std::vector<std::vector<int>> lists;
        for (int local : locals)
            lists.push_back(fvFactorCategories[static_cast<std::size_t>(local)]);
        AkMultiCompareMarginals::ListCodeCombinations(lists, combinations);
        return true;
    }
    // The combinations present among the cells of the incomplete design.
    if (SetEmmeansData(s).IsError())
        return false;
    std::vector<int> levels;
    for (const std::vector<int>& cats : fvCellCategories) {
        levels.clear();
        // The -1 keeps all combinations equally long when a row holds fewer categories than the
        // position needs.
        for (int pos : positions)
            levels.push_back(pos < static_cast<int>(cats.size()) ? cats[static_cast<std::size_t>(pos)] : -1);
        combinations.push_back(levels);
    }
    // Cells that differ only in other factors give the same combination. Sorting comes first
    // because unique drops only adjacent repeats: 1, 0, 1 becomes 0, 1, 1 and then 0, 1.
    std::sort(combinations.begin(), combinations.end());
    combinations.erase(std::unique(combinations.begin(), combinations.end()), combinations.end());
    return true;
}

} // namespace GZLM_NAMESPACE_800

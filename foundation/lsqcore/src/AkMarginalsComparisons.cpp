// Contrast tests, overall tests of equal means and pairwise comparisons of AkMarginals.
#include "lsqcore/AkMarginals.h"

#include "lsqcore/AkContrasts.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "lsqcore/AkPairwiseStepDown.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// Datum 0 carries the rejected index and datum 1 the highest valid one, so index 5 with three
// specs reports 5 and 2. With no specs at all datum 1 is -1.
AkStatus SpecRangeError(int spec, int nSpecs) {
    AkStatus s(AkLsqStatus::kBadSpecIndex, false);
    s.SetDiscreteDatum(0, spec);
    s.SetDiscreteDatum(1, nSpecs - 1);
    return s;
}

} // namespace

// With several compare factors the categories of a test are held by fpMultiCompare, and
// SetEmmeansTest does not refill fvTestCats on that path. Code that serves both kinds of spec must
// therefore ask here instead of reading fvTestCats.size().
int AkMarginals::CurrentTestSize() const {
    if (UsesMultiCompare(fRequest.fCurrentSpec) && fpMultiCompare)
        return fpMultiCompare->GetTestCatsSize();
    return static_cast<int>(fvTestCats.size());
}

// Copies a run of rows from the current request's L matrix. A range that leaves the matrix returns
// false before out is resized, so out then keeps its old content.
bool AkMarginals::CopyTestRows(int first, int count, AkRectMatrix& out) const {
    const AkRectMatrix& l = *fRequest.fpEMLMatrix;
    if (first < 0 || count < 0 || first + count > l.GetNRows())
        return false;
    out.SetNRowsCols(count, l.GetNCols(), false);
    for (int r = 0; r < count; ++r)
        std::copy(l.GetRowPtr(first + r), l.GetRowPtr(first + r) + l.GetNCols(), out.GetRowPtr(r));
    return true;
}

// Moves the current request to one test by setting fTestStart and, for a single compare factor,
// fvTestCats. It takes no spec and works on fRequest as it stands, so the request must already be
// built for the wanted spec.
AkStatus AkMarginals::SetEmmeansTest(int test) {
    if (fRequest.fNTests < 1)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (test < 0 || test >= fRequest.fNTests) {
        AkStatus s(AkLsqStatus::kBadTestIndex, false);
        s.SetDiscreteDatum(0, test);
        s.SetDiscreteDatum(1, fRequest.fNTests - 1);
        return s;
    }
    if (UsesMultiCompare(fRequest.fCurrentSpec)) {
        // In the complete case all tests have the same number of rows, so the start is a plain
        // product: with 3 categories, test 2 starts at row 6.
        if (fbComplete) {
            fRequest.fTestStart = test * fpMultiCompare->GetTestCatsSize();
            return AkStatus();
        }
        return fpMultiCompare->DoAfterSetEmmeansTest(test);
    }
    if (fbComplete) {
        fvTestCats = fvFactorCategories[fRequest.fTestFactorPos];
        fRequest.fTestStart = static_cast<int>(fvTestCats.size()) * test;
        return AkStatus();
    }
    // Tests may differ in size here, so the bounds come from fvBlockStarts, which needs one entry
    // more than there are tests. Starts of 0, 3, 5 give test 1 the rows 3 and 4.
    const int first = fRequest.fvBlockStarts[test];
    const int end = fRequest.fvBlockStarts[test + 1];
    fRequest.fTestStart = first;
    fvTestCats.clear();
    AkStatus status;
    // fTestStart and fvTestCats are filled even though the test has one row.
    // ComputePairwiseEmmeansTests relies on this to report the lone category when the contrast
    // type is pairwise and the status is not an error.
    if (end - first == 1) {
        status = AkStatus(AkLsqStatus::kSingleRowTest,
                          fvSpecs[fRequest.fCurrentSpec].GetContrastType() == AkConst::CONTRAST_PAIRWISE);
        status.SetDiscreteDatum(0, test);
        fvTestCats.push_back(fRequest.fvCellCats[first][fRequest.fTestFactorIndex]);
        return status;
    }
    for (int r = first; r < end; ++r)
        fvTestCats.push_back(fRequest.fvCellCats[r][fRequest.fTestFactorIndex]);
    // Some categories of the compare factor have no row in this test. The test still runs on those
    // present, and the status tells the caller that it is incomplete.
    if (fvTestCats.size() < fvFactorCategories[fRequest.fTestFactorPos].size()) {
        status = AkStatus(AkLsqStatus::kIncompleteTest, true);
        status.SetDiscreteDatum(0, test);
    }
    return status;
}

// Keeps the spec's own status when the selection is plain OK. Anything else from the selection, a
// warning included, replaces it.
AkStatus AkMarginals::SelectTest(int test, const AkStatus& status) {
    const AkStatus selected = SetEmmeansTest(test);
    return selected.IsOK() ? status : selected;
}

// Returns -1 on failure with the reason in status. A valid count can still come with a status that
// is not OK, because the spec's own status is passed on with it.
int AkMarginals::GetNEmmeansTests(int spec, AkStatus& status) {
    status = fStatus;
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size())) {
        // An error already held in fStatus takes precedence over the range error.
        if (!status.IsError())
            status = SpecRangeError(spec, static_cast<int>(fvSpecs.size()));
        return -1;
    }
    if (!fStatus.IsError()) {
        const AkStatus built = SetEmmeansData(spec);
        if (built.IsError()) {
            status = built;
            return -1;
        }
    }
    if (fStatus.IsError())
        return -1;
    status = fvSpecStatus[spec];
    return fRequest.fNTests;
}

// Describes the current test by the factors held fixed in it, each paired with its category. It
// reads the row at fTestStart, so the test must be selected first.
AkStatus AkMarginals::GetTableFactors(int spec, TableFactors& tableFactors) {
    tableFactors.clear();
    if (UsesMultiCompare(spec) && fpMultiCompare)
        return fpMultiCompare->GetTableFactors(spec, tableFactors);
    std::vector<int> positions;
    if (!GetEmmeansFactorIndices(spec, positions, false))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    const std::vector<int>& factors = fSettings.GetFactors();
    // A start row outside the cell list is not treated as an error: the caller gets an empty list
    // and an OK status.
    if (fRequest.fTestStart < 0 || fRequest.fTestStart >= static_cast<int>(fRequest.fvCellCats.size()))
        return AkStatus();
    const std::vector<int>& cats = fRequest.fvCellCats[fRequest.fTestStart];
    // fvOrdered holds positions into factors, while cats follows the order of fvOrdered, so k
    // indexes both. With fvOrdered 2, 0 and fTestFactorIndex 1, the only pair is factors[2] with
    // cats[0]. The compare factor is left out because it varies within the test.
    for (std::size_t k = 0; k < fRequest.fvOrdered.size() && k < cats.size(); ++k) {
        if (static_cast<int>(k) == fRequest.fTestFactorIndex)
            continue;
        tableFactors.emplace_back(factors[fRequest.fvOrdered[k]], cats[k]);
    }
    return AkStatus();
}

// Common gate for the test methods. The range check must precede any use of fvSpecs[spec], and
// fvSpecStatus is read only after the build. The result can be a warning, so callers check
// IsError() and carry the rest along.
AkStatus AkMarginals::PrepareSpecTests(int spec, bool refusePairwise) {
    if (fStatus.IsError())
        return fStatus;
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size()))
        return SpecRangeError(spec, static_cast<int>(fvSpecs.size()));
    if (refusePairwise && fvSpecs[spec].GetContrastType() == AkConst::CONTRAST_PAIRWISE)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (fpModelTests == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    const AkStatus built = SetEmmeansData(spec);
    if (built.IsError())
        return built;
    return fvSpecStatus[spec];
}

// The lists are cleared and contrastL is nulled before any check, so an early return leaves no
// results from a previous call in them; overall is not reset. On success contrastL points at the
// member fContrastTestL: the caller must not delete it, and the next call overwrites it.
AkStatus AkMarginals::GetEmmeansTests(int spec, int test, TableFactors& tableFactors, std::vector<int>& categories,
                                      AkRectMatrix*& contrastL, std::vector<AkTestStats>& tests,
                                      AkTestStats& overall) {
    contrastL = nullptr;
    tableFactors.clear();
    categories.clear();
    tests.clear();
    AkStatus status = PrepareSpecTests(spec, true);
    if (status.IsError())
        return status;
    const AkEmmeansSpec& s = fvSpecs[spec];
    // Several compare factors offer only pairwise comparisons and the overall test.
    if (UsesMultiCompare(spec))
        return status;
    status = SelectTest(test, status);
    if (status.IsError())
        return status;
    const int m = static_cast<int>(fvTestCats.size());
    if (m < 2)
        return status;
    // Holds the warning to hand back if the computation itself succeeds. The reference checks
    // below may replace it with a more specific one.
    AkStatus saved = status;

    categories = fvTestCats;
    const AkStatus tf = GetTableFactors(spec, tableFactors);
    if (tf.IsError()) {
        // Storing the error in fStatus makes it persist: later calls that check fStatus first will
        // return it too.
        fStatus = tf;
        return fStatus;
    }
    // Moves the reference category to the end and keeps the others in order: 1, 2, 3, 4 with
    // reference 2 becomes 1, 3, 4, 2. Only the reported list is rotated. fvTestCats keeps the row
    // order, which the contrast needs to line up with the copied L rows.
    if (s.GetContrastType() == AkConst::CONTRAST_SIMPLE) {
        const int ref = s.GetRefCateg();
        const auto found = ref >= 0 ? std::find(categories.begin(), categories.end(), ref) : categories.end();
        if (found != categories.end()) {
            std::rotate(found, found + 1, categories.end());
        } else if (ref >= 0) {
            saved = AkStatus(AkLsqStatus::kContrastReferenceAbsent, true);
            saved.SetDiscreteDatum(0, spec);
        } else if (categories.back() != fvFactorCategories[fRequest.fTestFactorPos].back()) {
            // No reference was named and this test lacks the factor's last category. For a factor
            // with 1, 2, 3, a test holding 1, 2 warns, while one holding 1, 3 does not.
            saved = AkStatus(AkLsqStatus::kReferenceNotLast, true);
            saved.SetDiscreteDatum(0, spec);
            saved.SetDiscreteDatum(1, test);
        }
    }
    // Categories can differ from test to test in an incomplete design, so the contrast is rebuilt
    // for this one. In the complete case fContrast is used as it already stands.
    if (!fbComplete) {
        const AkStatus contrast = ComputeContrast(s, fvTestCats, fContrast);
        if (contrast.IsError())
            return contrast;
    }
    // The contrast has to have one column for each of these m rows, or the product below is
    // undefined.
    if (!CopyTestRows(fRequest.fTestStart, m, fTestL))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    fContrast.ComputeMatrixProduct(fTestL, fContrastTestL);
    contrastL = &fContrastTestL;
    AkStatus result;
    // On the original scale the contrast applies to the means after the inverse link, which is not
    // linear, so rows and contrast are passed separately. Otherwise the multiplied contrast rows
    // are tested directly, each against a hypothesized value of zero.
    if (s.GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        result = fpModelTests->ComputeOriginalOvAndIndTests(fTestL, fvEstimates, fContrast, tests, overall, -1);
    } else {
        const std::vector<double> zeros(static_cast<std::size_t>(fContrastTestL.GetNRows()), 0.0);
        result = fpModelTests->ComputeOvAndIndTests(fContrastTestL, zeros, tests, overall, -1);
    }
    // A warning or error from the computation outranks the saved warning, which only replaces a
    // plain OK.
    if (result.IsOK() && !saved.IsOK())
        return saved;
    return result;
}

// Tests that all m means are equal through simple contrasts. They express the same hypothesis as
// all m(m-1)/2 pairwise differences, which would be linearly dependent for m above 2. With fewer
// than two categories the table factors are filled but overall is left as it was.
AkStatus AkMarginals::GetPairwiseOverallTest(int spec, int test, TableFactors& tableFactors, AkTestStats& overall) {
    tableFactors.clear();
    AkStatus status = PrepareSpecTests(spec, false);
    if (status.IsError())
        return status;
    status = SelectTest(test, status);
    if (status.IsError())
        return status;
    const AkStatus tf = GetTableFactors(spec, tableFactors);
    if (tf.IsError())
        return tf;
    // Specs with several compare factors also reach this point, hence CurrentTestSize() and not
    // the size of fvTestCats.
    const int m = CurrentTestSize();
    if (m < 2)
        return status;
    AkRectMatrix k;
    AkStatus result = AkContrasts::ComputeSimpleContrast(m, 0, k);
    if (result.IsError())
        return result;
    if (!CopyTestRows(fRequest.fTestStart, m, fTestL))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (fvSpecs[spec].GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        result = fpModelTests->ComputeOriginalOverallTest(fTestL, fvEstimates, k, overall);
    } else {
        k.ComputeMatrixProduct(fTestL, fContrastTestL);
        result = fpModelTests->ComputeOverallTest(fContrastTestL, overall);
    }
    if (result.IsOK() && !status.IsOK())
        return status;
    return result;
}

// Counts ordered pairs, so 4 categories give 12 comparisons, each pair in both directions. A
// result of 1 means there is nothing to compare, since two categories already give 2; -1 means the
// test could not be selected. The count refers to the current request, whatever spec is passed.
int AkMarginals::GetNPairwiseEmmeansTests(int /*spec*/, int test) {
    if (fRequest.fCurrentSpec < 0 || SetEmmeansTest(test).IsError())
        return -1;
    const int m = CurrentTestSize();
    const int n = m * (m - 1);
    return n == 0 ? 1 : n;
}

// Computes one comparison afresh. GetPairwiseEmmeansTests calls it for each index and caches the
// results.
AkStatus AkMarginals::ComputePairwiseEmmeansTests(int spec, int test, int comparison, TableFactors& tableFactors,
                                                  std::vector<int>& categories, AkEmmeansStats& stats) {
    tableFactors.clear();
    categories.clear();
    stats.Reset();
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size()))
        return SpecRangeError(spec, static_cast<int>(fvSpecs.size()));
    AkStatus status = SetEmmeansData(spec);
    if (status.IsError())
        return status;
    if (fpModelTests == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (UsesMultiCompare(spec))
        return fpMultiCompare->GetPairwiseEmmeansTests(spec, test, comparison, tableFactors, categories, stats);
    status = fvSpecStatus[spec];
    if (!status.IsError())
        status = SelectTest(test, status);
    // If the spec status was an error, no test was selected and fvTestCats may still describe an
    // earlier one. That is why the status is checked together with m below.
    const int m = static_cast<int>(fvTestCats.size());
    if (m == 1 && !status.IsError()) {
        categories.assign(1, fvTestCats.front());
        GetTableFactors(spec, tableFactors);
        stats.categories = categories;
        return AkStatus(AkLsqStatus::kSingleCategory, true);
    }
    if (m < 2 || status.IsError())
        return status;
    const AkStatus saved = status;
    std::vector<int> pair;
    // Turns the comparison number into two positions within the test, not category values. The
    // first category is returned through categories, the second through stats.categories.
    AkMultiCompareMarginals::ComputePairIndices(comparison, m, pair);
    const int i = pair[0];
    const int j = pair[1];
    categories.assign(1, fvTestCats[i]);
    GetTableFactors(spec, tableFactors);

    AkRectMatrix sub, d;
    // The pair counts from the start of the test, so fTestStart is passed to reach the right rows
    // of the full matrix.
    if (!AkMultiCompareMarginals::GetNRowsFromAMatrix(*fRequest.fpEMLMatrix, {i, j}, sub, fRequest.fTestStart) ||
        !AkMultiCompareMarginals::SubtractPairMatrix(sub, d))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    // Each pair counts once here although it is listed in both directions: 4 categories give 6
    // pairs, not 12.
    const int nPairs = m * (m - 1) / 2;
    AkTestStats t;
    AkStatus result;
    if (fvSpecs[spec].GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        std::vector<AkTestStats> tests;
        AkTestStats overall;
        result = ComputeOriginalPairTests(sub, nPairs, tests, overall);
        if (!tests.empty())
            t = tests.front();
    } else {
        fpModelTests->ComputeIndivTest(d, 0, 0.0, nPairs, t, true);
    }
    AkPairwiseRecordFromTest(t, fvSpecs[spec].GetPAdjust(), stats);
    stats.categories.assign(1, fvTestCats[j]);
    if (result.IsOK() && !saved.IsOK())
        return saved;
    return result;
}

// pairRows must hold exactly two rows, to match the two columns of the contrast. Means of 0.7 and
// 0.4 on the original scale give a difference of 0.3.
AkStatus AkMarginals::ComputeOriginalPairTests(const AkRectMatrix& pairRows, int nPairs, std::vector<AkTestStats>& tests,
                                               AkTestStats& overall) {
    if (fpModelTests == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    // The two means through the inverse link, compared as first minus second.
    AkRectMatrix k(1, 2, true);
    k.SetElem(0, 0, 1.0);
    k.SetElem(0, 1, -1.0);
    return fpModelTests->ComputeOriginalOvAndIndTests(pairRows, fvEstimates, k, tests, overall, nPairs);
}

// The vector of hypothesized values has a single zero, so difference must be one row, already
// subtracted.
AkStatus AkMarginals::ComputePairDifferenceTests(const AkRectMatrix& difference, int nPairs,
                                                 std::vector<AkTestStats>& tests, AkTestStats& overall) {
    if (fpModelTests == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    return fpModelTests->ComputeOvAndIndTests(difference, std::vector<double>(1, 0.0), tests, overall, nPairs);
}

// Asking for comparison 0 computes all comparisons of the test and fills the cache; other indices
// only read it. After a change of spec or test, comparison 0 must be requested first, or the
// values returned belong to the earlier one.
AkStatus AkMarginals::GetPairwiseEmmeansTests(int spec, int test, int comparison, TableFactors& tableFactors,
                                              std::vector<int>& categories, AkEmmeansStats& stats) {
    tableFactors.clear();
    categories.clear();
    stats.Reset();
    if (fStatus.IsError())
        return fStatus;
    const int n = GetNPairwiseEmmeansTests(spec, test);
    if (n < 0) {
        // No test to compare in: the reason, not a pairwise warning.
        const AkStatus selected = fRequest.fCurrentSpec < 0 ? AkStatus(AkLsqStatus::kBadRequest, false) : SetEmmeansTest(test);
        return selected.IsError() ? selected : AkStatus(AkLsqStatus::kBadRequest, false);
    }
    // All comparisons are computed before the first is returned, because a sequential adjustment
    // of one p-value depends on the others.
    if (comparison == 0 && n > 1) {
        fvPWStats.clear();
        fvPWTableFactors.clear();
        fvPWCategories.clear();
        fvPWStatus.clear();
        for (int k = 0; k < n; ++k) {
            if (fCancel.IsCancel())
                break;
            TableFactors tf;
            std::vector<int> cats;
            AkEmmeansStats st;
            const AkStatus s = ComputePairwiseEmmeansTests(spec, test, k, tf, cats, st);
            // The four lists grow together, even when a comparison fails, so that index k means
            // the same comparison in each.
            fvPWStats.push_back(st);
            fvPWTableFactors.push_back(tf);
            fvPWCategories.push_back(cats);
            fvPWStatus.push_back(s);
        }
        const AkConst::AkPAdjustMethod method = fRequest.fCurrentSpec >= 0 ? fvSpecs[fRequest.fCurrentSpec].GetPAdjust()
                                                                  : AkConst::PADJ_LSD;
        // n counts both directions, so half of it is the number of distinct pairs.
        if (method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK)
            ProcessSequentialAdjustment(n / 2, method);
    }
    if (n < 2) {
        AkStatus s(AkLsqStatus::kSingleRowTest, true);
        s.SetDiscreteDatum(0, test);
        return s;
    }
    // A cancelled loop leaves the cache short, so nothing is returned from it, and the
    // cancellation stays in fStatus for later calls.
    if (fCancel.IsCancel()) {
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
        return fStatus;
    }
    // Comparisons after the first come from the cache that comparison 0 filled.
    if (comparison < 0 || comparison >= static_cast<int>(fvPWStats.size()))
        return AkStatus(AkLsqStatus::kBadRequest, false);
    tableFactors = fvPWTableFactors[comparison];
    categories = fvPWCategories[comparison];
    stats = fvPWStats[comparison];
    return fvPWStatus[comparison];
}

// Must run once the cache is filled, since step-down methods order all the p-values before
// adjusting them. CurrentTestSize() still refers to the right test because the loop selected it
// for each comparison.
void AkMarginals::ProcessSequentialAdjustment(int comparisons, AkConst::AkPAdjustMethod method) {
    AkPairwiseStepDown(fvPWStats, CurrentTestSize(), comparisons, method, fTestType, fSettings.GetConfidenceLevel(),
                       [this](double level, double df) { return ComputePercentile(level, df); });
}

// Lists the category combinations of the compare factors. True with an empty list means that none
// of those factors was found in the factor order.
bool AkMarginals::GetPWCombinations(int spec, std::vector<std::vector<int>>& combinations) {
    combinations.clear();
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size()))
        return false;
    std::vector<int> positions;
    if (!GetEmmeansFactorIndices(spec, positions, false))
        return false;
    const AkEmmeansSpec& s = fvSpecs[spec];
    const bool multi = UsesMultiCompare(spec);
    // Where each compare factor's category sits in a row's cell categories: the reordered
    // factor order for one compare factor, the request's order for several.
    std::vector<int> ordered;
    if (multi)
        ordered = s.GetFactors();
    else if (!ReorderFactors(s.GetFactors(), s.GetFactorsNestLevel(), ordered))
        return false;
    std::vector<int> index;
    std::vector<int> comparePositions;
    // index and comparePositions stay parallel: one locates the factor in a cell's categories, the
    // other in fvFactorCategories.
    for (int f : s.GetCompareFactors()) {
        const auto it = std::find(ordered.begin(), ordered.end(), f);
        if (it == ordered.end())
            continue;
        index.push_back(static_cast<int>(it - ordered.begin()));
        comparePositions.push_back(FactorPosition(f));
    }
    if (index.empty())
        return true;
    // In the complete case the full product of the category lists is generated without building
    // the request: factors with 2 and 3 categories give 6 combinations.
    if (fbComplete) {
        std::vector<int> sizes;
        for (int pos : comparePositions)
            sizes.push_back(static_cast<int>(fvFactorCategories[pos].size()));
        std::vector<int> vary(comparePositions.size());
        std::vector<std::vector<int>> lists;
        for (std::size_t k = 0; k < comparePositions.size(); ++k) {
            lists.push_back(fvFactorCategories[comparePositions[k]]);
            vary[k] = static_cast<int>(k);
        }
        AkCombinations all;
        if (!all.Set(&lists, vary))
            return true;
        std::vector<int> values(lists.size());
        while (all.Next(values))
            combinations.push_back(values);
        return true;
    }
    // Only combinations that occur in cells count here, so the request is built for this spec. Any
    // test selected earlier should be selected again afterwards.
    if (SetEmmeansData(spec).IsError())
        return false;
    // The set drops repeats and sorts: cells 2,1 then 1,3 then 2,1 yield 1,3 and 2,1.
    std::set<std::vector<int>> distinct;
    for (const std::vector<int>& cats : fRequest.fvCellCats) {
        std::vector<int> combination;
        // A cell with too few categories gets -1 in the gap, which keeps all combinations the same
        // length.
        for (int k : index)
            combination.push_back(k < static_cast<int>(cats.size()) ? cats[k] : -1);
        distinct.insert(combination);
    }
    combinations.assign(distinct.begin(), distinct.end());
    return true;
}

} // namespace ReVero_820

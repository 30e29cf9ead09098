#include "genlinfit/GZLMultiCompareMarginals.h"

#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkMultiCompareMarginals;
using ReVero_820::AkRectMatrix;
using namespace GZLStatus;

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

GZLMultiCompareMarginals::GZLMultiCompareMarginals(GZLMarginals& owner) : fMarginals(owner) {}

bool GZLMultiCompareMarginals::GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setMembers) {
    out.clear();
    const AkEmmeansSpec& spec = fMarginals.fvSpecs[static_cast<std::size_t>(s)];
    const std::vector<int>& factors = spec.GetFactors();
    std::vector<int> testFactors;
    std::vector<int> emTestFactors;
    for (int compare : spec.GetCompareFactors()) {
        const int pos = AkMultiCompareMarginals::GetPos(factors, compare);
        if (pos < 0)
            continue;
        testFactors.push_back(fMarginals.LocalIndex(compare));
        emTestFactors.push_back(pos);
    }
    for (int i = 0; i < static_cast<int>(factors.size()); ++i)
        if (!Contains(emTestFactors, i))
            out.push_back(fMarginals.LocalIndex(factors[static_cast<std::size_t>(i)]));
    out.insert(out.end(), testFactors.begin(), testFactors.end());
    if (setMembers) {
        fvTestFactors = testFactors;
        fvEMTestFactors = emTestFactors;
    }
    return true;
}

void GZLMultiCompareMarginals::SetCompleteEMCellCats(int row, const std::vector<int>& levels,
                                                     const std::vector<int>& factors) {
    std::vector<int>& cats = fMarginals.fvCellCategories[static_cast<std::size_t>(row)];
    const int nCompare = static_cast<int>(fvEMTestFactors.size());
    const int n = static_cast<int>(factors.size());
    cats.resize(static_cast<std::size_t>(n));
    int other = 0;
    for (int i = 0; i < n; ++i) {
        const int c = AkMultiCompareMarginals::GetPos(fvEMTestFactors, i);
        const int local = c >= 0 ? factors[static_cast<std::size_t>(n - nCompare + c)] : factors[static_cast<std::size_t>(other++)];
        cats[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(local)];
    }
}

AkStatus GZLMultiCompareMarginals::DoAfterCompleteLMatrix(int s) {
    if (fMarginals.fvSpecStatus[static_cast<std::size_t>(s)].IsError())
        return fMarginals.fStatus;
    fMarginals.fNTests = 0;
    fvTestCats.clear();
    std::vector<std::vector<int>> lists;
    for (int local : fvTestFactors)
        lists.push_back(fMarginals.fvFactorCategories[static_cast<std::size_t>(local)]);
    // Category codes, not positions in the category lists: a category without cases is not in
    // its list and would shift the labels of the categories after it.
    AkMultiCompareMarginals::ListCodeCombinations(lists, fvTestCats);
    const int c = static_cast<int>(fvTestCats.size());
    if (c > 1)
        fMarginals.fNTests = fMarginals.fpEMLMatrix->GetNRows() / c;
    return fMarginals.fStatus;
}

void GZLMultiCompareMarginals::ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key,
                                                            const CellList& list) {
    std::vector<std::vector<int>>& cells = fMarginals.fvCellCategories;
    if (static_cast<int>(cells.size()) <= row)
        cells.resize(static_cast<std::size_t>(row) + 1);
    const int nCompare = static_cast<int>(fvEMTestFactors.size());
    const int nOther = n - nCompare;
    std::vector<int>& cats = cells[static_cast<std::size_t>(row)];
    cats.resize(static_cast<std::size_t>(n));
    int other = 0;
    for (int i = 0; i < n; ++i) {
        const int c = AkMultiCompareMarginals::GetPos(fvEMTestFactors, i);
        cats[static_cast<std::size_t>(i)] = c >= 0 ? key[nOther + c] : key[other++];
    }
    if (nCompare == 0 || row <= 0 || row > static_cast<int>(list.size()))
        return;
    const GZLKey<int>& previous = *list[static_cast<std::size_t>(row) - 1]->pair.key;
    for (int i = 0; i < nOther; ++i) {
        if (key[i] != previous[i]) {
            fMarginals.fvTestRows.push_back(row);
            break;
        }
    }
}

AkStatus GZLMultiCompareMarginals::DoAfterSetEmmeansTest(int t) {
    if (fMarginals.fbCompleteDesign) {
        fMarginals.fTestStartRow = t * GetTestCatsSize();
        return AkStatus();
    }
    fvTestCats.clear();
    const std::vector<int>& rows = fMarginals.fvTestRows;
    if (t < 0 || t + 1 >= static_cast<int>(rows.size()))
        return Error(kInternalError);
    const int a = rows[static_cast<std::size_t>(t)];
    const int b = rows[static_cast<std::size_t>(t) + 1];
    fMarginals.fTestStartRow = a;
    const std::vector<std::vector<int>>& cells = fMarginals.fvCellCategories;
    if (a < 0 || b > static_cast<int>(cells.size()) || b <= a)
        return Error(kInternalError);
    std::vector<int> levels;
    for (int r = a; r < b; ++r) {
        levels.clear();
        const std::vector<int>& cats = cells[static_cast<std::size_t>(r)];
        for (int pos : fvEMTestFactors)
            levels.push_back(cats[static_cast<std::size_t>(pos)]);
        fvTestCats.push_back(levels);
    }
    AkStatus status;
    if (b - a == 1) {
        // One cell: nothing to compare. Only a pairwise request can live with that.
        const int contrast = fMarginals.fvSpecs[static_cast<std::size_t>(fMarginals.fCurrentSpec)].GetContrastType();
        status = contrast == AkConst::CONTRAST_PAIRWISE ? Warning(kOneCategCompareCombination)
                                                        : Error(kOneCategCompareCombination);
        status.SetDiscreteDatum(0, t);
        return status;
    }
    long product = 1;
    for (int local : fvTestFactors)
        product *= static_cast<long>(fMarginals.fvFactorCategories[static_cast<std::size_t>(local)].size());
    if (static_cast<long>(fvTestCats.size()) < product) {
        status = Warning(kIncompleteCompareFactor);
        status.SetDiscreteDatum(0, t);
    }
    return status;
}

AkStatus GZLMultiCompareMarginals::GetTableFactors(int s, TableFactors& out) {
    out.clear();
    const AkStatus status = fMarginals.fStatus;
    if (s < 0 || s >= fMarginals.fNSpecs)
        return InvalidRequestError(s, fMarginals.fNSpecs);
    const int start = fMarginals.fTestStartRow;
    const std::vector<std::vector<int>>& cells = fMarginals.fvCellCategories;
    if (start < 0 || start >= static_cast<int>(cells.size()))
        return status;
    const std::vector<int>& factors = fMarginals.fvSpecs[static_cast<std::size_t>(s)].GetFactors();
    const std::vector<int>& cats = cells[static_cast<std::size_t>(start)];
    for (int i = 0; i < static_cast<int>(cats.size()) && i < static_cast<int>(factors.size()); ++i)
        if (!Contains(fvEMTestFactors, i))
            out.emplace_back(factors[static_cast<std::size_t>(i)], cats[static_cast<std::size_t>(i)]);
    return status;
}

AkStatus GZLMultiCompareMarginals::GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                           std::vector<int>& categories,
                                                           ReVero_820::AkEmmeansStats& stats) {
    GZLMarginals& owner = fMarginals;
    AkStatus status = owner.fStatus;
    if (s < 0 || s >= owner.fNSpecs)
        return InvalidRequestError(s, owner.fNSpecs);
    if (!status.IsError())
        status = owner.SetEmmeansData(s);
    if (!status.IsError())
        status = owner.fvSpecStatus[static_cast<std::size_t>(s)];
    if (!status.IsError()) {
        const AkStatus selected = owner.SetEmmeansTest(t);
        if (!selected.IsOK())
            status = selected;
    }
    const int k = GetTestCatsSize();
    if (status.IsError() || k < 2) {
        if (!status.IsError() && k == 1) {
            categories.clear();
            PushCompareFactors(0, categories);
            stats.Reset();
            stats.categories = categories;
            GetTableFactors(s, tableFactors);
            return Warning(kOneCategCompareFactor);
        }
        return status;
    }

    if (owner.fpModelTests == nullptr)
        return Error(kInternalError);
    const AkEmmeansSpec& spec = owner.fvSpecs[static_cast<std::size_t>(s)];
    const int method = spec.GetPAdjust();
    const int m = k * (k - 1) / 2;
    owner.fAdjPercentile = owner.ComputeAdjPercentile(method, m);
    const AkStatus saved = status;
    std::vector<int> pair;
    AkMultiCompareMarginals::ComputePairIndices(j, k, pair);
    categories.clear();
    PushCompareFactors(pair[0], categories);
    GetTableFactors(s, tableFactors);

    AkRectMatrix& rows = *owner.fpTestLMatrix;
    AkRectMatrix& difference = *owner.fpContrastLMatrix;
    if (!AkMultiCompareMarginals::GetNRowsFromAMatrix(*owner.fpEMLMatrix, pair, rows, owner.fTestStartRow) ||
        !AkMultiCompareMarginals::SubtractPairMatrix(rows, difference))
        return Error(kInternalError);
    std::vector<ReVero_820::AkTestStats> tests;
    ReVero_820::AkTestStats overall;
    AkStatus result;
    if (spec.GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL) {
        AkRectMatrix firstMinusSecond(1, 2, true);
        firstMinusSecond.SetElem(0, 0, 1.0);
        firstMinusSecond.SetElem(0, 1, -1.0);
        result = owner.fpModelTests->ComputeOriginalOvAndIndTests(rows, owner.fvBeta, firstMinusSecond, tests, overall, m);
    } else {
        result = owner.fpModelTests->ComputeOvAndIndTests(difference, std::vector<double>(1, 0.0), tests, overall, m);
    }
    stats.Reset();
    if (!tests.empty()) {
        const ReVero_820::AkTestStats& test = tests.front();
        const bool stepDown = method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK;
        stats.mean = test.GetContrastEstimate();
        stats.standardError = test.GetStandardError();
        stats.df = 1.0;
        stats.significance = stepDown ? test.GetSig() : test.GetAdjSig();
        if (!AkMV::IsMissing(owner.fAdjPercentile) && !AkMV::IsMissing(stats.standardError) &&
            !AkMV::IsMissing(stats.mean)) {
            stats.lower = stats.mean - owner.fAdjPercentile * stats.standardError;
            stats.upper = stats.mean + owner.fAdjPercentile * stats.standardError;
        }
    }
    PushCompareFactors(pair[1], stats.categories);
    if (result.IsOK() && !saved.IsOK())
        return saved;
    return result;
}

int GZLMultiCompareMarginals::GetNPairwiseEmmeansTests(int s, int t) { return fMarginals.GetNPairwiseEmmeansTests(s, t); }

AkStatus GZLMultiCompareMarginals::InvalidRequestError(int s, int nSpecs) {
    AkStatus status = Error(kInvalidEmmeansIndex);
    status.SetDiscreteDatum(0, s);
    status.SetDiscreteDatum(1, nSpecs - 1);
    return status;
}

void GZLMultiCompareMarginals::PushCompareFactors(int i, std::vector<int>& out) const {
    const std::vector<int>& cats = fvTestCats[static_cast<std::size_t>(i)];
    for (std::size_t f = 0; f < fvTestFactors.size() && f < cats.size(); ++f)
        out.push_back(cats[f]);
}

} // namespace GZLM_NAMESPACE_800

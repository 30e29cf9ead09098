// Marginal-means cells of designs in which some effect lacks level combinations.
//
// The design rows such a model can produce are the observed level combinations of its first
// incomplete effect, crossed with every combination of the categories of the other factors. Each
// of these full combinations is filed under its cell (the levels of a request's factors) in one
// hash table per request, which counts how often each parameter occurs among the cell's full
// combinations; the L row of a cell is the average of its design rows.
#include "genlinfit/GZLMarginals.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLDesignMatrixEffect.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkCombinations.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkCombinations;
using namespace GZLStatus;

namespace {

// Buckets of a fresh cell table.
constexpr int kCellTableBuckets = 89;

AkStatus WithDatum(AkStatus status, long d0) {
    status.SetDiscreteDatum(0, d0);
    return status;
}

} // namespace

AkStatus GZLMarginals::ComputeIncompleteCounts(int effect) {
    fvCellTables.clear();
    fvCellLists.clear();
    if (fStatus.IsError())
        return fStatus;
    const std::vector<GZLDesignMatrixEffect*>& effects = fpDesignMatrix->GetEffects();
    if (effect < 0 || effect >= fNEffects || effect >= static_cast<int>(effects.size())) {
        fStatus = Error(kInternalError);
        return fStatus;
    }

    // Per request: its factors (compare factor or factors last), a work key, a table and a list.
    std::vector<std::vector<int>> requestFactors(static_cast<std::size_t>(fNSpecs));
    std::vector<GZLKey<int>> keys;
    keys.reserve(static_cast<std::size_t>(fNSpecs));
    for (int s = 0; s < fNSpecs; ++s) {
        std::vector<int>& factors = requestFactors[static_cast<std::size_t>(s)];
        GetEmmeansFactorIndices(s, factors, false);
        keys.emplace_back(static_cast<int>(factors.size()));
        // A request naming something that is no factor of the model gets no table; its L
        // matrix then answers an internal error.
        const bool valid =
            std::all_of(factors.begin(), factors.end(), [this](int f) { return f >= 0 && f < fNFactors; });
        fvCellTables.push_back(valid ? std::make_unique<CellTable>(kCellTableBuckets) : nullptr);
        fvCellLists.push_back(valid ? std::make_unique<CellList>() : nullptr);
    }

    // The factors outside the incomplete effect take every combination of their categories.
    std::vector<int>& effectFactors = fvEffectFactors[static_cast<std::size_t>(effect)];
    if (std::any_of(effectFactors.begin(), effectFactors.end(), [this](int f) { return f < 0 || f >= fNFactors; })) {
        fStatus = Error(kInternalError);
        return fStatus;
    }
    std::vector<int> allFactors(static_cast<std::size_t>(fNFactors));
    for (int i = 0; i < fNFactors; ++i)
        allFactors[static_cast<std::size_t>(i)] = i;
    AkCombinations others;
    others.Set(&fvFactorCategories, allFactors, effectFactors);

    // The incomplete effect contributes only its observed combinations, in index order.
    std::vector<std::vector<int>> observed;
    effects[static_cast<std::size_t>(effect)]->GetFactorTable().ExportKeys(observed, true);

    std::vector<int> cur(static_cast<std::size_t>(fNFactors), 0);
    std::vector<int> indices(static_cast<std::size_t>(fNEffects), 0);
    bool cancelled = false;
    for (const std::vector<int>& levels : observed) {
        if (fCancelInfo.IsCancel()) {
            cancelled = true;
            break;
        }
        for (std::size_t f = 0; f < effectFactors.size() && f < levels.size(); ++f)
            cur[static_cast<std::size_t>(effectFactors[f])] = levels[f];
        others.Reset();
        while (others.Next(cur)) {
            if (fCancelInfo.IsCancel()) {
                cancelled = true;
                break;
            }
            if (!GetParameterIndices(cur, indices))
                continue;
            for (int s = 0; s < fNSpecs; ++s) {
                if (fvCellTables[static_cast<std::size_t>(s)] == nullptr)
                    continue;
                const std::vector<int>& factors = requestFactors[static_cast<std::size_t>(s)];
                GZLKey<int>& key = keys[static_cast<std::size_t>(s)];
                for (int k = 0; k < key.GetSize(); ++k)
                    key[k] = cur[static_cast<std::size_t>(factors[static_cast<std::size_t>(k)])];
                UpdateHashtable(s, key, indices);
            }
        }
        if (cancelled)
            break;
    }
    if (cancelled && !fStatus.IsError())
        fStatus = Error(AkCommon_820::AkStatusCodes::kCancelled);
    if (!fStatus.IsError())
        for (std::unique_ptr<CellList>& list : fvCellLists)
            if (list != nullptr)
                SortCellList(*list);
    return fStatus;
}

bool GZLMarginals::GetParameterIndices(const std::vector<int>& levels, std::vector<int>& out) const {
    const std::vector<GZLDesignMatrixEffect*>& effects = fpDesignMatrix->GetEffects();
    out.resize(static_cast<std::size_t>(fNEffects));
    bool ok = true;
    for (int e = 0; e < fNEffects; ++e) {
        if (e >= static_cast<int>(effects.size())) {
            out[static_cast<std::size_t>(e)] = -1;
            ok = false;
            continue;
        }
        const GZLDesignMatrixEffect& effect = *effects[static_cast<std::size_t>(e)];
        const std::vector<int>& factors = fvEffectFactors[static_cast<std::size_t>(e)];
        int pos = -1;
        if (!factors.empty()) {
            fvEffectKey.resize(factors.size());
            for (std::size_t f = 0; f < factors.size(); ++f) {
                const int factor = factors[f];
                if (factor < 0 || factor >= static_cast<int>(levels.size()))
                    return false;
                fvEffectKey[f] = levels[static_cast<std::size_t>(factor)];
            }
            pos = effect.GetFactorTable().GetIndex(fvEffectKey);
            // The design cannot produce a row with a level combination the effect lacks: such a
            // full combination is not filed (when another effect than the one it was built from
            // is incomplete too), rather than weighing on the effect's first parameter.
            if (pos < 0)
                return false;
        }
        // An effect without factors has its single parameter.
        const int index = effect.GetStart() + (pos < 0 ? 0 : pos);
        out[static_cast<std::size_t>(e)] = index;
        if (index < 0)
            ok = false;
    }
    return ok;
}

void GZLMarginals::UpdateHashtable(int s, GZLKey<int>& key, const std::vector<int>& indices) {
    if (s < 0 || s >= static_cast<int>(fvCellTables.size()) || s >= static_cast<int>(fvCellLists.size()))
        return;
    CellTable* table = fvCellTables[static_cast<std::size_t>(s)].get();
    CellList* list = fvCellLists[static_cast<std::size_t>(s)].get();
    if (table == nullptr || list == nullptr)
        return;
    key.GetHashCode();
    FileCellRow(*table, *list, key, indices, fNEffects, fNParameters);
}

AkStatus GZLMarginals::SetIncompleteLMatrix(int s) {
    if (!fStatus.IsError() && (s < 0 || s >= static_cast<int>(fvCellTables.size()) ||
                               s >= static_cast<int>(fvCellLists.size()) ||
                               fvCellLists[static_cast<std::size_t>(s)] == nullptr))
        fStatus = Error(kInternalError);
    if (fStatus.IsError())
        return fStatus;

    fCurrentSpec = s;
    fvCellCategories.clear();
    std::vector<int> cellFactors;
    GetEmmeansFactorIndices(s, cellFactors, true);
    std::vector<double> m;
    ComputeCovarExpressions(s, m);
    const CellList& list = *fvCellLists[static_cast<std::size_t>(s)];
    const int nCells = static_cast<int>(list.size());
    fpEMLMatrix->SetNRowsCols(nCells, fNParameters, true);
    fvCellCategories.assign(static_cast<std::size_t>(nCells), std::vector<int>());
    fvTestRows.assign(1, 0);

    const int n = static_cast<int>(cellFactors.size());
    int rows = 0;
    bool cancelled = false;
    for (int i = 0; i < nCells; ++i) {
        const CellNode* node = list[static_cast<std::size_t>(i)];
        if (node == nullptr)
            break;
        if (fCancelInfo.IsCancel()) {
            cancelled = true;
            break;
        }
        const std::vector<double>& counts = *node->pair.value;
        const double c = counts[static_cast<std::size_t>(fNParameters)];
        if (c > 0.0) {
            int q = 0;
            if (fbInterceptUse) {
                fpEMLMatrix->SetElem(i, 0, 1.0);
                q = 1;
            }
            // The columns of the effects follow the intercept in effect order; each parameter
            // weighs by how often it occurs among the cell's design rows.
            for (int e = 0; e < fNEffects; ++e) {
                const int size = fvEffectSizes[static_cast<std::size_t>(e)];
                if (size <= 0)
                    continue;
                const double w = m[static_cast<std::size_t>(e)] / c;
                for (int j = 0; j < size && q + j < fNParameters; ++j) {
                    const double count = counts[static_cast<std::size_t>(q + j)];
                    if (count > 0.0)
                        fpEMLMatrix->SetElem(i, q + j, count * w);
                }
                q += size;
            }
        }
        ProcessIncompleteTestFactors(i, n, *node->pair.key, list);
        ++rows;
    }

    fNTests = 0;
    if (fTestFactorPos >= 0 || fpMultiCompare != nullptr) {
        fNTests = static_cast<int>(fvTestRows.size());
        fvTestRows.push_back(rows);
    }
    if (cancelled && !fStatus.IsError())
        fStatus = Error(AkCommon_820::AkStatusCodes::kCancelled);
    if (!fStatus.IsError() && fTestFactorPos >= 0 && !fvSpecStatus[static_cast<std::size_t>(s)].IsError()) {
        bool comparable = false;
        for (int t = 0; t < fNTests && !comparable; ++t)
            comparable = fvTestRows[static_cast<std::size_t>(t) + 1] - fvTestRows[static_cast<std::size_t>(t)] >= 2;
        if (!comparable)
            UpdateSpecStatus(s, WithDatum(Error(kOneCategCompareFactor), s));
    }
    return fStatus;
}

void GZLMarginals::ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key, const CellList& list) {
    if (fpMultiCompare != nullptr) {
        fpMultiCompare->ProcessIncompleteTestFactors(row, n, key, list);
        return;
    }
    // The key holds the request's factors with the compare factor last; the row's categories
    // follow the request's factor order.
    std::vector<int>& cats = fvCellCategories[static_cast<std::size_t>(row)];
    cats.resize(static_cast<std::size_t>(n));
    int k = 0;
    for (int pos = 0; pos < n; ++pos)
        cats[static_cast<std::size_t>(pos)] = pos == fTestFactorPos ? key[n - 1] : key[k++];
    if (fTestFactorPos < 0 || row <= 0)
        return;
    const GZLKey<int>& previous = *list[static_cast<std::size_t>(row) - 1]->pair.key;
    for (int j = 0; j < n - 1; ++j) {
        if (key[j] != previous[j]) {
            fvTestRows.push_back(row);
            return;
        }
    }
}

AkStatus GZLMarginals::SetIncompleteEmmeansTest(int t) {
    fvTestCategories.clear();
    if (t < 0 || t + 1 >= static_cast<int>(fvTestRows.size()) || fTestFactorPos < 0)
        return Error(kInternalError);
    const int a = fvTestRows[static_cast<std::size_t>(t)];
    const int b = fvTestRows[static_cast<std::size_t>(t) + 1];
    fTestStartRow = a;
    const std::size_t pos = static_cast<std::size_t>(fTestFactorPos);
    if (b - a == 1) {
        fvTestCategories.push_back(fvCellCategories[static_cast<std::size_t>(a)][pos]);
        const bool pairwise =
            fvSpecs[static_cast<std::size_t>(fCurrentSpec)].GetContrastType() == AkConst::CONTRAST_PAIRWISE;
        return WithDatum(pairwise ? Warning(kOneCategCompareCombination) : Error(kOneCategCompareCombination), t);
    }
    for (int r = a; r < b; ++r)
        fvTestCategories.push_back(fvCellCategories[static_cast<std::size_t>(r)][pos]);
    if (fvTestCategories.size() < fvFactorCategories[static_cast<std::size_t>(fTestFactor)].size())
        return WithDatum(Warning(kIncompleteCompareFactor), t);
    return AkStatus();
}

} // namespace GZLM_NAMESPACE_800

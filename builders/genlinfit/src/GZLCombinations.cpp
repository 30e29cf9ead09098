#include "genlinfit/GZLCombinations.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

GZLCombinations::GZLCombinations() : fpCategoryLists(nullptr), fNFreeVars(0), fbReset(true) {}

bool GZLCombinations::Set(const std::vector<std::vector<int>>* lists, const std::vector<int>& chosen) {
    return Set(lists, chosen, std::vector<int>());
}

bool GZLCombinations::Set(const std::vector<std::vector<int>>* lists, const std::vector<int>& chosen,
                          const std::vector<int>& excluded) {
    fpCategoryLists = lists;
    fvNVarCats.clear();
    fvFreeVars.clear();
    fNFreeVars = 0;
    fvCurrCat.clear();
    fbReset = true;
    if (lists == nullptr)
        return false;
    const int nLists = static_cast<int>(lists->size());
    for (int v : chosen) {
        if (v < 0 || v >= nLists)
            return false;
    }
    fvNVarCats.reserve(lists->size());
    for (const std::vector<int>& list : *lists)
        fvNVarCats.push_back(static_cast<int>(list.size()));
    for (int v : chosen) {
        if (std::find(excluded.begin(), excluded.end(), v) == excluded.end())
            fvFreeVars.push_back(v);
    }
    fNFreeVars = static_cast<int>(fvFreeVars.size());
    fvCurrCat.assign(fNFreeVars, 0);
    return true;
}

bool GZLCombinations::Next(std::vector<int>& current) {
    const int nCurrent = static_cast<int>(current.size());
    // An empty category list has no first value: there is no combination at all.
    for (int k = 0; k < fNFreeVars; ++k) {
        if (fvNVarCats[fvFreeVars[k]] == 0) {
            fbReset = false;
            return false;
        }
    }
    int first;
    if (fbReset) {
        fbReset = false;
        first = 0;
    } else {
        first = fNFreeVars - 1;
        while (first >= 0 && fvCurrCat[first] >= fvNVarCats[fvFreeVars[first]] - 1)
            --first;
        if (first < 0)
            return false;
        ++fvCurrCat[first];
        ++first;
    }
    bool ok = true;
    // Positions from `first` on restart at the first category; the one before (when advancing)
    // has just moved.
    for (int k = std::max(first - 1, 0); k < fNFreeVars; ++k) {
        if (k >= first)
            fvCurrCat[k] = 0;
        const int v = fvFreeVars[k];
        if (v < nCurrent)
            current[v] = (*fpCategoryLists)[v][fvCurrCat[k]];
        else
            ok = false;
    }
    return ok;
}

double GZLCombinations::GetNCombinations() const {
    double n = 1.0;
    for (int v : fvFreeVars)
        n *= fvNVarCats[v];
    return n;
}

void GZLCombinations::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLCombinations display start");
    DisplayIV("fvNVarCats", fvNVarCats);
    DisplayIV("fvFreeVars", fvFreeVars);
    DisplayI("fNFreeVars", fNFreeVars);
    DisplayIV("fvCurrCat", fvCurrCat);
    DisplayB("fbReset", fbReset);
    DisplayText(1L, "GZLCombinations display end");
}

} // namespace GZLM_NAMESPACE_800

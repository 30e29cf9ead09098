/*
 * Steps through the combinations of values drawn from several lists, like an odometer whose last
 * position turns fastest. Set chooses which lists vary and rewinds; each Next call then writes one
 * combination into the caller's vector until it returns false. The lists are held by pointer, so
 * they must stay alive and unchanged in between.
 */
#include "lsqcore/AkCombinations.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <utility>

namespace ReVero_820 {

AkCombinations::AkCombinations() : fpLists(nullptr), fNFreeVars(0), fbReset(true) {}

bool AkCombinations::Set(const std::vector<std::vector<int>>* lists, std::vector<int>& vary) {
    std::vector<int> none;
    return Set(lists, vary, none);
}

bool AkCombinations::Set(const std::vector<std::vector<int>>* lists, std::vector<int>& vary,
                         std::vector<int>& exclude) {
    fpLists = lists;
    fvNVarCats.clear();
    fvFreeVars.clear();
    fNFreeVars = 0;
    fvCurrCat.clear();
    fbReset = true;
    if (lists == nullptr)
        return false;
    const int nLists = static_cast<int>(lists->size());
    for (int v : vary) {
        if (v < 0 || v >= nLists)
            return false;
    }
    // Collected locally so that a failed check leaves the object with no free positions.
    std::vector<int> free;
    for (int v : vary) {
        if (std::find(exclude.begin(), exclude.end(), v) != exclude.end())
            continue;
        if ((*lists)[v].empty())
            return false;
        free.push_back(v);
    }
    fvNVarCats.reserve(nLists);
    for (const std::vector<int>& list : *lists)
        fvNVarCats.push_back(static_cast<int>(list.size()));
    fvFreeVars = std::move(free);
    fNFreeVars = static_cast<int>(fvFreeVars.size());
    fvCurrCat.assign(fNFreeVars, 0);
    return true;
}

// For lists {1, 2}, {5} and {7, 8} with positions 0 and 2 varying, the calls give (1, 7), (1, 8),
// (2, 7), (2, 8) and then false; position 1 of values is not touched. False also results when
// values is too short for a varying position.
bool AkCombinations::Next(std::vector<int>& values) {
    const int nValues = static_cast<int>(values.size());
    bool ok = true;
    if (fbReset) {
        for (int k = 0; k < fNFreeVars; ++k) {
            fvCurrCat[k] = 0;
            const int v = fvFreeVars[k];
            if (v < nValues)
                values[v] = (*fpLists)[v][0];
            else
                ok = false;
        }
        fbReset = false;
        return ok;
    }
    int k = fNFreeVars - 1;
    while (k >= 0 && fvCurrCat[k] >= fvNVarCats[fvFreeVars[k]] - 1)
        --k;
    if (k < 0)
        return false;
    for (int j = k; j < fNFreeVars; ++j) {
        fvCurrCat[j] = j == k ? fvCurrCat[j] + 1 : 0;
        const int v = fvFreeVars[j];
        if (v < nValues)
            values[v] = (*fpLists)[v][fvCurrCat[j]];
        else
            ok = false;
    }
    return ok;
}

// With nothing varying the count is 1, matching the single true result of Next. A double keeps
// large products from overflowing an int.
double AkCombinations::GetNCombinations() const {
    double n = 1.0;
    for (int v : fvFreeVars)
        n *= fvNVarCats[v];
    return n;
}

void AkCombinations::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkCombinations display start");
    DisplayIV("fvNVarCats", fvNVarCats);
    DisplayIV("fvFreeVars", fvFreeVars);
    DisplayI("fNFreeVars", fNFreeVars);
    DisplayIV("fvCurrCat", fvCurrCat);
    DisplayB("fbReset", fbReset);
    DisplayText(1L, "AkCombinations display end");
}

} // namespace ReVero_820

#ifndef LSQCORE_SRC_AKEFFECTPARAMLOOKUP_H
#define LSQCORE_SRC_AKEFFECTPARAMLOOKUP_H

// The parameter-index lookups shared by the tables that number the level combinations of the
// model effects (AkFactorTables, AkEffectsTables) and, for the key lookup, by the light design
// matrix. Internal to the library.

#include "lsqcore/AkHashtable.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"

#include <vector>

namespace ReVero_820 {

// The entry of the combination whose k-th level (k < count) is levels[positions[k]]; the key
// is the effect's scratch key, overwritten.
inline const AkHashPair<int>* LookUpCombination(const AkHashtable<int>& table, AkHashKey& key, const int* positions,
                                                int count, const int* levels) {
    for (int k = 0; k < count; ++k) key[k] = levels[positions[k]];
    key.ComputeHashCode();
    return table.Get(&key);
}

// The lookups over the members that AkFactorTables and AkEffectsTables share by name: per effect
// with factors j its table fvTables[j], scratch key fvKeys[j] and the positions of its factors
// among the tables' factors (fvConcatPositions from fvCumFactors[j], fvNFactorsInEffect[j]);
// per model effect its position among the effects with factors (fvLocalEffectIndices, -1 without
// factors) and parameter offset; per effect with factors its sorted entry list fvEntryLists[j]
// and parameter count fvNParamsPerEffect[j]; the level origin fOrigin; the row scratch
// fvCurrentLevels, fvLevelValid, fvParamIndices and fvLocalParamIndices; for the dump also
// fvPositionMap.
template <class Tables>
struct AkEffectParamLookup {
    static const AkHashPair<int>* LookUp(const Tables& t, int j, const int* levels) {
        return LookUpCombination(*t.fvTables[j], t.fvKeys[j], t.fvConcatPositions.data() + t.fvCumFactors[j],
                                 t.fvNFactorsInEffect[j], levels);
    }

    // Effect j has a table and every one of its factors a valid level in fvLevelValid.
    static bool EffectLevelsValid(const Tables& t, int j) {
        if (!t.fvTables[j])
            return false;
        const int first = t.fvCumFactors[j];
        for (int k = 0; k < t.fvNFactorsInEffect[j]; ++k) {
            if (t.fvLevelValid[t.fvConcatPositions[first + k]] == 0)
                return false;
        }
        return true;
    }

    // Per effect with factors, the row's parameter index minus its model effect's offset;
    // computed only when the row lookup succeeds.
    static const std::vector<int>& GetRowLocalParamIndices(const Tables& t, const double* values, bool& ok) {
        t.GetRowParameterIndices(values, ok);
        if (ok) {
            for (int j = 0; j < t.fNEffects; ++j) {
                const int e = t.fvModelEffectIndices[j];
                t.fvLocalParamIndices[j] = t.fvParamIndices[e] - t.fvParamOffsets[e];
            }
        }
        return t.fvLocalParamIndices;
    }

    // `levels` holds one level per factor of the tables; an effect without factors answers its
    // one parameter index.
    static int GetEffectParameterIndex(const Tables& t, int effect, const std::vector<int>& levels) {
        if (effect < 0 || effect >= t.fNModelEffects)
            return -1;
        const int j = t.fvLocalEffectIndices[effect];
        if (j < 0)
            return t.fvParamIndices[effect];
        if (!t.fvTables[j] || static_cast<int>(levels.size()) < t.fNFactors)
            return -1;
        const AkHashPair<int>* entry = LookUp(t, j, levels.data());
        return entry != nullptr ? *entry->value : -1;
    }

    // 0 for a bad index, 1 for an effect without factors, else its number of parameters.
    static int GetNEffectParameters(const Tables& t, int effect) {
        if (effect < 0 || effect >= t.fNModelEffects)
            return 0;
        const int j = t.fvLocalEffectIndices[effect];
        return j < 0 ? 1 : t.fvNParamsPerEffect[j];
    }

    // The level values (origin added) of the effect's k-th combination in its sorted entry list,
    // in the effect's factor order; emptied and true for an effect without factors.
    static bool GetParameterFactorValues(const Tables& t, std::vector<int>& levels, int effect, int k) {
        if (effect < 0 || effect >= t.fNModelEffects)
            return false;
        const int j = t.fvLocalEffectIndices[effect];
        if (j < 0) {
            levels.clear();
            return true;
        }
        const std::vector<const AkHashPair<int>*>& entries = t.fvEntryLists[j];
        if (k < 0 || k >= static_cast<int>(entries.size()))
            return false;
        const AkHashKey& key = *entries[k]->key;
        levels.resize(key.GetLength());
        for (int i = 0; i < key.GetLength(); ++i)
            levels[i] = key[i] + t.fOrigin;
        return true;
    }

    // The row's parameter index per model effect, from the levels the caller has just read into
    // fvCurrentLevels (fvLevelValid marking the factors whose value is a level): -1, and ok
    // false, for an effect without a table, with a factor without a valid level or with a
    // combination never seen. ok is only ever cleared here.
    static const std::vector<int>& RowParameterIndicesFromLevels(const Tables& t, bool& ok) {
        for (int j = 0; j < t.fNEffects; ++j) {
            int index = -1;
            if (EffectLevelsValid(t, j)) {
                const AkHashPair<int>* entry = LookUp(t, j, t.fvCurrentLevels.data());
                if (entry != nullptr)
                    index = *entry->value;
            }
            if (index < 0)
                ok = false;
            t.fvParamIndices[t.fvModelEffectIndices[j]] = index;
        }
        return t.fvParamIndices;
    }

    // The effect structure and row scratch part of the dump.
    static void DisplayEffectStructure(const Tables& t) {
        using namespace AkDisplay_820;
        DisplayI("Total number of model effects", t.fNModelEffects);
        DisplayI("Number of model effects containing factors", t.fNEffects);
        DisplayIV("Concatenated list of factors for fNEffects effects", t.fvConcatPositions);
        DisplayIV("Number of factors in effects ( fNEffects )", t.fvNFactorsInEffect);
        DisplayIV("Cumulative number of factors up to effect ( fNEffects+1 )", t.fvCumFactors);
        DisplayIV("Vector of local factor indices ( max factor index + 1 )", t.fvPositionMap);
        DisplayIV("Factor values ( fNFactors )", t.fvCurrentLevels);
        DisplayIV("Vector of parameter indices ( fNModelEffects )", t.fvParamIndices);
        DisplayIV("Vector of local parameter indices ( fNEffects )", t.fvLocalParamIndices);
        DisplayIV("Vector of local effect indices ( fNModelEffects )", t.fvLocalEffectIndices);
        DisplayIV("Vector of original model effect indices ( fNEffects )", t.fvModelEffectIndices);
        DisplayIV("Vector of number of parameters for each effect ( fNEffects )", t.fvNParamsPerEffect);
        DisplayIV("Vector of parameter offsets for each effect ( fNModelEffects )", t.fvParamOffsets);
    }

    static const std::vector<int>& GetParameterIndices(const Tables& t, const std::vector<int>& levels, bool& ok) {
        ok = true;
        for (int j = 0; j < t.fNEffects; ++j) {
            const int e = t.fvModelEffectIndices[j];
            const int index = GetEffectParameterIndex(t, e, levels);
            if (index < 0)
                ok = false;
            t.fvParamIndices[e] = index;
        }
        return t.fvParamIndices;
    }
};

} // namespace ReVero_820

#endif

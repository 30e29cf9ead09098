/*
 * Finds the distinct factor-level combinations that occur in the data for each model effect and
 * numbers them as parameters. SetInfo fixes the factors, SetModelEffectFactors lays out one hash
 * table per effect with factors, and UpdateAll then adds the unseen combinations of each record.
 * CreateParameterIndices or CreateParamIndicesSS must run after the last record, because stored
 * values stay 0 until then. The const lookups share scratch keys and row vectors, so a returned
 * reference holds its content only until the next lookup, and concurrent lookups on one object
 * would overwrite each other.
 */
#include "lsqcore/AkEffectsTables.h"

#include "AkEffectParamLookup.h"

#include "lsqcore/AkFactorLevel.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <climits>

namespace ReVero_820 {

using AkCommon_820::Record;

namespace {
const int kInitialBuckets = 89;
}

AkEffectsTables::AkEffectsTables() : fNFactors(0), fOrigin(0), fNModelEffects(0), fNEffects(0), fMinRecordSize(0) {
    ClearEffects();
}

AkEffectsTables::AkEffectsTables(const std::vector<int>& factors, const std::vector<int>& nCategories, int origin)
    : AkEffectsTables() {
    SetInfo(factors, nCategories, origin);
}

AkEffectsTables::~AkEffectsTables() = default;

// Accepted only while the object has neither factors nor effects; later calls return false and
// change nothing. A category count absent from nCategories stays 0, and surplus counts are
// ignored.
bool AkEffectsTables::SetInfo(const std::vector<int>& factors, const std::vector<int>& nCategories, int origin) {
    if (fNFactors > 0 || fNModelEffects > 0)
        return false;
    fvFactors = factors;
    fNFactors = static_cast<int>(factors.size());
    fvNCategories.assign(fNFactors, 0);
    for (int i = 0; i < fNFactors && i < static_cast<int>(nCategories.size()); ++i)
        fvNCategories[i] = nCategories[i];
    fOrigin = origin;
    fvCurrentLevels.assign(fNFactors, 0);
    fvLevelValid.assign(fNFactors, 0);
    int maxFactor = -1;
    for (int f : fvFactors)
        maxFactor = std::max(maxFactor, f);
    // Maps a variable index to its position among the factors. For factors {4, 2} it has five
    // slots, with slot 4 holding 0 and slot 2 holding 1; the other slots also hold 0, so a reader
    // must confirm a hit against fvFactors.
    fvPositionMap.assign(maxFactor + 1, 0);
    for (int i = 0; i < fNFactors; ++i) {
        if (fvFactors[i] >= 0)
            fvPositionMap[fvFactors[i]] = i;
    }
    UpdateMinRecordSize();
    return true;
}

// The smallest record size for which each factor index is in range: factors {4, 2} need 5 values,
// no factors need 0. A negative index can never be read, so INT_MAX makes the size check in
// UpdateAll turn records away.
void AkEffectsTables::UpdateMinRecordSize() {
    int maxFactor = -1;
    bool negative = false;
    for (int f : fvFactors) {
        maxFactor = std::max(maxFactor, f);
        negative = negative || f < 0;
    }
    fMinRecordSize = negative ? INT_MAX : maxFactor + 1;
}

void AkEffectsTables::ClearEffects() {
    fvKeys.clear();
    fvTables.clear();
    fvEntryLists.clear();
    fvConcatPositions.clear();
    fvNFactorsInEffect.clear();
    // The leading 0 must be there before effects are added, since each new cumulative count builds
    // on the last element.
    fvCumFactors.assign(1, 0);
    fvLocalEffectIndices.clear();
    fvModelEffectIndices.clear();
    fvNParamsPerEffect.clear();
    fvLocalParamIndices.clear();
    fvParamIndices.clear();
    fvEffectLocalIndices.clear();
    fvParamOffsets.clear();
    fNEffects = 0;
}

// Needs the factors from SetInfo, and drops all combinations and numbers gathered before. With
// factors {4, 2} and effects {}, {4}, {4, 2}, fvLocalEffectIndices becomes {-1, 0, 1},
// fvModelEffectIndices {1, 2}, fvCumFactors {0, 1, 3} and fvConcatPositions {0, 0, 1}.
void AkEffectsTables::SetModelEffectFactors(const std::vector<std::vector<int>>& effectFactors) {
    ClearEffects();
    fvEffectFactors = effectFactors;
    fNModelEffects = static_cast<int>(effectFactors.size());
    fvLocalEffectIndices.assign(fNModelEffects, -1);
    for (int e = 0; e < fNModelEffects; ++e) {
        const std::vector<int>& factors = effectFactors[e];
        if (factors.empty())
            continue;
        const int m = static_cast<int>(factors.size());
        bool known = true;
        fvNFactorsInEffect.push_back(m);
        fvCumFactors.push_back(fvCumFactors.back() + m);
        for (int f : factors) {
            // The map holds 0 for variables that are no factor; only a real match counts.
            const bool isFactor = f >= 0 && f < static_cast<int>(fvPositionMap.size()) &&
                                  fvFactors[fvPositionMap[f]] == f;
            known = known && isFactor;
            fvConcatPositions.push_back(isFactor ? fvPositionMap[f] : -1);
        }
        fvKeys.emplace_back(m);
        // An effect naming an unknown factor gets no table but keeps its slot, so the per-effect
        // vectors stay aligned. Its positions may be -1, which is why the table must be tested
        // before the positions are used.
        fvTables.push_back(known ? std::make_unique<AkHashtable<int>>(kInitialBuckets) : nullptr);
        fvEntryLists.emplace_back();
        fvLocalEffectIndices[e] = fNEffects;
        fvModelEffectIndices.push_back(e);
        ++fNEffects;
    }
    fvLocalParamIndices.assign(fNEffects, 0);
    fvNParamsPerEffect.assign(fNEffects, 0);
    fvParamOffsets.assign(fNModelEffects, 0);
    fvParamIndices.assign(fNModelEffects, 0);
    fvEffectLocalIndices.assign(fNModelEffects, 0);
}

const AkHashPair<int>* AkEffectsTables::LookUp(int j, const int* levels) const {
    return AkEffectParamLookup<AkEffectsTables>::LookUp(*this, j, levels);
}

// Takes the levels in the effect's own factor order, whereas LookUp picks them out of a list
// covering all factors of the tables. For factors {4, 2} and effect {2}, this reads levels[0] and
// LookUp reads levels[1]. A missing table or too few levels gives null.
const AkHashPair<int>* AkEffectsTables::LookUpOwn(int j, const std::vector<int>& levels) const {
    if (!fvTables[j] || static_cast<int>(levels.size()) < fvNFactorsInEffect[j])
        return nullptr;
    AkHashKey& key = fvKeys[j];
    for (int k = 0; k < fvNFactorsInEffect[j]; ++k)
        key[k] = levels[k];
    key.ComputeHashCode();
    return fvTables[j]->Get(&key);
}

// All factor levels are checked before a table is touched, so a record with an invalid level adds
// no combination. A later false means that some effect has no table or refused an entry; the other
// effects are still updated.
bool AkEffectsTables::UpdateAll(const Record& record) {
    if (record.Size() < fMinRecordSize)
        return false;
    for (int i = 0; i < fNFactors; ++i) {
        if (!AkValidLevel(record[fvFactors[i]], fOrigin, fvNCategories[i], fvCurrentLevels[i]))
            return false;
    }
    bool result = true;
    for (int j = 0; j < fNEffects; ++j) {
        if (!fvTables[j]) {
            result = false;
            continue;
        }
        // This lookup also loads the record's levels into fvKeys[j], which is what the new key is
        // copied from when the combination is unseen.
        if (LookUp(j, fvCurrentLevels.data()) != nullptr)
            continue;
        AkHashKey* key = new AkHashKey(fvKeys[j]);
        int* value = new int(0);
        const AkHashPair<int>* entry = fvTables[j]->PutEntry(key, value);
        // Without an entry the table has not taken the key and value, so they are released here.
        if (entry == nullptr) {
            delete key;
            delete value;
            result = false;
            continue;
        }
        // The list points at the table's own entry, so numbers written through the list are what
        // later lookups find.
        fvEntryLists[j].push_back(entry);
    }
    return result;
}

// Numbers parameters consecutively over all effects in model order and returns the total. An
// effect without factors takes one number, an effect with factors one per combination seen: with
// 1, 3 and 4 parameters the offsets are 0, 1 and 4 and the total is 8. Sorting first makes the
// numbers follow key order instead of the order of arrival.
int AkEffectsTables::CreateParameterIndices() {
    int a = 0;
    for (int e = 0; e < fNModelEffects; ++e) {
        const int j = fvLocalEffectIndices[e];
        fvParamOffsets[e] = a;
        if (j < 0) {
            fvParamIndices[e] = a;
            fvEffectLocalIndices[e] = 0;
            ++a;
            continue;
        }
        std::vector<const AkHashPair<int>*>& entries = fvEntryLists[j];
        std::sort(entries.begin(), entries.end(), AkHashPairPointerLess());
        const int n = static_cast<int>(entries.size());
        for (int k = 0; k < n; ++k)
            *entries[k]->value = a + k;
        fvNParamsPerEffect[j] = n;
        a += n;
    }
    return a;
}

// Numbers combinations within a subject instead of across the model, so offsets are 0 and numbers
// repeat between subjects. The returned total counts one for each effect without factors and the
// combinations of effects with exactly as many factors as the subject; other effects add nothing
// to it.
int AkEffectsTables::CreateParamIndicesSS(const std::vector<int>& subjectFactors, std::vector<int>& maxPerSubject) {
    const int c = static_cast<int>(subjectFactors.size());
    fvParamIndices.assign(fNModelEffects, 0);
    maxPerSubject.resize(fNModelEffects, 1);
    int n = 0;
    for (int e = 0; e < fNModelEffects; ++e) {
        const int j = fvLocalEffectIndices[e];
        fvParamOffsets[e] = 0;
        if (j < 0) {
            ++n;
            continue;
        }
        std::vector<const AkHashPair<int>*>& entries = fvEntryLists[j];
        const int count = static_cast<int>(entries.size());
        const int m = fvNFactorsInEffect[j];
        // With as many factors as the subject, each combination is taken as one subject with a
        // single parameter, numbered 0.
        if (c > 0 && m == c) {
            for (const AkHashPair<int>* entry : entries)
                *entry->value = 0;
            n += count;
            fvNParamsPerEffect[j] = 1;
            continue;
        }
        std::sort(entries.begin(), entries.end(), AkHashPairPointerLess());
        // The subject's levels are expected at the front of the key. With one subject factor and
        // sorted keys (0,0), (0,2), (1,1), the numbers are 0, 1, 0 and the longest run is 2.
        // Without subject factors nothing is compared and the numbers run on through all entries.
        const int compared = std::min(c, m);
        int run = 0;
        int longest = 0;
        for (int k = 0; k < count; ++k) {
            bool sameSubject = k > 0;
            for (int i = 0; sameSubject && i < compared; ++i)
                sameSubject = (*entries[k]->key)[i] == (*entries[k - 1]->key)[i];
            run = sameSubject ? run + 1 : 0;
            *entries[k]->value = run;
            longest = std::max(longest, run + 1);
        }
        fvNParamsPerEffect[j] = longest;
        maxPerSubject[e] = longest;
    }
    return n;
}

int AkEffectsTables::GetNEffectParameters(int effect) const {
    return AkEffectParamLookup<AkEffectsTables>::GetNEffectParameters(*this, effect);
}

bool AkEffectsTables::GetParameterFactorValues(std::vector<int>& levels, int effect, int k) const {
    return AkEffectParamLookup<AkEffectsTables>::GetParameterFactorValues(*this, levels, effect, k);
}

// The caller must supply values up to the largest factor index, as no size is checked here. Levels
// are not held against the category counts; one that never occurred simply finds no table entry
// later.
void AkEffectsTables::ReadLevels(const double* values) const {
    for (int i = 0; i < fNFactors; ++i)
        fvLevelValid[i] = fvFactors[i] >= 0 && AkLevelOf(values[fvFactors[i]], fOrigin, fvCurrentLevels[i]) ? 1 : 0;
}

// Effects without factors are not touched by the row lookup and keep the index given at numbering.
const std::vector<int>& AkEffectsTables::GetRowParameterIndices(const double* values, bool& ok) const {
    ok = true;
    ReadLevels(values);
    return AkEffectParamLookup<AkEffectsTables>::RowParameterIndicesFromLevels(*this, ok);
}

// Answers per model effect, and marks each failed effect with -1 while still filling in the
// others. GetRowLocalParamIndices answers per effect with factors and leaves its vector as it was
// when the row fails.
const std::vector<int>& AkEffectsTables::GetRowEffectParamIndices(const double* values, bool& ok) const {
    GetRowParameterIndices(values, ok);
    for (int j = 0; j < fNEffects; ++j) {
        const int e = fvModelEffectIndices[j];
        const int index = fvParamIndices[e];
        // The test keeps -1 as the only failure mark: with offset 4, plain subtraction would give
        // -5. A found index 5 gives 1.
        const int local = index < 0 ? -1 : index - fvParamOffsets[e];
        if (local < 0)
            ok = false;
        fvEffectLocalIndices[e] = local;
    }
    return fvEffectLocalIndices;
}

const std::vector<int>& AkEffectsTables::GetRowLocalParamIndices(const double* values, bool& ok) const {
    return AkEffectParamLookup<AkEffectsTables>::GetRowLocalParamIndices(*this, values, ok);
}

int AkEffectsTables::GetEffectParameterIndex(int effect, const std::vector<int>& levels) const {
    return AkEffectParamLookup<AkEffectsTables>::GetEffectParameterIndex(*this, effect, levels);
}

const std::vector<int>& AkEffectsTables::GetParameterIndices(const std::vector<int>& levels, bool& ok) const {
    return AkEffectParamLookup<AkEffectsTables>::GetParameterIndices(*this, levels, ok);
}

// Expects levels in the effect's own factor order, unlike GetEffectParameterIndex, which wants one
// level per factor of the tables.
int AkEffectsTables::GetEffectLocalParameterIndex(int effect, const std::vector<int>& levels) const {
    if (effect < 0 || effect >= fNModelEffects)
        return -1;
    const int j = fvLocalEffectIndices[effect];
    if (j < 0)
        return 0;
    const AkHashPair<int>* entry = LookUpOwn(j, levels);
    return entry != nullptr ? *entry->value - fvParamOffsets[effect] : -1;
}

// Null stands for a bad index, an effect without factors and an unseen combination alike. The pair
// belongs to the effect's table, so SetModelEffectFactors invalidates the pointer.
const AkHashPair<int>* AkEffectsTables::GetEffectHashPairPtr(int effect, const std::vector<int>& levels) const {
    if (effect < 0 || effect >= fNModelEffects)
        return nullptr;
    const int j = fvLocalEffectIndices[effect];
    return j < 0 ? nullptr : LookUpOwn(j, levels);
}

void AkEffectsTables::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "");
    DisplayText(1L, "AkEffectsTables display start");
    DisplayI("The number of factors", fNFactors);
    DisplayIV("Vector of factor indices", fvFactors);
    DisplayIV("Vector of factor numbers of categories", fvNCategories);
    AkEffectParamLookup<AkEffectsTables>::DisplayEffectStructure(*this);
    DisplayText(1L, "AkEffectsTables display end");
    DisplayText(1L, "");
}

} // namespace ReVero_820

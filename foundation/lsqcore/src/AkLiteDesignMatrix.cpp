/*
 * Stores a regression design as one hash table per model effect, mapping a combination of factor
 * categories to a parameter index, so expanding a record takes one lookup per effect. Effects and
 * parameters are added first; the row methods then round the record's factor values to codes,
 * build each effect's key and fetch its column. The factor positions of all effects lie end to end
 * in fvConcatPositions, and fvCumFactors marks where each effect starts. Several const methods
 * write to shared member buffers, so a returned index reference holds only until the next such
 * call; ExpandRow works in the caller's buffers instead.
 */
#include "lsqcore/AkLiteDesignMatrix.h"

#include "AkEffectParamLookup.h"

#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorLevel.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ReVero_820 {

namespace {
const int kInitialBuckets = 89;
}

AkLiteDesignMatrix::AkLiteDesignMatrix() : fDepVar(-1), fNEffects(0), fNParameters(0), fbHasFactors(false) {
    // The leading 0 gives fvCumFactors one entry more than there are effects, so CreateNewTable
    // can read back() even for the first effect.
    fvCumFactors.assign(1, 0);
}

AkLiteDesignMatrix::AkLiteDesignMatrix(const std::vector<int>& factors, const std::vector<int>& nCategories,
                                       const std::vector<int>& covariates)
    : fvFactors(factors),
      fvNCategories(nCategories),
      fvCovariates(covariates),
      fDepVar(-1),
      fNEffects(0),
      fNParameters(0),
      fvCurrentLevels(factors.size(), 0),
      fbHasFactors(!factors.empty()),
      fvActiveCategories(factors.size()) {
    fvCumFactors.assign(1, 0);
    int maxFactor = -1;
    for (int f : fvFactors)
        maxFactor = std::max(maxFactor, f);
    // Inverse of fvFactors: variable index to position, -1 for a variable that is not a factor.
    // Factors {2, 5} give {-1, -1, 0, -1, -1, 1}; without factors the map is empty.
    fvPositionMap.assign(maxFactor + 1, -1);
    for (int i = 0; i < static_cast<int>(fvFactors.size()); ++i) {
        if (fvFactors[i] >= 0)
            fvPositionMap[fvFactors[i]] = i;
    }
}

AkLiteDesignMatrix::~AkLiteDesignMatrix() = default;

// An empty list passes, which lets effects without factors through.
bool AkLiteDesignMatrix::KnownFactors(const std::vector<int>& factors) const {
    for (int f : factors) {
        if (f < 0 || f >= static_cast<int>(fvPositionMap.size()) || fvPositionMap[f] < 0)
            return false;
    }
    return true;
}

// Compares with the effect added last and searches no earlier one, so parameters of one effect
// must arrive one after another. Order counts too: factors {1, 2} and {2, 1} are different
// effects.
bool AkLiteDesignMatrix::CheckParamEffect(const AkRegrParameter& parameter) const {
    if (fNEffects == 0)
        return false;
    const AkModelEffect& effect = fvEffects.back();
    return effect.GetNCovariates() == parameter.GetNCovariates() && effect.GetNFactors() == parameter.GetNFactors() &&
           effect.GetFactors() == parameter.GetFactors() && effect.GetCovariates() == parameter.GetCovariates() &&
           effect.GetCovMultiplicities() == parameter.GetCovariateMultiplicities();
}

// Grows the per-effect vectors in step, or changes nothing when a factor is unknown. With
// fvFactors {3, 7} and effects over {}, {3} and {3, 7}, fvCumFactors becomes 0, 0, 1, 3 and
// fvConcatPositions 0, 0, 1.
bool AkLiteDesignMatrix::CreateNewTable(const AkModelEffect& effect, const std::vector<int>& factors) {
    if (!KnownFactors(factors))
        return false;
    const int m = static_cast<int>(factors.size());
    fvEffects.push_back(effect);
    ++fNEffects;
    fvNFactorsInEffect.push_back(m);
    fvCumFactors.push_back(fvCumFactors.back() + m);
    fvKeys.emplace_back(m);
    // fNParameters still names the column about to be added, so this must run before the caller
    // appends the parameter. For an effect without factors the second value is final, because the
    // lookups skip it.
    fvFirstParamPerEffect.push_back(fNParameters);
    fvParamIndexPerEffect.push_back(fNParameters);
    for (int f : factors)
        fvConcatPositions.push_back(fvPositionMap[f]);
    if (m > 0) {
        fvTables.push_back(std::make_unique<AkHashtable<int>>(kInitialBuckets));
        fvNParamsPerEffect.push_back(0);
    } else {
        // A null table marks an effect without factors; its single column is appended by the
        // caller.
        fvTables.push_back(nullptr);
        fvNParamsPerEffect.push_back(1);
    }
    return true;
}

// Works on the last effect, which must have factors and so a table. The column is appended even
// when the combination is already known; the table then keeps pointing at the earlier column and
// the result is false.
bool AkLiteDesignMatrix::AddParamToTable(const AkRegrParameter& parameter) {
    const int j = fNEffects - 1;
    const int m = fvNFactorsInEffect[j];
    const std::vector<int>& categories = parameter.GetCategories();
    AkHashKey& key = fvKeys[j];
    const int first = fvCumFactors[j];
    for (int k = 0; k < m; ++k) {
        const int category = k < static_cast<int>(categories.size()) ? categories[k] : 0;
        key[k] = category;
        std::vector<int>& active = fvActiveCategories[fvConcatPositions[first + k]];
        if (std::find(active.begin(), active.end(), category) == active.end())
            active.push_back(category);
    }
    key.ComputeHashCode();
    bool isNew = false;
    if (fvTables[j]->Get(&key) == nullptr) {
        // The table needs its own copy, because fvKeys[j] is a scratch key that later lookups
        // overwrite. If Put refuses the pair, both objects are still owned here and must be freed.
        AkHashKey* stored = new AkHashKey(key);
        int* value = new int(fNParameters);
        if (fvTables[j]->Put(stored, value)) {
            isNew = true;
        } else {
            delete stored;
            delete value;
        }
    }
    fvParameters.push_back(parameter);
    ++fNParameters;
    ++fvNParamsPerEffect[j];
    return isNew;
}

// Opens a new effect whenever the parameter does not match the last one. A parameter without
// factors is stored only when it opens an effect; repeating it returns true and adds no column.
bool AkLiteDesignMatrix::AddRegrParameter(const AkRegrParameter& parameter) {
    const std::vector<int>& factors = parameter.GetFactors();
    if (!KnownFactors(factors))
        return false;
    if (!CheckParamEffect(parameter)) {
        // A new effect from the parameter: its factors (all at level 0), then its covariates, each
        // as often as its power.
        std::vector<int> variables = factors;
        const std::vector<int>& covariates = parameter.GetCovariates();
        const std::vector<int>& powers = parameter.GetCovariateMultiplicities();
        variables.insert(variables.end(), covariates.begin(), covariates.end());
        AkModelEffect effect(static_cast<int>(factors.size()), static_cast<int>(covariates.size()), &variables);
        for (int f : factors)
            effect.AddNewFactor(f, false);
        for (std::size_t i = 0; i < covariates.size(); ++i) {
            for (int k = 0; k < powers[i]; ++k)
                effect.AddCovariate(covariates[i]);
        }
        CreateNewTable(effect, factors);
        if (factors.empty()) {
            fvParameters.push_back(parameter);
            ++fNParameters;
        }
    }
    if (factors.empty())
        return true;
    return AddParamToTable(parameter);
}

// Returns the new total number of parameters, not the number added, or -1 with nothing changed.
// Without factors only the first parameter is used.
int AkLiteDesignMatrix::AddModelEffect(const AkModelEffect& effect, const std::vector<AkRegrParameter>& parameters) {
    const std::vector<int> factors = effect.GetFactors();
    // An effect without factors takes its column from the first parameter: without one there
    // is no column to point at.
    if ((factors.empty() && parameters.empty()) || !CreateNewTable(effect, factors))
        return -1;
    if (factors.empty()) {
        fvParameters.push_back(parameters.front());
        ++fNParameters;
        return fNParameters;
    }
    for (const AkRegrParameter& parameter : parameters)
        AddParamToTable(parameter);
    return fNParameters;
}

bool AkLiteDesignMatrix::GetParamsForEffect(int effect, int& first, int& count) const {
    if (effect < 0 || effect >= fNEffects)
        return false;
    first = fvFirstParamPerEffect[effect];
    count = fvNParamsPerEffect[effect];
    return true;
}

// values is indexed by variable, levels by factor position, hence the different subscripts. When a
// value cannot be rounded to a code, key and levels stay partly filled and the hash is not
// recomputed, so the key must not be used after false.
bool AkLiteDesignMatrix::FillKeyFromRecord(int j, const double* values, AkHashKey& key,
                                           std::vector<int>* levels) const {
    const int first = fvCumFactors[j];
    for (int k = 0; k < fvNFactorsInEffect[j]; ++k) {
        const int pos = fvConcatPositions[first + k];
        int code;
        if (!AkRoundCode(values[fvFactors[pos]], code))
            return false;
        key[k] = code;
        if (levels != nullptr)
            (*levels)[pos] = code;
    }
    key.ComputeHashCode();
    return true;
}

// An effect without a match gets -1 and clears ok, but the loop goes on to the other effects.
// Callers must test ok before using an entry as an index.
const std::vector<int>& AkLiteDesignMatrix::GetRowParameterIndices(const double* values, bool& ok) const {
    ok = true;
    for (int j = 0; j < fNEffects; ++j) {
        if (!fvTables[j])
            continue;
        int index = -1;
        if (FillKeyFromRecord(j, values, fvKeys[j], &fvCurrentLevels)) {
            const AkHashPair<int>* entry = fvTables[j]->Get(&fvKeys[j]);
            if (entry != nullptr)
                index = *entry->value;
        }
        if (index < 0)
            ok = false;
        fvParamIndexPerEffect[j] = index;
    }
    return fvParamIndexPerEffect;
}

// categories holds one code per entry of fvFactors, not a whole record. An effect without factors
// returns its fixed column before that length is tested.
int AkLiteDesignMatrix::GetEffectParameterIndex(int effect, const std::vector<int>& categories) const {
    if (effect < 0 || effect >= fNEffects)
        return -1;
    if (!fvTables[effect])
        return fvFirstParamPerEffect[effect];
    if (categories.size() < fvFactors.size())
        return -1;
    const AkHashPair<int>* entry =
        LookUpCombination(*fvTables[effect], fvKeys[effect], fvConcatPositions.data() + fvCumFactors[effect],
                          fvNFactorsInEffect[effect], categories.data());
    return entry != nullptr ? *entry->value : -1;
}

const std::vector<int>& AkLiteDesignMatrix::GetParameterIndices(const std::vector<int>& categories, bool& ok) const {
    ok = true;
    for (int j = 0; j < fNEffects; ++j) {
        if (!fvTables[j])
            continue;
        const int index = GetEffectParameterIndex(j, categories);
        if (index < 0)
            ok = false;
        fvParamIndexPerEffect[j] = index;
    }
    return fvParamIndexPerEffect;
}

double AkLiteDesignMatrix::ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter) {
    return AkDesignMatrix::ComputeDesignRowValue(values, parameter);
}

double AkLiteDesignMatrix::ComputeDesignRowValueCheck(const double* values, const AkRegrParameter& parameter) {
    return AkDesignMatrix::ComputeDesignRowValueCheck(values, parameter, false);
}

// Dense form. With factors, at most one column per effect is filled and the others are 0; a failed
// lookup returns before x is touched. x grows when too short but never shrinks, so entries past
// fNParameters keep their old content.
bool AkLiteDesignMatrix::ExpandRowX(const double* values, std::vector<double>& x) const {
    if (!fbHasFactors) {
        if (static_cast<int>(x.size()) < fNParameters)
            x.resize(fNParameters);
        for (int i = 0; i < fNParameters; ++i)
            x[i] = ComputeDesignRowValue(values, fvParameters[i]);
        return true;
    }
    bool ok = false;
    const std::vector<int>& indices = GetRowParameterIndices(values, ok);
    if (!ok)
        return false;
    if (static_cast<int>(x.size()) < fNParameters)
        x.resize(fNParameters);
    std::fill(x.begin(), x.begin() + fNParameters, 0.0);
    for (int p : indices)
        x[p] = ComputeDesignRowValue(values, fvParameters[p]);
    return true;
}

// Sparse form: xValues[k] belongs to column indices[k]. After false, indices may hold -1 and
// xValues is unchanged.
bool AkLiteDesignMatrix::ExpandRowX(const double* values, std::vector<int>& indices,
                                    std::vector<double>& xValues) const {
    if (fbHasFactors) {
        bool ok = false;
        indices = GetRowParameterIndices(values, ok);
        if (!ok)
            return false;
    } else {
        indices.resize(fNParameters);
        for (int i = 0; i < fNParameters; ++i)
            indices[i] = i;
    }
    xValues.resize(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        xValues[k] = ComputeDesignRowValue(values, fvParameters[indices[k]]);
    return true;
}

// Scatters the sparse row into exactly fNParameters + 1 entries, the dependent value last: with 4
// parameters it lands in xy[4].
bool AkLiteDesignMatrix::ExpandRowXY(const double* values, std::vector<double>& xy) const {
    if (fDepVar < 0 || !ExpandRowX(values, fvRowIndices, fvRowValues))
        return false;
    xy.assign(fNParameters + 1, 0.0);
    for (std::size_t k = 0; k < fvRowIndices.size(); ++k)
        xy[fvRowIndices[k]] = fvRowValues[k];
    xy[fNParameters] = values[fDepVar];
    return true;
}

bool AkLiteDesignMatrix::ExpandRowXY(const double* values, std::vector<int>& indices,
                                     std::vector<double>& xyValues) const {
    if (fDepVar < 0)
        return false;
    bool ok = false;
    indices = GetRowParameterIndices(values, ok);
    if (!ok)
        return false;
    xyValues.resize(indices.size() + 1);
    for (std::size_t k = 0; k < indices.size(); ++k)
        xyValues[k] = ComputeDesignRowValue(values, fvParameters[indices[k]]);
    // Must follow the loop above, since fNParameters is one past the last valid index of
    // fvParameters.
    indices.push_back(fNParameters);
    xyValues.back() = values[fDepVar];
    return true;
}

// The caller supplies at least one key per effect, and for an effect with factors the key length
// must equal its number of factors. When a lookup fails, x is already zeroed and may be partly
// filled.
bool AkLiteDesignMatrix::ExpandRow(const double* values, std::vector<double>& x, std::vector<AkHashKey>& keys,
                                   std::vector<int>& levels, bool withDependent) const {
    if (static_cast<int>(keys.size()) < fNEffects || (withDependent && fDepVar < 0))
        return false;
    if (levels.size() < fvFactors.size())
        levels.resize(fvFactors.size());
    const std::size_t need = static_cast<std::size_t>(fNParameters) + (withDependent ? 1 : 0);
    if (x.size() < need)
        x.resize(need);
    std::fill(x.begin(), x.begin() + need, 0.0);
    for (int j = 0; j < fNEffects; ++j) {
        int p = fvFirstParamPerEffect[j];
        if (fvTables[j]) {
            AkHashKey& key = keys[j];
            if (key.GetLength() != fvNFactorsInEffect[j] || !FillKeyFromRecord(j, values, key, &levels))
                return false;
            const AkHashPair<int>* entry = fvTables[j]->Get(&key);
            if (entry == nullptr)
                return false;
            p = *entry->value;
        }
        x[p] = ComputeDesignRowValue(values, fvParameters[p]);
    }
    if (withDependent)
        x[fNParameters] = values[fDepVar];
    return true;
}

// Returns the effect with the smallest share of its possible category combinations present, or -1
// if none falls below 1. Factors with 3 and 4 active categories allow 12 combinations; 9
// parameters give 0.75, and a later effect at 0.5 would replace it. On a tie the earlier effect
// stays.
int AkLiteDesignMatrix::GetIncompleteEffectIndex() const {
    double best = 1.0;
    int result = -1;
    for (int j = 0; j < fNEffects; ++j) {
        if (!fvTables[j])
            continue;
        double possible = 1.0;
        const int first = fvCumFactors[j];
        for (int k = 0; k < fvNFactorsInEffect[j]; ++k)
            possible *= static_cast<double>(fvActiveCategories[fvConcatPositions[first + k]].size());
        // A factor that has no category yet makes the product 0, which must not become a divisor.
        if (!(possible > 0.0))
            continue;
        const double ratio = fvNParamsPerEffect[j] / possible;
        if (ratio < best) {
            best = ratio;
            result = j;
        }
    }
    return result;
}

void AkLiteDesignMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of AkLiteDesignMatrix");
    DisplayI("Dependent variable", fDepVar);
    DisplayIV("Factors", fvFactors);
    DisplayIV("Covariates", fvCovariates);
    DisplayI("Number of fixed parameters", fNParameters);
    DisplayI("Number of model effects", fNEffects);
    DisplayText(1L, "End display of AkLiteDesignMatrix");
}

} // namespace ReVero_820

#ifndef LSQCORE_AKLITEDESIGNMATRIX_H
#define LSQCORE_AKLITEDESIGNMATRIX_H

#include "lsqcore/AkHashtable.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// A design rebuilt from a finished parameter list instead of from data: the parameters of a
// fitted model are added one by one, in their estimate-vector order (a parameter's position is
// its column); consecutive parameters of one term are grouped into an effect with a table of its
// category combinations; records then expand into X rows over exactly those columns. The keys hold
// the parameters' category values themselves: a record's factor value is rounded (value + 0.5
// truncated toward zero) without any origin shift.
//
// The lookups and the X/XY expansions write into the design's scratch (one thread at a time);
// ExpandRow writes only into the caller's scratch and may run on several threads at once.
class AkLiteDesignMatrix {
public:
    AkLiteDesignMatrix();
    // The factors in ascending order of record index, their category counts, the covariates.
    AkLiteDesignMatrix(const std::vector<int>& factors, const std::vector<int>& nCategories,
                       const std::vector<int>& covariates);
    AkLiteDesignMatrix(const AkLiteDesignMatrix&) = delete;
    AkLiteDesignMatrix& operator=(const AkLiteDesignMatrix&) = delete;
    virtual ~AkLiteDesignMatrix();

    // Appends the parameter as the next column, to the last effect when it has the same factors,
    // covariates and powers, else to a new effect. True unless the parameter's combination was
    // already in its effect (it then takes a column no record selects). Refused (false, nothing
    // added) when a factor of the parameter is not a factor of the design.
    bool AddRegrParameter(const AkRegrParameter& parameter);
    // Appends the effect with its parameters (their factors in the effect's slot order) and
    // answers the number of parameters; -1, adding nothing, when the effect names a factor that
    // is not a factor of the design.
    int AddModelEffect(const AkModelEffect& effect, const std::vector<AkRegrParameter>& parameters);

    void SetDepVar(int variable) { fDepVar = variable; }
    int GetDepVar() const { return fDepVar; }
    const std::vector<AkRegrParameter>& GetParameters() const { return fvParameters; }
    int GetNParameters() const { return fNParameters; }
    const std::vector<AkModelEffect>& GetModelEffects() const { return fvEffects; }
    int GetNEffects() const { return fNEffects; }
    // One key per effect, as long as its factor list: the scratch ExpandRow wants a copy of.
    const std::vector<AkHashKey>& GetEffectsKeys() const { return fvKeys; }
    // Per factor, the distinct categories met in the parameters, in order of first appearance.
    const std::vector<std::vector<int>>& GetActiveFactorCategories() const { return fvActiveCategories; }
    bool GetParamsForEffect(int effect, int& first, int& count) const;

    // Per effect, the parameter index of the record's combination (an effect without factors
    // keeps its own index); -1 and ok false when it is not in the design.
    const std::vector<int>& GetRowParameterIndices(const double* values, bool& ok) const;
    // `categories` holds one category value per factor of the design (by factor position).
    int GetEffectParameterIndex(int effect, const std::vector<int>& categories) const;
    const std::vector<int>& GetParameterIndices(const std::vector<int>& categories, bool& ok) const;

    // Dense X row (x has room for every parameter); false, x untouched, for a combination that
    // is not in the design.
    bool ExpandRowX(const double* values, std::vector<double>& x) const;
    // Sparse X row: one entry per effect.
    bool ExpandRowX(const double* values, std::vector<int>& indices, std::vector<double>& xValues) const;
    // The X row followed by the dependent value (dense: n + 1 entries).
    bool ExpandRowXY(const double* values, std::vector<double>& xy) const;
    bool ExpandRowXY(const double* values, std::vector<int>& indices, std::vector<double>& xyValues) const;
    // The X row (and the dependent value) with the caller's scratch: `keys` a copy of
    // GetEffectsKeys(), `levels` one entry per factor. An empty x is sized, a shorter one grown.
    bool ExpandRow(const double* values, std::vector<double>& x, std::vector<AkHashKey>& keys,
                   std::vector<int>& levels, bool withDependent) const;

    static double ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter);
    static double ComputeDesignRowValueCheck(const double* values, const AkRegrParameter& parameter);

    // The model-effect index of the first effect with the smallest ratio of parameters to the
    // crossing of its factors' active categories, when below 1; -1 otherwise.
    int GetIncompleteEffectIndex() const;

    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    void Display() const;

private:
    bool CheckParamEffect(const AkRegrParameter& parameter) const;
    // Appends a new effect with its structures; false when a factor is not a design factor.
    bool CreateNewTable(const AkModelEffect& effect, const std::vector<int>& factors);
    bool AddParamToTable(const AkRegrParameter& parameter);
    // The design position of every factor of the parameter; false when one is unknown.
    bool KnownFactors(const std::vector<int>& factors) const;
    // Fills the key of effect j from the record (rounded factor values); false when a value
    // has no code.
    bool FillKeyFromRecord(int j, const double* values, AkHashKey& key, std::vector<int>* levels) const;

    std::vector<int> fvFactors;
    std::vector<int> fvNCategories;
    std::vector<int> fvCovariates;
    std::vector<int> fvPositionMap;
    int fDepVar;
    std::vector<AkModelEffect> fvEffects;
    int fNEffects;
    std::vector<AkRegrParameter> fvParameters;
    int fNParameters;
    mutable std::vector<double> fvRowValues;
    mutable std::vector<int> fvRowIndices;
    mutable std::vector<int> fvCurrentLevels;
    mutable std::vector<int> fvParamIndexPerEffect;
    std::vector<int> fvFirstParamPerEffect;
    std::vector<int> fvNParamsPerEffect;
    std::vector<int> fvConcatPositions;
    std::vector<int> fvNFactorsInEffect;
    std::vector<int> fvCumFactors;
    mutable std::vector<AkHashKey> fvKeys;
    std::vector<std::unique_ptr<AkHashtable<int>>> fvTables;
    bool fbHasFactors;
    std::vector<std::vector<int>> fvActiveCategories;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ReVero_820

#endif

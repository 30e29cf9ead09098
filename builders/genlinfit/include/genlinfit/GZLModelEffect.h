#ifndef GENLINFIT_GZLMODELEFFECT_H
#define GENLINFIT_GZLMODELEFFECT_H

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegrParameter.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// One model term over a fixed list of model variables (factor slots, then covariate slots): the
// linear-model library's model effect, offered under this library's name. Factor slots hold -1
// (absent) or the nesting level (0 outermost; a factor added with nesting moves the ones present
// one level deeper), covariate slots 0 (absent) or the power.
class GZLModelEffect : public ReVero_820::AkModelEffect {
public:
    GZLModelEffect() = default;
    GZLModelEffect(int nModelFactors, int nModelCovariates, const std::vector<int>* varIndices)
        : AkModelEffect(nModelFactors, nModelCovariates, varIndices) {}

    using AkModelEffect::SetFactorsInParens;
    // Marks the covariates as nested within the factors, as in cov(fac).
    void SetFactorsInParens() { AkModelEffect::SetFactorsInParens(true); }

    // One bit per slot of the first effect: set when some effect uses that slot. Empty for an
    // empty list.
    static std::vector<bool> CheckVariableUse(const std::vector<GZLModelEffect>& effects);
    // Empties both lists and fills them with the variable of every factor present and every
    // covariate with a positive power, each once, in order of first use, reading every effect over
    // the first effect's slot counts and variable list. Nothing is done for an empty list.
    static void GetUsedVariables(const std::vector<GZLModelEffect>& effects, std::vector<int>& factors,
                                 std::vector<int>& covariates);

    void Display() const;
};

// One regression parameter: factors with the category each takes and their nesting levels (kept
// in ascending level, equal levels in the order added), covariates with their powers, the
// effect's index and, for multinomial models, the target category; the linear-model library's
// parameter record under this library's name.
class GZLRegrParameter : public ReVero_820::AkRegrParameter {
public:
    GZLRegrParameter() = default;

    // False when any argument is negative or the variable is already a factor of the parameter;
    // otherwise inserted before the first factor of a greater level.
    bool AddFactor(int variable, int category, int nestLevel);
    using AkRegrParameter::ContainsFactor;
    // The factor's category, -1 when absent.
    int ContainsFactor(int variable) const { return AkRegrParameter::ContainsFactor(variable, -1); }
    // False, changing nothing, for a negative index or the intercept effect; otherwise the
    // effect's factors (category 0, ordered by level) and covariates with their powers.
    bool SetupFromEffect(const GZLModelEffect& effect, int effectIndex);

    void Display() const;
};

} // namespace GZLM_NAMESPACE_800

#endif

/*
 * Finds out which factors and covariates a list of effects uses, keeps negative categories out of
 * regression parameters, and prints both kinds of object. An effect is read as a vector of slots,
 * the model's factors first and its covariates after them. The first effect of a list supplies the
 * slot layout for all, so the effects passed together must share one model.
 */
#include "genlinfit/GZLModelEffect.h"

#include "genlinfit/FindElement.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using namespace AkDisplay_820;

// Returns one flag per slot, or an empty vector for no effects. With two factors and one
// covariate, the single effect 0, -1, 0 gives true, false, false: 0 marks a factor as used but a
// covariate as unused.
std::vector<bool> GZLModelEffect::CheckVariableUse(const std::vector<GZLModelEffect>& effects) {
    if (effects.empty())
        return {};
    const int nFactorSlots = effects.front().GetNModelFactors();
    const int nSlots = nFactorSlots + effects.front().GetNModelCovariates();
    std::vector<bool> used(nSlots, false);
    for (const GZLModelEffect& e : effects) {
        const std::vector<int>& slots = e.GetModelEffect();
        // An effect with a shorter vector leaves the remaining slots as they were.
        const int n = std::min(nSlots, static_cast<int>(slots.size()));
        for (int i = 0; i < n; ++i) {
            if (i < nFactorSlots ? slots[i] >= 0 : slots[i] > 0)
                used[i] = true;
        }
    }
    return used;
}

// Collects variable indices, not slots, in order of first use. Without effects both outputs keep
// their old content; otherwise they are cleared first.
void GZLModelEffect::GetUsedVariables(const std::vector<GZLModelEffect>& effects, std::vector<int>& factors,
                                      std::vector<int>& covariates) {
    if (effects.empty())
        return;
    factors.clear();
    covariates.clear();
    const GZLModelEffect& first = effects.front();
    const std::vector<int>& vars = *first.GetVarIndices();
    const int nFactorSlots = first.GetNModelFactors();
    const int nSlots = std::min(nFactorSlots + first.GetNModelCovariates(), static_cast<int>(vars.size()));
    for (const GZLModelEffect& e : effects) {
        const std::vector<int>& slots = e.GetModelEffect();
        const int n = std::min(nSlots, static_cast<int>(slots.size()));
        for (int i = 0; i < n; ++i) {
            const bool isFactor = i < nFactorSlots;
            // This is the reverse of the condition in CheckVariableUse; the two must change
            // together.
            if (isFactor ? slots[i] < 0 : slots[i] <= 0)
                continue;
            std::vector<int>& out = isFactor ? factors : covariates;
            // A variable that occurs in several effects is appended once.
            if (FindElement(vars[i], out) < 0)
                out.push_back(vars[i]);
        }
    }
}

void GZLModelEffect::Display() const {
    DisplayText(1L, "Begin GZLModelEffect object display.");
    DisplayI("Factors in model", GetNModelFactors());
    DisplayI("Factors in effect", GetNFactors());
    DisplayI("Nesting levels", GetNLevels());
    DisplayI("Covariates in model", GetNModelCovariates());
    DisplayB("Covariate(s) nested within factor(s) e.g. cov(fac) indicator", GetFactorsInParens());
    DisplayI("Covariates in effect", GetNCovariates());
    DisplayIV("The main vector", GetModelEffect());
    DisplayText(1L, "End GZLModelEffect object display.");
}

bool GZLRegrParameter::AddFactor(int variable, int category, int nestLevel) {
    // A negative category is refused before the base class is called, so the parameter stays
    // unchanged.
    if (category < 0)
        return false;
    return AkRegrParameter::AddFactor(variable, category, nestLevel);
}

bool GZLRegrParameter::SetupFromEffect(const GZLModelEffect& effect, int effectIndex) {
    return AkRegrParameter::SetupFromEffect(effect, effectIndex, 0);
}

void GZLRegrParameter::Display() const {
    DisplayText(1L, "Begin GZLRegrParameter object display.");
    if (GetNFactors() == 0) {
        DisplayText(1L, "No factors are present.");
    } else {
        DisplayIV("The factors:", GetFactors());
        DisplayIV("Categories:", GetCategories());
        DisplayIV("Factor nesting levels:", GetFactorNestLevels());
    }
    if (GetNCovariates() == 0) {
        DisplayText(1L, "No covariates are present.");
    } else {
        DisplayIV("Covariates:", GetCovariates());
        DisplayIV("Covariate multiplicities:", GetCovariateMultiplicities());
    }
    DisplayI("Index of the effect", GetEffectIndex());
    DisplayI("Target category", GetTargetCategory());
    DisplayText(1L, "End GZLRegrParameter object display.");
    DisplayText(1L, "");
}

} // namespace GZLM_NAMESPACE_800

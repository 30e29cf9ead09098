/*
 * Describes one regression parameter as a combination of factor categories and covariate powers,
 * tied to a model effect by index. Factors, categories and nesting levels are three parallel
 * vectors kept in ascending order of level, and covariates and their powers are two more. Changes
 * must keep the parallel vectors in step, since lookups find a position in one and read the other
 * at the same place.
 */
#include "lsqcore/AkRegrParameter.h"

#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ReVero_820 {

AkRegrParameter::AkRegrParameter() : fEffectIndex(-1), fTargetCategory(-1) {}

// The new factor goes behind those of the same or a lower level, so equal levels keep the order in
// which they were added. With levels {0, 1}, adding level 0 inserts at position 1 and gives {0, 0,
// 1}. A duplicate variable or a negative argument is refused before any vector changes.
bool AkRegrParameter::AddFactor(int variable, int category, int nestLevel) {
    if (variable < 0 || nestLevel < 0 || std::find(fvFactors.begin(), fvFactors.end(), variable) != fvFactors.end())
        return false;
    const auto pos = std::upper_bound(fvFactorNestLevels.begin(), fvFactorNestLevels.end(), nestLevel) -
                     fvFactorNestLevels.begin();
    fvFactors.insert(fvFactors.begin() + pos, variable);
    fvCategories.insert(fvCategories.begin() + pos, category);
    fvFactorNestLevels.insert(fvFactorNestLevels.begin() + pos, nestLevel);
    return true;
}

// The caller chooses the value for an absent factor, and it should be one that cannot be mistaken
// for a category.
int AkRegrParameter::ContainsFactor(int variable, int otherwise) const {
    const auto it = std::find(fvFactors.begin(), fvFactors.end(), variable);
    return it == fvFactors.end() ? otherwise : fvCategories[it - fvFactors.begin()];
}

// Adding a covariate again raises its power instead of making a second entry: power 1 followed by
// power 2 returns 3. A return of 0 means the input was refused.
int AkRegrParameter::AddCovariate(int variable, int power) {
    if (variable < 0 || power <= 0)
        return 0;
    const auto it = std::find(fvCovariates.begin(), fvCovariates.end(), variable);
    if (it != fvCovariates.end()) {
        int& mult = fvCovariateMults[it - fvCovariates.begin()];
        mult += power;
        return mult;
    }
    fvCovariates.push_back(variable);
    fvCovariateMults.push_back(power);
    return power;
}

int AkRegrParameter::GetCovariateMult(int variable) const {
    const auto it = std::find(fvCovariates.begin(), fvCovariates.end(), variable);
    return it == fvCovariates.end() ? 0 : fvCovariateMults[it - fvCovariates.begin()];
}

// This is the total degree over all covariates, so powers 2 and 1 give 3.
int AkRegrParameter::GetNCovariateMult() const {
    int sum = 0;
    for (int m : fvCovariateMults)
        sum += m;
    return sum;
}

// Negative values are ignored, so this setter cannot return the index to unset; Reset does that.
void AkRegrParameter::SetEffectIndex(int index) {
    if (index >= 0)
        fEffectIndex = index;
}

// An intercept or a negative index is refused before anything is overwritten. On success the old
// factors and covariates are replaced, every factor gets the same category, and the target
// category keeps its value.
bool AkRegrParameter::SetupFromEffect(const AkModelEffect& effect, int effectIndex, int category) {
    if (effectIndex < 0 || effect.IsIntercept())
        return false;
    fEffectIndex = effectIndex;
    fvFactors.clear();
    fvCategories.clear();
    fvFactorNestLevels.clear();
    const std::vector<int> factors = effect.GetFactors();
    const std::vector<int> levels = effect.GetFactorLevels();
    // Going through AddFactor sorts the factors by nesting level, whatever order the effect lists
    // them in.
    for (std::size_t i = 0; i < factors.size(); ++i)
        AddFactor(factors[i], category, levels[i]);
    fvCovariates = effect.GetCovariates();
    fvCovariateMults = effect.GetCovMultiplicities();
    return true;
}

void AkRegrParameter::Reset() {
    fvFactors.clear();
    fvCategories.clear();
    fvFactorNestLevels.clear();
    fvCovariates.clear();
    fvCovariateMults.clear();
    fEffectIndex = -1;
    fTargetCategory = -1;
}

// The vectors are compared in order, so the same covariates added in a different order make
// unequal parameters.
bool AkRegrParameter::operator==(const AkRegrParameter& other) const {
    return fEffectIndex == other.fEffectIndex && fvFactors == other.fvFactors && fvCategories == other.fvCategories &&
           fvFactorNestLevels == other.fvFactorNestLevels && fvCovariates == other.fvCovariates &&
           fvCovariateMults == other.fvCovariateMults && fTargetCategory == other.fTargetCategory;
}

void AkRegrParameter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "Begin AkRegrParameter object display.");
    if (fvFactors.empty()) {
        DisplayText(1L, "No factors are present.");
    } else {
        DisplayIV("Factors", fvFactors);
        DisplayIV("Categories", fvCategories);
        DisplayIV("Nesting levels", fvFactorNestLevels);
    }
    if (fvCovariates.empty()) {
        DisplayText(1L, "No covariates are present.");
    } else {
        DisplayIV("Covariates", fvCovariates);
        DisplayIV("Covariate multiplicities", fvCovariateMults);
    }
    DisplayI("Effect index", fEffectIndex);
    if (fTargetCategory >= 0)
        DisplayI("Target category", fTargetCategory);
    DisplayText(1L, "End AkRegrParameter object display.");
}

} // namespace ReVero_820

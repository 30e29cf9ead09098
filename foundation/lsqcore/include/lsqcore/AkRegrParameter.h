#ifndef LSQCORE_AKREGRPARAMETER_H
#define LSQCORE_AKREGRPARAMETER_H

#include <vector>

namespace ReVero_820 {

class AkModelEffect;

// One regression parameter: the factor levels and covariate powers it multiplies, the model
// effect it belongs to and, for multinomial models, its target category. The factors are kept in
// ascending order of nesting level (equal levels in the order added). A parameter with no factor
// and no covariate is the intercept.
class AkRegrParameter {
public:
    AkRegrParameter();

    // Inserts the factor before the first one with a greater nesting level. False when the
    // variable or the level is negative or the variable is already a factor; the category is not
    // checked.
    bool AddFactor(int variable, int category, int nestLevel);
    const std::vector<int>& GetFactors() const { return fvFactors; }
    const std::vector<int>& GetFactorNestLevels() const { return fvFactorNestLevels; }
    const std::vector<int>& GetCategories() const { return fvCategories; }
    // The categories, one per factor, to be overwritten in place.
    std::vector<int>& GetCategories() { return fvCategories; }
    int GetNFactors() const { return static_cast<int>(fvFactors.size()); }
    // The category of that factor, or `otherwise` when the parameter has no such factor.
    int ContainsFactor(int variable, int otherwise) const;

    // Adds the power to the covariate (appending it when new) and answers its multiplicity; 0
    // for a negative variable or a power not above 0.
    int AddCovariate(int variable, int power);
    int GetNCovariates() const { return static_cast<int>(fvCovariates.size()); }
    const std::vector<int>& GetCovariates() const { return fvCovariates; }
    const std::vector<int>& GetCovariateMultiplicities() const { return fvCovariateMults; }
    // The power of that covariate, 0 when absent.
    int GetCovariateMult(int variable) const;
    // The sum of all powers.
    int GetNCovariateMult() const;

    bool IsIntercept() const { return fvFactors.empty() && fvCovariates.empty(); }

    int GetEffectIndex() const { return fEffectIndex; }
    // A negative index is ignored.
    void SetEffectIndex(int index);
    int GetTargetCategory() const { return fTargetCategory; }
    void SetTargetCategory(int category) { fTargetCategory = category; }

    // Makes this the parameter of the effect: effect index `effectIndex`, the effect's factors
    // with their nesting levels, each with `category`, and the effect's covariates and powers.
    // The target category stays. False, changing nothing, for a negative index or the intercept.
    bool SetupFromEffect(const AkModelEffect& effect, int effectIndex, int category);

    // Empty lists, effect index and target category -1.
    void Reset();

    bool operator==(const AkRegrParameter& other) const;
    bool operator!=(const AkRegrParameter& other) const { return !(*this == other); }

    void Display() const;

private:
    std::vector<int> fvFactors;
    std::vector<int> fvCategories;
    std::vector<int> fvFactorNestLevels;
    std::vector<int> fvCovariates;
    std::vector<int> fvCovariateMults;
    int fEffectIndex;
    int fTargetCategory;
};

} // namespace ReVero_820

#endif

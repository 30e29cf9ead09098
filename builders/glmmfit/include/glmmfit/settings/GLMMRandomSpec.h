#ifndef GLMMFIT_GLMMRANDOMSPEC_H
#define GLMMFIT_GLMMRANDOMSPEC_H

#include "glmmfit/settings/GLMMConst.h"
#include "lsqcore/AkModelEffect.h"

#include <vector>

namespace AkGLMM_800 {

// One block of the covariance model. For a random-effect block (the G side): its effects, the
// subject variables whose combinations are independent replicates of the block, the group
// variables whose categories get separate covariance parameters, and the covariance structure.
// For the repeated block (the R side) the same fields, the single optional effect naming the
// repeated-measure factors.
//
// Every effect of a block is stated over the block's one variable list (factor variables first,
// then covariates). Subject and group lists are ascending and free of duplicates. A copy is
// independent of its source.
class GLMMRandomSpec {
public:
    GLMMRandomSpec();
    GLMMRandomSpec(const GLMMRandomSpec& other);
    GLMMRandomSpec& operator=(const GLMMRandomSpec& other);
    ~GLMMRandomSpec();

    // Appends the effect and answers the number of effects; -1, changing nothing, for an effect
    // without variables that is not the intercept, or for one whose variable list or factor
    // count differs from the block's.
    int AddEffect(const ReVero_820::AkModelEffect& effect);
    const std::vector<ReVero_820::AkModelEffect>& GetEffects() const { return fvEffects; }

    // Insert the variable in ascending order (a variable already present changes nothing) and
    // answer the list's size; -1, changing nothing, for a negative index or a covariate of the
    // block's variable list.
    int AddSubjectVar(int variable) { return InsertCatIndexSorted(variable, fvSubjectVars); }
    int AddGroupVar(int variable) { return InsertCatIndexSorted(variable, fvGroupVars); }
    const std::vector<int>& GetSubjectVars() const { return fvSubjectVars; }
    std::vector<int>& GetSubjectVars() { return fvSubjectVars; }
    const std::vector<int>& GetGroupVars() const { return fvGroupVars; }
    std::vector<int>& GetGroupVars() { return fvGroupVars; }

    void SetCovarianceType(GLMMConst_800::CovarType type) { fCovarianceType = type; }
    GLMMConst_800::CovarType GetCovarianceType() const { return fCovarianceType; }
    // Number of bands t of the TP(t) structure.
    void SetT4TP(int t) { fT4TP = t; }
    int GetT4TP() const { return fT4TP; }
    // Position among the random blocks; -1 for the repeated block.
    void SetIndex(int index) { fIndex = index; }
    int GetIndex() const { return fIndex; }

    const std::vector<int>& GetEffectVariables() const { return fvEffectVariables; }
    // Number of factor variables at the head of the variable list; -1 after Reset(false).
    int GetNFactors() const { return fNFactors; }

    // True for the scaled identity with no effects, no subjects and no groups.
    bool IsDefault() const;

    // Clears effects, subjects and groups, raises the index by one and restores ID with two
    // bands; the variable list and factor count are kept only when keepVariables is true.
    void Reset(bool keepVariables);

    void Display() const;

private:
    int InsertCatIndexSorted(int variable, std::vector<int>& list) const;

    std::vector<ReVero_820::AkModelEffect> fvEffects;
    std::vector<int> fvEffectVariables;
    int fNFactors;
    std::vector<int> fvSubjectVars;
    std::vector<int> fvGroupVars;
    GLMMConst_800::CovarType fCovarianceType;
    int fT4TP;
    int fIndex;
};

} // namespace AkGLMM_800

#endif

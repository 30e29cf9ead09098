/*
 * Holds one block of random or repeated effects: its terms, the variable list they share, subject
 * and group variables and a covariance type. AddEffect keeps the terms consistent by fixing the
 * variable list at the first term that brings one and refusing later terms stated over another.
 * fNFactors splits that list into factors in front and covariates behind, and InsertCatIndexSorted
 * relies on the split. GLMMSettings stores copies of such blocks and takes IsDefault as the sign
 * that no repeated block was set.
 */
#include "glmmfit/settings/GLMMRandomSpec.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace AkGLMM_800 {

using ReVero_820::AkModelEffect;

namespace {

constexpr int kDefaultT4TP = 2;

} // namespace

GLMMRandomSpec::GLMMRandomSpec()
    : fNFactors(0), fCovarianceType(GLMMConst_800::COVAR_ID), fT4TP(kDefaultT4TP), fIndex(0) {}

GLMMRandomSpec::GLMMRandomSpec(const GLMMRandomSpec& other)
    : fvEffects(other.fvEffects), fvEffectVariables(other.fvEffectVariables), fNFactors(other.fNFactors),
      fvSubjectVars(other.fvSubjectVars), fvGroupVars(other.fvGroupVars), fCovarianceType(other.fCovarianceType),
      fT4TP(other.fT4TP), fIndex(other.fIndex) {
    // Each copied effect is stated over this block's own list.
    for (AkModelEffect& effect : fvEffects)
        if (!effect.GetVarIndices()->empty()) effect.SetVarIndices(&fvEffectVariables);
}

GLMMRandomSpec& GLMMRandomSpec::operator=(const GLMMRandomSpec& other) {
    if (this == &other) return *this;
    // The copy is complete before anything is swapped, so a failed allocation leaves this block as
    // it was.
    GLMMRandomSpec copy(other);
    fvEffects.swap(copy.fvEffects);
    fvEffectVariables.swap(copy.fvEffectVariables);
    fNFactors = copy.fNFactors;
    fvSubjectVars.swap(copy.fvSubjectVars);
    fvGroupVars.swap(copy.fvGroupVars);
    fCovarianceType = copy.fCovarianceType;
    fT4TP = copy.fT4TP;
    fIndex = copy.fIndex;
    return *this;
}

GLMMRandomSpec::~GLMMRandomSpec() = default;

// Returns the new number of effects, or -1 for a refusal. In an empty block an intercept without
// variables gives 1, a term over {3, 5} then gives 2 and fixes the list, and a later term over {3,
// 5, 7} gives -1.
int GLMMRandomSpec::AddEffect(const AkModelEffect& effect) {
    const std::vector<int>& vars = *effect.GetVarIndices();
    const bool hasVars = !vars.empty();
    if (!hasVars && !effect.IsIntercept()) return -1;
    if (!fvEffects.empty() && !fvEffectVariables.empty()) {
        if (hasVars && (vars != fvEffectVariables || effect.GetNModelFactors() != fNFactors)) return -1;
        fvEffects.push_back(effect);
        if (hasVars) fvEffects.back().SetVarIndices(&fvEffectVariables);
    } else {
        fvEffects.push_back(effect);
        if (hasVars) {
            fvEffectVariables = vars;
            fvEffects.back().SetVarIndices(&fvEffectVariables);
            fNFactors = effect.GetNModelFactors();
        }
    }
    return static_cast<int>(fvEffects.size());
}

int GLMMRandomSpec::InsertCatIndexSorted(int variable, std::vector<int>& list) const {
    if (variable < 0) return -1;
    if (!fvEffectVariables.empty() && fNFactors >= 0) {
        // With the list {4, 7, 2} and two factors the search covers just the 2, so 2 is refused as
        // a covariate while 7 may go in. The min keeps the iterator within the list.
        const auto firstCovariate =
            fvEffectVariables.begin() + std::min<std::size_t>(fNFactors, fvEffectVariables.size());
        if (std::find(firstCovariate, fvEffectVariables.end(), variable) != fvEffectVariables.end()) return -1;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), variable);
    // A value already present is not inserted again, and the unchanged size is returned.
    if (at == list.end() || *at != variable) list.insert(at, variable);
    return static_cast<int>(list.size());
}

bool GLMMRandomSpec::IsDefault() const {
    return fCovarianceType == GLMMConst_800::COVAR_ID && fvEffects.empty() && fvSubjectVars.empty() &&
           fvGroupVars.empty();
}

void GLMMRandomSpec::Reset(bool keepVariables) {
    fvEffects.clear();
    fvSubjectVars.clear();
    fvGroupVars.clear();
    ++fIndex;
    fCovarianceType = GLMMConst_800::COVAR_ID;
    fT4TP = kDefaultT4TP;
    if (!keepVariables) {
        fvEffectVariables.clear();
        fNFactors = -1;
    }
}

void GLMMRandomSpec::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMRandomSpec display begin");
    DisplayI("Index of the block", fIndex);
    DisplayI("Number of model effects", static_cast<int>(fvEffects.size()));
    DisplayIV("Variables in effects", fvEffectVariables);
    DisplayI("Number of factors", fNFactors);
    for (const AkModelEffect& effect : fvEffects) effect.Display();
    DisplayIV("Subjects", fvSubjectVars);
    DisplayIV("Group", fvGroupVars);
    DisplayS("Covariance type", GLMMConst_800::DisplayText(fCovarianceType));
    if (fCovarianceType == GLMMConst_800::COVAR_TPT) DisplayI("Parameter t", fT4TP);
    DisplayText(1L, "GLMMRandomSpec display end");
}

} // namespace AkGLMM_800

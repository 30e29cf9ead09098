/*
 * Keeps the options of a multinomial logistic fit: the categories of the dependent variable,
 * convergence criteria, iteration limits and history frequency. The constructor sets the defaults,
 * and each setter here checks its argument, returns false for a bad one and then leaves the former
 * value in place. A caller that ignores the result thus goes on with the old setting.
 */
#include "lsqcore/AkLogRegSettings.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;

// The pattern road is the default: it reads the caller's source twice whatever the number of
// iterations.
AkLogRegSettings::AkLogRegSettings()
    : fNDepCategories(2),
      fDepRefCategory(-1),
      fLLCriterion(0.0),
      fParamCriterion(1e-6),
      fMaxIterations(100),
      fMaxStepHalvings(5),
      fStartingIteration(20),
      fbLLAbsoluteChange(false),
      fbParamAbsoluteChange(false),
      fbUsePatternTabulator(true),
      fIterationFrequency(1) {}

AkLogRegSettings::~AkLogRegSettings() = default;

int AkLogRegSettings::GetModelType() const {
    return REG_MODEL_MULTINOMIAL_LOGISTIC;
}

// Adds no check of its own to those of the base class; out-of-range values are stopped earlier, in
// the setters.
AkStatus AkLogRegSettings::IsValidSettings(bool allowEmptyModel) const {
    return AkRegSettings::IsValidSettings(allowEmptyModel);
}

// Reference and category count are checked and stored together, so the pair stays consistent. With
// nCategories 3 the accepted references are -2 to 2; 3 is refused, and so is a count below 2
// whatever the reference.
bool AkLogRegSettings::SetDependentRefCat(int reference, int nCategories) {
    if (nCategories <= 1 || reference < -2 || reference >= nCategories)
        return false;
    fDepRefCategory = reference;
    fNDepCategories = nCategories;
    return true;
}

// The negated comparison also refuses NaN, which a plain criterion < 0.0 test would let through.
// Zero is accepted.
bool AkLogRegSettings::SetLLConCriterion(double criterion) {
    if (!(criterion >= 0.0))
        return false;
    fLLCriterion = criterion;
    return true;
}

bool AkLogRegSettings::SetParamEstConCriterion(double criterion) {
    if (!(criterion >= 0.0))
        return false;
    fParamCriterion = criterion;
    return true;
}

// Zero is accepted here, whereas the step-halving limit and the history frequency must be at least
// 1.
bool AkLogRegSettings::SetMaxIterations(int n) {
    if (n < 0)
        return false;
    fMaxIterations = n;
    return true;
}

bool AkLogRegSettings::SetMaxStepHalvingValue(int n) {
    if (n < 1)
        return false;
    fMaxStepHalvings = n;
    return true;
}

bool AkLogRegSettings::SetStartingIteration(int n) {
    if (n < 0)
        return false;
    fStartingIteration = n;
    return true;
}

bool AkLogRegSettings::SetIterationFrequency(int n) {
    if (n < 1)
        return false;
    fIterationFrequency = n;
    return true;
}

void AkLogRegSettings::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkLogRegSettings display start");
    AkRegSettings::Display();
    DisplayI("N of Dependent Categories", fNDepCategories);
    DisplayI("Dependent Var reference Category", fDepRefCategory);
    DisplayD("Log-Likelihood Function Convergence Criterion", fLLCriterion);
    DisplayD("Parameter Estimates Convergence Criterion", fParamCriterion);
    DisplayI("Maximum number of Iteration", fMaxIterations);
    DisplayI("Maximum Step-Halving Allowed", fMaxStepHalvings);
    DisplayI("Staring Iteration", fStartingIteration);
    DisplayB("Log-Likelihood Function absolute change", fbLLAbsoluteChange);
    DisplayB("Parameter Estimates absolute change", fbParamAbsoluteChange);
    DisplayI("Show Iteration history frequency", fIterationFrequency);
    DisplayText(1L, "AkLogRegSettings display end");
}

} // namespace ReVero_820

/*
 * Holds the optimizer's tolerances, limits and method choices, tests them for usable ranges and
 * prints them by name. The constructor sets the defaults and derives criteriaToCheck from the
 * tolerances once, so a tolerance changed later does not update its flag. The name functions
 * translate a choice to text and return null for a value they do not know, which DisplayName turns
 * into an omitted line.
 */
#include "minimizer/AkOptimParams.h"

#include "AkOptimInternal.h"

#include "statbase/core/AkDisplay.h"

#include <string>

namespace ReVero_820 {

using namespace AkConst;

AkOptimParams::AkOptimParams()
    : tolObjective(0.0),
      tolParameter(1e-6),
      tolHessian(0.0),
      objectiveConvType(CONV_RELATIVE),
      parameterConvType(CONV_RELATIVE),
      hessianConvType(CONV_RELATIVE),
      maxIterations(100),
      maxLineSearch(15),
      maxStepHalving(5),
      separationMax(0.99),
      separationMin(0.001),
      separationTol(0.01),
      quasiSeparationTol(0.000316),
      tolComputation(1e-12),
      epsilon(1e-6),
      separationCheckIter(0),
      fisherIterations(1),
      backtrackingRatio(0.5),
      interpolationFactor(0.1),
      estimationMethod(EST_ACTIVE_SET),
      searchDirMethod(SEARCH_NEWTON),
      hessianMethod(HESSIAN_NEWTON_RAPHSON),
      hessianInvSubstMethod(SUBST_BFGS),
      constrType(CONSTR_NONE),
      lsTermRule(LS_WOLFE),
      lsStepComputing(LS_CUBIC_INTERPOLATION),
      progressFrequency(1),
      criteriaToCheck(16, false),
      nonNegativeObjective(false) {
    // With the defaults only the parameter test is on, since tolParameter is 1e-6 and the other
    // two tolerances are 0. A zero tolerance could not be met anyway, because convergence needs a
    // measure strictly below it. The CONV_ constants index the vector directly, so those used here
    // must stay below its 16 entries.
    criteriaToCheck[CONV_OBJECTIVE] = tolObjective > 0.0;
    criteriaToCheck[CONV_PARAMETER] = tolParameter > 0.0;
    criteriaToCheck[CONV_HESSIAN] = tolHessian > 0.0;
}

// Checks ranges that the algorithms rely on. maxIterations may be 0, which makes StartEstimate
// stop before the first step, but line search and step halving need at least one try. A
// backtrackingRatio below 1 makes each step shrink, and an interpolationFactor below 0.5 keeps the
// margins inside a bracket from meeting: on [0, 1], 0.1 leaves [0.1, 0.9] while 0.5 would leave
// the midpoint alone. Choices are tested only for being non-zero, so an unknown value passes here
// and shows up later, for example as a null from OptimFactory.
bool AkOptimParams::IsValid() const {
    // Written so that every comparison with a NaN fails.
    return tolObjective >= 0.0 && tolParameter >= 0.0 && tolHessian >= 0.0 && objectiveConvType != 0 &&
           parameterConvType != 0 && hessianConvType != 0 && maxIterations >= 0 && maxLineSearch > 0 &&
           maxStepHalving > 0 && tolComputation > 0.0 && epsilon > 0.0 && fisherIterations > 0 &&
           backtrackingRatio > 0.0 && backtrackingRatio < 1.0 && interpolationFactor > 0.0 &&
           interpolationFactor < 0.5 && estimationMethod != 0 && searchDirMethod != 0 && hessianMethod != 0 &&
           hessianInvSubstMethod != 0 && lsTermRule != 0 && lsStepComputing != 0;
}

namespace {

// The type decides whether CheckForConvergence divides a change by the size of the quantity it
// compares with.
const char* ConvTypeName(int v) {
    switch (v) {
    case CONV_ABSOLUTE: return "Absolute";
    case CONV_RELATIVE: return "Relative";
    default: return nullptr;
    }
}

// These are the two methods for which OptimFactory can create an optimizer.
const char* EstimationMethodName(int v) {
    switch (v) {
    case EST_ADJUSTING_DIRECTION: return "Adjusting direction method";
    case EST_ACTIVE_SET: return "Active set method";
    default: return nullptr;
    }
}

// Newton recomputes the Hessian in each iteration, while quasi-Newton updates a substitute from
// the changes in estimates and gradient.
const char* SearchDirName(int v) {
    switch (v) {
    case SEARCH_QUASI_NEWTON: return "Quasi-Newton method";
    case SEARCH_NEWTON: return "Newton method";
    default: return nullptr;
    }
}

// The dual variants update the Hessian, the other two its inverse; ComputeFuncGradHess picks the
// target matrix accordingly.
const char* SubstMethodName(int v) {
    switch (v) {
    case SUBST_DFP: return "Davidon-Fletcher-Powell method";
    case SUBST_BFGS: return "Broyden-Fletcher-Goldfarb-Shanno method";
    case SUBST_DUAL_DFP: return "Dual Davidon-Fletcher-Powell method";
    case SUBST_DUAL_BFGS: return "Dual Broyden-Fletcher-Goldfarb-Shanno method";
    default: return nullptr;
    }
}

const char* ConstrTypeName(int v) {
    switch (v) {
    case CONSTR_NONE: return "Unconstrained optimization";
    case CONSTR_EQUALITY: return "Equality constraints optimization";
    case CONSTR_INEQUALITY: return "Inequality constraints optimization";
    case CONSTR_MIXED: return "Mixed optimization (equality and inequality)";
    default: return nullptr;
    }
}

// LineSearch ties a decrease constant to each rule: 0.01 for the two Armijo rules and 0.0001 for
// Wolfe.
const char* TermRuleName(int v) {
    switch (v) {
    case LS_ARMIJO: return "Armijo";
    case LS_ARMIJO_GOLDSTEIN: return "Armijo-Goldstein";
    case LS_WOLFE: return "Wolfe";
    default: return nullptr;
    }
}

// The first three rules derive the next step from the current one, while the last three place it
// inside the bracket that LineSearch maintains.
const char* StepComputingName(int v) {
    switch (v) {
    case LS_STEP_HALVING: return "Step halving";
    case LS_BACKTRACKING: return "Backtracking";
    case LS_NONMONOTONIC_BACKTRACKING: return "Non-monotonic backtracking";
    case LS_BISECTION: return "Bisection";
    case LS_QUADRATIC_INTERPOLATION: return "Quadratic interpolation";
    case LS_CUBIC_INTERPOLATION: return "Cubic interpolation";
    default: return nullptr;
    }
}

} // namespace

// Defined outside the unnamed namespace because AkOptimizer's display uses it too. Callers have to
// deal with null themselves.
const char* optim::HessianMethodName(int v) {
    switch (v) {
    case HESSIAN_FISHER_SCORING: return "Fisher scoring";
    case HESSIAN_NEWTON_RAPHSON: return "Newton-Raphson method";
    case HESSIAN_HYBRID: return "Hybrid of Fisher and Newton-Raphson";
    default: return nullptr;
    }
}

namespace {

// A value outside the enumeration's list leaves its line out.
void DisplayName(const char* label, const char* name) {
    if (name != nullptr)
        AkDisplay_820::DisplayS(label, name);
}

} // namespace

// Prints the values as they stand without calling IsValid, so even an unusable set can be
// inspected. A missing line for a method or type points to a value outside its enumeration.
void AkOptimParams::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimParams display start");
    DisplayD("Tolerance level in objective function convergence", tolObjective);
    DisplayD("Tolerance level in parameter convergence", tolParameter);
    DisplayD("Tolerance level in Hessian convergence", tolHessian);
    DisplayName("Type of objective function convergence", ConvTypeName(objectiveConvType));
    DisplayName("Type of parameter convergence", ConvTypeName(parameterConvType));
    DisplayName("Type of Hessian convergence", ConvTypeName(hessianConvType));
    DisplayI("Maximum number of iterations", maxIterations);
    DisplayI("Maximum number of line search iterations", maxLineSearch);
    DisplayI("Maximum number of step halvings", maxStepHalving);
    DisplayD("Maximum value in checking for complete separation", separationMax);
    DisplayD("Minimum value in checking for complete separation", separationMin);
    DisplayD("Tolerance in checking for complete separation", separationTol);
    DisplayD("Tolerance in checking for quasi-complete separation", quasiSeparationTol);
    DisplayD("Tolerance in computations", tolComputation);
    DisplayD("Constant parameter epsilon", epsilon);
    DisplayI("Iteration number for checking for separation", separationCheckIter);
    DisplayI("Iteration number to switch from Fisher scoring to the Newton-Ralphson method", fisherIterations);
    DisplayD("Reduction ratio of backtracking", backtrackingRatio);
    DisplayD("Safeguard factor of interpolation", interpolationFactor);
    DisplayName("Estimation method", EstimationMethodName(estimationMethod));
    DisplayName("Search direction method", SearchDirName(searchDirMethod));
    DisplayName("Method of computing Hessian", optim::HessianMethodName(hessianMethod));
    DisplayName("Method of Hessian inverse substitute", SubstMethodName(hessianInvSubstMethod));
    DisplayName("Type of constraints", ConstrTypeName(constrType));
    DisplayName("Line search termination rule", TermRuleName(lsTermRule));
    DisplayName("Line search step computing method", StepComputingName(lsStepComputing));
    DisplayI("Progress report frequency", progressFrequency);
    // The flags appear in the order of the CONV_ constants that index them.
    DisplayBV("Indicators of convergence/stopping criteria to check", criteriaToCheck);
    DisplayB("Non-negative objective function indicator", nonNegativeObjective);
    DisplayText(1, "AkOptimParams display end");
}

} // namespace ReVero_820

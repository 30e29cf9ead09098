#ifndef MINIMIZER_AKOPTIMCONST_H
#define MINIMIZER_AKOPTIMCONST_H

#include "statbase/core/AkConst.h"

// The optimizer's own enumerations; the Hessian method and the convergence type are the shared
// ones of statbase/AkConst.h.
namespace AkConst {

// Which optimizer class does the work.
enum AkEstimationMethod : int {
    EST_ADJUSTING_DIRECTION = 1,
    EST_ACTIVE_SET = 2
};

// How the search direction is formed.
enum AkSearchDirMethod : int {
    SEARCH_QUASI_NEWTON = 1,
    SEARCH_NEWTON = 2
};

// The quasi-Newton update of the Hessian substitute.
enum AkHessianInvSubstMethod : int {
    SUBST_DFP = 1,
    SUBST_BFGS = 2,
    SUBST_DUAL_DFP = 3,
    SUBST_DUAL_BFGS = 4
};

// The kind of constraints (carried and displayed only).
enum AkConstrType : int {
    CONSTR_NONE = 0,
    CONSTR_EQUALITY = 1,
    CONSTR_INEQUALITY = 2,
    CONSTR_MIXED = 3
};

// When a line search accepts a trial step.
enum AkLSTermRule : int {
    LS_ARMIJO = 1,
    LS_ARMIJO_GOLDSTEIN = 2,
    LS_WOLFE = 3
};

// How a line search chooses its next trial step.
enum AkLSStepComputing : int {
    LS_STEP_HALVING = 1,
    LS_BACKTRACKING = 2,
    LS_NONMONOTONIC_BACKTRACKING = 3,
    LS_BISECTION = 4,
    LS_QUADRATIC_INTERPOLATION = 5,
    LS_CUBIC_INTERPOLATION = 6
};

// Stopping criteria met; the same numbers index AkOptimParams::criteriaToCheck.
enum AkConvergenceCriteria : int {
    CONV_OBJECTIVE = 1,
    CONV_PARAMETER = 2,
    CONV_OBJECTIVE_AND_PARAMETER = 3,
    CONV_MAX_LINE_SEARCH = 5,
    CONV_MAX_ITERATIONS = 6,
    CONV_HESSIAN = 15
};

// A parameter's bound state, filled by the statistics object; 1 and 2 hold the parameter at a
// bound, every other value leaves it free.
enum AkSingleParamBoundType : int {
    BOUND_FREE = 0,
    BOUND_LOWER = 1,
    BOUND_UPPER = 2
};

} // namespace AkConst

#endif

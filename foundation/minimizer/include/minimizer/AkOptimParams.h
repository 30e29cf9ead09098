#ifndef MINIMIZER_AKOPTIMPARAMS_H
#define MINIMIZER_AKOPTIMPARAMS_H

#include "minimizer/AkOptimConst.h"

#include <vector>

namespace ReVero_820 {

/// The optimizer's settings, filled directly by the caller. An optimizer keeps a pointer to the
/// record, which must outlive it. A tolerance changed after construction is tested only when the
/// caller also sets its entry of criteriaToCheck (1 objective, 2 parameters, 15 Hessian).
/// Each field below gives its default and the range IsValid accepts.
class AkOptimParams {
public:
    /// The defaults below; criteriaToCheck gets entries 1, 2 and 15 for the positive tolerances.
    AkOptimParams();

    /// True when every tolerance and limit that the iteration relies on is in range (as listed
    /// per field; a NaN is out of range). The fields marked "not checked" are not tested.
    bool IsValid() const;
    /// Diagnostic dump of every field through the display stream.
    void Display() const;

    /// Tolerance of the objective-change criterion (entry 1). Default 0; >= 0.
    double tolObjective;
    /// Tolerance of the parameter-change criterion (entry 2). Default 1e-6; >= 0.
    double tolParameter;
    /// Tolerance of the Hessian criterion g' H^-1 g (entry 15). Default 0; >= 0.
    double tolHessian;
    /// Absolute (1) or relative (2) objective change. Default relative; non-zero.
    AkConst::AkConvType objectiveConvType;
    /// Absolute (1) or relative (2) parameter change. Default relative; non-zero.
    AkConst::AkConvType parameterConvType;
    /// Absolute (1) or relative (2) Hessian criterion. Default relative; non-zero.
    AkConst::AkConvType hessianConvType;
    /// Maximum number of iterations; 0 makes Estimate return at once. Default 100; >= 0.
    int maxIterations;
    /// Maximum number of step changes in one line search. Default 15; > 0.
    int maxLineSearch;
    /// Maximum number of step halvings after a line search while constraints are violated.
    /// Default 5; > 0.
    int maxStepHalving;
    /// Largest probability in the complete-separation check. Default 0.99; carried and
    /// displayed only, not checked.
    double separationMax;
    /// Smallest probability in the complete-separation check. Default 0.001; carried only.
    double separationMin;
    /// Tolerance of the complete-separation check. Default 0.01; carried only.
    double separationTol;
    /// Tolerance of the quasi-complete-separation check. Default 0.000316; carried only.
    double quasiSeparationTol;
    /// Pivot tolerance of the Hessian inversion and floor of every denominator. Default 1e-12;
    /// > 0.
    double tolComputation;
    /// Activity tolerance of constraints and curvature tolerance of the quasi-Newton updates.
    /// Default 1e-6; > 0.
    double epsilon;
    /// Iteration of the separation check. Default 0; carried only.
    int separationCheckIter;
    /// Iteration at which the hybrid Hessian method switches from Fisher scoring to
    /// Newton-Raphson. Default 1; > 0.
    int fisherIterations;
    /// Step reduction ratio of the backtracking line searches. Default 0.5; in (0, 1).
    double backtrackingRatio;
    /// Safeguard constant of quadratic and cubic interpolation. Default 0.1; in (0, 0.5).
    double interpolationFactor;
    /// 1 adjusting direction (bounds), 2 active set (linear inequality constraints); chooses the
    /// optimizer class. Default 2; non-zero.
    AkConst::AkEstimationMethod estimationMethod;
    /// 1 quasi-Newton, 2 Newton. Default 2; non-zero.
    AkConst::AkSearchDirMethod searchDirMethod;
    /// 1 Fisher scoring, 2 Newton-Raphson, 3 hybrid. Default 2; non-zero.
    AkConst::AkHessianCompMethod hessianMethod;
    /// Quasi-Newton update: 1 DFP, 2 BFGS, 3 dual DFP, 4 dual BFGS. Default 2; non-zero.
    AkConst::AkHessianInvSubstMethod hessianInvSubstMethod;
    /// Type of constraints. Default 0 (none); carried and displayed only.
    AkConst::AkConstrType constrType;
    /// Line-search termination: 1 Armijo, 2 Armijo-Goldstein, 3 Wolfe. Default 3; non-zero.
    AkConst::AkLSTermRule lsTermRule;
    /// Line-search step rule: 1 halving, 2 backtracking, 3 non-monotonic backtracking,
    /// 4 bisection, 5 quadratic, 6 cubic interpolation. Default 6; non-zero.
    AkConst::AkLSStepComputing lsStepComputing;
    /// A progress report every this many iterations. Default 1; not checked.
    int progressFrequency;
    /// Which convergence criteria are tested, indexed by code (1 objective, 2 parameters,
    /// 15 Hessian; other entries unread). 16 entries; by default only entry 2 is set.
    std::vector<bool> criteriaToCheck;
    /// Objective values below 0 are read as 0. Default false.
    bool nonNegativeObjective;
};

} // namespace ReVero_820

#endif

#ifndef GENLINFIT_GZLCONST_H
#define GENLINFIT_GZLCONST_H

// The enumerations of the generalized linear model library. Like the shared AkConst enumerations
// they are plain int-valued types: their numbers travel in settings and stored results, so a
// value is never renumbered, and a value without a name (read from a document) is still
// representable; the display functions print a fallback text for it.
namespace GZLConst_800 {

// Which fit the settings describe.
enum ModelType : int {
    MODEL_GZLM = 0,
    MODEL_GEE = 1,
    // A GZLM fitted for the mixed-model builder.
    MODEL_GZLMMM = 2
};

// How the distribution parameter (negative binomial k) is found.
enum DistParam : int {
    DIST_PARAM_MLE = 0,
    DIST_PARAM_FIXED = 1
};

// How the scale parameter is found.
enum ScaleMethod : int {
    SCALE_MLE = 0,
    SCALE_DEVIANCE = 1,
    SCALE_PEARSON = 2,
    SCALE_FIXED = 3
};

// The kind of confidence intervals of the parameters.
enum CIType : int {
    CI_WALD = 0,
    CI_PROFILE = 1
};

// The GEE working correlation structure.
enum CorrType : int {
    CORR_INDEPENDENT = 0,
    CORR_AR1 = 1,
    CORR_EXCHANGEABLE = 2,
    CORR_FIXED = 3,
    CORR_M_DEPENDENT = 4,
    CORR_UNSTRUCTURED = 5
};

// The chi-square statistic of the effect analysis.
enum EffectAnalysisStat : int {
    EFFECT_STAT_WALD = 0,
    EFFECT_STAT_LR = 1,
    EFFECT_STAT_NONE = 2
};

// The form of the log-likelihood reported.
enum LLType : int {
    LL_FULL = 0,
    LL_KERNEL = 1
};

// 1: the fit of a normal identity-link model for the mixed-model builder also computes the
// restricted log-likelihood; 0: it does not.
enum ThetaEstTypeGZLMMM : int {
    THETA_EST_ML = 0,
    THETA_EST_ML_AND_REML = 1
};

// Why an iterative fit stopped.
enum StoppingCriteria : int {
    STOP_NONE = 0,
    STOP_CONVERGED = 1,
    STOP_STEP_HALVING = 2,
    STOP_HESSIAN_NOT_PD = 3,
    STOP_SINGULAR_HESSIAN = 4,
    // The final Hessian including the scale or negative binomial parameter is singular.
    STOP_SINGULAR_HESSIAN_WITH_SCALE = 5,
    STOP_PERFECT_FIT = 6,
    STOP_MAX_ITERATIONS = 7,
    STOP_COMPLETE_SEPARATION = 8,
    STOP_QUASI_COMPLETE_SEPARATION = 9,
    STOP_NO_ITERATIONS = 10,
    // Converged with a large Hessian convergence measure.
    STOP_LARGE_HESSIAN_CONVERGENCE = 11
};

} // namespace GZLConst_800

#endif

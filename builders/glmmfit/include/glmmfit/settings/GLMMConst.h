#ifndef GLMMFIT_GLMMCONST_H
#define GLMMFIT_GLMMCONST_H

// The enumerations of the mixed-model library. Their values travel in settings records, saved
// results and documents, so a value is never renumbered.

namespace GLMMConst_800 {

// Prefix of the new name of a field that the settings reader copies under another name (an
// ordinal copy of a field); output writers strip it to show the field under its own name.
inline constexpr char kPrefixString[] = "@#$ordinal@#$_";

// Covariance structure of a random-effect block or of the repeated block.
enum CovarType : int {
    COVAR_AR1 = 0,   // first-order autoregressive
    COVAR_ARMA11 = 1, // autoregressive moving average (1,1)
    COVAR_CS = 2,    // compound symmetry
    COVAR_DIAG = 3,  // diagonal
    COVAR_ID = 4,    // scaled identity
    COVAR_TP = 5,    // Toeplitz
    COVAR_TPT = 6,   // Toeplitz with t bands
    COVAR_UN = 7,    // unstructured
    COVAR_VC = 8,    // variance components
    COVAR_AD1 = 9,   // first-order ante-dependence
    COVAR_ARH1 = 10, // heterogeneous first-order autoregressive
    COVAR_CSH = 11,  // heterogeneous compound symmetry
    COVAR_CSR = 12,  // compound symmetry, correlation metric
    COVAR_FA1 = 13,  // first-order factor analytic
    COVAR_HF = 14,   // Huynh-Feldt
    COVAR_TPH = 15,  // heterogeneous Toeplitz
    COVAR_UNR = 16,  // unstructured, correlation metric
    COVAR_FAH1 = 17  // heterogeneous first-order factor analytic
};

// Objective of the covariance-parameter estimation: pseudo-likelihood or its restricted form.
enum ThetaEstType : int { THETA_PL = 0, THETA_REPL = 1 };

// Linearization of the outer loop: around the conditional (PQL) or the marginal (MQL) mean.
enum LinearApprType : int { LINEAR_PQL = 0, LINEAR_MQL = 1 };

// Kind of one covariance parameter.
enum CovarParamType : int { PARAM_VARIANCE = 0, PARAM_CORRELATION = 1, PARAM_GENERAL = 2 };

// How the initial covariance parameters are found.
enum InitialValuesType : int { INIT_RESIDUAL_SUM = 0, INIT_MINQUE0 = 1, INIT_USER = 2 };

// Denominator degrees of freedom of tests and intervals.
enum DegreesFreedomType : int { DF_RESIDUAL = 0, DF_SATTERTHWAITE = 1, DF_BETWEEN_WITHIN = 2, DF_NONE = 3 };

// One score output per record. The MQL forms are computed around the marginal mean; 19 and 21
// are not used; the settings reader requests none of 25 to 27.
enum ScoreType : int {
    SCORE_XBPRED = 0,                // linear predictor
    SCORE_XBSTDERROR = 1,            // standard error of the linear predictor
    SCORE_MEANPRED = 2,              // predicted value
    SCORE_CIMEAN_LOWER = 3,          // lower confidence bound of the mean
    SCORE_CIMEAN_UPPER = 4,          // upper confidence bound of the mean
    SCORE_RESID_LINK = 5,            // raw residual on the link scale
    SCORE_RESID = 6,                 // raw residual on the original scale
    SCORE_PEARSON_LINK = 7,          // Pearson residual on the link scale
    SCORE_PEARSON = 8,               // Pearson residual on the original scale
    SCORE_MQL_XBPRED = 9,
    SCORE_MQL_XBSTDERROR = 10,
    SCORE_MQL_MEANPRED = 11,
    SCORE_MQL_CIMEAN_LOWER = 12,
    SCORE_MQL_CIMEAN_UPPER = 13,
    SCORE_MQL_RESID_LINK = 14,
    SCORE_MQL_RESID = 15,
    SCORE_MQL_PEARSON_LINK = 16,
    SCORE_MQL_PEARSON = 17,
    SCORE_PROBABILITIES = 18,        // predicted probabilities
    SCORE_MQL_PROBABILITIES = 20,
    SCORE_CONF_HIGHEST = 22,         // confidence: the highest probability
    SCORE_CONF_DIFFERENCE = 23,      // confidence: difference of the two highest probabilities
    SCORE_PROPENSITY = 24,
    SCORE_MQL_CONF_HIGHEST = 25,
    SCORE_MQL_CONF_DIFFERENCE = 26,
    SCORE_MQL_PROPENSITY = 27
};

// The texts the diagnostic displays print for a value ("AR1" ... "FAH1", "PL", "REPL", ...);
// "unrecognized" for a value outside the enumeration.
const char* DisplayText(CovarType value);
const char* DisplayText(ThetaEstType value);
const char* DisplayText(LinearApprType value);
const char* DisplayText(CovarParamType value);
const char* DisplayText(InitialValuesType value);
const char* DisplayText(DegreesFreedomType value);

} // namespace GLMMConst_800

#endif

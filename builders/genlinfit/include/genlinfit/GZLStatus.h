#ifndef GENLINFIT_GZLSTATUS_H
#define GENLINFIT_GZLSTATUS_H

// The status codes of the generalized linear model library, in its own range 130000 to 130098.
// Hosts and stored results rely on the numbers, so a code is never renumbered. The same code can
// be an error at one place and a warning at another (AkStatus carries the severity); the comment
// gives what the code means, not its severity. No other code of the range is used.

#include "statbase/core/AkStatus.h"

namespace GZLM_NAMESPACE_800 {
namespace GZLStatus {

constexpr long kNoError = 0;                            // success
constexpr long kNoValidTrainRecords = 130002;           // named only: no operation raises it
constexpr long kInvalidSettings = 130009;               // the settings fail their validity check
constexpr long kInvalidCatValue = 130010;               // named only: no operation raises it
constexpr long kNoValidRecords = 130011;                // no record, a first record too short, or no valid record
constexpr long kCantBuildModel = 130018;                // a data pass or an update could not produce its statistics
constexpr long kStepHalvingProblem = 130024;            // step-halvings exhausted without improving the log-likelihood
constexpr long kInitialValueFailed = 130025;            // the GEE initial parameter values could not be computed
constexpr long kModelNotBuilt = 130027;                 // scoring, export or output asked for before the model was built
constexpr long kDivideByZero = 130028;                  // named only: no operation reports it
constexpr long kGEFMatrixEmpty = 130030;                // the general estimable function matrix is empty
constexpr long kLMatrixEmpty = 130032;                  // the L matrix of a marginal means request is empty
constexpr long kOneCategCompareFactor = 130035;         // a marginal means comparison factor has one category
constexpr long kPolynShortMetric = 130036;              // a polynomial contrast metric shorter than the factor's levels
constexpr long kPolynLongMetric = 130037;               // a polynomial contrast metric longer than the factor's levels
constexpr long kInvalidContrastCateg = 130038;          // an invalid reference category of a contrast
constexpr long kInvalidEmmeansIndex = 130039;           // a marginal means request index out of range
constexpr long kInvalidEmmeansTestIndex = 130040;       // a marginal means test index out of range
constexpr long kOneCategCompareCombination = 130041;    // a marginal means comparison with a single combination
constexpr long kHiRefCatDifferent = 130042;             // raised by the marginal means tests
constexpr long kIncompleteCompareFactor = 130043;       // fewer observed combinations than levels of a compare factor
constexpr long kCompleteSeparation = 130044;            // complete separation of a binomial or multinomial model
constexpr long kQuasiCompleteSeparation = 130045;       // quasi-complete separation
constexpr long kNoScoreSettings = 130046;               // record scoring without valid score settings
constexpr long kInvalidScoreType = 130047;              // requested score types not valid for the model
constexpr long kScoringFailed = 130048;                 // a requested score value could not be computed
constexpr long kNoCovarianceMatrix = 130050;            // the inference has no parameter estimate covariance matrix
constexpr long kLoopIterLargeMaxIter = 130051;          // the iteration limit was reached without convergence
constexpr long kInvalidRecords = 130053;                // records fail the design checks and are skipped (datum 0: how many)
constexpr long kCasesWithSameSubjWS = 130054;           // GEE: two cases share subject and within-subject values
constexpr long kDegreeFreedomIsZero = 130056;           // residual degrees of freedom 0 when the scale is recomputed
constexpr long kDevianceChiSquareIsZero = 130057;       // the deviance is 0
constexpr long kPearsonChiSquareIsZero = 130058;        // the Pearson chi-square is 0
constexpr long kCorrFixedNumberMismatch = 130059;       // fixed working correlations not n(n-1)/2 for the largest group
constexpr long kCorrFixedNumberOutRange = 130060;       // a fixed working correlation below 0 or above 1
constexpr long kInvalidCovarianceMatrix = 130061;       // the PMML writer's covariance does not match the parameters
constexpr long kNoMetadataForVar = 130062;              // the PMML writer finds no field description for a variable
constexpr long kNoFactorCategs = 130063;                // the PMML writer finds no categories for a factor
constexpr long kDeviancePearsonConstLikelihoodMissing = 130064; // deviance, Pearson or the likelihood constant missing
constexpr long kLogLikelihoodCovarianceNotSucceed = 130065;     // raised by the second post-estimation pass
constexpr long kInitialParameterNumberInvalid = 130066; // the number of initial values does not fit the model
constexpr long kSingularHessian = 130069;               // the Hessian became singular
constexpr long kHessianNotPositiveDefinite = 130070;    // converged, but the final Hessian is not positive definite
constexpr long kInvalidRecordsForLinkFunction = 130072; // some records lie outside the link function's domain
constexpr long kAllInvalidRecordsForLinkFunction = 130073; // every record lies outside the link function's domain
constexpr long kScaleIsZero = 130074;                   // the estimated scale parameter is zero
constexpr long kPerfectFit = 130075;                    // the model fits perfectly
constexpr long kOmnibusStatNegative = 130076;           // the omnibus test statistic is negative
constexpr long kCasesWithDiffFW = 130077;               // GEE: one subject's cases have different frequency weights
constexpr long kCaseWithUnusedCategory = 130078;        // scoring: a category the model did not see
constexpr long kInvalidRecordsOverflow = 130079;        // infinite values in a covariate (data 0, 1: record number, variable),
                                                        // in the data pass statistics, or a fit that overflows
constexpr long kComputeInitialStepSize = 130080;        // profile likelihood: no initial estimates or step
constexpr long kScaleAndKBothMle = 130081;              // scale and negative binomial k both to be estimated
constexpr long kKIsZero = 130082;                       // the estimated negative binomial k is zero
constexpr long kLMatrixNotExist = 130083;               // the L matrix of an effect test does not exist
constexpr long kLRStatisticProblem = 130085;            // raised by likelihood-ratio and generalized score tests
constexpr long kNoValidLRTests = 130086;                // no likelihood-ratio effect test could be computed
constexpr long kNoValidPLCIStats = 130087;              // no profile-likelihood interval could be computed
constexpr long kLargeHessianConvergence = 130088;       // converged, Hessian criterion off, its measure above 1e-4
constexpr long kNewPass = 130089;                       // the record source could not start another pass
constexpr long kPostEstimation = 130090;                // a linear system of a post-estimation step not solved
constexpr long kOutputFileError = 130093;               // the PMML document could not be written
constexpr long kInternalError = 130094;                 // a matrix operation or an internal consistency check failed
constexpr long kAICCUndefined = 130095;                 // the corrected Akaike criterion's denominator is not positive
constexpr long kGEEExportNotSupported = 130096;         // a GEE model has no PMML export
constexpr long kInformationMatrixTooLarge = 130097;     // the design's information matrix would pass the memory
                                                        // allowed (data 0: parameters, 1: MB needed, 2: MB allowed)
constexpr long kFittedProbabilityZeroOrOne = 130098;    // a binomial fit's fitted probabilities reach 0 or 1 (within
                                                        // 10 machine epsilons): the data are separated and some
                                                        // estimates and standard errors tend to infinity

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace GZLStatus
} // namespace GZLM_NAMESPACE_800

#endif

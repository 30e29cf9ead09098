#ifndef GLMMFIT_GLMMSTATUS_H
#define GLMMFIT_GLMMSTATUS_H

// The status codes of the mixed-model library, in its own range 230001 to 230126. Hosts and
// stored results rely on the numbers, so a code is never renumbered. The comment gives what a
// code means, not its severity (AkStatus carries that).

#include "statbase/core/AkStatus.h"

namespace AkGLMM_800 {
namespace GLMMStatus {

constexpr long kNullPointer = 230001;                       // named only: no operation raises it
constexpr long kFixedUsesTarget = 230005;                   // a fixed term uses the target or the trials field
constexpr long kRandomUsesTarget = 230006;                  // a random term uses the target or the trials field
constexpr long kDuplicatedEffectInFixed = 230008;           // a fixed term given twice is dropped
// a subject or repeated-measures field is the target or trials
constexpr long kSubjectIsTarget = 230009;
// the offset used as subject, group or repeated-measures field
constexpr long kOffsetAsSubject = 230010;
constexpr long kDuplicatedVarInRepeatedSubjectAndMeasure = 230011; // a variable twice among the repeated variables
constexpr long kWeightAsSubject = 230012;                   // the analysis weight used as subject, group or measure
constexpr long kRepeatedMeasureAsSubjectInRandom = 230013;  // a repeated-measure variable is a random block's subject
constexpr long kRandomSubjectNotInRepeated = 230014;        // a random block's subject is not a repeated subject
constexpr long kNoSubjectInRepeated = 230015;               // the repeated block has no subject
constexpr long kDuplicatedEffectInRandoms = 230016;         // a random term given twice is dropped
constexpr long kNoEffectsInRandom = 230017;                 // a random block with neither intercept nor term
constexpr long kGroupInNominal = 230018;                    // group fields in a nominal multinomial model
constexpr long kUnmatchedDistributionAndLink = 230022;      // no distribution and link combination
constexpr long kInsufficientMemory = 230023;                // a matrix cannot be allocated
constexpr long kNoValidCase = 230024;                       // no training record or no valid record
constexpr long kDuplicatedRepeatedLevels = 230025;          // a repeated-measure level twice within one subject
constexpr long kDuplicatedRepeatedLevelForCaseWeight = 230026; // frequency weights above 1 with a non-ID repeated block
constexpr long kConstTargetBinomial = 230027;               // a binomial target without two values
// the records of a super-subject or repeated subject come back after another one's
constexpr long kRecordsNotGrouped = 230028;
constexpr long kIllegalDependentValInGammaOrIGauss = 230031; // records dropped for a gamma or inverse Gaussian model
// records dropped for a negative binomial or Poisson model
constexpr long kIllegalDependentValInNebinomialOrPoisson = 230032;
constexpr long kInvalidInitialValue = 230033;               // fewer user initial values than covariance parameters
constexpr long kIterationTerminatedButNoConv = 230036;      // the library's step halving did not converge
constexpr long kConvButHessianNotPositive = 230037;         // redundant covariance parameters at convergence
constexpr long kSingularHessian = 230038;                   // the covariance parameters' Hessian cannot be inverted
constexpr long kQuasiCompleteSeparation = 230043;           // translated only
constexpr long kInvalidCaseInLastIteration = 230046;        // records invalid for the link in the last iteration
constexpr long kEmptyGeneralEstFunction = 230047;           // translated only
constexpr long kFreqWeightInTerm = 230051;                  // the frequency weight used in a term or a structure
constexpr long kFixedUsesWeightOrOffset = 230052;           // a fixed term uses the analysis weight or the offset
constexpr long kRandomUsesWeightOrOffset = 230053;          // a random term uses the analysis weight or the offset
constexpr long kFieldTwiceInTerm = 230054;                  // a field named twice in one term
constexpr long kInternalError = 230055;                     // an internal inconsistency or an untranslated library code
constexpr long kFixedTableNotFilled = 230056;               // the fixed-parameter table cannot be filled
constexpr long kMultinomialNotCategorical = 230059;         // a multinomial distribution for a non-categorical target
constexpr long kDistributionNotForTarget = 230060;          // a distribution that does not suit the target's level
constexpr long kRegrWeightNotNumeric = 230064;              // a regression weight field that is not numeric
constexpr long kOffsetNotContinuous = 230066;               // an offset field that is not continuous
constexpr long kFreqWeightNotNumeric = 230068;              // a frequency weight field that is not numeric
constexpr long kEmmeansFieldInvalid = 230069;               // a marginal-means field unknown or continuous
constexpr long kEmmeansCovariateNotFixed = 230070;          // a marginal-means covariate not among the fixed covariates
constexpr long kNumericalFailure = 230072;                  // a numerical failure of the estimation
constexpr long kTrialsTargetNotContinuous = 230073;         // binomial with trials for a target that is not continuous
constexpr long kTooFewTargetCategories = 230074;            // a multinomial target with too few categories
constexpr long kGroupInRepeated = 230075;                   // a group for the repeated block
constexpr long kBadResidualCovType = 230076;                // the residual covariance type could not be used
constexpr long kRecordNotScored = 230080;                   // a record that cannot be scored
constexpr long kEmmeansTermError1 = 230081;                 // marginal-means term errors, 230081 to 230084
constexpr long kEmmeansTermError2 = 230082;
constexpr long kEmmeansTermError3 = 230083;
constexpr long kEmmeansTermError4 = 230084;
constexpr long kTargetNotCategory = 230085;                 // a target value that is not a category
constexpr long kNoValidCasesForSpecifiedLinkFunction = 230086; // every record invalid for the link function
constexpr long kOptimizerFailure = 230087;                  // the optimizer's code 504
constexpr long kTranslated230088 = 230088;                  // translated only
constexpr long kTranslated230089 = 230089;                  // translated only
constexpr long kDuplicateRandomBlock = 230090;              // a duplicate random block is dropped
constexpr long kDuplicateEmmeansTerm = 230091;              // a duplicate marginal-means term is dropped
constexpr long kPerfectFit = 230092;                        // perfect fit
constexpr long kContinuousNested = 230093;                  // a continuous field at a nested position of a term
constexpr long kIterationLimit = 230094;                    // iteration limit reached
// the random-effect covariance matrix G is not positive definite
constexpr long kGNotPositiveDefinite = 230095;
constexpr long kTranslated230096 = 230096;                  // translated only
constexpr long kTranslated230098 = 230098;                  // translated only
constexpr long kNumericalProblem = 230099;                  // numerical problem
constexpr long kOnlyIntercept = 230100;                     // the model has only the intercept
constexpr long kNoFixedEffects = 230101;                    // no fixed effects
constexpr long kNoFixedCoefficients = 230102;               // no fixed coefficients
constexpr long kRobustWithoutSubjects = 230103;             // robust covariance requested without super-subjects
constexpr long kRobustSEWithoutSubjects = 230104;           // as 230103, for robust standard errors
constexpr long kCovStructureChangedToID = 230105;           // a structure replaced by ID for a block of dimension 1
constexpr long kOneLevelCompareFactor = 230106;             // a factor to compare has one level only
constexpr long kNonEstimableMeans = 230107;                 // marginal means not estimable
constexpr long kMoreThan20Emmeans = 230108;                 // more than 20 marginal-means specifications; 20 kept
// a predictor with more values than the marginal means allow
constexpr long kPredictorTooManyValues = 230109;
constexpr long kRecordInvalidForLink = 230110;              // a record invalid for the link function
constexpr long kRecordsDroppedRegrWeight = 230111;          // records dropped with a regression weight set
constexpr long kRecordsDropped = 230112;                    // records dropped
constexpr long kInvalidEventsTrials = 230113;               // binomial records with invalid events or trials
constexpr long kHasSubjectNotUse = 230114;                  // a subject variable given and not used
// significance values of pairwise contrasts of marginal means
constexpr long kEmmeansPairwiseSig = 230115;
constexpr long kContinuousSubject = 230116;                 // a continuous subject field with no repeated subject
constexpr long kContinuousGroup = 230117;                   // a continuous group field
constexpr long kRecordInvalidForDistribution = 230118;      // a record invalid for the distribution
constexpr long kNoValidCasesForDistribution = 230119;       // every record invalid for the distribution
// too few records for the fixed and covariance parameters: the fit leaves no residual variation,
// so its likelihood and the covariance of its estimates cannot be computed (datum 0: the records
// used, datum 1: the fixed and covariance parameters they must outnumber)
constexpr long kTooFewRecordsForCovariance = 230120;
// the response has no variance about the fixed part: the scale is zero, so the likelihood and
// the covariance of the estimates cannot be computed (datum 0: the records used)
constexpr long kResponseWithoutVariance = 230121;
// records dropped for a frequency or regression weight that is zero, negative, missing, NaN or
// infinite (datum 0: how many)
constexpr long kRecordsDroppedForWeight = 230122;
// a random block's subject has one level in the records used, or a block without subjects has
// factors of one level: the block's variance cannot be told from the residual, so the fit is
// refused (datum 0: the records used, datum 1: the block's position among the random blocks;
// text parameter: the block's subject fields, or without subjects its factor fields, joined by "*")
constexpr long kOneSubjectLevel = 230123;
// a setting names a field the variable list does not hold (text parameter: the name)
constexpr long kUnknownField = 230124;
// a node of the settings holds a key the generator does not read there, a misspelt key, say
// (text parameters: the key, then the key of the node, which the top level has not)
constexpr long kUnknownSetting = 230125;
// a keyword key of the settings holds a text that is none of its keywords, a misspelt method,
// say (text parameters: the text, the key, then the key of its node, which the top level has not)
constexpr long kUnknownKeyword = 230126;

// Codes of other ranges that the library raises itself and passes on with their meaning.
constexpr long kSourceCannotRestart = 2;                    // a record source that cannot start another pass
constexpr long kModelNotBuilt = 6;                          // results asked for before the model was built
constexpr long kBadOutputStream = 2;                        // an output stream in a failed state

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace GLMMStatus
} // namespace AkGLMM_800

#endif

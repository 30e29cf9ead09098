#ifndef AUTOLINFIT_ALMSTATUS_H
#define AUTOLINFIT_ALMSTATUS_H

// The status codes of automatic linear modeling, in its own range 250001 to 250069. Hosts and
// stored results rely on the numbers, so a code is never renumbered. The comment gives what a
// code means, not its severity (AkStatus carries that). The shared codes the library also
// answers (1, 3, 6, 109, 301, 302, 307, 315, 333) are named at the end.

#include "statbase/core/AkStatus.h"

namespace AkALM_820 {
namespace ALMStatus {

constexpr long kNullPointer = 250001;                // named only: no operation raises it
constexpr long kUnusedVariables = 250002;            // named only: no operation raises it
constexpr long kUnknownField = 250003;               // a settings key names a field the dictionary lacks
constexpr long kCategoricalTarget = 250004;          // the target is categorical
constexpr long kTargetAmongPredictors = 250005;      // the target is also a predictor
constexpr long kNoPredictorsNoIntercept = 250006;    // no predictor and no intercept
constexpr long kRegrWeightNotContinuous = 250007;    // the regression weight field is not continuous
constexpr long kFreqWeightNotWeightField = 250008;   // the frequency weight field is not a weight field
constexpr long kWeightIsTarget = 250009;             // a weight field is the target, or the target is a weight
constexpr long kWeightAmongPredictors = 250010;      // a weight field is also a predictor
constexpr long kToleranceOutOfRange = 250011;        // "EffectEntryTolerance" outside [1e-11, 1]
constexpr long kPInNotBelowPOut = 250012;            // the probability to enter is not below the one to remove
constexpr long kNoMetadata = 250013;                 // a variable has no metadata for the PMML document
constexpr long kInvalidFactorCategories = 250014;    // a factor without valid category values
constexpr long kNoTargetRole = 250015;               // no field has the target role
constexpr long kFreqWeightNotDictionaryWeight = 250016; // the frequency weight is not the dictionary's weight
constexpr long kAllPredictorsConstant = 250018;      // every predictor is constant
constexpr long kNoValidCases = 250019;               // no valid record in a source
constexpr long kTestSourceFailed = 250020;           // no test source, or it cannot start a pass
constexpr long kConstantTarget = 250021;             // a continuous target with equal minimum and maximum
constexpr long kOneRecord = 250022;                  // the dictionary counts exactly one record
constexpr long kDataPassFailed = 250023;             // a source claimed a record but returned none
constexpr long kScoringFailed = 250024;              // named only: no operation raises it
constexpr long kMaxStepsReached = 250025;            // selection stopped at the maximum number of steps
constexpr long kMoreParamsThanCases = 250026;        // named only: no operation raises it
constexpr long kNotAllEffectsEntered = 250027;       // method none could not enter every effect
constexpr long kMaxEffectsReached = 250028;          // selection stopped at the maximum number of effects
constexpr long kPerfectFit = 250029;                 // the model fits the records exactly
constexpr long kNoCooksOutlier = 250030;             // no record beyond the Cook's distance threshold
constexpr long kTooManyEffectsForSubsets = 250031;   // the hybrid's stepwise phase kept too many effects
constexpr long kAllEffectsDependent = 250032;        // named only: no operation raises it
constexpr long kInternalError = 250033;              // an internal inconsistency
constexpr long kInsufficientMemory = 250034;         // named only: no operation raises it
constexpr long kMethodBeforeModel = 250035;          // a method that needs the model (its scorer) before it exists
constexpr long kCovarianceWrongSize = 250036;        // the covariance matrix for the PMML document has a wrong size
constexpr long kRecordIdsUnavailable = 250038;       // the record source cannot give record identifiers
constexpr long kOutputFileError = 250039;            // an output stream that cannot be written
constexpr long kSubsetSearchCancelled = 250040;      // a best-subsets task saw a cancellation
constexpr long kDuplicatePredictors = 250041;        // predictors named more than once
constexpr long kConstantPredictorsRemoved = 250042;  // constant predictors were left out
constexpr long kNoEffectSelected = 250043;           // the selection kept no effect
// "VarSelectionMethod" not a known text (text parameters: the text, then the key)
constexpr long kInvalidSelectionMethod = 250044;
// the criterion text is not a known one (text parameters: the text, then the key)
constexpr long kInvalidCriterion = 250045;
constexpr long kInvalidPIn = 250046;                 // "PIn" outside (0, 1)
constexpr long kInvalidPOut = 250047;                // "POut" outside (0, 1)
constexpr long kInvalidMaxSteps = 250048;            // "MaxSteps" below 1
constexpr long kInvalidMaxEffects = 250049;          // "MaxEffects" below 1
constexpr long kInvalidMaxEffectsForSubsets = 250050; // "MaxEffectsForAllPossibleSubset" outside 1 to 62
constexpr long kInvalidTopN = 250051;                // "NumOfTopN" outside 1 to 100
constexpr long kInvalidThreadCount = 250052;         // "NumOfThreads" outside 1 to 100
constexpr long kInvalidConfidenceLevel = 250053;     // "CIn" outside (0, 100)
constexpr long kRecordsExcluded = 250054;            // records were left out of the build
constexpr long kRecordIdIsTarget = 250055;           // the record identifier is the target
constexpr long kRecordIdAmongPredictors = 250056;    // the record identifier is also a predictor
constexpr long kWeightIsRecordId = 250057;           // a weight field is the record identifier
constexpr long kNotAllEffectsSelected = 250058;      // best subsets deferred an effect that could not enter
constexpr long kRegModelNotRequested = 250059;       // a RegressionModel document the settings do not ask for
constexpr long kNoRegModelElement = 250060;          // no root or no RegressionModel element
constexpr long kNoRegModelTarget = 250061;           // no target field for the RegressionModel
constexpr long kNoExtensionElement = 250062;         // no model element or no Extension element
constexpr long kNoMiningSchema = 250063;             // no MiningSchema element
constexpr long kNoModelStats = 250064;               // no ModelStats element
constexpr long kNoRegressionTable = 250065;          // no model element or no RegressionTable element
constexpr long kParameterCountMismatch = 250066;     // no parameters, or estimates and parameters differ in number
constexpr long kNumericPredictorFailed = 250067;     // writing a NumericPredictor failed
constexpr long kCategoricalPredictorFailed = 250068; // writing a CategoricalPredictor failed
// a key of the settings tree that is none of the vocabulary's keys, a misspelt key, say (text
// parameter: the key)
constexpr long kUnknownSetting = 250069;

// Shared codes the library answers with the meaning they have everywhere in the suite.
constexpr long kCancelled = 1;                       // the cancel information reported a cancel
constexpr long kOutOfMemory = 3;                     // a buffer or matrix cannot be allocated
constexpr long kModelNotBuilt = 6;                   // scoring or export before the model is built
constexpr long kRoleRefused = 109;                   // the regression settings refused a role assignment
constexpr long kNoDependent = 301;                   // the settings name no dependent
constexpr long kEmptyModel = 302;                    // neither an intercept nor a model effect
constexpr long kSourceCannotStart = 307;             // the training source cannot start a pass
constexpr long kShortRecord = 315;                   // a record with fewer values than there are variables
constexpr long kUnscorableRecord = 333;              // a record the model cannot score (unknown level, missing value)

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace ALMStatus
} // namespace AkALM_820

#endif

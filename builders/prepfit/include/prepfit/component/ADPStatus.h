#ifndef PREPFIT_ADPSTATUS_H
#define PREPFIT_ADPSTATUS_H

// The status codes of automatic data preparation, in its own range 210001 to 210116, and the
// shared codes it answers. Hosts rely on the numbers, so a code is never renumbered. The comment
// gives what a code means; the severity it is raised with is the one given after the colon
// (AkStatus carries it). Codes of the range that are not named here are never raised.

#include "statbase/core/AkStatus.h"

namespace AkADP_8_0_0 {
namespace ADPStatus {

// Shared codes, with the meaning they have everywhere in the suite.
constexpr long kCancelled = 1;                     // error: the host cancelled the build
constexpr long kCreateAlgorithmFailed = 3;         // error: creating the algorithm object failed
constexpr long kModelNotBuilt = 6;                 // error: export asked for before the model was built

// Errors.
constexpr long kNoRecords = 210001;                // no record to read, or an empty field list when operations run
constexpr long kNoRecordSource = 210003;           // no raw-record source was given to BuildModel
constexpr long kWrongOperation = 210005;           // an operation given to a handler of another step or action, or without a rule class
constexpr long kMissingItem = 210006;              // statistics, a transform rule, a referenced field or a feature or target entry is absent
constexpr long kWrongClass = 210007;               // statistics, a transform rule or a variable of another class than the step requires
constexpr long kUnusableValueType = 210010;        // a value of a type the statistic cannot use
constexpr long kUnivariateStatsUnfit = 210011;     // univariate statistics missing or unfit; bivariate statistics of a target; outlier statistics missing
constexpr long kAllTargetsExcluded = 210012;       // check point: every target field has been excluded
constexpr long kNoInputLeft = 210013;              // check point: no input field is left
constexpr long kStatisticMismatch = 210014;        // levels or statistics types unfit; an empty Box-Cox range or a step not positive; a table index out of range
constexpr long kComputationFailed = 210015;        // a distribution function or test answered the missing value; a category absent while merging
constexpr long kPairwiseStatsUnfit = 210016;       // pairwise statistics absent or unfit, or a field to exclude that is not a valid feature
constexpr long kValueOutOfRange = 210017;          // a value outside the bins or categories, a p-value outside 0 to 1, and the like
constexpr long kInvalidRecastThresholds = 210030;  // recast thresholds not in the order 0 < scale-to-ordinal < ordinal-to-scale
constexpr long kInvalidMinMaxRange = 210031;       // min-max rescaling: maximum not above minimum
constexpr long kNotPositive = 210032;              // outlier cutoff, target SD or z-score SD not above 0
constexpr long kInvalidPValue = 210033;            // a p-value setting not above 0 or above 1
constexpr long kInvalidAnalysisWeight = 210034;    // the analysis-weight field is not in the dictionary or is a text field
constexpr long kNoReplacementValue = 210040;       // a missing-value rule without a replacement value
constexpr long kInvalidStepSummary = 210041;       // step summary: a step outside 0 to 10, an action above 50, or a rule deriving nothing
constexpr long kFieldSummaryIndex = 210042;        // field summary asked for an index beyond the field list
constexpr long kNoOrderedValues = 210043;          // a reorder rule without ordered values
constexpr long kBlankInName = 210047;              // a name extension or root name contains a blank
// error: a key of the settings tree that is none of the vocabulary's keys, a misspelt key, say
// (text parameter: the key)
constexpr long kUnknownSetting = 210048;

// Warnings.
constexpr long kNoNominalTargetToReorder = 210100;      // target reordering asked for, but no valid nominal target
constexpr long kNoContTargetToRescale = 210101;         // target rescaling asked for, but no valid continuous target
constexpr long kNoContFeatureToRescale = 210102;        // rescaling asked for, but no valid continuous feature
constexpr long kNoCatTargetForBinning = 210103;         // supervised binning without a valid categorical target
constexpr long kNoContFeatureForBinning = 210104;       // supervised binning, but no valid continuous feature
constexpr long kNoTargetForSelection = 210105;          // feature selection without a valid target
constexpr long kNoCatFeatureForSelection = 210106;      // selection against a non-continuous target, but no valid categorical feature
constexpr long kNoContFeatureForSelection = 210107;     // selection against a continuous target, but no valid continuous feature
constexpr long kNoContFeatureForConstruction = 210108;  // feature construction, but no valid continuous feature
constexpr long kNoNominalFeatureToReorder = 210109;     // reordering of nominal features, but no valid nominal feature
constexpr long kNoTargetForMerging = 210110;            // supervised merging without a valid target
constexpr long kNoCatFeatureForMerging = 210111;        // supervised merging, but no valid categorical feature
constexpr long kNoCatFeatureForUnsupervised = 210112;   // unsupervised merging, but no valid categorical feature
constexpr long kNoValidFieldLeft = 210113;              // no valid field is left after the build
constexpr long kUnsupervisedWithTarget = 210115;        // unsupervised merging asked for although a valid target exists
constexpr long kDefaultNameExtension = 210116;          // a name extension was absent or empty; its default was applied
// records dropped for a frequency or analysis weight that is zero, negative, missing, NaN or
// infinite (datum 0: how many)
constexpr long kRecordsDroppedForWeight = 210117;

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace ADPStatus
} // namespace AkADP_8_0_0

#endif

#ifndef TREECOMMON_TREESTATUSCODES_H
#define TREECOMMON_TREESTATUSCODES_H

// The status codes of the tree family (AkTree_800::AkStatus). 0 is success and 1 a
// cancellation; the family's own codes run from 10001 to 10036.
namespace AkTree_800 {
namespace TreeStatusCodes {

constexpr long kOk = 0;
constexpr long kCancelled = 1;                   // the host or a failure stopped the work
constexpr long kFirstTreeCode = 10001;
constexpr long kNoTree = 10001;                  // an operation needs the root, which does not exist
constexpr long kNoTestSample = 10002;            // no test records, or they cannot start a pass
constexpr long kAlreadyDone = 10003;             // Init twice, CreateRoot with a root present
constexpr long kInvalidArgument = 10004;         // unusable settings, a foreign node, a bad list
constexpr long kEmptyRoot = 10005;               // the root holds no usable record
constexpr long kClassesAdjusted = 10006;         // target classes, costs, priors or scores corrected
constexpr long kTooManyClasses = 10007;          // more target classes than the grower accepts
constexpr long kNoSpread = 10008;                // one target class, or a target without spread
constexpr long kGainsNoTree = 10009;             // a gains table asked of a tree without nodes
constexpr long kGainsBadRevenue = 10010;         // revenue or expense of a class unusable
constexpr long kRuleNotValid = 10011;            // a given split rule does not fit the node
constexpr long kGainsBadSortKey = 10012;         // a gains sort key of a sample without data
constexpr long kRuleCutOutOfRange = 10013;       // a given split rule routes every record alike
constexpr long kWrongValidationType = 10014;     // statistics of another validation type
constexpr long kNothingGrown = 10015;            // no leaf could be split
constexpr long kStatus10016 = 10016;             // reserved
constexpr long kSettingsRefused = 10017;         // settings could not be created
constexpr long kNodeHasChildren = 10018;         // a split asked of a node that has children
constexpr long kStatus10019 = 10019;             // reserved
constexpr long kCrossValidationNotAsked = 10020; // cross-validation without validation type 2
constexpr long kCrossValidationForced = 10021;   // forced splits or unfinished leaves
constexpr long kFewerCasesThanFolds = 10022;     // fewer root cases than folds
constexpr long kStatus10023 = 10023;             // reserved
constexpr long kGainsBadTarget = 10024;          // a gains request the target does not allow
constexpr long kNotSiblings = 10025;             // reordered nodes are not one parent's children
constexpr long kNotPruned = 10026;               // the grower does not prune (warning)
constexpr long kRootCancelledBefore = 10027;     // an earlier root creation was cancelled
constexpr long kAlteredPriorsFailed = 10028;     // altered priors asked but not computable
constexpr long kRootFailedBefore = 10029;        // an earlier root creation failed
constexpr long kTestStatisticsStale = 10030;     // test records exhausted, statistics not current
constexpr long kCacheFailure = 10031;            // the data cache failed (or an escaped exception)
constexpr long kTempFileFailure = 10032;         // a temporary file could not be opened
constexpr long kPriorsAdjusted = 10033;          // custom priors adjusted or replaced
constexpr long kGrownWithWarning = 10034;        // grown, with a warning
constexpr long kWeightOverflow = 10035;          // the weighted total of the records is not finite
constexpr long kRecordsDroppedForWeight = 10036; // root grown; records with a weight 0, below 0, NaN or
                                                 // infinite left out (warning; the grower counts them)
constexpr long kLastTreeCode = 10036;

// A short English text of a code, for diagnostics; "" for codes outside the family.
const char* StatusText(long code);

} // namespace TreeStatusCodes
} // namespace AkTree_800

#endif

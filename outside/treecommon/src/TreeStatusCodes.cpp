/*
 * Turns a status code into a fixed English text with one switch over the named constants. The
 * texts are string literals, so the returned pointer stays valid for the whole run and the caller
 * must not free it. The result is never null, so it can go straight into a message.
 */
#include "treecommon/TreeStatusCodes.h"

namespace AkTree_800 {
namespace TreeStatusCodes {

const char* StatusText(long code) {
    switch (code) {
    // Codes 0 and 1 lie outside the range 10001 to 10036 but have texts as well.
    case kOk: return "Success";
    case kCancelled: return "Cancelled";
    case kNoTree: return "There is no tree";
    case kNoTestSample: return "There is no test sample";
    case kAlreadyDone: return "Already done";
    case kInvalidArgument: return "Invalid argument";
    case kEmptyRoot: return "The root node holds no records";
    case kClassesAdjusted: return "Target classes or costs were adjusted";
    case kTooManyClasses: return "Too many target classes";
    case kNoSpread: return "The target has one class or no spread";
    case kGainsNoTree: return "No tree for a gains table";
    case kGainsBadRevenue: return "Revenue or expense not usable";
    case kRuleNotValid: return "The split rule is not valid for the node";
    case kGainsBadSortKey: return "The gains sort key has no data";
    case kRuleCutOutOfRange: return "The split rule sends every record to one child";
    case kWrongValidationType: return "Statistics of another validation type";
    case kNothingGrown: return "Nothing could be grown";
    case kSettingsRefused: return "Settings could not be created";
    case kNodeHasChildren: return "The node already has children";
    case kCrossValidationNotAsked: return "Cross-validation was not requested";
    case kCrossValidationForced: return "Cross-validation of a tree with forced splits";
    case kFewerCasesThanFolds: return "Fewer cases than folds";
    case kGainsBadTarget: return "Gains request not valid for the target";
    case kNotSiblings: return "The nodes are not the children of one parent";
    case kNotPruned: return "The tree is not pruned";
    case kRootCancelledBefore: return "Root creation was cancelled before";
    case kAlteredPriorsFailed: return "Altered priors cannot be computed";
    case kRootFailedBefore: return "Root creation failed before";
    case kTestStatisticsStale: return "Test statistics are not current";
    case kCacheFailure: return "The data cache failed";
    case kTempFileFailure: return "A temporary file could not be opened";
    case kPriorsAdjusted: return "Priors were adjusted";
    case kGrownWithWarning: return "Grown with a warning";
    case kWeightOverflow: return "The weighted total of the records is too large";
    case kRecordsDroppedForWeight: return "Records with an unusable weight were left out";
    // The reserved codes 10016, 10019 and 10023 have no case and end here like unknown ones: 10016
    // gives "" although it lies between kFirstTreeCode and kLastTreeCode. A new code needs a case
    // above. The loop in the status test notices a forgotten one only if kLastTreeCode has been
    // moved up to include it.
    default: return "";
    }
}

} // namespace TreeStatusCodes
} // namespace AkTree_800

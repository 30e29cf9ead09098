#ifndef RULEEVAL_RULESETMODELMSGTAGS_H
#define RULEEVAL_RULESETMODELMSGTAGS_H

// Message texts of the rule set plug-in. The translator's checks report through the scoring
// core's numbered messages; these texts are kept for callers that name the same conditions.

namespace AkVelmoraScore_820 {
namespace RuleSetModelMsgTags {

constexpr char E_INVALID_USAGETYPE[] = "Invalid usageType!";
constexpr char E_REQUIRED_FUNCTIONNAME[] = "functionName is required";
constexpr char E_INVALID_RULESETMODEL[] = "Invalid a ruleset model";
constexpr char E_INVALID_PREDICTORFIELD[] = "Invalid predictor field";
constexpr char E_INVALID_TARGETFIELD[] = "Invalid target field";
constexpr char E_REQUIRED_SELECTMETHOD[] = "RuleSelectionMethod is required";
constexpr char E_SUPPORT_SELECTMETHOD[] = "Only firstHit is supported by RuleSetModel of DecisionList exported";

} // namespace RuleSetModelMsgTags
} // namespace AkVelmoraScore_820

#endif

/*
 * Keeps the target and the fired rules' IDs; value percentages are refused and answered with -1,
 * and the first ID is empty when nothing fired.
 */
#include "ruleeval/RuleSetResult.h"

namespace AkVelmoraScore_820 {

RuleSetResult::RuleSetResult(const ScoreDictVar* target) : fpTarget(target) {}

bool RuleSetResult::AddValuePercent(ScoreValue*, double) { return false; }

double RuleSetResult::GetPercent(const ScoreValue*) const { return -1.0; }

std::string RuleSetResult::GetFirstRuleID() const { return fvFiredIDs.empty() ? std::string() : fvFiredIDs.front(); }

} // namespace AkVelmoraScore_820

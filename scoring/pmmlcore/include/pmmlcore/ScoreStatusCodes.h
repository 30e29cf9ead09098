#ifndef PMMLCORE_SCORESTATUSCODES_H
#define PMMLCORE_SCORESTATUSCODES_H

// The status codes of the scoring core (the scoring-status range 90000 to 90038 that models
// return from GetScore). Stored results and the message table rely on the numbers: a code is
// never renumbered.

#include "pmmlcore/AkScoreStatus.h"

namespace AkVelmoraScore_820 {
namespace ScoreStatus {

constexpr long kRuleNotAllowed = 90000;         // a combination rule that the model's kind does not allow (an ensemble's rule)
constexpr long kMissingInputValue = 90021;      // an input whose value is missing and has no usable replacement (a value was found)
constexpr long kNoMissingValueFallback = 90027; // a record that cannot be scored and a target with nothing to fall back on (no priors, no default value, no target)
constexpr long kInvalidRecord = 90029;          // a null record, or a missing input that the missing-value policy does not replace
constexpr long kNoPredictedCategory = 90038;    // no category can be predicted: a model without output categories, or a most probable category without a text

inline AkScore::AkStatus Error(long code) { return AkScore::AkStatus(code, false); }
inline AkScore::AkStatus Warning(long code) { return AkScore::AkStatus(code, true); }

} // namespace ScoreStatus
} // namespace AkVelmoraScore_820

#endif

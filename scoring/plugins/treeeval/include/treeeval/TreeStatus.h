#ifndef TREEEVAL_TREESTATUS_H
#define TREEEVAL_TREESTATUS_H

// The status codes that the tree model returns from GetScore. They lie in the scoring-status
// range of the scoring core; stored results rely on the numbers, which never change.

#include "pmmlcore/AkScoreStatus.h"
#include "pmmlcore/ScoreStatusCodes.h"

namespace AkVelmoraScore_820 {
namespace TreeStatus {

constexpr long kNoPrediction = ScoreStatus::kNoMissingValueFallback; // 90027: a walk, a vote or a cost choice that ends without a prediction
constexpr long kInvalidRecord = ScoreStatus::kInvalidRecord;         // 90029: no record to score

inline AkScore::AkStatus Error(long code) { return AkScore::AkStatus(code, false); }

} // namespace TreeStatus
} // namespace AkVelmoraScore_820

#endif

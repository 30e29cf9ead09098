#ifndef GENREGEVAL_GENREGSTATUS_H
#define GENREGEVAL_GENREGSTATUS_H

// The status codes that the general regression models return from GetScore. They lie in the
// scoring-status range of the scoring core; stored results rely on the numbers, which never
// change.

#include "pmmlcore/AkScoreStatus.h"
#include "pmmlcore/ScoreStatusCodes.h"

namespace AkVelmoraScore_820 {
namespace GenRegStatus {

constexpr long kReferenceCategoryUnknown = 90015; // a binary logistic model's reference category is not a target category
constexpr long kNoContrastRow = 90017;            // a factor level without a row in its contrast matrix
constexpr long kBinaryCategoryMissing = 90028;    // a binary target of a single category whose mean (probability) predicts the category it lacks
constexpr long kInvalidRecord = ScoreStatus::kInvalidRecord; // 90029: a null record, or a predictor that fails its check and is not replaced

inline AkScore::AkStatus Error(long code) { return AkScore::AkStatus(code, false); }

} // namespace GenRegStatus
} // namespace AkVelmoraScore_820

#endif

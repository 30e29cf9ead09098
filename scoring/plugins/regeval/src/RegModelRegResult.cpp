/*
 * Copies, assigns and frees a regression result that owns its predicted value and clones it on
 * copy, while the target is shared by pointer.
 */
#include "regeval/RegModelRegResult.h"

namespace AkVelmoraScore_820 {

RegModelRegResult::RegModelRegResult(const RegModelRegResult& other)
    : ScoreRegResult(other), fpTarget(other.fpTarget),
      fpPrediction(other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr), fStdDev(other.fStdDev) {}

RegModelRegResult& RegModelRegResult::operator=(const RegModelRegResult& other) {
    if (this == &other) return *this;
    SetPrediction(other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr);
    fpTarget = other.fpTarget;
    fStdDev = other.fStdDev;
    return *this;
}

RegModelRegResult::~RegModelRegResult() { delete fpPrediction; }

// Takes ownership of value; null clears the prediction, and passing the pointer already held keeps
// it alive.
void RegModelRegResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

} // namespace AkVelmoraScore_820

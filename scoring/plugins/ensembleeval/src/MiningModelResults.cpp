/*
 * Result objects that own their values: each deletes its prediction when it is replaced or when
 * the result dies, and the classification form also deletes its category keys.
 */
#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

MiningClsResult::~MiningClsResult() {
    for (ValuePercent& pair : fValuePercents) delete pair.first;
    delete fPrediction;
}

// Takes ownership; setting the pointer already held must not delete it.
void MiningClsResult::SetPrediction(ScoreValue* value) {
    if (value != fPrediction) delete fPrediction;
    fPrediction = value;
}

bool MiningClsResult::AddValuePercent(ScoreValue* value, double percent) {
    fValuePercents.emplace_back(value, percent);
    return true;
}

// Gives -1.0 when the value is null or not listed; among duplicates the last pair wins.
double MiningClsResult::GetPercent(const ScoreValue* value) const {
    double percent = -1.0;
    if (value == nullptr) return percent;
    for (const ValuePercent& pair : fValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) percent = pair.second;
    }
    return percent;
}

bool MiningClsResult::SetPercent(const ScoreValue* value, double percent, std::size_t hint) {
    const std::ptrdiff_t i = FindPercentPair(fValuePercents, value, hint);
    if (i < 0) return false;
    fValuePercents[static_cast<std::size_t>(i)].second = percent;
    return true;
}

// Starting with a system-missing number lets later scores update the prediction in place.
MiningRegResult::MiningRegResult(const ScoreDictVar* target)
    : fTarget(target), fPrediction(new NumericValue(NumericValue::gSysmisValue)) {}

MiningRegResult::~MiningRegResult() { delete fPrediction; }

void MiningRegResult::SetPrediction(ScoreValue* value) {
    if (value != fPrediction) delete fPrediction;
    fPrediction = value;
}

} // namespace AkVelmoraScore_820

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

MiningClsResult::~MiningClsResult() {
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
    delete fpPrediction;
}

void MiningClsResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

bool MiningClsResult::AddValuePercent(ScoreValue* value, double percent) {
    fvValuePercents.emplace_back(value, percent);
    return true;
}

double MiningClsResult::GetPercent(const ScoreValue* value) const {
    double percent = -1.0;
    if (value == nullptr) return percent;
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) percent = pair.second;
    }
    return percent;
}

bool MiningClsResult::SetPercent(const ScoreValue* value, double percent) {
    if (value == nullptr) return false;
    for (ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) {
            pair.second = percent;
            return true;
        }
    }
    return false;
}

MiningRegResult::MiningRegResult(const ScoreDictVar* target)
    : fpTarget(target), fpPrediction(new NumericValue(NumericValue::gSysmisValue)) {}

MiningRegResult::~MiningRegResult() { delete fpPrediction; }

void MiningRegResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

} // namespace AkVelmoraScore_820

#include "discrimeval/DAResult.h"

namespace AkVelmoraScore_820 {

namespace {

// The confidence a discriminant result answers: it has none.
constexpr double kNoConfidence = -1.0;
// The probability answered for a value that is no category of the result.
constexpr double kNoPercent = -1.0;

} // namespace

DAResult::DAResult(const ScoreDictVar* target) : fpTarget(target) {}

DAResult::~DAResult() {
    delete fpPrediction;
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
}

void DAResult::SetPrediction(ScoreValue* value) {
    if (value == fpPrediction) return;
    delete fpPrediction;
    fpPrediction = value;
}

void DAResult::SetConfidence(double /*confidence*/) {}

double DAResult::GetConfidence() const { return kNoConfidence; }

bool DAResult::AddValuePercent(ScoreValue* value, double percent) {
    fvValuePercents.emplace_back(value, percent);
    return true;
}

double DAResult::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return kNoPercent;
    double found = kNoPercent;
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) found = pair.second;
    }
    return found;
}

bool DAResult::SetPercent(const ScoreValue* value, double percent) {
    if (value == nullptr) return false;
    for (ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) {
            pair.second = percent;
            return true;
        }
    }
    return false;
}

} // namespace AkVelmoraScore_820

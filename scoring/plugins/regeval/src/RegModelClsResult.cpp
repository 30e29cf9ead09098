/*
 * Holds a classification result: a predicted value and a list of category values with their
 * percents, all owned through raw pointers. Copies clone these values, so two results do not free
 * the same one, while the target variable is only pointed to.
 */
#include "regeval/RegModelClsResult.h"

#include <cmath>

namespace AkVelmoraScore_820 {

RegModelClsResult::RegModelClsResult(const ScoreDictVar* target) : fpTarget(target) {}

RegModelClsResult::RegModelClsResult(const RegModelClsResult& other) : ScoreClsResult(other), fpTarget(other.fpTarget) {
    CopyFrom(other);
}

RegModelClsResult& RegModelClsResult::operator=(const RegModelClsResult& other) {
    if (this == &other) return *this;
    // Old values go first, because CopyFrom overwrites the prediction pointer and appends to the
    // list without freeing anything.
    delete fpPrediction;
    fpPrediction = nullptr;
    RemoveValuePercent();
    fpTarget = other.fpTarget;
    CopyFrom(other);
    return *this;
}

RegModelClsResult::~RegModelClsResult() {
    delete fpPrediction;
    RemoveValuePercent();
}

void RegModelClsResult::CopyFrom(const RegModelClsResult& other) {
    fpPrediction = other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr;
    fvValuePercents.reserve(other.fvValuePercents.size());
    for (const ValuePercent& pair : other.fvValuePercents) {
        fvValuePercents.emplace_back(pair.first != nullptr ? pair.first->Clone() : nullptr, pair.second);
    }
}

void RegModelClsResult::SetPrediction(ScoreValue* value) {
    // Setting the pointer already held must not free it.
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

bool RegModelClsResult::AddValuePercent(ScoreValue* value, double percent) {
    if (fpTarget == nullptr || value == nullptr || std::isnan(percent) || !fpTarget->IsValidValue(value) ||
        fpTarget->IsMissingValue(value)) {
        // The value is owned by this call even when refused, so the caller must not use or delete
        // it after false.
        delete value;
        return false;
    }
    fvValuePercents.emplace_back(value, percent);
    return true;
}

double RegModelClsResult::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return -1.0;
    for (const ValuePercent& pair : fvValuePercents) {
        // The first equal category wins; -1 marks a null or unlisted value.
        if (pair.first != nullptr && *pair.first == *value) return pair.second;
    }
    return -1.0;
}

void RegModelClsResult::RemoveValuePercent() {
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
    fvValuePercents.clear();
}

bool RegModelClsResult::SetPercentAt(size_t i, double percent) {
    if (i >= fvValuePercents.size()) return false;
    fvValuePercents[i].second = percent;
    return true;
}

} // namespace AkVelmoraScore_820

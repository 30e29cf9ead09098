/*
 * Holds one clustering outcome: an owned prediction value and a list of value and percent pairs.
 * The setters keep fpTextPrediction, a second pointer to the same object, in step with the
 * prediction, so its text can be rewritten in place. Acquire returns an existing result of this
 * kind or replaces another kind.
 */
#include "clustereval/ClusteringResult.h"

#include "pmmlcore/StringValue.h"

namespace AkVelmoraScore_820 {

ClusteringResult::~ClusteringResult() { delete fpPrediction; }

void ClusteringResult::SetPrediction(ScoreValue* value) {
    // Setting the pointer already held must not free it.
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
    fpTextPrediction = (value != nullptr && value->GetType() == ScoreValue::STRING) ? dynamic_cast<StringValue*>(value)
                                                                                    : nullptr;
}

bool ClusteringResult::AddValuePercent(ScoreValue* value, double percent) {
    fvValuePercents.emplace_back(value, percent);
    return true;
}

double ClusteringResult::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return -1.0;
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) return pair.second;
    }
    // -1.0 tells an unlisted value from a real 0 percent.
    return -1.0;
}

bool ClusteringResult::SetPercent(const ScoreValue* value, double percent, size_t hint) {
    const std::ptrdiff_t i = FindPercentPair(fvValuePercents, value, hint);
    if (i < 0) return false;
    fvValuePercents[static_cast<size_t>(i)].second = percent;
    return true;
}

void ClusteringResult::SetPredictionText(const std::string& text, const std::string& reserve) {
    if (fpTextPrediction == nullptr) {
        // Reached for a missing or non-string prediction; SetPrediction then sets the pointer
        // dereferenced below.
        auto* prediction = new StringValue(reserve.size() > text.size() ? reserve : text);
        SetPrediction(prediction);
    }
    fpTextPrediction->SetString(text);
}

ClusteringResult* ClusteringResult::Acquire(ScoreResult*& result, const ScoreDictVar* target) {
    if (result != nullptr && result->GetScoreResultType() == RT_CLUSTERING) {
        auto* reused = dynamic_cast<ClusteringResult*>(result);
        if (reused != nullptr) return reused;
    }
    delete result;
    auto* created = new ClusteringResult(target);
    result = created;
    return created;
}

} // namespace AkVelmoraScore_820

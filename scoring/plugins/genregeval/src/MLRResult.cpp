#include "genregeval/MLRResult.h"

#include "genregeval/NumericCategoryKey.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

MLRResult::MLRResult(const ScoreDictVar* target) : fpTarget(target) {}

MLRResult::MLRResult(const MLRResult& other) : ScoreClsResult(other) { CopyFrom(other); }

MLRResult& MLRResult::operator=(const MLRResult& other) {
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

MLRResult::~MLRResult() { Clear(); }

void MLRResult::Clear() {
    delete fpPrediction;
    fpPrediction = nullptr;
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
    fvValuePercents.clear();
}

void MLRResult::CopyFrom(const MLRResult& other) {
    fpTarget = other.fpTarget;
    fpPrediction = other.fpPrediction != nullptr ? other.fpPrediction->Clone() : nullptr;
    fvValuePercents.reserve(other.fvValuePercents.size());
    for (const ValuePercent& pair : other.fvValuePercents) {
        fvValuePercents.emplace_back(pair.first != nullptr ? pair.first->Clone() : nullptr, pair.second);
    }
}

void MLRResult::SetPrediction(ScoreValue* value) {
    if (value == fpPrediction) return;
    delete fpPrediction;
    fpPrediction = value;
}

void MLRResult::SetConfidence(double /*confidence*/) {}

double MLRResult::GetConfidence() const { return GetPercent(fpPrediction); }

bool MLRResult::AddValuePercent(ScoreValue* value, double percent) {
    if (value == nullptr) return false;
    if (fpTarget != nullptr && (!fpTarget->IsValidValue(value) || fpTarget->IsMissingValue(value))) {
        delete value;
        return false;
    }
    fvValuePercents.emplace_back(value, percent);
    return true;
}

double MLRResult::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return -1.0;
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) return pair.second;
    }
    return -1.0;
}

bool MLRResult::SetPercent(const std::string& text, double percent) {
    for (ValuePercent& pair : fvValuePercents) {
        if (pair.first == nullptr) continue;
        // Numbers are matched by the key their category is filed under: the six-digit text
        // would give 1000001 and 1000002 the same "1e+06".
        const bool match = pair.first->GetType() == ScoreValue::NUMERIC
                               ? NumericCategoryKey(pair.first->GetDouble()) == text
                               : pair.first->GetString() == text;
        if (match) {
            pair.second = percent;
            return true;
        }
    }
    return false;
}

void MLRResult::SetPredictedCategory(const std::string& key, bool created) {
    ScoreValue* prediction = created ? nullptr : fpPrediction;
    auto* number = prediction != nullptr && prediction->GetType() == ScoreValue::NUMERIC
                       ? dynamic_cast<NumericValue*>(prediction)
                       : nullptr;
    auto* text = prediction != nullptr && prediction->GetType() == ScoreValue::STRING
                     ? dynamic_cast<StringValue*>(prediction)
                     : nullptr;
    if (number != nullptr) {
        NumericValue read;
        read.FromString(key);
        number->SetDoubleValue(read.GetDouble());
    } else if (text != nullptr) {
        text->SetString(key);
    } else if (fpTarget != nullptr) {
        SetPrediction(fpTarget->ToMyValue(key));
    }
}

MLRResult* MLRResult::Acquire(ScoreResult*& result, const ScoreDictVar* target, bool& created) {
    created = false;
    if (result != nullptr && result->GetScoreResultType() == RT_MLR) {
        if (auto* reused = dynamic_cast<MLRResult*>(result)) return reused;
    }
    delete result;
    auto* fresh = new MLRResult(target);
    result = fresh;
    created = true;
    return fresh;
}

} // namespace AkVelmoraScore_820

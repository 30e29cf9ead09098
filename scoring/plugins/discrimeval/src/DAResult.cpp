/*
 * Holds the outcome of scoring a record: a predicted value and a list of category values with
 * their probabilities. The result is made to be reused from record to record. It keeps a second,
 * spare value beside the prediction and swaps the two when the prediction changes between a number
 * and a text, so both objects survive for later records. It owns both of them and the values in
 * the list.
 */
#include "discrimeval/DAResult.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <utility>

namespace AkVelmoraScore_820 {

namespace {

// The confidence a discriminant result answers: it has none.
constexpr double kNoConfidence = -1.0;
// The probability answered for a value that is no category of the result.
constexpr double kNoPercent = -1.0;

} // namespace

DAResult::DAResult(const ScoreDictVar* target) : fpTarget(target) {
    // A text target's result makes its missing number now, so that a later record with a
    // missing predictor allocates nothing.
    if (target != nullptr && target->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
        fpSparePrediction = new NumericValue(NumericValue::GetSysmisValue());
    }
}

DAResult::~DAResult() {
    delete fpPrediction;
    delete fpSparePrediction;
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
}

// Takes ownership of the value. Without the first test, passing the current prediction again would
// delete it and keep the dangling pointer.
void DAResult::SetPrediction(ScoreValue* value) {
    if (value == fpPrediction) return;
    delete fpPrediction;
    fpPrediction = value;
}

void DAResult::SetConfidence(double /*confidence*/) {}

double DAResult::GetConfidence() const { return kNoConfidence; }

// Takes ownership of the value and does not look for an equal one already listed.
bool DAResult::AddValuePercent(ScoreValue* value, double percent) {
    fvValuePercents.emplace_back(value, percent);
    return true;
}

// The whole list is searched, so among equal values the last one's probability is returned.
double DAResult::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return kNoPercent;
    double found = kNoPercent;
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr && *pair.first == *value) found = pair.second;
    }
    return found;
}

// Changes the probability of a listed value only; a value that is not found answers false and adds
// no pair.
bool DAResult::SetPercent(const ScoreValue* value, double percent, size_t hint) {
    const std::ptrdiff_t i = FindPercentPair(fvValuePercents, value, hint);
    if (i < 0) return false;
    fvValuePercents[static_cast<size_t>(i)].second = percent;
    return true;
}

NumericValue* DAResult::AsNumber(ScoreValue* value) {
    return value != nullptr && value->GetType() == ScoreValue::NUMERIC ? dynamic_cast<NumericValue*>(value) : nullptr;
}

StringValue* DAResult::AsText(ScoreValue* value) {
    return value != nullptr && value->GetType() == ScoreValue::STRING ? dynamic_cast<StringValue*>(value) : nullptr;
}

void DAResult::SwapWithSpare() { std::swap(fpPrediction, fpSparePrediction); }

// Afterwards the prediction is a number holding the system-missing value. If it was a text, that
// text object moves to the spare place, ready for the next category.
void DAResult::SetMissingPrediction() {
    if (AsNumber(fpPrediction) == nullptr) {
        if (AsNumber(fpSparePrediction) == nullptr) {
            delete fpSparePrediction;
            fpSparePrediction = new NumericValue(NumericValue::GetSysmisValue());
        }
        SwapWithSpare();
    }
    // Written without regard to a swap, since a number already in place still holds the last
    // record's category.
    AsNumber(fpPrediction)->SetDoubleValue(NumericValue::GetSysmisValue());
}

// Copies the content of the category, which stays the caller's. The category must be a number or a
// text, as any other kind would be handled as a text.
void DAResult::SetCategoryPrediction(const ScoreValue& category) {
    const bool numeric = category.GetType() == ScoreValue::NUMERIC;
    const auto sameKind = [numeric](ScoreValue* value) {
        return numeric ? AsNumber(value) != nullptr : AsText(value) != nullptr;
    };
    if (!sameKind(fpPrediction)) {
        if (!sameKind(fpSparePrediction)) {
            delete fpSparePrediction;
            // Needed only when neither slot has the right kind; later changes of kind find the
            // object in the spare place.
            fpSparePrediction = category.Clone();
        }
        SwapWithSpare();
    }
    if (numeric) {
        AsNumber(fpPrediction)->SetDoubleValue(category.GetDouble());
    } else {
        AsText(fpPrediction)->SetString(category.GetString());
    }
}

} // namespace AkVelmoraScore_820

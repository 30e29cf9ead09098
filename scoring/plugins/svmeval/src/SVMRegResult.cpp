/*
 * Holds the prediction for a regression target and owns it, starting with gSysmisValue.
 */
#include "svmeval/SVMRegResult.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

SVMRegResult::SVMRegResult(const ScoreDictVar* target)
    : fpTarget(target),
      fpPrediction(new NumericValue(NumericValue::gSysmisValue)),
      fLower(NumericValue::gSysmisValue),
      fUpper(NumericValue::gSysmisValue) {}

SVMRegResult::~SVMRegResult() { delete fpPrediction; }

// Takes ownership of value. A NumericValue replaces the held object; another type has its number
// copied and is deleted, and null gives gSysmisValue. Passing the held object again must change
// nothing, or it would be deleted while in use.
void SVMRegResult::SetPrediction(ScoreValue* value) {
    if (value == fpPrediction) return;
    if (auto* number = dynamic_cast<NumericValue*>(value)) {
        delete fpPrediction;
        fpPrediction = number;
        return;
    }
    fpPrediction->SetDoubleValue(value == nullptr ? NumericValue::gSysmisValue : value->GetDouble());
    delete value;
}

ScoreValue* SVMRegResult::GetPrediction() const { return fpPrediction; }

} // namespace AkVelmoraScore_820

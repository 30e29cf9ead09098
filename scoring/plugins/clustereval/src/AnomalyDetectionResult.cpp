/*
 * Owns the prediction value of a result and writes the anomaly index into it, reusing the number
 * object from case to case.
 */
#include "clustereval/AnomalyDetectionResult.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

AnomalyDetectionResult::~AnomalyDetectionResult() { delete fpPrediction; }

void AnomalyDetectionResult::SetPrediction(ScoreValue* value) {
    // Setting the same pointer again must not delete it.
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
    // A second, non-owning view of fpPrediction, so both must change together.
    fpNumericPrediction = (value != nullptr && value->GetType() == ScoreValue::NUMERIC) ? dynamic_cast<NumericValue*>(value)
                                                                                       : nullptr;
}

void AnomalyDetectionResult::SetAnomalyIndex(double index) {
    if (fpNumericPrediction == nullptr) {
        SetPrediction(new NumericValue(index));
        return;
    }
    fpNumericPrediction->SetDoubleValue(index);
}

} // namespace AkVelmoraScore_820

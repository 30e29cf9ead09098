#include "pmmlcore/TransformVar.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

// Placeholder until the Apply walk lands: every node gives the system-missing number.
const ScoreValue* TransformVar::Traverse(FunctionTree*, const ScoreCaseRecord*, const ScoreDictionary*,
                                         const ScoreDictionary*, int&) {
    fpWorkNumber->SetDoubleValue(NumericValue::GetSysmisValue());
    return fpWorkNumber;
}

double TransformVar::ApplyTransFunction(double, double, TransformFunction) const { return NumericValue::GetSysmisValue(); }

double TransformVar::ApplyAccumulateFunction(const std::vector<double>&, TransformFunction) const {
    return NumericValue::GetSysmisValue();
}

double TransformVar::ApplyDateTimeFunction(const ScoreValue*, double, TransformFunction) const {
    return NumericValue::GetSysmisValue();
}

bool TransformVar::HandleMissingAndInvalidOfApply(const std::vector<double>&, TransformFunction, ScoreValue*,
                                                  const ApplyNodeStats&, bool, bool) const {
    return false;
}

} // namespace AkVelmoraScore_820

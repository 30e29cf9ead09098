#include "pmmlcore/TransformVar.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

namespace AkVelmoraScore_820 {

// Placeholder until the evaluation lands.
ScoreValue* TransformVar::GetTransformedValue(const ScoreCaseRecord*, const ScoreDictionary*, const ScoreDictionary*) {
    if (fpResult == nullptr) fpResult = new NumericValue(NumericValue::GetSysmisValue());
    return fpResult;
}

const TransformationDictionary* TransformVar::AsTransformationDictionary(const ScoreDictionary* dictionary) {
    if (dictionary != fpSeenTransformDictionary) {
        fpSeenTransformDictionary = dictionary;
        fpTransformDictionary = dynamic_cast<const TransformationDictionary*>(dictionary);
    }
    return fpTransformDictionary;
}

} // namespace AkVelmoraScore_820

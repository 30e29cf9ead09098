// Placeholder until the normalisation readers land: every NormContinuous and NormDiscrete is
// refused.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmMessageIds.h"

#include "RaiseMessage.h"

namespace AkVelmoraScore_820 {

std::string PMMLTranslator::HandleNormContinuous(const DOMElement*, ScoreDictVar*, ScoreDictionary*,
                                                 ScoreDictionary*) {
    RaiseMessage(VlmMessageId::kUnsupportedValue, PMMLModelTags::XML_ELE_NORMCONTINUOUS, PMMLModelTags::XML_ATT_NAME);
}

std::string PMMLTranslator::HandleNormDiscrete(const DOMElement*, ScoreDictVar*, ScoreDictionary*, ScoreDictionary*) {
    RaiseMessage(VlmMessageId::kUnsupportedValue, PMMLModelTags::XML_ELE_NORMDISCRETE, PMMLModelTags::XML_ATT_NAME);
}

} // namespace AkVelmoraScore_820

// Placeholder until the Discretize reader lands: every Discretize is refused.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmMessageIds.h"

#include "RaiseMessage.h"

namespace AkVelmoraScore_820 {

std::string PMMLTranslator::HandleDiscritize(const DOMElement*, ScoreDictVar*, ScoreDictionary*, ScoreDictionary*) {
    RaiseMessage(VlmMessageId::kUnsupportedValue, PMMLModelTags::XML_ELE_DISCRETIZE, PMMLModelTags::XML_ATT_NAME);
}

ScoreValueRange* PMMLTranslator::HandleDiscretizeBinInterVal(const DOMElement*, int) { return nullptr; }

} // namespace AkVelmoraScore_820

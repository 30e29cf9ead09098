// Placeholder until the MapValues reader lands: every MapValues is refused.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmMessageIds.h"

#include "RaiseMessage.h"

namespace AkVelmoraScore_820 {

std::string PMMLTranslator::HandleMapValues(const DOMElement*, ScoreDictVar*, ScoreDictionary*, ScoreDictionary*) {
    RaiseMessage(VlmMessageId::kUnsupportedValue, PMMLModelTags::XML_ELE_MAPVALUES, PMMLModelTags::XML_ATT_NAME);
}

} // namespace AkVelmoraScore_820

// Placeholder until the Apply reader lands: every Apply is refused.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmMessageIds.h"

#include "RaiseMessage.h"

namespace AkVelmoraScore_820 {

FunctionTree* PMMLTranslator::HandleApply(const DOMElement*, const ScoreDictVar*, FunctionTree*,
                                          const ScoreDictionary*, const ScoreDictionary*) {
    RaiseMessage(VlmMessageId::kUnsupportedValue, PMMLModelTags::XML_ELE_APPLY, PMMLModelTags::XML_ATT_NAME);
}

void PMMLTranslator::VerifyApplyFunction(const std::vector<std::string>&, const std::vector<int>&,
                                         const ScoreDictionary*, const ScoreDictionary*,
                                         TransformationDictionary::TransformFunction,
                                         const std::vector<TransformationDictionary::TransformFunction>&,
                                         const ScoreDictVar*) {}

void PMMLTranslator::VerifyParentAndChildFunction(TransformationDictionary::TransformFunction,
                                                  TransformationDictionary::TransformFunction) {}

void PMMLTranslator::VerifyOneElem(TransformationDictionary::TransformFunction, bool, bool, const std::string&,
                                   const ScoreDictionary*, const ScoreDictionary*) {}

} // namespace AkVelmoraScore_820

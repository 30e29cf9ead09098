#include "treeeval/SkTreePMMLTranslator.h"

#include "treeeval/SkTreeTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace AkVelmoraScore_820 {

SkTreePMMLTranslator::SkTreePMMLTranslator() : PMMLTranslator("") {}

SkTreePMMLTranslator::~SkTreePMMLTranslator() = default;

ScoreModel* SkTreePMMLTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    CreateTranscoder(encoding);
    DOMNodeList* pmml = GetElementsByTagName(document, PMMLModelTags::XML_ELE_PMML);
    if (pmml == nullptr || pmml->getLength() == 0) {
        SkTreeTranslator treeTranslator;
        return treeTranslator.ParseFromTree(document, encoding);
    }
    RaiseMessage(VlmMessageId::kUnexpectedError);
}

} // namespace AkVelmoraScore_820

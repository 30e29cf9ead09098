#include "pmmlcore/MiningFieldUsage.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMElement.hpp>

namespace AkVelmoraScore_820 {

namespace {

constexpr const char* kPmml41UsageTypes[] = {"active", "predicted", "supplementary", "group",
                                             "order", "frequencyWeight", "analysisWeight"};

} // namespace

bool IsPmml41UsageType(const std::string& usage) {
    if (usage.empty()) return true;
    for (const char* known : kPmml41UsageTypes) {
        if (usage == known) return true;
    }
    return false;
}

void CheckUsageType(const std::string& usage, const std::string& version) {
    if (IsPmml41UsageType(usage)) return;
    if (IsVersionAbove41(version)) RaiseMessage(VlmMessageId::kUnsupportedValue, version, std::string("version"));
    RaiseMessage(VlmMessageId::kUnsupportedValue, usage, std::string("usageType"));
}

void CheckMiningFieldUsages(const XERCES_CPP_NAMESPACE::DOMElement* root) {
    if (root == nullptr) return;
    const std::string version = AkXML_820::ToUTF8(BaseTranslator::GetAttribute(root, PMMLModelTags::XML_ATT_VERSION));
    // One walk of the document: the library's list of descendants by tag name walks it again
    // for its length and keeps a table of every list asked of the document.
    for (const XERCES_CPP_NAMESPACE::DOMElement* field : AkXML_820::ElementsBelow(root, PMMLModelTags::XML_ELE_MININGFIELD)) {
        CheckUsageType(AkXML_820::ToUTF8(BaseTranslator::GetAttribute(field, PMMLModelTags::XML_ATT_MININGFIELD_USAGETYPE)),
                       version);
    }
}

} // namespace AkVelmoraScore_820

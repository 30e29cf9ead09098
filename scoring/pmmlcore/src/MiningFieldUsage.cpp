#include "pmmlcore/MiningFieldUsage.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

constexpr const char* kPmml41UsageTypes[] = {"active", "predicted", "supplementary", "group",
                                             "order", "frequencyWeight", "analysisWeight"};

// The leading whole number of text from position at (at moves past it); -1 without a digit.
long ReadWhole(const std::string& text, size_t& at) {
    long value = -1;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        const long digit = text[at] - '0';
        value = value < 0 ? digit : (value > 100000 ? value : value * 10 + digit);
        ++at;
    }
    return value;
}

} // namespace

bool IsPmml41UsageType(const std::string& usage) {
    if (usage.empty()) return true;
    for (const char* known : kPmml41UsageTypes) {
        if (usage == known) return true;
    }
    return false;
}

namespace {

// The major and minor numbers of a version text ("4.4.1": 4 and 4; "5": 5 and 0); false without
// a leading digit.
bool ReadVersion(const std::string& version, long& major, long& minor) {
    size_t at = 0;
    major = ReadWhole(version, at);
    minor = 0;
    if (major < 0) return false;
    if (at < version.size() && version[at] == '.') {
        ++at;
        minor = std::max(ReadWhole(version, at), 0L);
    }
    return true;
}

} // namespace

bool IsVersionAbove41(const std::string& version) {
    long major = 0, minor = 0;
    if (!ReadVersion(version, major, minor)) return false;
    return major > 4 || (major == 4 && minor > 1);
}

bool IsVersionAtLeast41(const std::string& version) {
    long major = 0, minor = 0;
    if (!ReadVersion(version, major, minor)) return false;
    return major > 4 || (major == 4 && minor >= 1);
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

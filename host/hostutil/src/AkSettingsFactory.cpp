#include "hostutil/AkSettingsFactory.h"

#include "hostutil/HostStatus.h"

#include "hostservices/XMLVocabulary.h"

#include <vector>

namespace AkCommon_820 {

namespace {

namespace XMLAttributes = TbCppHelperV1::XMLAttributes;
using TbCppHelperV1::XMLElement;
using TbCppHelperV1::XMLElementIterator;
namespace XMLElements = TbCppHelperV1::XMLElements;

// One parameter or attribute: false when it has no name.
bool ReadNamed(XMLElement& element, AkXML_820::AkSettings& out) {
    std::string name;
    if (!element.getAttribute(XMLAttributes::Name, name)) return false;
    std::string value;
    if (element.getAttribute(XMLAttributes::Value, value)) {
        out.AddNewSetting(name, value, std::string());
        return true;
    }
    const std::string kind = element.getFirstElement().getName();
    if (kind == XMLElements::StructuredValue) {
        XMLElement structured = element.getElement(XMLElements::StructuredValue);
        AkXML_820::AkSettings nested;
        AkSettingsFactory::ParseStructuredValues(structured, nested);
        out.AddNewSetting(name, nested, std::string());
    } else if (kind == XMLElements::ListValue) {
        XMLElement list = element.getElement(XMLElements::ListValue);
        AkSettingsFactory::ParseListValues(name, list, out);
    }
    return true;
}

} // namespace

int AkSettingsFactory::MakeModelSettings(TbCppHelperV1::XMLDocument& document, AkXML_820::AkSettings& out,
                                         int* /*error*/) {
    try {
        XMLElementIterator parameters = document.getElementsDirect(XMLElements::Parameter);
        while (parameters.hasMore()) {
            XMLElement parameter = parameters.next();
            if (!ReadNamed(parameter, out)) return AkTb_820::HostStatus::kDocumentUnreadable;
        }
    } catch (const TbCppHelperV1::XMLException&) {
        return AkTb_820::HostStatus::kDocumentUnreadable;
    }
    return 0;
}

void AkSettingsFactory::ParseStructuredValues(TbCppHelperV1::XMLElement& element, AkXML_820::AkSettings& out) {
    XMLElementIterator attributes = element.getElementsDirect(XMLElements::Attribute);
    while (attributes.hasMore()) {
        XMLElement attribute = attributes.next();
        ReadNamed(attribute, out);
    }
}

void AkSettingsFactory::ParseListValues(const std::string& name, TbCppHelperV1::XMLElement& list,
                                        AkXML_820::AkSettings& out) {
    std::vector<std::string> texts;
    XMLElementIterator values = list.getElementsDirect(XMLElements::Value);
    while (values.hasMore()) texts.push_back(values.next().getAttribute(XMLAttributes::Value));
    if (!texts.empty()) out.AddNewSetting(name, texts, std::string());

    std::vector<AkXML_820::AkSettings> nested;
    XMLElementIterator structured = list.getElementsDirect(XMLElements::StructuredValue);
    while (structured.hasMore()) {
        XMLElement element = structured.next();
        nested.emplace_back();
        ParseStructuredValues(element, nested.back());
    }
    if (!nested.empty()) out.AddNewSetting(name, nested, std::string());
}

} // namespace AkCommon_820

#include "hostutil/AkPeerParseXML.h"

#include "hostservices/XMLVocabulary.h"

#include <memory>

namespace AkTb_820 {

namespace E = TbCppHelperV1::XMLElements;
namespace A = TbCppHelperV1::XMLAttributes;

AkPeerParseXML::AkPeerParseXML() = default;
AkPeerParseXML::~AkPeerParseXML() = default;

AkPeerParseXML::Names AkPeerParseXML::InitFormatsXMLAtts() {
    return {A::Count, A::DefaultNumberFormat, A::DefaultDateFormat, A::DefaultTimeFormat, A::DefaultStringFormat};
}

AkPeerParseXML::Names AkPeerParseXML::InitFormatXMLAtts() { return {A::UseNamedFormat}; }

AkPeerParseXML::Names AkPeerParseXML::InitNumFmtXMLAtts() {
    return {A::Name, A::FormatType, A::Width, A::DecimalPlaces, A::DecimalSymbol, A::GroupingSymbol, A::Alignment};
}

AkPeerParseXML::Names AkPeerParseXML::InitDecFmtXMLAtts() {
    return {A::Name,   A::FormatType, A::Width,     A::DecimalPlaces, A::DecimalSymbol,   A::GroupingSymbol,
            A::Prefix, A::Suffix,     A::NegPrefix, A::NegSuffix,     A::CustomCurrType, A::Alignment};
}

AkPeerParseXML::Names AkPeerParseXML::InitDateFmtXMLAtts() {
    return {A::Name, A::FormatType, A::Width, A::DecimalPlaces, A::Separator, A::TwoDigitYear, A::NamesLocal, A::Alignment};
}

AkPeerParseXML::Names AkPeerParseXML::InitTimeFmtXMLAtts() {
    return {A::Name, A::FormatType, A::Width, A::DecimalPlaces, A::DecimalSymbol, A::Separator, A::PaddedHMS, A::Alignment};
}

AkPeerParseXML::Names AkPeerParseXML::InitStrFmtXMLAtts() { return {A::Name, A::Hexadecimal, A::Width, A::Alignment}; }

AkPeerParseXML::Names AkPeerParseXML::InitAllFormatXML() {
    return {E::NumberFormat, E::DecoratedFormat, E::DateFormat, E::TimeFormat, E::StringFormat};
}

void AkPeerParseXML::AddAttributeValue(TbCppHelperV1::XMLElement& from, AkXML_820::XMLElement& to, const std::string& name) {
    std::string text;
    if (from.getAttribute(name, text)) to.AddAttribute(name, text);
}

void AkPeerParseXML::AddXMLAttributes(TbCppHelperV1::XMLElement& from, AkXML_820::XMLElement& to, const Names& names) {
    for (const std::string& name : names) AddAttributeValue(from, to, name);
}

TbCppHelperV1::XMLElement AkPeerParseXML::FindElement(const TbCppHelperV1::XMLElement& parent, const std::string& name) {
    TbCppHelperV1::XMLElementIterator children = parent.getElementsDirect(name);
    return children.hasMore() ? children.next() : TbCppHelperV1::XMLElement();
}

AkXML_820::XMLElement* AkPeerParseXML::AddFormatKind(const TbCppHelperV1::XMLElement& parent, const std::string& kind,
                                                     const Names& attributes) const {
    TbCppHelperV1::XMLElement child = FindElement(parent, kind);
    if (!child.isValid()) return nullptr;
    AkXML_820::XMLElement* out = AkXML_820::XMLElement::Create(kind);
    AddXMLAttributes(child, *out, attributes);
    return out;
}

AkXML_820::XMLElement* AkPeerParseXML::AddNumberFormatXML(const TbCppHelperV1::XMLElement& parent) const {
    return AddFormatKind(parent, E::NumberFormat, InitNumFmtXMLAtts());
}

AkXML_820::XMLElement* AkPeerParseXML::AddDecoratedFormatXML(const TbCppHelperV1::XMLElement& parent) const {
    return AddFormatKind(parent, E::DecoratedFormat, InitDecFmtXMLAtts());
}

AkXML_820::XMLElement* AkPeerParseXML::AddDateFormatXML(const TbCppHelperV1::XMLElement& parent) const {
    AkXML_820::XMLElement* date = AddFormatKind(parent, E::DateFormat, InitDateFmtXMLAtts());
    if (date != nullptr)
        if (AkXML_820::XMLElement* time = AddTimeFormatXML(FindElement(parent, E::DateFormat))) date->AddElement(time);
    return date;
}

AkXML_820::XMLElement* AkPeerParseXML::AddTimeFormatXML(const TbCppHelperV1::XMLElement& parent) const {
    return AddFormatKind(parent, E::TimeFormat, InitTimeFmtXMLAtts());
}

AkXML_820::XMLElement* AkPeerParseXML::AddStringFormatXML(const TbCppHelperV1::XMLElement& parent) const {
    return AddFormatKind(parent, E::StringFormat, InitStrFmtXMLAtts());
}

void AkPeerParseXML::AddAllFormatXML(const TbCppHelperV1::XMLElement& parent, AkXML_820::XMLElement& to) const {
    for (const std::string& kind : InitAllFormatXML()) {
        AkXML_820::XMLElement* made = nullptr;
        if (kind == E::NumberFormat) made = AddNumberFormatXML(parent);
        else if (kind == E::DecoratedFormat) made = AddDecoratedFormatXML(parent);
        else if (kind == E::DateFormat) made = AddDateFormatXML(parent);
        else if (kind == E::TimeFormat) made = AddTimeFormatXML(parent);
        else made = AddStringFormatXML(parent);
        if (made != nullptr) to.AddElement(made);
    }
}

AkXML_820::XMLElement* AkPeerParseXML::Convert(TbCppHelperV1::XMLElement element, const std::string& name,
                                               const Names& attributes) const {
    if (!element.isValid() || element.getName() != name) return nullptr;
    std::unique_ptr<AkXML_820::XMLElement> out(AkXML_820::XMLElement::Create(name));
    AddXMLAttributes(element, *out, attributes);
    AddAllFormatXML(element, *out);
    return out.release();
}

AkXML_820::XMLElement* AkPeerParseXML::ParseFieldFormats(TbCppHelperV1::XMLElement element) const {
    return Convert(element, E::FieldFormats, InitFormatsXMLAtts());
}

AkXML_820::XMLElement* AkPeerParseXML::ParseFieldFormat(TbCppHelperV1::XMLElement element) const {
    return Convert(element, E::FieldFormat, InitFormatXMLAtts());
}

} // namespace AkTb_820

#ifndef AK_TESTSUPPORT_BUILDSETTINGSDOCUMENT_H
#define AK_TESTSUPPORT_BUILDSETTINGSDOCUMENT_H

// A build-settings document (a PMML file whose MiningBuildTask extension holds the parameters
// of a build) read as a host reads it before it drives a settings generator: xmlparse's
// settings reader parses the document, its DataDictionary becomes the host's full variable
// list, and its parameters become the host's settings tree:
//   - a Parameter with a "value": by its "type", "double" and "integer" a number, "boolean" a
//     flag (1 or 0), any other type a text;
//   - a Parameter with a ListValue: "integer" a list of ints, "double" a list of reals, any other
//     type a list of texts;
//   - a ComplexParameter: a nested tree; with isList "true", a list of nested trees, one per
//     ComplexParameter child, in document order.
// The reader gives a DataField of optype "ordinal" a categorical variable without the ordinal
// flag; the host sets the flag itself.
// Nothing of the document is dropped unsaid: an element where the reader reads elements that
// it does not read there (a misspelt Value of a DataField or a ListValue, a misspelt
// ListValue, a misspelt Parameter), an element without the attribute it is read by (a Value of
// a DataField without its value, a Parameter or ComplexParameter without its name), an attribute
// a parameter, a list entry or a category does not have (a misspelt value, type or isList) or an
// isList other than true or false, and a value it cannot read (a category of a numeric field
// that is not a number), are errors naming them. Extension elements, which the document format
// allows anywhere, are passed over, as are the dictionaries' other PMML elements (Taxonomy,
// DefineFunction).
// Used by the tests and by the example programs; it never stops at the first problem, it
// describes each one in the result's error list.

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOM.hpp>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace settingsdocument {

using AkXML_820::AkSettings;
using AkXML_820::AkSettingsParser;
using AkXML_820::AkVarList;

struct SettingsDocument {
    AkSettings settings;             // the host's settings tree
    AkVarList vars;                  // the host's full variable list
    std::vector<std::string> errors; // what could not be read; empty for a document read whole
};

namespace detail {

using XERCES_CPP_NAMESPACE::DOMElement;

inline std::string NameOf(const DOMElement* e) { return AkXML_820::ToUTF8(AkXML_820::GetAttribute(e, "name")); }

inline void NoteRead(const AkCommon_820::AkStatus& status, const std::string& name, std::vector<std::string>& errors) {
    if (!status.IsOK())
        errors.push_back("parameter " + name + ": status " + std::to_string(status.GetErrorCode()));
}

inline std::string TagOf(const DOMElement* e) { return AkXML_820::ToUTF8(e->getTagName()); }

// Every child element of `parent` other than Extension must have one of the tags: each other
// is an error "<where>: a <tag> element is not read there".
inline void NoteUnreadChildren(const DOMElement* parent, std::initializer_list<const char*> tags,
                               const std::string& where, std::vector<std::string>& errors) {
    for (const DOMElement* e = AkXML_820::GetFirstChildElmt(parent, nullptr); e != nullptr;
         e = AkXML_820::GetNextSiblingElmt(e, nullptr)) {
        bool read = AkXML_820::TagNameEquals(e, "Extension");
        for (const char* tag : tags)
            read = read || AkXML_820::TagNameEquals(e, tag);
        if (!read)
            errors.push_back(where + ": a " + TagOf(e) + " element is not read there");
    }
}

// Every attribute of `e` must be one of the names: each other is an error "<where>: an attribute
// <name> is not read there" (a misspelt value, type or isList would leave the element read
// otherwise: as a parameter without a value, a text, a group instead of a list).
inline void NoteUnreadAttributes(const DOMElement* e, std::initializer_list<const char*> names,
                                 const std::string& where, std::vector<std::string>& errors) {
    const XERCES_CPP_NAMESPACE::DOMNamedNodeMap* attributes = e->getAttributes();
    const XMLSize_t n = attributes == nullptr ? 0 : attributes->getLength();
    for (XMLSize_t i = 0; i < n; ++i) {
        const std::string name = AkXML_820::ToUTF8(attributes->item(i)->getNodeName());
        bool read = name.compare(0, 5, "xmlns") == 0;
        for (const char* known : names) read = read || name == known;
        if (!read)
            errors.push_back(where + ": an attribute " + name + " is not read there");
    }
}

// The items under `items` (the Parameters element or a ComplexParameter) into the tree; the
// typed values are read by the reader with `items` as their parent.
inline void ReadItems(const AkSettingsParser& reader, DOMElement* items, bool top, AkSettings& out,
                      std::vector<std::string>& errors) {
    DOMElement* parent = top ? nullptr : items;
    for (DOMElement* e = AkXML_820::GetFirstChildElmt(items, nullptr); e != nullptr;
         e = AkXML_820::GetNextSiblingElmt(e, nullptr)) {
        const std::string name = NameOf(e);
        // A parameter is its name: without one (a misspelt attribute name, say) it would be read
        // as a key that names nothing.
        if ((AkXML_820::TagNameEquals(e, "ComplexParameter") || AkXML_820::TagNameEquals(e, "Parameter")) &&
            AkXML_820::GetAttribute(e, "name") == nullptr) {
            errors.push_back((top ? std::string("Parameters") : "ComplexParameter " + NameOf(items)) + ": a " +
                             TagOf(e) + " element without a name attribute");
            continue;
        }
        if (AkXML_820::TagNameEquals(e, "ComplexParameter")) {
            NoteUnreadAttributes(e, {"name", "isList"}, "group " + name, errors);
            const XMLCh* isList = AkXML_820::GetAttribute(e, "isList");
            if (isList != nullptr && !AkXML_820::XStrEqualsUTF8Str(isList, "true") &&
                !AkXML_820::XStrEqualsUTF8Str(isList, "false"))
                errors.push_back("group " + name + ": isList " + AkXML_820::ToUTF8(isList) +
                                 " is neither true nor false");
            if (AkXML_820::XStrEqualsUTF8Str(isList, "true")) {
                NoteUnreadChildren(e, {"ComplexParameter"}, "list " + name, errors);
                std::vector<AkSettings> nodes;
                for (DOMElement* item = AkXML_820::GetFirstChildElmt(e, "ComplexParameter"); item != nullptr;
                     item = AkXML_820::GetNextSiblingElmt(item, "ComplexParameter")) {
                    nodes.emplace_back();
                    ReadItems(reader, item, false, nodes.back(), errors);
                }
                out.AddSetting(name, nodes, true);
            } else {
                AkSettings node;
                ReadItems(reader, e, false, node, errors);
                out.RemoveSetting(name, true);
                out.AddNewSetting(name, node, std::string());
            }
            continue;
        }
        if (AkXML_820::TagNameEquals(e, "Extension"))
            continue;
        if (!AkXML_820::TagNameEquals(e, "Parameter")) {
            errors.push_back("no setting is read from a " + AkXML_820::ToUTF8(e->getTagName()) + " (" + name + ")");
            continue;
        }
        // A misspelt ListValue would read as a parameter without a value, a misspelt Value as a
        // shorter list.
        NoteUnreadAttributes(e, {"name", "value", "type"}, "parameter " + name, errors);
        NoteUnreadChildren(e, {"ListValue"}, "parameter " + name, errors);
        for (const DOMElement* list = AkXML_820::GetFirstChildElmt(e, "ListValue"); list != nullptr;
             list = AkXML_820::GetNextSiblingElmt(list, "ListValue")) {
            NoteUnreadAttributes(list, {}, "parameter " + name, errors);
            NoteUnreadChildren(list, {"Value"}, "parameter " + name, errors);
            for (const DOMElement* value = AkXML_820::GetFirstChildElmt(list, "Value"); value != nullptr;
                 value = AkXML_820::GetNextSiblingElmt(value, "Value"))
                NoteUnreadAttributes(value, {"value"}, "parameter " + name, errors);
        }
        const AkSettingsParser::ParameterType type = reader.GetParameterType(name, parent);
        if (AkXML_820::GetFirstChildElmt(e, "ListValue") != nullptr) {
            if (type == AkSettingsParser::PT_INTEGER) {
                std::vector<int> values;
                NoteRead(reader.GetArray(name, values, parent), name, errors);
                out.AddSetting(name, values, true);
            } else if (type == AkSettingsParser::PT_DOUBLE) {
                std::vector<double> values;
                NoteRead(reader.GetArray(name, values, parent), name, errors);
                out.AddSetting(name, values, true);
            } else {
                std::vector<std::string> values;
                NoteRead(reader.GetArray(name, values, parent), name, errors);
                out.AddSetting(name, values, true);
            }
        } else if (type == AkSettingsParser::PT_INTEGER) {
            int value = 0;
            NoteRead(reader.GetParameter(name, value, parent), name, errors);
            out.AddSetting(name, static_cast<double>(value), true);
        } else if (type == AkSettingsParser::PT_DOUBLE) {
            double value = 0.0;
            NoteRead(reader.GetParameter(name, value, parent), name, errors);
            out.AddSetting(name, value, true);
        } else if (type == AkSettingsParser::PT_BOOLEAN) {
            bool value = false;
            NoteRead(reader.GetParameter(name, value, parent), name, errors);
            out.AddSetting(name, value ? 1.0 : 0.0, true);
        } else {
            std::string value;
            NoteRead(reader.GetParameter(name, value, parent), name, errors);
            out.AddSetting(name, value, true);
        }
    }
}

// The dictionaries' elements the variable list is made of: a DataField holds Value, Interval and
// Extension elements, and a category of a numeric field must read as a number (the dictionary's
// own status says only that some value did not read).
inline void CheckDictionaries(const AkSettingsParser& reader, std::vector<std::string>& errors) {
    const DOMElement* dictionary = AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "DataDictionary");
    NoteUnreadChildren(dictionary, {"DataField", "Taxonomy"}, "DataDictionary", errors);
    for (const DOMElement* field = AkXML_820::GetFirstChildElmt(dictionary, "DataField"); field != nullptr;
         field = AkXML_820::GetNextSiblingElmt(field, "DataField")) {
        const std::string where = "DataField " + NameOf(field);
        NoteUnreadChildren(field, {"Value", "Interval"}, where, errors);
        const XMLCh* type = AkXML_820::GetAttribute(field, "dataType");
        const bool numeric = type != nullptr && !AkXML_820::XStrEqualsUTF8Str(type, "string");
        for (const DOMElement* value = AkXML_820::GetFirstChildElmt(field, "Value"); value != nullptr;
             value = AkXML_820::GetNextSiblingElmt(value, "Value")) {
            NoteUnreadAttributes(value, {"value", "displayValue", "property"}, where, errors);
            // A category without its value (a misspelt attribute name, say) would be left out of
            // the field's categories, and its records with it.
            if (AkXML_820::GetAttribute(value, "value") == nullptr) {
                errors.push_back(where + ": a Value element without a value attribute");
                continue;
            }
            if (!numeric)
                continue;
            double number = 0.0;
            if (AkXML_820::GetDoubleAttribute(value, "value", number) > 0)
                errors.push_back(where + ": the value " + AkXML_820::ToUTF8(AkXML_820::GetAttribute(value, "value")) +
                                 " does not read as a number");
        }
    }
    const DOMElement* transformations =
        AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "TransformationDictionary");
    if (transformations != nullptr)
        NoteUnreadChildren(transformations, {"DerivedField", "DefineFunction"}, "TransformationDictionary", errors);
}

// The ordinal flag of each DataField whose optype is "ordinal".
inline void MarkOrdinalFields(const AkSettingsParser& reader, AkVarList& vars, std::vector<std::string>& errors) {
    const DOMElement* dictionary = AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "DataDictionary");
    for (const DOMElement* field = AkXML_820::GetFirstChildElmt(dictionary, "DataField"); field != nullptr;
         field = AkXML_820::GetNextSiblingElmt(field, "DataField")) {
        if (!AkXML_820::XStrEqualsUTF8Str(AkXML_820::GetAttribute(field, "optype"), "ordinal")) continue;
        auto* categorical = dynamic_cast<AkXML_820::AkCatVar*>(vars.GetVariable(NameOf(field)));
        if (categorical == nullptr) {
            errors.push_back("ordinal field " + NameOf(field) + " is not a categorical variable");
            continue;
        }
        categorical->SetOrdinalFlag(true);
    }
}

} // namespace detail

// The document at path; what could not be read is listed in the result's errors.
inline SettingsDocument ReadSettingsDocumentFile(const std::string& path) {
    SettingsDocument doc;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        doc.errors.push_back("cannot open " + path);
        return doc;
    }
    AkSettingsParser reader;
    const AkCommon_820::AkStatus parsed = reader.ParseToDOM(in);
    if (!parsed.IsOK()) {
        doc.errors.push_back(path + ": status " + std::to_string(parsed.GetErrorCode()) + " " +
                             reader.GetXercesMessage());
        return doc;
    }
    const AkCommon_820::AkStatus filled = reader.FillVarList(doc.vars, false);
    if (!filled.IsOK())
        doc.errors.push_back(path + ": dictionary status " + std::to_string(filled.GetErrorCode()));
    detail::CheckDictionaries(reader, doc.errors);
    detail::MarkOrdinalFields(reader, doc.vars, doc.errors);
    detail::DOMElement* parameters = AkXML_820::GetFirstChildElmt(
        AkXML_820::GetFirstChildElmt(AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "MiningBuildTask"),
                                     "Extension"),
        "Parameters");
    detail::ReadItems(reader, parameters, true, doc.settings, doc.errors);
    return doc;
}

} // namespace settingsdocument

#endif

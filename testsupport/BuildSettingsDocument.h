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
#include "xmlparse/AkXUnreadItems.h"

#include <xercesc/dom/DOM.hpp>

#include <fstream>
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
            AkXML_820::NoteUnreadAttributes(e, {"name", "isList"}, "group " + name, errors);
            const XMLCh* isList = AkXML_820::GetAttribute(e, "isList");
            if (isList != nullptr && !AkXML_820::XStrEqualsUTF8Str(isList, "true") &&
                !AkXML_820::XStrEqualsUTF8Str(isList, "false"))
                errors.push_back("group " + name + ": isList " + AkXML_820::ToUTF8(isList) +
                                 " is neither true nor false");
            if (AkXML_820::XStrEqualsUTF8Str(isList, "true")) {
                AkXML_820::NoteUnreadChildren(e, {"ComplexParameter"}, "list " + name, errors);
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
        AkXML_820::NoteUnreadParameterItems(e, name, errors);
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
    AkXML_820::NoteUnreadDictionaryItems(reader.GetRootElement(), doc.errors);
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

#ifndef GLMMFIT_TESTS_SETTINGSDOCUMENT_H
#define GLMMFIT_TESTS_SETTINGSDOCUMENT_H

// A build-settings document (testdata/settings/*.xml) read as a host reads it before it drives the
// settings generator: xmlparse's settings reader parses the document, its DataDictionary becomes
// the host's full variable list, and its parameters become the host's settings tree:
//   - a Parameter with a "value": by its "type", "double" and "integer" a number, "boolean" a
//     flag (1 or 0), any other type a text;
//   - a Parameter with a ListValue: "integer" a list of ints, "double" a list of reals, any other
//     type a list of texts;
//   - a ComplexParameter: a nested tree; with isList "true", a list of nested trees, one per
//     ComplexParameter child, in document order.
// The reader gives a DataField of optype "ordinal" a categorical variable without the ordinal
// flag; the host sets the flag itself.

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXDOMUtil.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace settingsdocument {

using AkXML_820::AkSettings;
using AkXML_820::AkSettingsParser;
using AkXML_820::AkVarList;

struct SettingsDocument {
    AkSettings settings; // the host's settings tree
    AkVarList vars;      // the host's full variable list
};

namespace detail {

using XERCES_CPP_NAMESPACE::DOMElement;

inline std::string NameOf(const DOMElement* e) { return AkXML_820::ToUTF8(AkXML_820::GetAttribute(e, "name")); }

inline void ExpectRead(const AkCommon_820::AkStatus& status, const std::string& name) {
    EXPECT_TRUE(status.IsOK()) << "parameter " << name << ": status " << status.GetErrorCode();
}

// The items under `items` (the Parameters element or a ComplexParameter) into the tree; the
// typed values are read by the reader with `items` as their parent.
inline void ReadItems(const AkSettingsParser& reader, DOMElement* items, bool top, AkSettings& out) {
    DOMElement* parent = top ? nullptr : items;
    for (DOMElement* e = AkXML_820::GetFirstChildElmt(items, nullptr); e != nullptr;
         e = AkXML_820::GetNextSiblingElmt(e, nullptr)) {
        const std::string name = NameOf(e);
        if (AkXML_820::TagNameEquals(e, "ComplexParameter")) {
            if (AkXML_820::XStrEqualsUTF8Str(AkXML_820::GetAttribute(e, "isList"), "true")) {
                std::vector<AkSettings> nodes;
                for (DOMElement* item = AkXML_820::GetFirstChildElmt(e, "ComplexParameter"); item != nullptr;
                     item = AkXML_820::GetNextSiblingElmt(item, "ComplexParameter")) {
                    nodes.emplace_back();
                    ReadItems(reader, item, false, nodes.back());
                }
                out.AddSetting(name, nodes, true);
            } else {
                AkSettings node;
                ReadItems(reader, e, false, node);
                out.RemoveSetting(name, true);
                out.AddNewSetting(name, node, std::string());
            }
            continue;
        }
        if (!AkXML_820::TagNameEquals(e, "Parameter")) {
            ADD_FAILURE() << "no setting is read from a " << AkXML_820::ToUTF8(e->getTagName()) << " (" << name << ")";
            continue;
        }
        const AkSettingsParser::ParameterType type = reader.GetParameterType(name, parent);
        if (AkXML_820::GetFirstChildElmt(e, "ListValue") != nullptr) {
            if (type == AkSettingsParser::PT_INTEGER) {
                std::vector<int> values;
                ExpectRead(reader.GetArray(name, values, parent), name);
                out.AddSetting(name, values, true);
            } else if (type == AkSettingsParser::PT_DOUBLE) {
                std::vector<double> values;
                ExpectRead(reader.GetArray(name, values, parent), name);
                out.AddSetting(name, values, true);
            } else {
                std::vector<std::string> values;
                ExpectRead(reader.GetArray(name, values, parent), name);
                out.AddSetting(name, values, true);
            }
        } else if (type == AkSettingsParser::PT_INTEGER) {
            int value = 0;
            ExpectRead(reader.GetParameter(name, value, parent), name);
            out.AddSetting(name, static_cast<double>(value), true);
        } else if (type == AkSettingsParser::PT_DOUBLE) {
            double value = 0.0;
            ExpectRead(reader.GetParameter(name, value, parent), name);
            out.AddSetting(name, value, true);
        } else if (type == AkSettingsParser::PT_BOOLEAN) {
            bool value = false;
            ExpectRead(reader.GetParameter(name, value, parent), name);
            out.AddSetting(name, value ? 1.0 : 0.0, true);
        } else {
            std::string value;
            ExpectRead(reader.GetParameter(name, value, parent), name);
            out.AddSetting(name, value, true);
        }
    }
}

// The ordinal flag of each DataField whose optype is "ordinal".
inline void MarkOrdinalFields(const AkSettingsParser& reader, AkVarList& vars) {
    const DOMElement* dictionary = AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "DataDictionary");
    for (const DOMElement* field = AkXML_820::GetFirstChildElmt(dictionary, "DataField"); field != nullptr;
         field = AkXML_820::GetNextSiblingElmt(field, "DataField")) {
        if (!AkXML_820::XStrEqualsUTF8Str(AkXML_820::GetAttribute(field, "optype"), "ordinal")) continue;
        auto* categorical = dynamic_cast<AkXML_820::AkCatVar*>(vars.GetVariable(NameOf(field)));
        ASSERT_NE(categorical, nullptr) << NameOf(field);
        categorical->SetOrdinalFlag(true);
    }
}

} // namespace detail

// testdata/settings/<name>; a document that does not read is a test failure.
inline SettingsDocument ReadSettingsDocument(const std::string& name) {
    SettingsDocument doc;
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/settings/" + name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    AkSettingsParser reader;
    const AkCommon_820::AkStatus parsed = reader.ParseToDOM(in);
    EXPECT_TRUE(parsed.IsOK()) << name << ": " << parsed.GetErrorCode() << " " << reader.GetXercesMessage();
    if (!parsed.IsOK()) return doc;
    const AkCommon_820::AkStatus filled = reader.FillVarList(doc.vars, false);
    EXPECT_TRUE(filled.IsOK()) << name << ": dictionary status " << filled.GetErrorCode();
    detail::MarkOrdinalFields(reader, doc.vars);
    detail::DOMElement* parameters = AkXML_820::GetFirstChildElmt(
        AkXML_820::GetFirstChildElmt(AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "MiningBuildTask"),
                                     "Extension"),
        "Parameters");
    detail::ReadItems(reader, parameters, true, doc.settings);
    return doc;
}

// The host's model list after ParseRequiredVars: the full list, then for each renamed pair
// (new name, source name) a numeric categorical field under the new name whose categories are
// the distinct values of the source field's column in the rows, ascending; the record count is
// the number of rows. The columns of the rows follow the full list.
inline AkVarList ModelVarList(const AkVarList& full, const std::vector<std::pair<std::string, std::string>>& renamed,
                              const std::vector<std::vector<double>>& rows) {
    AkVarList vars(full);
    for (const auto& [newName, source] : renamed) {
        const int column = full.FindVariable(source);
        EXPECT_GE(column, 0) << source;
        if (column < 0) continue;
        std::vector<double> values;
        for (const std::vector<double>& row : rows) values.push_back(row[static_cast<std::size_t>(column)]);
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        vars.AddCatVar(newName, newName, values, AkXML_820::IAkVariable::InputRole);
    }
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    return vars;
}

} // namespace settingsdocument

#endif

/*
 * Builds variable lists and settings trees in memory, so that a test needs no document on disk.
 * The variable helpers append one input field to the caller's list, set its storage, and return
 * the index that finds it again. The setting helpers write into a tree passed by reference, and
 * finished nodes can be nested under a key of a larger tree.
 */
#ifndef GLMMFIT_TESTS_GENERATORTESTTOOLS_H
#define GLMMFIT_TESTS_GENERATORTESTTOOLS_H

// Settings trees and variable lists built in code for the settings generator's reader tests.

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <vector>

namespace glmmsettingstest {

using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using Texts = std::vector<std::string>;
using Ints = std::vector<int>;

inline int AddCont(AkVarList& vars, const std::string& name,
                   IAkVariable::VariableStorage storage = IAkVariable::RealStorage) {
    const int index = vars.AddContVar(name, "", IAkVariable::InputRole);
    vars.GetVarAt(index)->SetVariableStorage(storage);
    return index;
}

inline int AddNumCat(AkVarList& vars, const std::string& name, const std::vector<double>& values,
                     bool ordinal = false, IAkVariable::VariableStorage storage = IAkVariable::RealStorage) {
    const int index = vars.AddCatVar(name, "", values, IAkVariable::InputRole);
    vars.GetVarAt(index)->SetVariableStorage(storage);
    // The cast is unchecked; it holds because the index comes from the AddCatVar call just above.
    static_cast<AkXML_820::AkCatVar*>(vars.GetVarAt(index))->SetOrdinalFlag(ordinal);
    return index;
}

inline int AddTextCat(AkVarList& vars, const std::string& name, const Texts& values, bool ordinal = false) {
    const int index = vars.AddCatVar(name, "", values, IAkVariable::InputRole);
    vars.GetVarAt(index)->SetVariableStorage(IAkVariable::StringStorage);
    static_cast<AkXML_820::AkCatVar*>(vars.GetVarAt(index))->SetOrdinalFlag(ordinal);
    return index;
}

// Setting writers: each replaces an earlier setting of the name.
inline void Put(AkSettings& s, const std::string& key, const std::string& text) { s.AddSetting(key, text, true); }
inline void Put(AkSettings& s, const std::string& key, const char* text) { s.AddSetting(key, std::string(text), true); }
// An int variable converts to double and lands here, but a literal 0 is ambiguous with the const
// char* overload, so write 0.0.
inline void Put(AkSettings& s, const std::string& key, double value) { s.AddSetting(key, value, true); }
// Flags are stored as numbers, true as 1.0 and false as 0.0.
inline void PutFlag(AkSettings& s, const std::string& key, bool value) { s.AddSetting(key, value ? 1.0 : 0.0, true); }
inline void Put(AkSettings& s, const std::string& key, const Texts& texts) { s.AddSetting(key, texts, true); }
inline void Put(AkSettings& s, const std::string& key, const Ints& ints) { s.AddSetting(key, ints, true); }
inline void Put(AkSettings& s, const std::string& key, const std::vector<AkSettings>& nodes) {
    s.AddSetting(key, nodes, true);
}
inline void PutNode(AkSettings& s, const std::string& key, const AkSettings& node) {
    // Removal comes first because the adding call below takes no replace flag, unlike the calls in
    // Put.
    s.RemoveSetting(key, true);
    s.AddNewSetting(key, node, std::string());
}

// A term or subject node: "Fields" and "NestingLevels".
inline AkSettings Term(const Texts& fields, const Ints& levels) {
    AkSettings node;
    Put(node, "Fields", fields);
    Put(node, "NestingLevels", levels);
    return node;
}
// Gives every field level 0: fields {"a", "b"} get levels {0, 0}, and an empty list gets no
// levels.
inline AkSettings Term(const Texts& fields) { return Term(fields, Ints(fields.size(), 0)); }

} // namespace glmmsettingstest

#endif

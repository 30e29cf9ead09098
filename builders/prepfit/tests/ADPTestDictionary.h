#ifndef PREPFIT_TESTS_ADPTESTDICTIONARY_H
#define PREPFIT_TESTS_ADPTESTDICTIONARY_H

// A small field dictionary with one field of each kind data preparation meets, and a settings
// tree built from (key, value) pairs the way a host writes them.

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace adptest {

using AkXML_820::IAkVariable;

// Positions of the fixture's fields.
constexpr int kIncome = 0;   // continuous, real storage
constexpr int kGrade = 1;    // numeric categorical, integer storage
constexpr int kRegion = 2;   // string categorical, string storage
constexpr int kFreq = 3;     // frequency weight
constexpr int kComment = 4;  // a text field (string storage)

inline AkXML_820::AkVarList KindsDictionary() {
    AkXML_820::AkVarList fields;
    EXPECT_EQ(fields.AddContVar("income", "Income", IAkVariable::InputRole), kIncome);
    EXPECT_EQ(fields.AddCatVar("grade", "Grade", std::vector<double>{1, 2, 3}, IAkVariable::InputRole), kGrade);
    EXPECT_EQ(fields.AddCatVar("region", "Region", std::vector<std::string>{"east", "west"}, IAkVariable::InputRole),
              kRegion);
    EXPECT_EQ(fields.SetWeightVar("freq", "Frequency", IAkVariable::TruncateWeight), kFreq);
    EXPECT_EQ(fields.AddCatVar("comment", "Comment", std::vector<std::string>{"a", "b"}, IAkVariable::UnusedRole),
              kComment);
    fields.GetVarAt(kIncome)->SetVariableStorage(IAkVariable::RealStorage);
    fields.GetVarAt(kGrade)->SetVariableStorage(IAkVariable::IntegerStorage);
    fields.GetVarAt(kRegion)->SetVariableStorage(IAkVariable::StringStorage);
    fields.GetVarAt(kFreq)->SetVariableStorage(IAkVariable::RealStorage);
    fields.GetVarAt(kComment)->SetVariableStorage(IAkVariable::StringStorage);
    return fields;
}

// One key of a host's settings tree: a number or a text.
using SettingValue = std::variant<double, std::string>;
using Keys = std::vector<std::pair<std::string, SettingValue>>;

// The tree of the keys in order; a repeated key replaces the earlier one.
inline AkXML_820::AkSettings SettingsTree(const Keys& keys) {
    AkXML_820::AkSettings tree;
    for (const auto& [name, value] : keys) {
        if (std::holds_alternative<double>(value))
            tree.AddSetting(name, std::get<double>(value), true);
        else
            tree.AddSetting(name, std::get<std::string>(value), true);
    }
    return tree;
}

} // namespace adptest

#endif

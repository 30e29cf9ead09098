/*
 * Builds generator inputs by chained calls that write straight into a wrapped settings tree or
 * variable list. Each builder method returns the object itself, and Get() hands out the wrapped
 * one by reference, so the builder must outlive any use of that reference.
 */
#ifndef GLMMFIT_TESTS_GENERATORINPUTS_H
#define GLMMFIT_TESTS_GENERATORINPUTS_H

// Inputs of the settings generator written in a few lines: a settings tree built by chained
// calls, and a variable list of continuous, numeric categorical and text categorical fields.

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <vector>

namespace GLMMGeneratorTest {

// Tree().Text("TargetField", "y").Flag("UseTrials", true).Node("EstimateMethod", Tree()...)
class Tree {
public:
    // The result refers to this object, so a chain begun on a temporary must be stored as a Tree
    // by value, not kept as a reference.
    Tree& Text(const std::string& key, const std::string& text) {
        fSettings.AddSetting(key, text, true);
        return *this;
    }
    Tree& Number(const std::string& key, double value) {
        fSettings.AddSetting(key, value, true);
        return *this;
    }
    // A flag is stored as a number, so Flag(key, true) writes the same as Number(key, 1.0).
    Tree& Flag(const std::string& key, bool on) { return Number(key, on ? 1.0 : 0.0); }
    Tree& Texts(const std::string& key, const std::vector<std::string>& texts) {
        fSettings.AddSetting(key, texts, true);
        return *this;
    }
    Tree& Ints(const std::string& key, const std::vector<int>& values) {
        fSettings.AddSetting(key, values, true);
        return *this;
    }
    Tree& Doubles(const std::string& key, const std::vector<double>& values) {
        fSettings.AddSetting(key, values, true);
        return *this;
    }
    // The key is removed before the subtree is added, so a second Node call with the same key
    // replaces the first.
    Tree& Node(const std::string& key, const Tree& node) {
        fSettings.RemoveSetting(key, true);
        fSettings.AddNewSetting(key, node.fSettings, std::string());
        return *this;
    }
    Tree& Nodes(const std::string& key, const std::vector<Tree>& nodes) {
        // The list takes copies of the subtrees in the given order, so the trees passed in may be
        // temporaries.
        std::vector<AkXML_820::AkSettings> list;
        for (const Tree& node : nodes)
            list.push_back(node.fSettings);
        fSettings.AddSetting(key, list, true);
        return *this;
    }
    const AkXML_820::AkSettings& Get() const { return fSettings; }

private:
    AkXML_820::AkSettings fSettings;
};

// A term node: "Fields" with their "NestingLevels".
inline Tree Term(const std::vector<std::string>& fields, const std::vector<int>& levels) {
    // Returning by value copies the tree out of the chain before its temporary ends.
    return Tree().Texts("Fields", fields).Ints("NestingLevels", levels);
}

// Variable lists: Vars().Cont("y").Num("A", {1, 2, 3}).Str("S", {"a", "b"}).Count(10)
class Vars {
public:
    Vars& Cont(const std::string& name) {
        fList.AddContVar(name, name, AkXML_820::IAkVariable::InputRole);
        return *this;
    }
    Vars& Num(const std::string& name, const std::vector<double>& categories) {
        fList.AddCatVar(name, name, categories, AkXML_820::IAkVariable::InputRole);
        return *this;
    }
    Vars& Str(const std::string& name, const std::vector<std::string>& categories) {
        fList.AddCatVar(name, name, categories, AkXML_820::IAkVariable::InputRole);
        return *this;
    }
    Vars& Count(double unweighted) {
        fList.SetUnWeightedCount(unweighted);
        return *this;
    }
    Vars& Dropped(double dropped) {
        fList.SetDroppedCount(dropped);
        return *this;
    }
    // Not const, unlike Tree::Get, so the receiver may change the list.
    AkXML_820::AkVarList& Get() { return fList; }

private:
    AkXML_820::AkVarList fList;
};

} // namespace GLMMGeneratorTest

#endif

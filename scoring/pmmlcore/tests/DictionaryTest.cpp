// Dictionaries: the two orders, refused additions and removals, exact-name lookups and deep
// copies independent of their source.
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dictionary_test {

using namespace AkVelmoraScore_820;

using Names = std::vector<std::string>;

DictVar* NewVar(const std::string& name) {
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->SetVarStats(new VarStats(0, 1, 0.5, 0.1));
    var->SetDefValue(new NumericValue(1));
    return var;
}

// The dictionary of b, a, c added in that order.
std::unique_ptr<BaseDictionary> Bac() {
    auto dict = std::make_unique<BaseDictionary>();
    for (const char* name : {"b", "a", "c"}) EXPECT_TRUE(dict->AddVar(name, NewVar(name)));
    return dict;
}

Names NamesOfVars(const std::vector<ScoreDictVar*>& vars) {
    Names names;
    for (const ScoreDictVar* var : vars) names.push_back(var->GetName());
    return names;
}

TEST(BaseDictionary, DefinitionOrderAndNameOrder) {
    const auto dict = Bac();
    EXPECT_EQ(dict->Size(), 3);
    EXPECT_EQ(dict->GetVarNames(), (Names{"b", "a", "c"}));
    EXPECT_EQ(NamesOfVars(dict->GetScoreDictVars()), (Names{"a", "b", "c"}));

    // Byte order: upper case before lower case, shorter prefix first, bytes above 127 last.
    BaseDictionary bytes;
    for (const char* name : {"\xc3\xa9", "a", "B", "ab", "A b"}) bytes.AddVar(name, NewVar(name));
    EXPECT_EQ(NamesOfVars(bytes.GetScoreDictVars()), (Names{"A b", "B", "a", "ab", "\xc3\xa9"}));
    EXPECT_EQ(bytes.GetVarNames(), (Names{"\xc3\xa9", "a", "B", "ab", "A b"}));
}

TEST(BaseDictionary, RefusedAdditionsAndRemovals) {
    auto dict = Bac();
    auto keep = std::make_unique<DictVar>("a", ScoreDictVar::STRING_VAR);
    EXPECT_FALSE(dict->AddVar("", keep.get()));
    EXPECT_FALSE(dict->AddVar("d", nullptr));
    EXPECT_FALSE(dict->AddVar("a", keep.get()));  // the first 'a' stays; keep stays ours
    EXPECT_EQ(dict->GetVar("a")->GetVarType(), ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(dict->GetVarNames(), (Names{"b", "a", "c"}));

    EXPECT_FALSE(dict->RemoveVar(""));
    EXPECT_FALSE(dict->RemoveVar("A"));
    EXPECT_TRUE(dict->RemoveVar("a"));
    EXPECT_EQ(dict->GetVar("a"), nullptr);
    EXPECT_EQ(dict->Size(), 2);
    EXPECT_EQ(dict->GetVarNames(), (Names{"b", "c"}));
    EXPECT_FALSE(dict->RemoveVar("a"));
    // The name is free again, and goes to the end of the definition order.
    EXPECT_TRUE(dict->AddVar("a", keep.release()));
    EXPECT_EQ(dict->GetVarNames(), (Names{"b", "c", "a"}));
}

TEST(BaseDictionary, LookupsUseTheExactFiledName) {
    BaseDictionary dict;
    // Filed under "a" though the variable calls itself "other".
    ASSERT_TRUE(dict.AddVar("a", NewVar("other")));
    const ScoreDictionary& constDict = dict;
    for (const char* miss : {"A", "a ", " a", "other", ""}) {
        EXPECT_EQ(dict.GetVar(miss), nullptr) << miss;
        EXPECT_EQ(constDict.GetVar(miss), nullptr) << miss;
    }
    ASSERT_NE(constDict.GetVar("a"), nullptr);
    EXPECT_EQ(constDict.GetVar("a"), dict.GetVar("a"));
    EXPECT_EQ(dict.GetVar("a")->GetName(), "other");
}

TEST(BaseDictionary, CopiesAreDeepAndIndependent) {
    auto source = Bac();
    std::vector<const ScoreDictVar*> sourceVars;
    for (const ScoreDictVar* var : source->GetScoreDictVars()) sourceVars.push_back(var);

    std::unique_ptr<ScoreDictionary> clone(source->Clone());
    BaseDictionary copied(*source);
    BaseDictionary assigned;
    assigned.AddVar("z", NewVar("z"));
    assigned = *source;  // deletes z (LeakSanitizer checks)
    BaseDictionary merged;
    EXPECT_TRUE(merged.AddVar(source.get()));

    for (const ScoreDictionary* copy : {static_cast<const ScoreDictionary*>(clone.get()),
                                        static_cast<const ScoreDictionary*>(&copied),
                                        static_cast<const ScoreDictionary*>(&assigned),
                                        static_cast<const ScoreDictionary*>(&merged)}) {
        EXPECT_EQ(copy->GetVarNames(), (Names{"b", "a", "c"}));
        const auto vars = copy->GetScoreDictVars();
        ASSERT_EQ(vars.size(), 3u);
        for (size_t i = 0; i < vars.size(); ++i) {
            EXPECT_NE(vars[i], sourceVars[i]);
            EXPECT_NE(vars[i]->GetVarStats(), sourceVars[i]->GetVarStats());
        }
    }

    source->GetVar("a")->SetLabel("changed");
    source->RemoveVar("b");
    source.reset();
    for (const ScoreDictionary* copy : {static_cast<const ScoreDictionary*>(clone.get()),
                                        static_cast<const ScoreDictionary*>(&copied),
                                        static_cast<const ScoreDictionary*>(&assigned),
                                        static_cast<const ScoreDictionary*>(&merged)}) {
        EXPECT_EQ(NamesOfVars(copy->GetScoreDictVars()), (Names{"a", "b", "c"}));
        EXPECT_EQ(copy->GetVar("a")->GetLabel(), "");
        EXPECT_EQ(copy->GetVar("b")->GetDefValue()->GetDouble(), 1);
    }

    BaseDictionary& self = copied;
    copied = self;
    EXPECT_EQ(copied.GetVarNames(), (Names{"b", "a", "c"}));
}

TEST(BaseDictionary, AddingAnotherDictionaryKeepsEachNameOnce) {
    BaseDictionary dict;
    EXPECT_FALSE(dict.AddVar(static_cast<const ScoreDictionary*>(nullptr)));
    ASSERT_TRUE(dict.AddVar("c", NewVar("mine")));
    ASSERT_TRUE(dict.AddVar("x", NewVar("x")));
    const auto other = Bac();
    EXPECT_TRUE(dict.AddVar(other.get()));
    // Names already present keep their variable and place; the others follow in the other
    // dictionary's order.
    EXPECT_EQ(dict.GetVarNames(), (Names{"c", "x", "b", "a"}));
    EXPECT_EQ(dict.GetVar("c")->GetName(), "mine");
    EXPECT_EQ(other->GetVarNames(), (Names{"b", "a", "c"}));
    EXPECT_TRUE(dict.AddVar(&dict));
    EXPECT_EQ(dict.Size(), 4);
}

TEST(BaseDictionary, Display) {
    BaseDictionary dict;
    dict.AddVar("b", new DictVar("b", ScoreDictVar::STRING_VAR));
    dict.AddVar("a", new DictVar("a", ScoreDictVar::kNUMERIC_VAR));
    std::ostringstream out;
    dict.Display(out);
    EXPECT_EQ(out.str(), "\n ############ Begin dictionary display ################ \n"
                         "Start ScoreDictVar Display:\n"
                         "Var Name = a; Var Lable = ; Var Type = kNUMERIC_VAR; Var level =  Continuous; \n"
                         "End of ScoreDictVar Display.\n\n"
                         "Start ScoreDictVar Display:\n"
                         "Var Name = b; Var Lable = ; Var Type = STRING_VAR; Var level =  Continuous; \n"
                         "End of ScoreDictVar Display.\n\n"
                         "End Of ScoreDictionary display.\n\n");
}

}  // namespace dictionary_test

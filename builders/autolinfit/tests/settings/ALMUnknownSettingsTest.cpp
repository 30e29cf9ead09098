// A settings tree holds only the vocabulary's keys: a misspelt key is refused naming it, where it
// left its default standing and fitted another model (another method, no predictors, another
// number of best subsets); a keyword that is none of its key's is refused naming the text and
// the key.
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/settings/ALMSettingsParser.h"
#include "autolinfit/settings/ALMStatus.h"

#include "ALMTestDictionary.h"

#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/IAkAlgorithm.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace alm_unknown_settings_test {

using AkALM_820::ALMSettings;
using AkALM_820::ALMSettingsParser;
using almtest::SettingsTree;
namespace S = AkALM_820::ALMStatus;
using Names = std::vector<std::string>;

const AkXML_820::AkVarList& FixtureDictionary() {
    static const AkXML_820::AkVarList dictionary = almtest::KindsDictionary();
    return dictionary;
}

// One setting of the tree: its key and how it is set.
struct Entry {
    std::string key;
    void (*set)(SettingsTree&, const std::string&);
};

void TargetY(SettingsTree& t, const std::string& k) { t.Text(k, "y"); }
void Inputs(SettingsTree& t, const std::string& k) { t.Texts(k, {"x1", "a"}); }
void On(SettingsTree& t, const std::string& k) { t.Flag(k, true); }
void Off(SettingsTree& t, const std::string& k) { t.Flag(k, false); }
void RecordId(SettingsTree& t, const std::string& k) { t.Text(k, "id"); }
void RegressionWeight(SettingsTree& t, const std::string& k) { t.Text(k, "rw"); }
void BestSubsets(SettingsTree& t, const std::string& k) { t.Text(k, "bestSubsets"); }
void Aicc(SettingsTree& t, const std::string& k) { t.Text(k, "AICC"); }
void Ase(SettingsTree& t, const std::string& k) { t.Text(k, "ASE"); }
void Level05(SettingsTree& t, const std::string& k) { t.Number(k, 0.05); }
void Level10(SettingsTree& t, const std::string& k) { t.Number(k, 0.1); }
void Tolerance(SettingsTree& t, const std::string& k) { t.Number(k, 1e-4); }
void Ten(SettingsTree& t, const std::string& k) { t.Number(k, 10); }
void Two(SettingsTree& t, const std::string& k) { t.Number(k, 2); }
void Percent95(SettingsTree& t, const std::string& k) { t.Number(k, 95); }
void EffectTexts(SettingsTree& t, const std::string& k) { t.Texts(k, {"x1", "a"}); }
void DataModel(SettingsTree& t, const std::string& k) { t.Text(k, "DataModel"); }

// Every key of the vocabulary with a value it takes, the read ones and those a host sends that
// are not read.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"UseMetaDataRole", Off},         {"TargetField", TargetY},
        {"InputFieldList", Inputs},       {"Intercept", On},
        {"RecordID", RecordId},           {"RegressionWeightField", RegressionWeight},
        {"VarSelectionMethod", BestSubsets}, {"CriteriaForForwardStepwise", Aicc},
        {"CriteriaForBestSubsets", Ase},  {"PIn", Level05},
        {"POut", Level10},                {"EffectEntryTolerance", Tolerance},
        {"UseCustomMaxSteps", On},        {"MaxSteps", Ten},
        {"UseCustomMaxEffects", On},      {"MaxEffects", Two},
        {"MaxEffectsForAllPossibleSubset", Ten}, {"NumOfTopN", Two},
        {"CIn", Percent95},               {"AutoDataPreparation", Off},
        {"CalculateCookDistance", Off},   {"NumOfThreads", Two},
        {"RandomSeed", Ten},              {"EffectList", EffectTexts},
        {"IsOutRegModel", On},            {"ListwiseDeletion", On},
        {"ExcludeUserMissing", On},       {"MetaDataSource", DataModel},
        {"MaxCategoryNumber", Ten}};
    return entries;
}

// The whole tree, with the key at `misspelt` (when one is given) written as `as`.
SettingsTree Tree(const std::string& misspelt = std::string(), const std::string& as = std::string()) {
    SettingsTree tree;
    for (const Entry& e : Entries()) e.set(tree, e.key == misspelt ? as : e.key);
    return tree;
}

std::vector<std::string> Texts(const std::vector<AkCommon_820::AkWarnings::AkParameterValue>& values) {
    std::vector<std::string> texts;
    for (const auto& v : values) texts.push_back(v.ToString());
    return texts;
}

TEST(ALMUnknownSettings, EveryKeyOfTheVocabularyIsRead) {
    ALMSettingsParser parser;
    const std::unique_ptr<ALMSettings> record(parser.CreateALMSettings(Tree().Get(), FixtureDictionary()));
    ASSERT_NE(record, nullptr) << parser.GetStatus().GetErrorCode();
    EXPECT_TRUE(parser.GetStatus().IsOK());
    EXPECT_EQ(record->GetSelectionMethod(), ALMConst_820::kAutoModelSelection);
    EXPECT_EQ(record->GetModelEffects().size(), 2u);
    Names used;
    EXPECT_TRUE(parser.GetUsedVars(Tree().Get(), FixtureDictionary(), used).IsOK());
}

// Each key misspelt in turn (its last letter left out, and its first letter in the other case)
// is refused with the misspelt key, by the parser and by the fields' question alike.
TEST(ALMUnknownSettings, EachMisspeltKeyIsRefusedNamingIt) {
    for (const Entry& e : Entries()) {
        std::string otherCase = e.key;
        otherCase[0] = static_cast<char>(std::islower(otherCase[0]) ? std::toupper(otherCase[0]) : std::tolower(otherCase[0]));
        for (const std::string& misspelt : {e.key.substr(0, e.key.size() - 1), otherCase}) {
            SCOPED_TRACE(misspelt);
            const SettingsTree tree = Tree(e.key, misspelt);
            ALMSettingsParser parser;
            const std::unique_ptr<ALMSettings> record(parser.CreateALMSettings(tree.Get(), FixtureDictionary()));
            EXPECT_EQ(record, nullptr);
            const AkCommon_820::AkStatus status = parser.GetStatus();
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(status.GetErrorCode(), S::kUnknownSetting);
            AkCommon_820::AkWarnings messages = parser.GetWarnings();
            EXPECT_EQ(Texts(messages.GetParameters(status)), Names{misspelt});
            Names used;
            EXPECT_EQ(parser.GetUsedVars(tree.Get(), FixtureDictionary(), used).GetErrorCode(), S::kUnknownSetting);
        }
    }
}

// The misspellings that fitted another model, through the factory, which keeps the key for the
// host.
TEST(ALMUnknownSettings, TheFactoryNamesTheMisspeltKey) {
    const std::pair<const char*, const char*> misspellings[] = {{"VarSelectionMethod", "VarSelectionMetod"},
                                                                {"InputFieldList", "InputFieldLists"},
                                                                {"NumOfTopN", "NumOfTopn"},
                                                                {"CriteriaForBestSubsets", "CriteriaForBestSubset"}};
    for (const auto& m : misspellings) {
        SCOPED_TRACE(m.second);
        AkALM_820::ALMFactory factory;
        AkXML_820::AkSettings settings = Tree(m.first, m.second).Get();
        AkXML_820::AkVarList dictionary = FixtureDictionary();
        const std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
        EXPECT_EQ(algorithm, nullptr);
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), S::kUnknownSetting);
        EXPECT_EQ(Texts(factory.GetWarningMessages().GetParameters(factory.GetStatus())), Names{m.second});
    }
    AkALM_820::ALMFactory factory;
    AkXML_820::AkSettings settings = Tree().Get();
    AkXML_820::AkVarList dictionary = FixtureDictionary();
    const std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
    EXPECT_NE(algorithm, nullptr);
    EXPECT_FALSE(factory.GetWarningMessages().HasParameter(S::Error(S::kUnknownSetting)));
}

// A method or criterion that is none of the keywords is refused with the text and its key.
TEST(ALMUnknownSettings, AnUnknownKeywordNamesTheTextAndTheKey) {
    struct Keyword {
        const char* key;
        const char* text;
        long code;
    };
    const Keyword keywords[] = {{"VarSelectionMethod", "bestSubset", S::kInvalidSelectionMethod},
                                {"CriteriaForBestSubsets", "AICc", S::kInvalidCriterion}};
    for (const Keyword& k : keywords) {
        SCOPED_TRACE(k.text);
        ALMSettingsParser parser;
        const std::unique_ptr<ALMSettings> record(
            parser.CreateALMSettings(Tree().Text(k.key, k.text).Get(), FixtureDictionary()));
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(parser.GetStatus().GetErrorCode(), k.code);
        AkCommon_820::AkWarnings messages = parser.GetWarnings();
        EXPECT_EQ(Texts(messages.GetParameters(parser.GetStatus())), (Names{k.text, k.key}));
    }
}

} // namespace alm_unknown_settings_test

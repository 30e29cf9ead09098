// A settings tree holds only the vocabulary's keys: a misspelt key is refused naming it before
// anything is read, where it left its default standing (a misspelt "homogeneousSubsetsPValue"
// binned at 0.05 and recommended no input of the survey where 0.5 recommends three).
#include "prepfit/component/ADPComponent.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/settings/ADPSettingParser.h"

#include "ADPTestDictionary.h"

#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/IAkAlgorithm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace adp_unknown_settings_test {

using AkADP_8_0_0::ADPSettingParser;
using AkADP_8_0_0::ADPWarning;
using adptest::Keys;
namespace S = AkADP_8_0_0::ADPStatus;
using Names = std::vector<std::string>;

// The keys the example host sends, and the keys a host writes that the reader never asks for.
Keys Base() {
    return {{"featureSelectionPValue", 0.5}, {"supervisedMergingPValue", 0.5}, {"homogeneousSubsetsPValue", 0.5},
            {"excludeNoUsedField", "filterOut"}, {"outputPmmlFile", "prep.xml"}, {"outputName", "prep"},
            {"forcedVariable", "income"}, {"frequencyWeight", "freq"}};
}

Names Texts(const std::vector<AkCommon_820::AkWarnings::AkParameterValue>& values) {
    Names texts;
    for (const auto& v : values) texts.push_back(v.ToString());
    return texts;
}

TEST(ADPUnknownSettings, TheVocabularysKeysAreRead) {
    AkXML_820::AkSettings tree = adptest::SettingsTree(Base());
    AkXML_820::AkVarList fields = adptest::KindsDictionary();
    ADPWarning warnings;
    ADPSettingParser parser(tree, fields, warnings);
    EXPECT_FALSE(parser.ParseAkSetting().IsError()) << parser.GetStatus().GetErrorCode();
    EXPECT_EQ(parser.GetADPSettings().GetSupervisedBinningPvalue(), 0.5);
    EXPECT_FALSE(parser.GetWarningMessages().HasParameter(S::Error(S::kUnknownSetting)));
}

// Misspellings of keys the reader asks for and of keys it carries; the vocabulary's own
// spellings ("Catogories", "Consturcted") are the ones hosts send, so the correct English is
// refused.
TEST(ADPUnknownSettings, AMisspeltKeyIsRefusedNamingIt) {
    const char* const misspelt[] = {"homogenousSubsetsPValue",
                                    "featureSelectionPvalue",
                                    "supervisedMergingPVal",
                                    "trimBlank",
                                    "excludeFeatureIfHasManyUniqueCategories",
                                    "rootNameForConstructedFeature",
                                    "outlierIdentCutOff",
                                    "AnalysisWeight",
                                    "scaleFeatureRescaleMethod",
                                    "nameExtForTargets",
                                    "excludeNotUsedField",
                                    "outputPMMLFile"};
    for (const char* key : misspelt) {
        SCOPED_TRACE(key);
        Keys keys = Base();
        keys.push_back({key, 0.5});
        AkXML_820::AkSettings tree = adptest::SettingsTree(keys);
        AkXML_820::AkVarList fields = adptest::KindsDictionary();
        ADPWarning warnings;
        ADPSettingParser parser(tree, fields, warnings);
        const AkCommon_820::AkStatus status = parser.ParseAkSetting();
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), S::kUnknownSetting);
        AkCommon_820::AkWarnings messages = parser.GetWarningMessages();
        EXPECT_EQ(Texts(messages.GetParameters(status)), Names{key});
        // Refused before anything is read: the record keeps its defaults.
        EXPECT_EQ(parser.GetADPSettings().GetSupervisedBinningPvalue(), 0.05);
    }
}

// The factory refuses the tree and keeps the key for the host.
TEST(ADPUnknownSettings, TheFactoryNamesTheMisspeltKey) {
    Keys keys = Base();
    keys[2].first = "homogenousSubsetsPValue";
    AkXML_820::AkSettings tree = adptest::SettingsTree(keys);
    AkXML_820::AkVarList fields = adptest::KindsDictionary();
    AkADP_8_0_0::ADPFactory factory;
    const std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(tree, fields));
    EXPECT_EQ(algorithm, nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), S::kUnknownSetting);
    EXPECT_EQ(Texts(factory.GetWarningMessages().GetParameters(factory.GetStatus())),
              Names{"homogenousSubsetsPValue"});
}

} // namespace adp_unknown_settings_test

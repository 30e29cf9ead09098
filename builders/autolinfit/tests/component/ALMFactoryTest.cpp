// The factory: a settings error answers null with the parser's status; valid settings give an
// algorithm over copies of the record and the dictionary that carries the parser's warnings with
// parameters on to the builder.

#include "ALMTestDictionary.h"
#include "ComponentFixture.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/settings/ALMStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace alm_factory_test {

using AkALM_820::ALMAlgorithm;
using AkALM_820::ALMFactory;
using almtest::SettingsTree;
using componenttest::CountingRecordSource;
namespace S = AkALM_820::ALMStatus;

TEST(ALMFactoryTest, SettingsErrorAnswersNullWithTheParsersStatus) {
    struct Case {
        const char* label;
        SettingsTree tree;
        long code;
    };
    const std::vector<Case> cases = {
        {"empty settings", SettingsTree(), S::kUnknownField},
        {"categorical target", SettingsTree().Text("TargetField", "cyl"), S::kCategoricalTarget},
        {"unknown method", SettingsTree().Text("TargetField", "mpg").Texts("InputFieldList", {"wt"}).Text(
                               "VarSelectionMethod", "stepwise"),
         S::kInvalidSelectionMethod},
        {"no predictors, no intercept", SettingsTree().Text("TargetField", "mpg").Flag("Intercept", false),
         S::kNoPredictorsNoIntercept},
    };
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    ALMFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AkXML_820::AkSettings settings = c.tree.Get();
        EXPECT_EQ(factory.CreateAkAlgorithm(settings, dictionary), nullptr);
        EXPECT_TRUE(factory.GetStatus().IsError());
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code);
        EXPECT_TRUE(factory.GetWarnings().empty());
    }
    // The next call starts from OK.
    AkXML_820::AkSettings valid = SettingsTree().Text("TargetField", "mpg").Texts("InputFieldList", {"wt"}).Get();
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(valid, dictionary));
    EXPECT_NE(made, nullptr);
    EXPECT_TRUE(factory.GetStatus().IsOK());
}

// The parser's duplicate-predictor warning travels from the factory to the algorithm and, with
// the build, to the builder; the algorithm works on copies of what the host passed.
TEST(ALMFactoryTest, AlgorithmCarriesTheParsersWarningsToTheBuilder) {
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    AkXML_820::AkSettings settings = SettingsTree()
                                         .Text("TargetField", "mpg")
                                         .Texts("InputFieldList", {"wt", "cyl", "wt", "hp"})
                                         .Text("VarSelectionMethod", "forwardStepwise")
                                         .Get();
    ALMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, dictionary));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(factory.GetStatus().IsOK());
    EXPECT_TRUE(factory.GetWarnings().empty());
    auto* algorithm = dynamic_cast<ALMAlgorithm*>(made.get());
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(algorithm->GetALMSettings().GetDependent(), almtest::kMpg);
    EXPECT_EQ(algorithm->GetALMSettings().GetNModelEffects(), 3);
    const auto& helpers = algorithm->GetWarningHelpers().GetMessages();
    ASSERT_EQ(helpers.size(), 1u);
    EXPECT_EQ(helpers[0].GetStauts().GetErrorCode(), S::kDuplicatePredictors);
    EXPECT_TRUE(helpers[0].GetStauts().IsWarning());
    EXPECT_EQ(helpers[0].GetStrParams(), std::vector<std::string>{"wt"});

    // The host's dictionary may change after creation: the algorithm counts on its copy, so a
    // count of one record no longer reached it.
    dictionary.SetUnWeightedCount(1.0);
    CountingRecordSource training(almtest::MtcarsRows(almtest::MtcarsDictionary()));
    const AkCommon_820::AkStatus status = algorithm->BuildModel(training, nullptr);
    EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
    EXPECT_TRUE(algorithm->IsModelBuilt());
    const auto& handed = algorithm->GetModel().GetWarningHelpers().GetMessages();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], helpers[0]);
}

// The host's road from the settings keys: the ASE criterion without test records stops before
// any pass.
TEST(ALMFactoryTest, AseFromTheSettingsNeedsTestRecords) {
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    AkXML_820::AkSettings settings = SettingsTree()
                                         .Text("TargetField", "mpg")
                                         .Texts("InputFieldList", {"wt", "hp"})
                                         .Text("VarSelectionMethod", "forwardStepwise")
                                         .Text("CriteriaForForwardStepwise", "ASE")
                                         .Get();
    ALMFactory factory;
    CountingRecordSource training(almtest::MtcarsRows(dictionary));
    CountingRecordSource emptyTest;
    for (AkCommon_820::MultiPassRecordIter* test : {static_cast<AkCommon_820::MultiPassRecordIter*>(nullptr),
                                                    static_cast<AkCommon_820::MultiPassRecordIter*>(&emptyTest)}) {
        std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
        ASSERT_NE(algorithm, nullptr);
        EXPECT_EQ(algorithm->BuildModel(training, test).GetErrorCode(), S::kNoValidCases);
    }
    EXPECT_EQ(training.NextCalls(), 0);
}

}  // namespace alm_factory_test

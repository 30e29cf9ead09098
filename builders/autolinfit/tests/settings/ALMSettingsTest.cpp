// The settings record's own rules: which dependents it refuses, the clamped and defaulted
// setters, the validity check and the frame of its display.
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace alm_settings_test {

using AkALM_820::ALMSettings;
namespace S = AkALM_820::ALMStatus;

TEST(ALMSettingsTest, SetDependentRefusesNegativeRepeatedAndTakenIndices) {
    ALMSettings record;
    ASSERT_EQ(record.AddCovariate(2), 1);
    EXPECT_FALSE(record.SetDependent(-1));
    EXPECT_FALSE(record.SetDependent(2)); // already a covariate
    EXPECT_TRUE(record.SetDependent(4));
    EXPECT_FALSE(record.SetDependent(4)); // already listed
    // A second, free index is accepted: the record keeps a list of dependents.
    EXPECT_TRUE(record.SetDependent(0));
    EXPECT_EQ(record.GetDepVarsIndices(), (std::vector<int>{4, 0}));
    EXPECT_EQ(record.GetNDepVars(), 2);
    EXPECT_EQ(record.GetDependent(), 0);
    ASSERT_EQ(record.GetVariableTypes().size(), 5u);
    EXPECT_EQ(record.GetVariableTypes()[4], AkConst::VAR_DEPENDENT);
    EXPECT_EQ(record.GetVariableTypes()[3], AkConst::VAR_UNSPECIFIED);
    EXPECT_EQ(record.GetMaxIndex(), 4);

    ALMSettings several;
    EXPECT_TRUE(several.SetDependents({}));
    // The refusal of 1 (repeated) does not stop 3 from being registered.
    EXPECT_FALSE(several.SetDependents({1, 1, 3}));
    EXPECT_EQ(several.GetDepVarsIndices(), (std::vector<int>{1, 3}));
}

TEST(ALMSettingsTest, ProbabilitiesAreClampedAndTopNFallsBackToTen) {
    struct Case {
        double given;
        double stored;
    };
    for (const Case& c : {Case{1.5, 1.0}, Case{-0.25, 0.0}, Case{0.3, 0.3}, Case{1.0, 1.0}}) {
        ALMSettings record;
        record.SetProbIn(c.given);
        record.SetProbOut(c.given);
        EXPECT_EQ(record.GetProbIn(), c.stored) << c.given;
        EXPECT_EQ(record.GetProbOut(), c.stored) << c.given;
    }
    struct TopN {
        int given;
        int stored;
    };
    for (const TopN& c : {TopN{0, 10}, TopN{1, 1}, TopN{100, 100}, TopN{101, 10}, TopN{-5, 10}}) {
        ALMSettings record;
        record.SetTopNModelForBestSubsets(c.given);
        EXPECT_EQ(record.GetTopNForSubset(), c.stored) << c.given;
    }
}

TEST(ALMSettingsTest, IsValidSettingsNeedsADependentAndSomethingToFit) {
    ALMSettings record;
    EXPECT_EQ(record.IsValidSettings(), S::Error(S::kNoDependent));
    record.SetInterceptUse(false);
    EXPECT_EQ(record.IsValidSettings(), S::Error(S::kNoDependent)); // 301 comes first
    ASSERT_TRUE(record.SetDependent(0));
    EXPECT_EQ(record.IsValidSettings(), S::Error(S::kEmptyModel));
    record.SetInterceptUse(true);
    EXPECT_TRUE(record.IsValidSettings().IsOK());
}

TEST(ALMSettingsTest, DisplayIsFramedByItsStartAndEndLines) {
    ALMSettings record;
    ASSERT_TRUE(record.SetDependent(3));
    record.SetRecordIDVar(7);
    std::ostringstream out;
    record.Display(out);
    const std::string text = out.str();
    const std::string start = "ALMSettings display start";
    const std::string end = "End of display ALMSettings object";
    // The first line with text is the start line, the last one the end line.
    const std::size_t first = text.find_first_not_of('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.compare(first, start.size(), start), 0) << text;
    const std::size_t last = text.find_last_not_of('\n');
    ASSERT_GE(last + 1, end.size());
    EXPECT_EQ(text.compare(last + 1 - end.size(), end.size(), end), 0) << text;
    EXPECT_NE(text.find("Record identifier"), std::string::npos);
}

}  // namespace alm_settings_test

// Simple rules (fields, copies, shares, the dump) and rule set results.
#include "RuleFixture.h"

#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace simple_rule_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

// Checks a rule's fields, deep copies and printed form, and what a rule set result holds before
// and after it is filled. MakeRule builds the filled rule that the share, copy and golden text
// tests have in common, and MakeSplit builds the splits that the copy and display tests hand to a
// rule. The golden tests compare the whole output of Display with files read by ReadText, so a
// change to the layout or to MakeRule's values must be matched there. Tests with splits declare
// their RuleDocument before the rules, so the dictionary field is destroyed after them.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The rule of the dump's golden text.
SimpleRule MakeRule() {
    SimpleRule rule("r7");
    rule.SetRuleLabel("seven");
    rule.SetTargetVariableName("T");
    rule.SetScoreValue("yes");
    // Stored as 12, which the copy test expects back.
    rule.SetRecordCount(12.9);
    rule.SetnbCorrect(10.0);
    rule.SetRuleConfidence(0.75);
    rule.SetRuleWeight(2.0);
    // The rule takes over both new values, so the callers do not delete them.
    rule.AddValuePercent(new StringValue("yes"), 0.25);
    rule.AddValuePercent(new StringValue("no"), 0.75);
    return rule;
}

// Returns a raw pointer for SetSplitVar; the tests do not delete the split after handing it over.
ScaleSplit* MakeSplit(const ScoreDictVar* field, double low, double high) {
    auto* split = new ScaleSplit(field);
    split->PutSplit(new Range(new NumericValue(low), new NumericValue(high), false, true), 0);
    return split;
}

TEST(SimpleRule, StartsUnsetWithTheIdAsLabel) {
    SimpleRule rule("A1");
    EXPECT_EQ(rule.GetRuleID(), "A1");
    EXPECT_EQ(rule.GetRuleLabel(), "A1");
    // The second spelling of the getter must give the same label, before and after SetRuleLabel.
    EXPECT_EQ(rule.GetRuleLable(), "A1");
    EXPECT_EQ(rule.GetScoreValue(), "");
    EXPECT_EQ(rule.GetRecordCount(), -1);
    EXPECT_EQ(rule.GetnbCorrect(), -1);
    EXPECT_EQ(rule.GetRuleConfidence(), -1.0);
    EXPECT_EQ(rule.GetRuleWeight(), -1.0);
    EXPECT_FALSE(rule.IsDisabled());
    EXPECT_EQ(rule.GetSearchDirection(), SimpleRule::kUp);
    EXPECT_EQ(SimpleRule("").GetRuleLabel(), "");
    rule.SetRuleLabel("first");
    EXPECT_EQ(rule.GetRuleLable(), "first");
}

// The fraction is cut off, not rounded. 0.5 becomes 0, which still differs from the -1 of a count
// that was not set.
TEST(SimpleRule, CountsAreTruncated) {
    SimpleRule rule("r");
    rule.SetRecordCount(12.9);
    rule.SetnbCorrect(0.5);
    EXPECT_EQ(rule.GetRecordCount(), 12);
    EXPECT_EQ(rule.GetnbCorrect(), 0);
}

TEST(SimpleRule, SharesByValue) {
    SimpleRule rule = MakeRule();
    // A separate object from the one MakeRule added, so the lookup has to compare contents and not
    // addresses.
    const StringValue no("no");
    const StringValue maybe("maybe");
    EXPECT_EQ(rule.GetPercent(&no), 0.75);
    EXPECT_EQ(rule.GetPercent(&maybe), -1.0);
    EXPECT_EQ(rule.GetPercent(nullptr), -1.0);
    // A refused null value must leave the list at its two entries.
    EXPECT_FALSE(rule.AddValuePercent(nullptr, 0.5));
    EXPECT_EQ(rule.GetAllValuePercent().size(), 2u);
}

TEST(SimpleRule, CopiesCloneSplitsAndValues) {
    RuleDocument document("<DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>", {});
    const ScoreDictVar* x = document.Data()->GetVar("x");
    // Held on the heap so that it can be destroyed below while the copies live on.
    auto original = std::make_unique<SimpleRule>(MakeRule());
    std::vector<ScoreSplitVar*> splits = {MakeSplit(x, 1.0, 5.0)};
    original->SetSplitVar(splits);
    original->SetDisabled(true);
    original->SetSearchDirection(SimpleRule::kDown);
    SimpleRule copy(*original);
    SimpleRule assigned("other");
    assigned.AddValuePercent(new StringValue("old"), 1.0); // deleted by the assignment
    assigned = *original;
    for (const SimpleRule* rule : {&copy, &assigned}) {
        ASSERT_EQ(rule->GetSplitVar().size(), 1u);
        // Different pointers show that the split was cloned; the first value is checked the same
        // way below.
        EXPECT_NE(rule->GetSplitVar()[0], original->GetSplitVar()[0]);
        ASSERT_EQ(rule->GetAllValuePercent().size(), 2u);
        EXPECT_NE(rule->GetAllValuePercent()[0].first, original->GetAllValuePercent()[0].first);
        EXPECT_EQ(rule->GetRuleID(), "r7");
        EXPECT_EQ(rule->GetRecordCount(), 12);
        EXPECT_TRUE(rule->IsDisabled());
        EXPECT_EQ(rule->GetSearchDirection(), SimpleRule::kDown);
    }
    std::ostringstream before;
    copy.Display(before);
    original.reset(); // the copies own what they show (AddressSanitizer checks)
    std::ostringstream after;
    copy.Display(after);
    EXPECT_EQ(after.str(), before.str());
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    // An assignment that deleted its own splits before cloning the source's would lose them here.
    EXPECT_EQ(assigned.GetSplitVar().size(), 1u);
}

TEST(SimpleRule, DisplayMatchesTheGoldenText) {
    std::ostringstream out;
    MakeRule().Display(out);
    EXPECT_EQ(out.str(), ReadText(std::string(AK_SOURCE_TESTS_DIR) + "/data/simple_rule_display.txt"));
}

TEST(SimpleRule, DisplayShowsEachSplitVariable) {
    RuleDocument document("<DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>", {});
    SimpleRule rule("r");
    std::vector<ScoreSplitVar*> splits = {MakeSplit(document.Data()->GetVar("x"), 1.0, 5.0),
                                          MakeSplit(document.Data()->GetVar("x"), 2.0, 3.0)};
    rule.SetSplitVar(splits);
    std::ostringstream shown;
    // The expected text comes from the splits' own Display, so only the count line, the order and
    // the heading that follows are fixed here. The splits are read through the local vector after
    // SetSplitVar, which must leave them alive.
    for (const ScoreSplitVar* split : splits) split->Display(shown);
    std::ostringstream out;
    rule.Display(out);
    EXPECT_NE(out.str().find("There are 2 split variables: \n" + shown.str() + "Score Value distribution:\n"), std::string::npos)
        << out.str();
}

TEST(RuleSetModelDisplay, MatchesTheGoldenText) {
    RuleDocument document("<DataDictionary><DataField name=\"T\" optype=\"categorical\" dataType=\"string\">"
                          "<Value value=\"yes\"/><Value value=\"no\"/></DataField></DataDictionary>",
                          {});
    auto model = MakeModel(document, "T", 2);
    model->SetAllRuleSelectionMethods({RuleSetModel::kWeightedSum, RuleSetModel::kFirstHit}, 0);
    // "no" is one of the two values declared for T, and the test expects it to be accepted.
    EXPECT_TRUE(model->SetDefaultScore("no", 0));
    model->SetDefaultConfidence(0.4, 0);
    model->SetRecordCount(100.0, 0);
    model->AddSimpleRule(new SimpleRule(MakeRule()), 0);
    std::ostringstream out;
    model->Display(out);
    EXPECT_EQ(out.str(), ReadText(std::string(AK_SOURCE_TESTS_DIR) + "/data/rule_set_model_display.txt"));
}

TEST(RuleSetResult, HoldsNoSharesAndFiredIdsInOrder) {
    RuleSetResult result(nullptr);
    EXPECT_EQ(result.GetScoreResultType(), 15);
    EXPECT_EQ(result.GetConfidence(), -1.0);
    EXPECT_EQ(result.GetPrediction(), nullptr);
    // Lives on the stack, so the result must not delete it, neither after the refused share nor as
    // the prediction.
    StringValue value("yes");
    EXPECT_FALSE(result.AddValuePercent(&value, 0.5));
    EXPECT_EQ(result.GetPercent(&value), -1.0);
    EXPECT_TRUE(result.GetAllValuePercent().empty());
    EXPECT_EQ(result.GetFirstRuleID(), "");
    result.SetRuleIDFire("b");
    result.SetRuleIDFire("a");
    // Ids stay in the order they were set and are not sorted, so the first one is "b".
    EXPECT_EQ(result.GetRuleIDFire(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(result.GetFirstRuleID(), "b");
    result.RemoveRuleIDs();
    EXPECT_TRUE(result.GetRuleIDFire().empty());
    EXPECT_EQ(result.GetFirstRuleID(), "");
    result.SetPrediction(&value);
    EXPECT_EQ(result.GetPrediction(), &value);
}

}  // namespace simple_rule_test

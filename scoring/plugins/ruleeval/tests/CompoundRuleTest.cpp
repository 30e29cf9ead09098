// Compound rules read through the model factory: a compound rule's nested rules (to any depth)
// are tried in their document places only where the compound rule's predicate is true, under
// firstHit, weightedSum and weightedMax; ties of weightedSum keep the category that reached the
// sum first, ties of weightedMax go to the rule that comes first in the document.
// Expected values are worked by hand in the comments.
#include "RuleFixture.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace compound_rule_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

constexpr double kTolerance = 1e-15;

// One compound rule (x > 0) holding a rule for A under True, the default B. The record x = 6
// scores A with the rule's confidence 0.9.
std::string ReproDocument() {
    std::ifstream in(AK_TESTDATA_DIR "/pmml/rules_compound_rule.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// x continuous, c categorical a, b, c; the target T with three classes A, B, C.
std::string Document(const std::string& method, const std::string& rules) {
    return std::string("<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><DataDictionary>"
                       "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
                       "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/></DataField>"
                       "</DataDictionary><RuleSetModel functionName=\"classification\"><MiningSchema>"
                       "<MiningField name=\"x\"/><MiningField name=\"c\"/><MiningField name=\"T\" usageType=\"predicted\"/>"
                       "</MiningSchema><RuleSet defaultScore=\"C\" defaultConfidence=\"0.1\"><RuleSelectionMethod criterion=\"") +
           method + "\"/>" + rules + "</RuleSet></RuleSetModel></PMML>";
}

std::string Rule(const std::string& id, const std::string& score, double confidence, double weight,
                 const std::string& predicate) {
    std::ostringstream out;
    out << "<SimpleRule id=\"" << id << "\" score=\"" << score << "\" confidence=\"" << confidence << "\" weight=\""
        << weight << "\">" << predicate << "</SimpleRule>";
    return out.str();
}

std::string CompoundRule(const std::string& predicate, const std::string& rules) {
    return "<CompoundRule>" + predicate + rules + "</CompoundRule>";
}

// Two levels of compound rules between two top-level rules:
//   top  C conf 0.3  weight 1    x > 100
//   compound x > 0:
//     r1 A conf 0.6  weight 2    c = a
//     compound x > 5:
//       r2 B conf 0.7  weight 3    True
//       r3 A conf 0.8  weight 1.5  x <= 10
//     r4 B conf 0.4  weight 0.5  True
//   last C conf 0.95 weight 4    c = b
std::string NestedRules() {
    return Rule("top", "C", 0.3, 1, Simple("x", "greaterThan", "100")) +
           CompoundRule(Simple("x", "greaterThan", "0"),
                        Rule("r1", "A", 0.6, 2, Simple("c", "equal", "a")) +
                            CompoundRule(Simple("x", "greaterThan", "5"),
                                         Rule("r2", "B", 0.7, 3, "<True/>") +
                                             Rule("r3", "A", 0.8, 1.5, Simple("x", "lessOrEqual", "10"))) +
                            Rule("r4", "B", 0.4, 0.5, "<True/>")) +
           Rule("last", "C", 0.95, 4, Simple("c", "equal", "b"));
}

class CompoundRules : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }

    static std::unique_ptr<ScoreModel> Read(const std::string& text) {
        std::istringstream in(text);
        return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"RuleSetModel"}, "UTF-8"));
    }

    // Scores one record; the prediction text and the confidence.
    static std::pair<std::string, double> Score(ScoreModel& model, const std::vector<Cell>& cells) {
        CaseRecord record;
        Fill(record, cells);
        ScoreResult* result = nullptr;
        const bool ok = model.GetScore(&record, result, false).IsOK();
        EXPECT_TRUE(ok);
        std::pair<std::string, double> answer{PredictionText(result), result != nullptr ? result->GetConfidence() : -1.0};
        delete result;
        return answer;
    }
};

TEST_F(CompoundRules, ReproDocumentScoresTheNestedRule) {
    auto model = Read(ReproDocument());
    ASSERT_NE(model, nullptr);
    const auto inside = Score(*model, {{"x", "6", true}});
    EXPECT_EQ(inside.first, "A");
    EXPECT_EQ(inside.second, 0.9);
    // x = -1: the compound rule's predicate is false, no rule fires: the default.
    const auto outside = Score(*model, {{"x", "-1", true}});
    EXPECT_EQ(outside.first, "B");
    EXPECT_EQ(outside.second, 0.0);
}

struct MethodCase {
    const char* name;
    std::vector<Cell> record;
    const char* firstHit;
    double firstHitConfidence;
    const char* weightedSum;
    double weightedSumConfidence;
    const char* weightedMax;
    double weightedMaxConfidence;
};

// Fired rules per record and the three answers:
// - x 6, c a: r1 r2 r3 r4. firstHit r1 (A 0.6); sums A 2 + 1.5 = 3.5, B 3 + 0.5 = 3.5: A
//   reached 3.5 first (after r3) and keeps the tie, 3.5 / 4; the largest weight r2 (B 0.7).
// - x 3, c b: the inner compound is false: r4 and last. firstHit r4 (B 0.4); sums B 0.5,
//   C 4: C with 4 / 2; the largest weight last (C 0.95).
// - x 20, c a: r3 fails (x > 10): r1 r2 r4. firstHit r1 (A 0.6); A 2, B 3.5: B with
//   3.5 / 3; r2 (B 0.7).
// - x -2, c b: the outer compound is false: last alone (C 0.95, 4 / 1, 0.95).
// - x missing, c a: the outer compound is unknown, so nothing inside it fires, nor does top
//   or last: the default C 0.1 under every method.
const MethodCase kMethodCases[] = {
    {"inside both", {{"x", "6", true}, {"c", "a", false}}, "A", 0.6, "A", 3.5 / 4, "B", 0.7},
    {"inside the outer only", {{"x", "3", true}, {"c", "b", false}}, "B", 0.4, "C", 2.0, "C", 0.95},
    {"a nested rule false", {{"x", "20", true}, {"c", "a", false}}, "A", 0.6, "B", 3.5 / 3, "B", 0.7},
    {"outside", {{"x", "-2", true}, {"c", "b", false}}, "C", 0.95, "C", 4.0, "C", 0.95},
    {"guard unknown", {{"x", "", true}, {"c", "a", false}}, "C", 0.1, "C", 0.1, "C", 0.1},
};

TEST_F(CompoundRules, NestedRulesUnderEveryMethod) {
    auto firstHit = Read(Document("firstHit", NestedRules()));
    auto weightedSum = Read(Document("weightedSum", NestedRules()));
    auto weightedMax = Read(Document("weightedMax", NestedRules()));
    ASSERT_NE(firstHit, nullptr);
    ASSERT_NE(weightedSum, nullptr);
    ASSERT_NE(weightedMax, nullptr);
    for (const MethodCase& c : kMethodCases) {
        const auto first = Score(*firstHit, c.record);
        EXPECT_EQ(first.first, c.firstHit) << c.name;
        EXPECT_NEAR(first.second, c.firstHitConfidence, kTolerance) << c.name;
        const auto sum = Score(*weightedSum, c.record);
        EXPECT_EQ(sum.first, c.weightedSum) << c.name;
        EXPECT_NEAR(sum.second, c.weightedSumConfidence, kTolerance) << c.name;
        const auto max = Score(*weightedMax, c.record);
        EXPECT_EQ(max.first, c.weightedMax) << c.name;
        EXPECT_NEAR(max.second, c.weightedMaxConfidence, kTolerance) << c.name;
    }
}

TEST_F(CompoundRules, NestedRulesAreKeptAndFiredInDocumentOrder) {
    auto model = Read(Document("weightedSum", NestedRules()));
    ASSERT_NE(model, nullptr);
    auto* rules = dynamic_cast<RuleSetModel*>(model.get());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->GetSimpleRules().at(0).size(), 6u);
    ASSERT_NE(rules->GetSimpleRule("r3"), nullptr);
    EXPECT_EQ(rules->GetSimpleRule("r3")->GetRuleWeight(), 1.5);
    CaseRecord record;
    Fill(record, {{"x", "6", true}, {"c", "a", false}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
    delete result;
}

// Constant predicates of compound rules: True lets its rules be tried, False never; a rule
// whose own predicate is True still needs its compound rules' predicates. An "or" compound
// predicate guards as a whole.
TEST_F(CompoundRules, ConstantAndCompoundPredicatesOfCompoundRules) {
    const std::string rules =
        CompoundRule("<True/>", CompoundRule("<False/>", Rule("never", "A", 0.9, 9, "<True/>")) +
                                    CompoundRule(Compound("or", {Simple("x", "lessThan", "0"), Simple("c", "equal", "c")}),
                                                 Rule("either", "A", 0.8, 1, "<True/>")) +
                                    Rule("always", "B", 0.5, 1, "<True/>"));
    auto model = Read(Document("firstHit", rules));
    ASSERT_NE(model, nullptr);
    // x 5, c a: "never" is under False, "either" under a false "or": "always" (B 0.5).
    const auto plain = Score(*model, {{"x", "5", true}, {"c", "a", false}});
    EXPECT_EQ(plain.first, "B");
    EXPECT_EQ(plain.second, 0.5);
    // c c makes the "or" true: "either" (A 0.8); so does x < 0.
    EXPECT_EQ(Score(*model, {{"x", "5", true}, {"c", "c", false}}).first, "A");
    EXPECT_EQ(Score(*model, {{"x", "-1", true}, {"c", "a", false}}).first, "A");
}

// weightedSum: of equal sums the category that reached its sum first keeps the answer, even
// when it is listed later among the target's values. B 2 then A 2: B with 2 / 2 = 1.
// weightedMax: equal weights go to the rule that comes first: B's rule with its 0.3.
TEST_F(CompoundRules, TiesOfTheWeightedMethods) {
    const std::string rules = Rule("b", "B", 0.3, 2, "<True/>") + Rule("a", "A", 0.9, 2, "<True/>");
    auto sum = Read(Document("weightedSum", rules));
    ASSERT_NE(sum, nullptr);
    const auto summed = Score(*sum, {{"x", "1", true}});
    EXPECT_EQ(summed.first, "B");
    EXPECT_EQ(summed.second, 1.0);
    auto max = Read(Document("weightedMax", rules));
    ASSERT_NE(max, nullptr);
    const auto best = Score(*max, {{"x", "1", true}});
    EXPECT_EQ(best.first, "B");
    EXPECT_EQ(best.second, 0.3);
}

TEST_F(CompoundRules, CompoundRuleWithoutPredicateIsRefused) {
    const std::string text = Document("firstHit", "<CompoundRule>" + Rule("r", "A", 0.5, 1, "<True/>") + "</CompoundRule>");
    EXPECT_EQ(thrown::Outcome([&] { Read(text); }), "E260174(predicate;CompoundRule)");
    // A guard naming a field the dictionary lacks is refused as a rule's predicate is.
    const std::string unknown = Document("firstHit", CompoundRule(Simple("nofield", "greaterThan", "0"), Rule("r", "A", 0.5, 1, "<True/>")));
    EXPECT_NE(thrown::Outcome([&] { Read(unknown); }), "ok");
}

} // namespace compound_rule_test

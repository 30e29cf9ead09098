// Rule set documents read through the scoring core's model factory, which loads this plug-in
// from the build's plug-in folder for "RuleSetModel": the translator's steps, split variables,
// costs and its refusals (message ids and parameters, no model left behind).
#include "RuleFixture.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rule_set_document_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

// Builds whole PMML texts, reads them through the model factory and checks either the model that
// comes back or the message of the refusal. Read gives the test a RuleSetModel it owns; Refusal
// runs Read and turns a thrown message into text such as "E260157(x)", or "ok" when nothing is
// thrown. Both need the plug-in folder that the fixture sets before a test, so they belong in
// tests on that fixture. The text builders fill in what a case leaves alone, and the refusal
// tables pair a document with its expected message.
constexpr double kTolerance = 1e-15;

// The order of the values carries meaning: o ranks low, mid, high, so o > mid leaves high and o >
// high leaves nothing, and yes is category 0 of T. No value is declared missing here.
const char* const kDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"o\" optype=\"ordinal\" dataType=\"string\"><Value value=\"low\"/><Value value=\"mid\"/><Value value=\"high\"/></DataField>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"yes\"/><Value value=\"no\"/></DataField>"
    "</DataDictionary>";

// A document of one rule set model: attributes of RuleSetModel and RuleSet, the rule set's
// content, and text after the model (extensions).
std::string Document(const std::string& ruleSet, const std::string& ruleSetAttributes = "",
                     const std::string& modelAttributes = "", const std::string& after = "") {
    // Attribute arguments are pasted right behind existing text, so they must begin with a blank.
    // The text in after lands behind the model but still inside PMML, which is where the tests put
    // the cost extensions. The schema lists x, o, c, and the predictor names come back in that
    // order.
    return std::string("<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">") + kDictionary +
           "<RuleSetModel functionName=\"classification\"" + modelAttributes +
           "><MiningSchema><MiningField name=\"x\"/><MiningField name=\"o\"/><MiningField name=\"c\"/>"
           "<MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema><RuleSet" +
           ruleSetAttributes + ">" + ruleSet + "</RuleSet></RuleSetModel>" + after + "</PMML>";
}

std::string Rule(const std::string& id, const std::string& score, const std::string& content, const std::string& more = "") {
    return "<SimpleRule id=\"" + id + "\" score=\"" + score + "\"" + more + ">" + content + "</SimpleRule>";
}

// Goes before the rules in the rule set's content; with several of them the first becomes the
// method in use.
std::string Method(const std::string& criterion) { return "<RuleSelectionMethod criterion=\"" + criterion + "\"/>"; }

class RuleSetDocuments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }

    static std::unique_ptr<RuleSetModel> Read(const std::string& text) {
        std::istringstream in(text);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"RuleSetModel"}, "UTF-8"));
        auto* rules = dynamic_cast<RuleSetModel*>(model.get());
        // Ownership moves to the returned pointer only when the cast worked. A model of another
        // type stays with the first pointer, which frees it, and the caller gets null; releasing
        // without the check would leak such a model.
        if (rules != nullptr) model.release();
        return std::unique_ptr<RuleSetModel>(rules);
    }

    static std::string Refusal(const std::string& text) {
        return thrown::Outcome([&] { Read(text); });
    }
};

TEST_F(RuleSetDocuments, ReadsRulesAttributesAndScores) {
    const std::string text = Document(
        Method("weightedSum") + Method("firstHit") +
            Rule("A", "yes", "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"1\"/>"
                             "<ScoreDistribution value=\"yes\" recordCount=\"30\"/><ScoreDistribution value=\"no\" recordCount=\"90\"/>"
                             "<Extension name=\"ruleLabel\" value=\"first\"/><Extension name=\"isDisabled\" value=\"true\"/>"
                             "<Extension name=\"searchDirection\" value=\"DOWN\"/>",
                 " recordCount=\"120\" nbCorrect=\"100\" confidence=\"0.8\" weight=\"2\"") +
            "<CompoundRule><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/>" +
            Rule("inner", "no", "<True/>") + "</CompoundRule>" +
            Rule("B", "no", "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/>", " weight=\"5\"") +
            Rule("C", "yes", "<SimpleSetPredicate field=\"c\" booleanOperator=\"isNotIn\"><Array type=\"string\">a</Array></SimpleSetPredicate>"
                             "<ScoreDistribution value=\"yes\" recordCount=\"3\"/><ScoreDistribution value=\"no\" recordCount=\"1\"/>",
                 " recordCount=\"0.5\""),
        " recordCount=\"200\" nbCorrect=\"150\" defaultScore=\"no\" defaultConfidence=\"0.3\"");
    auto model = Read(text);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), RuleSetModel::kRuleSetModelType);
    EXPECT_EQ(model->GetRuleSelectionMethodUsedInModel(0), RuleSetModel::kWeightedSum);
    EXPECT_EQ(model->GetAllRuleSelectionMethods().at(0).size(), 2u);
    EXPECT_EQ(model->GetRecordCount().at(0), 200.0);
    EXPECT_EQ(model->GetnbCorrect().at(0), 150.0);
    EXPECT_EQ(model->GetDefaultScore().at(0), "no");
    EXPECT_EQ(model->GetDefaultConfidence().at(0), 0.3);
    EXPECT_EQ(model->GetPredictorNameFromModel(0), (std::vector<std::string>{"x", "o", "c"}));
    EXPECT_EQ(model->GetTargetNameFromModel(0), "T");
    ASSERT_EQ(model->GetSimpleRules().at(0).size(), 4u); // A, the compound rule's inner, B, C
    ASSERT_NE(model->GetSimpleRule("inner"), nullptr);
    const SimpleRule* a = model->GetSimpleRule("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRuleLabel(), "first");
    // The mark is read and kept, yet it is no bar to scoring: A is still among the fired rules
    // below.
    EXPECT_TRUE(a->IsDisabled());
    EXPECT_EQ(a->GetSearchDirection(), SimpleRule::kDown);
    EXPECT_EQ(a->GetRecordCount(), 120);
    EXPECT_EQ(a->GetnbCorrect(), 100);
    EXPECT_EQ(a->GetTargetVariableName(), "T");
    const StringValue yes("yes");
    const StringValue no("no");
    // 30 / 120 and 90 / 120, the counts over the rule's own recordCount. Both results are exact in
    // binary, so EXPECT_EQ is enough.
    EXPECT_EQ(a->GetPercent(&yes), 0.25);
    EXPECT_EQ(a->GetPercent(&no), 0.75);
    const SimpleRule* b = model->GetSimpleRule("B");
    EXPECT_EQ(b->GetRuleConfidence(), 0.0); // absent: 0, not the schema's 1
    EXPECT_EQ(b->GetRuleWeight(), 5.0);
    // recordCount 0.5 truncates to 0: shares are the counts themselves.
    EXPECT_EQ(model->GetSimpleRule("C")->GetPercent(&yes), 3.0);

    CaseRecord record;
    Fill(record, {{"x", "2", true}, {"c", "b", false}, {"o", "low", false}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    // x = 2 > 0 lets the compound rule's inner rule fire. yes: 2 (A) + 0 (C); no: 0 (inner,
    // weight absent) + 5 (B): no with 5 / 4.
    EXPECT_EQ(PredictionText(result), "no");
    // The winner's weight sum is divided by the number of fired rules, 4, and not by the two that
    // voted for no, which would give 5 / 2.
    EXPECT_NEAR(result->GetConfidence(), 5.0 / 4.0, kTolerance);
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{"A", "inner", "B", "C"}));
    delete result;
}

TEST_F(RuleSetDocuments, SharesWithoutRuleRecordCountDivideByTheirSum) {
    // A has no recordCount, so 1 + 3 = 4 serves as the divisor. The counts of Z sum to 0, and its
    // share must still be 0: dividing 0 by 0 would give NaN, which compares unequal to everything.
    auto model = Read(Document(Rule("A", "yes", "<True/><ScoreDistribution value=\"yes\" recordCount=\"1\"/>"
                                                "<ScoreDistribution value=\"no\" recordCount=\"3\"/>") +
                               Rule("Z", "no", "<True/><ScoreDistribution value=\"yes\" recordCount=\"0\"/>")));
    ASSERT_NE(model, nullptr);
    const StringValue yes("yes");
    const StringValue no("no");
    EXPECT_EQ(model->GetSimpleRule("A")->GetPercent(&yes), 0.25);
    EXPECT_EQ(model->GetSimpleRule("A")->GetPercent(&no), 0.75);
    EXPECT_EQ(model->GetSimpleRule("Z")->GetPercent(&yes), 0.0);
}

TEST_F(RuleSetDocuments, SplitVariablesOfRules) {
    // In range both bounds on x merge into one split variable, above 1 and up to 5. In or the
    // parts x > 5 and x < 2 exclude each other, which is accepted because either may hold; the
    // same pair under and is refused as an empty range.
    auto model = Read(Document(
        Rule("range", "yes", "<CompoundPredicate booleanOperator=\"and\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"1\"/>"
                             "<SimplePredicate field=\"x\" operator=\"lessOrEqual\" value=\"5\"/></CompoundPredicate>") +
        Rule("ordinal", "yes", "<SimplePredicate field=\"o\" operator=\"greaterThan\" value=\"mid\"/>") +
        Rule("notIn", "yes", "<SimpleSetPredicate field=\"c\" booleanOperator=\"isNotIn\"><Array type=\"string\">a</Array></SimpleSetPredicate>") +
        Rule("or", "no", "<CompoundPredicate booleanOperator=\"or\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"5\"/>"
                         "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"2\"/></CompoundPredicate>")));
    ASSERT_NE(model, nullptr);
    auto shown = [&](const char* id) {
        std::ostringstream out;
        model->GetSimpleRule(id)->Display(out);
        return out.str();
    };
    const std::string range = shown("range");
    EXPECT_NE(range.find("There are 1 split variables"), std::string::npos) << range;
    EXPECT_NE(range.find("SplitVarName = x"), std::string::npos) << range;
    ASSERT_EQ(model->GetSimpleRule("range")->GetSplitVar().size(), 1u);
    const std::string ordinal = shown("ordinal");
    EXPECT_NE(ordinal.find("high"), std::string::npos) << ordinal;
    const std::string notIn = shown("notIn");
    EXPECT_NE(notIn.find("b"), std::string::npos) << notIn;
}

struct RefusalCase {
    const char* name;
    std::string document;
    // The message id, then its parameters in brackets, separated by semicolons. The full text is
    // compared because one id serves several causes: E260153 stands for a count as well as for a
    // criterion.
    const char* message;
};

// No number is above 5 and below 2, so this and kLess joined by and leave an empty range. Both
// must be defined before the table, whose rows are built from them when the file's globals are
// initialised in order.
const std::string kGreater = "<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"5\"/>";
const std::string kLess = "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"2\"/>";

// The count rows pass one limit at a time: 1e999 is beyond a double, 3e9 fits a double but exceeds
// the largest int, 2147483647, and -2147483649 lies one below the smallest. In "one member" True
// does not count, so the and is refused for having a single predicate. Testing c for a and for b
// under one and leaves no category, just as x > 5 and x < 2 leave no number. The short cost entry
// has p and q but no c, whereas the entry before it has all three and fails on the type X.
const RefusalCase kRefusals[] = {
    {"empty range under and", Document(Rule("r", "yes", "<CompoundPredicate booleanOperator=\"and\">" + kGreater + kLess + "</CompoundPredicate>")), "E260157(x)"},
    {"one member", Document(Rule("r", "yes", "<CompoundPredicate booleanOperator=\"and\">" + kGreater + "<True/></CompoundPredicate>")),
     "E260176(SimplePredicate;CompoundPredicate)"},
    {"two predicates", Document(Rule("r", "yes", kGreater + "<SimplePredicate field=\"c\" operator=\"equal\" value=\"a\"/>")),
     "E260272(SimplePredicate;SimpleRule)"},
    // The first predicate merges its siblings on the same field before the second is counted.
    {"two predicates of one field", Document(Rule("r", "yes", kGreater + kLess)), "E260157(x)"},
    {"two equal categories", Document(Rule("r", "yes", "<CompoundPredicate booleanOperator=\"and\"><SimplePredicate field=\"c\" operator=\"equal\" value=\"a\"/>"
                                                    "<SimplePredicate field=\"c\" operator=\"equal\" value=\"b\"/></CompoundPredicate>")), "E260157(c)"},
    {"ordinal window", Document(Rule("r", "yes", "<SimplePredicate field=\"o\" operator=\"greaterThan\" value=\"high\"/>")), "E260224(greaterThan;o)"},
    {"score not a category", Document(Rule("r", "maybe", "<True/>")), "E260127(maybe;T)"},
    {"default not a category", Document("", " defaultScore=\"maybe\""), "E260127(maybe;T)"},
    {"negative default confidence", Document("", " defaultConfidence=\"-1\""), "E260183(-1;defaultConfidence)"},
    // Counts are answered as ints: one that overflows a double or no int holds is refused.
    {"rule count that overflows", Document(Rule("r", "yes", "<True/>", " recordCount=\"1e999\"")), "E260151(1e999;double)"},
    {"rule count beyond an int", Document(Rule("r", "yes", "<True/>", " nbCorrect=\"3e9\"")), "E260153(3e9;nbCorrect;SimpleRule)"},
    {"rule set count that overflows", Document("", " recordCount=\"1e999\""), "E260151(1e999;double)"},
    {"rule set count beyond an int", Document("", " nbCorrect=\"-2147483649\""), "E260153(-2147483649;nbCorrect;RuleSet)"},
    {"criterion", Document(Method("best")), "E260153(best;criterion;RuleSelectionMethod)"},
    {"not scorable", Document("", "", " isScorable=\"FALSE\""), "E260281(isScorable;PMML)"},
    {"missing score", Document("<SimpleRule id=\"r\"><True/></SimpleRule>"), "E260120(score;SimpleRule)"},
    {"text cost on a string target is fine, bad type is not",
     Document(Rule("r", "yes", "<True/>"), "", "",
              "<Extension><X-MisclassificationCost><p type=\"A\">yes</p><q type=\"X\">no</q><c>1</c></X-MisclassificationCost></Extension>"),
     "E260152(X;type)"},
    {"short cost entry",
     Document(Rule("r", "yes", "<True/>"), "", "", "<Extension><X-MisclassificationCost><p type=\"A\">yes</p><q type=\"A\">no</q></X-MisclassificationCost></Extension>"),
     "E260283(X-MisclassificationCost)"},
};

// Documents around the target and the schema.
std::string TargetDocument(const std::string& target, const std::string& schemas = "<MiningSchema><MiningField name=\"x\"/>"
                                                                                 "<MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>",
                           const std::string& after = "") {
    // The rule's score is fixed at 1, so the target needs a category 1 if the score is to name
    // one. An empty target or schemas argument drops that element altogether.
    return "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>" + target +
           "</DataDictionary><RuleSetModel functionName=\"classification\">" + schemas +
           "<RuleSet><RuleSelectionMethod criterion=\"firstHit\"/><SimpleRule id=\"r\" score=\"1\"><True/></SimpleRule></RuleSet>"
           "</RuleSetModel>" + after + "</PMML>";
}

const std::string kNumericTarget = "<DataField name=\"T\" optype=\"categorical\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/></DataField>";

// The empty schemas text leaves one RuleSetModel facing no MiningSchema, hence the mismatch. The
// empty target keeps T in the schema while the dictionary lacks it. Type A, which passes in a cost
// entry for the string target, is refused for this integer target.
const RefusalCase kTargetRefusals[] = {
    {"no data dictionary", "<PMML version=\"4.1\"><RuleSetModel/></PMML>", "E260114(DataDictionary)"},
    {"schemas and models differ", TargetDocument(kNumericTarget, ""), "E260115(MiningSchema;RuleSetModel)"},
    {"continuous target", TargetDocument("<DataField name=\"T\" optype=\"continuous\" dataType=\"double\"/>"), "E260299(T)"},
    {"target not a data field", TargetDocument(""), "E260124(T;DataDictionary)"},
    {"target without categories", TargetDocument("<DataField name=\"T\" optype=\"categorical\" dataType=\"integer\"/>"), "E260126(T)"},
    {"text cost on a numeric target",
     TargetDocument(kNumericTarget, "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>",
                    "<Extension><X-MisclassificationCost><p type=\"A\">1</p><q type=\"J\">2</q><c>1</c></X-MisclassificationCost></Extension>"),
     "E260253(A;type;T)"},
    {"predicted field without a name",
     TargetDocument(kNumericTarget, "<MiningSchema><MiningField usageType=\"predicted\"/></MiningSchema>"), "E260120(name;MiningField)"},
};

TEST_F(RuleSetDocuments, TargetRefusals) {
    // EXPECT in the loop, so that one wrong message does not hide the rows after it.
    for (const RefusalCase& c : kTargetRefusals) EXPECT_EQ(Refusal(c.document), c.message) << c.name;
    // The control: the template with the numeric target reads without complaint, so a refusal of a
    // row built on both comes from what that row changed.
    EXPECT_EQ(Refusal(TargetDocument(kNumericTarget)), "ok");
}

// A numeric target's rule and default scores that are no category count for category 0 (the
// target's first value, 5): the rule "1" fires for every record.
TEST_F(RuleSetDocuments, NumericScoresThatAreNoCategoryCountForTheFirst) {
    // Neither the rule's 1 nor the default 9 is a category here. For the string target such a
    // score is refused with E260127; for this one the document must load.
    const std::string target = "<DataField name=\"T\" optype=\"categorical\" dataType=\"integer\"><Value value=\"5\"/><Value value=\"6\"/></DataField>";
    std::string text = TargetDocument(target);
    const std::string ruleSet = "<RuleSet>";
    // The search text includes the closing bracket, so it passes over the RuleSetModel tag, which
    // comes earlier and begins with the same letters.
    text.replace(text.find(ruleSet), ruleSet.size(), "<RuleSet defaultScore=\"9\">");
    auto model = Read(text);
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    Fill(record, {{"x", "1", true}});
    ScoreResult* result = nullptr;
    EXPECT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(PredictionText(result), "5");
    delete result;
}

TEST_F(RuleSetDocuments, Refusals) {
    for (const RefusalCase& c : kRefusals) EXPECT_EQ(Refusal(c.document), c.message) << c.name;
}

TEST_F(RuleSetDocuments, ConstantBesideAPredicateIsAccepted) {
    // Each predicate child compiles as its own rule under the rule's id.
    auto model = Read(Document(Rule("r", "yes", kGreater + "<True/>")));
    ASSERT_NE(model, nullptr);
    // x > 5 and True give two compiled rules for one SimpleRule, so positions in the two lists
    // need not correspond. True is not counted as a second predicate, or this document would be
    // refused like the row with two predicates.
    EXPECT_EQ(model->GetRuleSet(0)->rules.size(), 2u);
    EXPECT_EQ(model->GetSimpleRules().at(0).size(), 1u);
}

// Two stages can refuse. The surrogate is stopped while reading, since True does not count and one
// predicate is left, with the same message as for an and. The set predicate on the continuous x
// gets past the reader and fails in the plug-in's compilation, which surfaces as a message without
// parameters.
TEST_F(RuleSetDocuments, FailedCompilationGivesNoModel) {
    EXPECT_EQ(Refusal(Document(Rule("r", "yes", "<CompoundPredicate booleanOperator=\"surrogate\">" + kGreater + "<True/></CompoundPredicate>"))),
              "E260176(SimplePredicate;CompoundPredicate)");
    // A rule set the plug-in cannot compile gives no model, and the factory says so.
    EXPECT_EQ(Refusal(Document(Rule("r", "yes", "<SimpleSetPredicate field=\"x\" booleanOperator=\"isIn\"><Array type=\"real\">1</Array></SimpleSetPredicate>"))),
              "E260304()");
}

TEST_F(RuleSetDocuments, CostExampleAndOnlyTheFirstExtension) {
    const std::string rules = Method("weightedSum") + Rule("A", "yes", "<True/>", " weight=\"2\"") +
                              Rule("B", "no", "<True/>", " weight=\"3\"");
    const std::string entry = "<X-MisclassificationCost><p type=\"A\">yes</p><q type=\"A\">no</q><c>0.1</c></X-MisclassificationCost>";
    const std::string other = "<X-MisclassificationCost><p type=\"A\">no</p><q type=\"A\">yes</q><c>0.01</c></X-MisclassificationCost>";
    // Gives prediction and confidence as one text, with the six decimals of std::to_string, and
    // frees the result, so the caller has nothing to release. Both rules hold for every record, so
    // without costs no wins by 3 to 2, and its confidence is 3 / 2.
    auto score = [](RuleSetModel& model) {
        CaseRecord record;
        Fill(record, {{"x", "1", true}});
        ScoreResult* result = nullptr;
        EXPECT_TRUE(model.GetScore(&record, result, false).IsOK());
        std::string out = PredictionText(result) + " " + std::to_string(result->GetConfidence());
        delete result;
        return out;
    };
    auto plain = Read(Document(rules));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(score(*plain), "no 1.500000");
    auto costed = Read(Document(rules, "", "", "<Extension>" + entry + "</Extension><Extension>" + other + "</Extension>"));
    ASSERT_NE(costed, nullptr);
    // With the first cost entry yes wins although its weight is smaller, and the confidence
    // follows the winner: 2 over two fired rules is 1.
    EXPECT_EQ(score(*costed), "yes 1.000000");
    // Same rules and cost entry, but the algorithm name makes it a decision list: the prediction
    // is no, as without costs, and the confidence is -1 instead of a weight ratio.
    auto list = Read(Document(rules, "", " algorithmName=\"DecisionList\"", "<Extension>" + entry + "</Extension>"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetModelType(), RuleSetModel::kDecisionListModelType);
    EXPECT_EQ(PredictionText(nullptr), "null");
    CaseRecord record;
    Fill(record, {{"x", "1", true}});
    ScoreResult* result = nullptr;
    EXPECT_TRUE(list->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(PredictionText(result), "no");
    EXPECT_EQ(result->GetConfidence(), -1.0);
    delete result;
}

}  // namespace rule_set_document_test

// The PMML TreeModel translator on small documents: the old-format test, costs in both places,
// the tree's attributes, the mining schema, node statistics, identifiers and predicates, rule
// sets, several trees and embedded trees, and every failure with its message and no model left.
#include "FactoryFixture.h"
#include "TreeFixture.h"

#include "treeeval/SkTreePMMLTranslator.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <sstream>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace translator_document_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

// Fields x (continuous), c (categorical a, b, c), o (ordinal numeric 1, 2, 3), os (ordinal
// string lo, hi) and T (categorical A, B).
const char* const kFields =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"o\" optype=\"ordinal\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"os\" optype=\"ordinal\" dataType=\"string\"><Value value=\"lo\"/><Value value=\"hi\"/></DataField>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/></DataField>"
    "</DataDictionary>";
// The field os stands in the dictionary but not here, so a test that needs it writes its own
// schema. T has the predicted role, and dropping it leads to the 260133 failure tested below.
const char* const kSchema =
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"c\"/><MiningField name=\"o\"/>"
    "<MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>";

// The attributes text goes straight behind "<Node", so it must be empty or begin with a blank.
// std::to_string writes a double with six decimals: a count of 3 appears in the document as
// recordCount="3.000000". The leaf has no recordCount of its own unless the attributes bring one,
// and the node's count then comes from the sum a + b.
std::string Leaf(const std::string& attributes, const std::string& predicate, double a, double b) {
    return "<Node" + attributes + ">" + predicate + "<ScoreDistribution value=\"A\" recordCount=\"" + std::to_string(a) +
           "\"/><ScoreDistribution value=\"B\" recordCount=\"" + std::to_string(b) + "\"/></Node>";
}

// A root scoring A over the given children (predicates inside them).
std::string Root(const std::string& children, const std::string& attributes = " score=\"A\"") {
    // The counts 6 and 4 are relied on by the statistics test: with two categories, A gets the
    // confidence (6 + 1) / (10 + 2) = 7/12. The attributes given replace the default as a whole,
    // so a caller that passes an id or a count has to repeat score="A".
    return "<Node" + attributes + "><True/><ScoreDistribution value=\"A\" recordCount=\"6\"/>"
           "<ScoreDistribution value=\"B\" recordCount=\"4\"/>" + children + "</Node>";
}

// As in Leaf, the attributes text must begin with a blank. An empty schema text leaves the
// MiningSchema element out altogether, which the failure cases use.
std::string Tree(const std::string& attributes, const std::string& body, const std::string& schema = kSchema) {
    // The body follows the schema, so a tree extension handed in as part of the body comes between
    // the schema and the root node.
    return "<TreeModel functionName=\"classification\"" + attributes + ">" + schema + body + "</TreeModel>";
}

// The head lands between the data dictionary and the trees: it carries the document's cost
// extension or the TransformationDictionary. The default version 4.1 with an empty Header is not
// an old-format document, so a test gets old-format reading only by naming both a version and an
// application.
std::string Pmml(const std::string& trees, const std::string& head = "", const std::string& version = "4.1",
                 const std::string& application = "") {
    return "<PMML version=\"" + version + "\"><Header>" + application + "</Header>" + kFields + head + trees + "</PMML>";
}

class TranslatorDocument : public FactoryReading {
protected:
    // Scores x, c, o (blank texts leave a field out) into a fresh result.
    static std::unique_ptr<ScoreResult> Score(SkTreePMMLModel& model, const char* x, const char* c, const char* o,
                                              long* status = nullptr) {
        // The record lives only for this call, while the result is handed to the caller and read
        // after the record is gone.
        CaseRecord record;
        // A blank text adds no value under that name, which is different from adding a missing
        // value. A text that is not blank must begin with a number, because std::stod throws
        // otherwise and the test then ends with that exception.
        if (*x != '\0') record.Add("x", new NumericValue(std::stod(x)));
        if (*c != '\0') record.Add("c", new StringValue(c));
        if (*o != '\0') record.Add("o", new NumericValue(std::stod(o)));
        // The pointer starts as null because GetScore receives it as the place for its answer.
        // Whatever it holds afterwards goes into the unique_ptr, so a result is freed even when
        // the call reports a failure.
        ScoreResult* result = nullptr;
        const AkScore::AkStatus outcome = model.GetScore(&record, result, false);
        // A caller that passes no status learns of a failure only through the result it gets back,
        // so a test that expects an error code has to hand one in.
        if (status != nullptr) *status = outcome.IsOK() ? 0 : outcome.GetErrorCode();
        return std::unique_ptr<ScoreResult>(result);
    }
};

// An ordinal numeric field is split as a scale only in old-format documents: o = 2.5 lies above
// 2 as a number but is no category.
TEST_F(TranslatorDocument, OldFormatDocumentsSplitOrdinalNumbersAsScales) {
    // The strategy returnLastPrediction makes the difference visible. When neither child's
    // predicate holds, the walk ends at the root and answers with its id. So "high" means that 2.5
    // was compared as a number, and "root" means that it was looked up among the categories 1, 2
    // and 3 and not found.
    const std::string tree = Tree(" noTrueChildStrategy=\"returnLastPrediction\"",
                                  Root(Leaf(" id=\"low\" score=\"A\"", "<SimplePredicate field=\"o\" operator=\"lessOrEqual\" value=\"2\"/>", 3, 1) +
                                       Leaf(" id=\"high\" score=\"B\"", "<SimplePredicate field=\"o\" operator=\"greaterThan\" value=\"2\"/>", 1, 3),
                                       " id=\"root\" score=\"A\""));
    // The application is the whole element text, so a case can leave the element out of the header
    // as well as change its name.
    struct Case {
        const char* version;
        const char* application;
        const char* node;
    };
    // The first two pairs count as old format. The others each miss a condition: in the third the
    // version 3.1 is too late although the application is a known one, in the fourth the
    // application is another one, and in the last the header names no application. Version and
    // application therefore have to be tested together.
    const Case cases[] = {{"2.1", "<Application name=\"VORN\"/>", "high"},    {"3.0", "<Application name=\"Skelnor\"/>", "high"},
                          {"3.1", "<Application name=\"VORN\"/>", "root"},    {"2.0", "<Application name=\"other\"/>", "root"},
                          {"2.1", "", "root"}};
    for (const Case& c : cases) {
        std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(tree, "", c.version, c.application));
        ASSERT_NE(model, nullptr);
        // The unique_ptr that Score returns is a temporary and lives until the end of the whole
        // expression, so NodeIDOf may read it through get(). Keeping the raw pointer for a later
        // statement would leave it dangling.
        EXPECT_EQ(NodeIDOf(Score(*model, "1", "a", "2.5").get()), c.node) << c.version << " " << c.application;
    }
}

// A numeric ordinal field split by categories: o = 2 satisfies "lessOrEqual 2", o = 3 does not.
TEST_F(TranslatorDocument, NumericOrdinalCategoriesDecide) {
    // This is the tree of the test before, but Pmml is called with its default version and no
    // application. The order of the categories comes from the Value elements in the dictionary: 1,
    // 2, 3.
    const std::string tree = Tree(" noTrueChildStrategy=\"returnLastPrediction\"",
                                  Root(Leaf(" id=\"low\" score=\"A\"", "<SimplePredicate field=\"o\" operator=\"lessOrEqual\" value=\"2\"/>", 3, 1) +
                                       Leaf(" id=\"high\" score=\"B\"", "<SimplePredicate field=\"o\" operator=\"greaterThan\" value=\"2\"/>", 1, 3),
                                       " id=\"root\" score=\"A\""));
    // The three records below use numbers that are categories of o, so a child always takes them
    // and the root never answers.
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(tree));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(NodeIDOf(Score(*model, "1", "a", "1").get()), "low");
    EXPECT_EQ(NodeIDOf(Score(*model, "1", "a", "2").get()), "low");
    EXPECT_EQ(NodeIDOf(Score(*model, "1", "a", "3").get()), "high");
}

// Costs A→B 5 and B→A 1 (row = prediction) turn a leaf of 5 A and 3 B (per-category confidences
// 0.6, 0.4) into a prediction of B.
std::string Cost(const char* predicted, const char* actual, const char* cost) {
    // The type "A" marks the value as text, so this helper fits the target T but not a numeric
    // one, where that type is refused with 260253. The order of the arguments matters: the
    // predicted value comes first and the actual one second, so Cost("A", "B", "5") prices
    // answering A when the case is really B.
    return std::string("<X-MisclassificationCost><X-PredictedValue type=\"A\">") + predicted +
           "</X-PredictedValue><X-ActualValue type=\"A\">" + actual + "</X-ActualValue><X-Cost>" + cost + "</X-Cost>"
           "</X-MisclassificationCost>";
}

// The record's x, c and o play no part in the choice of leaf here, because the root's only child
// holds True. The prediction can change only through the costs.
TEST_F(TranslatorDocument, CostsFromTheDocumentOrTheTree) {
    const std::string leaf = Leaf(" id=\"1\" score=\"A\"", "<True/>", 5, 3);
    // With the confidences 0.6 and 0.4, answering A is expected to cost 0.4 x 5 = 2 and answering
    // B 0.6 x 1 = 0.6, so the cheaper answer is B although A is more frequent.
    const std::string costs = Cost("A", "B", "5") + Cost("B", "A", "1");
    struct Case {
        const char* what;
        std::string document;
        const char* prediction;
    };
    // In the case where the first entry wins, the pair A, B appears twice, with 0.1 and then with
    // 5. The cost kept is 0.1, so answering A costs 0.4 x 0.1 = 0.04 against 0.6 for B and the
    // prediction stays A. If the later entry replaced the earlier, the answer would be B. The last
    // case spells the element without its second "i", a name the translator still has to accept;
    // its single entry is enough to turn the answer.
    const Case cases[] = {
        {"no costs", Pmml(Tree("", Root(leaf))), "A"},
        {"document extension", Pmml(Tree("", Root(leaf)), "<Extension>" + costs + "</Extension>"), "B"},
        {"tree extension", Pmml(Tree("", "<Extension>" + costs + "</Extension>" + Root(leaf))), "B"},
        {"first entry wins", Pmml(Tree("", Root(leaf)), "<Extension>" + Cost("A", "B", "0.1") + costs + "</Extension>"), "A"},
        {"older element name",
         Pmml(Tree("", Root(leaf)),
              "<Extension><X-MisclassificatonCost><X-PredictedValue type=\"A\">A</X-PredictedValue><X-ActualValue "
              "type=\"A\">B</X-ActualValue><X-Cost>5</X-Cost></X-MisclassificatonCost></Extension>"),
         "B"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SkTreePMMLModel> model = Read(c.document);
        // The assertion has to stop the test here because the next line dereferences the model.
        ASSERT_NE(model, nullptr) << c.what;
        EXPECT_EQ(PredictionText(Score(*model, "1", "a", "1").get()), c.prediction) << c.what;
    }
}

// Numeric categories 1000001 and 1000002 keep distinct cost keys ("D" and "J" entries keyed as
// the model keys its categories): the leaf's 1000001 turns into 1000002.
TEST_F(TranslatorDocument, NumericCostKeysKeepNearbyCategoriesApart) {
    // Printed with the usual six significant digits both categories would read 1e+06, and their
    // costs would fall on one key. The document also writes one category as 1000001 and as
    // 1000001.0, and under the types D and J, so the keys must come from the numeric value and not
    // from its spelling. The counts 5 and 3 are those of the cost test above: 2 against 0.6 again
    // favours the second category.
    const std::string document =
        "<PMML version=\"4.1\"><Header/><DataDictionary>"
        "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"N\" optype=\"categorical\" dataType=\"double\"><Value value=\"1000001\"/><Value value=\"1000002\"/>"
        "</DataField></DataDictionary><Extension>"
        "<X-MisclassificationCost><X-PredictedValue type=\"D\">1000001</X-PredictedValue>"
        "<X-ActualValue type=\"J\">1000002</X-ActualValue><X-Cost>5</X-Cost></X-MisclassificationCost>"
        "<X-MisclassificationCost><X-PredictedValue type=\"J\">1000002</X-PredictedValue>"
        "<X-ActualValue type=\"D\">1000001.0</X-ActualValue><X-Cost>1</X-Cost></X-MisclassificationCost></Extension>"
        "<TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
        "<MiningField name=\"N\" usageType=\"predicted\"/></MiningSchema>"
        "<Node score=\"1000001\"><True/><ScoreDistribution value=\"1000001\" recordCount=\"5\"/>"
        "<ScoreDistribution value=\"1000002\" recordCount=\"3\"/>"
        "<Node score=\"1000001\"><True/><ScoreDistribution value=\"1000001\" recordCount=\"5\"/>"
        "<ScoreDistribution value=\"1000002\" recordCount=\"3\"/></Node></Node></TreeModel></PMML>";
    std::unique_ptr<SkTreePMMLModel> model = Read(document);
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(1.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    // The raw pointer stays in use below; the unique_ptr is there to free the result at the end of
    // the test, also when the next assertion leaves early.
    std::unique_ptr<ScoreResult> owned(result);
    ASSERT_NE(result->GetPrediction(), nullptr);
    // An exact comparison is right here, as whole numbers of this size have an exact double value.
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1000002.0);
}

// A tree nested in a parent without a predicted field has no target: 260133, and the parent's
// dictionaries survive the failed member (the sanitizer sees any double delete).
TEST_F(TranslatorDocument, ANestedTreeNeedsItsParentsTarget) {
    // The member has no MiningSchema, so its fields and its target can come only from the parent
    // it is parsed with.
    const std::string member = "<DecisionTree functionName=\"classification\">" + Root(Leaf(" score=\"A\"", "<True/>", 1, 1)) +
                               "</DecisionTree>";
    // The trees argument is empty and the member goes in as the head, so this document has no
    // TreeModel. It would not pass through the model factory, which is why the translator is
    // called directly on the element.
    ParsedDocument document(Pmml("", member));
    TreeDocument fields(kFields, {});
    SkTreePMMLModel parent; // a dictionary, no target
    // The dictionary is released by the helper and given to the parent. It is built from the same
    // field texts as the parsed document, so the names in the tree resolve against it.
    parent.SetScoreDictionary(fields.ReleaseData());
    // The list hands out plain nodes. The cast down is valid because a search by tag name yields
    // elements only, and the document above contains exactly one of this name.
    auto* tree = static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(
        BaseTranslator::GetElementsByTagName(document.Get(), "DecisionTree")->item(0));
    SkTreePMMLTranslator nested;
    // Outcome turns an exception into text: the letter E, the message number, and the arguments in
    // parentheses separated by semicolons. Here the parentheses are empty because 260133 carries
    // no argument. A call that does not throw gives "ok".
    EXPECT_EQ(thrown::Outcome([&] {
                  ScoreModel* built = nested.ParseFromTree(tree, &parent, "UTF-8");
                  // This branch runs only if parsing unexpectedly succeeds. The caller then owns
                  // the model, but its dictionaries belong to the parent. They have to be detached
                  // before the delete, or the parent would be left with freed ones and the test
                  // would crash instead of just failing.
                  if (built != nullptr) {
                      built->SetScoreDictionary(nullptr);
                      built->SetTransformationScoreDictionary(nullptr);
                      delete built;
                  }
              }),
              "E260133()");
    // Reading a field through the parent after the failure touches its dictionary, so one freed
    // during the cleanup of the failed member would show up here.
    EXPECT_NE(parent.GetDictionary()->GetVar("x"), nullptr);
}

// A derived field listed in the mining schema's DerivedFields extension is a predictor: d = 10 x
// decides between the children.
TEST_F(TranslatorDocument, DerivedFieldsFromTheMiningSchemaExtension) {
    // The derived field is d = 10 x, so the limit 50 on d corresponds to x = 5.
    const std::string transformations =
        "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
        "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant>10</Constant></Apply></DerivedField>"
        "</TransformationDictionary>";
    // The field d is listed inside the extension and not among the ordinary mining fields. The
    // extender text is taken from the shared tag table so that the test follows the constant the
    // product code uses.
    const std::string schema = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/>"
                               "<Extension extender=\"" + std::string(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                               "\" name=\"DerivedFields\"><MiningField name=\"d\"/></Extension></MiningSchema>";
    const std::string children =
        Leaf(" id=\"low\" score=\"A\"", "<SimplePredicate field=\"d\" operator=\"lessOrEqual\" value=\"50\"/>", 3, 1) +
        Leaf(" id=\"high\" score=\"B\"", "<SimplePredicate field=\"d\" operator=\"greaterThan\" value=\"50\"/>", 1, 3);
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(Tree("", Root(children), schema), transformations));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->NeedDerivedPredictor());
    // The field gets its role although its entry in the extension states no usageType, so a
    // predictor is the default there too.
    EXPECT_EQ(model->GetVarRole("d"), ScoreModel::kRolePredictor);
    // The record carries x, c and o but no d, so the model has to compute d itself: 6 gives 60,
    // which is above 50, and the next record's 4 gives 40, which is not.
    EXPECT_EQ(NodeIDOf(Score(*model, "6", "a", "1").get()), "high");
    EXPECT_EQ(NodeIDOf(Score(*model, "4", "a", "1").get()), "low");
    // A derived field cannot be the predicted field.
    const std::string derivedTarget = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/>"
                                      "<Extension extender=\"" + std::string(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                                      "\" name=\"DerivedFields\"><MiningField name=\"d\" usageType=\"predicted\"/></Extension>"
                                      "</MiningSchema>";
    // The nodes and the transformations are those of the document that has just been read, so the
    // failure can come only from the usageType of d.
    EXPECT_EQ(thrown::Outcome([&] { Read(Pmml(Tree("", Root(children), derivedTarget), transformations)); }), "E260295(d)");
}

TEST_F(TranslatorDocument, NodesAndTheirStatistics) {
    // Counts from recordCount or the summed distributions; the biggest child by count (first
    // of equal ones) unless a compound predicate ends in True; identifiers from id, x-nodeId
    // or the counter (the node's own extensions only).
    const std::string children =
        Leaf(" score=\"A\" recordCount=\"30\"", "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/>", 20, 10) +
        Leaf(" score=\"B\"", "<CompoundPredicate booleanOperator=\"and\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"5\"/>"
                             "<False/></CompoundPredicate>", 10, 40) +
        "<Node score=\"B\"><Extension name=\"x-nodeId\" value=\"own\"/><True/><ScoreDistribution value=\"A\" recordCount=\"10\"/>"
        "<ScoreDistribution value=\"B\" recordCount=\"40\"/></Node>";
    // The root's recordCount of 10 agrees with its distributions of 6 and 4; a distribution
    // holding more records than its node is refused, as the failure cases show.
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(Tree("", Root(children, " score=\"A\" recordCount=\"10\""))));
    ASSERT_NE(model, nullptr);
    // This pointer and the statistics read from it belong to the model. They are valid only until
    // the model is replaced further down.
    const TreeNode* root = model->GetRoot();
    ASSERT_EQ(root->GetChildCount(), 3);
    const auto* rootStats = dynamic_cast<const TreeClsResult*>(root->GetNodeStats());
    EXPECT_EQ(rootStats->GetNodeID(), "0");
    // The second child's compound predicate ends in False, so it does not mark that child, and the
    // position is found by count alone. Its 50 is the sum of 10 and 40, as it has no recordCount
    // attribute.
    EXPECT_EQ(rootStats->GetBiggestChild(), 1); // 30, 50, 50: the first 50
    EXPECT_DOUBLE_EQ(rootStats->GetTotalRecord(), 10.0);
    // The confidence adds one to the category's count and one per category to the total: (6 + 1) /
    // (10 + 2).
    EXPECT_DOUBLE_EQ(rootStats->GetConfidence(), 7.0 / 12.0);
    const auto* first = dynamic_cast<const TreeClsResult*>(root->GetChildAt(0)->GetNodeStats());
    EXPECT_EQ(first->GetNodeID(), "1");
    EXPECT_DOUBLE_EQ(first->GetTotalRecord(), 30.0);
    // The percentage is the plain share, 20 of 30, without the added ones that the confidence has.
    // The entry at position 0 is that of A, the first category.
    EXPECT_DOUBLE_EQ(first->GetAllValuePercent()[0].second, 20.0 / 30.0);
    // The counter runs in document order across the tree: the root took 0 and the first child 1.
    EXPECT_EQ(root->GetChildAt(1)->GetNodeStats()->GetNodeID(), "2");
    EXPECT_EQ(root->GetChildAt(2)->GetNodeStats()->GetNodeID(), "own");

    // A compound ending in True makes its child the biggest.
    const std::string marked =
        Leaf(" score=\"A\"", "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/>", 40, 10) +
        Leaf(" score=\"B\"", "<CompoundPredicate booleanOperator=\"or\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"5\"/>"
                             "<True/></CompoundPredicate>", 1, 2);
    // The children count 50 and 3 records, so by count the position would be 0. The expected 1
    // shows that the closing True takes precedence. Assigning the new model frees the old one, and
    // the pointers taken from it above must not be used from here on.
    model = Read(Pmml(Tree("", Root(marked))));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRoot()->GetNodeStats()->GetBiggestChild(), 1);
}

// A node whose identifier sits on a descendant's extension does not take it: it is counted.
TEST_F(TranslatorDocument, DescendantIdentifiersStayTheirs) {
    // The extension belongs to the child. A search through the whole subtree of the root would
    // find it too and give the root the name "deep", hence the check that the root is still
    // counted as "0".
    const std::string child = "<Node score=\"B\"><Extension name=\"x-nodeId\" value=\"deep\"/><True/>"
                              "<ScoreDistribution value=\"B\" recordCount=\"2\"/></Node>";
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(Tree("", Root(child))));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRoot()->GetNodeStats()->GetNodeID(), "0");
    EXPECT_EQ(model->GetRoot()->GetChildAt(0)->GetNodeStats()->GetNodeID(), "deep");
}

TEST_F(TranslatorDocument, RuleSetsScoreByTheirPredicates) {
    // In a rule set the root's children are rules that are tested independently, so several can
    // apply to one record. Rule r1 applies when c is not a, and r2 when x is below 0 or c is b.
    // The records below are chosen so that at most one applies; c = b would fire both.
    const std::string rules =
        "<Node score=\"B\"><True/><Extension name=\"x-scoreMethod\" value=\"voting\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"4\"/><ScoreDistribution value=\"B\" recordCount=\"6\"/>" +
        Leaf(" id=\"r1\" score=\"A\"", "<SimplePredicate field=\"c\" operator=\"notEqual\" value=\"a\"/>", 8, 2) +
        Leaf(" id=\"r2\" score=\"B\"", "<CompoundPredicate booleanOperator=\"or\"><SimplePredicate field=\"x\" operator=\"lessThan\" "
                                       "value=\"0\"/><SimplePredicate field=\"c\" operator=\"equal\" value=\"b\"/></CompoundPredicate>", 1, 9) +
        "</Node>";
    // The algorithmName attribute is what turns the tree into a rule set; the nodes are written
    // just as in an ordinary tree.
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(Tree(" algorithmName=\"RuleSet\"", rules)));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), SkTreePMMLModel::kRuleSetModel);
    // Rule confidences: (8 + 1) / (10 + 2) and (9 + 1) / (10 + 2).
    EXPECT_EQ(PredictionText(Score(*model, "1", "a", "1").get()), "B"); // no rule: the root's B, 0.5
    auto voted = Score(*model, "1", "c", "1");                         // r1 only
    EXPECT_EQ(PredictionText(voted.get()), "A");
    // With a single rule voting, the confidence of the answer is that rule's own, 9/12.
    EXPECT_DOUBLE_EQ(voted->GetConfidence(), 0.75);
    // The assignment frees the previous result, so nothing taken from it may be kept across this
    // line.
    voted = Score(*model, "-1", "a", "1"); // r2 through x < 0
    EXPECT_EQ(PredictionText(voted.get()), "B");
    EXPECT_NEAR(voted->GetConfidence(), 10.0 / 12.0, 1e-15);
}

TEST_F(TranslatorDocument, SeveralTreesVote) {
    // Each tree has one leaf that takes every record, so the vote depends only on the leaf counts:
    // (8 + 1) / (10 + 2) = 0.75 for the winner of each tree.
    const std::string a = Tree("", Root(Leaf(" score=\"A\"", "<True/>", 8, 2)));
    const std::string b = Tree("", Root(Leaf(" score=\"B\"", "<True/>", 2, 8)));
    // Several TreeModel elements side by side in one document make one model of several trees. The
    // same text may be repeated, since its nodes carry no id that could clash.
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(a + b + b));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), SkTreePMMLModel::kMultiTreeModel);
    auto result = Score(*model, "1", "a", "1");
    EXPECT_EQ(PredictionText(result.get()), "B"); // 9/12 for A against 2 x 9/12 for B
    // The votes are 0.75 for A and 1.5 for B. The confidence is the winner's share of the sum, 1.5
    // / 2.25 = 2/3.
    EXPECT_NEAR(result->GetConfidence(), 2.0 / 3.0, 1e-15);
    // Node identifiers count on across the trees.
    EXPECT_EQ(model->GetRoot()->GetNodeStats()->GetNodeID(), "0");
}

TEST_F(TranslatorDocument, EmbeddedTreesScoreTheirNode) {
    // The outer node decides on x, and the tree inside it then decides on c. The inner tree has no
    // MiningSchema and uses the fields and the target of the model around it.
    const std::string embedded =
        "<Node score=\"A\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"5\"/>"
        "<DecisionTree functionName=\"classification\"><Node score=\"A\" id=\"e0\"><True/>"
        "<ScoreDistribution value=\"A\" recordCount=\"1\"/><ScoreDistribution value=\"B\" recordCount=\"1\"/>" +
        Leaf(" id=\"e1\" score=\"B\"", "<SimplePredicate field=\"c\" operator=\"equal\" value=\"b\"/>", 1, 3) +
        Leaf(" id=\"e2\" score=\"A\"", "<SimplePredicate field=\"c\" operator=\"notEqual\" value=\"b\"/>", 3, 1) +
        "</Node></DecisionTree></Node>";
    std::unique_ptr<SkTreePMMLModel> model = Read(Pmml(Tree("", Root(embedded + Leaf(" id=\"far\" score=\"B\"",
        "<SimplePredicate field=\"x\" operator=\"greaterOrEqual\" value=\"5\"/>", 1, 1)))));
    ASSERT_NE(model, nullptr);
    // The answer carries the id of the inner leaf, not that of the outer node which led there.
    EXPECT_EQ(NodeIDOf(Score(*model, "1", "b", "1").get()), "e1");
    EXPECT_EQ(NodeIDOf(Score(*model, "1", "c", "1").get()), "e2");
    // Here c is b, which would select e1 in the inner tree. The answer "far" shows that the inner
    // tree is not consulted when its outer node does not hold.
    EXPECT_EQ(NodeIDOf(Score(*model, "7", "b", "1").get()), "far");
}

// Nodes scoring A nested depth deep, each holding True.
std::string Nested(int depth) {
    // The opening tags come first and the closing tags follow in a second loop, so that each node
    // contains the next. A depth of 0 gives an empty text.
    std::string text;
    for (int d = 0; d < depth; ++d) text += "<Node score=\"A\"><True/>";
    for (int d = 0; d < depth; ++d) text += "</Node>";
    return text;
}

TEST_F(TranslatorDocument, BadDocumentsFailWithTheirMessage) {
    const std::string leaf = Leaf(" score=\"A\"", "<True/>", 1, 1);
    // The field what names the case in a failure report, since the message alone can be shared by
    // several cases.
    struct Case {
        const char* what;
        std::string document;
        const char* message;
    };
    // Each document spoils one thing and keeps the rest valid, so the expected message can be
    // traced to it. Capitals are tolerated in isScorable, where "FALSE" counts as false, but not
    // in a strategy name. In the distribution case 12 records exceed the node's 10 and two
    // messages are collected into one text. The nesting case goes one level past the translator's
    // limit. The last case names the field just met first, then the one its position already had.
    const Case cases[] = {
        // The factory itself finds no model element to serve.
        {"no tree", Pmml(""), "E260307(PMML)"},
        {"no data dictionary", "<PMML version=\"4.1\">" + Tree("", Root(leaf)) + "</PMML>", "E260114(DataDictionary)"},
        {"not scorable", Pmml(Tree(" isScorable=\"FALSE\"", Root(leaf))), "E260281(isScorable;PMML)"},
        {"strategy in the wrong case", Pmml(Tree(" missingValueStrategy=\"LastPrediction\"", Root(leaf))),
         "E260153(LastPrediction;missingValueStrategy;TreeModel)"},
        {"unknown no-true-child strategy", Pmml(Tree(" noTrueChildStrategy=\"x\"", Root(leaf))),
         "E260153(x;noTrueChildStrategy;TreeModel)"},
        {"no mining schema", Pmml(Tree("", Root(leaf), "")), "E260114(MiningSchema)"},
        {"no predicted field", Pmml(Tree("", Root(leaf), "<MiningSchema><MiningField name=\"x\"/></MiningSchema>")), "E260133()"},
        {"a field listed twice",
         Pmml(Tree("", Root(leaf), "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"x\"/>"
                                   "<MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>")),
         "E260296(x)"},
        {"an unknown field", Pmml(Tree("", Root(leaf), "<MiningSchema><MiningField name=\"q\"/></MiningSchema>")),
         "E260124(q;DataDictionary)"},
        {"an active ordinal string field",
         Pmml(Tree("", Root(leaf), "<MiningSchema><MiningField name=\"os\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>")),
         "E260186(os)"},
        {"no node", Pmml(Tree("", "")), "E260115(Node;TreeModel)"},
        {"two predicates",
         Pmml(Tree("", Root("<Node score=\"A\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"1\"/>"
                            "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"2\"/></Node>"))),
         "E260272(SimplePredicate;Node)"},
        {"a negative record count", Pmml(Tree("", Root(leaf, " score=\"A\" recordCount=\"-1\""))), "E260183(-1;recordCount)"},
        {"more records in a distribution than in the node",
         Pmml(Tree("", "<Node score=\"A\" recordCount=\"10\"><True/><ScoreDistribution value=\"A\" recordCount=\"12\"/></Node>")),
         "several messages: Mismatch between the number: '12' of 'recordCount' in 'ScoreDistribution' and the "
         "number: '10' of 'recordCount' in 'Node'.Invalid value: '12' of attribute 'recordCount' in "
         "'ScoreDistribution'."},
        {"a negative count in a distribution",
         Pmml(Tree("", "<Node score=\"A\" recordCount=\"10\"><True/><ScoreDistribution value=\"A\" recordCount=\"-2\"/></Node>")),
         "E260153(-2;recordCount;ScoreDistribution)"},
        {"a distribution value that is no category",
         Pmml(Tree("", "<Node score=\"A\"><True/><ScoreDistribution value=\"Z\" recordCount=\"1\"/></Node>")), "E260152(Z;value)"},
        {"a cost type that is no type",
         Pmml(Tree("", Root(leaf)), "<Extension><X-MisclassificationCost><X-PredictedValue type=\"Q\">A</X-PredictedValue>"
                                    "<X-ActualValue type=\"A\">B</X-ActualValue><X-Cost>1</X-Cost></X-MisclassificationCost></Extension>"),
         "E260152(Q;type)"},
        {"a cost entry without its cost",
         Pmml(Tree("", Root(leaf)), "<Extension><X-MisclassificationCost><X-PredictedValue type=\"A\">A</X-PredictedValue>"
                                    "<X-ActualValue type=\"A\">B</X-ActualValue></X-MisclassificationCost></Extension>"),
         "E260115(X-Cost;X-ActualValue)"},
        {"a text cost on a numeric target",
         Pmml(Tree("", "<Node score=\"1\"><True/></Node>", "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"o\" usageType=\"predicted\"/></MiningSchema>"),
              "<Extension><X-MisclassificationCost><X-PredictedValue type=\"A\">1</X-PredictedValue>"
              "<X-ActualValue type=\"J\">2</X-ActualValue><X-Cost>1</X-Cost></X-MisclassificationCost></Extension>"),
         "E260253(A;type;o)"},
        {"a cost entry with an empty cost",
         Pmml(Tree("", Root(leaf)), "<Extension><X-MisclassificationCost><X-PredictedValue type=\"A\">A</X-PredictedValue>"
                                    "<X-ActualValue type=\"A\">B</X-ActualValue><X-Cost/></X-MisclassificationCost></Extension>"),
         "E260283(X-Cost)"},
        {"a cost entry with an empty predicted value",
         Pmml(Tree("", Root(leaf)), "<Extension><X-MisclassificationCost><X-PredictedValue type=\"A\"/>"
                                    "<X-ActualValue type=\"A\">B</X-ActualValue><X-Cost>1</X-Cost></X-MisclassificationCost></Extension>"),
         "E260283(X-PredictedValue)"},
        {"nodes nested too deep", Pmml(Tree("", Nested(SkTreePMMLTranslator::kMaxNodeDepth + 1))), "E260221(Node)"},
        {"set predicates of two fields in one position",
         Pmml(Tree("", Root("<Node score=\"A\"><SimpleSetPredicate field=\"c\" booleanOperator=\"isIn\"><Array n=\"1\" type=\"string\">a</Array>"
                            "</SimpleSetPredicate></Node><Node score=\"B\"><SimpleSetPredicate field=\"os\" booleanOperator=\"isIn\">"
                            "<Array n=\"1\" type=\"string\">lo</Array></SimpleSetPredicate></Node>"))),
         "E260298(os;c)"},
    };
    for (const Case& c : cases) {
        // The model is declared outside the lambda so that it can be checked afterwards. It stays
        // null when Read throws, because the assignment is then never reached.
        std::unique_ptr<SkTreePMMLModel> model;
        EXPECT_EQ(thrown::Outcome([&] { model = Read(c.document); }), c.message) << c.what;
        EXPECT_EQ(model, nullptr) << c.what;
    }
    // The translator's own answer to a document without a tree.
    ParsedDocument noTree(Pmml(""));
    SkTreePMMLTranslator translator;
    // The delete matters only if a model comes back, since the caller owns it. When the call
    // throws, as expected, the delete is not reached.
    EXPECT_EQ(thrown::Outcome([&] { delete translator.ParseFromTree(noTree.Get(), "UTF-8"); }), "E260115(TreeModel;PMML)");
    // An ordinal string field is accepted by a rule set.
    EXPECT_NE(Read(Pmml(Tree(" algorithmName=\"RuleSet\"", Root(leaf),
                             "<MiningSchema><MiningField name=\"os\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>"))),
              nullptr);
}

}  // namespace translator_document_test

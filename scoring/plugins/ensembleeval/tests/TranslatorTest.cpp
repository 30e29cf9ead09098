// Reading MiningModel documents: roles, the rule and weights, transformations and failures.
#include "EnsembleDocuments.h"

#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace translator_test {

// Three members with P(A) 0.6, 0.3 and 0.7, then the combiner that carries the rule, last. The
// combiner is written for classification, so a regression document has to build its own members,
// as the first row of the failure table does. Weight lists used with these trees hold three
// numbers, one for each tree and none for the combiner.
std::string ThreeTrees(const std::string& rule) {
    return ConstantTree(0.6) + ConstantTree(0.3) + ConstantTree(0.7) + Combiner("classification", rule);
}

// The three fields cover the three outcomes of a role: x has no usageType, which PMML takes as
// active, so it becomes a predictor; z is supplementary; y is the target.
TEST_F(FactoryReading, EnsembleFormReadsRuleMembersAndRoles) {
    auto model = Read(Document("classification", "ensemble", ThreeTrees("ensembleVoting"), "",
                               "<MiningField name=\"x\"/><MiningField name=\"z\" usageType=\"supplementary\"/>"
                               "<MiningField name=\"y\" usageType=\"predicted\"/>"));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->GetOldEnsembleFlag());
    EXPECT_EQ(model->GetCombinerType(), "ensembleVoting");
    // Nothing in this document defines a weight function, so the list stays empty.
    EXPECT_TRUE(model->GetWeights().empty());
    EXPECT_EQ(model->GetBaseModels().size(), 4u);  // the rule's Regression is a member too
    EXPECT_EQ(model->GetPredictorNames(), std::vector<std::string>{"x"});
    EXPECT_EQ(model->GetVarRole("x"), ScoreModel::kRolePredictor);
    EXPECT_EQ(model->GetVarRole("z"), ScoreModel::kRoleAbsent);  // another usage gets no role
    EXPECT_EQ(model->GetVarRole("y"), ScoreModel::kRoleTarget);
    ASSERT_NE(model->GetTargetVar(), nullptr);
    EXPECT_EQ(model->GetTargetVar()->GetName(), "y");
    // An ASSERT, not an EXPECT, because the next line indexes element 1 and must not run on a
    // shorter list.
    ASSERT_EQ(model->GetCategories().size(), 2u);
    EXPECT_EQ(model->GetCategories()[1]->GetString(), "B");
    // The caller owns the dictionary that GetVarsOfRole returns, hence the unique_ptr here and for
    // the targets below.
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames(), std::vector<std::string>{"x"});
    std::unique_ptr<ScoreDictionary> targets(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->GetVarNames(), std::vector<std::string>{"y"});
}

// The rule "max" makes a regression document named "ensemble" fail to read, as the failure table
// shows. Under the name "trees" the document reads and the combiner type is "avg", so the rule in
// the text had no effect.
TEST_F(FactoryReading, OtherModelNameReadsNoRuleAndChains) {
    auto model = Read(Document("classification", "trees", ThreeTrees("max")));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->GetOldEnsembleFlag());
    EXPECT_EQ(model->GetCombinerType(), "avg");
}

// The document's derived fields and the MiningModel's own are both in scope; the weights of the
// member form come from the document's.
TEST_F(FactoryReading, DocumentTransformationsAndTheLocalOnesAreBothRead) {
    // Both blocks define weightedAverage under the same name but with different numbers, so the
    // weights that come back tell which definition was used.
    const std::string local =
        "<LocalTransformations><DerivedField name=\"local\" optype=\"continuous\" dataType=\"double\">"
        "<FieldRef field=\"x\"/></DerivedField>" + WeightFunction("weightedAverage", {0.9, 0.1, 0.0}) +
        "</LocalTransformations>";
    const std::string global =
        "<TransformationDictionary>" + WeightFunction("weightedAverage", {0.2, 0.3, 0.5}) +
        "<DerivedField name=\"global\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"x\"/></DerivedField>"
        "</TransformationDictionary>";
    auto withGlobal = Read(Document("classification", "ensemble", local + ThreeTrees("weightedAverage"), global));
    ASSERT_NE(withGlobal, nullptr);
    EXPECT_EQ(withGlobal->GetWeights(), (std::vector<double>{0.2, 0.3, 0.5}));
    ASSERT_NE(withGlobal->GetTransformationDictionary(), nullptr);
    EXPECT_NE(withGlobal->GetTransformationDictionary()->GetVar("global"), nullptr);
    EXPECT_NE(withGlobal->GetTransformationDictionary()->GetVar("local"), nullptr);

    // The same local block without the document's one: its weights now apply, which shows that
    // they were readable above and gave way to 0.2, 0.3, 0.5.
    auto localOnly = Read(Document("classification", "ensemble", local + ThreeTrees("weightedAverage")));
    ASSERT_NE(localOnly, nullptr);
    EXPECT_EQ(localOnly->GetWeights(), (std::vector<double>{0.9, 0.1, 0.0}));
    ASSERT_NE(localOnly->GetTransformationDictionary(), nullptr);
    EXPECT_NE(localOnly->GetTransformationDictionary()->GetVar("local"), nullptr);
}

// One row of the table. The field what becomes the last part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct FailureCase {
    const char* what;
    std::string document;
    int code;
    std::vector<std::string> texts;  // what the formatted message must hold
};

// FactoryReading is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReadingFailures : public FactoryReading, public ::testing::WithParamInterface<FailureCase> {};

// Each text is searched for separately, so the wording around the quoted names and their order may
// change without failing a row. The code is checked with EXPECT, so a wrong code still lets the
// texts be compared.
TEST_P(ReadingFailures, ThrowTheNamedMessage) {
    const FailureCase& c = GetParam();
    const auto [code, message] = ReadFailure(c.document);
    EXPECT_EQ(code, c.code) << message;
    for (const std::string& text : c.texts) EXPECT_NE(message.find(text), std::string::npos) << message;
}

const std::string kTwoTargets = "<MiningField name=\"x\" usageType=\"predicted\"/><MiningField name=\"y\" usageType=\"predicted\"/>";

// The row named rule runs as Table/ReadingFailures.ThrowTheNamedMessage/rule. In weightNotApply
// the function's outer Apply holds just a Constant, and the message must name Apply as the missing
// element. The noMiningModel row does have a MiningModel, but an empty one, so the message names
// MiningSchema.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingFailures,
    ::testing::Values(
        FailureCase{"rule", Document("regression", "ensemble", ConstantRegTree(1) + Combiner("regression", "max")),
                    VlmMessageId::kInvalidAttributeValueIn, {"'max'", "'function'", "'Apply'"}},
        FailureCase{"twoTargets", Document("classification", "ensemble", ThreeTrees("avg"), "", kTwoTargets),
                    VlmMessageId::kOnlyOneTargetCode, {"Only one target is allowed."}},
        FailureCase{"unknownField",
                    Document("classification", "ensemble", ThreeTrees("avg"), "",
                             "<MiningField name=\"w\"/><MiningField name=\"y\" usageType=\"predicted\"/>"),
                    VlmMessageId::kMissingVariable, {"'w'", "'DataDictionary'"}},
        FailureCase{"noName", Document("classification", "ensemble", ThreeTrees("avg"), "", "<MiningField/>"),
                    VlmMessageId::kMissingAttribute, {"'name'", "'MiningField'"}},
        FailureCase{"noCombiner", Document("classification", "ensemble", ConstantTree(0.5)),
                    VlmMessageId::kMissingNode, {"'Regression'"}},
        FailureCase{"weightNotApply",
                    Document("classification", "ensemble", ThreeTrees("weightedAverage"),
                             "<TransformationDictionary><DefineFunction name=\"weightedAverage\" optype=\"continuous\">"
                             "<ParameterField name=\"p\"/><Apply function=\"+\"><Constant>1</Constant></Apply>"
                             "</DefineFunction></TransformationDictionary>"),
                    VlmMessageId::kMissingElementIn, {"'Apply'"}},
        FailureCase{"noMiningModel",
                    "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" "
                    "dataType=\"double\"/></DataDictionary><MiningModel functionName=\"regression\"/></PMML>",
                    VlmMessageId::kMissingNode, {"'MiningSchema'"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

}  // namespace translator_test
} // namespace ensembletest

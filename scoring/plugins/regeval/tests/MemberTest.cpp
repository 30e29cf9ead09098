// Regression members of an ensemble, built through the scoring core's nested factory form on a
// test parent model: the member works on the parent's dictionaries and hands them back, and
// publishes one named value per table beside its prediction.

#include "ArmedAllocationCounter.h"
#include "ParsedDocument.h"
#include "RegEvalDocuments.h"

#include "regeval/RegMiningModel.h"
#include "regeval/RegMiningModelResults.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreResultField.h"
#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace member_test {

using namespace regevaltest;

constexpr double kSysmis = NumericValue::gSysmisValue;

// The ensemble side: a model that holds the data dictionary (x and a target t), optionally a
// result dictionary, and builds its members through the factory.
class TestParentModel : public BaseModel {
public:
    void SetPredictionOnly(bool) override {}
    bool GetPredictionOnly() const override { return false; }
    ScoreDictionary* GetVarsOfRole(VarRole) const override { return nullptr; }
    AkScore::AkStatus GetScore(const ScoreCaseRecord*, ScoreResult*&, bool) override { return AkScore::AkStatus(); }
    int GetModelType() const override { return 35; }
    void Display(std::ostream&) const override {}

    // A member from the document's first "Regression" element (the parent keeps ownership of
    // its dictionaries).
    std::unique_ptr<ScoreModel> BuildMember(ParsedDocument& document) {
        const XERCES_CPP_NAMESPACE::DOMNodeList* list =
            document.Root()->getElementsByTagName(AkXML_820::ToUTF16("Regression").data());
        EXPECT_GT(list->getLength(), 0U);
        return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(static_cast<void*>(list->item(0)),
                                                                           {"RegressionModel"}, this, "UTF-8"));
    }
};

// A parent over x (continuous) and the target t: categorical A, B, or continuous.
std::unique_ptr<TestParentModel> Parent(bool categoricalTarget, ScoreDictionary* results = nullptr) {
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    auto parent = std::make_unique<TestParentModel>();
    auto* data = new BaseDictionary();
    data->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    auto* t = new DictVar("t", categoricalTarget ? ScoreDictVar::STRING_VAR : ScoreDictVar::kNUMERIC_VAR);
    if (categoricalTarget) {
        t->SetMLevel(ScoreDictVar::NOMINAL);
        for (const char* c : {"A", "B"}) t->AddScoreValueLabel(new StringValue(c), c);
    }
    data->AddVar("t", t);
    parent->SetScoreDictionary(data);
    parent->SetVarRole("x", ScoreModel::kRolePredictor);
    parent->SetVarRole("t", ScoreModel::kRoleTarget);
    parent->SetResultScoreDictionary(results);
    return parent;
}

std::string Ensemble(const std::string& member) {
    return "<PMML version=\"4.1\"><MiningModel functionName=\"classification\"><Segmentation>"
           "<Segment>" + member + "</Segment></Segmentation></MiningModel></PMML>";
}

TEST(RegMember, ClassificationPublishesEveryTable) {
    ParsedDocument document(Ensemble(
        "<Regression functionName=\"classification\" normalizationMethod=\"softmax\">"
        "<RegressionTable intercept=\"0\" targetCategory=\"B\"><NumericPredictor name=\"x\" coefficient=\"1\"/></RegressionTable>"
        "<RegressionTable intercept=\"0\" targetCategory=\"A\"/></Regression>"));
    auto parent = Parent(true);
    auto member = parent->BuildMember(document);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetDictionary(), parent->GetDictionary());
    EXPECT_EQ(member->GetModelType(), 37);
    ASSERT_NE(member->GetTargetVar(), nullptr);

    OwnedResult owned;
    auto record = Record({Num("x", 1.0)});
    ASSERT_TRUE(member->GetScore(record.get(), owned.result, false).IsOK());
    auto* named = dynamic_cast<ScoreResultField*>(owned.result);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetResultFields(), (std::vector<std::string>{"A", "B"}));
    const double pB = std::exp(1.0) / (1.0 + std::exp(1.0));
    EXPECT_NEAR(named->GetResultValue("B")->GetDouble(), pB, 1e-15);
    EXPECT_NEAR(named->GetResultValue("A")->GetDouble(), 1.0 - pB, 1e-15);
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "B");
    EXPECT_NEAR(owned.result->GetConfidence(), pB, 1e-15);

    // The same result again: entries kept, values overwritten in place.
    const ScoreValue* heldB = named->GetResultValue("B");
    auto second = Record({Num("x", -2.0)});
    ASSERT_TRUE(member->GetScore(second.get(), owned.result, false).IsOK());
    EXPECT_EQ(named->GetResultValue("B"), heldB);
    EXPECT_NEAR(heldB->GetDouble(), std::exp(-2.0) / (1.0 + std::exp(-2.0)), 1e-15);
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "A");

    // Later records publish into the held values without allocating.
    {
        ASSERT_TRUE(second->SetValue("x", 0.5));
        AllocationCounting::ArmedCounter counter;
        ASSERT_TRUE(member->GetScore(second.get(), owned.result, false).IsOK());
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_NEAR(heldB->GetDouble(), std::exp(0.5) / (1.0 + std::exp(0.5)), 1e-15);

    // The ensemble detaches its dictionaries before destroying the member; destroying it
    // without doing so must leave them alone too.
    member->SetScoreDictionary(nullptr);
    EXPECT_EQ(member->GetDictionary(), nullptr);
    EXPECT_NE(parent->GetDictionary()->GetVar("x"), nullptr);
}

// Outputs declared below the member: a predicted-value table, then a standard-deviation table.
TEST(RegMember, StandardDeviationTableFollowsThePrediction) {
    const std::string outputs = "<Output><ResultField name=\"pred\" feature=\"predictedValue\" optype=\"continuous\"/>"
                                "<ResultField name=\"sd\" feature=\"standardDeviation\" optype=\"continuous\"/></Output>";
    const std::string predicted =
        "<RegressionTable intercept=\"2\" feature=\"predictedValue\"><NumericPredictor name=\"x\" coefficient=\"3\"/>"
        "</RegressionTable>";
    const std::string deviation = "<RegressionTable intercept=\"0.5\" feature=\"standardDeviation\"/>";
    struct Case {
        std::string tables;
        double prediction;
        double stdDev;
    };
    const Case cases[] = {{predicted + deviation, 5.0, 0.5}, {deviation + predicted, 5.0, kSysmis}};
    for (const Case& c : cases) {
        ParsedDocument document(Ensemble("<Regression functionName=\"regression\">" + outputs + c.tables + "</Regression>"));
        auto parent = Parent(false);
        auto member = parent->BuildMember(document);
        ASSERT_NE(member, nullptr);
        ASSERT_NE(member->GetResultDictionary(), nullptr);
        OwnedResult owned;
        auto record = Record({Num("x", 1.0)});
        ASSERT_TRUE(member->GetScore(record.get(), owned.result, false).IsOK());
        auto* regression = dynamic_cast<RegMiningModelRegResult*>(owned.result);
        ASSERT_NE(regression, nullptr);
        EXPECT_EQ(regression->GetPrediction()->GetDouble(), c.prediction);
        EXPECT_EQ(regression->GetStdDev(), c.stdDev);
        EXPECT_EQ(regression->GetResultValue("pred")->GetDouble(), 5.0);
        EXPECT_EQ(regression->GetResultValue("sd")->GetDouble(), 0.5);
    }
}

// Without outputs of its own the member uses the ensemble's and hands them back.
TEST(RegMember, UsesTheEnsemblesResultDictionary) {
    auto* results = new BaseDictionary();
    auto* probability = new ResultVar("P_B", ScoreDictVar::kNUMERIC_VAR);
    probability->SetFeature(ScoreResultField::RF_PROBABILITY);
    results->AddVar("P_B", probability);
    auto parent = Parent(true, results);
    ParsedDocument document(Ensemble("<Regression normalizationMethod=\"logit\">"
                                     "<RegressionTable intercept=\"0.25\"/></Regression>"));
    {
        auto member = parent->BuildMember(document);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->GetResultDictionary(), results);
        auto* regression = dynamic_cast<RegMiningModel*>(member.get());
        ASSERT_NE(regression, nullptr);
        EXPECT_TRUE(regression->GetNotRemoResDictFlag());
        // A continuous output: the member became a regression; the table takes the output's name.
        EXPECT_EQ(regression->GetFunctionName(), "regression");
        EXPECT_EQ(regression->GetRegressionTables()[0]->GetTargetCategory(), "P_B");
        OwnedResult owned;
        auto record = Record({Num("x", 0.0)});
        ASSERT_TRUE(member->GetScore(record.get(), owned.result, false).IsOK());
        EXPECT_NEAR(dynamic_cast<ScoreResultField*>(owned.result)->GetResultValue("P_B")->GetDouble(),
                    1.0 / (1.0 + std::exp(-0.25)), 1e-15);
    }
    EXPECT_EQ(parent->GetResultDictionary()->GetVar("P_B"), probability);
}

// No outputs anywhere, a categorical parent target, no function name: a classification
// member whose tables without a category take the target's name.
TEST(RegMember, EmbeddedTablesTakeTheTargetsName) {
    ParsedDocument document(Ensemble("<Regression><RegressionTable intercept=\"0.3\"/>"
                                     "<RegressionTable intercept=\"0\" targetCategory=\"A\"/></Regression>"));
    auto parent = Parent(true);
    auto member = parent->BuildMember(document);
    auto* regression = dynamic_cast<RegMiningModel*>(member.get());
    ASSERT_NE(regression, nullptr);
    EXPECT_EQ(regression->GetFunctionName(), "classification");
    EXPECT_EQ(regression->GetTargetVar(), parent->GetTargetVar());
    EXPECT_EQ(regression->GetRegressionTables()[0]->GetTargetCategory(), "t");
    EXPECT_EQ(regression->GetRegressionTables()[1]->GetTargetCategory(), "A");
    // Scoring publishes the values; a table whose category is no target category leaves the
    // classification unfilled, which a member answers with OK.
    OwnedResult owned;
    auto record = Record({Num("x", 0.0)});
    ASSERT_TRUE(member->GetScore(record.get(), owned.result, false).IsOK());
    EXPECT_EQ(owned.result->GetPrediction(), nullptr);
    auto* named = dynamic_cast<ScoreResultField*>(owned.result);
    EXPECT_EQ(named->GetResultFields(), (std::vector<std::string>{"A", "t"}));
}

// Only a member reaches classification under "exp": each table's value is e^y, guarded as the
// regression form is (system-missing from y = 709 on, which then leaves the prediction out).
TEST(RegMember, ClassificationUnderExp) {
    ParsedDocument document(Ensemble(
        "<Regression functionName=\"classification\" normalizationMethod=\"exp\">"
        "<RegressionTable intercept=\"0.5\" targetCategory=\"A\"/>"
        "<RegressionTable intercept=\"1\" targetCategory=\"B\"><NumericPredictor name=\"x\" coefficient=\"1\"/>"
        "</RegressionTable></Regression>"));
    auto parent = Parent(true);
    auto member = parent->BuildMember(document);
    OwnedResult owned;
    auto record = Record({Num("x", 0.0)});
    ASSERT_TRUE(member->GetScore(record.get(), owned.result, false).IsOK());
    auto* named = dynamic_cast<ScoreResultField*>(owned.result);
    EXPECT_DOUBLE_EQ(named->GetResultValue("A")->GetDouble(), std::exp(0.5));
    EXPECT_DOUBLE_EQ(named->GetResultValue("B")->GetDouble(), std::exp(1.0));
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "B");
    auto huge = Record({Num("x", 708.0)});
    EXPECT_EQ(member->GetScore(huge.get(), owned.result, false).GetErrorCode(), 90027);
    EXPECT_EQ(named->GetResultValue("B")->GetDouble(), kSysmis);
}

TEST(RegMember, NoDataDictionaryNoMember) {
    ParsedDocument document(Ensemble("<Regression functionName=\"regression\"><RegressionTable intercept=\"1\"/></Regression>"));
    TestParentModel parent;
    VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    EXPECT_EQ(parent.BuildMember(document), nullptr);
}

// Publishing follows ResultField's rules: a change of kind is refused, the map's values are the
// result's own (a copy owns clones).
TEST(RegMember, ResultFieldValues) {
    RegMiningModelRegResult result(nullptr);
    result.AddResultField("s", new StringValue("text"));
    EXPECT_FALSE(result.SetResultValue("s", 2.0));
    EXPECT_EQ(result.GetResultValue("s")->GetString(), "text");
    EXPECT_TRUE(RegMiningModel::FillRegResult("n", new NumericValue(1.5), &result).IsOK());
    EXPECT_TRUE(RegMiningModel::FillRegResult("n", new NumericValue(2.5), &result).IsOK());
    EXPECT_EQ(result.GetResultValue("n")->GetDouble(), 2.5);
    EXPECT_EQ(RegMiningModel::FillRegResult("n", nullptr, &result).GetErrorCode(), 90027);

    const ScoreResultField::ValueMap outside{{"m", result.GetResultValue("n")}};
    result.SetMapResultValue(outside);  // stores clones: the source keeps its value
    EXPECT_NE(result.GetResultValue("m"), outside.at("m"));
    const RegMiningModelRegResult copy(result);
    EXPECT_NE(copy.GetResultValue("m"), result.GetResultValue("m"));
    EXPECT_EQ(copy.GetResultValue("m")->GetDouble(), 2.5);
}

}  // namespace member_test

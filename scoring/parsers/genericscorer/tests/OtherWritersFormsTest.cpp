// Forms of documents that other tools write, each through both roads (the scoring core's model
// factory and the front end), against values worked out by hand from PMML 4.1: clusters without
// ids, a simplemax classification whose last table is a category like the others (alone and at
// the end of a model chain), and trees and ensembles of trees whose record of missing inputs
// reaches no score, whose front-end layout still holds the confidence and the categories.
#include "EndToEndFixture.h"

#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace other_writers_forms_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

// Sums and quotients of a few numbers: the roads agree with the hand values to rounding.
constexpr double kHand = 1e-14;

std::string Form(const std::string& name) {
    return ReadFile(Source("scoring/parsers/genericscorer/tests/data/forms/" + name));
}

const std::vector<Field> kX = {{"x"}};

Row XRow(const char* x) { return Row{{x}, {}}; }

// A one-field k-means document over x whose Clusters are given as written.
std::string ClusterDocument(const std::string& clusters, int count) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1"><Header/>
 <DataDictionary numberOfFields="1"><DataField name="x" optype="continuous" dataType="double"/></DataDictionary>
 <ClusteringModel functionName="clustering" modelClass="centerBased" numberOfClusters=")" +
           std::to_string(count) + R"(">
  <MiningSchema><MiningField name="x"/></MiningSchema>
  <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
  <ClusteringField field="x"/>)" +
           clusters + R"(
 </ClusteringModel>
</PMML>)";
}

std::string Cluster(const std::string& attributes, double centre) {
    return "<Cluster " + attributes + "><Array n=\"1\" type=\"real\">" + std::to_string(centre) + "</Array></Cluster>";
}

// The predicted cluster is the Cluster's "id", else its 1-based position; a name is only the
// cluster's display value. Centres 0, 10 and 20: x = 1 is nearest the first, 9 the second, 19
// the third.
TEST(ClusterIdsOnBothRoads, AClusterIsPredictedAsItsIdElseItsPosition) {
    const struct {
        const char* what;
        std::string document;
        std::vector<std::pair<const char*, const char*>> xAndCluster;
    } cases[] = {
        {"names without ids (cluster_noid.xml)", Form("cluster_noid.xml"), {{"6", "2"}, {"1", "1"}, {"4", "1"}}},
        {"ids beside names",
         ClusterDocument(Cluster("id=\"7\" name=\"low\"", 0) + Cluster("id=\"x9\" name=\"mid\"", 10) +
                             Cluster("id=\"11\" name=\"high\"", 20), 3),
         {{"1", "7"}, {"9", "x9"}, {"19", "11"}}},
        {"an id, then a name alone, then neither",
         ClusterDocument(Cluster("id=\"a\"", 0) + Cluster("name=\"mid\"", 10) + Cluster("", 20), 3),
         {{"1", "a"}, {"9", "2"}, {"19", "3"}}},
        {"neither names nor ids",
         ClusterDocument(Cluster("", 0) + Cluster("", 10) + Cluster("", 20), 3), {{"1", "1"}, {"9", "2"}, {"19", "3"}}},
    };
    Block block;
    block.fields = kX;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreModel core(c.document);
        ASSERT_TRUE(core.IsBuilt());
        AkXML_820::AkSettings settings;
        auto computer = Computer(c.document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        for (const auto& [x, cluster] : c.xAndCluster) {
            const CoreScore score = core.Score(block, XRow(x));
            ASSERT_TRUE(score.ok) << x;
            EXPECT_EQ(score.text, cluster) << "core, x = " << x;
            ValueRecord in = InputRecord(block, XRow(x));
            ASSERT_TRUE(computer->Score(in, out, false).IsOK()) << x;
            EXPECT_EQ(out.Get("clustering-kmeans-clusterid").GetString(), cluster) << "front, x = " << x;
        }
    }
}

// The cluster-id field of a document without a predicted field labels each cluster by its
// display value: its name, else its id, else its position.
TEST(ClusterIdsOnBothRoads, TheClusterIdFieldLabelsClustersByName) {
    const std::string document =
        ClusterDocument(Cluster("id=\"a\"", 0) + Cluster("name=\"mid\"", 10) + Cluster("id=\"c\" name=\"high\"", 20) +
                            Cluster("", 30), 4);
    std::istringstream in(document);
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
        AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetTargetVar(), nullptr);
    const AkVelmoraScore_820::ScoreValueLabelSet* labels = model->GetTargetVar()->GetValueLabels();
    ASSERT_NE(labels, nullptr);
    std::vector<std::string> texts;
    for (const AkVelmoraScore_820::ScoreValueLabel* label : labels->GetAllValueLabels()) texts.push_back(label->GetLabel());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "mid", "high", "4"}));
}

// Output fields of a clustering model: the predicted value and the cluster id are the id (else
// the position), the display value the name (else the id).
TEST(ClusterIdsOnBothRoads, OutputFieldsGiveTheIdAndTheName) {
    std::string document =
        ClusterDocument(Cluster("name=\"low\"", 0) + Cluster("id=\"m\"", 10) + Cluster("id=\"h\" name=\"high\"", 20), 3);
    const std::string outputs = R"(<Output>
   <OutputField name="predicted" feature="predictedValue" dataType="string"/>
   <OutputField name="shown" feature="predictedDisplayValue"/>
   <OutputField name="cluster" feature="clusterId"/>
  </Output>
  <ComparisonMeasure)";
    document.replace(document.find("<ComparisonMeasure"), 18, outputs);
    const struct {
        const char* x;
        const char* id;
        const char* shown;
    } records[] = {{"1", "1", "low"}, {"9", "m", "m"}, {"19", "h", "high"}};
    Block block;
    block.fields = kX;
    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    std::istringstream in(document);
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
        AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
    ASSERT_NE(model, nullptr);
    AkVelmoraScore_820::ScoreResult* result = nullptr;
    for (const auto& r : records) {
        SCOPED_TRACE(r.x);
        AkVelmoraScore_820::CaseRecord record(1);
        record.Add("x", new AkVelmoraScore_820::NumericValue(Number(r.x)));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const auto* fields = dynamic_cast<const AkVelmoraScore_820::ScoreResultField*>(result);
        ASSERT_NE(fields, nullptr);
        const AkVelmoraScore_820::ScoreValue* predicted = fields->GetResultValue("predicted");
        const AkVelmoraScore_820::ScoreValue* shown = fields->GetResultValue("shown");
        const AkVelmoraScore_820::ScoreValue* cluster = fields->GetResultValue("cluster");
        ASSERT_TRUE(predicted != nullptr && shown != nullptr && cluster != nullptr);
        EXPECT_EQ(predicted->GetString(), r.id) << "core";
        EXPECT_EQ(shown->GetString(), r.shown) << "core";
        EXPECT_EQ(cluster->GetString(), r.id) << "core";

        ValueRecord input = InputRecord(block, XRow(r.x));
        ASSERT_TRUE(computer->Score(input, out, false).IsOK());
        EXPECT_EQ(out.Get("predicted").GetString(), r.id) << "front";
        EXPECT_EQ(out.Get("shown").GetString(), r.shown) << "front";
        EXPECT_EQ(out.Get("cluster").GetString(), r.id) << "front";
    }
    delete result;
}

// What one record gave on one road: the prediction and the category probabilities.
struct Classified {
    std::string prediction;
    double confidence = 0.0;
    std::map<std::string, double> probabilities;
};

Classified FrontEndClassified(AkXML_820::IAkScoreComputer& computer, ValueRecord& out, const char* x,
                              const std::vector<std::string>& categories) {
    Block block;
    block.fields = kX;
    ValueRecord in = InputRecord(block, XRow(x));
    Classified answer;
    EXPECT_TRUE(computer.Score(in, out, false).IsOK()) << x;
    answer.prediction = out.Get("prediction").GetString();
    answer.confidence = out.Get("confidence").GetReal();
    for (const std::string& category : categories) answer.probabilities[category] = Member(out, "probcategory", category);
    return answer;
}

Classified CoreClassified(CoreModel& core, const char* x) {
    Block block;
    block.fields = kX;
    const CoreScore score = core.Score(block, XRow(x));
    EXPECT_TRUE(score.ok) << x;
    Classified answer;
    answer.prediction = score.text;
    answer.confidence = score.confidence;
    for (const auto& pair : score.percents) answer.probabilities[pair.first] = pair.second;
    return answer;
}

void ExpectClassified(const Classified& got, const char* prediction, const std::vector<double>& probabilities,
                      const std::vector<std::string>& categories, const std::string& where) {
    EXPECT_EQ(got.prediction, prediction) << where;
    ASSERT_EQ(probabilities.size(), categories.size());
    for (size_t j = 0; j < categories.size(); ++j) {
        const auto found = got.probabilities.find(categories[j]);
        ASSERT_NE(found, got.probabilities.end()) << where << " " << categories[j];
        EXPECT_NEAR(found->second, probabilities[j], kHand) << where << " " << categories[j];
    }
}

const std::vector<std::string> kABC = {"A", "B", "C"};

// simplemax: P_j = y_j / (y_A + y_B + y_C), the last table's own y included. The tables are
// y_A = 1 + x, y_B = 1, y_C = 2 + x.
TEST(SimplemaxOnBothRoads, EveryTablesOwnValueEnters) {
    const std::string document = Form("regression_simplemax.xml");
    const struct {
        const char* x;
        const char* prediction;
        std::vector<double> p;
    } records[] = {
        {"2", "C", {3.0 / 8.0, 1.0 / 8.0, 4.0 / 8.0}},  // 0.375, 0.125, 0.5
        {"0", "C", {1.0 / 4.0, 1.0 / 4.0, 2.0 / 4.0}},
        {"5", "C", {6.0 / 14.0, 1.0 / 14.0, 7.0 / 14.0}},
        // A y below 1 for the last table: y = (0.5, 1, 1.5).
        {"-0.5", "C", {0.5 / 3.0, 1.0 / 3.0, 1.5 / 3.0}},
    };
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    for (const auto& r : records) {
        SCOPED_TRACE(r.x);
        ExpectClassified(CoreClassified(core, r.x), r.prediction, r.p, kABC, "core");
        ExpectClassified(FrontEndClassified(*computer, out, r.x, kABC), r.prediction, r.p, kABC, "front");
    }
}

// Three logit regressions into a simplemax classification (chain_simplemax.xml): at x = 2 the
// chain gives dA = 1/(1+e^-2), dB = 1/(1+e^2), dC = 1/2, and each category its share of their
// sum 1.5.
TEST(SimplemaxOnBothRoads, AtTheEndOfAModelChain) {
    const std::string document = Form("chain_simplemax.xml");
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    const double dA = 1.0 / (1.0 + std::exp(-2.0));
    const double dB = 1.0 / (1.0 + std::exp(2.0));
    const double sum = dA + dB + 0.5;
    ExpectClassified(CoreClassified(core, "2"), "A", {dA / sum, dB / sum, 0.5 / sum}, kABC, "core");
    // The values the repro's hand calculation gives.
    const Classified got = CoreClassified(core, "2");
    EXPECT_NEAR(got.probabilities.at("A"), 0.5871980519852549, kHand);
    EXPECT_NEAR(got.probabilities.at("B"), 0.0794686146814117, kHand);
    EXPECT_NEAR(got.probabilities.at("C"), 0.3333333333333333, kHand);
}

const std::vector<std::string> kAB = {"A", "B"};

// A tree whose root has no score: a record of missing inputs reaches no node, and the front end's
// layout still holds the confidence and every category's probability.
const char* const kTreeWithoutRootScore = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1"><Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 <TreeModel functionName="classification">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Node><True/>
   <Node score="A"><SimplePredicate field="x" operator="lessThan" value="5"/>
    <ScoreDistribution value="A" recordCount="3"/><ScoreDistribution value="B" recordCount="1"/></Node>
   <Node score="B"><SimplePredicate field="x" operator="greaterOrEqual" value="5"/>
    <ScoreDistribution value="A" recordCount="1"/><ScoreDistribution value="B" recordCount="4"/></Node>
  </Node>
 </TreeModel>
</PMML>)";

TEST(TreeLayoutOnBothRoads, ModelsThatGiveAnEmptyRecordNoScoreDeclareTheirCategories) {
    const struct {
        const char* what;
        std::string document;
        // x, the prediction, its confidence, P(A) and P(B).
        std::vector<std::tuple<const char*, const char*, double, std::vector<double>>> records;
    } cases[] = {
        // Majority vote of trees splitting at 5, 7 and 9: x = 6 gets B, A, A; the confidence is
        // the winner's share of the votes.
        {"majority vote (mining_output_probs.xml)", Form("mining_output_probs.xml"),
         {{"6", "A", 2.0 / 3.0, {2.0 / 3.0, 1.0 / 3.0}},
          {"8", "B", 2.0 / 3.0, {1.0 / 3.0, 2.0 / 3.0}},
          {"1", "A", 1.0, {1.0, 0.0}}}},
        // The leaves' record counts, 3 of 4 and 4 of 5; a tree's confidence is the leaf's
        // Laplace estimate (n_winner + 1) / (n + 2).
        {"a tree", kTreeWithoutRootScore, {{"1", "A", 4.0 / 6.0, {0.75, 0.25}}, {"6", "B", 5.0 / 7.0, {0.2, 0.8}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreModel core(c.document);
        ASSERT_TRUE(core.IsBuilt());
        AkXML_820::AkSettings settings;
        auto computer = Computer(c.document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        EXPECT_GE(out.IndexOf("confidence"), 0);
        ASSERT_GE(out.IndexOf("probcategory"), 0);
        for (const auto& [x, prediction, confidence, p] : c.records) {
            SCOPED_TRACE(x);
            const Classified fromCore = CoreClassified(core, x);
            ExpectClassified(fromCore, prediction, p, kAB, "core");
            EXPECT_NEAR(fromCore.confidence, confidence, kHand);
            const Classified front = FrontEndClassified(*computer, out, x, kAB);
            ExpectClassified(front, prediction, p, kAB, "front");
            EXPECT_NEAR(front.confidence, confidence, kHand);
        }
    }
}

// The Output field of the majority vote beside the declared layout: P_A is the share of votes
// for A.
TEST(TreeLayoutOnBothRoads, TheOutputFieldStaysBesideTheCategories) {
    AkXML_820::AkSettings settings;
    auto computer = Computer(Form("mining_output_probs.xml"), settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    FrontEndClassified(*computer, out, "6", kAB);
    EXPECT_NEAR(out.Get("P_A").GetReal(), 2.0 / 3.0, kHand);
    EXPECT_NEAR(Member(out, "probcategory", "A"), 2.0 / 3.0, kHand);
}

} // namespace other_writers_forms_test

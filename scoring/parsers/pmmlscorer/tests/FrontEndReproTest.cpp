// Documents that once scored a wrong value with status OK, through the generic score parser
// (the front end's road): a rule set whose rule sits in a compound rule, clustering Output
// fields naming a cluster by "value", an association model holding more rules than it
// announces, a binary support vector machine without the vendor's probabilities and a tree
// aggregating the leaves a missing value leaves open. Expected values by hand.
#include "pmmlscorer/ScoringVelmoraParser.h"

#include "scorehub/vocab/AkScoringTags.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace front_end_repro_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;

AkSettings Routing(const std::string& element) {
    AkSettings settings;
    AkSettings names;
    names.AddNewSetting(element, element, std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    return settings;
}

// A document of the shared test data folder.
std::string TestDocument(const std::string& name) {
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/pmml/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<IAkScore> Restore(const std::string& document, AkSettings& settings) {
    ScoringVelmoraParser parser;
    AkVarList list;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}




TEST(FrontEndRepro, CompoundRuleScoresItsNestedRule) {
    AkSettings settings = Routing("RuleSetModel");
    // The compound rule (x > 0) holds the rule for A; the default is B.
    auto scorer = Restore(TestDocument("rules_compound_rule.xml"), settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    const struct {
        double x;
        const char* prediction;
        const char* first;
    } rows[] = {{6, "A", "R1"}, {-1, "B", ""}};
    for (const auto& row : rows) {
        ValueRecord in;
        in.Add("x", Value(row.x));
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << row.x;
        EXPECT_EQ(out.Get("prediction").GetString(), row.prediction) << row.x;
        if (out.IndexOf("ruleset-firstid") >= 0) {
            EXPECT_EQ(out.Get("ruleset-firstid").GetString(), row.first) << row.x;
        }
    }
}

TEST(FrontEndRepro, ClusterAffinityOfEachNamedCluster) {
    AkSettings settings = Routing("ClusteringModel");
    // Centres 0 (id 1) and 10 (id 2), squared Euclidean: x = 6 gives 36 and 16.
    auto scorer = Restore(TestDocument("clustering_affinity_by_value.xml"), settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("affinity_1"), 0);
    ASSERT_GE(out.IndexOf("affinity_2"), 0);
    ValueRecord in;
    in.Add("x", Value(6.0));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("affinity_1").GetReal(), 36.0);
    EXPECT_EQ(out.Get("affinity_2").GetReal(), 16.0);
}

TEST(FrontEndRepro, AssociationRulesBeyondTheAnnouncedCount) {
    AkSettings settings = Routing("AssociationModel");
    settings.AddSetting("assocTransactionalID", std::string("transaction"), true);
    // numberOfRules 1 of two rules from {A}: to {B} (confidence 0.5) and to {C} (0.9).
    auto scorer = Restore(TestDocument("assoc_rules_beyond_count.xml"), settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ValueRecord in;
    in.Add("transaction", Value("1"));
    in.Add("item", Value("A"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    Value list = out.Get("assocrule-descriptor");
    // Both rules, the better confidence first: rule 2 (to C, 0.9), then rule 1 (to B, 0.5).
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[0][std::string("association_ruleid")].GetReal(), 2.0);
    EXPECT_EQ(list[0][std::string("association_confidence")].GetReal(), 0.9);
    EXPECT_EQ(list[0][std::string("association_prediction")].GetString(), "C");
    EXPECT_EQ(list[1][std::string("association_ruleid")].GetReal(), 1.0);
    EXPECT_EQ(list[1][std::string("association_confidence")].GetReal(), 0.5);
}

// One linear machine f = 1 + 0.5·(x1 + 2 x2) - x3, threshold 0: below selects b.
const char* const kBinaryMachine = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1"><DataDictionary>
<DataField name="x1" optype="continuous" dataType="double"/><DataField name="x2" optype="continuous" dataType="double"/>
<DataField name="x3" optype="continuous" dataType="double"/>
<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField></DataDictionary>
<SupportVectorMachineModel functionName="classification"><MiningSchema><MiningField name="x1"/><MiningField name="x2"/>
<MiningField name="x3"/><MiningField name="y" usageType="predicted"/></MiningSchema><LinearKernelType/>
<VectorDictionary><VectorFields><FieldRef field="x1"/><FieldRef field="x2"/><FieldRef field="x3"/></VectorFields>
<VectorInstance id="v1"><REAL-SparseArray n="3"><Indices>1 2</Indices><REAL-Entries>1 2</REAL-Entries></REAL-SparseArray></VectorInstance>
<VectorInstance id="v2"><REAL-SparseArray n="3"><Indices>3</Indices><REAL-Entries>1</REAL-Entries></REAL-SparseArray></VectorInstance>
</VectorDictionary><SupportVectorMachine targetCategory="b" alternateTargetCategory="a"><SupportVectors>
<SupportVector vectorId="v1"/><SupportVector vectorId="v2"/></SupportVectors><Coefficients absoluteValue="1">
<Coefficient value="0.5"/><Coefficient value="-1"/></Coefficients></SupportVectorMachine></SupportVectorMachineModel></PMML>
)";

TEST(FrontEndRepro, BinaryMachineGivesItsWholeVote) {
    AkSettings settings = Routing("SupportVectorMachineModel");
    auto scorer = Restore(kBinaryMachine, settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    const struct {
        double x3;
        const char* prediction;
        double pa, pb;
    } rows[] = {{2, "b", 0, 1}, {0, "a", 1, 0}};  // f = -1 and f = 1
    for (const auto& row : rows) {
        ValueRecord in;
        in.Add("x1", Value(0.0));
        in.Add("x2", Value(0.0));
        in.Add("x3", Value(row.x3));
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << row.x3;
        EXPECT_EQ(out.Get("prediction").GetString(), row.prediction);
        EXPECT_EQ(out.Get("probability").GetReal(), 1.0);
        EXPECT_EQ(out.Get("confidence").GetReal(), 1.0);
        Value categories = out.Get("probcategory");
        EXPECT_EQ(categories[std::string("a")].GetReal(), row.pa);
        EXPECT_EQ(categories[std::string("b")].GetReal(), row.pb);
    }
}


// x missing, c b: leaves 12 and 2: A 2, B 5, C 7 of 14: C with 0.5.
TEST(FrontEndRepro, AggregatedTreeGivesItsClassProbabilities) {
    AkSettings settings = Routing("TreeModel");
    // Leaves (A, B, C): x <= 5 and c = a: (5, 1, 0); x <= 5 and c = b: (1, 2, 1); x > 5: (1, 3, 6).
    auto scorer = Restore(TestDocument("tree_aggregate_nodes.xml"), settings);
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ValueRecord in;
    in.Add("x", Value());
    in.Add("c", Value("b"));
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetString(), "C");
    EXPECT_NEAR(out.Get("probability").GetReal(), 0.5, 1e-15);
    Value categories = out.Get("probcategory");
    EXPECT_NEAR(categories[std::string("A")].GetReal(), 2.0 / 14, 1e-15);
    EXPECT_NEAR(categories[std::string("B")].GetReal(), 5.0 / 14, 1e-15);
    EXPECT_NEAR(categories[std::string("C")].GetReal(), 7.0 / 14, 1e-15);
}

} // namespace front_end_repro_test

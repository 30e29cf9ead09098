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

std::unique_ptr<IAkScore> Restore(const std::string& document, AkSettings& settings) {
    ScoringVelmoraParser parser;
    AkVarList list;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}

// The compound rule (x > 0) holds the rule for A; the default is B.
const char* const kCompoundRule = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="c" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 <RuleSetModel functionName="classification" algorithmName="RuleSet">
  <MiningSchema><MiningField name="x"/><MiningField name="c" usageType="predicted"/></MiningSchema>
  <RuleSet defaultScore="B" defaultConfidence="0.0">
   <RuleSelectionMethod criterion="firstHit"/>
   <CompoundRule>
    <SimplePredicate field="x" operator="greaterThan" value="0"/>
    <SimpleRule id="R1" score="A" confidence="0.9" weight="1"><True/></SimpleRule>
   </CompoundRule>
  </RuleSet>
 </RuleSetModel>
</PMML>
)";

// Centres 0 (id 1) and 10 (id 2), squared Euclidean: x = 6 gives 36 and 16.
const char* const kClusterAffinity = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <DataDictionary numberOfFields="1"><DataField name="x" optype="continuous" dataType="double"/></DataDictionary>
 <ClusteringModel functionName="clustering" modelClass="centerBased" numberOfClusters="2">
  <MiningSchema><MiningField name="x"/></MiningSchema>
  <Output>
   <OutputField name="affinity_1" feature="clusterAffinity" value="1"/>
   <OutputField name="affinity_2" feature="clusterAffinity" value="2"/>
  </Output>
  <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
  <ClusteringField field="x" compareFunction="absDiff"/>
  <Cluster id="1" name="1"><Array n="1" type="real">0</Array></Cluster>
  <Cluster id="2" name="2"><Array n="1" type="real">10</Array></Cluster>
 </ClusteringModel>
</PMML>
)";

// numberOfRules 1 of two rules from {A}: to {B} (confidence 0.5) and to {C} (0.9).
const char* const kAssociationCount = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <DataDictionary numberOfFields="2">
  <DataField name="transaction" optype="categorical" dataType="string"/>
  <DataField name="item" optype="categorical" dataType="string"/>
 </DataDictionary>
 <AssociationModel functionName="associationRules" numberOfTransactions="10" minimumSupport="0.1" minimumConfidence="0.1"
                   numberOfItems="3" numberOfItemsets="3" numberOfRules="1">
  <MiningSchema><MiningField name="transaction" usageType="group"/><MiningField name="item" usageType="active"/></MiningSchema>
  <Item id="1" value="A"/><Item id="2" value="B"/><Item id="3" value="C"/>
  <Itemset id="1" support="1.0" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>
  <Itemset id="2" support="0.5" numberOfItems="1"><ItemRef itemRef="2"/></Itemset>
  <Itemset id="3" support="0.9" numberOfItems="1"><ItemRef itemRef="3"/></Itemset>
  <AssociationRule id="1" support="0.5" confidence="0.5" antecedent="1" consequent="2"/>
  <AssociationRule id="2" support="0.9" confidence="0.9" antecedent="1" consequent="3"/>
 </AssociationModel>
</PMML>
)";

TEST(FrontEndRepro, CompoundRuleScoresItsNestedRule) {
    AkSettings settings = Routing("RuleSetModel");
    auto scorer = Restore(kCompoundRule, settings);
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
    auto scorer = Restore(kClusterAffinity, settings);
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
    auto scorer = Restore(kAssociationCount, settings);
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

// Leaves (A, B, C): x <= 5 and c = a: (5, 1, 0); x <= 5 and c = b: (1, 2, 1); x > 5: (1, 3, 6).
const char* const kAggregatingTree = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="3">
 <DataField name="x" optype="continuous" dataType="double"/>
 <DataField name="c" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>
 <DataField name="T" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/><Value value="C"/></DataField>
</DataDictionary>
<TreeModel functionName="classification" missingValueStrategy="aggregateNodes">
 <MiningSchema><MiningField name="x"/><MiningField name="c"/><MiningField name="T" usageType="predicted"/></MiningSchema>
 <Node id="0" score="C" recordCount="20"><True/>
  <Node id="1" score="A" recordCount="10"><SimplePredicate field="x" operator="lessOrEqual" value="5"/>
   <Node id="11" score="A" recordCount="6"><SimplePredicate field="c" operator="equal" value="a"/>
    <ScoreDistribution value="A" recordCount="5"/><ScoreDistribution value="B" recordCount="1"/><ScoreDistribution value="C" recordCount="0"/>
   </Node>
   <Node id="12" score="B" recordCount="4"><SimplePredicate field="c" operator="equal" value="b"/>
    <ScoreDistribution value="A" recordCount="1"/><ScoreDistribution value="B" recordCount="2"/><ScoreDistribution value="C" recordCount="1"/>
   </Node>
  </Node>
  <Node id="2" score="C" recordCount="10"><SimplePredicate field="x" operator="greaterThan" value="5"/>
   <ScoreDistribution value="A" recordCount="1"/><ScoreDistribution value="B" recordCount="3"/><ScoreDistribution value="C" recordCount="6"/>
  </Node>
 </Node>
</TreeModel>
</PMML>
)";

// x missing, c b: leaves 12 and 2: A 2, B 5, C 7 of 14: C with 0.5.
TEST(FrontEndRepro, AggregatedTreeGivesItsClassProbabilities) {
    AkSettings settings = Routing("TreeModel");
    auto scorer = Restore(kAggregatingTree, settings);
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

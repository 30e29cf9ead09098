// Segments that give no prediction for a record, on both roads: a tree without a true child
// (noTrueChildStrategy "returnNullPrediction") casts no vote and adds nothing to an average, a
// median or a maximum, so the others answer; a sum without one of its terms, or a record no
// segment answers, is refused. Expected values worked by hand in the tables.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace segment_members_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

constexpr double kClose = 1e-12;

// Three trees over x. The first has a child for x < 1 only and no prediction above it; the
// second and third answer every record. Weights 1, 2 and 1.
std::string Document(const std::string& function, const std::string& method, const std::string& target,
                     const std::string& leaves) {
    return R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  )" + target + R"(
 </DataDictionary>
 <MiningModel functionName=")" + function + R"(">
  <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod=")" + method + R"(">
)" + leaves + R"(
  </Segmentation>
 </MiningModel>
</PMML>)";
}

std::string Segment(int id, double weight, const std::string& function, const std::string& nodes, bool partial) {
    return "   <Segment id=\"" + std::to_string(id) + "\" weight=\"" + std::to_string(weight) + "\"><True/>\n" +
           "    <TreeModel functionName=\"" + function + "\"" +
           (partial ? " noTrueChildStrategy=\"returnNullPrediction\"" : "") + ">\n" +
           "     <MiningSchema><MiningField name=\"x\"/><MiningField name=\"t\" usageType=\"predicted\"/></MiningSchema>\n" +
           nodes + "\n    </TreeModel>\n   </Segment>\n";
}

// Regression trees: 10 below x = 1 (none above), 4 and 1 everywhere.
std::string RegressionDocument(const std::string& method) {
    const std::string leaves =
        Segment(1, 1, "regression",
                R"(     <Node score="0"><True/><Node score="10"><SimplePredicate field="x" operator="lessThan" value="1"/></Node></Node>)",
                true) +
        Segment(2, 2, "regression", R"(     <Node score="4"><True/></Node>)", false) +
        Segment(3, 1, "regression", R"(     <Node score="1"><True/></Node>)", false);
    return Document("regression", method, R"(<DataField name="t" optype="continuous" dataType="double"/>)", leaves);
}

// Classification trees of ScoreDistributions: below x = 1 the first says "no" with P(yes) 1/5
// (none above); the second "yes" with 3/4, the third "yes" with 3/5.
std::string ClassificationDocument(const std::string& method) {
    const std::string leaves =
        Segment(1, 1, "classification",
                R"(     <Node score="no"><True/><Node score="no"><SimplePredicate field="x" operator="lessThan" value="1"/>)"
                R"(<ScoreDistribution value="yes" recordCount="1"/><ScoreDistribution value="no" recordCount="4"/></Node></Node>)",
                true) +
        Segment(2, 2, "classification",
                R"(     <Node score="yes"><True/><ScoreDistribution value="yes" recordCount="3"/><ScoreDistribution value="no" recordCount="1"/></Node>)",
                false) +
        Segment(3, 1, "classification",
                R"(     <Node score="yes"><True/><ScoreDistribution value="yes" recordCount="3"/><ScoreDistribution value="no" recordCount="2"/></Node>)",
                false);
    return Document("classification", method,
                    R"(<DataField name="t" optype="categorical" dataType="string"><Value value="yes"/><Value value="no"/></DataField>)",
                    leaves);
}

struct Case {
    const char* method;
    const char* x;
    bool answered;
    const char* category;  // classification: the predicted category
    double value;          // the prediction of a regression, P(yes) of a classification
};

// Scores the record of x on both roads and compares the answers with the case.
void ExpectAnswer(const std::string& document, const Case& c, bool classification) {
    SCOPED_TRACE(std::string(c.method) + " x = " + c.x);
    AkXML_820::AkSettings settings;
    const std::unique_ptr<AkXML_820::IAkScoreComputer> computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    Block block;
    block.fields = {{"x"}};
    const Row row{{c.x}, {}};
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    ValueRecord in = InputRecord(block, row);
    const bool frontOk = computer->Score(in, out, false).IsOK();
    const CoreScore score = core.Score(block, row);
    EXPECT_EQ(frontOk, c.answered) << "front end";
    EXPECT_EQ(score.ok, c.answered) << "core " << score.code;
    if (!c.answered) {
        EXPECT_TRUE(out.Get("prediction").IsMissing()) << "front end " << out.Get("prediction").GetString();
        EXPECT_FALSE(score.hasPrediction) << "core";
        return;
    }
    if (!frontOk || !score.ok) return;
    if (!classification) {
        EXPECT_TRUE(Near(out.Get("prediction").GetReal(), c.value, kClose)) << "front end " << out.Get("prediction").GetReal();
        EXPECT_TRUE(Near(score.number, c.value, kClose)) << "core " << score.number;
        return;
    }
    EXPECT_EQ(out.Get("prediction").GetString(), c.category) << "front end";
    EXPECT_EQ(score.text, c.category) << "core";
    EXPECT_TRUE(Near(Member(out, "probcategory", "yes"), c.value, kClose))
        << "front end P(yes) " << Member(out, "probcategory", "yes");
    bool found = false;
    for (const auto& pair : score.percents) {
        if (pair.first != "yes") continue;
        found = true;
        EXPECT_TRUE(Near(pair.second, c.value, kClose)) << "core P(yes) " << pair.second;
    }
    EXPECT_TRUE(found) << "core: no P(yes)";
}

// x = 0: 10, 4 and 1; x = 2: 4 and 1 alone.
TEST(SegmentMembers, ARegressionTreeWithoutAPredictionAddsNothingButToASum) {
    const Case cases[] = {
        {"average", "0", true, "", 5.0},
        {"average", "2", true, "", 2.5},
        {"weightedAverage", "0", true, "", (10.0 + 2 * 4.0 + 1.0) / 4.0},
        {"weightedAverage", "2", true, "", (2 * 4.0 + 1.0) / 3.0},
        {"median", "0", true, "", 4.0},
        {"median", "2", true, "", 2.5},
        {"max", "0", true, "", 10.0},
        {"max", "2", true, "", 4.0},
        {"sum", "0", true, "", 15.0},
        {"sum", "2", false, "", 0.0},
    };
    for (const Case& c : cases) ExpectAnswer(RegressionDocument(c.method), c, false);
}

// x = 0: no (1/5), yes (3/4), yes (3/5) with weights 1, 2, 1; x = 2: the two "yes" trees alone.
TEST(SegmentMembers, AClassificationTreeWithoutAPredictionCastsNoVote) {
    const Case cases[] = {
        {"majorityVote", "0", true, "yes", 2.0 / 3.0},
        {"majorityVote", "2", true, "yes", 1.0},
        {"weightedMajorityVote", "0", true, "yes", 3.0 / 4.0},
        {"weightedMajorityVote", "2", true, "yes", 1.0},
        {"average", "0", true, "yes", (0.2 + 0.75 + 0.6) / 3.0},
        {"average", "2", true, "yes", (0.75 + 0.6) / 2.0},
        {"weightedAverage", "0", true, "yes", (0.2 + 2 * 0.75 + 0.6) / 4.0},
        {"weightedAverage", "2", true, "yes", (2 * 0.75 + 0.6) / 3.0},
        {"median", "0", true, "yes", 0.6},
        {"median", "2", true, "yes", (0.75 + 0.6) / 2.0},
        // P(no) reaches 4/5 in the first tree, above P(yes)'s 3/4.
        {"max", "0", true, "no", 0.75},
        {"max", "2", true, "yes", 0.75},
    };
    for (const Case& c : cases) ExpectAnswer(ClassificationDocument(c.method), c, true);
}

// A record no segment answers is refused on both roads.
TEST(SegmentMembers, ARecordNoSegmentAnswersIsRefused) {
    const std::string partial =
        R"(     <Node score="no"><True/><Node score="no"><SimplePredicate field="x" operator="lessThan" value="1"/></Node></Node>)";
    const std::string document = Document(
        "classification", "majorityVote",
        R"(<DataField name="t" optype="categorical" dataType="string"><Value value="yes"/><Value value="no"/></DataField>)",
        Segment(1, 1, "classification", partial, true) + Segment(2, 1, "classification", partial, true));
    ExpectAnswer(document, {"majorityVote", "0", true, "no", 0.0}, true);
    ExpectAnswer(document, {"majorityVote", "2", false, "", 0.0}, true);
}

// A chain segment's transformed value over a missing input is missing for the segments after
// it, never 0: the second tree answers 7 for a missing u, 3 below 1 and 5 from 1 on.
TEST(SegmentMembers, AChainPassesOnTheMissingValueOfATransformedValue) {
    const std::string document = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="t" optype="continuous" dataType="double"/>
 </DataDictionary>
 <MiningModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod="modelChain">
   <Segment id="1"><True/>
    <TreeModel functionName="regression">
     <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
     <Output><OutputField name="u" optype="continuous" dataType="double" feature="transformedValue"><FieldRef field="x"/></OutputField></Output>
     <Node score="0"><True/></Node>
    </TreeModel>
   </Segment>
   <Segment id="2"><True/>
    <TreeModel functionName="regression">
     <MiningSchema><MiningField name="u"/><MiningField name="t" usageType="predicted"/></MiningSchema>
     <Node score="0"><True/>
      <Node score="7"><SimplePredicate field="u" operator="isMissing"/></Node>
      <Node score="3"><SimplePredicate field="u" operator="lessThan" value="1"/></Node>
      <Node score="5"><SimplePredicate field="u" operator="greaterOrEqual" value="1"/></Node>
     </Node>
    </TreeModel>
   </Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";
    const Case cases[] = {{"modelChain", "", true, "", 7.0}, {"modelChain", "0", true, "", 3.0}, {"modelChain", "2", true, "", 5.0}};
    for (const Case& c : cases) ExpectAnswer(document, c, false);
}

}  // namespace segment_members_test

// Tree documents read through the model factory, on a record that leaves the root's children
// undecided in two ways: x missing (or NaN, which holds no number) makes both predicates
// unknown, so the missing-value strategy answers; x = 3 makes both false with nothing missing,
// so the no-true-child strategy answers (PMML's default returnNullPrediction when the document
// gives none, although the Targets declare priors). Values worked by hand from the counts.
#include "FactoryFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "treeeval/TreeClsResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace unknown_or_false_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using UnknownOrFalse = FactoryReading;

// Root "0" (A 6, B 6 of 12, score B, default child "1"):
//   x <= 1 -> "1" (A 1, B 3 of 4, score B);  x > 4 -> "2" (A 5, B 1 of 6, score A).
// The Targets' priors (A 0.3, B 0.7) are what the base model's missing-value answer would give.
std::string Document(const std::string& strategies) {
    return R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1"><Header/>
<DataDictionary numberOfFields="2">
 <DataField name="x" optype="continuous" dataType="double"/>
 <DataField name="T" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
</DataDictionary>
<TreeModel functionName="classification")" +
           strategies + R"(>
 <MiningSchema><MiningField name="x"/><MiningField name="T" usageType="predicted"/></MiningSchema>
 <Targets><Target field="T"><TargetValue value="A" priorProbability="0.3"/><TargetValue value="B" priorProbability="0.7"/></Target></Targets>
 <Node id="0" score="B" recordCount="12" defaultChild="1"><True/>
  <ScoreDistribution value="A" recordCount="6"/><ScoreDistribution value="B" recordCount="6"/>
  <Node id="1" score="B" recordCount="4"><SimplePredicate field="x" operator="lessOrEqual" value="1"/>
   <ScoreDistribution value="A" recordCount="1"/><ScoreDistribution value="B" recordCount="3"/></Node>
  <Node id="2" score="A" recordCount="6"><SimplePredicate field="x" operator="greaterThan" value="4"/>
   <ScoreDistribution value="A" recordCount="5"/><ScoreDistribution value="B" recordCount="1"/></Node>
 </Node>
</TreeModel></PMML>)";
}

// One answer: no prediction (status 90027), or the class, P(A) and the node reached.
struct Answer {
    bool none;
    const char* prediction;
    double pA;
    const char* node;
};

const Answer kNoPrediction = {true, "", 0.0, "-1"};
const Answer kRoot = {false, "B", 0.5, "0"};

struct Case {
    const char* strategies;  // the TreeModel's attributes
    Answer unknown;          // x missing or NaN
    Answer allFalse;         // x = 3
};

// - lastPrediction: the root; nullPrediction: none; defaultChild: node "1".
// - weightedConfidence: A 4/12 x 1/4 + 6/12 x 5/6 = 1/2, B 4/12 x 3/4 + 6/12 x 1/6 = 1/3.
// - aggregateNodes: A 1 + 5 = 6, B 3 + 1 = 4 of 10.
// - none: the no-true-child strategy, as for x = 3.
const Case kCases[] = {
    {R"( missingValueStrategy="lastPrediction")", kRoot, kNoPrediction},
    {R"( missingValueStrategy="nullPrediction")", kNoPrediction, kNoPrediction},
    {R"( missingValueStrategy="defaultChild")", {false, "B", 0.25, "1"}, kNoPrediction},
    {R"( missingValueStrategy="weightedConfidence")", {false, "A", 0.5, "-1"}, kNoPrediction},
    {R"( missingValueStrategy="aggregateNodes")", {false, "A", 0.6, "-1"}, kNoPrediction},
    {R"( missingValueStrategy="none")", kNoPrediction, kNoPrediction},
    {"", kNoPrediction, kNoPrediction},
    {R"( missingValueStrategy="lastPrediction" noTrueChildStrategy="returnNullPrediction")", kRoot, kNoPrediction},
    {R"( missingValueStrategy="nullPrediction" noTrueChildStrategy="returnLastPrediction")", kNoPrediction, kRoot},
    {R"( missingValueStrategy="defaultChild" noTrueChildStrategy="returnLastPrediction")", {false, "B", 0.25, "1"},
     kRoot},
    {R"( missingValueStrategy="weightedConfidence" noTrueChildStrategy="returnLastPrediction")",
     {false, "A", 0.5, "-1"}, kRoot},
    {R"( missingValueStrategy="aggregateNodes" noTrueChildStrategy="returnLastPrediction")", {false, "A", 0.6, "-1"},
     kRoot},
    {R"( missingValueStrategy="none" noTrueChildStrategy="returnLastPrediction")", kRoot, kRoot},
};

void ExpectAnswer(SkTreePMMLModel& model, double x, const Answer& expected) {
    CaseRecord record;
    record.Add("x", new NumericValue(x));
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    std::unique_ptr<ScoreResult> owned(result);
    const auto* answer = dynamic_cast<const TreeClsResult*>(result);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetNodeID(), expected.node);
    if (expected.none) {
        EXPECT_EQ(status.GetErrorCode(), 90027);
        EXPECT_EQ(answer->GetPrediction(), nullptr);
        EXPECT_TRUE(answer->GetAllValuePercent().empty());
        return;
    }
    ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
    ASSERT_NE(answer->GetPrediction(), nullptr);
    EXPECT_EQ(answer->GetPrediction()->GetString(), expected.prediction);
    ASSERT_EQ(answer->GetAllValuePercent().size(), 2u);
    EXPECT_EQ(answer->GetAllValuePercent()[0].first->GetString(), "A");
    // Shares are a few products and sums of counts: a few ulps.
    EXPECT_NEAR(answer->GetAllValuePercent()[0].second, expected.pA, 1e-15);
}

TEST_F(UnknownOrFalse, EachStrategyAnswersItsOwnCase) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.strategies);
        std::unique_ptr<SkTreePMMLModel> model = Read(Document(c.strategies));
        ASSERT_NE(model, nullptr);
        {
            SCOPED_TRACE("x missing");
            ExpectAnswer(*model, NumericValue::GetSysmisValue(), c.unknown);
        }
        {
            SCOPED_TRACE("x NaN");
            ExpectAnswer(*model, nan, c.unknown);
        }
        {
            SCOPED_TRACE("x = 3");
            ExpectAnswer(*model, 3.0, c.allFalse);
        }
        {
            SCOPED_TRACE("x = 5");
            ExpectAnswer(*model, 5.0, {false, "A", 5.0 / 6.0, "2"});
        }
    }
}

} // namespace unknown_or_false_test

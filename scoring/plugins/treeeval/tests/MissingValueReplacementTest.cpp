// A MiningField's missingValueReplacement read through the model factory: a missing value of
// the field, NaN included, is scored as the replacement (an imputer before a tree, as converters
// write it), for a continuous and for a categorical field; under the policy that keeps missing
// values missing the tree's own missing-value handling answers instead.
#include "FactoryFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace missing_value_replacement_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using MissingValueReplacement = FactoryReading;

// A regression tree: x <= 2 and c = a gives 1, x <= 2 and c = b gives 4, x > 2 gives 2; x is
// replaced by 3 and c by b.
std::string Document(const std::string& xReplacement, const std::string& cReplacement) {
    return R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1"><Header/>
<DataDictionary numberOfFields="3">
 <DataField name="x" optype="continuous" dataType="double"/>
 <DataField name="c" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>
 <DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<TreeModel functionName="regression">
 <MiningSchema>
  <MiningField name="x")" +
           xReplacement + R"( missingValueTreatment="asMean"/>
  <MiningField name="c")" +
           cReplacement + R"(/>
  <MiningField name="y" usageType="predicted"/>
 </MiningSchema>
 <Node score="0"><True/>
  <Node score="9"><SimplePredicate field="x" operator="lessOrEqual" value="2"/>
   <Node score="1"><SimplePredicate field="c" operator="equal" value="a"/></Node>
   <Node score="4"><SimplePredicate field="c" operator="equal" value="b"/></Node>
  </Node>
  <Node score="2"><SimplePredicate field="x" operator="greaterThan" value="2"/></Node>
 </Node>
</TreeModel></PMML>)";
}

const char* const kX = R"( missingValueReplacement="3")";
const char* const kC = R"( missingValueReplacement="b")";

// The prediction for x and c ("" a missing category), or -1 when there is none (status 90027).
double Predict(SkTreePMMLModel& model, double x, const std::string& c) {
    CaseRecord record;
    record.Add("x", new NumericValue(x));
    record.Add("c", new StringValue(c));
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    std::unique_ptr<ScoreResult> owned(result);
    if (!status.IsOK()) {
        EXPECT_EQ(status.GetErrorCode(), 90027);
        return -1.0;
    }
    return result->GetPrediction() != nullptr ? result->GetPrediction()->GetDouble() : -2.0;
}

TEST_F(MissingValueReplacement, AMissingValueIsScoredAsItsReplacement) {
    const double missing = NumericValue::GetSysmisValue();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<SkTreePMMLModel> model = Read(Document(kX, kC));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMissingValuePolicy(), ScoreModel::kMVPolicyReplace);
    const struct {
        double x;
        const char* c;
        double expected;
    } cases[] = {
        {1.0, "a", 1.0},     {1.0, "b", 4.0},     {5.0, "a", 2.0},     // given values are kept
        {missing, "a", 2.0}, {nan, "a", 2.0},                          // x is 3
        {1.0, "", 4.0},                                                // c is b
        {missing, "", 2.0},
    };
    for (const auto& c : cases) EXPECT_EQ(Predict(*model, c.x, c.c), c.expected) << c.x << " " << c.c;

    // A record without the fields at all.
    CaseRecord empty;
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&empty, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 2.0);
}

// Under the policy that keeps missing values, and for a field without a replacement, a missing
// value leaves the predicates unknown: strategy none, then returnNullPrediction.
TEST_F(MissingValueReplacement, WithoutReplacingTheTreeHandlesTheMissingValue) {
    const double missing = NumericValue::GetSysmisValue();
    std::unique_ptr<SkTreePMMLModel> kept = Read(Document(kX, kC));
    ASSERT_NE(kept, nullptr);
    kept->SetMissingValuePolicy(ScoreModel::kMVPolicyMissing);
    EXPECT_EQ(Predict(*kept, missing, "a"), -1.0);
    EXPECT_EQ(Predict(*kept, 1.0, ""), -1.0);
    EXPECT_EQ(Predict(*kept, 1.0, "a"), 1.0);

    std::unique_ptr<SkTreePMMLModel> onlyX = Read(Document(kX, ""));
    ASSERT_NE(onlyX, nullptr);
    EXPECT_EQ(Predict(*onlyX, missing, "a"), 2.0);
    EXPECT_EQ(Predict(*onlyX, 1.0, ""), -1.0);
}

// A replacement of a numeric field must be a number.
TEST_F(MissingValueReplacement, ATextReplacementOfANumberIsRefused) {
    std::unique_ptr<SkTreePMMLModel> model;
    EXPECT_EQ(thrown::Outcome([&] { model = Read(Document(R"( missingValueReplacement="three")", kC)); }),
              "E260151(three;double)");
    EXPECT_EQ(model, nullptr);
}

} // namespace missing_value_replacement_test

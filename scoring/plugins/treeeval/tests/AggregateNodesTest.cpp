// A tree document with missingValueStrategy "aggregateNodes" read through the model factory:
// where a missing value leaves the walk undecided, the class probabilities are the record
// counts summed over every leaf the record can still reach, divided by their total, and the
// confidence is the chosen class's. Expected values by hand from the leaves' counts.
#include "FactoryFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/StringValue.h"
#include "treeeval/TreeClsResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aggregate_nodes_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using AggregateNodes = FactoryReading;

// The document's leaves and their counts (A, B, C), and the Output fields P_B and P_C:
//   x <= 5, c = a: "11" (5, 1, 0);  x <= 5, c = b: "12" (1, 2, 1);  x > 5: "2" (1, 3, 6).

struct Case {
    const char* name;
    const char* x;  // "" missing
    const char* c;  // "" missing
    const char* prediction;
    double p[3];  // A, B, C
};

// - x, c missing: leaves 11, 12 and 2: A 7, B 6, C 7 of 20; the tie A and C goes to A, the
//   first listed.
// - x missing, c a: leaves 11 and 2: A 6, B 4, C 6 of 16: A (tie, first listed).
// - x 3, c missing: leaves 11 and 12: A 6, B 3, C 1 of 10.
// - x missing, c b: leaves 12 and 2: A 2, B 5, C 7 of 14: C.
const Case kCases[] = {
    {"both missing", "", "", "A", {7.0 / 20, 6.0 / 20, 7.0 / 20}},
    {"x missing", "", "a", "A", {6.0 / 16, 4.0 / 16, 6.0 / 16}},
    {"c missing", "3", "", "A", {6.0 / 10, 3.0 / 10, 1.0 / 10}},
    {"x missing, c b", "", "b", "C", {2.0 / 14, 5.0 / 14, 7.0 / 14}},
};

TEST_F(AggregateNodes, ClassProbabilitiesAreTheReachedLeavesCounts) {
    std::unique_ptr<SkTreePMMLModel> model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/tree_aggregate_nodes.xml"));
    ASSERT_NE(model, nullptr);
    const char* const classes[] = {"A", "B", "C"};
    ScoreResult* result = nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CaseRecord record;
        if (*c.x != 0) record.Add("x", new NumericValue(std::stod(c.x)));
        if (*c.c != 0) record.Add("c", new StringValue(c.c));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetString(), c.prediction);
        const auto& pairs = static_cast<const TreeClsResult*>(result)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 3u);
        double largest = 0.0;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(pairs[k].first->GetString(), classes[k]);
            EXPECT_NEAR(pairs[k].second, c.p[k], 1e-15) << classes[k];
            largest = std::max(largest, c.p[k]);
        }
        EXPECT_NEAR(result->GetConfidence(), largest, 1e-15);
        const auto* fields = dynamic_cast<const ScoreResultField*>(result);
        ASSERT_NE(fields, nullptr);
        ASSERT_NE(fields->GetResultValue("P_B"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("P_B")->GetDouble(), c.p[1], 1e-15);
        EXPECT_NEAR(fields->GetResultValue("P_C")->GetDouble(), c.p[2], 1e-15);
    }
    delete result;
}

} // namespace aggregate_nodes_test

// Once the first record has been scored, scoring later records into the same result allocates
// nothing: regression and classification documents (string and numeric categories, derived
// fields). This file holds the test binary's counting allocation
// functions.
#include "CountingOperatorNew.h"

#include "RegEvalDocuments.h"

#include "pmmlcore/ScoreResultField.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace scoring_alloc_test {

using namespace regevaltest;

// Scores one record to let the model and result set themselves up, changes the record's values,
// then counts allocations during a second scoring into the same result. A separate test first
// shows that the counter reacts at all, since a count of 0 would otherwise prove nothing.
std::string ReadDocument(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/documents/") + name + ".xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RegScoringAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(RegScoringAlloc, LaterRecordsAllocateNothing) {
    for (const char* name : {"lm", "poisson", "binomial_probit", "multinom", "polr_cloglog", "multinom_numeric"}) {
        SCOPED_TRACE(name);
        auto model = Build(ReadDocument(name));
        // This document's factor f is numeric, so the record needs a number there. 1000002 and
        // 1000003 both print as 1e+06 in six digits.
        const bool numericFactor = std::string(name) == "multinom_numeric";
        auto record = numericFactor ? Record({Num("x1", 0.3), Num("x2", 1.1), Num("f", 1000002.0)})
                                    : Record({Num("x1", 0.3), Num("x2", 1.1), Text("f", "b")});
        OwnedResult owned;
        ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
        // Taken now because the next call writes into the same result.
        const double first = owned.result->GetPrediction()->GetDouble() + owned.result->GetConfidence();
        // The values change before the counter is armed, so whatever SetValue allocates is not
        // counted.
        ASSERT_TRUE(record->SetValue("x1", -1.7));
        ASSERT_TRUE(record->SetValue("x2", 0.2));
        if (numericFactor) {
            ASSERT_TRUE(record->SetValue("f", 1000003.0));
        } else {
            ASSERT_TRUE(record->SetValue("f", std::string("c")));
        }
        AllocationCounting::ArmedCounter counter;
        // The status is kept and checked after the count is read, so that the checks cannot add to
        // it.
        const AkScore::AkStatus status = model->GetScore(record.get(), owned.result, false);
        EXPECT_EQ(counter.Count(), 0);
        EXPECT_TRUE(status.IsOK());
        // A changed answer proves the second call really scored the new values.
        EXPECT_NE(owned.result->GetPrediction()->GetDouble() + owned.result->GetConfidence(), first);
    }
}

TEST(RegScoringAlloc, DerivedFieldsAllocateNothingLater) {
    const std::string derived = "<TransformationDictionary><DerivedField name=\"x2\" optype=\"continuous\" "
                                "dataType=\"double\"><Apply function=\"*\"><FieldRef field=\"x\"/><Constant>2</Constant>"
                                "</Apply></DerivedField></TransformationDictionary>\n";
    // The dictionary goes in through the argument after the version, which is why "4.1" is spelled
    // out.
    auto model = Build(Document(Continuous("x") + Continuous("y"), "functionName=\"regression\" targetFieldName=\"y\"",
                                Schema({"x"}, "y") + "<RegressionTable intercept=\"1\"><NumericPredictor name=\"x2\" "
                                                     "coefficient=\"3\"/></RegressionTable>",
                                "4.1", derived));
    auto record = Record({Num("x", 1.0)});
    OwnedResult owned;
    ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
    ASSERT_TRUE(record->SetValue("x", 2.0));
    AllocationCounting::ArmedCounter counter;
    ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
    EXPECT_EQ(counter.Count(), 0);
    // x = 2 gives x2 = 4 and 1 + 3 * 4 = 13; a stale x2 from the first record would give 7.
    EXPECT_EQ(owned.result->GetPrediction()->GetDouble(), 13.0);
}

}  // namespace scoring_alloc_test

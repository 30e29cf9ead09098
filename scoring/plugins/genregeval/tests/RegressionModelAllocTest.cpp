// Reading a record's predictors, checking them, substituting and forming design values allocate
// nothing once the first record has been read. This file holds the test binary's counting
// allocation functions.
#include "CountingOperatorNew.h"
#include "TestRegressionModel.h"

#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace regression_model_alloc_test {

using namespace AkVelmoraScore_820;

// This guards the next test: a count of zero there means something only if the counter does notice
// an allocation.
TEST(RegressionModelAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(RegressionModelAlloc, LaterRecordsAllocateNothing) {
    constexpr double kSysmis = NumericValue::gSysmisValue;
    TestRegressionModel model;
    auto* data = new BaseDictionary();
    data->AddVar("x1", new DictVar("x1", ScoreDictVar::kNUMERIC_VAR));
    auto* x2 = new DictVar("x2", ScoreDictVar::kNUMERIC_VAR);
    auto* stats = new VarStats(0.0, 10.0, 4.0, 1.0);
    const NumericValue replacement(5.0);
    stats->SetMissingReplacement(&replacement);
    x2->SetVarStats(stats);
    data->AddVar("x2", x2);
    model.SetScoreDictionary(data);
    for (const char* name : {"x1", "x2"}) {
        model.AddPredictor(name);
        model.SetVarRole(name, ScoreModel::kRoleCovariate);
    }
    for (const char* p : {"p0", "p1", "p2"}) model.AddParameter(p, "");
    ASSERT_TRUE(model.Setup());
    for (int j = 0; j < 3; ++j) model.GetParamTable()->SetCell("placeholder", "p" + std::to_string(j), ParamTableCell(1.0, 1));
    // Rows are parameters, columns are x1 and x2, and each entry is an exponent, with the
    // system-missing value where the predictor takes no part. The design values are thus 1 for p0,
    // x1^2.5 for p1 and x2 for p2.
    model.GetNumericPPMatrix() = {{kSysmis, kSysmis}, {2.5, kSysmis}, {kSysmis, 1.0}};
    model.FinishSetup();

    CaseRecord first;
    first.Add("x1", new NumericValue(2.0));
    // x2 is missing in both records, so each pass goes through the substitution by 5.0.
    first.Add("x2", new NumericValue(kSysmis));
    CaseRecord later;
    later.Add("x1", new NumericValue(3.0));
    later.Add("x2", new NumericValue(kSysmis));
    TestRegResult result;
    result.SetPrediction(new NumericValue(1.0));

    // Both ways of reading run in each pass. The sum is formed between them, so it reflects the
    // cached reading. The checks in here also run while the counter is armed, so they must not
    // allocate when they pass.
    auto score = [&](const CaseRecord& record) {
        bool predictionMissing = false;
        EXPECT_TRUE(model.ReadPredictorsCached(&record, false, TestRegressionModel::DerivedSource::kDerivedRecord, true,
                                               predictionMissing).IsOK());
        double eta = 0.0;
        for (int j = 0; j < 3; ++j) eta += model.DesignValue(j, 1.0, TestRegressionModel::DesignRule::kMultinomial);
        EXPECT_TRUE(model.ReadPredictorsByVarIndex(&record, false, TestRegressionModel::SubstituteSource::kReplacementOnly,
                                                   predictionMissing).IsOK());
        TestRegressionModel::WriteMissingPrediction(&result, false, false);
        return eta;
    };
    // The later record adds x1 and x2 in the same order, so positions taken from the first one fit
    // it too.
    model.SetUpDictVarIndex(&first, false);
    // The first pass runs before the counter is armed, so it may allocate. Its sum is 1 + 2^2.5 +
    // 5, about 11.66.
    EXPECT_DOUBLE_EQ(score(first), 1.0 + std::pow(2.0, 2.5) + 5.0);
    AllocationCounting::ArmedCounter counter;
    const double eta = score(later);
    // The count is read before the sum is compared. The sum, about 21.59, differs from the first,
    // which shows that the new x1 was really read and not left over.
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_DOUBLE_EQ(eta, 1.0 + std::pow(3.0, 2.5) + 5.0);
}

}  // namespace regression_model_alloc_test

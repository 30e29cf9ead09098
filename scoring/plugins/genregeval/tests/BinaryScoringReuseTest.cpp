// Scoring a binary-target generalized linear model into one reused result: the category keys
// and their numbers are made once, so later records allocate nothing and both categories
// (also ones whose six-digit texts coincide) keep their own probabilities and predictions; a
// result whose pair values are changed in place is matched by the new values.
#include "ArmedAllocationCounter.h"

#include "genregeval/GZLRModel.h"
#include "genregeval/MLRResult.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace binary_scoring_reuse_test {

using namespace AkVelmoraScore_820;

// A logit model with eta = x and a binary target of the given two labelled numbers.
std::unique_ptr<GZLRModel> LogitModel(double first, double second) {
    auto model = std::make_unique<GZLRModel>();
    auto* data = new BaseDictionary();
    auto* y = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    y->AddScoreValueLabel(new NumericValue(first), "first");
    y->AddScoreValueLabel(new NumericValue(second), "second");
    data->AddVar("y", y);
    data->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("y"));
    model->SetBinaryTarget(true);
    model->SetLinkFunction(GZLRModel::kLogit);
    model->AddPredictor("x");
    model->SetVarRole("x", ScoreModel::kRoleCovariate);
    model->AddParameter("p1", "x");
    EXPECT_TRUE(model->Setup());
    model->GetParamTable()->GetCell(0, 0)->SetBeta(1.0);
    model->GetPPCMatrix()->SetCell("p1", "x", new NumericValue(1.0));
    model->FinishSetup();
    return model;
}

std::unique_ptr<CaseRecord> Record(double x) {
    auto record = std::make_unique<CaseRecord>();
    record->Add("x", new NumericValue(x));
    return record;
}

TEST(BinaryScoringReuse, CategoriesWithTheSameShortTextKeepTheirOwnProbabilities) {
    // 1000001 and 1000002 both print as 1e+06 with six digits.
    auto model = LogitModel(1000001.0, 1000002.0);
    ScoreResult* result = nullptr;
    auto up = Record(2.0);
    auto down = Record(-3.0);
    struct Step {
        const CaseRecord* record;
        double probability;
        double predicted;
    };
    const double pUp = std::exp(2.0) / (1.0 + std::exp(2.0));
    const double pDown = std::exp(-3.0) / (1.0 + std::exp(-3.0));
    const Step steps[] = {{up.get(), pUp, 1000001.0}, {down.get(), pDown, 1000002.0}, {up.get(), pUp, 1000001.0}};
    for (const Step& s : steps) {
        ASSERT_TRUE(model->GetScore(s.record, result, false).IsOK());
        auto* mlr = static_cast<MLRResult*>(result);
        ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
        EXPECT_EQ(mlr->GetAllValuePercent()[0].second, s.probability);
        EXPECT_EQ(mlr->GetAllValuePercent()[1].second, 1.0 - s.probability);
        EXPECT_EQ(mlr->GetPrediction()->GetDouble(), s.predicted);
    }
    delete result;
}

TEST(BinaryScoringReuse, LaterRecordsAllocateNothing) {
    auto model = LogitModel(1.0, 0.0);
    ScoreResult* result = nullptr;
    auto up = Record(0.5);
    auto down = Record(-0.5);
    ASSERT_TRUE(model->GetScore(up.get(), result, false).IsOK());
    ASSERT_TRUE(model->GetScore(down.get(), result, false).IsOK());
    long allocations = 0;
    bool ok = false;
    {
        AllocationCounting::ArmedCounter counter;
        ok = model->GetScore(up.get(), result, false).IsOK() && model->GetScore(down.get(), result, false).IsOK() &&
             model->GetScore(up.get(), result, false).IsOK();
        allocations = counter.Count();
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1.0);
    delete result;
}

TEST(BinaryScoringReuse, PairValuesChangedInPlaceAreMatchedByTheirNewKeys) {
    MLRResult result(nullptr);
    ASSERT_TRUE(result.AddValuePercent(new NumericValue(1.0), 0.25));
    ASSERT_TRUE(result.AddValuePercent(new StringValue("b"), 0.75));
    EXPECT_TRUE(result.SetPercent("1", 0.5));
    EXPECT_EQ(result.GetAllValuePercent()[0].second, 0.5);
    // The first pair's value becomes 1000001: its key follows.
    static_cast<NumericValue*>(result.GetAllValuePercent()[0].first)->SetDoubleValue(1000001.0);
    EXPECT_FALSE(result.SetPercent("1", 0.1));
    EXPECT_TRUE(result.SetPercent("1000001", 0.125));
    EXPECT_EQ(result.GetAllValuePercent()[0].second, 0.125);
    EXPECT_TRUE(result.SetPercent("b", 0.875));
    EXPECT_EQ(result.GetAllValuePercent()[1].second, 0.875);

    // A copy carries the keys along with the values.
    MLRResult copy(result);
    EXPECT_TRUE(copy.SetPercent("1000001", 0.3));
    EXPECT_EQ(copy.GetAllValuePercent()[0].second, 0.3);
    EXPECT_EQ(result.GetAllValuePercent()[0].second, 0.125);

    // A prediction set as a number is overwritten in place by the number given with the key.
    result.SetPrediction(new NumericValue(0.0));
    const ScoreValue* held = result.GetPrediction();
    result.SetPredictedCategory("1000001", 1000001.0, false);
    EXPECT_EQ(result.GetPrediction(), held);
    EXPECT_EQ(held->GetDouble(), 1000001.0);
    result.SetPredictedCategory("2.5", false);
    EXPECT_EQ(held->GetDouble(), 2.5);
}

}  // namespace binary_scoring_reuse_test

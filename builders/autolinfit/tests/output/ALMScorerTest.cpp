/*
 * Checks the prediction, residual, studentized residual, leverage and Cook's distance that a
 * scorer computes for one record at a time. The first test compares them with stored reference
 * values for mtcars, with and without regression weights. The others use designs small enough to
 * work out by hand and cover missing values, leverage 1, perfect fits, refused coefficients and
 * incomplete set-up. Records are built from plain vectors, and the five results are flattened into
 * a vector in a fixed order that the expected values share. A scorer needs its design,
 * coefficients and, for the diagnostics, the G matrix and mean square error before it scores.
 */
#include "ALMMtcarsFixture.h"

#include "autolinfit/output/ALMScorer.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace alm_scorer_test {

using ALMSCORE_NAMESPACE_820::ALMScorer;
using ALMSCORE_NAMESPACE_820::ALMScoreStats;
using AkCommon_820::AkMV;
using AkCommon_820::Record;
namespace S = AkALM_820::ALMStatus;

constexpr double kMiss = AkMV::kMissing;

// The record is exactly as long as the vector, which lets a case pass a record that is too short
// simply by leaving off its last value.
Record MakeRecord(const std::vector<double>& values) {
    Record record(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) record[static_cast<int>(i)] = values[i];
    return record;
}

// The order here is the contract for the want vectors and for the names printed in ExpectOutputs;
// changing one means changing all.
std::vector<double> Outputs(const ALMScoreStats& s) {
    return {s.GetPredictedValue(), s.GetResidual(), s.GetStudentizedResidual(), s.GetLeverageValue(),
            s.GetCooksDistance()};
}

void ExpectOutputs(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    const char* names[] = {"predicted", "residual", "studentized", "leverage", "Cook's"};
    for (size_t k = 0; k < want.size(); ++k) {
        // Missing and infinite values are compared exactly. With an infinite expectation the
        // tolerance below would be infinite too and would let any finite result pass.
        if (AkMV::IsMissing(want[k]) || std::isinf(want[k]))
            EXPECT_EQ(got[k], want[k]) << names[k];
        else
            EXPECT_NEAR(got[k], want[k], tol * (1.0 + std::fabs(want[k]))) << names[k];
    }
}

TEST(ALMScorerTest, AgreesWithRsLinearModelOnMtcars) {
    const AkXML_820::AkVarList vars = almtest::ScoringMtcarsVarList();
    const std::vector<std::vector<double>> rows = almtest::ScoringMtcarsRows(vars);
    ASSERT_EQ(rows.size(), 32u);
    // The fit number selects both the scorer and the reference table, so the two have to be
    // fetched with the same value.
    for (int fit : {0, 1}) {
        SCOPED_TRACE(fit == 0 ? "unweighted" : "regression weights carb");
        const std::unique_ptr<ALMScorer> scorer = almtest::MtcarsScorer(fit);
        const std::vector<std::vector<double>> want = almtest::ReadMtcarsScores(fit);
        ASSERT_EQ(want.size(), rows.size());
        ALMScoreStats stats;
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(scorer->Score(MakeRecord(rows[i]), stats).IsOK());
            ExpectOutputs(Outputs(stats), want[i], 1e-10);
        }
    }
}

// Record layout: 0 y, 1 x, 2 a (levels 0, 1), 3 regression weight. Parameters: intercept, a = 0,
// a = 1 (redundant), x; beta (1, 2, 0, 3); G = diag(0.25, 0.5, 0, 0.01); p = 3.
// The scorer owns the design and G.
std::unique_ptr<ALMScorer> SmallScorer() {
    auto* design = new ReVero_820::AkLiteDesignMatrix({2}, {2}, {1});
    design->SetDepVar(0);
    ReVero_820::AkRegrParameter a0, a1, x;
    a0.AddFactor(2, 0, 0);
    a1.AddFactor(2, 1, 0);
    x.AddCovariate(1, 1);
    // The order of adding fixes the parameter index, and both beta and the diagonal of G rely on
    // it. The default-constructed parameter is the intercept. EXPECT is used since ASSERT cannot
    // appear in a function that returns a value.
    for (const ReVero_820::AkRegrParameter& p : {ReVero_820::AkRegrParameter(), a0, a1, x})
        EXPECT_TRUE(design->AddRegrParameter(p));
    auto scorer = std::make_unique<ALMScorer>(design, true, true);
    // The 3 is p, the count of non-redundant parameters, which is less than the four coefficients
    // because a = 1 is redundant. It is the divisor in Cook's distance.
    EXPECT_TRUE(scorer->SetEstimatedParameters({1.0, 2.0, 0.0, 3.0}, 3));
    auto* g = new ReVero_820::AkSymMatrix(4, true);
    const double diag[] = {0.25, 0.5, 0.0, 0.01};
    for (int i = 0; i < 4; ++i) g->SetElem(i, i, diag[i]);
    scorer->SetGMatrix(g);
    scorer->SetRegWeightVar(3);
    scorer->SetIfComputeCooksDist(true);
    return scorer;
}

TEST(ALMScorerTest, EdgeCases) {
    // The want values follow the order of Outputs, and mse and tolerance are set on a new scorer
    // for every case.
    struct Case {
        const char* name;
        std::vector<double> record;
        double mse;
        double tolerance;
        long code;  // 0 for OK
        std::vector<double> want;
    };
    // x = (1, 1, 0, 2) gives prediction 9 and x'Gx = 0.79; x = (1, 0, 1, 0) gives 1 and 0.25.
    const double h = 0.79;
    // For {10, 2, 0, 1} the prediction is 1 + 2 + 3*2 = 9 and the leverage 0.25 + 0.5 + 4*0.01 =
    // 0.79. Leverage is multiplied by the regression weight, so {5, 0, 1, 4} gives 4*0.25 = 1,
    // where 1 - h is 0 and the usual formulas would divide by zero. A missing target takes
    // precedence over the rule that gives Cook's distance 0 at MSE 0. The perfect-fit rule blanks
    // only the studentized residual; Cook's distance is still computed.
    const Case cases[] = {
        {"ordinary record", {10, 2, 0, 1}, 4.0, 1e-10, 0,
         {9, 1, 1 / (std::sqrt(1 - h) * 2), h, h / (3 * 4 * (1 - h) * (1 - h))}},
        {"leverage 1 with MSE > 0: Cook's distance missing", {5, 0, 1, 4}, 4.0, 1e-10, 0,
         {1, 4, kMiss, 1, kMiss}},
        {"leverage 1 with MSE 0: Cook's distance 0", {5, 0, 1, 4}, 0.0, 1e-10, 0, {1, 4, kMiss, 1, 0}},
        {"perfect fit: studentized residual missing", {10, 2, 0, 1}, 1e-9, 1e-6, 0,
         {9, 1, kMiss, h, h / (3 * 1e-9 * (1 - h) * (1 - h))}},
        {"MSE below 1e-8 but not below the tolerance is no perfect fit", {10, 2, 0, 1}, 1e-9, 1e-12, 0,
         {9, 1, 1 / (std::sqrt(1 - h) * std::sqrt(1e-9)), h, h / (3 * 1e-9 * (1 - h) * (1 - h))}},
        {"regression weight 0", {10, 2, 0, 0}, 4.0, 1e-10, 0, {9, 1, 0, 0, 0}},
        {"missing target: residual-based outputs missing", {kMiss, 2, 0, 1}, 4.0, 1e-10, 0,
         {9, kMiss, kMiss, h, kMiss}},
        {"missing target with leverage 1 and MSE 0", {kMiss, 0, 1, 4}, 0.0, 1e-10, 0,
         {1, kMiss, kMiss, 1, kMiss}},
        {"missing covariate", {10, kMiss, 0, 1}, 4.0, 1e-10, S::kUnscorableRecord,
         {kMiss, kMiss, kMiss, kMiss, kMiss}},
        {"unknown factor level", {10, 2, 5, 1}, 4.0, 1e-10, S::kUnscorableRecord,
         {kMiss, kMiss, kMiss, kMiss, kMiss}},
        {"missing factor value", {10, 2, kMiss, 1}, 4.0, 1e-10, S::kUnscorableRecord,
         {kMiss, kMiss, kMiss, kMiss, kMiss}},
        {"missing regression weight: no diagnostics", {10, 2, 0, kMiss}, 4.0, 1e-10, 0,
         {9, 1, kMiss, kMiss, kMiss}},
        {"short record", {10, 2, 0}, 4.0, 1e-10, S::kShortRecord, {kMiss, kMiss, kMiss, kMiss, kMiss}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ALMScorer> scorer = SmallScorer();
        scorer->SetMeanSquareError(c.mse);
        scorer->SetToleranceForSSE(c.tolerance);
        ALMScoreStats stats;
        // An unscorable record does not write to stats, so the missing values expected in those
        // cases come from this reset.
        stats.Reset();
        const AkCommon_820::AkStatus status = scorer->Score(MakeRecord(c.record), stats);
        EXPECT_EQ(status.GetErrorCode(), c.code);
        // An unscorable record is only a warning, so a run over many records can go on, whereas a
        // short record is an error.
        EXPECT_EQ(status.IsWarning(), c.code == S::kUnscorableRecord);
        EXPECT_EQ(status.IsError(), c.code == S::kShortRecord);
        ExpectOutputs(Outputs(stats), c.want, 1e-14);
    }
}

// The warning leaves stats untouched, so a caller that reuses one object has to look at the
// status, or reset first, to avoid taking the previous record's results for the current ones.
TEST(ALMScorerTest, UnscorableRecordLeavesEarlierResultsInPlace) {
    std::unique_ptr<ALMScorer> scorer = SmallScorer();
    scorer->SetMeanSquareError(4.0);
    ALMScoreStats stats;
    ASSERT_TRUE(scorer->Score(MakeRecord({10, 2, 0, 1}), stats).IsOK());
    const std::vector<double> before = Outputs(stats);
    EXPECT_TRUE(scorer->Score(MakeRecord({10, kMiss, 0, 1}), stats).IsWarning());
    EXPECT_TRUE(scorer->Score(MakeRecord({10, 2, 7, 1}), stats).IsWarning());
    EXPECT_EQ(Outputs(stats), before);
}

// The design has four parameters, so three, five and no coefficients are all refused. A refusal
// has to leave both the earlier coefficients and p as they were.
TEST(ALMScorerTest, SetEstimatedParametersWantsOneCoefficientPerParameter) {
    std::unique_ptr<ALMScorer> scorer = SmallScorer();
    const std::vector<double> kept = scorer->GetEstimatedParameters();
    EXPECT_FALSE(scorer->SetEstimatedParameters({1.0, 2.0, 3.0}, 2));
    EXPECT_FALSE(scorer->SetEstimatedParameters({1.0, 2.0, 3.0, 4.0, 5.0}, 4));
    EXPECT_FALSE(scorer->SetEstimatedParameters({}, 0));
    EXPECT_EQ(scorer->GetEstimatedParameters(), kept);
    EXPECT_EQ(scorer->GetNParameters(), 3);
}

// The line design with coefficients (1, 0.5) predicts 1 + 0.5*2 = 2 for the record {3, 2}, leaving
// a residual of 1. Without G the call ends in an error, but these two values are already stored by
// then.
TEST(ALMScorerTest, ScoringBeforeCoefficientsOrWithoutGAnswersAnError) {
    ALMScorer scorer(almtest::NewLineDesign(), true, true);
    ALMScoreStats stats;
    EXPECT_EQ(scorer.Score(MakeRecord({1, 2}), stats).GetErrorCode(), S::kModelNotBuilt);
    EXPECT_TRUE(AkMV::IsMissing(stats.GetPredictedValue()));

    ASSERT_TRUE(scorer.SetEstimatedParameters({1.0, 0.5}, 2));
    scorer.SetMeanSquareError(1.0);
    const AkCommon_820::AkStatus status = scorer.Score(MakeRecord({3, 2}), stats);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
    EXPECT_EQ(stats.GetPredictedValue(), 2.0);
    EXPECT_EQ(stats.GetResidual(), 1.0);
    EXPECT_TRUE(AkMV::IsMissing(stats.GetLeverageValue()));
    EXPECT_TRUE(AkMV::IsMissing(stats.GetCooksDistance()));

    // Without diagnostics the prediction and the residual are all there is.
    scorer.SetIfComputeCooksDist(false);
    // Clearing the values of the failed call makes sure that the residual checked below was
    // computed by this one.
    stats.Reset();
    EXPECT_TRUE(scorer.Score(MakeRecord({3, 2}), stats).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(stats.GetLeverageValue()));
    EXPECT_EQ(stats.GetResidual(), 1.0);
}

}  // namespace alm_scorer_test

// Fits whose likelihood or covariance of the estimates cannot be computed end in an error that
// says why, and leave no model to write: too few records for the fixed and covariance
// parameters, or a response without variance. sleepstudy's Reaction ~ 1 + Days with
// (1 + Days | Subject) UN and the scaled-identity residual has 2 fixed and 4 covariance
// parameters.
//
// Reference: lme4's lmer refuses the first three data sets below ("grouping factors must have
// > 1 sampled level"); on the constant response it reports a singular fit whose deviance,
// -11636.9, is an artefact of the zero residual variance.
#include "AlgorithmFixture.h"
#include "DerivFixture.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace glmm_degenerate_fit_test {

namespace Status = AkGLMM_800::GLMMStatus;
using Rows = std::vector<std::vector<double>>;

struct Case {
    std::string label;
    Rows rows;
    long code;
    long records;     // datum 0
    long parameters;  // datum 1 of 230120: non-redundant fixed parameters + covariance parameters
};

std::vector<Case> Cases(const Rows& all) {
    Rows constant = all;
    for (std::vector<double>& r : constant) r[0] = 250.0;
    Rows rounded = all;  // 250.3 is not a binary fraction: the fit's sums leave rounding noise
    for (std::vector<double>& r : rounded) r[0] = 250.3;
    return {
        // one record: Days is redundant beside the intercept, 1 + 4 parameters
        {"one record", {all[0]}, Status::kTooFewRecordsForCovariance, 1, 5},
        // two records (Days 0 and 1): 2 + 4 parameters
        {"two records", {all[0], all[1]}, Status::kTooFewRecordsForCovariance, 2, 6},
        {"180 identical records", Rows(180, all[0]), Status::kResponseWithoutVariance, 180, 0},
        {"constant response 250", constant, Status::kResponseWithoutVariance, 180, 0},
        {"constant response 250.3", rounded, Status::kResponseWithoutVariance, 180, 0},
    };
}

TEST(GLMMDegenerateFit, ErrorSaysWhyAndNoDocumentIsWritten) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    for (const Case& d : Cases(c.rows)) {
        SCOPED_TRACE(d.label);
        algotest::AlgoRun run;
        algotest::RunAlgorithm(run, c.settings, d.rows, c.nCats);
        ASSERT_TRUE(run.algorithm);
        EXPECT_TRUE(run.status.IsError());
        EXPECT_EQ(run.status.GetErrorCode(), d.code);
        EXPECT_EQ(run.status.GetDiscreteDatum(0), d.records);
        if (d.code == Status::kTooFewRecordsForCovariance) {
            EXPECT_EQ(run.status.GetDiscreteDatum(1), d.parameters);
        }
        EXPECT_FALSE(run.algorithm->IsModelBuilt());
        EXPECT_EQ(run.algorithm->GetOutputStats(), nullptr);
        std::ostringstream pmml;
        std::ostringstream tabrix;
        EXPECT_TRUE(run.algorithm->ExportModel(pmml, nullptr).IsError());
        EXPECT_TRUE(run.algorithm->ExportTabrix(tabrix).IsError());
        EXPECT_TRUE(pmml.str().empty());
        EXPECT_TRUE(tabrix.str().empty());
    }
}

// The same settings on the full data fit: the checks leave a sound fit alone (lmer's REML
// criterion 1743.6).
TEST(GLMMDegenerateFit, SoundFitIsKept) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    algotest::AlgoRun run;
    algotest::RunAlgorithm(run, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(run.algorithm);
    EXPECT_FALSE(run.status.IsError()) << run.status.GetErrorCode();
    EXPECT_TRUE(run.algorithm->IsModelBuilt());
}

}  // namespace glmm_degenerate_fit_test

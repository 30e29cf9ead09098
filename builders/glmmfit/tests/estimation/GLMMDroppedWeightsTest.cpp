// Records whose frequency or regression weight is zero, negative, missing, NaN or infinite are
// dropped from a mixed fit and counted: warning 230122 in the host's list with the count as
// datum 0, the way the library reports the records it skips. The fit is the fit of the other
// records, bit for bit. Orthodont with frequency weights (column 4) and regression weights
// (column 6), a random intercept and age by Subject (UN), the default residual block.
#include "AlgorithmFixture.h"
#include "DerivFixture.h"

#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace glmm_dropped_weights_test {

namespace Status = AkGLMM_800::GLMMStatus;
namespace C = GLMMConst_800;
using Rows = std::vector<std::vector<double>>;

constexpr int kFrequency = 4;
constexpr int kRegression = 6;

long DroppedCount(const algotest::AlgoRun& run, bool& found) {
    found = false;
    long count = -1;
    for (const AkCommon_820::AkStatus& w : run.algorithm->GetWarningMessages().GetWarnings(true)) {
        if (w.GetErrorCode() != Status::kRecordsDroppedForWeight) continue;
        EXPECT_FALSE(found) << "reported twice";
        found = true;
        EXPECT_TRUE(w.IsWarning());
        count = w.GetDiscreteDatum(0);
    }
    return count;
}

TEST(GLMMDroppedWeights, BadWeightsAreDroppedAndCounted) {
    derivtest::OrthodontOptions options;
    options.frequencyWeights = true;
    options.regressionWeights = true;
    const derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, options, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        std::size_t row;
        int column;
        double value;
    };
    const Bad bad[] = {
        {3, kFrequency, 0.0},   {10, kFrequency, -2.0},  {17, kFrequency, nan},
        {25, kFrequency, inf},  {33, kFrequency, AkCommon_820::AkMV::Missing()},
        {41, kRegression, 0.0}, {52, kRegression, -inf}, {60, kRegression, nan},
        {71, kRegression, -0.5},
    };
    Rows withBad = c.rows;
    Rows kept;
    for (const Bad& b : bad) withBad[b.row][b.column] = b.value;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        bool isBad = false;
        for (const Bad& b : bad) isBad = isBad || b.row == r;
        if (!isBad) kept.push_back(c.rows[r]);
    }

    algotest::AlgoRun dropped;
    algotest::AlgoRun clean;
    algotest::RunAlgorithm(dropped, c.settings, withBad, c.nCats);
    algotest::RunAlgorithm(clean, c.settings, kept, c.nCats);
    ASSERT_TRUE(dropped.algorithm && clean.algorithm);
    ASSERT_FALSE(dropped.status.IsError()) << dropped.status.GetErrorCode();
    ASSERT_FALSE(clean.status.IsError()) << clean.status.GetErrorCode();
    bool found = false;
    EXPECT_EQ(DroppedCount(dropped, found), 9);
    EXPECT_TRUE(found);
    DroppedCount(clean, found);
    EXPECT_FALSE(found);

    const AkGLMM_800::GLMMModelBuilder* a = dropped.algorithm->GetModelBuilder();
    const AkGLMM_800::GLMMModelBuilder* b = clean.algorithm->GetModelBuilder();
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->GetTheta(), b->GetTheta());
    EXPECT_EQ(a->GetBeta(), b->GetBeta());
}

// Without random or repeated blocks the library fits the model; the records it skips for their
// weights reach the host as the dropped-records warning with their count.
TEST(GLMMDroppedWeights, LibraryFitReportsTheSkippedCount) {
    derivtest::OrthodontOptions options;
    options.random = false;
    options.frequencyWeights = true;
    options.regressionWeights = true;
    const derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, options, {});
    ASSERT_TRUE(c.settings.GetRandomSpecs().empty());
    Rows rows = c.rows;
    rows[4][kFrequency] = 0.0;
    rows[9][kRegression] = std::numeric_limits<double>::quiet_NaN();
    rows[30][kFrequency] = -std::numeric_limits<double>::infinity();
    algotest::AlgoRun run;
    algotest::RunAlgorithm(run, c.settings, rows, c.nCats);
    ASSERT_TRUE(run.algorithm);
    ASSERT_FALSE(run.status.IsError()) << run.status.GetErrorCode();
    ASSERT_NE(run.algorithm->GetGZLAlgorithm(), nullptr);
    long count = -1;
    for (const AkCommon_820::AkStatus& w : run.algorithm->GetWarningMessages().GetWarnings(true)) {
        if (w.GetErrorCode() == Status::kRecordsDropped) count = w.GetDiscreteDatum(0);
    }
    EXPECT_EQ(count, 3);
}

}  // namespace glmm_dropped_weights_test

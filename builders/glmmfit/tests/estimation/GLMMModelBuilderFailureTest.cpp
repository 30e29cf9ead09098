// How a fit through the model builder fails, and which records it leaves out: a table of
// failures (records all invalid for the link, a cancel inside a derivative pass, a source that
// cannot restart, subjects whose records are not together), records that no pass may use, the
// frequency-weight rule of repeated blocks and the fixed scale.

#include "ModelBuilderFixture.h"
#include "OuterLoopFixture.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace glmm_model_builder_failure_test {

using namespace buildertest;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;
using Rows = std::vector<std::vector<double>>;

// Answers true from its (limit + 1)-th look on, and keeps answering true.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(long limit) : fLimit(limit) {}
    bool GetCancel() override { return Look(); }
    bool CheckCancel() const override { return Look(); }

private:
    bool Look() const { return ++fLooks > fLimit; }
    long fLimit;
    mutable long fLooks = 0;
};

TEST(GLMMModelBuilderFailure, RecordsAllInvalidForTheLogLinkNameTheLink) {
    // Counts of 0 everywhere: the log link has no value at the starting mean 0.
    Rows rows = looptest::PoissonRows();
    for (auto& r : rows) r[0] = 0.0;
    Fit f;
    RunFit(f, looptest::PoissonSettings(true), rows, {{2, 8}});
    ASSERT_TRUE(f.status.IsError());
    EXPECT_EQ(f.status.GetErrorCode(), S::kNoValidCasesForSpecifiedLinkFunction);
    const auto& params = f.warnings.GetParameters(f.status);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].ToString(), "LOG");
    EXPECT_FALSE(f.builder->IsModelBuilt());
}

// The first request of the optimizer reads the data twice (objective, then derivatives); a
// cancel raised half-way through the fourth pass of the fit, the derivative pass, ends it.
TEST(GLMMModelBuilderFailure, CancelInsideADerivativePass) {
    derivtest::Case c = derivtest::Sleepstudy({});
    const long perPass = static_cast<long>(c.rows.size());
    CancelAfter cancel(3 * perPass + perPass / 2);
    Fit f;
    f.cancel.SetCancelPtr(&cancel);
    RunFit(f, c.settings, c.rows, c.nCats);
    EXPECT_TRUE(f.status.IsError());
    EXPECT_EQ(f.status.GetErrorCode(), ReVero_820::AkLsqStatus::kCancelled);
    EXPECT_EQ(f.source->PassCount(), 4);
    EXPECT_FALSE(f.builder->IsModelBuilt());
}

TEST(GLMMModelBuilderFailure, FailureTable) {
    struct FailCase {
        std::string label;
        Rows rows;
        std::function<void(aktest::VectorRecordSource&)> prepare;
        long code;
    };
    derivtest::Case c = derivtest::Sleepstudy({});
    Rows split = c.rows;
    // The first record of subject 0 again after subject 5's records.
    split.insert(split.begin() + 60, split.front());
    split.erase(split.begin());
    const std::vector<FailCase> cases = {
        {"source cannot restart", c.rows, [](aktest::VectorRecordSource& s) { s.FailNewPassWith(5); },
         ReVero_820::AkLsqStatus::kNoValidRecord},
        {"subject records not together", split, nullptr, S::kRecordsNotGrouped},
    };
    for (const FailCase& fc : cases) {
        Fit f;
        RunFit(f, c.settings, fc.rows, c.nCats, fc.prepare);
        EXPECT_TRUE(f.status.IsError()) << fc.label;
        EXPECT_EQ(f.status.GetErrorCode(), fc.code) << fc.label;
        EXPECT_FALSE(f.builder->IsModelBuilt()) << fc.label;
    }
}

// sleepstudy with a regression weight (column 3, all 1) and an offset (column 4, all 0): records
// with a zero weight, a missing covariate or a missing offset put among the subjects' records
// leave every pass, so the fit is that of the data without them.
TEST(GLMMModelBuilderFailure, UnusableRecordsAreSkippedInEveryPass) {
    derivtest::Case c = derivtest::Sleepstudy({});
    GLMMSettings s = c.settings;
    ASSERT_TRUE(s.SetRegrWeightVar(3));
    ASSERT_TRUE(s.SetOffset(4));
    s.SetThetaEstType(C::THETA_REPL);
    Rows clean;
    for (const auto& r : c.rows) clean.push_back({r[0], r[1], r[2], 1.0, 0.0});
    const double missing = AkCommon_820::AkMV::Missing();
    Rows noisy = clean;
    // Inside subject 3 (rows 30 .. 39) and at the end of subject 17.
    noisy.insert(noisy.begin() + 35, std::vector<double>{400.0, 4.0, 3.0, 0.0, 0.0});
    noisy.insert(noisy.begin() + 32, std::vector<double>{250.0, missing, 3.0, 1.0, 0.0});
    noisy.push_back({900.0, 9.0, 17.0, 1.0, missing});

    Fit a, b;
    RunFit(a, s, clean, c.nCats);
    RunFit(b, s, noisy, c.nCats);
    ASSERT_TRUE(a.status.IsOK()) << a.status.GetErrorCode();
    ASSERT_TRUE(b.status.IsOK()) << b.status.GetErrorCode();
    ASSERT_EQ(a.builder->GetTheta().size(), b.builder->GetTheta().size());
    for (std::size_t k = 0; k < a.builder->GetTheta().size(); ++k)
        EXPECT_NEAR(b.builder->GetTheta()[k], a.builder->GetTheta()[k], 1e-12 * std::fabs(a.builder->GetTheta()[k]))
            << "theta " << k;
    ASSERT_EQ(a.builder->GetBeta().size(), b.builder->GetBeta().size());
    for (std::size_t k = 0; k < a.builder->GetBeta().size(); ++k)
        EXPECT_NEAR(b.builder->GetBeta()[k], a.builder->GetBeta()[k], 1e-12 * std::fabs(a.builder->GetBeta()[k]))
            << "beta " << k;
    EXPECT_NEAR(b.builder->GetAccumStats()->GetObjective(), a.builder->GetAccumStats()->GetObjective(),
                1e-12 * std::fabs(a.builder->GetAccumStats()->GetObjective()));
    EXPECT_EQ(b.builder->GetDesignMatrix()->GetFactorTables()->GetSampleSize(), 180.0);
}

// Orthodont with frequency weights 1 to 3 and a repeated block over the age within subject:
// duplicated repeated levels are only meaningful for the scaled identity.
TEST(GLMMModelBuilderFailure, FrequencyWeightsAboveOneNeedAnIdentityRepeatedBlock) {
    for (C::CovarType type : {C::COVAR_UN, C::COVAR_CS, C::COVAR_ID}) {
        derivtest::Case c = derivtest::OrthodontAgeBySex(C::COVAR_DIAG, true, type, true, {});
        Fit f;
        RunFit(f, c.settings, c.rows, c.nCats);
        if (type == C::COVAR_ID) {
            EXPECT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
            EXPECT_TRUE(f.builder->IsModelBuilt());
        } else {
            EXPECT_EQ(f.status.GetErrorCode(), S::kDuplicatedRepeatedLevelForCaseWeight) << type;
            EXPECT_TRUE(f.status.IsError()) << type;
            // Stopped right after the factor-table pass.
            EXPECT_EQ(f.source->PassCount(), 1) << type;
        }
    }
}

// y = 1 + 2x exactly: the builder answers the loop's perfect-fit warning with the model not built,
// after the factor-table and cross-product passes only.
TEST(GLMMModelBuilderFailure, PerfectFitIsAnsweredUnbuilt) {
    Fit f;
    RunFit(f, PerfectFitSettings(), PerfectFitRows(), kPerfectFitNCats);
    EXPECT_TRUE(f.status.IsWarning());
    EXPECT_EQ(f.status.GetErrorCode(), S::kPerfectFit);
    EXPECT_EQ(f.builder->GetStatus(), f.status);
    EXPECT_FALSE(f.builder->IsModelBuilt());
    EXPECT_EQ(f.source->PassCount(), 2);
}

TEST(GLMMModelBuilderFailure, FixedScaleModelsHaveNoResidualParameter) {
    for (bool fixed : {true, false}) {
        Fit f;
        RunFit(f, looptest::PoissonSettings(fixed), looptest::PoissonRows(), {{2, 8}});
        ASSERT_FALSE(f.status.IsError()) << fixed << " " << f.status.GetErrorCode();
        EXPECT_EQ(f.builder->IsFixedScale(), fixed);
        EXPECT_EQ(f.builder->GetCovManager()->GetNTheta(), fixed ? 1 : 2);
        EXPECT_EQ(f.builder->GetCovManager()->GetNRepeatedCovParams(), fixed ? 0 : 1);
        EXPECT_EQ(f.builder->GetTheta().size(), fixed ? 1u : 2u);
    }
}

}  // namespace glmm_model_builder_failure_test

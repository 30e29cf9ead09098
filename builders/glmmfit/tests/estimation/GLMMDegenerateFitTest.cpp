// Fits whose likelihood or covariance of the estimates cannot be computed end in an error that
// says why, and leave no model to write: too few records for the fixed and covariance
// parameters, a response without variance, or a random block's subject with a single level.
// sleepstudy's Reaction ~ 1 + Days with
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

#include <algorithm>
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

// A random block whose subject has one level in the records: its variance cannot be told from
// the residual (lmer refuses it: "grouping factors must have > 1 sampled level"). The fit is
// refused with 230123, which counts the records (datum 0) and names the block (datum 1) and its
// subject field (the code's text parameter), and leaves no model; with two subjects it fits.
// The first subject's 10 records, with the random intercept and slope alone and with the
// repeated block over Days by the same subject (the subject then a super-subject).
namespace onesubject {

Rows SubjectsRows(const Rows& all, int subjects) {
    Rows kept;
    std::vector<double> seen;
    for (const std::vector<double>& r : all) {
        if (std::find(seen.begin(), seen.end(), r[2]) == seen.end()) {
            if (static_cast<int>(seen.size()) == subjects) continue;
            seen.push_back(r[2]);
        }
        kept.push_back(r);
    }
    return kept;
}

TEST(GLMMDegenerateFit, OneSubjectLevelIsRefusedNamingTheBlock) {
    const derivtest::Case cases[] = {derivtest::Sleepstudy({}),
                                     derivtest::SleepstudyRepeated(GLMMConst_800::COVAR_DIAG, false, {})};
    for (const derivtest::Case& c : cases) {
        SCOPED_TRACE(c.label);
        algotest::AlgoRun run;
        algotest::RunAlgorithm(run, c.settings, SubjectsRows(c.rows, 1), c.nCats);
        ASSERT_TRUE(run.algorithm);
        EXPECT_TRUE(run.status.IsError());
        EXPECT_EQ(run.status.GetErrorCode(), Status::kOneSubjectLevel);
        EXPECT_EQ(run.status.GetDiscreteDatum(0), 10);
        EXPECT_EQ(run.status.GetDiscreteDatum(1), 0);
        const auto& parameters = run.algorithm->GetWarningMessages().GetParameters(run.status);
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_EQ(parameters[0].ToString(), "v2");
        EXPECT_FALSE(run.algorithm->IsModelBuilt());
        EXPECT_EQ(run.algorithm->GetOutputStats(), nullptr);
        std::ostringstream pmml;
        EXPECT_TRUE(run.algorithm->ExportModel(pmml, nullptr).IsError());
        EXPECT_TRUE(pmml.str().empty());

        algotest::AlgoRun two;
        algotest::RunAlgorithm(two, c.settings, SubjectsRows(c.rows, 2), c.nCats);
        ASSERT_TRUE(two.algorithm);
        EXPECT_NE(two.status.GetErrorCode(), Status::kOneSubjectLevel);
        EXPECT_TRUE(two.algorithm->IsModelBuilt()) << two.status.GetErrorCode();
    }
}

// The one-level grouping written as a random factor without a subject: the block (Subject) VC
// over the first subject's records has one random effect, as (1 | Subject) has one subject, and
// is refused the same way, naming the factor; a second factor level (the first two subjects) or
// a second level of a factor crossed with a one-level one fits. Variables: 0 Reaction, 1 Days,
// 2 Subject, 3 a factor of two levels (the parity of the row).
struct FactorCase {
    AkGLMM_800::GLMMSettings settings;
    Rows rows;
};

FactorCase FactorWithoutSubject(const std::vector<int>& factors) {
    FactorCase c;
    c.rows = derivtest::Sleepstudy({}).rows;
    for (std::size_t r = 0; r < c.rows.size(); ++r) c.rows[r].push_back(static_cast<double>(r % 2));
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_GT(c.settings.AddFactor(2, 18), 0);
    EXPECT_GT(c.settings.AddFactor(3, 2), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(derivtest::Effect({1}, 0, {}, {1})));
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(derivtest::Effect(factors, static_cast<int>(factors.size()), factors));
    block.SetCovarianceType(GLMMConst_800::COVAR_VC);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    return c;
}

TEST(GLMMDegenerateFit, OneLevelRandomFactorWithoutSubjectIsRefusedNamingTheFactor) {
    struct Row {
        const char* label;
        std::vector<int> factors;  // the factors of the block's one effect
        int subjects;              // subjects of sleepstudy kept
        bool refused;
    };
    const Row table[] = {
        {"Subject, one level", {2}, 1, true},
        {"Subject, two levels", {2}, 2, false},
        {"Subject by parity, one subject", {2, 3}, 1, false},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(t.label);
        const FactorCase c = FactorWithoutSubject(t.factors);
        algotest::AlgoRun run;
        algotest::RunAlgorithm(run, c.settings, SubjectsRows(c.rows, t.subjects), {{2, 18}, {3, 2}});
        ASSERT_TRUE(run.algorithm);
        if (!t.refused) {
            EXPECT_NE(run.status.GetErrorCode(), Status::kOneSubjectLevel);
            EXPECT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
            continue;
        }
        EXPECT_TRUE(run.status.IsError());
        EXPECT_EQ(run.status.GetErrorCode(), Status::kOneSubjectLevel);
        EXPECT_EQ(run.status.GetDiscreteDatum(0), 10);
        EXPECT_EQ(run.status.GetDiscreteDatum(1), 0);
        const auto& parameters = run.algorithm->GetWarningMessages().GetParameters(run.status);
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_EQ(parameters[0].ToString(), "v2");
        EXPECT_FALSE(run.algorithm->IsModelBuilt());
        EXPECT_EQ(run.algorithm->GetOutputStats(), nullptr);
    }
}

}  // namespace onesubject

}  // namespace glmm_degenerate_fit_test

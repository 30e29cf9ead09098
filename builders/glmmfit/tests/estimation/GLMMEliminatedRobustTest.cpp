// Robust covariance of the fixed effects where the crossed blocks share a subject field of one
// level: every record lies in one super-subject, whose score X'V^-1 (y - X beta) vanishes at the
// beta of the pass's thetas, and with it the sandwich. Both roads (the eliminated equations take
// one super-subject only) use the model-based covariance instead, with the warnings of robust
// covariance without super-subjects.

#include "DerivFixture.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace glmm_eliminated_robust_test {

using namespace derivtest;

// The InstEval crossed records with a one-level field g (3) that both blocks take as their first
// subject field, y ~ 1 + f + x, (1 | g:s) and (1 | g:d) as variance components, robust
// covariance of the fixed effects: f a two-level factor from the lecturer (4, its second level
// aliased with the intercept), x a covariate (5). Every record lies in the one super-subject g.
Case CrossedWithinOneSuperSubject(const std::vector<double>& thetas) {
    Case c = Crossed(thetas);
    c.label = "InstEval crossed within one super-subject";
    c.settings = GLMMSettings();
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        std::vector<double>& row = c.rows[r];
        const double d = row[2];
        row.push_back(0.0);
        row.push_back(static_cast<int>(d) % 3 == 0 ? 1.0 : 0.0);
        row.push_back(static_cast<double>(r % 7) / 3.0 - 1.0);
    }
    GLMMSettings& s = c.settings;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    const std::vector<int> vars = {4, 5};
    EXPECT_GT(s.AddFactor(4, 2), 0);
    EXPECT_GT(s.AddCovariate(5), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {4})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {5})));
    for (int subject : {1, 2}) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddSubjectVar(3);
        block.AddSubjectVar(subject);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    s.SetCovbType(AkConst::COVB_ROBUST);
    c.nCats = {{1, 48}, {2, 80}, {3, 1}, {4, 2}};
    return c;
}

struct RobustRun {
    Model model;
    bool eliminated = false;
};

// A log-likelihood pass and the beta pass at the case's thetas, then the post-estimation pass at
// postThetas (the case's own when empty), on the dense road (eliminate false) or the eliminated one.
void RunRoad(RobustRun& run, const Case& c, bool eliminate, const std::vector<double>& postThetas) {
    aktest::VectorRecordSource source(c.rows);
    Make(run.model, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
    GLMMAccumStats& acc = *run.model.acc;
    acc.SetEliminationMinLevels(eliminate ? 1 : INT_MAX);
    ASSERT_EQ(acc.GetCovbType(), AkConst::COVB_ROBUST);
    ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD)) << acc.GetStatus().GetErrorCode();
    ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << acc.GetStatus().GetErrorCode();
    if (!postThetas.empty())
        run.model.thetas = postThetas;
    ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION)) << acc.GetStatus().GetErrorCode();
    run.eliminated = acc.WasLastPassEliminated();
}

bool HasWarning(const AkCommon_820::AkWarnings& warnings, long code) {
    for (bool first : {true, false})
        for (const AkCommon_820::AkStatus& w : warnings.GetWarnings(first))
            if (w.GetErrorCode() == code)
                return true;
    return false;
}

// On both roads, at the case's thetas as a fit's post-estimation pass runs them and away from
// them: the model-based covariance P, not a sandwich of zeros, and warnings 230103 and 230104.
TEST(GLMMEliminatedRobust, OneSuperSubjectTakesTheModelBasedCovarianceWithItsWarningsOnBothRoads) {
    for (const std::vector<double>& post : std::vector<std::vector<double>>{{}, {0.5, 0.01, 0.9}})
        for (const bool eliminate : {false, true}) {
            const Case c = CrossedWithinOneSuperSubject({0.08, 0.25, 1.4});
            RobustRun run;
            RunRoad(run, c, eliminate, post);
            if (::testing::Test::HasFatalFailure())
                return;
            const GLMMAccumStats& acc = *run.model.acc;
            EXPECT_EQ(run.eliminated, eliminate);
            EXPECT_EQ(acc.GetCovbType(), AkConst::COVB_MODEL) << eliminate;
            EXPECT_EQ(acc.GetFixedEffectsCovbMatrix(), &acc.GetPMatrix()) << eliminate;
            double largest = 0.0;
            for (int i = 0; i < acc.GetPMatrix().GetNRows(); ++i)
                largest = std::max(largest, std::fabs(acc.GetPMatrix().GetElem(i, i)));
            EXPECT_GT(largest, 1e-6) << eliminate;
            EXPECT_TRUE(HasWarning(run.model.b.warnings, AkGLMM_800::GLMMStatus::kRobustWithoutSubjects)) << eliminate;
            EXPECT_TRUE(HasWarning(run.model.b.warnings, AkGLMM_800::GLMMStatus::kRobustSEWithoutSubjects)) << eliminate;
        }
}

// The same records with g from the student (s modulo 3), the records of each g together: three
// super-subjects, which the eliminated equations hold at once for the log-likelihood pass. The
// sandwich sums each super-subject's score, so the post-estimation pass takes the dense road, one
// super-subject at a time, and gives the robust covariance the dense road gives throughout.
TEST(GLMMEliminatedRobust, SeveralSuperSubjectsTakeTheSandwichFromTheDenseRoadsPostEstimation) {
    Case c = CrossedWithinOneSuperSubject({0.08, 0.25, 1.4});
    c.label = "InstEval crossed within three super-subjects";
    for (std::vector<double>& row : c.rows)
        row[3] = static_cast<double>(static_cast<int>(row[1]) % 3);
    std::stable_sort(c.rows.begin(), c.rows.end(),
                     [](const std::vector<double>& a, const std::vector<double>& b) { return a[3] < b[3]; });
    c.nCats[3] = 3;
    RobustRun runs[2];
    for (const bool eliminate : {false, true}) {
        RobustRun& run = runs[eliminate ? 1 : 0];
        aktest::VectorRecordSource source(c.rows);
        Make(run.model, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
        GLMMAccumStats& acc = *run.model.acc;
        acc.SetEliminationMinLevels(eliminate ? 1 : INT_MAX);
        ASSERT_EQ(run.model.b.design->GetNSuperSubjects(), 3);
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD)) << acc.GetStatus().GetErrorCode();
        EXPECT_EQ(acc.WasLastPassEliminated(), eliminate);
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << acc.GetStatus().GetErrorCode();
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION)) << acc.GetStatus().GetErrorCode();
        EXPECT_FALSE(acc.WasLastPassEliminated());
        EXPECT_EQ(acc.GetCovbType(), AkConst::COVB_ROBUST);
        EXPECT_FALSE(HasWarning(run.model.b.warnings, AkGLMM_800::GLMMStatus::kRobustWithoutSubjects));
    }
    const ReVero_820::AkSymMatrix* dense = runs[0].model.acc->GetFixedEffectsCovbMatrix();
    const ReVero_820::AkSymMatrix* elim = runs[1].model.acc->GetFixedEffectsCovbMatrix();
    ASSERT_NE(dense, nullptr);
    ASSERT_NE(elim, nullptr);
    ASSERT_NE(dense, &runs[0].model.acc->GetPMatrix());
    ASSERT_EQ(elim->GetNRows(), dense->GetNRows());
    double largest = 0.0;
    for (int i = 0; i < dense->GetNRows(); ++i)
        largest = std::max(largest, std::fabs(dense->GetElem(i, i)));
    EXPECT_GT(largest, 1e-8);
    for (int i = 0; i < dense->GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(elim->GetElem(i, j), dense->GetElem(i, j), 1e-10 * largest) << i << "," << j;
}

}  // namespace glmm_eliminated_robust_test

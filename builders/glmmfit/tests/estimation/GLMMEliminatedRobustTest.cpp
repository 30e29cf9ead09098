// The robust covariance of the fixed effects on the eliminated equations of crossed random
// effects against the dense mixed-model matrix. The eliminated road takes one super-subject only,
// so robust covariance reaches it where the crossed blocks share a subject field of one level.

#include "DerivFixture.h"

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

double LargestDiagonal(const ReVero_820::IAkSymMatrix& m) {
    double largest = 0.0;
    for (int i = 0; i < m.GetNRows(); ++i)
        largest = std::max(largest, std::fabs(m.GetElem(i, i)));
    return largest;
}

// The robust covariance of both roads, element by element, to tol times the model-based
// covariance's largest variance; answers the robust covariance's largest variance.
double ExpectSameRobustCovariance(const Case& c, const std::vector<double>& postThetas, double tol) {
    RobustRun dense;
    RobustRun elim;
    RunRoad(dense, c, false, postThetas);
    RunRoad(elim, c, true, postThetas);
    if (::testing::Test::HasFatalFailure())
        return 0.0;
    EXPECT_FALSE(dense.eliminated);
    EXPECT_TRUE(elim.eliminated);
    const ReVero_820::AkSymMatrix* d = dense.model.acc->GetFixedEffectsCovbMatrix();
    const ReVero_820::AkSymMatrix* e = elim.model.acc->GetFixedEffectsCovbMatrix();
    EXPECT_TRUE(d != nullptr && e != nullptr);
    if (d == nullptr || e == nullptr)
        return 0.0;
    EXPECT_NE(d, &dense.model.acc->GetPMatrix());
    EXPECT_NE(e, &elim.model.acc->GetPMatrix());
    EXPECT_EQ(e->GetNRows(), d->GetNRows());
    const double scale = LargestDiagonal(dense.model.acc->GetPMatrix());
    EXPECT_GT(scale, 0.0);
    for (int i = 0; i < d->GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(e->GetElem(i, j), d->GetElem(i, j), tol * scale) << c.label << " " << i << "," << j;
    return LargestDiagonal(*d);
}

// At the beta of the same thetas, as a fit's post-estimation pass runs, the one super-subject's
// score X'V^-1 (y - X beta) vanishes, and with it the sandwich: on both roads the robust
// covariance is zero to rounding beside the model-based one.
TEST(GLMMEliminatedRobust, AtTheBetaOfTheSameThetasTheOneSuperSubjectsSandwichIsZeroOnBothRoads) {
    for (const std::vector<double>& thetas : std::vector<std::vector<double>>{{0.08, 0.25, 1.4}, {0.5, 0.01, 0.9}}) {
        const Case c = CrossedWithinOneSuperSubject(thetas);
        const double robust = ExpectSameRobustCovariance(c, {}, 1e-10);
        RobustRun dense;
        RunRoad(dense, c, false, {});
        EXPECT_LT(robust, 1e-10 * LargestDiagonal(dense.model.acc->GetPMatrix())) << c.label;
    }
}

// A beta from other thetas than those of the post-estimation pass leaves a score that does not
// vanish: both roads then form the same sandwich of it, of the size of the model-based covariance.
TEST(GLMMEliminatedRobust, AwayFromTheBetaOfItsThetasTheEliminatedSandwichIsTheDenseRoads) {
    const Case c = CrossedWithinOneSuperSubject({0.08, 0.25, 1.4});
    for (const std::vector<double>& post : std::vector<std::vector<double>>{{0.5, 0.01, 0.9}, {0.02, 0.6, 1.1}}) {
        RobustRun dense;
        RunRoad(dense, c, false, post);
        const double model = LargestDiagonal(dense.model.acc->GetPMatrix());
        const double robust = ExpectSameRobustCovariance(c, post, 1e-9);
        EXPECT_GT(robust, 1e-4 * model) << post[0];
    }
}

}  // namespace glmm_eliminated_robust_test

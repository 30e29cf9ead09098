#ifndef GLMMFIT_TESTS_TOYSCORINGMODEL_H
#define GLMMFIT_TESTS_TOYSCORINGMODEL_H

// A small mixed model for the scorer's edge cases: 12 records of 4 subjects; variables 0 y,
// 1 x, 2 subject, 3 offset, 4 trials, 5 regression weight. y ~ 1 + x with a random intercept by
// subject (or none), residual fixed at 1 or the scaled identity; the distribution, link and
// target form set by the caller. beta, gamma and theta are injected; the log-likelihood,
// beta-and-gamma and post-estimation passes can run at the thetas (treating y as a normal
// response) so that an inference has the blocks of the inverse coefficient matrix.

#include "AccumStatsFixture.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMInference.h"

#include <functional>
#include <memory>
#include <vector>

namespace scorertest {

using namespace accumtest;

struct ToyModel {
    std::vector<Row> rows;
    Model m;
    std::vector<double> beta;
    std::vector<double> gamma;
    std::unique_ptr<AkGLMM_800::GLMMInference> inference;
};

inline std::vector<Row> ToyRows() {
    std::vector<Row> rows;
    const double ys[12] = {1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0};
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * s + k;
            rows.push_back({ys[i], -1.0 + 0.2 * i + 0.05 * s * s, double(s), 0.1 * (k - 1), double(4 + i % 5), 1.0});
        }
    }
    return rows;
}

// Settings of the toy model over the caller's (a target form already set is kept; normal
// identity by default): intercept and x, random intercept by subject when `random`.
inline AkGLMM_800::GLMMSettings ToySettings(bool random, AkGLMM_800::GLMMSettings s = AkGLMM_800::GLMMSettings()) {
    const std::vector<int> vars = {1};
    s.SetInterceptUse(true);
    if (s.GetDependentType() != AkConst::DEPENDENT_EVENTS_TRIALS) {
        EXPECT_TRUE(s.SetDependent(0));
    }
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    if (random) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddSubjectVar(2);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    return s;
}

// Builds the model; `passes` runs the passes and makes the inference. beta = (b0, b1); gamma
// per subject code.
inline void MakeToy(ToyModel& t, const AkGLMM_800::GLMMSettings& settings, const std::vector<double>& beta,
                    const std::vector<double>& gammaBySubject, const std::vector<double>& thetas, bool fixedScale,
                    bool passes) {
    t.rows = ToyRows();
    aktest::VectorRecordSource source(t.rows);
    Make(t.m, settings, source, {{2, 4}}, GLMMConst_800::THETA_REPL, thetas, fixedScale);
    ASSERT_TRUE(t.m.acc != nullptr && t.m.acc->GetStatus().IsOK());
    t.beta = beta;
    t.gamma.assign(gammaBySubject.size(), 0.0);
    for (int s = 0; s < static_cast<int>(gammaBySubject.size()); ++s) {
        const int ss = t.m.b.design->GetFactorTables()->GetSSIndex({s});
        ASSERT_TRUE(ss >= 0 && ss < static_cast<int>(t.gamma.size()));
        t.gamma[static_cast<std::size_t>(ss)] = gammaBySubject[static_cast<std::size_t>(s)];
    }
    if (!passes)
        return;
    AkGLMM_800::GLMMAccumStats& acc = *t.m.acc;
    ASSERT_TRUE(LLPass(acc, t.rows));
    for (auto kind : {AkGLMM_800::GLMMAccumStats::UPDATE_BETA_GAMMA, AkGLMM_800::GLMMAccumStats::UPDATE_POST_ESTIMATION}) {
        if (kind == AkGLMM_800::GLMMAccumStats::UPDATE_BETA_GAMMA && gammaBySubject.empty())
            continue;
        ASSERT_TRUE(acc.UpdatePreparation(kind));
        for (const Row& r : t.rows) ASSERT_EQ(acc.UpdateRecord(r.data(), kind), AkGLMM_800::GLMMAccumStats::kRowUsed);
        ASSERT_TRUE(kind == AkGLMM_800::GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma()
                                                                          : acc.FinishComputePostEst());
    }
    t.inference = std::make_unique<AkGLMM_800::GLMMInference>(t.m.b.settings, acc.GetBeta(), acc.GetGamma(), acc,
                                                              *t.m.manager);
    ASSERT_TRUE(t.inference->ComputePECovar().IsOK());
}

} // namespace scorertest

#endif

#ifndef GLMMFIT_TESTS_OUTERLOOPFIXTURE_H
#define GLMMFIT_TESTS_OUTERLOOPFIXTURE_H

// The objects of a fit set up the way the model builder sets them up, for tests of the outer
// loop on its own: the design over rows held in memory (its factor tables filled by the data
// handler's first pass), the covariance manager, the accumulated statistics, and a data handler
// that counts the data passes of the optimizer's requests.

#include "ModelBuilderFixture.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMOuterLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace looptest {

using namespace buildertest;
using AkGLMM_800::GLMMAccumStats;
using AkGLMM_800::GLMMDataHandler;
using AkGLMM_800::GLMMOuterLoop;

// Counts the requests of the optimizer (and of the loop's final request 7) and the data passes
// they make: the objective pass, and one more for derivatives; the Fisher form (8) reads nothing.
class CountingDataHandler : public GLMMDataHandler {
public:
    using GLMMDataHandler::GLMMDataHandler;
    AkCommon_820::AkStatus ComputeStatsForOptimizer(unsigned request) override {
        ++fRequests;
        fLastRequest = request;
        if ((request & 8u) == 0) {
            if ((request & 1u) != 0) ++fPasses;
            if ((request & 6u) != 0) ++fPasses;
        }
        return GLMMDataHandler::ComputeStatsForOptimizer(request);
    }
    int Requests() const { return fRequests; }
    int Passes() const { return fPasses; }
    unsigned LastRequest() const { return fLastRequest; }

private:
    int fRequests = 0;
    int fPasses = 0;
    unsigned fLastRequest = 0;
};

struct Rig {
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    GLMMRecordValidator validator;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    std::unique_ptr<aktest::VectorRecordSource> source;
    std::unique_ptr<GLMMCovar_800::GLMMDesignMatrix> design;
    std::unique_ptr<CountingDataHandler> handler;
    std::vector<double> theta;
    std::unique_ptr<GLMMCovar_800::GLMMCovarManager> manager;
    std::unique_ptr<GLMMAccumStats> acc;

    ~Rig() {
        acc.reset();
        handler.reset();
        manager.reset();
        design.reset();
    }

    bool HasWarning(long code) const {
        for (const AkCommon_820::AkStatus& w : warnings.GetWarnings(true)) {
            if (w.GetErrorCode() == code) return true;
        }
        return false;
    }
};

// The builder's set-up without its fit; fixedScale as the builder decides it.
inline void SetUpRig(Rig& r, const GLMMSettings& settings, const std::vector<std::vector<double>>& rows,
                  const std::map<int, int>& nCats, bool fixedScale) {
    r.settings = settings;
    const GLMMSettings& s = r.settings;
    r.vars = VarListOf(static_cast<int>(rows.front().size()), nCats);
    r.source = std::make_unique<aktest::VectorRecordSource>(rows);
    r.design = std::make_unique<GLMMCovar_800::GLMMDesignMatrix>(s, r.cancel, r.warnings);
    GLMMCovar_800::GLMMFactorTables& tables = *r.design->GetFactorTables();
    std::vector<int> superSubjects;
    s.GetSuperSubjects(superSubjects);
    tables.SetSuperSubjects(superSubjects);
    std::vector<int> structureVars = s.GetFactors();
    std::vector<int> structureNCats = s.GetFactorSizes();
    auto add = [&](int v) {
        structureVars.push_back(v);
        structureNCats.push_back(nCats.at(v));
    };
    for (const AkGLMM_800::GLMMRandomSpec& spec : s.GetRandomSpecs()) {
        for (int v : spec.GetSubjectVars()) {
            tables.SetSubjectNCats(v, nCats.at(v));
            add(v);
        }
        for (int v : spec.GetGroupVars()) {
            tables.SetGroupNCats(v, nCats.at(v));
            add(v);
        }
    }
    const AkGLMM_800::GLMMRandomSpec& repeated = s.GetRepeated();
    if (!repeated.IsDefault()) {
        for (int v : repeated.GetEffects().front().GetFactors()) tables.SetRepeatNCats(v, nCats.at(v));
        for (int v : repeated.GetSubjectVars()) {
            if (s.GetRandomSpecs().empty()) tables.SetSubjectNCats(v, nCats.at(v));
            add(v);
        }
        for (int v : repeated.GetGroupVars()) {
            tables.SetRepGroupNCats(v, nCats.at(v));
            add(v);
        }
    }
    ASSERT_TRUE(tables.SetAllHashtables());
    r.validator.SetRecordInfo(r.design.get(), s.GetVariableTypes(), structureVars, structureNCats,
                              s.GetDependentType(), s.GetDistType(), s.GetDependentNCategs());
    r.handler = std::make_unique<CountingDataHandler>(*r.source, r.cancel, r.validator, r.warnings);
    ASSERT_TRUE(r.handler->FillFactorTables(&tables).IsOK());
    ASSERT_TRUE(r.design->CreateParameters().IsOK());
    r.manager = std::make_unique<GLMMCovar_800::GLMMCovarManager>(r.theta, *r.design, s.GetRandomSpecs(),
                                                                  s.GetRepeated(), r.warnings, fixedScale);
    ASSERT_TRUE(r.manager->GetStatus().IsOK());
    r.theta.assign(static_cast<std::size_t>(r.manager->GetNTheta()), 0.0);
    r.acc = std::make_unique<GLMMAccumStats>(r.manager->GetNTheta(), r.theta, *r.design, *r.manager,
                                             s.GetThetaEstType(), s.GetTolerance(), superSubjects,
                                             s.GetRepeated().GetSubjectVars(), s.GetFrequencyWeightVar(),
                                             s.GetRegrWeightVar(), r.warnings, false, false);
    ASSERT_TRUE(r.acc->GetStatus().IsOK());
    r.handler->SetStatsModel(r.acc.get());
}

// Counts 0 y, 1 x, 2 subject (8 subjects of 6 records): log mu = 0.3 + 0.8 x + b_subject, the
// counts a fixed pattern around that mean. y ~ 1 + x, Poisson with the log link, a random
// intercept by subject.
inline std::vector<std::vector<double>> PoissonRows() {
    static const double kCounts[8][6] = {{1, 2, 1, 3, 2, 4}, {0, 1, 1, 2, 1, 2}, {2, 3, 4, 3, 5, 6},
                                         {1, 0, 2, 1, 3, 2}, {3, 2, 4, 5, 4, 7}, {0, 0, 1, 1, 2, 1},
                                         {2, 1, 3, 2, 2, 4}, {1, 2, 2, 4, 3, 3}};
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < 8; ++s)
        for (int j = 0; j < 6; ++j) rows.push_back({kCounts[s][j], j / 5.0, static_cast<double>(s)});
    return rows;
}

// y ~ 1 + x of PoissonRows, Poisson with the log link, without random effects.
inline GLMMSettings PoissonFixedPart(bool fixedScale) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 0, {}, {1})));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    if (fixedScale) {
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        EXPECT_TRUE(s.SetScaleValue(1.0));
    }
    return s;
}

// The same with a random intercept per subject, PL.
inline GLMMSettings PoissonSettings(bool fixedScale) {
    GLMMSettings s = PoissonFixedPart(fixedScale);
    s.SetThetaEstType(GLMMConst_800::THETA_PL);
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

} // namespace looptest

#endif

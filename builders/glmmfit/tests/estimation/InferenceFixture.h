#ifndef GLMMFIT_TESTS_INFERENCEFIXTURE_H
#define GLMMFIT_TESTS_INFERENCEFIXTURE_H

// A fitted linear mixed model at given thetas, taken through the final passes and the inference
// statistics in the model builder's order: log-likelihood and Newton-Raphson derivative passes,
// the Hessian inverse, the beta-and-gamma and post-estimation passes; then the inference with
// ComputePECovar, the Satterthwaite calculator when the settings ask for it, the theta and beta
// tables, the X'X pass and the effect tests.

#include "DerivFixture.h"

#include "glmmfit/estimation/GLMMInference.h"
#include "lsqcore/AkSatterthwaite.h"

#include <memory>
#include <vector>

namespace inferencetest {

using namespace derivtest;
using AkGLMM_800::GLMMInference;

struct Fitted {
    Model m;
    std::vector<ReVero_820::AkSymMatrix*> derivC11;
    std::unique_ptr<ReVero_820::AkSatterthwaite> satterthwaite;
    std::unique_ptr<GLMMInference> inference;
    AkCommon_820::AkStatus thetaStatus, betaStatus, testingStatus, testStatus;
};

// One pass of a kind over the rows and its finishing operation; false at the first refusal.
inline bool Pass(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows,
                 GLMMAccumStats::UpdateRowTypes kind) {
    if (!acc.UpdatePreparation(kind))
        return false;
    for (const std::vector<double>& r : rows) {
        if (acc.UpdateRecord(r.data(), kind) != GLMMAccumStats::kRowUsed)
            return false;
    }
    return kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma() : acc.FinishComputePostEst();
}

// The model of Make over a design whose covariates are centred and scaled (REPL), with the
// settings' transform switch on as the builder sets it.
inline void MakeTransformed(Model& m, const GLMMSettings& s, aktest::VectorRecordSource& rows,
                            const std::map<int, int>& nCats, const std::vector<double>& thetas) {
    GLMMSettings transformed(s);
    transformed.SetTransformEffects(true);
    Build(m.b, transformed, rows, nCats);
    ASSERT_TRUE(m.b.status.IsOK());
    const GLMMSettings& settings = m.b.settings;
    m.manager = std::make_unique<GLMMCovarManager>(m.thetas, *m.b.design, settings.GetRandomSpecs(),
                                                   settings.GetRepeated(), m.b.warnings, false);
    m.thetas = thetas;
    m.b.design->ComputeScaleValues4Transformation();
    std::vector<int> superSubjects;
    settings.GetSuperSubjects(superSubjects);
    m.acc = std::make_unique<GLMMAccumStats>(m.manager->GetNTheta(), m.thetas, *m.b.design, *m.manager,
                                             GLMMConst_800::THETA_REPL, 1e-12, superSubjects,
                                             settings.GetRepeated().GetSubjectVars(), settings.GetFrequencyWeightVar(),
                                             settings.GetRegrWeightVar(), m.b.warnings, true, false);
}

// The final passes of the model at the case's thetas (REPL); transformed centres and scales the
// covariates.
inline void FinalPasses(Fitted& f, const Case& c, bool transformed = false) {
    aktest::VectorRecordSource source(c.rows);
    if (transformed)
        MakeTransformed(f.m, c.settings, source, c.nCats, c.thetas);
    else
        Make(f.m, c.settings, source, c.nCats, GLMMConst_800::THETA_REPL, c.thetas);
    ASSERT_TRUE(f.m.acc != nullptr && f.m.acc->GetStatus().IsOK()) << c.label;
    GLMMAccumStats& acc = *f.m.acc;
    ASSERT_TRUE(DerivPass(f.m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON))
        << c.label;
    ASSERT_TRUE(acc.ComputeHessInv()) << c.label;
    ASSERT_TRUE(Pass(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << c.label << " " << acc.GetStatus().GetErrorCode();
    ASSERT_TRUE(Pass(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
        << c.label << " " << acc.GetStatus().GetErrorCode();
}

// The final passes and the inference in the builder's order.
inline void FitAndInfer(Fitted& f, const Case& c, bool transformed = false) {
    FinalPasses(f, c, transformed);
    ASSERT_TRUE(f.m.acc != nullptr);
    GLMMAccumStats& acc = *f.m.acc;
    const GLMMSettings& settings = f.m.b.settings;
    f.inference = std::make_unique<GLMMInference>(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
    ASSERT_TRUE(f.inference->GetStatus().IsOK()) << c.label;
    ASSERT_TRUE(f.inference->ComputePECovar().IsOK()) << c.label;
    if (settings.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE) {
        for (const auto& d : acc.GetVecDerivC11()) f.derivC11.push_back(d.get());
        f.satterthwaite = std::make_unique<ReVero_820::AkSatterthwaite>(
            acc.GetHessianInv(), *f.inference->GetFixedPEMatrix(), f.inference->GetBeta(), f.derivC11,
            f.inference->GetDF());
        f.inference->SetSatterthWaite(f.satterthwaite.get());
    }
    f.thetaStatus = f.inference->FillThetaParamStats(acc.GetRedundancy4Hess());
    f.betaStatus = f.inference->FillBetaParamStats();
    for (const std::vector<double>& r : c.rows) ASSERT_TRUE(acc.UpdateXPrimeX(r.data(), true)) << c.label;
    f.testingStatus = f.inference->SetModelTesting(acc.GetXPrimeX());
    if (!f.testingStatus.IsError())
        f.testStatus = f.inference->TestModelEffect();
}

} // namespace inferencetest

#endif

/*
 * Derives the statistics reported for a finished GEE fit: parameter covariance, standard errors,
 * Wald tests, effect tests and goodness of fit. ComputePECovar must come first, because
 * FillParamStats and SetModelTesting refuse to work without its matrix. TestModelEffect needs the
 * test object that SetModelTesting creates, and its results are in turn the input of
 * DoModelEffectTestGSS. ComputeGoodnessOfFit uses the stored matrix only when the robust
 * covariance was asked for.
 */
#include "genlinfit/GEEInference.h"

#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLModelEffectTest.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDistFun;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

namespace {

bool Missing(double x) { return AkMV::IsMissing(x); }

} // namespace

GEEInference::GEEInference(const GZLSettings& settings, const GEEOptimizer& optimizer)
    : fOptimizer(optimizer),
      fSettings(settings),
      fvModelEffects(settings.GetModelEffects()),
      fConfidenceLevel(settings.GetConfidenceLevel()),
      fGoodnessOfFit(&fSettings, optimizer.GetRedundancyInfo(true), optimizer.GetQuasiLikelihood()),
      fpTypeIModelTestStats(nullptr),
      fpTypeIIIModelTestStats(nullptr) {
    // A GEE fit has no residual degrees of freedom: its effect tests are Wald chi-square tests
    // whatever test type the settings carry (an F test would divide by 0 degrees of freedom).
    fSettings.SetTestType(AkConst::TEST_CHI_SQUARE);
}

GEEInference::~GEEInference() = default;

// Forms the robust matrix in the caller's storage and leaves fpPECovar alone, whichever covariance
// type was asked for.
bool GEEInference::FormRobustCovariance(AkSymMatrix& out) const {
    return FormParameterCovariance(fOptimizer.GetHessianInvMatrix(), fOptimizer.GetPartRobCovMatrix(),
                                   ParameterCovarianceType::kRobust, out);
}

AkStatus GEEInference::ComputePECovar() {
    // Dropped first, so that after a failure the pointer is null and the later steps can tell.
    fpPECovar.reset();
    const AkSymMatrix& h = fOptimizer.GetHessianInvMatrix();
    auto covariance = std::make_unique<AkSymMatrix>(h.GetNRows(), true);
    // A scale of 0 takes precedence over the requested covariance type.
    const ParameterCovarianceType type = fOptimizer.GetScale() == 0.0 ? ParameterCovarianceType::kZero
                                         : fSettings.GetCovbType() == AkConst::COVB_ROBUST
                                             ? ParameterCovarianceType::kRobust
                                             : ParameterCovarianceType::kModelBased;
    if (!FormParameterCovariance(h, fOptimizer.GetPartRobCovMatrix(), type, *covariance))
        return GZLStatus::Warning(GZLStatus::kNoCovarianceMatrix);
    fpPECovar = std::move(covariance);
    return AkStatus();
}

// Fills p + 2 records: the p coefficients, then the scale, then the distribution parameter. With p
// = 3 the scale is record 3 and the distribution parameter record 4.
AkStatus GEEInference::FillParamStats() {
    if (fpPECovar == nullptr)
        return GZLStatus::Warning(GZLStatus::kNoCovarianceMatrix);
    const AkSymMatrix& v = *fpPECovar;
    std::vector<double> e = fOptimizer.GetParameters(false);
    const int p = static_cast<int>(e.size());
    e.push_back(fOptimizer.GetScale());
    e.push_back(fOptimizer.GetDistParam());
    fvParamStats.assign(static_cast<std::size_t>(p) + 2, AkRegrParameterStats());
    for (int i = 0; i < p + 2; ++i) {
        fvParamStats[static_cast<std::size_t>(i)].paramIndex = i;
        fvParamStats[static_cast<std::size_t>(i)].estimate = e[static_cast<std::size_t>(i)];
    }
    // Normal quantile for two-sided limits: a level of 0.95 asks for the 0.975 point, about 1.96.
    // A missing level leaves out the limits but not the tests.
    const double c =
        Missing(fConfidenceLevel) ? AkMV::Missing() : AkDistFun::IdfNorm(0.5 + fConfidenceLevel / 2.0, 0.0, 1.0);

    const AkBitSet& initial = fOptimizer.GetRedundancyInfo(true);
    const AkBitSet& final = fOptimizer.GetRedundancyInfo(false);
    for (int i = 0; i < p; ++i) {
        AkRegrParameterStats& s = fvParamStats[static_cast<std::size_t>(i)];
        const double estimate = e[static_cast<std::size_t>(i)];
        // The sets hold the parameters that are not redundant. Only the initial set decides this
        // flag, so a parameter that drops out in the final set loses its statistics without being
        // marked redundant.
        s.redundant = !initial.IsIn(i);
        ClearStatistics(s);
        // Leaves the statistics cleared for a parameter missing from either set or lying beyond
        // the covariance matrix.
        if (!initial.IsIn(i) || !final.IsIn(i) || i >= v.GetNRows())
            continue;
        s.df = 1.0;
        const double variance = v.GetElem(i, i);
        // An estimate of exactly 0 gets no standard error: the fit pinned it there.
        const double se = variance < 0.0 || estimate == 0.0 ? AkMV::Missing() : std::sqrt(variance);
        s.stdError = se;
        if (Missing(se))
            continue;
        if (!Missing(c)) {
            s.confLower = estimate - c * se;
            s.confUpper = estimate + c * se;
        }
        // A standard error of 0 keeps its limits but gets no test, as the ratio would divide by 0.
        // An estimate of 1.2 with standard error 0.4 gives a ratio of 3, a chi-square of 9 and a
        // significance of about 0.0027.
        if (se > 0.0) {
            const double w = (estimate / se) * (estimate / se);
            s.waldChiSquare = w;
            s.sig = AkDistFun::SigChi(w, 1.0);
        }
    }

    // The scale: exact unless estimated by maximum likelihood, whose record carries no standard
    // error or limits (the GEE Hessian has no scale row) except at a scale of 0.
    AkRegrParameterStats& scale = fvParamStats[static_cast<std::size_t>(p)];
    const double phi = e[static_cast<std::size_t>(p)];
    if (fSettings.GetScaleType() != GZLConst_800::SCALE_MLE) {
        FixedParameter(scale);
    } else {
        ClearStatistics(scale);
        // A scale estimated as 0 is marked redundant, with its error and limits set to 0 instead
        // of left cleared.
        scale.redundant = phi == 0.0;
        if (phi == 0.0) {
            scale.stdError = 0.0;
            scale.confLower = 0.0;
            scale.confUpper = 0.0;
        }
    }
    AkRegrParameterStats& k = fvParamStats.back();
    // The distribution parameter is reported with its estimate but gets no standard error, limits
    // or test here.
    ClearStatistics(k);
    k.redundant = false;
    return AkStatus();
}

// Works once per object: a second call, or a call without a covariance matrix, returns an error
// and leaves the existing test in place.
AkStatus GEEInference::SetModelTesting() {
    if (fpModelEffectTest != nullptr || fpPECovar == nullptr)
        return GZLStatus::Error(GZLStatus::kPostEstimation);
    fpModelEffectTest = std::make_unique<GZLModelEffectTest>(fSettings, fOptimizer, fpPECovar.get(), 0.0);
    return AkStatus();
}

AkStatus GEEInference::TestModelEffect() {
    if (fpModelEffectTest == nullptr)
        return GZLStatus::Error(GZLStatus::kPostEstimation);
    const AkStatus status = fpModelEffectTest->TestModelEffect();
    // Fetched whatever the status. These pointers come from fpModelEffectTest and are what the
    // score tests and Display use later.
    fpTypeIModelTestStats = fpModelEffectTest->GetTypeITestStats();
    fpTypeIIIModelTestStats = fpModelEffectTest->GetTypeIIITestStats();
    return status;
}

AkStatus GEEInference::RunModelEffectTestGSS(const ReVero_820::AkModelTestStats* tests, bool typeI,
                                             std::unique_ptr<GEEModelEffectTestGSS>& test) {
    // The refits run data passes over the optimizer's design matrix; the fit itself is not
    // changed.
    test = std::make_unique<GEEModelEffectTestGSS>(fSettings, const_cast<GEEOptimizer&>(fOptimizer));
    const AkStatus status = test->DoModelEffectTestGSS(tests, typeI);
    // After an error the test object is dropped, so a non-null pointer means the run ended without
    // one; a run that ended in a warning is kept.
    if (status.IsError())
        test.reset();
    return status;
}

std::vector<AkStatus> GEEInference::DoModelEffectTestGSS() {
    std::vector<AkStatus> statuses;
    const AkConst::AkEffectAnalysisType type = fSettings.GetEffectAnalysisType();
    if (type == AkConst::ANALYSIS_TYPE_I || type == AkConst::ANALYSIS_TYPE_I_AND_III)
        statuses.push_back(RunModelEffectTestGSS(fpTypeIModelTestStats, true, fpTypeIModelEffTestGSS));
    if (type == AkConst::ANALYSIS_TYPE_III || type == AkConst::ANALYSIS_TYPE_I_AND_III)
        statuses.push_back(RunModelEffectTestGSS(fpTypeIIIModelTestStats, false, fpTypeIIIModelEffTestGSS));
    return statuses;
}

AkStatus GEEInference::GetGeneralEstimableFunction(AkRectMatrix*& l, std::vector<int>& rows) {
    if (fpModelEffectTest == nullptr)
        return GZLStatus::Error(GZLStatus::kPostEstimation);
    return fpModelEffectTest->GetGeneralEstimableFunction(l, rows);
}

// Passes a robust covariance if there is one. The stored matrix serves when it was requested as
// robust; otherwise one is formed locally and lives only for this call. If neither exists, Compute
// receives a null pointer.
AkStatus GEEInference::ComputeGoodnessOfFit(std::vector<double>& parameters, GZLAlgorithm* independence) {
    AkSymMatrix* robust = nullptr;
    AkSymMatrix own;
    if (fSettings.GetCovbType() == AkConst::COVB_ROBUST) {
        robust = fpPECovar.get();
    } else if (FormRobustCovariance(own)) {
        robust = &own;
    }
    return fGoodnessOfFit.Compute(parameters, independence, robust, fOptimizer.GetGEEDesignMatrix());
}

void GEEInference::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1, "GEEInference display start");
    for (const ReVero_820::AkModelEffect& effect : fvModelEffects)
        effect.Display();
    for (const AkRegrParameterStats& s : fvParamStats) {
        D::DisplayI("Parameter", s.paramIndex);
        D::DisplayD("Estimate", s.estimate);
        D::DisplayB("Redundant", s.redundant);
        D::DisplayD("Standard Error", s.stdError);
        D::DisplayText(1, "Confidence Interval based on standard normal distribution");
        D::DisplayD("Lower", s.confLower);
        D::DisplayD("Upper", s.confUpper);
        D::DisplayD("Chi-Square Statistics ", s.waldChiSquare);
        D::DisplayD("DF", s.df);
        D::DisplayD("Significance", s.sig);
    }
    // Both pointers stay null until TestModelEffect has run, so Display can be called at any
    // stage.
    if (fpTypeIModelTestStats != nullptr)
        fpTypeIModelTestStats->Display();
    if (fpTypeIIIModelTestStats != nullptr)
        fpTypeIIIModelTestStats->Display();
    fGoodnessOfFit.Display();
    D::DisplayText(1, "GZLGInference display end");
}

} // namespace GZLM_NAMESPACE_800

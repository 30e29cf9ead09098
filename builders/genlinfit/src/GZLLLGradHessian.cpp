/*
 * Evaluates the log-likelihood, gradient and Hessian at given parameters and carries out the
 * Newton step that follows from them. ComputeLLGradHessian stores the derivatives,
 * ComputeHInvByGrad turns them into a step, and UpdateParameters applies that step with a factor
 * alpha; they must run in this order. The separation check and the moment-free calls around it
 * share the same settings and design. Scale and k are stepped on the log scale, beside the
 * regression parameters.
 */
#include "genlinfit/GZLLLGradHessian.h"

#include "genlinfit/GZLPreStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

// A null optimizer is accepted: the settings pointer stays null and no factory is built, which the
// methods test for before using either. Several initialisers read fpSettings, so it must be
// initialised ahead of them.
GZLLLGradHessian::GZLLLGradHessian(GZLOptimizer* optimizer)
    : fpSettings(optimizer != nullptr ? &optimizer->GetDM().GetSettings() : nullptr),
      fpOptimizer(optimizer),
      fScale(optimizer != nullptr ? optimizer->GetScale() : AkMV::Missing()),
      fK(optimizer != nullptr ? optimizer->GetDistParam() : AkMV::Missing()),
      fbWithWe(true),
      fCSIteration(fpSettings != nullptr ? fpSettings->GetCSIteration() : 0),
      fNBadRecords(0),
      fLogLike(AkMV::Missing()),
      fbRedundantPhiOrK(false),
      fbScaleByML(fpSettings != nullptr && fpSettings->GetScaleType() == GZLConst_800::SCALE_MLE),
      fbKByML(fpSettings != nullptr && fpSettings->GetDistParamType() == GZLConst_800::DIST_PARAM_MLE) {
    if (fpOptimizer == nullptr)
        return;
    fpStatFactory = std::make_unique<GZLStatFactory>(fpOptimizer->GetDM());
    // The factory needs to know which parameters the fit's initial Hessian kept before its first
    // pass.
    fpStatFactory->SetInitRedunInfo(fpOptimizer->GetRedunInitHess());
}

GZLLLGradHessian::~GZLLLGradHessian() = default;

// Bad records are counted even when the pass fails, but the outputs are written only once the
// log-likelihood is known to be present. A singular Hessian is just a warning, with all outputs
// filled.
AkStatus GZLLLGradHessian::ComputeLLGradHessian(const std::vector<double>& params, double scale, double k,
                                                double& ll, std::vector<double>& gradient, AkSymMatrix& hessian,
                                                bool llOnly) {
    if (!fpStatFactory)
        return GZLStatus::Error(GZLStatus::kInternalError);
    // With a scale or k being estimated, params carries it as its last entry: 4 values then mean
    // nBeta = 3, and index 3 is the extra parameter.
    const int nBeta = static_cast<int>(params.size()) - (ExtraParameter() ? 1 : 0);
    // Only the negative binomial carries k, and its pass always takes it.
    if (fbKByML && !fpStatFactory->SetParam(k))
        return GZLStatus::Error(GZLStatus::kInternalError);

    AkStatus status = fpStatFactory->Compute(params, scale, fbWithWe, llOnly, false);
    fNBadRecords = fpStatFactory->GetNBadRecords();
    if (status.IsError())
        return status;
    fLogLike = fpStatFactory->GetLogLikeValue();
    if (AkMV::IsMissing(fLogLike))
        return GZLStatus::Error(GZLStatus::kInternalError);
    // After a log-likelihood-only pass the factory still holds the gradient and Hessian of its
    // last full pass; they are handed out as they are, in information form.
    fvGradient = fpStatFactory->GradientRef();
    fHessian = fpStatFactory->HessianRef();
    ll = fLogLike;
    gradient = fvGradient;
    hessian = fHessian;

    // Aliasing the fit did not have: a parameter kept by the fit's initial Hessian, or the scale
    // (k), that the generalized inverse of this Hessian leaves out. A log-likelihood-only pass
    // before any full one has no Hessian to judge.
    if (fHessian.GetNRows() > 0) {
        // The inverse goes into a separate matrix, so this check does not disturb fHessianInv or a
        // step already computed from it.
        fpOptimizer->ComputeInverse(fHessian, fCheckInverse, fCheckAliased);
        const bool newAliased = fpOptimizer->GetRedunInitHess().IsNewFalse(fCheckAliased, nBeta);
        fbRedundantPhiOrK = ExtraParameter() && nBeta >= 0 && !fCheckAliased.IsIn(nBeta);
        if (newAliased || fbRedundantPhiOrK)
            status = GZLStatus::Warning(GZLStatus::kSingularHessian);
    }

    // Only the caller's matrix changes sign, to that of the log-likelihood's second derivatives.
    // fHessian stays in information form, which ComputeHInvByGrad relies on for the direction of
    // the step.
    if (!llOnly)
        hessian.ChangeSign();
    return status;
}

// Tests for complete or quasi-complete separation. The criterion is written only when one of them
// is found, so the caller's value otherwise survives.
AkStatus GZLLLGradHessian::CheckForCSOrQCS(const std::vector<double>& params, int iteration, bool early,
                                           GZLConst_800::StoppingCriteria& criterion) {
    if (!fpStatFactory)
        return GZLStatus::Error(GZLStatus::kInternalError);
    const bool applies = fpSettings->IsSingleDependentForBinomial() ||
                         fpSettings->GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    // The early flag says which side of fCSIteration the caller is asking about. With a setting of
    // 20, iteration 5 is checked only if early is true and iteration 25 only if it is false; 0 or
    // less turns the check off.
    if (!applies || fCSIteration <= 0 || (iteration < fCSIteration) != early)
        return AkStatus();
    const AkStatus status = fpStatFactory->CheckCSOrQCS(params);
    if (status.IsWarning()) {
        if (status.GetErrorCode() == GZLStatus::kCompleteSeparation)
            criterion = GZLConst_800::STOP_COMPLETE_SEPARATION;
        else if (status.GetErrorCode() == GZLStatus::kQuasiCompleteSeparation)
            criterion = GZLConst_800::STOP_QUASI_COMPLETE_SEPARATION;
    }
    return status;
}

// Recomputes the scale from the given parameters and stores it in fScale, which keeps its old
// value if the computation fails.
AkStatus GZLLLGradHessian::ComputeScale(const std::vector<double>& params) {
    if (fpOptimizer == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    GZLPreStatFactory pre(fpOptimizer->GetDM());
    pre.SetBeta(params);
    const AkStatus status = pre.ComputePhi();
    if (!status.IsError())
        fScale = pre.GetInitPhi();
    return status;
}

// Needs a Hessian and gradient of equal size from an earlier ComputeLLGradHessian. Since fHessian
// is in information form, the product with the gradient is added to the parameters, not
// subtracted.
AkStatus GZLLLGradHessian::ComputeHInvByGrad() {
    const int n = fHessian.GetNRows();
    if (fpOptimizer == nullptr || n <= 0 || n != static_cast<int>(fvGradient.size()))
        return GZLStatus::Error(GZLStatus::kInternalError);
    AkBitSet aliased;
    if (fpOptimizer->ComputeInverse(fHessian, fHessianInv, aliased) <= 0)
        return GZLStatus::Error(GZLStatus::kInternalError);
    fHessianInv.ComputeSV(fvGradient, fvStep);
    return AkStatus();
}

// Here params holds regression values only, and the step has exactly one entry more when a scale
// or k is estimated. That entry is a change in the logarithm: scale 2, step 0.1 and alpha 0.5 give
// 2 * exp(0.05), about 2.103, so the value stays positive.
AkStatus GZLLLGradHessian::UpdateParameters(std::vector<double>& params, double& scale, double& k, double alpha) {
    const std::size_t n = params.size();
    if (fvStep.size() < n || (ExtraParameter() && fvStep.size() != n + 1))
        return GZLStatus::Error(GZLStatus::kInternalError);
    // The logarithms below need positive values; the negated form also turns away NaN.
    if ((fbScaleByML && !(scale > 0.0)) || (fbKByML && !(k > 0.0)))
        return GZLStatus::Error(GZLStatus::kInternalError);
    // The new scale and k first, so that an overflow leaves everything as it was.
    double newScale = scale;
    double newK = k;
    if (fbScaleByML) {
        ReVero_820::AkPower::Exponent(std::log(scale) + alpha * fvStep[n], newScale);
        if (AkMV::IsMissing(newScale))
            return GZLStatus::Error(GZLStatus::kInternalError);
    }
    if (fbKByML) {
        ReVero_820::AkPower::Exponent(std::log(k) + alpha * fvStep[n], newK);
        if (AkMV::IsMissing(newK))
            return GZLStatus::Error(GZLStatus::kInternalError);
    }
    // Nothing can fail from here on, so parameters, scale and k change together or not at all.
    for (std::size_t i = 0; i < n; ++i)
        params[i] += alpha * fvStep[i];
    scale = newScale;
    k = newK;
    return AkStatus();
}

void GZLLLGradHessian::Display() const {
    AkDisplay_820::DisplayText(1, "GZLLLGradHessian display start");
    AkDisplay_820::DisplayI("Number of bad records", fNBadRecords);
    AkDisplay_820::DisplayD("Log likelihood value", fLogLike);
    AkDisplay_820::DisplayDV("The gradient vector", fvGradient, false);
    AkDisplay_820::DisplayText(1, "The Hessian matrix: ");
    fHessian.Display();
    AkDisplay_820::DisplayText(1, "The inverse Hessian matrix: ");
    fHessianInv.Display();
    AkDisplay_820::DisplayDV("The Newton step", fvStep, false);
    AkDisplay_820::DisplayText(1, "GZLLLGradHessian display end");
}

} // namespace GZLM_NAMESPACE_800

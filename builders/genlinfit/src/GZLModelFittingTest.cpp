#include "genlinfit/GZLModelFittingTest.h"

#include "genlinfit/GZLInitParamsOverride.h"
#include "genlinfit/GZLPostStatFactory.h"
#include "genlinfit/GZLPreStatFactory.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include "GZLParamSizeGuard.h"

#include <algorithm>
#include <vector>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkDistFun;

GZLModelFittingTest::GZLModelFittingTest(const GZLSettings& settings)
    : fpSettings(&settings),
      fOmnibusValue(AkMV::Missing()),
      fPValue(AkMV::Missing()),
      fDF(AkMV::Missing()),
      fbFailedInitModel(false) {
    if (!settings.IsValid())
        fStatus = GZLStatus::Error(GZLStatus::kInvalidSettings);
}

double GZLModelFittingTest::GetFullModelStats(const GZLOptimizerForGZLM* optimizer) const {
    if (optimizer == nullptr)
        return AkMV::Missing();
    switch (fpSettings->GetLLType()) {
    case GZLConst_800::LL_FULL:
        return optimizer->GetFullLikelihoodValue();
    case GZLConst_800::LL_KERNEL:
        return optimizer->GetKernelLikelihoodValue();
    default:
        return AkMV::Missing();
    }
}

AkStatus GZLModelFittingTest::DoModelFittingTest(GZLOptimizerForGZLM* optimizer) {
    AkStatus result = fStatus;
    if (!result.IsError() && optimizer == nullptr)
        result = GZLStatus::Error(GZLStatus::kInternalError);
    if (result.IsError()) {
        fStatus = result;
        return fStatus;
    }

    const double fullLogLike = GetFullModelStats(optimizer);
    // Every member of the reference set counts, the estimated scale or k included.
    const double a = optimizer->GetRedundancyInfo(true).InSet();
    const double phi = optimizer->GetScale();
    if (AkMV::IsMissing(fullLogLike))
        result = GZLStatus::Error(GZLStatus::kInternalError);

    GZLDesignMatrix& dm = optimizer->GetDM();
    const GZLParamSizeGuard restoreParamSize(dm, *fpSettings);
    double nullLogLike = AkMV::Missing();
    if (!result.IsError()) {
        if (fpSettings->GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL)
            result = DoMultinomial(dm, a, phi, nullLogLike);
        else
            result = FitNullModel(dm, a, phi, nullLogLike);
    }

    if (!result.IsError()) {
        fOmnibusValue = 2.0 * (fullLogLike - nullLogLike);
        fPValue = AkDistFun::SigChi(fOmnibusValue, fDF);
        if (fOmnibusValue < 0.0)
            result = GZLStatus::Error(GZLStatus::kOmnibusStatNegative);
    }
    if (result.IsError()) {
        fOmnibusValue = AkMV::Missing();
        fPValue = AkMV::Missing();
        fDF = AkMV::Missing();
    }
    fStatus = result;
    return fStatus;
}

AkStatus GZLModelFittingTest::DoMultinomial(GZLDesignMatrix& dm, double a, double phi, double& logLike) {
    logLike = AkMV::Missing();
    const int thresholds = fpSettings->GetDependentSize() - 1;
    std::vector<double> values = fpSettings->GetInitParams();
    AkStatus result;
    if (values.empty()) {
        GZLPreStatFactory pre(dm);
        result = pre.ComputeInitBetaForOrdinal();
        if (result.IsError())
            return result;
        values = pre.GetInitBeta();
    }
    // The null model keeps the thresholds only.
    for (std::size_t i = static_cast<std::size_t>(std::max(thresholds, 0)); i < values.size(); ++i)
        values[i] = 0.0;

    GZLStatFactory stats(dm);
    result = stats.Compute(values, phi, true, true, true);
    if (result.IsError())
        return result;
    logLike = stats.GetLogLikeValue();
    if (AkMV::IsMissing(logLike))
        return GZLStatus::Error(GZLStatus::kInternalError);
    if (fpSettings->GetLLType() == GZLConst_800::LL_FULL) {
        GZLPostStatFactory post(dm);
        const AkStatus postStatus = post.Compute(values, phi);
        if (postStatus.IsError())
            return postStatus;
        const double constant = post.GetLikeliConstPartValue();
        if (AkMV::IsMissing(constant)) {
            logLike = AkMV::Missing();
            return GZLStatus::Error(GZLStatus::kInternalError);
        }
        logLike += constant;
    }
    fDF = a - thresholds;
    return result;
}

AkStatus GZLModelFittingTest::FitNullModel(GZLDesignMatrix& dm, double a, double phi, double& logLike) {
    logLike = AkMV::Missing();
    const bool intercept = fpSettings->GetInterceptUse();
    const GZLConst_800::ScaleMethod scaleMethod = fpSettings->GetScaleType();

    // The null fit starts from the intercept's initial value (and the scale's, when that is
    // estimated by maximum likelihood); the caller's values come back when this returns.
    GZLInitParamsOverride initParams(*fpSettings);
    const std::vector<double>& given = fpSettings->GetInitParams();
    if (!given.empty()) {
        std::vector<double> reduced;
        if (intercept)
            reduced.push_back(given.front());
        if (scaleMethod == GZLConst_800::SCALE_MLE)
            reduced.push_back(given.back());
        initParams.Replace(std::move(reduced));
    }

    AkStatus result;
    {
        dm.SetParamSize(intercept ? 1 : 0);
        GZLOptimizerForGZLM null(dm);
        null.ResetListener();
        result = null.BuildModel();
        if (result.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction)
            result = GZLStatus::Error(GZLStatus::kAllInvalidRecordsForLinkFunction);
        if (!result.IsError() && !(null.GetScale() > 0.0))
            result = GZLStatus::Error(GZLStatus::kScaleIsZero);
        if (!result.IsError() && null.HasBadCases())
            result = GZLStatus::Error(GZLStatus::kInvalidRecordsForLinkFunction);
        if (!result.IsError()) {
            // With the deviance or Pearson scale both models are compared at the fitted scale.
            const bool givenScale =
                scaleMethod == GZLConst_800::SCALE_DEVIANCE || scaleMethod == GZLConst_800::SCALE_PEARSON;
            result = null.ComputeScaleAndStats(givenScale, givenScale ? phi : 0.0);
        }
        if (!result.IsError()) {
            logLike = GetFullModelStats(&null);
            if (AkMV::IsMissing(logLike))
                result = GZLStatus::Error(GZLStatus::kInternalError);
        }
        if (!result.IsError())
            fDF = a - null.GetRedundancyInfo(true).InSet();
    }
    fbFailedInitModel = result.IsError();
    return result;
}

void GZLModelFittingTest::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1, "Omnibus test display start");
    D::DisplayD("Test value", fOmnibusValue);
    D::DisplayD("Test p-value", fPValue);
    D::DisplayD("Degrees of freedom", fDF);
    D::DisplayB("Initial model failed indicator", fbFailedInitModel);
    D::DisplayText(1, "Omnibus test display end");
}

} // namespace GZLM_NAMESPACE_800

/*
 * Turns the results of a fit into goodness-of-fit figures. GZLGoodnessOfFit reads what it needs
 * from the settings and the optimizer once, in its constructor, and its getters derive ratios and
 * information criteria from those stored values. GEEGoodnessOfFit starts from a given
 * quasi-likelihood and needs Compute to supply the trace that enters QIC. A likelihood, deviance
 * or Pearson value that is missing makes the figures built on it missing too.
 */
#include "genlinfit/GZLGoodnessOfFit.h"

#include "genlinfit/GZLAlgorithm.h"

#include "genlinfit/GEEStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

bool Missing(double x) { return AkMV::IsMissing(x); }

// Members among the regression positions of an aliased set. The set of a fit whose Hessian
// carries a scale or k row has one position more than there are regression parameters; that
// position is never counted here.
int EstimableRegressionParams(const AkBitSet& set, int nParams) {
    // An empty set or zero parameters gives last = -1 and so a count of 0, without asking InRange
    // for an empty range. For a set of 5 positions and nParams = 4, positions 0 to 3 are counted.
    const int last = std::min(set.Size(), nParams) - 1;
    return last < 0 ? 0 : set.InRange(0, last);
}

} // namespace

// ---- generalized linear model ----

GZLGoodnessOfFit::GZLGoodnessOfFit(const GZLSettings& settings, const GZLOptimizerForGZLM& optimizer)
    : fDeviance(optimizer.GetDevianceValue()),
      fPearson(optimizer.GetPearsonValue()),
      fPhi(optimizer.GetScale()),
      fL(AkMV::Missing()),
      fN(0.0),
      fNCriteria(0.0),
      fD(0),
      fDistType(settings.GetDistType()),
      fScaleMethod(settings.GetScaleType()),
      fDistParamMethod(settings.GetDistParamType()),
      fbRestricted(settings.GetGZLModelType() == GZLConst_800::MODEL_GZLMMM &&
                   settings.GetThetaEstTypeGZLMMM() == GZLConst_800::THETA_EST_ML_AND_REML &&
                   settings.GetLinkType() == AkConst::LINK_IDENTITY && settings.GetDistType() == AkConst::DIST_NORMAL) {
    const bool extraByML =
        fScaleMethod == GZLConst_800::SCALE_MLE || fDistParamMethod == GZLConst_800::DIST_PARAM_MLE;
    // fD is the parameter count behind the penalties. Maximum likelihood for the scale or the
    // distribution parameter adds one, and still only one if both flags hold.
    fD = EstimableRegressionParams(optimizer.GetRedundancyInfo(true), optimizer.GetNParameters()) +
         (extraByML ? 1 : 0);

    const bool kernel = settings.GetLLType() == GZLConst_800::LL_KERNEL;
    // A scale taken from the deviance or Pearson statistic is not a maximum-likelihood estimate,
    // so fL comes from the likelihoods evaluated with the scale held fixed.
    if (fScaleMethod == GZLConst_800::SCALE_DEVIANCE || fScaleMethod == GZLConst_800::SCALE_PEARSON)
        fL = kernel ? optimizer.GetKernelLikelihoodScaleFixed() : optimizer.GetFullLikelihoodScaleFixed();
    else
        fL = kernel ? optimizer.GetKernelLikelihoodValue() : optimizer.GetFullLikelihoodValue();

    const GZLDesignMatrix& dm = optimizer.GetDesignMatrix();
    fN = dm.GetNumOfCases();
    if (settings.IsSingleDependentForBinomial()) {
        fN = dm.GetNumOfRowsForDP();
    } else if (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL || fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        // Each row counts once for every category but one: 20 rows with 4 categories give fN = 60.
        fN = static_cast<double>(dm.GetNumOfRowsForDP()) * (settings.GetDependentSize() - 1);
    }
    // fN serves the degrees of freedom, while fNCriteria serves the sample-size terms of AICC, BIC
    // and CAIC, so the two may differ for the same fit.
    fNCriteria = settings.IsEventsTrialsForBinomial() ? dm.GetSumOfFreqByTrials() : dm.GetNumOfCases();
}

double GZLGoodnessOfFit::GetScaledDevianceValue() const {
    // The negated comparison turns away a NaN scale as well as zero and negative ones.
    return Missing(fDeviance) || !(fPhi > 0.0) ? AkMV::Missing() : fDeviance / fPhi;
}

double GZLGoodnessOfFit::GetScaledPearsonValue() const {
    return Missing(fPearson) || !(fPhi > 0.0) ? AkMV::Missing() : fPearson / fPhi;
}

double GZLGoodnessOfFit::GetDF() const {
    // The constructor counted a maximum-likelihood scale in fD, but it costs no degree of freedom
    // here and is added back. With fN = 50 and 4 estimable regression parameters, fD is 5 and the
    // result is 50 - 5 + 1 = 46.
    return fN - fD + (fScaleMethod == GZLConst_800::SCALE_MLE ? 1.0 : 0.0);
}

double GZLGoodnessOfFit::GetDevianceDividedByDF() const {
    const double df = GetDF();
    return Missing(fDeviance) || !(df > 0.0) ? AkMV::Missing() : fDeviance / df;
}

double GZLGoodnessOfFit::GetPearsonDividedByDF() const {
    const double df = GetDF();
    return Missing(fPearson) || !(df > 0.0) ? AkMV::Missing() : fPearson / df;
}

double GZLGoodnessOfFit::GetAICValue() const {
    if (Missing(fL))
        return AkMV::Missing();
    // The restricted likelihood is charged for one parameter whatever fD is. With fL = -100 and fD
    // = 5 the result is 202 when restricted and 210 otherwise.
    return fbRestricted ? -2.0 * fL + 2.0 : -2.0 * fL + 2.0 * fD;
}

double GZLGoodnessOfFit::GetAICCValue() const {
    if (Missing(fL))
        return AkMV::Missing();
    if (fbRestricted) {
        // The restricted case shrinks the sample size by fD - 1 and again charges one parameter.
        // With fNCriteria = 50 and fD = 5, nStar is 46 and the penalty is 92 / 44, about 2.09; the
        // unrestricted formula below gives 500 / 44, about 11.36.
        const double nStar = fNCriteria - (fD - 1);
        return nStar - 2.0 > 0.0 ? -2.0 * fL + 2.0 * nStar / (nStar - 2.0) : AkMV::Missing();
    }
    const double denominator = fNCriteria - fD - 1.0;
    return denominator > 0.0 ? -2.0 * fL + 2.0 * fD * fNCriteria / denominator : AkMV::Missing();
}

double GZLGoodnessOfFit::GetBICValue() const {
    if (Missing(fL))
        return AkMV::Missing();
    if (fbRestricted) {
        const double nStar = fNCriteria - (fD - 1);
        return nStar > 0.0 ? -2.0 * fL + std::log(nStar) : AkMV::Missing();
    }
    return -2.0 * fL + fD * std::log(fNCriteria);
}

double GZLGoodnessOfFit::GetCAICValue() const {
    if (Missing(fL))
        return AkMV::Missing();
    // The penalty exceeds that of BIC by one for each parameter charged: by 1 in the restricted
    // case, by fD otherwise.
    if (fbRestricted) {
        const double nStar = fNCriteria - (fD - 1);
        return nStar > 0.0 ? -2.0 * fL + std::log(nStar) + 1.0 : AkMV::Missing();
    }
    return -2.0 * fL + fD * (std::log(fNCriteria) + 1.0);
}

// Belongs to the unrestricted AICC formula; at zero or below, GetAICCValue gives missing there.
// The restricted formula divides by nStar - 2 instead.
double GZLGoodnessOfFit::GetDenominator4AICC() const { return fNCriteria - fD - 1.0; }

void GZLGoodnessOfFit::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1, "Start of GZLGoodnessOfFit display.");
    D::DisplayD("fDeviance", fDeviance);
    D::DisplayD("fPearson", fPearson);
    D::DisplayD("fPhi", fPhi);
    D::DisplayD("fL", fL);
    D::DisplayD("fN", fN);
    D::DisplayI("fD", fD);
    D::DisplayI("fDistType", static_cast<int>(fDistType));
    D::DisplayD("AIC", GetAICValue());
    D::DisplayD("AICC", GetAICCValue());
    D::DisplayD("BIC", GetBICValue());
    D::DisplayD("CAIC", GetCAICValue());
    D::DisplayD("Scaled Deviance", GetScaledDevianceValue());
    D::DisplayD("Scaled Pearson", GetScaledPearsonValue());
    D::DisplayText(1, "End of GZLGoodnessOfFit display.");
}

// ---- generalized estimating equations ----

GEEGoodnessOfFit::GEEGoodnessOfFit(const GZLSettings* settings, AkBitSet estimable, double quasiLikelihood)
    : fpSettings(settings),
      fQBetaI(quasiLikelihood),
      fQIC(AkMV::Missing()),
      fQICU(AkMV::Missing()),
      fD(estimable.Size() == 0 ? 0 : estimable.InSet()),
      fTrace(0.0) {}

AkStatus GEEGoodnessOfFit::Compute(const std::vector<double>& parameters, GZLAlgorithm* independence,
                                   AkSymMatrix* robustCovariance, GEEDesignMatrix& dm) {
    // A null algorithm is passed on as a null model, which makes the other overload compute the
    // information itself.
    return Compute(parameters, independence != nullptr ? independence->GetModel() : nullptr, robustCovariance, dm);
}

// Sets fTrace to the trace of the independence information times the robust covariance. On an
// error return fTrace keeps its former value.
AkStatus GEEGoodnessOfFit::Compute(const std::vector<double>& parameters, const GZLOptimizerForGZLM* independence,
                                   AkSymMatrix* robustCovariance, GEEDesignMatrix& dm) {
    AkStatus status;
    GEEPreStatFactory pass(dm);
    const AkConst::DistType dist = fpSettings->GetDistType();
    // The distribution parameter has to be in place before the pass runs; the fitted model's value
    // takes precedence over the one in the settings.
    if (dist == AkConst::DIST_NEGATIVE_BINOMIAL)
        pass.SetParam(independence != nullptr ? independence->GetDistParam() : fpSettings->GetDistParam());
    if (robustCovariance == nullptr)
        return GZLStatus::Error(GZLStatus::kPostEstimation);

    // The independence model's Fisher-scoring Hessian is the information wanted unless it was
    // formed jointly with a maximum-likelihood scale of a distribution where that changes it.
    const bool reuse = independence != nullptr && independence->IsHessianComputedByFisher() &&
                       (fpSettings->GetScaleType() != GZLConst_800::SCALE_MLE || dist == AkConst::DIST_BINOMIAL ||
                        dist > AkConst::DIST_INVERSE_GAUSSIAN);
    AkSymMatrix information;
    if (reuse) {
        information = independence->GetHessianMatrixWithoutScalePart();
        // The information is the negative of the Hessian, so the matrix taken from the model is
        // negated before the product.
        information.ChangeSign();
    } else {
        status = pass.Compute(parameters);
        if (status.IsError())
            return status;
        information = pass.GetHessianMatrix();
    }
    AkRectMatrix product;
    if (!information.ComputeSS(*robustCovariance, product) || product.GetNRows() != product.GetNCols())
        return GZLStatus::Error(GZLStatus::kPostEstimation);
    double trace = 0.0;
    // Only the diagonal is summed: diagonal elements 1.2, 0.9 and 1.4 give fTrace = 3.5.
    for (int i = 0; i < product.GetNRows(); ++i)
        trace += product.GetElem(i, i);
    fTrace = trace;
    return status;
}

double GEEGoodnessOfFit::GetQICValue() const {
    // The value is also kept for Display, which shows missing until this getter has run. Compute
    // has to succeed beforehand, since fTrace starts at zero. A trace of 3.5 and a
    // quasi-likelihood of -100 give 207.
    fQIC = Missing(fQBetaI) ? AkMV::Missing() : 2.0 * (fTrace - fQBetaI);
    return fQIC;
}

double GEEGoodnessOfFit::GetQICUValue() const {
    // The number of estimable parameters replaces the trace, so Compute is not needed: fD = 3 and
    // a quasi-likelihood of -100 give 206.
    fQICU = Missing(fQBetaI) ? AkMV::Missing() : 2.0 * (fD - fQBetaI);
    return fQICU;
}

void GEEGoodnessOfFit::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1, "Start of GEEGoodnessOfFit display.");
    D::DisplayD("QBetaI", fQBetaI);
    D::DisplayD("QIC", fQIC);
    D::DisplayD("QICU", fQICU);
    D::DisplayI("fD", fD);
    D::DisplayText(1, "End of GEEGoodnessOfFit display.");
}

} // namespace GZLM_NAMESPACE_800

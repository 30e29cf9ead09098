// The goodness of fit of a mixed-model fit and its information criteria.

#include "glmmfit/estimation/GLMMGoodnessOfFit.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;

// An object built this way reports every criterion as missing, because fL is missing and each
// getter tests it first.
GLMMGoodnessOfFit::GLMMGoodnessOfFit()
    : fPearson(AkMV::Missing()), fL(AkMV::Missing()), fNCases(0.0), fNNRedunInFixed(0), fNCovarParams(0),
      fN(0.0), fD(0), fThetaEstType(GLMMConst_800::THETA_PL) {}

// The formulas below add penalties to fL, so it has to be on the minus two log-likelihood scale.
// The count of covariance parameters is taken from the length of the gradient, one entry per
// parameter.
GLMMGoodnessOfFit::GLMMGoodnessOfFit(const GLMMSettings& settings, const GLMMAccumStats& stats)
    : fPearson(stats.GetPearsonChiSquare()), fL(stats.GetLL()), fNCases(0.0),
      fNNRedunInFixed(stats.GetBetaRedundancy().InSet()),
      fNCovarParams(static_cast<int>(stats.GetGradient().size())), fN(0.0), fD(0),
      fThetaEstType(settings.GetThetaEstType()) {
    int nCases = 0;
    int nMissing = 0;
    // Only fNCases is kept from this call; the two integer counts are dropped. It must run before
    // SetSampleAndParamCounts, which derives fN from fNCases.
    stats.GetCounts(nCases, nMissing, fNCases);
    SetSampleAndParamCounts();
}

GLMMGoodnessOfFit::GLMMGoodnessOfFit(double pearson, double minus2LL, double nCases, int nNonRedundantFixed,
                                     int nCovarParams, GLMMConst_800::ThetaEstType type)
    : fPearson(pearson), fL(minus2LL), fNCases(nCases), fNNRedunInFixed(nNonRedundantFixed),
      fNCovarParams(nCovarParams), fN(0.0), fD(0), fThetaEstType(type) {
    SetSampleAndParamCounts();
}

// Derives the sample size fN and the parameter count fD that all the penalties share. With 100
// cases, 5 non-redundant fixed parameters and 3 covariance parameters, REPL gives fN = 95 and fD =
// 3, otherwise fN = 100 and fD = 8.
void GLMMGoodnessOfFit::SetSampleAndParamCounts() {
    if (fThetaEstType == GLMMConst_800::THETA_REPL) {
        // The restricted likelihood is that of the n - rank(X) error contrasts; the fixed
        // parameters are not among its parameters.
        fN = fNCases - fNNRedunInFixed;
        fD = fNCovarParams;
    } else {
        fN = fNCases;
        fD = fNCovarParams + fNNRedunInFixed;
    }
}

double GLMMGoodnessOfFit::GetAICValue() const {
    if (AkMV::IsMissing(fL))
        return AkMV::Missing();
    return fL + 2.0 * fD;
}

// The small-sample form of AIC. With fN = 100 and fD = 4 the denominator is 95 and the penalty 800
// / 95 = 8.42, against 8 for AIC.
double GLMMGoodnessOfFit::GetAICCValue() const {
    const double denominator = fN - fD - 1.0;
    // The negated comparison also catches a NaN denominator, which a plain <= 0 test would let
    // through.
    if (AkMV::IsMissing(fL) || !(denominator > 0.0))
        return AkMV::Missing();
    return fL + 2.0 * fD * fN / denominator;
}

double GLMMGoodnessOfFit::GetBICValue() const {
    // The logarithm needs a positive sample size; under REPL fN can reach zero when the fixed
    // parameters use up the cases.
    if (AkMV::IsMissing(fL) || !(fN > 0.0))
        return AkMV::Missing();
    return fL + fD * std::log(fN);
}

// Adds one more fD to the BIC penalty: with fN = 100 and fD = 4 it is 22.42 instead of 18.42.
double GLMMGoodnessOfFit::GetCAICValue() const {
    if (AkMV::IsMissing(fL) || !(fN > 0.0))
        return AkMV::Missing();
    return fL + fD * (std::log(fN) + 1.0);
}

void GLMMGoodnessOfFit::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, " Start of GLMMGoodnessOfFit display:");
    DisplayD("fPearson", fPearson);
    DisplayD("fL", fL);
    DisplayI("fNNRedunInFixed", fNNRedunInFixed);
    DisplayI("fNCovarParams", fNCovarParams);
    DisplayD("fN", fN);
    DisplayI("fD", fD);
    DisplayText(1, fThetaEstType == GLMMConst_800::THETA_REPL ? " The estimation method: REPL "
                                                               : " The estimation method: PL ");
    DisplayD("AIC", GetAICValue());
    DisplayD("AICC", GetAICCValue());
    DisplayD("BIC", GetBICValue());
    DisplayD("CAIC", GetCAICValue());
    DisplayText(1, "End of GZLGoodnessOfFit display.");
}

} // namespace AkGLMM_800

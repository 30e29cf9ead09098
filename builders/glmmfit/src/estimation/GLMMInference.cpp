// The inference statistics of a converged mixed-model fit.

#include "glmmfit/estimation/GLMMInference.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

GLMMInference::GLMMInference(const GLMMSettings& settings, const std::vector<double>& beta,
                             const std::vector<double>& gamma, GLMMAccumStats& stats,
                             const GLMMCovar_800::GLMMCovarManager& manager)
    : fpAccumStats(&stats), fpCovarManager(&manager), fpSettings(&settings), fTolerance(settings.GetTolerance()),
      fInterceptUsed(settings.GetInterceptUse()), fpFittedPECovar(nullptr), fpFittedC21LeftPart(nullptr),
      fpC22FirstPart(nullptr), fvFittedBeta(beta), fvGamma(gamma), fvTheta(stats.GetTheta()),
      fBetaRedundancy(stats.GetBetaRedundancy()), fConfidenceLevel(settings.GetConfidenceLevel()),
      fGoodnessOfFit(settings, stats), fpTypeIIIModelTestStats(nullptr), fpTypeIModelTestStats(nullptr),
      fNWCases(stats.GetNWCases()), fModelType(0), fNDepCategories(0), fIsTransformedX(stats.IsTransformedX()),
      fpCorrectedModelTestStats(nullptr), fDF(0.0), fpRectScaleMatrix(nullptr), fpDiagScaleMatrix(nullptr),
      fpSatterthwaite(nullptr) {}

GLMMInference::~GLMMInference() = default;

AkStatus GLMMInference::ComputePECovar() { return fStatus; }
AkStatus GLMMInference::FillThetaParamStats(const ReVero_820::AkBitSet&) { return fStatus; }
AkStatus GLMMInference::FillBetaParamStats() { return fStatus; }
AkStatus GLMMInference::SetModelTesting(AkSymMatrix&) { return fStatus; }
AkStatus GLMMInference::TestModelEffect() { return fStatus; }

const AkSymMatrix* GLMMInference::GetFixedPEMatrix() const {
    return fIsTransformedX ? fpFixedPECovar.get() : fpFittedPECovar;
}
AkSymMatrix* GLMMInference::GetFixedPEMatrix() { return fIsTransformedX ? fpFixedPECovar.get() : fpFittedPECovar; }
const AkRectMatrix* GLMMInference::GetC21LeftPart() const {
    return fIsTransformedX ? fpC21LeftPart.get() : fpFittedC21LeftPart;
}
AkRectMatrix* GLMMInference::GetC21LeftPart() { return fIsTransformedX ? fpC21LeftPart.get() : fpFittedC21LeftPart; }

AkStatus GLMMInference::GetGeneralEstimableFunction(AkRectMatrix*& gef, std::vector<int>& nonRedundant) const {
    gef = nullptr;
    nonRedundant.clear();
    return GLMMStatus::Error(GLMMStatus::kInternalError);
}

bool GLMMInference::GetOriginalLMatrix(int, const AkRectMatrix*& l, AkConst::AkEffectAnalysisType) {
    l = nullptr;
    return false;
}

const AkSymMatrix* GLMMInference::UsedPECovar() const { return GetFixedPEMatrix(); }
bool GLMMInference::BackTransformWithIntercept() { return false; }
bool GLMMInference::BackTransformWithoutIntercept() { return false; }
bool GLMMInference::FittedPECovarInverse(AkSymMatrix&) const { return false; }
AkStatus GLMMInference::Fail(long code) {
    fStatus = GLMMStatus::Error(code);
    return fStatus;
}

void GLMMInference::Display() const {}

} // namespace AkGLMM_800

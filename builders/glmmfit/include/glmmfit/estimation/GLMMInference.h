#ifndef GLMMFIT_GLMMINFERENCE_H
#define GLMMFIT_GLMMINFERENCE_H

#include "glmmfit/estimation/GLMMConfIntEstimator.h"
#include "glmmfit/estimation/GLMMGoodnessOfFit.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelEffectTest.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GLMMCovar_800 {
class GLMMCovarManager;
}

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMSettings;

/// The inference statistics of a converged mixed-model fit: the covariance of the fixed
/// estimates (carried back to the predictors' own scale when the design was centred and
/// scaled), the parameter tables of the fixed effects and of the covariance parameters, the
/// residual degrees of freedom, the Type I and Type III effect tests and the corrected-model
/// test, and the goodness of fit.
///
/// The model builder makes one after the fit and drives it in this order: ComputePECovar;
/// SetSatterthWaite when the Satterthwaite method is chosen; FillThetaParamStats when there are
/// thetas; FillBetaParamStats, SetModelTesting (with the X'X of the data) and TestModelEffect
/// when there are fixed estimates. Afterwards it only answers getters. The settings, the
/// accumulated statistics, the covariance manager and the Satterthwaite calculator are the
/// caller's and must outlive it; it owns the back-transformed matrices, the interval estimator
/// and the effect tester. The first error is kept (GetStatus); a later operation answers it.
class GLMMInference {
public:
    /// Copies the estimates and the settings' model effects, takes the thetas, the fixed
    /// redundancy set and the weighted case count from the statistics, and sets the residual df
    /// (weighted cases - rank of X). For a transformed design carries beta back to the
    /// predictors' scale (adding the target's mean to the intercept when the target was centred
    /// too); a failed back-transformation leaves status 230055.
    GLMMInference(const GLMMSettings& settings, const std::vector<double>& beta, const std::vector<double>& gamma,
                  GLMMAccumStats& stats, const GLMMCovar_800::GLMMCovarManager& manager);
    GLMMInference(const GLMMInference&) = delete;
    GLMMInference& operator=(const GLMMInference&) = delete;
    ~GLMMInference();

    /// Takes the covariance of the fixed estimates and the C21 and C22 parts from the
    /// statistics; for a transformed design forms their back-transformed forms. 230055 when a
    /// product fails; the stored error when there is one.
    AkCommon_820::AkStatus ComputePECovar();
    /// The Satterthwaite calculator (not owned; null for the residual method).
    void SetSatterthWaite(ReVero_820::AkSatterthwaite* satterthwaite) { fpSatterthwaite = satterthwaite; }
    /// The theta table: standard errors and intervals from the interval estimator, Z tests and
    /// normal significances. 230055 when the redundancy set or the intervals do not have one
    /// entry per theta; the estimator's warning 230038 is kept as the status.
    AkCommon_820::AkStatus FillThetaParamStats(const ReVero_820::AkBitSet& thetaRedundancy);
    /// The fixed-effect table: standard errors, t tests (stored in the chi-square field, df
    /// field 1), significances at each parameter's df (residual or Satterthwaite) and t
    /// intervals, exponentiated for the log and logit type models. Warning 230056 when the
    /// covariance is missing; nothing is done after a stored error or warning.
    AkCommon_820::AkStatus FillBetaParamStats();
    /// Makes the effect tester over the estimates, their covariance and X'X (which must
    /// outlive this object). 230055 for a second tester or a missing covariance.
    AkCommon_820::AkStatus SetModelTesting(ReVero_820::AkSymMatrix& xPrimeX);
    /// Runs the Type I / Type III tests and the corrected-model test; 230055 without a tester.
    /// Answers the tester's status, except that warning 321 becomes OK when the only untestable
    /// Type III effect is the intercept.
    AkCommon_820::AkStatus TestModelEffect();

    /// The covariance of the fixed estimates on the predictors' scale (null before
    /// ComputePECovar).
    const ReVero_820::AkSymMatrix* GetFixedPEMatrix() const;
    ReVero_820::AkSymMatrix* GetFixedPEMatrix();
    /// The left factor of C21 (C21 = -C21L C11) on the predictors' scale; null before
    /// ComputePECovar or without random effects.
    const ReVero_820::AkRectMatrix* GetC21LeftPart() const;
    ReVero_820::AkRectMatrix* GetC21LeftPart();
    /// The first part of C22, one block per super-subject; null before ComputePECovar.
    const ReVero_820::AkSymBlockDiagMatrix* GetC22FirstPart() const { return fpC22FirstPart; }
    ReVero_820::AkSymBlockDiagMatrix* GetC22FirstPart() { return fpC22FirstPart; }
    const std::vector<ReVero_820::AkRegrParameterStats>& GetBetaParamStats() const { return fvBetaParamStats; }
    const std::vector<ReVero_820::AkRegrParameterStats>& GetThetaParamStats() const { return fvThetaParamStats; }
    const GLMMGoodnessOfFit& GetGoodnessOfFit() const { return fGoodnessOfFit; }
    /// The tests; null until TestModelEffect has produced them.
    const ReVero_820::AkModelTestStats* GetTypeITestStats() const { return fpTypeIModelTestStats; }
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const { return fpTypeIIIModelTestStats; }
    const ReVero_820::AkModelTestStats* GetCorrectedModelTest() const { return fpCorrectedModelTestStats; }
    /// Residual degrees of freedom: weighted cases - rank of X.
    double GetDF() const { return fDF; }
    /// The fixed estimates on the predictors' scale.
    const std::vector<double>& GetBeta() const { return fIsTransformedX ? fvBeta : fvFittedBeta; }
    const std::vector<double>& GetGamma() const { return fvGamma; }
    const std::vector<double>& GetTheta() const { return fvTheta; }
    const ReVero_820::AkBitSet& GetBetaRedundancy() const { return fBetaRedundancy; }
    const ReVero_820::AkBitSet& GetThetaRedundancy() const { return fThetaRedundancy; }
    /// The back-transformation of a transformed design without intercept (null otherwise).
    const ReVero_820::AkDiagMatrix* GetDiagScaleMatrix() const { return fpDiagScaleMatrix; }
    /// The back-transformation of a transformed design with intercept (null otherwise).
    const ReVero_820::AkRectMatrix* GetRectScaleMatrix() const { return fpRectScaleMatrix; }
    /// The Satterthwaite calculator handed over with SetSatterthWaite (null when none).
    ReVero_820::AkSatterthwaite* GetSatterthwaite() const { return fpSatterthwaite; }
    /// The effect tester's general estimable function and the 1-based indices of the
    /// non-redundant parameters; 230055 (gef null) without a tester.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& gef,
                                                       std::vector<int>& nonRedundant) const;
    /// The effect tester's L matrix of an effect for Type I (0) or Type III (1), through the
    /// back-transformation of a transformed design; false (l null) for other types or without
    /// a tester.
    bool GetOriginalLMatrix(int effect, const ReVero_820::AkRectMatrix*& l, AkConst::AkEffectAnalysisType type);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    void Display() const;

private:
    // The covariance the tables and the tests use: back-transformed for a transformed design.
    const ReVero_820::AkSymMatrix* UsedPECovar() const;
    // Back-transforms C11 and C21L for a transformed design with (S) or without (D) intercept.
    bool BackTransformWithIntercept();
    bool BackTransformWithoutIntercept();
    // V^- = the Cholesky inverse of the fitted C11 into out; false when it fails.
    bool FittedPECovarInverse(ReVero_820::AkSymMatrix& out) const;
    // V^- P (p x p), P the model-based covariance, for the robust C21 back-transformation.
    bool RobustMiddle(ReVero_820::AkRectMatrix& vp) const;
    AkCommon_820::AkStatus Fail(long code);

    GLMMAccumStats* fpAccumStats;
    [[maybe_unused]] const GLMMCovar_800::GLMMCovarManager* fpCovarManager;
    const GLMMSettings* fpSettings;
    double fTolerance;
    std::vector<ReVero_820::AkModelEffect> fvModelEffects;
    bool fInterceptUsed;
    ReVero_820::AkSymMatrix* fpFittedPECovar;
    ReVero_820::AkRectMatrix* fpFittedC21LeftPart;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpC21LeftPart;
    ReVero_820::AkSymBlockDiagMatrix* fpC22FirstPart;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpFixedPECovar;
    std::vector<ReVero_820::AkRegrParameterStats> fvBetaParamStats;
    std::vector<ReVero_820::AkRegrParameterStats> fvThetaParamStats;
    std::vector<double> fvFittedBeta;
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    std::vector<double> fvTheta;
    std::unique_ptr<GLMMConfIntEstimator> fpConfIntEstimator;
    ReVero_820::AkBitSet fBetaRedundancy;
    ReVero_820::AkBitSet fThetaRedundancy;
    double fConfidenceLevel;
    GLMMGoodnessOfFit fGoodnessOfFit;
    const ReVero_820::AkModelTestStats* fpTypeIIIModelTestStats;
    const ReVero_820::AkModelTestStats* fpTypeIModelTestStats;
    std::unique_ptr<ReVero_820::AkModelEffectTest> fpModelEffectTest;
    AkCommon_820::AkStatus fStatus;
    double fNWCases;
    std::vector<int> fvEffectBeginParams;
    std::vector<int> fvEffectNParams;
    int fModelType;
    int fNDepCategories;
    bool fIsTransformedX;
    const ReVero_820::AkModelTestStats* fpCorrectedModelTestStats;
    double fDF;
    const ReVero_820::AkRectMatrix* fpRectScaleMatrix;
    const ReVero_820::AkDiagMatrix* fpDiagScaleMatrix;
    ReVero_820::AkSatterthwaite* fpSatterthwaite;
    // The residual parameters' Z'W_fX and Z'W_fZ per super-subject as plain pointers, the form
    // the Satterthwaite calculator keeps a reference to; filled once, by FillBetaParamStats.
    std::vector<std::vector<ReVero_820::AkRectMatrix*>> fvWzxDerivR;
    std::vector<std::vector<ReVero_820::AkSymMatrix*>> fvWzzDerivR;
};

} // namespace AkGLMM_800

#endif

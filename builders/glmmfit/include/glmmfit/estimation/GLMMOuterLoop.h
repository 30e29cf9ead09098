#ifndef GLMMFIT_GLMMOUTERLOOP_H
#define GLMMFIT_GLMMOUTERLOOP_H

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/estimation/LMMEstimator.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/AkIterationReporter.h"
#include "statbase/protocol/ProgressListener.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

/// The linearization loop of a generalized linear mixed model: initial covariance parameters,
/// then inner estimations of the linear mixed model for the working response around the current
/// fixed and random effects (PQL or MQL) until every theta settles, then the Hessian of the
/// objective at the final thetas, its inverse and the post-estimation statistics. A normal model
/// with the identity link is linear: one inner estimation, no working response.
class GLMMOuterLoop {
public:
    /// Takes the accumulated statistics from the data handler (which must hold them) and the
    /// covariance manager and design matrix from them; the tolerance from the settings.
    GLMMOuterLoop(const GLMMSettings& settings, GLMMDataHandler& dataHandler, std::vector<double>& theta,
                  ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings);
    ~GLMMOuterLoop();
    GLMMOuterLoop(const GLMMOuterLoop&) = delete;
    GLMMOuterLoop& operator=(const GLMMOuterLoop&) = delete;

    /// The whole fit. Answers the first error (of the initial values, an inner estimation, the
    /// final passes), warning 230092 for a fixed part that fits perfectly (before any inner
    /// estimation), 230072 for a theta that is not finite after an inner estimation or a Hessian
    /// that cannot be inverted, 230046 (link keyword as its parameter) when the last inner
    /// estimation met records invalid for the link. Warnings 230094 and 230037 go to list 0.
    AkCommon_820::AkStatus Estimate();
    /// Initial thetas from the residual mean square of the fixed-effects-only fit (one pass).
    AkCommon_820::AkStatus ComputeInitTheta1();
    /// MINQUE(0) initial values are not computed: error 230055.
    AkCommon_820::AkStatus ComputeInitThetaMinque0();
    /// Sets the stop flag when the iteration limit is reached or every theta changed by less than
    /// the tolerance relative to its size: 2|c - d| / (|d| + |c| + 1e-6).
    void CheckForConvergence();
    /// The outer-iteration progress report; with a countdown, only when it runs out (then it is
    /// reset to the iteration frequency); without one, always.
    void ReportProgress(ReVero_820::AkIterationReporter* reporter, AkCommon_820::ProgressListener* listener,
                        int* countdown);

    const std::vector<double>& GetBeta() const { return fvBeta; }
    const std::vector<double>& GetGamma() const { return fvGamma; }
    const ReVero_820::AkBitSet& GetBetaRedundancy() const { return fBetaRedundancy; }
    const ReVero_820::AkBitSet& GetThetaRedundancy() const { return fThetaRedundancy; }
    /// The inverse Hessian of the covariance parameters after the loop; null before.
    const ReVero_820::AkSymMatrix* GetHessianInv() const { return fpHessianInv; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    bool IsModelBuilt() const { return fbModelBuilt; }
    int GetNIterations() const { return fNIterations; }
    bool IsLoopStopped() const { return fbStopLoop; }
    void Display() const;

private:
    bool IsLinear() const;
    // Adds 230094 for every iteration-limit warning of the inner optimizer.
    void AddInnerIterationLimit(const LMMEstimator& estimator);
    AkCommon_820::AkStatus Fail(const AkCommon_820::AkStatus& status);

    const GLMMSettings& frSettings;
    bool fbModelBuilt = false;
    GLMMDataHandler& frDataHandler;
    GLMMAccumStats* fpAccumStats = nullptr;
    GLMMCovar_800::GLMMCovarManager* fpCovManager = nullptr;
    GLMMCovar_800::GLMMDesignMatrix* fpDesignMatrix = nullptr;
    std::vector<double>& frTheta;
    std::vector<double> fvPrevTheta;
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    ReVero_820::AkBitSet fBetaRedundancy;
    ReVero_820::AkBitSet fThetaRedundancy;
    ReVero_820::AkCancelInfo& frCancelInfo;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
    std::unique_ptr<GLMMYWAdapter> fpYWAdapter;
    bool fbStopLoop = false;
    int fNIterations = 0;
    double fTolerance = 0.0;
    const ReVero_820::AkSymMatrix* fpHessianInv = nullptr;
};

} // namespace AkGLMM_800

#endif

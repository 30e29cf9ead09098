#ifndef GLMMFIT_LMMESTIMATOR_H
#define GLMMFIT_LMMESTIMATOR_H

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "minimizer/AkOptimParams.h"
#include "minimizer/IAkOptimizer.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/ProgressListener.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

/// One inner estimation of the linearized model: minimizes minus twice the (restricted) log
/// pseudo-likelihood of the linear mixed model over the covariance parameters with the numeric
/// optimizer, whose data passes the data handler makes, then has beta and gamma computed at the
/// optimum. The optimizer parameters are built from the settings once, at construction; every
/// Estimate creates a fresh optimizer. When the optimizer reports that its Newton Hessian stayed
/// not positive definite, the estimation goes on with quasi-Newton (BFGS) steps from the point
/// reached, and stays quasi-Newton for the rest of the fit.
class LMMEstimator {
public:
    /// Takes the accumulated statistics from the data handler (which must hold them) and the
    /// covariance manager and design matrix from them. Invalid optimizer parameters leave status
    /// 230055, which every Estimate answers.
    LMMEstimator(const GLMMSettings& settings, GLMMDataHandler& dataHandler, std::vector<double>& theta,
                 ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings);
    ~LMMEstimator();
    LMMEstimator(const LMMEstimator&) = delete;
    LMMEstimator& operator=(const LMMEstimator&) = delete;

    /// The optimizer parameters of the settings: each setting copied into its member when in
    /// range (an out-of-range one leaves the default), the three convergence checks set from
    /// the settings' flags, objectives below 0 taken as they are.
    static ReVero_820::AkOptimParams MakeOptimParams(const GLMMSettings& settings);
    /// The estimation status of an optimizer error: 501 230055, 502 230072, 503 230023,
    /// 504 230087; any other status (cancellation 1 among them) unchanged.
    static AkCommon_820::AkStatus TranslateOptimizerStatus(const AkCommon_820::AkStatus& status);

    /// One inner estimation from the current thetas, which it overwrites with the estimates.
    /// The listener (may be null) receives the optimizer's iteration reports. Answers the
    /// construction error, 230055 when no optimizer can be created, the translated optimizer
    /// error, or the error of the beta-and-gamma pass.
    AkCommon_820::AkStatus Estimate(AkCommon_820::ProgressListener* listener);

    bool IsModelBuilt() const { return fbModelBuilt; }
    const std::vector<double>& GetBeta() const { return fvBeta; }
    const std::vector<double>& GetGamma() const { return fvGamma; }
    const ReVero_820::AkBitSet& GetRedunBeta() const { return fBetaRedundancy; }
    /// The optimizer of the last estimation (null before the first), kept for its warnings.
    const ReVero_820::IAkOptimizer* GetOptimizer() const { return fpOptimizer.get(); }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    int GetNInvalidForLinkRecords() const { return fNInvalidForLink; }
    const ReVero_820::AkOptimParams& GetParams() const { return fParams; }
    void Display() const;

private:
    /// A new optimizer on the handler, the statistics and theta with the current parameters;
    /// false (status 230055) when the factory has none.
    bool CreateOptimizer(AkCommon_820::ProgressListener* listener);

    const GLMMSettings& frSettings;
    bool fbModelBuilt = false;
    GLMMDataHandler& frDataHandler;
    GLMMAccumStats* fpAccumStats = nullptr;
    GLMMCovar_800::GLMMCovarManager* fpCovManager = nullptr;
    GLMMCovar_800::GLMMDesignMatrix* fpDesignMatrix = nullptr;
    std::vector<double>& frTheta;
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    ReVero_820::AkBitSet fBetaRedundancy;
    std::unique_ptr<ReVero_820::IAkOptimizer> fpOptimizer;
    ReVero_820::AkOptimParams fParams;
    [[maybe_unused]] ReVero_820::AkCancelInfo& frCancelInfo;
    AkCommon_820::AkStatus fStatus;
    [[maybe_unused]] AkCommon_820::AkWarnings& frWarnings;
    int fNInvalidForLink = 0;
    // Carried over a technique switch (reused between estimations).
    std::vector<double> fvTransGradient;
    std::vector<double> fvTransPrevGradient;
    std::vector<double> fvTransPrevEstimates;
};

} // namespace AkGLMM_800

#endif

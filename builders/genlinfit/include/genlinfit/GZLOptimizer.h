#ifndef GENLINFIT_GZLOPTIMIZER_H
#define GENLINFIT_GZLOPTIMIZER_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLReporter.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The base of the estimation drivers: what every fit produces and the inference code reads
// afterwards (estimates on the estimation and the original predictor scale, gradient, Hessian
// and its generalized inverse, aliased-parameter sets, scale and k, iteration count, stopping
// criterion, warnings, flags and status), and the one generalized inverse all drivers use. A set
// bit of an aliased set marks an estimable parameter; an entry after the regression parameters
// belongs to the scale or k.
class GZLOptimizer {
public:
    explicit GZLOptimizer(GZLDesignMatrix& dm);
    GZLOptimizer(const GZLOptimizer&) = delete;
    GZLOptimizer& operator=(const GZLOptimizer&) = delete;
    virtual ~GZLOptimizer();

    /// Generalized inverse by a pivot-tolerant Cholesky factor, pivots judged against the
    /// diagonal raised to tolerance x its largest element; small off-diagonal elements of the
    /// inverse are cleaned. Answers the rank; aliased marks the estimable rows.
    int ComputeInverse(const ReVero_820::AkSymMatrix& h, ReVero_820::AkSymMatrix& inverse,
                       ReVero_820::AkBitSet& aliased) const;
    /// Inverts the stored Hessian, updates the aliasing and with step forms step = inverse gradient.
    int ComputeHInverseS(bool step);
    /// Negates Hessian and inverse, only without error and with a positive scale.
    void ChangeHessianSign();
    void ZeroOutRedunPars(bool reference);
    void CopyInitStats(const GZLOptimizer& other);
    void SetInitHessian(const ReVero_820::AkSymMatrix& h) { fInitHessian = h; }
    /// A listener given to an optimizer built without one gets its reporter now.
    AkCommon_820::ProgressListener* ChangeProgressListener(AkCommon_820::ProgressListener* listener);
    void ResetListener() { fpListener = nullptr; }

    std::vector<double> GetParameters(bool estimationScale) const;
    std::vector<double> GetParametersOnOrig() const { return fvEstimatesOrig; }
    const std::vector<double>& GetGradientVector() const { return fvGradient; }
    const ReVero_820::AkSymMatrix& GetHessianMatrix() const { return fHessian; }
    const ReVero_820::AkSymMatrix* GetHessianMatrixPtr() const { return &fHessian; }
    const ReVero_820::AkSymMatrix& GetHessianInvMatrix() const { return fHessianInv; }
    const ReVero_820::AkSymMatrix& GetInitHessian() const { return fInitHessian; }
    const ReVero_820::AkSymMatrix* GetXXExtendedPtr() const { return fpXXExtended.get(); }
    const std::vector<double>& GetInitParam() const { return fvInitParams; }
    double GetInitPhi() const { return fInitPhi; }
    double GetInitK() const { return fInitK; }
    const std::vector<double>& GetMeanValues() const { return fvCovariateMeans; }
    const GZLDesignMatrix& GetDesignMatrix() const { return fDesignMatrix; }
    const GZLDesignMatrix& GetDM() const { return fDesignMatrix; }
    /// The design matrix for further passes (the evaluators of constrained searches run their own).
    GZLDesignMatrix& GetDM() { return fDesignMatrix; }
    double GetScale() const { return fScale; }
    double GetDistParam() const { return fK; }
    int GetNIterations() const { return fIterations; }
    int GetStoppingCrit() const { return fStoppingCriterion; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fvWarnings; }
    bool HasBadCases() const { return fbBadCases; }
    bool IsModelBuilt() const { return fbModelBuilt; }
    bool IsSingularHessian() const { return fbSingularHessian; }
    bool IsPerfectFit() const { return fbPerfectFit; }
    bool IsRedundantPhiOrK() const { return fbRedundantPhiOrK; }
    int GetNParameters() const { return static_cast<int>(fvEstimates.size()); }
    const ReVero_820::AkBitSet& GetRedundancyInfo(bool reference) const {
        return reference ? fReferenceAliased : fLatestAliased;
    }
    const ReVero_820::AkBitSet& GetRedunInitHess() const { return fInitHessianAliased; }
    bool GetParamsForEffect(int i, int& first, int& count) const;
    bool GetParamsForEffectOrdinal(int i, int& first, int& count) const;
    void Display() const {}

protected:
    void AddWarning(const AkCommon_820::AkStatus& warning) { fvWarnings.push_back(warning); }

    const GZLSettings& fSettings;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkCommon_820::ProgressListener* fpListener;
    std::unique_ptr<GZLReporter> fpReporter;
    int fNParams;
    std::vector<double> fvStep;
    std::vector<double> fvEstimates;
    std::vector<double> fvEstimatesOrig;
    std::vector<double> fvLastEstimates;
    double fScale;
    double fLastScale;
    double fK;
    double fLastK;
    double fDependentMean;
    GZLDesignMatrix& fDesignMatrix;
    std::vector<double> fvCovariateMeans;
    AkCommon_820::AkStatus fStatus;
    std::vector<double> fvGradient;
    std::vector<double> fvWork;
    ReVero_820::AkSymMatrix fHessian;
    ReVero_820::AkSymMatrix fWorkMatrix;
    ReVero_820::AkSymMatrix fHessianInv;
    ReVero_820::AkSymMatrix fInitHessian;
    ReVero_820::AkBitSet fReferenceAliased;
    ReVero_820::AkBitSet fLatestAliased;
    bool fbSingularHessian;
    ReVero_820::AkBitSet fInitHessianAliased;
    bool fbModelBuilt;
    int fScaleMethod;
    int fIterations;
    bool fbConverged;
    int fStoppingCriterion;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
    bool fbBadCases;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpXXExtended;
    std::vector<double> fvInitParams;
    double fInitPhi;
    double fInitK;
    bool fbRedundantPhiOrK;
    bool fbPerfectFit;
};

} // namespace GZLM_NAMESPACE_800

#endif

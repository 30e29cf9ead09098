#ifndef GENLINFIT_GZLOPTIMIZERFORGZLM_H
#define GENLINFIT_GZLOPTIMIZERFORGZLM_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLStatFactory.h"

#include <memory>
#include <vector>

// Diagnostic switches, off at load: dumps of the fit, and with the second the convergence
// measures and the iteration pass in every dump. Read once at the start of each fit.
extern "C" {
extern bool bDisplayGZLOptimizer;
extern bool bNeedLoopGZLDisplay;
}

namespace GZLM_NAMESPACE_800 {

struct GZLPackedMeanCounts;

// Fits a generalized linear model by maximum likelihood: the normal model with identity link in
// closed form, every other model from starting values by Fisher scoring, Newton-Raphson or their
// hybrid with step halving, three convergence criteria and separation checks. During the fit
// the Hessian is held in information form; a successful fit with a positive scale flips the
// signs of the Hessian and its inverse once at the end. An estimated log scale or log k is the
// last row of gradient, Hessian and inverse.
class GZLOptimizerForGZLM : public GZLOptimizer {
public:
    explicit GZLOptimizerForGZLM(GZLDesignMatrix& dm);
    ~GZLOptimizerForGZLM() override;

    /// The fit. Error 130079 when it overflowed: an estimate, the gradient, the kernel
    /// log-likelihood, the scale or an estimated k is infinite or undefined.
    AkCommon_820::AkStatus BuildModel();
    void SetThetaEstTypeGZLMMM(GZLConst_800::ThetaEstTypeGZLMMM type) { fThetaEstType = type; }
    GZLConst_800::ThetaEstTypeGZLMMM GetThetaEstTypeGZLMMM() const { return fThetaEstType; }
    void SetBuildModelForLRFlag(bool on) { fbLRRefit = on; }
    /// Sends the end-of-iterations marker to the iteration listener.
    void ReportMarker();

    double GetKernelLikelihoodValue() const { return fKernelLL; }
    double GetFullLikelihoodValue() const { return fFullLL; }
    double GetConstLikelihoodValue() const { return fConstLL; }
    double GetFullLikelihoodScaleFixed() const { return fFullLLScaleFixed; }
    double GetKernelLikelihoodScaleFixed() const { return fKernelLLScaleFixed; }
    double GetDevianceValue() const { return fDeviance; }
    double GetPearsonValue() const { return fPearson; }
    bool IsHessianComputedByFisher() const { return fbFisher; }
    std::vector<double> GetGradientVectorWithoutScalePart() const;
    ReVero_820::AkSymMatrix GetHessianMatrixWithoutScalePart() const;
    ReVero_820::AkSymMatrix GetHessianInvMatrixWithoutScalePart() const;
    void ComputeInitForProConf(double& q, std::vector<double>& v) const;
    double GetHesInverseElem(int i, int j) const { return fHessianInv.GetElem(i, j); }
    void ClearValues();
    double GetSumOfLogs() const { return fSumOfLogs; }

    /// Post-estimation: deviance, Pearson chi-square and the constant likelihood part, the
    /// deviance or Pearson scale (the given one when useGiven and positive) with gradient,
    /// Hessian and inverse rescaled to it, the full log-likelihood, the robust middle part, the
    /// prediction Hessian and the score test. The stored status becomes the last warning; error
    /// 130079 (and the model is not built) when a deviance, Pearson chi-square, scale or
    /// log-likelihood overflowed.
    AkCommon_820::AkStatus ComputeScaleAndStats(bool useGiven, double givenScale);
    /// The restricted log-likelihood terms of the mixed-model caller's normal identity fit.
    void ComputeLLForGLMMToLRAndREPL();
    double GetLMValue() const { return fLMValue; }
    double GetLMPValue() const { return fLMPValue; }
    double GetLMDF() const { return fLMDF; }
    double GetLagrangeSigLessZero() const { return fLMSigLess; }
    double GetLagrangeSigGreaterZero() const { return fLMSigGreater; }
    double GetLagrangeSigNonDir() const { return fLMSigNonDir; }
    const ReVero_820::AkSymMatrix& GetPartRobCovMatrix() const { return fRobustMiddle; }
    /// The Hessian for prediction variances: the prediction accumulator's when there is one,
    /// else the fit's (without the scale row when the scale is estimated).
    const ReVero_820::AkSymMatrix& GetHessianMatrixForWe();
    /// Its generalized inverse, formed on first use (sign-flipped when it is the fit's own).
    const ReVero_820::AkSymMatrix& GetHessianInvMatrixForWe();
    int GetNBadRecords() const { return fNBadRecords; }
    /// The fit's summary to the display stream; with bNeedLoopGZLDisplay also the convergence
    /// measures and the iteration pass.
    void Display() const;
    /// Every value the fit holds to the display stream, whatever the switches say: the summary,
    /// the last accepted iterate, the Newton step, the initial and inverse Hessians and the three
    /// aliased sets, the score test, the loop's limits and flags, the convergence measures
    /// (absolute and relative) and the iteration pass.
    void DebugDisplay() const;

private:
    bool ExtraParameter() const { return fbScaleByML || fbKByML; }
    AkCommon_820::AkStatus ClosedFormSolution();
    AkCommon_820::AkStatus ComputeInitialValues();
    AkCommon_820::AkStatus InitialBeta(bool wantInitHessian);
    AkCommon_820::AkStatus ComputeInitStats();
    void SetConstPartLL();
    void ComputeFullLogLikelihood();
    AkCommon_820::AkStatus ComputeLLGradHessian();
    AkCommon_820::AkStatus HandleZeroScaleOrK();
    void ComputeHInverseS(bool step, bool reset);
    AkCommon_820::AkStatus DoMainLoop();
    void UpdateParameters(double alpha);
    bool Evaluate(AkCommon_820::AkStatus& status);
    void AcceptIterate();
    void RestoreLastValues(const std::vector<double>& g, const ReVero_820::AkSymMatrix& h,
                           const ReVero_820::AkSymMatrix& hi, double previousKernel);
    bool CheckForConvergence();
    AkCommon_820::AkStatus CheckSeparation(bool duringIterations);
    AkCommon_820::AkStatus RefreshOriginalEstimates();
    void ReportProgress(int* countdown);
    AkCommon_820::AkStatus BackTransform(bool failedAllInvalid);
    // Estimates, gradient, kernel log-likelihood, scale and an estimated k all finite numbers.
    bool IsFiniteFit() const;
    double NewtonDecrement() const;
    // The goodness-of-fit pass; meanCounts gets its counts of the packed rows with a mean, which
    // the second pass at the same estimates may take instead of counting them again.
    AkCommon_820::AkStatus ComputePostStats(GZLPackedMeanCounts& meanCounts);
    AkCommon_820::AkStatus RecomputeScaleParam(const AkCommon_820::AkStatus& status);
    void RecomputeLSH();
    void ComputeSecondPostStats(const GZLPackedMeanCounts& meanCounts);

    GZLStatFactory fStatFactory;
    int fMaxIterations;
    int fMaxStepHalvings;
    int fCSIteration;
    double fKernelLL;
    double fPrevKernelLL;
    double fFullLL;
    double fConstLL;
    // The constant part SetConstPartLL summed over the packed rows and its scale (missing when
    // there is none), which the goodness-of-fit pass at the same scale takes as its own.
    double fPackedConstPart;
    double fPackedConstPhi;
    double fFullLLScaleFixed;
    double fKernelLLScaleFixed;
    ReVero_820::AkSymMatrix fRobustMiddle;
    bool fbScaleByML;
    double fDeviance;
    double fPearson;
    int fTotalIterations;
    int fStepHalvings;
    bool fbFisher;
    bool fbConstPartPerScale;
    std::unique_ptr<GZLHessianMatrix> fpPredictionHessian;
    int fNBadRecords;
    bool fbKByML;
    bool fbLRRefit;
    GZLConst_800::ThetaEstTypeGZLMMM fThetaEstType;
    double fSumOfLogs;
    bool fbDisplay;
    bool fbLoopDisplay;
    double fLMValue;
    double fLMPValue;
    double fLMDF;
    double fLMSigLess;
    double fLMSigGreater;
    double fLMSigNonDir;
    ReVero_820::AkSymMatrix fPredictionHessianNoScale;
    bool fbPredictionHessianNoScale;
    ReVero_820::AkSymMatrix fPredictionHessianInv;
    bool fbPredictionHessianInv;
    std::vector<double> fvMarkerEstimates;   // the missing estimates of the end marker
};

} // namespace GZLM_NAMESPACE_800

#endif

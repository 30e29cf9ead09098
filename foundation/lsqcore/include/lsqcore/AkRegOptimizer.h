#ifndef LSQCORE_AKREGOPTIMIZER_H
#define LSQCORE_AKREGOPTIMIZER_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace AkCommon_820 {
class AkQueryCancel;
class ProgressListener;
} // namespace AkCommon_820

namespace ReVero_820 {

class AkLogRegSettings;
class AkSymMatrix;
class IAkAccumStats;
class IAkDataHandler;
class IAkRegModel;

// Maximizes the log-likelihood of a regression model by Newton-type iterations with step
// halving. A data handler makes every pass and feeds an accumulator the log-likelihood, scores
// and information at the current estimates (the caller's vector, moved in place); the step comes
// from a Cholesky factor of the information. Convergence codes: 0 not converged, 1 log-likelihood
// criterion met, 2 parameter criterion met, 3 both, 4 singular information, 5 step halvings
// exhausted, 6 maximum iterations, 7 complete separation, 8 quasi-complete separation, 9 no
// iteration made. At the end the owned matrix holds the inverse information of the estimates.
class AkRegOptimizer {
public:
    AkRegOptimizer(const AkLogRegSettings& settings, const IAkRegModel& model, IAkDataHandler* handler,
                   IAkAccumStats* accumulator, std::vector<double>& estimates,
                   AkCommon_820::ProgressListener* listener, int reportFrequency,
                   AkConst::AkHessianCompMethod method, int fisherIterations);
    AkRegOptimizer(const AkRegOptimizer&) = delete;
    AkRegOptimizer& operator=(const AkRegOptimizer&) = delete;
    ~AkRegOptimizer();

    AkCommon_820::AkStatus Estimate();
    int CheckForConvergence(const std::vector<double>& previous, double previousLL, int redundant,
                            double smallestPivot, bool separationCheck);
    bool HybridSwitch(AkConst::AkHessianCompMethod current) const;

    const std::vector<double>& GetParEstimates() const { return fEstimates; }
    // The inverse information after Estimate (the Cholesky factor while it runs); null once cleared.
    const AkSymMatrix* GetHessianGI() const { return fpHessianGI.get(); }
    void ClearHessianGIMatrix();
    int GetConverCrit() const { return fConvergence; }
    void GetEstStats(int& iterations, double& initialLL, double& finalLL, double& llChange,
                     double& paramChange) const;
    int GetFisherIterInHybrid() const;
    // Cox and Snell, Nagelkerke and McFadden from the initial and final log-likelihoods and the
    // accumulated weight; all 0 when no iteration was made. True when none is missing.
    bool ComputeRSquares(double& coxSnell, double& nagelkerke, double& mcFadden) const;
    void Cancel() { fbCancelled = true; }
    void Display() const;

private:
    // A positive log-likelihood counts as 0.
    static double Clamp(double ll);
    bool HostCancel() const;
    // Copies the accumulator's information into the owned matrix and factors it; answers the
    // number of dropped pivots.
    int FactorInformation(double& smallestPivot);
    void Solve(std::vector<double>& step) const;

    const AkLogRegSettings& fSettings;
    const IAkRegModel& fModel;
    IAkDataHandler* fpHandler;
    IAkAccumStats* fpAccum;
    int fNPar;
    int fNCat;
    std::vector<double>& fEstimates;
    std::unique_ptr<AkSymMatrix> fpHessianGI;
    AkConst::AkHessianCompMethod fMethod;
    int fFisherIterations;
    int fConvergence;
    double fLLCriterion;
    double fParamCriterion;
    int fMaxIterations;
    bool fbLLAbsolute;
    bool fbParamAbsolute;
    double fInitialLL;
    double fFinalLL;
    int fIterations;
    double fLLChange;
    double fParamChange;
    double fAccumWeight;
    bool fbCancelled;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkCommon_820::ProgressListener* fpListener;
    int fReportFrequency;
    AkCommon_820::AkStatus fStatus;
    bool fbDisplay;
};

} // namespace ReVero_820

#endif

#ifndef MINIMIZER_AKOPTIMIZER_H
#define MINIMIZER_AKOPTIMIZER_H

#include "minimizer/AkOptHessianInverse.h"
#include "minimizer/AkOptHessianSubstitute.h"
#include "minimizer/AkOptimLineSearch.h"
#include "minimizer/AkOptimParams.h"
#include "minimizer/IAkOptDataHandler.h"
#include "minimizer/IAkOptimizer.h"
#include "statbase/protocol/AkIterationReporter.h"

#include <vector>

namespace ReVero_820 {

// The state of one minimization and everything the two estimation methods share: evaluation
// through the user's callbacks, the convergence test, progress reports, status and warnings.
class AkOptimizer : public IAkOptimizer {
public:
    ~AkOptimizer() override;
    AkOptimizer(const AkOptimizer&) = delete;
    AkOptimizer& operator=(const AkOptimizer&) = delete;

    AkConst::AkConstrType GetConstrType() const override { return AkConst::CONSTR_NONE; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    void SetCancelPtr(AkCommon_820::AkQueryCancel* c) override { fpCancel = c; }
    bool SetInitEstimates(const std::vector<double>& values) override;
    const std::vector<double>& GetEstimates() const override { return *fpEstimates; }
    double GetLoglikelihood() const override { return fObjective; }
    const std::vector<double>& GetGradient() const override { return fvGradient; }
    const AkSymMatrix* GetHessian() const override { return fpHessian; }
    const AkSymMatrix* GetHessianInverse() const override { return fpHessianInverse; }
    const AkBitSet& GetRedundancyIndicators() const override { return fRedundancy; }
    const std::vector<AkConst::AkConvergenceCriteria>& GetStoppingCriteria() const override {
        return fvStoppingCriteria;
    }
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    const AkCommon_820::AkWarnings& GetWarnings() const override { return fWarnings; }
    int GetNIterations() const override { return fNIterations; }
    void SetValues4OptimTechTrans(double objective, double previousObjective, const std::vector<double>& gradient,
                                  const std::vector<double>& previousGradient,
                                  const std::vector<double>& previousEstimates, const AkSymMatrix& hessianInverse,
                                  int iterations) override;
    void GetValues4OptimTechTrans(double& previousObjective, std::vector<double>& previousGradient,
                                  std::vector<double>& previousEstimates) const override;
    void Display() const override;

protected:
    AkOptimizer(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& estimates,
                const AkOptimParams& params, AkCommon_820::ProgressListener* listener);

    // Full (first of a run) or incremental (after an iteration) evaluation; also kept in status.
    AkCommon_820::AkStatus ComputeFuncGradHess(bool full);
    void CheckForConvergence();
    // Reports every progressFrequency-th counted call; a null counter always reports.
    void ReportProgress(int* counter);
    bool HybridSwitch() const;

    // Skeleton pieces shared by the two Estimate operations.
    // Answers true when Estimate is to return at once (error status or no iterations).
    bool StartEstimate();
    bool CancelRequested();
    void SavePrevious();
    // Line search from the current estimates along fvSearchDir, then the constraint step halving.
    AkCommon_820::AkStatus LineSearchAndHalving();
    // Halves the step (of the line search just run, or fStepLength itself) while the statistics
    // object reports violated constraints; kConstraintsViolated when they stay violated.
    AkCommon_820::AkStatus StepHalving(bool afterLineSearch);
    void FinishEstimate();
    double ClampObjective(double f) const;
    // fObjective = the statistics object's GetLL(), clamped; a missing value sets kComputationFailed.
    AkCommon_820::AkStatus ReadObjective();
    // The Display lines the estimation methods share, from the estimates to the Hessian method
    // in force; iterationLabel introduces the iteration count.
    void DisplayIterationState(const char* iterationLabel) const;

    const AkOptimParams* fpParams;
    IAkOptDataHandler* fpDataHandler;
    IAkOptAccumStats* fpAccumStats;
    std::vector<double>* fpEstimates;
    std::vector<double> fvPrevEstimates;
    int fNParams;
    double fObjective;
    double fPrevObjective;
    std::vector<double> fvGradient;
    std::vector<double> fvPrevGradient;
    std::vector<double> fvSearchDir;
    AkSymMatrix* fpHessian;
    AkSymMatrix* fpHessianInverse;
    AkBitSet fRedundancy;
    double fStepLength;
    double fMaxStepLength;
    int fNIterations;
    int fNLineSearchIter;
    bool fConverged;
    std::vector<AkConst::AkConvergenceCriteria> fvStoppingCriteria;
    AkOptimLineSearch* fpLineSearch;
    AkConst::AkEstimationMethod fEstimationMethod;
    AkConst::AkSearchDirMethod fSearchDirMethod;
    AkConst::AkHessianCompMethod fHessianMethod;
    AkConst::AkHessianInvSubstMethod fHessianInvSubstMethod;
    AkCommon_820::AkWarnings fWarnings;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::ProgressListener* fpProgressListener;
    AkIterationReporter* fpReporter;
    bool fValuesTransferred;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkOptHessianSubstitute* fpHessianSubstitute;
    IAkOptHessianInverse* fpHessianInverter;
    AkConst::AkHessianCompMethod fCurrentHessianMethod;
    int fFisherSwitchIter;
    std::vector<double> fvStepStart;
    int fProgressCounter;
};

} // namespace ReVero_820

#endif

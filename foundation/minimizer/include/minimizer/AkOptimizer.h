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
    void SetCancelPtr(AkCommon_820::AkQueryCancel* c) override { cancel = c; }
    bool SetInitEstimates(const std::vector<double>& values) override;
    const std::vector<double>& GetEstimates() const override { return *estimates; }
    double GetLoglikelihood() const override { return objective; }
    const std::vector<double>& GetGradient() const override { return gradient; }
    const AkSymMatrix* GetHessian() const override { return hessian; }
    const AkSymMatrix* GetHessianInverse() const override { return hessianInverse; }
    const AkBitSet& GetRedundancyIndicators() const override { return redundancy; }
    const std::vector<AkConst::AkConvergenceCriteria>& GetStoppingCriteria() const override {
        return stoppingCriteria;
    }
    AkCommon_820::AkStatus GetStatus() const override { return status; }
    const AkCommon_820::AkWarnings& GetWarnings() const override { return warnings; }
    int GetNIterations() const override { return nIterations; }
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
    // Line search from the current estimates along searchDir, then the constraint step halving.
    AkCommon_820::AkStatus LineSearchAndHalving();
    // Halves the step (of the line search just run, or stepLength itself) while the statistics
    // object reports violated constraints; 504 when they stay violated.
    AkCommon_820::AkStatus StepHalving(bool afterLineSearch);
    void FinishEstimate();
    double ClampObjective(double f) const;
    // objective = the statistics object's GetLL(), clamped; a missing value sets status 501.
    AkCommon_820::AkStatus ReadObjective();
    // The Display lines the estimation methods share, from the estimates to the Hessian method
    // in force; iterationLabel introduces the iteration count.
    void DisplayIterationState(const char* iterationLabel) const;

    const AkOptimParams* params;
    IAkOptDataHandler* dataHandler;
    IAkOptAccumStats* accumStats;
    std::vector<double>* estimates;
    std::vector<double> prevEstimates;
    int nParams;
    double objective;
    double prevObjective;
    std::vector<double> gradient;
    std::vector<double> prevGradient;
    std::vector<double> searchDir;
    AkSymMatrix* hessian;
    AkSymMatrix* hessianInverse;
    AkBitSet redundancy;
    double stepLength;
    double maxStepLength;
    int nIterations;
    int nLineSearchIter;
    bool converged;
    std::vector<AkConst::AkConvergenceCriteria> stoppingCriteria;
    AkOptimLineSearch* lineSearch;
    AkConst::AkEstimationMethod estimationMethod;
    AkConst::AkSearchDirMethod searchDirMethod;
    AkConst::AkHessianCompMethod hessianMethod;
    AkConst::AkHessianInvSubstMethod hessianInvSubstMethod;
    AkCommon_820::AkWarnings warnings;
    AkCommon_820::AkStatus status;
    AkCommon_820::ProgressListener* progressListener;
    AkIterationReporter* reporter;
    bool valuesTransferred;
    AkCommon_820::AkQueryCancel* cancel;
    AkOptHessianSubstitute* hessianSubstitute;
    IAkOptHessianInverse* hessianInverter;
    AkConst::AkHessianCompMethod currentHessianMethod;
    int fisherSwitchIter;
    std::vector<double> stepStart;
    int progressCounter;
};

} // namespace ReVero_820

#endif

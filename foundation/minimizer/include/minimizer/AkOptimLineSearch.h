#ifndef MINIMIZER_AKOPTIMLINESEARCH_H
#define MINIMIZER_AKOPTIMLINESEARCH_H

#include "minimizer/AkOptimParams.h"
#include "minimizer/IAkOptDataHandler.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

// One-dimensional search along a direction d from the current estimates: trial steps chosen by
// one of six step rules until one of three termination rules accepts. Every trial point is
// written into the optimizer's estimates vector and evaluated through the user's callbacks.
class AkOptimLineSearch {
public:
    AkOptimLineSearch(IAkOptDataHandler* handler, IAkOptAccumStats* stats, const AkOptimParams& params,
                      std::vector<double>& estimates, int n);

    // Runs one search from the current estimates; on return they hold the accepted point.
    AkCommon_820::AkStatus LineSearch(const std::vector<double>& gradient, const std::vector<double>& direction,
                                      double objective, double maxStep);

    int GetNLSIter() const { return fNLSIter; }
    double GetStepLen() const { return fStepLen; }
    double GetObjFun() const { return fAcceptedObjective; }
    const std::vector<double>& GetGradient() const { return fvAcceptedGradient; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    // Step rules; each changes the current step and answers it.
    double CompLSStepHalving();
    double CompLSBacktracking();
    double CompLSNonMonBacktracking(double slope0, double f0, double f);
    double CompLSBisection(double lo, double hi);
    double CompLSQuadIP(double fa, double fb, double ga, double a, double b, double lo, double hi);
    double CompLSCubicIP(double fPrev, double f, double gPrev, double g, double lo, double hi);

    // Termination tests at the current step.
    bool CheckLSConditionOne(const std::vector<double>& g, const std::vector<double>& d, double f, double f0,
                             double c) const;
    bool CheckLSConditionTwoInArmijo() const;
    bool CheckLSConditionTwoInAG(const std::vector<double>& g, const std::vector<double>& d, double f, double f0,
                                 double c) const;
    bool CheckLSConditionTwoInWolfe(double slope, double slope0) const;
    // The Wolfe rule's test for a step that does not decrease the objective measurably: the
    // slope along the direction has flattened (slope in [0.9 slope0, (2 c1 - 1) slope0], slope0
    // < 0) and f lies within the objective's rounding (rounding |f0|, rounding > 0) above f0.
    static bool ApproximateWolfe(double f0, double f, double slope0, double slope, double c1, double rounding);

    // Sets the current and previous steps (for the interpolation rules used on their own).
    void SetStepLengths(double step, double prevStep) {
        fStepLen = step;
        fPrevStepLen = prevStep;
    }
    double GetPrevStepLen() const { return fPrevStepLen; }

    void Display() const;

private:
    // Evaluates the point start + a*d with the given request; f is the clamped objective.
    AkCommon_820::AkStatus EvaluateAt(double a, const std::vector<double>& d, unsigned request, double& f,
                                      std::vector<double>* gradient);
    double Dot(const std::vector<double>& a, const std::vector<double>& b) const;
    double Floor(double x) const;

    IAkOptDataHandler* fpDataHandler;
    IAkOptAccumStats* fpAccumStats;
    int fN;
    const AkOptimParams* fpParams;
    std::vector<double>* fpEstimates;
    double fAcceptedObjective;
    std::vector<double> fvAcceptedGradient;
    double fStepLen;
    double fPrevStepLen;
    int fNLSIter;
    AkConst::AkLSTermRule fTermRule;
    AkConst::AkLSStepComputing fStepComputing;
    AkCommon_820::AkStatus fStatus;
    std::vector<double> fvStartEstimates;
    std::vector<double> fvStartGradient;
    std::vector<double> fvTrialGradient;
    std::vector<double> fvLoGradient;
};

} // namespace ReVero_820

#endif

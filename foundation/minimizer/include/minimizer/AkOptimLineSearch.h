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

    int GetNLSIter() const { return nLSIter; }
    double GetStepLen() const { return stepLen; }
    double GetObjFun() const { return acceptedObjective; }
    const std::vector<double>& GetGradient() const { return acceptedGradient; }
    AkCommon_820::AkStatus GetStatus() const { return status; }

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

    // Sets the current and previous steps (for the interpolation rules used on their own).
    void SetStepLengths(double step, double prevStep) {
        stepLen = step;
        prevStepLen = prevStep;
    }
    double GetPrevStepLen() const { return prevStepLen; }

    void Display() const;

private:
    // Evaluates the point start + a*d with the given request; f is the clamped objective.
    AkCommon_820::AkStatus EvaluateAt(double a, const std::vector<double>& d, unsigned request, double& f,
                                      std::vector<double>* gradient);
    double Dot(const std::vector<double>& a, const std::vector<double>& b) const;
    double Floor(double x) const;

    IAkOptDataHandler* dataHandler;
    IAkOptAccumStats* accumStats;
    int n;
    const AkOptimParams* params;
    std::vector<double>* estimates;
    double acceptedObjective;
    std::vector<double> acceptedGradient;
    double stepLen;
    double prevStepLen;
    int nLSIter;
    AkConst::AkLSTermRule termRule;
    AkConst::AkLSStepComputing stepComputing;
    AkCommon_820::AkStatus status;
    std::vector<double> startEstimates;
    std::vector<double> startGradient;
    std::vector<double> trialGradient;
    std::vector<double> loGradient;
};

} // namespace ReVero_820

#endif

#ifndef MINIMIZER_AKOPTIMPARAMS_H
#define MINIMIZER_AKOPTIMPARAMS_H

#include "minimizer/AkOptimConst.h"

#include <vector>

namespace ReVero_820 {

// The optimizer's settings, filled directly by the caller. An optimizer keeps a pointer to the
// record, which must outlive it. A tolerance changed after construction is tested only when the
// caller also sets its entry of criteriaToCheck (1 objective, 2 parameters, 15 Hessian).
class AkOptimParams {
public:
    AkOptimParams();

    // True when every tolerance and limit that the iteration relies on is in range.
    bool IsValid() const;
    void Display() const;

    double tolObjective;
    double tolParameter;
    double tolHessian;
    AkConst::AkConvType objectiveConvType;
    AkConst::AkConvType parameterConvType;
    AkConst::AkConvType hessianConvType;
    int maxIterations;
    int maxLineSearch;
    int maxStepHalving;
    double separationMax;
    double separationMin;
    double separationTol;
    double quasiSeparationTol;
    double tolComputation;
    double epsilon;
    int separationCheckIter;
    int fisherIterations;
    double backtrackingRatio;
    double interpolationFactor;
    AkConst::AkEstimationMethod estimationMethod;
    AkConst::AkSearchDirMethod searchDirMethod;
    AkConst::AkHessianCompMethod hessianMethod;
    AkConst::AkHessianInvSubstMethod hessianInvSubstMethod;
    AkConst::AkConstrType constrType;
    AkConst::AkLSTermRule lsTermRule;
    AkConst::AkLSStepComputing lsStepComputing;
    int progressFrequency;
    std::vector<bool> criteriaToCheck;
    bool nonNegativeObjective;
};

} // namespace ReVero_820

#endif

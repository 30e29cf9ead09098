#ifndef MINIMIZER_AKOPTIMACTIVESET_H
#define MINIMIZER_AKOPTIMACTIVESET_H

#include "minimizer/AkOptimizer.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <vector>

namespace ReVero_820 {

// Minimization under linear inequality constraints a_i'x + b_i >= 0 supplied by the statistics
// object: a working set of active constraints, steps in their null space, steps limited so that
// no inactive constraint is crossed, and release of an active constraint whose Lagrange
// multiplier is significantly negative.
class AkOptimActiveSet : public AkOptimizer {
public:
    AkOptimActiveSet(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& estimates,
                     const AkOptimParams& params);
    ~AkOptimActiveSet() override;

    AkCommon_820::AkStatus Estimate() override;
    bool DidHessianStayNotPD() const override;
    void Display() const override;

    AkCommon_820::AkStatus SetActiveSet();
    AkCommon_820::AkStatus SetActiveMatVec();
    AkCommon_820::AkStatus ComputeProjectionMat();
    AkCommon_820::AkStatus Projection(bool first);
    AkCommon_820::AkStatus ComputeMaxStepLen(AkBitSet& blocking, double& maxStep);
    AkCommon_820::AkStatus DeleteActiveConstr();
    AkCommon_820::AkStatus AddActiveConstr();
    bool ComputeLagMulVec();
    bool CheckLagMulVec();
    int GetNActiveConstr();

    const AkBitSet& GetActiveSet() const { return fActiveSet; }
    const AkBitSet& GetBlockingSet() const { return fBlockingSet; }
    const std::vector<double>& GetLagrangeMultipliers() const { return fvLagrangeMult; }
    double GetMultThreshold() const { return fMultThreshold; }
    const std::vector<double>& GetSearchDirection() const { return fvSearchDir; }

private:
    AkCommon_820::AkStatus Iterate(bool& stop);

    int fNConstraints;
    int fNActive;
    std::vector<double> fvConstrCoeffs;
    double fConstrConst;
    AkBitSet fActiveSet;
    std::vector<double> fvLagrangeMult;
    AkRectMatrix fActiveMatrix;
    AkRectMatrix fActiveMatrixT;
    std::vector<double> fvActiveConst;
    AkRectMatrix fNullBasis;
    AkRectMatrix fRangeBasis;
    AkRectMatrix fQFactor;
    std::vector<double> fvProjGradient;
    AkSymMatrix fRFactor; // R' of the QR in the packed lower triangle
    double fMultThreshold;
    AkBitSet fBlockingSet;
    std::vector<double> fvReducedGradient;
    std::vector<double> fvReducedDir;
    AkSymMatrix* fpReducedInverse;
    std::vector<double> fvStepCandidates;
    AkBitSet fSavedActiveSet; // work: the working set kept across ComputeMaxStepLen
};

} // namespace ReVero_820

#endif

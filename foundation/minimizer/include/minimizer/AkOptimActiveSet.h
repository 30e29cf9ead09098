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

    const AkBitSet& GetActiveSet() const { return activeSet; }
    const AkBitSet& GetBlockingSet() const { return blockingSet; }
    const std::vector<double>& GetLagrangeMultipliers() const { return lagrangeMult; }
    double GetMultThreshold() const { return multThreshold; }
    const std::vector<double>& GetSearchDirection() const { return searchDir; }

private:
    AkCommon_820::AkStatus Iterate(bool& stop);

    int nConstraints;
    int nActive;
    std::vector<double> constrCoeffs;
    double constrConst;
    AkBitSet activeSet;
    std::vector<double> lagrangeMult;
    AkRectMatrix activeMatrix;
    AkRectMatrix activeMatrixT;
    std::vector<double> activeConst;
    AkRectMatrix nullBasis;
    AkRectMatrix rangeBasis;
    AkRectMatrix qFactor;
    std::vector<double> projGradient;
    AkSymMatrix rFactor; // R' of the QR in the packed lower triangle
    double multThreshold;
    AkBitSet blockingSet;
    std::vector<double> reducedGradient;
    std::vector<double> reducedDir;
    AkSymMatrix* reducedInverse;
    std::vector<double> stepCandidates;
    AkBitSet savedActiveSet; // work: the working set kept across ComputeMaxStepLen
};

} // namespace ReVero_820

#endif

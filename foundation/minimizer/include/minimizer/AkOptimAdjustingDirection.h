#ifndef MINIMIZER_AKOPTIMADJUSTINGDIRECTION_H
#define MINIMIZER_AKOPTIMADJUSTINGDIRECTION_H

#include "minimizer/AkOptimizer.h"

#include <vector>

namespace ReVero_820 {

// Minimization with parameter bounds known only to the statistics object: parameters that the
// proposed direction pushes against a bound are moved by the statistics object, the free ones
// along a direction recomputed without the bound parameters' gradient, and the line search is
// limited by the largest admissible step.
class AkOptimAdjustingDirection : public AkOptimizer {
public:
    AkOptimAdjustingDirection(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& estimates,
                              const AkOptimParams& params);

    AkCommon_820::AkStatus Estimate() override;
    bool DidHessianStayNotPD() const override { return false; }
    void Display() const override;

    bool SetBoundTag();
    AkCommon_820::AkStatus ModifyParamsForBound();
    const AkBitSet& GetBoundSet() const { return fBoundSet; }

private:
    AkCommon_820::AkStatus Iterate();

    std::vector<AkConst::AkSingleParamBoundType> fvBoundTypes;
    AkBitSet fBoundSet;
    std::vector<double> fvSavedDir;
};

} // namespace ReVero_820

#endif

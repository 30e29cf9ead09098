#ifndef GENREGEVAL_OGZLRMODEL_H
#define GENREGEVAL_OGZLRMODEL_H

#include "genregeval/OrdinalModel.h"

namespace AkVelmoraScore_820 {

/// Ordinal regression of the generalized linear form, cumulative probabilities
/// F(theta_c - eta). The offset variable is gathered and checked like a predictor. A later
/// category wins only when its probability is larger by more than 1e-14.
class OGZLRModel : public OrdinalModel {
public:
    enum DistType { kMultinomial = 0 };
    static constexpr double kTieTolerance = 1e-14;

    OGZLRModel() = default;
    void SetDistType(DistType type) { fDistType = type; }
    DistType GetDistType() const { return fDistType; }
    void Display(std::ostream& out) const override;

protected:
    double ComputeCumProb(int link, int n, int c, double eta, const std::vector<double>& theta) const override;
    bool ChecksOffsetVar() const override { return true; }
    bool Beats(double p, double bestP) const override { return p - bestP > kTieTolerance; }

private:
    DistType fDistType = kMultinomial;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef GENREGEVAL_ORMODEL_H
#define GENREGEVAL_ORMODEL_H

#include "genregeval/OrdinalModel.h"

namespace AkVelmoraScore_820 {

/// Ordinal regression with cumulative probabilities F(eta + theta_c). The offset variable is
/// not checked with the predictors: it is read from the record by its value index (or the
/// derived values) and adds nothing when absent. Ties keep the lower category.
class ORModel : public OrdinalModel {
public:
    ORModel() = default;
    int GetBasePredictorCount() const { return fBasePredictorCount; }
    void Display(std::ostream& out) const override;

protected:
    double ComputeCumProb(int link, int n, int c, double eta, const std::vector<double>& theta) const override;
    bool ChecksOffsetVar() const override { return false; }
    bool Beats(double p, double bestP) const override { return p > bestP; }
};

} // namespace AkVelmoraScore_820

#endif

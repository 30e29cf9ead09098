/*
 * Gives the probability of category c or lower by sending eta plus threshold c through the inverse
 * link, with fixed answers of 0 before the first category and 1 at the last.
 */
#include "genregeval/ORModel.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

double ORModel::ComputeCumProb(int link, int n, int c, double eta, const std::vector<double>& theta) const {
    if (c == -1) return 0.0;
    if (c == n - 1) return 1.0;
    if (c < 0 || c >= n - 1 || static_cast<size_t>(c) >= theta.size()) return NumericValue::gSysmisValue;
    return CInvLinkFunction(link, eta + theta[static_cast<size_t>(c)]);
}

void ORModel::Display(std::ostream& out) const { RegressionModel::Display(out); }

} // namespace AkVelmoraScore_820

#ifndef STATBASE_AKPROVMEANS_H
#define STATBASE_AKPROVMEANS_H

#include "statbase/stats/AkMeansXProdData.h"

#include <vector>

namespace ReVero_820 {

// Case-by-case provisional means and cross-products with additions and removals of
// weighted cases.
class AkProvMeans : public AkMeansXProdData {
public:
    AkProvMeans() = default;
    AkProvMeans(int n, bool intercept) : AkMeansXProdData(n, intercept) {}

    // Adds a case (w > 0) or removes one (w < 0). False, with nothing changed, when x holds
    // fewer than n values or the total weight would become negative; a total of exactly 0
    // clears the accumulator. w = 0 changes nothing.
    bool Update(const std::vector<double>& x, double w);
};

} // namespace ReVero_820

#endif

#include "statbase/stats/AkProvMeans.h"

#include <cstddef>

namespace ReVero_820 {

bool AkProvMeans::Update(const std::vector<double>& x, double w) {
    if (x.size() < static_cast<std::size_t>(fNVars))
        return false;
    const double total = fW + w;
    if (total < 0.0)
        return false;
    if (total == 0.0) {
        Clear();
        return true;
    }
    if (w > 0.0)
        return AddCase(x, w);
    if (w < 0.0)
        return DeleteCase(x, -w);
    return true;
}

} // namespace ReVero_820

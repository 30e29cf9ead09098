#include "statbase/stats/AkCatStats.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkMV;

bool AkCatStats::Update(double value, double weight) {
    // The bound test also refuses NaN and infinity, so the conversion below is defined.
    if (AkMV::IsMissing(value) || AkMV::IsMissing(weight) || value < 0.0 ||
        !(value < static_cast<double>(kMaxCategories)))
        return false;
    const std::size_t code = static_cast<std::size_t>(value);
    if (fCounts.size() <= code)
        fCounts.resize(code + 1, 0.0);
    fCounts[code] += weight <= 0.0 ? 1.0 : weight;
    return true;
}

void AkCatStats::Pool(const AkCatStats& other) {
    if (fCounts.size() < other.fCounts.size())
        fCounts.resize(other.fCounts.size(), 0.0);
    for (std::size_t k = 0; k < other.fCounts.size(); ++k)
        fCounts[k] += other.fCounts[k];
}

int AkCatStats::GetNCategories(bool all) const {
    if (all)
        return static_cast<int>(fCounts.size());
    int n = 0;
    for (double c : fCounts)
        if (c != 0.0)
            ++n;
    return n;
}

double AkCatStats::GetSumCounts() const {
    double s = 0.0;
    for (double c : fCounts)
        s += c;
    return s;
}

double AkCatStats::GetCatCount(unsigned code) const {
    return code < fCounts.size() ? fCounts[code] : 0.0;
}

void AkCatStats::Display() const {
    AkDisplay_820::DisplayText(1, "AkCatStats");
    AkDisplay_820::DisplayDV("Category counts", fCounts, false);
}

} // namespace ReVero_820

/*
 * Accumulates weighted minimum, maximum, mean and squared deviations in one pass, storing just the
 * statistics asked for. AddValue feeds each update in turn and adds the weight last, because the
 * formulas need the weight before the new value.
 */
#include "treeutil/SkStatistics.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace skg_800 {

namespace {
const double kSysMissing = std::numeric_limits<double>::infinity();
}

SkStatistics::SkStatistics(unsigned flags) {
    // The deviation update needs the running mean, so asking for it brings the mean along.
    if (flags & 8u) flags |= 4u;
    const double initial[4] = {DBL_MAX, -DBL_MAX, 0.0, 0.0};
    unsigned next = 1;
    for (int i = 0; i < 4; ++i) {
        if (flags & (1u << i)) {
            // Each statistic has four bits holding its one-based position in fValues, 0 if absent:
            // flags 9 become 13 and give 0x3201.
            fSlots = static_cast<std::uint16_t>(fSlots | (next << (4 * i)));
            fValues.push_back(initial[i]);
            ++next;
        }
    }
}

double SkStatistics::ValueOr(int i) const { return Slot(i) != 0 ? fValues[Slot(i) - 1] : kSysMissing; }

double SkStatistics::GetMinimum() const { return ValueOr(0); }
double SkStatistics::GetMaximum() const { return ValueOr(1); }
double SkStatistics::GetMean() const { return ValueOr(2); }

double SkStatistics::GetStDev() const {
    if (!HasStDev() || !(fW > 1)) return kSysMissing;
    return std::sqrt(fValues[Slot(3) - 1] / (fW - 1));
}

void SkStatistics::UpdateMinimum(double x) {
    if (HasMinimum() && x < Value(0) + 1e-12) Value(0) = x;
}

void SkStatistics::UpdateMaximum(double x) {
    if (HasMaximum() && x > Value(1) + 1e-12) Value(1) = x;
}

void SkStatistics::UpdateMean(double x, double w) {
    if (!HasMean() || !(fW + w != 0)) return;
    Value(2) = (x * w + Value(2) * fW) / (fW + w);
}

void SkStatistics::UpdateSumSq(double x, double w) {
    if (!HasStDev() || !(fW + w != 0)) return;
    const double d = x - Value(2);
    // Values 2 and 4 of weight 1 add 2*2*1*1/2 = 2.
    Value(3) += d * d * fW * w / (fW + w);
}

void SkStatistics::AddValue(double x, double w) {
    UpdateMinimum(x);
    UpdateMaximum(x);
    UpdateSumSq(x, w);  // from the mean before this value
    UpdateMean(x, w);
    fW += w;
}

} // namespace skg_800

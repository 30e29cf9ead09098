#include "statbase/variables/AkBinningEncoder.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cfloat>
#include <cstddef>

namespace AkXML_820 {

namespace {

// The cut points that mark empty bins at the two ends.
constexpr double kLowestCut = -DBL_MAX;
constexpr double kHighestCut = DBL_MAX;

} // namespace

AkBinningEncoder::AkBinningEncoder() : fNCategories(0) {}

AkBinningEncoder::AkBinningEncoder(const std::vector<double>& cutpoints)
    : fNCategories(static_cast<int>(cutpoints.size()) + 1), fvCutpoints(cutpoints) {}

AkBinningEncoder::AkBinningEncoder(double min, double max, int count) : fNCategories(count) {
    const double width = (max - min) / count;
    if (count > 1) fvCutpoints.reserve(static_cast<std::size_t>(count - 1));
    for (int i = 1; i < count; ++i) fvCutpoints.push_back(i * width + min);
}

double AkBinningEncoder::Encode(double x) const {
    if (AkCommon_820::AkMV::IsMissing(x)) return -1.0;
    // Lower bound: the first cut point not below x. Written with >= so that a NaN, which
    // compares false with everything, goes past every cut point.
    std::size_t lo = 0;
    std::size_t hi = fvCutpoints.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (fvCutpoints[mid] >= x) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return static_cast<double>(lo);
}

void AkBinningEncoder::SetBinningCutpoints(const std::vector<double>& cutpoints) {
    fvCutpoints = cutpoints;
    fNCategories = static_cast<int>(fvCutpoints.size()) + 1;
}

bool AkBinningEncoder::ComputeCutpoints(const std::vector<double>& counts,
                                        std::vector<double>& out) const {
    const std::size_t n = counts.size();
    if (n == 0) return false;
    // One count per category and room for every cut point, so nothing is read or written
    // out of range.
    if (fvCutpoints.size() + 1 != n || out.size() + 1 < n) return false;

    std::size_t nonEmpty = 0;
    std::size_t first = n;
    std::size_t last = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (counts[k] > 0) {
            if (nonEmpty == 0) first = k;
            last = k;
            ++nonEmpty;
        }
    }
    if (nonEmpty == n || nonEmpty < 2) return false;

    // The own cut points are read before out is written, so out may be them.
    const std::vector<double>& cut = fvCutpoints;
    for (std::size_t k = 0; k < first; ++k) out[k] = kLowestCut;
    std::size_t f = first;
    while (f < last) {
        std::size_t e = f + 1;
        while (!(counts[e] > 0)) ++e;
        if (e > f + 1) {
            // The middle of the gap between the top of bin f and the bottom of bin e.
            const double middle = (cut[f] + cut[e - 1]) * 0.5;
            for (std::size_t k = f; k < e; ++k) out[k] = middle;
        }
        f = e;
    }
    for (std::size_t k = last; k + 1 < n; ++k) out[k] = kHighestCut;
    return true;
}

bool AkBinningEncoder::AdjustBinning(const std::vector<double>& counts) {
    std::vector<double> cuts = fvCutpoints;
    if (!ComputeCutpoints(counts, cuts)) return false;

    std::vector<double> kept;
    kept.reserve(cuts.size());
    std::size_t i = 0;
    while (i < cuts.size() && cuts[i] == kLowestCut) kept.push_back(cuts[i++]);
    if (i < cuts.size()) kept.push_back(cuts[i++]);
    for (; i < cuts.size(); ++i) {
        if (cuts[i] >= kHighestCut) {
            kept.insert(kept.end(), cuts.begin() + static_cast<std::ptrdiff_t>(i), cuts.end());
            break;
        }
        if (cuts[i] > kept.back()) kept.push_back(cuts[i]);
    }
    fvCutpoints.swap(kept);
    fNCategories = static_cast<int>(fvCutpoints.size()) + 1;
    return true;
}

AkBinningEncoder* AkBinningEncoder::CreateRebinned(const std::vector<double>& counts) const {
    std::vector<double> cuts = fvCutpoints;
    if (!ComputeCutpoints(counts, cuts)) return Clone();
    return new AkBinningEncoder(cuts);
}

AkBinningEncoder* AkBinningEncoder::Clone() const { return new AkBinningEncoder(*this); }

void AkBinningEncoder::Display() const {
    using namespace AkDisplay_820;
    DisplayI("\tAkBinningEncoder: number of bins", fNCategories);
    DisplayDV("\t\tCutpoints", fvCutpoints, false);
    DisplayText(1L, "");
}

} // namespace AkXML_820

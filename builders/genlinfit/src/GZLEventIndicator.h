#ifndef GENLINFIT_SRC_GZLEVENTINDICATOR_H
#define GENLINFIT_SRC_GZLEVENTINDICATOR_H

#include "genlinfit/GZLSettings.h"

#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

// The event indicator of a single binomial dependent's stored value, as
// GZLSettings::CheckDepCategory gives it, with its answers for the stored values 0 and 1 (the
// usual codes of such a dependent) asked once: the passes over the rows need it for every row.
// Every other value, -0 included (the values are told apart by their bits), is asked of the
// settings.
class GZLEventIndicator {
public:
    explicit GZLEventIndicator(const GZLSettings& settings)
        : fpSettings(&settings), fOfZero(settings.CheckDepCategory(0.0)), fOfOne(settings.CheckDepCategory(1.0)) {}

    double operator()(double value) const {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (bits == kZeroBits)
            return fOfZero;
        if (bits == kOneBits)
            return fOfOne;
        return fpSettings->CheckDepCategory(value);
    }

private:
    static constexpr std::uint64_t kZeroBits = 0;
    static constexpr std::uint64_t kOneBits = 0x3ff0000000000000ULL;

    const GZLSettings* fpSettings;
    double fOfZero;
    double fOfOne;
};

} // namespace GZLM_NAMESPACE_800

#endif

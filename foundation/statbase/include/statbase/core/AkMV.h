#ifndef STATBASE_AKMV_H
#define STATBASE_AKMV_H

namespace AkCommon_820 {

// The system-missing convention: the most negative finite double (bit pattern
// 0xFFEFFFFFFFFFFFFF) stands for a missing value. Only that exact value is missing;
// NaN and negative infinity are ordinary numbers.
class AkMV {
public:
    static constexpr double kMissing = -1.7976931348623157e308;

    static double Missing() { return kMissing; }
    static bool IsMissing(double v) { return v == kMissing; }
};

} // namespace AkCommon_820

#endif

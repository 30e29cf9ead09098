#ifndef LSQCORE_AKFACTORLEVEL_H
#define LSQCORE_AKFACTORLEVEL_H

#include <cstdint>

namespace ReVero_820 {

// The integer code of a stored factor value: the value plus 0.5, truncated toward zero
// (2.5 gives 3, 2.49 gives 2, -0.7 gives 0). False for the system-missing value, NaN, an
// infinity or a value whose code does not fit an int: such a value is no level of any factor.
// The range is tested before the conversion, which would otherwise be undefined.
inline bool AkRoundCode(double value, int& code) {
    const double shifted = value + 0.5;
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0))
        return false;
    code = static_cast<int>(shifted);
    return true;
}

// The level of a stored factor value in tables with the given category origin: its code minus
// the origin. False when the value has no code or the difference does not fit an int.
inline bool AkLevelOf(double value, int origin, int& level) {
    int code;
    if (!AkRoundCode(value, code))
        return false;
    const int64_t shifted = static_cast<int64_t>(code) - origin;
    if (shifted < INT32_MIN || shifted > INT32_MAX)
        return false;
    level = static_cast<int>(shifted);
    return true;
}

// As AkLevelOf, and the level lies in 0 .. nCategories - 1.
inline bool AkValidLevel(double value, int origin, int nCategories, int& level) {
    return AkLevelOf(value, origin, level) && level >= 0 && level < nCategories;
}

} // namespace ReVero_820

#endif

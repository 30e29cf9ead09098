#ifndef PMMLCORE_TESTS_NUMBERTEXT_H
#define PMMLCORE_TESTS_NUMBERTEXT_H

// A number in test dumps: "S" for the system-missing number, else all 17 significant digits.
#include "pmmlcore/NumericValue.h"

#include <cstdio>
#include <string>

namespace numbertext {

inline std::string Number(double x) {
    if (AkVelmoraScore_820::NumericValue::IsSystemMissingValue(x)) return "S";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

} // namespace numbertext

#endif

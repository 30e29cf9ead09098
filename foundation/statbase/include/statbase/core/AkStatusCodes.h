#ifndef STATBASE_AKSTATUSCODES_H
#define STATBASE_AKSTATUSCODES_H

// The numbered codes this library produces: status codes of the PMML writer, exception codes of
// tagged values, and the small integer statuses of the power and distribution functions.

#include "statbase/core/AkStatus.h"

namespace AkCommon_820 {
namespace AkStatusCodes {

// AkStatus codes of the PMML exporter.
constexpr long kCancelled = 1;              // the caller's cancel object reported a cancellation
constexpr long kIndexOutOfRange = 101;      // a variable index outside the variable list (detail 0 = index)
constexpr long kNoVariable = 102;           // the list has no variable at the index (detail 0 = index)
constexpr long kIncompleteStatistics = 117; // univariate statistics that are not complete

// AkException codes of tagged values.
constexpr int kValueTypeWrong = 13;         // a typed access to a value of another type, or not an array
constexpr int kValueOutOfBounds = 14;       // a read past the end of an array value

// Statuses of AkPower::Exponent and AkPower::Power (0 is success).
constexpr int kPowerUnderflow = 1;          // the result underflowed to 0
constexpr int kPowerOverflow = 2;           // the result overflowed (missing)
constexpr int kPowerNegativeOverflow = 3;   // a negative result overflowed (missing)
constexpr int kPowerNegativeBase = 4;       // a negative base to a power that is neither whole nor 1/odd
constexpr int kPowerNegativeBaseZero = 5;   // a negative base to the power 0 (result 1)
constexpr int kPowerZeroNegative = 6;       // 0 to a negative power
constexpr int kPowerZeroZero = 7;           // 0 to the power 0 (result 1)

// Statuses of the distribution functions (0 is success).
constexpr int kDistDomain = 1;              // an argument outside the function's domain
constexpr int kDistNoResult = 2;            // no result: a missing intermediate, overflow or no convergence
constexpr int kDistNotWhole = 3;            // a count parameter that is not a whole number

inline AkStatus Error(long code) { return AkStatus(code, false); }
inline AkStatus Warning(long code) { return AkStatus(code, true); }

} // namespace AkStatusCodes
} // namespace AkCommon_820

#endif

#ifndef MINIMIZER_SRC_AKOPTIMINTERNAL_H
#define MINIMIZER_SRC_AKOPTIMINTERNAL_H

// Status codes and small helpers shared by the optimizer's sources.

#include <cstddef>

namespace ReVero_820 {
namespace optim {

constexpr long kCancelled = 1;
constexpr long kComputationFailed = 501;
constexpr long kNoStorage = 503;
constexpr long kConstraintsViolated = 504;
constexpr long kIterationLimit = 505;

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

// Display name of a Hessian computation method; null for a value outside the enumeration.
const char* HessianMethodName(int method);

} // namespace optim
} // namespace ReVero_820

#endif

#ifndef MINIMIZER_SRC_AKOPTIMINTERNAL_H
#define MINIMIZER_SRC_AKOPTIMINTERNAL_H

// Small helpers shared by the optimizer's sources.

#include <cstddef>

namespace ReVero_820 {
namespace optim {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

// Display name of a Hessian computation method; null for a value outside the enumeration.
const char* HessianMethodName(int method);

} // namespace optim
} // namespace ReVero_820

#endif

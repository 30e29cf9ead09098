#ifndef MINIMIZER_AKOPTIMSTATUS_H
#define MINIMIZER_AKOPTIMSTATUS_H

// The status codes of the optimizer. Every code is an error but kIterationLimit, which is a
// warning kept in the optimizer's warning list while its status stays OK. A status raised by the
// user's data handler or statistics object is passed on with its own code.

#include "statbase/core/AkStatus.h"

namespace ReVero_820 {
namespace AkOptimStatus {

constexpr long kCancelled = 1;               // the cancel object asked the run to stop
constexpr long kComputationFailed = 501;     // a computation failed: no parameters, a missing objective, a
                                             // failed inversion, decomposition or solve, a callback
                                             // answering false, or a missing building block
// The numerical failure of the optimizer's code range. This optimizer reports its failed
// inversions as kComputationFailed; callers that translate optimizer codes still name it.
constexpr long kNumericalFailure = 502;
constexpr long kNoStorage = 503;             // a matrix could not be allocated or sized
constexpr long kConstraintsViolated = 504;   // the constraints stayed violated through every step halving
constexpr long kIterationLimit = 505;        // the maximum number of iterations was reached (a warning)

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace AkOptimStatus
} // namespace ReVero_820

#endif

#ifndef SVMEVAL_SVMSTATUS_H
#define SVMEVAL_SVMSTATUS_H

// The foundation's status class built into the plug-in under the namespace AkSvm for the
// probability coupling, from the same text as the foundation's and the scoring core's.

#include <cstdint>

namespace AkSvm {

#include "statbase/core/AkStatusClass.inc"

/// The coupling's one failure: the host cancelled (error severity).
constexpr long kCancelled = 1;

} // namespace AkSvm

#endif

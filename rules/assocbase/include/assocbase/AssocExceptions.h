#ifndef ASSOCBASE_ASSOCEXCEPTIONS_H
#define ASSOCBASE_ASSOCEXCEPTIONS_H

#include "statbase/core/IOException.h"

namespace ASSOC_NAMESPACE_800 {

/// Thrown as a pointer to a new object when a saved state cannot be read (or a dictionary not
/// written); the catcher deletes it. The thrower has written its message first. It is the
/// savexml readers' exception, so one handler serves the core's objects and the foundation's.
using IOException = AkXML_820::IOException;

} // namespace ASSOC_NAMESPACE_800

#endif

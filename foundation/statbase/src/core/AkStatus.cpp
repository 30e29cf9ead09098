#include "statbase/core/AkStatus.h"

namespace AkCommon_820 {

#include "statbase/core/AkStatusImpl.inc"

} // namespace AkCommon_820

#ifndef STATBASE_AKSTATUS_H
#define STATBASE_AKSTATUS_H

#include <cstdint>

namespace AkCommon_820 {

#include "statbase/core/AkStatusClass.inc"

} // namespace AkCommon_820

#endif

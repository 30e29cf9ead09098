#ifndef PMMLCORE_AKSCORESTATUS_H
#define PMMLCORE_AKSCORESTATUS_H

// The scoring core's own build of the foundation's status class, AkScore::AkStatus: the same
// layout, constructors and tests, so that model plug-ins depend on the scoring core alone.

#include <cstdint>

namespace AkScore {

#include "statbase/core/AkStatusClass.inc"

} // namespace AkScore

#endif

/*
 * Reports little-endian byte order as a constant, without probing the machine.
 */
#include "pmmlcore/ScoreValue.h"

namespace AkVelmoraScore_820 {

bool IsLittleEndian() { return true; }

} // namespace AkVelmoraScore_820

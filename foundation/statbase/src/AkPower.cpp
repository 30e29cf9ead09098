/*
 * Defines the two exponent limits that AkPower holds as constants.
 */
#include "statbase/AkPower.h"

namespace ReVero_820 {

const double AkPower::gMachineMaxExp = 709.0;
const double AkPower::gMachineMinExp = -708.39;

} // namespace ReVero_820

// The counting dynamic cast of the test binary (see CountingDynamicCasts.h).
#include "CountingDynamicCasts.h"

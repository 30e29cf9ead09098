// The one unit of the test binary that replaces the global allocation functions with counting
// ones (tests arm the counter with AllocationCounting::ArmedCounter).
#include "CountingOperatorNew.h"

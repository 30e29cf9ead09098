// The one unit of the test binary that replaces the XML library's tag name read with a counting
// one (tests arm the counter with ElementVisitCounting::ArmedCounter).
#include "CountingElementVisits.h"

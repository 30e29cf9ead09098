// The one unit of the test binary that replaces the XML library's list of descendants by tag
// name with a counting one (tests arm the counter with NodeListCounting::ArmedCounter).
#include "CountingNodeLists.h"

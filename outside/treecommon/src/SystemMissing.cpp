/*
 * Passes on the foundation's missing value, a finite number that == can find.
 */
#include "treecommon/SystemMissing.h"

#include "statbase/core/AkMV.h"

double systemMissingValue() { return AkCommon_820::AkMV::kMissing; }

#ifndef TREECOMMON_SYSTEMMISSING_H
#define TREECOMMON_SYSTEMMISSING_H

// The value that marks a missing number in the tree family's records and results: the
// foundation's system-missing value, the most negative finite double (never NaN).
double systemMissingValue();

#endif

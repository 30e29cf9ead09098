#ifndef STATBASE_SRC_IAKRECTMATRIXUTIL_H
#define STATBASE_SRC_IAKRECTMATRIXUTIL_H

// Internal helpers shared by the rectangular matrix kinds that need only the interface.

#include "statbase/matrix/IAkRectMatrix.h"

namespace ReVero_820 {
namespace rectkinds {

// The full-matrix display of every kind: a start line naming the kind, the dimensions, each
// row in full (zeros included) and an end line.
void DisplayFullRows(const IAkRectMatrix& m, const char* kindName);

} // namespace rectkinds
} // namespace ReVero_820

#endif

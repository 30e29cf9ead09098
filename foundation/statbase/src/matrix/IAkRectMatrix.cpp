#include "statbase/matrix/IAkRectMatrix.h"

namespace ReVero_820 {

// Defined out of line so that the interface's virtual table lives in this library.
IAkRectMatrix::~IAkRectMatrix() = default;

} // namespace ReVero_820

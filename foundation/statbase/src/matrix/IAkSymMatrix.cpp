#include "statbase/matrix/IAkSymMatrix.h"

namespace ReVero_820 {

// Defined out of line so that the interface's virtual table lives in this library.
IAkSymMatrix::~IAkSymMatrix() = default;

} // namespace ReVero_820

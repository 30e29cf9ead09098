/*
 * Holds the defaulted destructor of the covariance builder interface, defined out of line.
 */
#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

IGLMMCovarBuilder::~IGLMMCovarBuilder() = default;

} // namespace GLMMCovar_800

/*
 * Printing an output field writes nothing and leaves the stream as it was.
 */
#include "scorehub/scorer/ScoringOutputField.h"

namespace AkScoring_820 {

void ScoringOutputField::Display(std::ostream&) const {}

} // namespace AkScoring_820

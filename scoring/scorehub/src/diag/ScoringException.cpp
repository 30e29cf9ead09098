#include "scorehub/diag/ScoringException.h"

namespace AkScoring_820 {

ScoringException::ScoringException() : fCode(kNone) {}

ScoringException::ScoringException(ExceptionCode code, const std::string& message)
    : fCode(code), fMessage(message) {}

// Out of line: the key function that places the class's type information in scorehub alone.
ScoringException::~ScoringException() = default;

} // namespace AkScoring_820

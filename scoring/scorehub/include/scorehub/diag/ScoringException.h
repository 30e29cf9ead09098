#ifndef SCOREHUB_SCORINGEXCEPTION_H
#define SCOREHUB_SCORINGEXCEPTION_H

#include <cstdint>
#include <string>

namespace AkScoring_820 {

/// The exception the PMML readers of the scoring side throw for malformed content; callers turn
/// it into a null result or a status. Its virtual destructor is defined in scorehub and the class
/// has default visibility, so it is one type (one type_info) in every library of the process,
/// also libraries loaded with local binding, and a catch in one library sees a throw in another.
class __attribute__((visibility("default"))) ScoringException {
public:
    /// The codes thrown; each site's message says what was wrong.
    enum ExceptionCode : std::int32_t {
        kNone = 0,
        kBadOperatorValue = 1,   ///< a bad operator and value combination, a value not in the list
        kInvalidNumber = 3,      ///< a text that is not a valid integer or real; value-set checks
        kMissingList = 4,        ///< a required category list or array is missing or empty
        kInvalidRange = 5,       ///< an invalid range, or an operator not for a continuous field
        kUnknownField = 8,       ///< a field not in the variable dictionary
        kBadOrdinal = 9,         ///< a bad ordinal value, operator or set operator, a missing Array
        kBadCompound = 11,       ///< a bad compound operator or array type
        kArraySizeMismatch = 12, ///< the number of elements differs from the array's size
    };

    /// Code 0, empty message.
    ScoringException();
    ScoringException(ExceptionCode code, const std::string& message);
    virtual ~ScoringException();

    ExceptionCode GetErrorCode() const { return fCode; }
    /// A copy of the message.
    std::string GetErrorMessage() const { return fMessage; }

private:
    ExceptionCode fCode;
    std::string fMessage;
};

} // namespace AkScoring_820

#endif

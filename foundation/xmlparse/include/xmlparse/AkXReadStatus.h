#ifndef XMLPARSE_AKXREADSTATUS_H
#define XMLPARSE_AKXREADSTATUS_H

// The status codes of the document readers and writer of this library.

#include "statbase/core/AkStatus.h"

namespace AkXML_820 {
namespace AkXReadStatus {

constexpr long kSetupFailed = 103;        // the parser library or the parser could not be set up
constexpr long kParseFailed = 104;        // the parse failed or gave no document
constexpr long kNotPMML = 105;            // the root element is not "PMML"
constexpr long kNoDataDictionary = 106;   // no "DataDictionary"
constexpr long kNoDocument = 107;         // nothing parsed
constexpr long kAttributeAbsent = 108;    // a required attribute absent
constexpr long kMalformed = 109;          // a value that does not read
constexpr long kNoBins = 110;             // bins asked for and not found
constexpr long kRefused = 111;            // the variable list refused a field
constexpr long kNoModelElement = 112;     // no model element chosen
constexpr long kElementAbsent = 113;      // a required element absent
constexpr long kBadFrequencies = 114;     // a frequency list that does not read, or a negative frequency
constexpr long kBadHistogram = 115;       // an inconsistent histogram
constexpr long kBadStatistics = 116;      // invalid statistics
constexpr long kWriteFailed = 118;        // the document could not be written
constexpr long kNoParameters = 119;       // no "Parameters" element
constexpr long kNotFound = 120;           // parameter not found (a warning)
constexpr long kListForScalar = 121;      // a list where one value was asked
constexpr long kListWithoutValues = 122;  // a list without ListValue
constexpr long kNoValue = 123;            // a parameter without a value (a warning)

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace AkXReadStatus
} // namespace AkXML_820

#endif

#ifndef FIELDXFORM_AKTRANSFORMSTATUS_H
#define FIELDXFORM_AKTRANSFORMSTATUS_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/AkStatusCodes.h"

// The statuses of the field transformation component and its document reader. Every one is
// an error; the component sets no warnings.
namespace AkTransformNS_8_0_0 {
namespace AkTransformStatus {

constexpr long kCancelled = AkCommon_820::AkStatusCodes::kCancelled; // Cancel() was called or the host's cancel object answered true
constexpr long kDocumentUnreadable = 270010;   // no parser platform, no document, the wrong root, or an unexpected exception
constexpr long kNoDataDictionary = 270012;     // the PMML root has no DataDictionary child
constexpr long kBadDataDictionary = 270013;    // the DataDictionary could not be translated
constexpr long kNoTransformations = 270014;    // derived fields were required and the root has no TransformationDictionary
constexpr long kBadTransformations = 270015;   // the TransformationDictionary could not be translated, or there is no data dictionary to check it against
constexpr long kNotFound = 279991;             // a field, a value or a record slot that should be there is not
constexpr long kUnsupportedType = 279992;      // a field type, numeric data type, date-time type or slot type outside the supported ones
constexpr long kValueRefused = 279999;         // a raw field of the wrong kind, a value the case record refused, or derived values missing

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }

} // namespace AkTransformStatus
} // namespace AkTransformNS_8_0_0

#endif

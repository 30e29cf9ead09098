#ifndef HOSTUTIL_HOSTSTATUS_H
#define HOSTUTIL_HOSTSTATUS_H

// The status codes of the host adapters, in their range 240004 to 240052, written to the int
// status of a host call. Hosts rely on the numbers: a code is never renumbered. Besides these the
// adapters answer 1 for a cancelled call, 5 for a host document that could not be read and 13 for
// a caller buffer that is too small.

namespace AkTb_820 {
namespace HostStatus {

constexpr int kCancelled = 1;                      // the component was cancelled
constexpr int kDocumentUnreadable = 5;             // a host document could not be read
constexpr int kBufferTooSmall = 13;                // a caller buffer is too small; the needed size is reported

constexpr int kFirstCode = 240004;                 // the lowest code of the range
constexpr int kNoCategories = 240004;              // a categorical field without categories, or a weight field not found
constexpr int kUnknownStorage = 240006;            // a field's storage text is none of the six storages
constexpr int kInputAndTarget = 240010;            // a field named both as input and as target
constexpr int kWeightIsInput = 240011;             // the frequency-weight field is also an input
constexpr int kNotSubsetOfCategories = 240016;     // values that are not among the field's categories
constexpr int kRoleConflict = 240041;              // a field that cannot take the role asked (a target that is the weight, a text weight)
constexpr int kBadDiscreteStatistics = 240045;     // discrete statistics with an empty category or a non-finite count
constexpr int kBadContinuousStatistics = 240046;   // a continuous statistic that is not a finite number
constexpr int kWeightNotContinuous = 240047;       // the frequency-weight field is not continuous
constexpr int kWeightIsTarget = 240048;            // the frequency-weight field is also a target
constexpr int kRecordIdIsTarget = 240049;          // the record id field is also a target
constexpr int kRecordIdIsInput = 240050;           // the record id field is also an input
constexpr int kRecordIdConflict = 240051;          // the record id field is also the weight, or a weight and a target
constexpr int kFieldNotAdded = 240052;             // the variable list refused a field (an empty or repeated name)
constexpr int kLastCode = 240052;                  // the highest code of the range

} // namespace HostStatus
} // namespace AkTb_820

#endif

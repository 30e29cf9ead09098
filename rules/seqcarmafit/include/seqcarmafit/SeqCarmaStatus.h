#ifndef SEQCARMAFIT_SEQCARMASTATUS_H
#define SEQCARMAFIT_SEQCARMASTATUS_H

#include "statbase/core/AkStatus.h"

// Status codes of the sequence builder. Codes never change.
namespace SEQUENCE_NAMESPACE_800 {
namespace SeqBuilderStatus {

constexpr int kCancelled = 1;         // the host cancelled the run
constexpr int kSaveFailed = 2;        // a save failed, or the source could not be rewound
constexpr int kCannotSave = 4;        // saving is not possible in this state
constexpr int kRestoreFailed = 5;     // construction or restore failed
constexpr int kNotAllowed = 6;        // the operation is not allowed in this state
constexpr int kCustomerFailed = 60000; // dictionary or memory failure while a customer is handled
constexpr int kCloseFailed = 60003;   // dictionary failure while phase I is closed

inline AkCommon_820::AkStatus Error(int code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(int code) { return AkCommon_820::AkStatus(code, true); }

} // namespace SeqBuilderStatus
} // namespace SEQUENCE_NAMESPACE_800

#endif

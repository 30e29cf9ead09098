#ifndef SEQBASE_SEQSTATUS_H
#define SEQBASE_SEQSTATUS_H

// The status codes of the sequence rule core.

#include "statbase/core/AkStatus.h"

namespace SEQUENCE_NAMESPACE_800 {
namespace SeqStatus {

constexpr long kCancelled = 1;         // the dictionary's cancel flag stopped the operation
constexpr long kNoMemory = 60000;      // memory exhausted, or a stored sequence without a counter
constexpr long kSetOutOfRange = 60001; // a set index outside a sequence (detail 0 index, detail 1 length)

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }

} // namespace SeqStatus
} // namespace SEQUENCE_NAMESPACE_800

#endif

#ifndef ASSOCBASE_ASSOCSTATUS_H
#define ASSOCBASE_ASSOCSTATUS_H

#include "statbase/core/AkStatus.h"

// Status codes of the association rule core and of the builders above it. Codes never change.
namespace ASSOC_NAMESPACE_800 {
namespace AssocStatus {

constexpr int kCancelled = 1;       // the caller's cancel object asked to stop
constexpr int kNoCounter = 40001;    // a lattice walk met a set without a counter
constexpr int kEmptyLattice = 40002; // a lattice query was asked of a dictionary without sets

inline AkCommon_820::AkStatus Error(int code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(int code) { return AkCommon_820::AkStatus(code, true); }

} // namespace AssocStatus
} // namespace ASSOC_NAMESPACE_800

#endif

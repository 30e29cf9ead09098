#ifndef TREEMETA_TREEMETASTATUS_H
#define TREEMETA_TREEMETASTATUS_H

// The status codes of the tree metadata (AkTree_800::AkStatus). Callers and stored results rely
// on the numbers, so a code is never renumbered.

#include "treecommon/AkStatus.h"

namespace mdt_800 {
namespace TreeMetaStatus {

constexpr long kOk = 0;
constexpr long kMissingSetHoldsNone = 11001;   // a missing-value set that contains the "none" value
constexpr long kMissingSetWrongKind = 11002;   // a missing-value set that is neither a value list nor an interval

inline AkTree_800::AkStatus Error(long code) { return AkTree_800::AkStatus(code, false); }
inline AkTree_800::AkStatus Warning(long code) { return AkTree_800::AkStatus(code, true); }

} // namespace TreeMetaStatus
} // namespace mdt_800

#endif

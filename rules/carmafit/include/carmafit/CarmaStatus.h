#ifndef CARMAFIT_CARMASTATUS_H
#define CARMAFIT_CARMASTATUS_H

#include "statbase/core/AkStatus.h"

// Status codes of the association builders (CARMA and Apriori). Codes never change.
namespace ASSOC_NAMESPACE_800 {
namespace BuilderStatus {

constexpr int kCancelled = 1;       // the host cancelled the run
constexpr int kSaveFailed = 2;      // a save failed, or the source could not be rewound
constexpr int kSetRefused = 3;      // a set refused, too many sets, a transaction too long
constexpr int kCannotSave = 4;      // saving is not possible in this state
constexpr int kRestoreFailed = 5;   // construction or restore failed
constexpr int kNotAllowed = 6;      // the operation is not allowed in this state
constexpr int kDictionary = 40001;  // the rule core failed

inline AkCommon_820::AkStatus Error(int code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(int code) { return AkCommon_820::AkStatus(code, true); }

} // namespace BuilderStatus
} // namespace ASSOC_NAMESPACE_800

#endif

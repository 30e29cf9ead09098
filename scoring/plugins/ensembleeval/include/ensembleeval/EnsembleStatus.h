#ifndef ENSEMBLEEVAL_ENSEMBLESTATUS_H
#define ENSEMBLEEVAL_ENSEMBLESTATUS_H

// The status codes the ensemble plug-in returns, named after the scoring core's (the numbers
// are the core's and never change).
#include "pmmlcore/ScoreStatusCodes.h"

namespace AkVelmoraScore_820 {
namespace EnsembleStatus {

constexpr long kRuleNotAllowed = ScoreStatus::kRuleNotAllowed;  // a combination rule the model type does not allow
constexpr long kNoAnswer = ScoreStatus::kNoMissingValueFallback;  // members or weights the rule cannot combine; no prediction
constexpr long kInvalidRecord = ScoreStatus::kInvalidRecord;      // no record
constexpr long kCopyFailed = 118;                                 // a member's DOM node that could not be serialised

inline AkScore::AkStatus Error(long code) { return AkScore::AkStatus(code, false); }

} // namespace EnsembleStatus
} // namespace AkVelmoraScore_820

#endif

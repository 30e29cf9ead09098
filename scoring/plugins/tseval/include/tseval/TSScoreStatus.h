#ifndef TSEVAL_TSSCORESTATUS_H
#define TSEVAL_TSSCORESTATUS_H

#include "pmmlcore/AkScoreStatus.h"

namespace AkVelmoraScore_820 {

// The scoring statuses formed by the time-series plug-in's forecaster (the scoring core's range).
namespace TSScoreStatus {
constexpr long kPredictorMissingInSpan = 90021;  // a predictor series has a missing value inside the span; datum 0 = its index
constexpr long kNoValueInSpan = 90032;           // the series has no non-missing value in the span
constexpr long kEndsWithMissing = 90033;         // the series ends with missing values
constexpr long kStartsWithMissing = 90034;       // warning: the span starts at the first non-missing value
constexpr long kSeriesTooShort = 90035;          // the series is shorter than the span
constexpr long kFitFailed = 90036;               // a model fit reported a non-zero code (warning or error)
constexpr long kPredictorTooShort = 90037;       // a predictor series is shorter than the span

inline AkScore::AkStatus Error(long code) { return AkScore::AkStatus(code, false); }
inline AkScore::AkStatus Warning(long code) { return AkScore::AkStatus(code, true); }
} // namespace TSScoreStatus

} // namespace AkVelmoraScore_820

#endif

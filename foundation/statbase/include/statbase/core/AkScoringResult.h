#ifndef STATBASE_AKSCORINGRESULT_H
#define STATBASE_AKSCORINGRESULT_H

#include "statbase/core/Value.h"

#include <string>

namespace AkXML_820 {

/// What an output field of a score computer holds, as the host reads it. Stored as an int by
/// hosts: the numbers never change.
enum ScoreResultType : int {
    kScoreResultPrediction = 0,
    kScoreResultProbability = 2,
    kScoreResultConfidence = 3,
    kScoreResultStdDev = 4,
    kScoreResultNodeId = 5,
    kScoreResultId = 6,         ///< a cluster or rule id
    kScoreResultDistance = 7,
    kScoreResultPropensity = 8, ///< raw or adjusted
    kScoreResultCumHazard = 9,
    kScoreResultDerived = 10,   ///< a derived field of a transformation document
    kScoreResultNone = 11,      ///< an output the host is not given
};

/// One output field of a score computer described for the host: its result type, the output
/// name, a value (the category of a probability output, else null) and the target or derived
/// field it belongs to (empty when none). Copyable; the member order is fixed.
struct AkScoringResult {
    ScoreResultType fType = kScoreResultNone;
    std::string fName;
    AkCommon_820::Value fValue;
    std::string fTarget;

    AkScoringResult() = default;
    AkScoringResult(ScoreResultType type, const std::string& name, const AkCommon_820::Value& value,
                    const std::string& target)
        : fType(type), fName(name), fValue(value), fTarget(target) {}
};

} // namespace AkXML_820

#endif

#ifndef REGEVAL_REGMININGMODELRESULTS_H
#define REGEVAL_REGMININGMODELRESULTS_H

#include "regeval/RegModelClsResult.h"
#include "regeval/RegModelRegResult.h"

#include "pmmlcore/ResultField.h"

namespace AkVelmoraScore_820 {

/// The classification result of an ensemble's regression member: a RegModelClsResult that also
/// publishes one named value per regression table (the core's ResultField: every value of the
/// map is the result's own, SetMapResultValue stores clones).
class RegMiningModelClsResult : public RegModelClsResult, public ResultField {
public:
    explicit RegMiningModelClsResult(const ScoreDictVar* target) : RegModelClsResult(target) {}
    RegMiningModelClsResult(const RegMiningModelClsResult& other) = default;
    RegMiningModelClsResult& operator=(const RegMiningModelClsResult& other) = default;
    ~RegMiningModelClsResult() override = default;
};

/// The regression result of an ensemble's regression member, with its named values as above.
class RegMiningModelRegResult : public RegModelRegResult, public ResultField {
public:
    explicit RegMiningModelRegResult(const ScoreDictVar* target) : RegModelRegResult(target) {}
    RegMiningModelRegResult(const RegMiningModelRegResult& other) = default;
    RegMiningModelRegResult& operator=(const RegMiningModelRegResult& other) = default;
    ~RegMiningModelRegResult() override = default;
};

} // namespace AkVelmoraScore_820

#endif

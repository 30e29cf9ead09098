#ifndef REGEVAL_REGMODELREGRESULT_H
#define REGEVAL_REGMODELREGRESULT_H

#include "pmmlcore/ScoreResult.h"

namespace AkVelmoraScore_820 {

/// The regression result of a regression model (result type 27): the prediction, owned, and a
/// standard deviation (-1 at construction). Copies refer to the same target and own a clone of
/// the prediction.
class RegModelRegResult : public ScoreRegResult {
public:
    /// No prediction; the target is lent.
    explicit RegModelRegResult(const ScoreDictVar* target) : fpTarget(target) {}
    RegModelRegResult(const RegModelRegResult& other);
    RegModelRegResult& operator=(const RegModelRegResult& other);
    /// Deletes the prediction.
    ~RegModelRegResult() override;

    /// Deletes the held prediction (unless it is value itself) and takes value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// No effect.
    void SetConfidence(double) override {}
    /// Always -1.
    double GetConfidence() const override { return -1.0; }
    int GetScoreResultType() const override { return RT_REG_MODEL_REG; }
    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }
    /// Makes the result one of another target (lent).
    virtual void ReplaceTarget(const ScoreDictVar* target) { fpTarget = target; }

private:
    const ScoreDictVar* fpTarget;
    ScoreValue* fpPrediction = nullptr;
    double fStdDev = -1.0;
};

} // namespace AkVelmoraScore_820

#endif

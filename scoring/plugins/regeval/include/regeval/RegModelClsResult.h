#ifndef REGEVAL_REGMODELCLSRESULT_H
#define REGEVAL_REGMODELCLSRESULT_H

#include "pmmlcore/ScoreResult.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// The classification result of a regression model (result type 26): the predicted category,
/// owned, and one (category, probability) pair per category, the values owned. The confidence
/// is the probability paired with the prediction. Copies refer to the same target and own
/// clones of the prediction and the pair values.
class RegModelClsResult : public ScoreClsResult {
public:
    /// No prediction, no pairs; the target is lent.
    explicit RegModelClsResult(const ScoreDictVar* target);
    RegModelClsResult(const RegModelClsResult& other);
    RegModelClsResult& operator=(const RegModelClsResult& other);
    /// Deletes the prediction and the pair values.
    ~RegModelClsResult() override;

    /// Deletes the held prediction (unless it is value itself) and takes value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// No effect: the confidence follows from the pairs.
    void SetConfidence(double) override {}
    /// GetPercent of the prediction; -1 without a prediction or without its pair.
    double GetConfidence() const override { return GetPercent(fpPrediction); }
    int GetScoreResultType() const override { return RT_REG_MODEL_CLS; }
    /// Takes value. Appends the pair when the result has a target, value is given, percent is
    /// a number and the target holds value as a valid, not missing category; otherwise deletes
    /// value and answers false.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The probability of the first pair whose value equals value; -1 for null or no match.
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvValuePercents; }
    /// Makes the result one of another target (lent).
    virtual void ReplaceTarget(const ScoreDictVar* target) { fpTarget = target; }

    /// Deletes every pair value and empties the list.
    void RemoveValuePercent();
    /// Overwrites the probability of the pair at position i (in the order added); false when
    /// there is no such pair. A model that scores into the same result again updates its
    /// pairs in place this way.
    bool SetPercentAt(size_t i, double percent);

private:
    void CopyFrom(const RegModelClsResult& other);

    const ScoreDictVar* fpTarget;
    ScoreValue* fpPrediction = nullptr;
    std::vector<ValuePercent> fvValuePercents;
};

} // namespace AkVelmoraScore_820

#endif

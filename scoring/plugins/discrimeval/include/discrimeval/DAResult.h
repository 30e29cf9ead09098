#ifndef DISCRIMEVAL_DARESULT_H
#define DISCRIMEVAL_DARESULT_H

#include "pmmlcore/ScoreResult.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// The result of a discriminant model: the predicted category and one value and probability
/// pair per category, in category order. The result owns its prediction and the values of its
/// pairs. It carries no confidence.
class DAResult : public ScoreClsResult {
public:
    /// No prediction, no pairs; the target is not owned (may be null).
    explicit DAResult(const ScoreDictVar* target);
    DAResult(const DAResult&) = delete;
    DAResult& operator=(const DAResult&) = delete;
    /// Deletes the prediction and every pair's value.
    ~DAResult() override;

    /// Takes ownership of value (may be null) and deletes the prediction it replaces.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// Ignored: discriminant results carry no confidence.
    void SetConfidence(double confidence) override;
    /// Always -1.
    double GetConfidence() const override;
    int GetScoreResultType() const override { return RT_DA; }
    /// Appends the pair and takes ownership of value; true.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The probability of the last pair whose value equals value (the stored value's
    /// operator==); -1 when none does or value is null.
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvValuePercents; }

    /// The first pair whose value equals value (the stored value's operator==) takes percent;
    /// false, nothing changed, when none does or value is null.
    bool SetPercent(const ScoreValue* value, double percent);

private:
    const ScoreDictVar* fpTarget = nullptr;
    ScoreValue* fpPrediction = nullptr;
    std::vector<ValuePercent> fvValuePercents;
};

} // namespace AkVelmoraScore_820

#endif

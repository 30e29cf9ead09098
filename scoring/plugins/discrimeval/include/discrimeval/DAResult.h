#ifndef DISCRIMEVAL_DARESULT_H
#define DISCRIMEVAL_DARESULT_H

#include "pmmlcore/ScoreResult.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// The result of a discriminant model: the predicted category and one value and probability
/// pair per category, in category order. The result owns its prediction and the values of its
/// pairs. It carries no confidence. A record that cannot be scored leaves the system-missing
/// number as prediction, also for a text target: the result keeps the prediction of the other
/// kind aside, so that reusing it allocates nothing.
class NumericValue;
class StringValue;

class DAResult : public ScoreClsResult {
public:
    /// No prediction, no pairs; the target is not owned (may be null). For a target that is not
    /// numeric the spare prediction is the missing number.
    explicit DAResult(const ScoreDictVar* target);
    DAResult(const DAResult&) = delete;
    DAResult& operator=(const DAResult&) = delete;
    /// Deletes the prediction, the spare prediction and every pair's value.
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

    /// The first pair whose value equals value (the stored value's operator==) takes percent,
    /// the one at hint when it does (FindPercentPair); false, nothing changed, when none does
    /// or value is null.
    bool SetPercent(const ScoreValue* value, double percent, size_t hint = 0);

    /// Makes the prediction the system-missing number: a numeric prediction is overwritten in
    /// place; a prediction of another kind is kept aside as the spare, and a numeric spare
    /// takes its place (a new number when there is none).
    void SetMissingPrediction();
    /// Makes the prediction equal to category, a number or a text: a prediction of the same
    /// kind is overwritten in place; one of another kind (the missing number of a text target)
    /// is kept aside as the spare, and a spare of the category's kind takes its place (a copy of
    /// category when there is none). Once both kinds have been made, switching allocates
    /// nothing.
    void SetCategoryPrediction(const ScoreValue& category);

private:
    // The prediction as a number or a text when it is one; null otherwise.
    static NumericValue* AsNumber(ScoreValue* value);
    static StringValue* AsText(ScoreValue* value);
    // Puts the prediction aside as the spare (deleting a spare of that kind) and makes the spare
    // the prediction.
    void SwapWithSpare();

    const ScoreDictVar* fpTarget = nullptr;
    ScoreValue* fpPrediction = nullptr;
    ScoreValue* fpSparePrediction = nullptr; // the prediction of the other kind, kept for reuse
    std::vector<ValuePercent> fvValuePercents;
};

} // namespace AkVelmoraScore_820

#endif

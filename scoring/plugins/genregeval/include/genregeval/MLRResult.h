#ifndef GENREGEVAL_MLRRESULT_H
#define GENREGEVAL_MLRRESULT_H

#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"

#include <cstddef>

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class NumericValue;
class StringValue;

/// The result of a multinomial logistic model (also of the binary-target generalized linear
/// model): the predicted category and one value and probability pair per category, in the
/// order added. The result owns its prediction and the values of its pairs, and holds the
/// values of the document's Output fields by name (ResultField).
class MLRResult : public ScoreClsResult, public ResultField {
public:
    /// A result without prediction and pairs for that target (not owned; may be null).
    explicit MLRResult(const ScoreDictVar* target);
    /// Copies the target and clones the prediction and every pair's value.
    MLRResult(const MLRResult& other);
    MLRResult& operator=(const MLRResult& other);
    /// Deletes the prediction and every pair's value.
    ~MLRResult() override;

    /// Deletes the previous prediction and takes ownership of value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// Does nothing: the confidence is the probability of the prediction.
    void SetConfidence(double confidence) override;
    /// The probability of the prediction among the pairs; -1 when it is not among them.
    double GetConfidence() const override;
    int GetScoreResultType() const override { return RT_MLR; }
    /// Appends (value, percent) and takes ownership when the target accepts the value (valid
    /// and not missing; any value without a target); otherwise deletes value and answers false.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The probability of the first pair whose value equals value; -1 when none does.
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvValuePercents; }

    /// Sets the probability of the first pair whose value has the category text text (numbers
    /// by their category key, so that 1000001 and 1000002 stay apart), the pair at hint tried
    /// first: a result refilled by the model holds its categories in the model's order, so that
    /// filling every category costs no search; false when none has.
    bool SetPercent(const std::string& text, double percent, size_t hint = 0);
    /// Makes the category filed under key (a number by its category key, or a text) the
    /// prediction: a reused numeric or text prediction is overwritten in place (created false),
    /// otherwise the target makes a new value of it; nothing without a target.
    void SetPredictedCategory(const std::string& key, bool created);
    /// The same with the key already read as a number (NumericValue(key).GetDouble()), for a
    /// model that reads its category keys once instead of for every record.
    void SetPredictedCategory(const std::string& key, double number, bool created);

    /// The result to score into: the caller's when it is an MLRResult, else a new one for
    /// target stored in result (a result of another kind is deleted first); created tells which.
    static MLRResult* Acquire(ScoreResult*& result, const ScoreDictVar* target, bool& created);

private:
    // The category key of a numeric pair's value, remembered with the number it was made from
    // and made again only when that number changes: SetPercent runs for every category of every
    // record, and making a key text costs a number-to-text round trip.
    struct PairKey {
        std::string key;
        double number = 0.0;
        bool made = false;
    };
    const std::string& NumericPairKey(size_t i);
    // Whether pair i's value has the category text text (SetPercent's match).
    bool PairHasText(size_t i, const std::string& text);
    void Clear();
    void CopyFrom(const MLRResult& other);
    void SetPredictionKinds();

    const ScoreDictVar* fpTarget = nullptr;
    ScoreValue* fpPrediction = nullptr;
    // The prediction as a number or a text when it is of that kind (else null), found once when
    // the prediction is set rather than by a cast per record.
    NumericValue* fpNumericPrediction = nullptr;
    StringValue* fpTextPrediction = nullptr;
    std::vector<ValuePercent> fvValuePercents;
    std::vector<PairKey> fvPairKeys; // one per pair
    std::string fTextScratch;        // a category's text when it is not one of the core's strings
};

} // namespace AkVelmoraScore_820

#endif

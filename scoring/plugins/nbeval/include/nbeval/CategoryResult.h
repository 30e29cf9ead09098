#ifndef NBEVAL_CATEGORYRESULT_H
#define NBEVAL_CATEGORYRESULT_H

// The classification result of the naive Bayes and Bayesian network models, which behave alike
// apart from their kind code. Header-only: both plug-ins compile this one implementation.
#include "pmmlcore/ScoreResult.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// A predicted category (owned), one (category, probability) pair per target category (the
/// values are the model's target categories, not owned) and a confidence (-1 until set).
template <int Kind>
class CategoryResult : public ScoreClsResult {
public:
    explicit CategoryResult(const ScoreDictVar* target) : fpTarget(target) {}
    CategoryResult(const CategoryResult&) = delete;
    CategoryResult& operator=(const CategoryResult&) = delete;
    /// Deletes the prediction.
    ~CategoryResult() override { delete fpPrediction; }

    /// Takes ownership; an earlier prediction is not deleted (the models set one only while
    /// there is none).
    void SetPrediction(ScoreValue* value) override { fpPrediction = value; }
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return Kind; }
    /// Replaces the probability of the first pair whose value equals value, else appends the
    /// pair; true.
    bool AddValuePercent(ScoreValue* value, double percent) override {
        for (ValuePercent& pair : fvValuePercents) {
            if (pair.first == value || (pair.first != nullptr && value != nullptr && *pair.first == *value)) {
                pair.second = percent;
                return true;
            }
        }
        fvValuePercents.emplace_back(value, percent);
        return true;
    }
    /// The probability of the first pair whose value equals value; -1 when none does.
    double GetPercent(const ScoreValue* value) const override {
        if (value == nullptr) return -1.0;
        for (const ValuePercent& pair : fvValuePercents) {
            if (pair.first != nullptr && *pair.first == *value) return pair.second;
        }
        return -1.0;
    }
    /// One pair per value in the order given, the probabilities from percents: the pairs a
    /// result scored by the same model already holds are overwritten in place, so that a model
    /// of many categories spends no search per category (the values are distinct).
    void SetValuePercents(const std::vector<ScoreValue*>& values, const double* percents) {
        const size_t k = values.size();
        bool same = fvValuePercents.size() == k;
        for (size_t j = 0; same && j < k; ++j) same = fvValuePercents[j].first == values[j];
        if (!same) {
            fvValuePercents.clear();
            fvValuePercents.reserve(k);
            for (size_t j = 0; j < k; ++j) fvValuePercents.emplace_back(values[j], percents[j]);
            return;
        }
        for (size_t j = 0; j < k; ++j) fvValuePercents[j].second = percents[j];
    }
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvValuePercents; }
    void RemoveValuePercent() { fvValuePercents.clear(); }

private:
    const ScoreDictVar* fpTarget;
    ScoreValue* fpPrediction = nullptr;
    std::vector<ValuePercent> fvValuePercents;
    double fConfidence = -1.0;
};

} // namespace AkVelmoraScore_820

#endif

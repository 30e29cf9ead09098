#ifndef CLUSTEREVAL_CLUSTERINGRESULT_H
#define CLUSTEREVAL_CLUSTERINGRESULT_H

#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"

#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class StringValue;

/// The result of the K-means, Kohonen, standard and two-step clustering models for one case:
/// the assigned cluster's label as prediction, a confidence, the winning unit's map position,
/// a distance, and value/percent pairs. The result owns its prediction; the values of the
/// pairs stay their owner's (the model's). Holds the values of the document's Output fields by
/// name (ResultField).
class ClusteringResult : public ScoreClsResult, public ResultField {
public:
    /// Confidence -1, position (-1, -1), distance 0, no prediction, no pairs.
    ClusteringResult() = default;
    /// The same for that target variable (not owned; may be null).
    explicit ClusteringResult(const ScoreDictVar* target) : fpTarget(target) {}
    ClusteringResult(const ClusteringResult&) = delete;
    ClusteringResult& operator=(const ClusteringResult&) = delete;
    /// Deletes the prediction; the pairs' values are not deleted.
    ~ClusteringResult() override;

    /// Takes ownership of value; the prediction held before is deleted unless it is value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    /// 9 (RT_CLUSTERING).
    int GetScoreResultType() const override { return RT_CLUSTERING; }
    /// Appends the pair (the value is not owned); true.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The percent of the first pair whose value == value; -1 when none (and for null).
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvValuePercents; }

    void SetPosition(const std::pair<int, int>& position) { fPosition = position; }
    const std::pair<int, int>& GetPosition() const { return fPosition; }
    void SetDistance(double distance) { fDistance = distance; }
    double GetDistance() const { return fDistance; }
    /// Overwrites the percent of the first pair whose value == value, the one at hint when it
    /// does (FindPercentPair); false (unchanged) when there is none.
    bool SetPercent(const ScoreValue* value, double percent, size_t hint = 0);

    /// Makes text the prediction: a string prediction held already gets the text in place,
    /// otherwise a new StringValue is stored. reserve, when longer than text, is written first
    /// into a new prediction so that its buffer holds every later label without growing.
    void SetPredictionText(const std::string& text, const std::string& reserve = std::string());

    /// The result to score into: the caller's when it is a clustering result (kind 9), else a
    /// new one for target stored in result, after deleting what result held.
    static ClusteringResult* Acquire(ScoreResult*& result, const ScoreDictVar* target);

private:
    const ScoreDictVar* fpTarget = nullptr;
    ScoreValue* fpPrediction = nullptr;
    // The prediction when it is a string value (found once when it is set), else null.
    StringValue* fpTextPrediction = nullptr;
    double fConfidence = -1.0;
    std::pair<int, int> fPosition{-1, -1};
    double fDistance = 0.0;
    std::vector<ValuePercent> fvValuePercents;
};

} // namespace AkVelmoraScore_820

#endif

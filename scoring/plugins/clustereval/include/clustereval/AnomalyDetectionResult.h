#ifndef CLUSTEREVAL_ANOMALYDETECTIONRESULT_H
#define CLUSTEREVAL_ANOMALYDETECTIONRESULT_H

#include "pmmlcore/ScoreResult.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class NumericValue;

/// The result of the anomaly detection model for one case: the anomaly index as prediction (an
/// owned number), the peer group's ID, size and size proportion, and the fields that deviate
/// most (the reasons).
class AnomalyDetectionResult : public ScoreResult {
public:
    /// One reason: a field, the case's value, the peer group's norm (texts) and the field's
    /// share of the group deviation.
    struct VlmADOutVarInfo {
        std::string varName;
        std::string varValue;
        std::string normValue;
        double varImpact = 0.0;
    };

    /// No prediction, cluster ID empty, size -1, size proportion -1, no reasons.
    AnomalyDetectionResult() = default;
    explicit AnomalyDetectionResult(const ScoreDictVar* target) : fpTarget(target) {}
    AnomalyDetectionResult(const AnomalyDetectionResult&) = delete;
    AnomalyDetectionResult& operator=(const AnomalyDetectionResult&) = delete;
    /// Deletes the prediction.
    ~AnomalyDetectionResult() override;

    /// Takes ownership of value; the prediction held before is deleted unless it is value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// Ignores the confidence: the anomaly index is the answer.
    void SetConfidence(double) override {}
    /// -1.
    double GetConfidence() const override { return -1.0; }
    /// 14 (RT_ANOMALY_DETECTION).
    int GetScoreResultType() const override { return RT_ANOMALY_DETECTION; }

    void SetClusterID(const std::string& id) { fClusterID = id; }
    const std::string& GetClusterID() const { return fClusterID; }
    void SetClusterSize(int size) { fClusterSize = size; }
    int GetClusterSize() const { return fClusterSize; }
    void SetClusterSizeProportion(double proportion) { fClusterSizeProportion = proportion; }
    double GetClusterSizeProportion() const { return fClusterSizeProportion; }
    void SetAnomalousVariableInfo(const std::vector<VlmADOutVarInfo>& info) { fvReasons = info; }
    std::vector<VlmADOutVarInfo>& GetAnomalousVariableInfo() { return fvReasons; }
    const std::vector<VlmADOutVarInfo>& GetAnomalousVariableInfo() const { return fvReasons; }

    /// Makes index the prediction: in place in a numeric prediction held already, else a new one.
    void SetAnomalyIndex(double index);

private:
    const ScoreDictVar* fpTarget = nullptr;
    ScoreValue* fpPrediction = nullptr;
    NumericValue* fpNumericPrediction = nullptr;
    std::string fClusterID;
    int fClusterSize = -1;
    double fClusterSizeProportion = -1.0;
    std::vector<VlmADOutVarInfo> fvReasons;
};

} // namespace AkVelmoraScore_820

#endif

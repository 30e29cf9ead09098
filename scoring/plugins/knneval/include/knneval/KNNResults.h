#ifndef KNNEVAL_KNNRESULTS_H
#define KNNEVAL_KNNRESULTS_H

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"

#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

// The neighbours every nearest-neighbour result carries: case id, distance and case label.
class KNNNeighbors {
public:
    void AddNearestNeighbor(double caseId, double distance, const std::string& label) {
        fvNeighbors.emplace_back(caseId, distance);
        fvLabels.push_back(label);
    }
    int size() const { return static_cast<int>(fvNeighbors.size()); }
    double GetCaseID(int i) const { return InRange(i) ? fvNeighbors[i].first : -1.0; }
    double GetDistance(int i) const { return InRange(i) ? fvNeighbors[i].second : -1.0; }
    std::string GetCaseLabel(int i) const { return InRange(i) ? fvLabels[i] : std::string(); }

private:
    bool InRange(int i) const { return i >= 0 && i < size(); }
    std::vector<std::pair<double, double>> fvNeighbors;
    std::vector<std::string> fvLabels;
};

// A categorical target's result: probabilities per target category, the prediction with 1..K
// neighbours (the builder's category index) and the neighbours.
class KNNClsResult : public ScoreClsResult, public KNNNeighbors {
public:
    explicit KNNClsResult(const ScoreDictVar* target) : fpTarget(target) {}
    void SetPrediction(ScoreValue*) override {}
    ScoreValue* GetPrediction() const override { return const_cast<NumericValue*>(&fPrediction); }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return RT_KNN_CLS; }
    /// Replaces the probability of the first pair whose value equals value, else appends the
    /// pair; true.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// As AddValuePercent, the pair at hint tried first (FindPercentPair): a result refilled by
    /// the model holds category j at j, so that filling every category costs no search.
    void PutValuePercent(ScoreValue* value, double percent, size_t hint);
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fvPercents; }
    void RemoveValuePercent() { fvPercents.clear(); }
    void AddKPrediction(double x) {
        fvKPredictions.push_back(x);
        fPrediction.SetDoubleValue(x);
    }
    double GetKPrediction(int i) const {
        return i >= 0 && i < static_cast<int>(fvKPredictions.size()) ? fvKPredictions[i] : -1.0;
    }

private:
    const ScoreDictVar* fpTarget;
    NumericValue fPrediction{NumericValue::gSysmisValue};
    std::vector<ValuePercent> fvPercents;
    double fConfidence = -1.0;
    std::vector<double> fvKPredictions;
};

// A continuous target's result: the mean or median with 1..K neighbours and the neighbours.
class KNNRegResult : public ScoreRegResult, public KNNNeighbors {
public:
    explicit KNNRegResult(const ScoreDictVar* target) : fpTarget(target) {}
    void SetPrediction(ScoreValue*) override {}
    ScoreValue* GetPrediction() const override { return const_cast<NumericValue*>(&fPrediction); }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double) override {}
    double GetConfidence() const override { return -1.0; }
    int GetScoreResultType() const override { return RT_KNN_REG; }
    void SetStdDev(double) override {}
    double GetStdDev() const override { return -1.0; }
    void AddKPrediction(double x) {
        fvKPredictions.push_back(x);
        fPrediction.SetDoubleValue(x);
    }
    double GetKPrediction(int i) const;

private:
    const ScoreDictVar* fpTarget;
    NumericValue fPrediction{NumericValue::gSysmisValue};
    std::vector<double> fvKPredictions;
};

// The result of a model without target: the neighbours only.
class KNNNoResResult : public ScoreRegResult, public KNNNeighbors {
public:
    void SetPrediction(ScoreValue*) override {}
    ScoreValue* GetPrediction() const override { return const_cast<NumericValue*>(&fPrediction); }
    const ScoreDictVar* GetTarget() const override { return nullptr; }
    void SetConfidence(double) override {}
    double GetConfidence() const override { return -1.0; }
    int GetScoreResultType() const override { return RT_KNN_NO_RES; }
    void SetStdDev(double) override {}
    double GetStdDev() const override { return -1.0; }

private:
    NumericValue fPrediction{NumericValue::gSysmisValue};
};

} // namespace AkVelmoraScore_820

#endif

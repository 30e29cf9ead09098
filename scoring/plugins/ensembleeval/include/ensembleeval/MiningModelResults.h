#ifndef ENSEMBLEEVAL_MININGMODELRESULTS_H
#define ENSEMBLEEVAL_MININGMODELRESULTS_H

#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// The classification result of an ensemble (result type 24): the predicted category (owned),
/// the confidence (-1 until set) and one (category, probability) pair per category, the values
/// owned. Not copyable: it owns its values.
class MiningClsResult : public ScoreClsResult, public ResultField {
public:
    /// No prediction, no pairs; the target is lent.
    explicit MiningClsResult(const ScoreDictVar* target) : fTarget(target) {}
    MiningClsResult(const MiningClsResult&) = delete;
    MiningClsResult& operator=(const MiningClsResult&) = delete;
    /// Deletes the pair values and the prediction.
    ~MiningClsResult() override;

    /// Deletes the held prediction (unless it is value itself) and takes value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fPrediction; }
    const ScoreDictVar* GetTarget() const override { return fTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return RT_MINING_CLS; }
    /// Appends the pair and takes value; true.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The probability of the last pair whose value equals value; -1 for null or no match.
    double GetPercent(const ScoreValue* value) const override;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fValuePercents; }

    /// Sets the probability of the pair whose value equals value, the one at hint when it
    /// does (FindPercentPair); false when none does (nothing is added then).
    bool SetPercent(const ScoreValue* value, double percent, std::size_t hint = 0);
    /// Empties the pair list without deleting the values (their owner is then the caller).
    void RemoveValuePercent() { fValuePercents.clear(); }

private:
    const ScoreDictVar* fTarget;
    ScoreValue* fPrediction = nullptr;
    std::vector<ValuePercent> fValuePercents;
    double fConfidence = -1.0;
};

/// The regression result of an ensemble (result type 25): a numeric prediction (owned; the
/// system-missing value until scored) and a standard deviation (-1 until set). The confidence
/// is always -1.
class MiningRegResult : public ScoreRegResult, public ResultField {
public:
    /// The prediction starts as a numeric system-missing value; the target is lent.
    explicit MiningRegResult(const ScoreDictVar* target);
    MiningRegResult(const MiningRegResult&) = delete;
    MiningRegResult& operator=(const MiningRegResult&) = delete;
    /// Deletes the prediction.
    ~MiningRegResult() override;

    /// Deletes the held prediction (unless it is value itself) and takes value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fPrediction; }
    const ScoreDictVar* GetTarget() const override { return fTarget; }
    /// No effect: an ensemble regression has no confidence.
    void SetConfidence(double) override {}
    double GetConfidence() const override { return -1.0; }
    int GetScoreResultType() const override { return RT_MINING_REG; }
    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }

private:
    const ScoreDictVar* fTarget;
    ScoreValue* fPrediction;
    double fStdDev = -1.0;
};

} // namespace AkVelmoraScore_820

#endif

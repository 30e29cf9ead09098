#ifndef NBEVAL_SELFLEARNINGMODEL_H
#define NBEVAL_SELFLEARNINGMODEL_H

#include "nbeval/NBSubModel.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VectorValue.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The result of a self-learning model (kind 16): one descriptor per sub-model in a vector value
/// (owned). The confidence is never set by the model.
class SelfLearningResult : public ScoreResult {
public:
    /// One sub-model's answer for a record.
    struct ModelDescriptor {
        std::string fModelName;
        /// The posterior of the target's second category; the missing value when it cannot be
        /// formed.
        double fScore = NumericValue::GetSysmisValue();
        double fMeanPerformance = NumericValue::GetSysmisValue();
        double fStdDevPerformance = NumericValue::GetSysmisValue();
    };
    using Descriptors = VectorValue<ModelDescriptor>;

    explicit SelfLearningResult(const ScoreDictVar* target) : fpTarget(target) {}
    SelfLearningResult(const SelfLearningResult&) = delete;
    SelfLearningResult& operator=(const SelfLearningResult&) = delete;
    /// Deletes the prediction.
    ~SelfLearningResult() override { delete fpPrediction; }

    /// Takes ownership; an earlier prediction is not deleted.
    void SetPrediction(ScoreValue* value) override { fpPrediction = value; }
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return RT_SELF_LEARNING; }

private:
    const ScoreDictVar* fpTarget;
    ScoreValue* fpPrediction = nullptr;
    double fConfidence = -1.0;
};

/// The scoring model of the self-learning form: several naive Bayes sub-models of one
/// two-category target, each answering the posterior of the target's second category with its
/// name and recorded performances. Model type 25.
class SelfLearningModel : public BaseModel {
public:
    SelfLearningModel() = default;
    ~SelfLearningModel() override = default;

    // Read by the generic score parser.
    int GetNumOfModels() const { return fNumOfModels; }
    std::vector<std::string> GetAllModelNames() const { return fvAllModelNames; }
    std::string GetSelflearningTarget() const { return fSelflearningTarget; }

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// OK for every record but a null one (90029); one descriptor per sub-model.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return 25; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    void Display(std::ostream& out) const override;

    /// Sizes every per-sub-model list for n sub-models.
    void SetNumOfModels(int n);
    // The per-sub-model setters do nothing for an index outside 0 ... N - 1.
    void SetModelName(int i, const std::string& name);
    void SetAssessmentMeanValues(int i, double x);
    void SetAssessmentStdDevValues(int i, double x);
    void AddPredictorVar(int i, const std::string& name, const ScoreDictVar* field);
    /// Takes ownership (deleted at once for an index outside the sub-models).
    void AddEncoder(int i, INBVlmEncoder* encoder);
    void SetPredCounts(int i, const std::vector<std::vector<double>>& table);
    /// Appended per sub-model in reading order.
    void SetThreshold(double threshold);
    void SetTargetCounts(const std::vector<double>& counts);
    void SetTargetVar(const ScoreDictVar* field);
    void SetPredictorVarNames(const std::vector<std::string>& names) { fvAllPredictorNames = names; }
    std::vector<std::string> GetPredictorVarNames() const { return fvAllPredictorNames; }
    /// Ignored for an empty name.
    void SetSelflearningTarget(const std::string& name) {
        if (!name.empty()) fSelflearningTarget = name;
    }
    /// Appends the texts of the field's listed values; false, nothing changed, when there is no
    /// data dictionary, no such field or no value list.
    bool SetAllModelNames(const std::string& field);
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }

    /// The normalised priors of every sub-model.
    void ComputeTargetProbabilities();
    /// Sub-model i's score for a record: the posterior of the second target category, its
    /// prior without a usable input, the missing value when none can be formed.
    void GetScoreFromModel(const ScoreCaseRecord* record, const ScoreCaseRecord* derived, bool derivedGiven,
                           double& score, int i);
    double ComputePXYPY(int i, const std::vector<double>& codes, int j) const;
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);

    const std::vector<ScoreValue*>& GetTargetCategories() const { return fvTargetCategories; }
    const NBSubModel& GetSubModel(int i) const { return *fvModels[static_cast<size_t>(i)]; }
    double GetMeanPerformance(int i) const { return fvMeanPerformances[static_cast<size_t>(i)]; }
    double GetStdDevPerformance(int i) const { return fvStdDevPerformances[static_cast<size_t>(i)]; }

private:
    bool Valid(int i) const { return i >= 0 && i < fNumOfModels; }

    std::vector<std::string> fvModelNames;
    std::vector<std::string> fvAllModelNames;
    std::vector<double> fvMeanPerformances;
    std::vector<double> fvStdDevPerformances;
    std::vector<std::string> fvAllPredictorNames;
    std::vector<double> fvThresholds;
    bool fPredictionOnly = false;
    const ScoreDictVar* fpTarget = nullptr;
    std::vector<ScoreValue*> fvTargetCategories;
    std::vector<std::vector<double>> fvTargetCounts;
    bool fIndexSetUp = false;
    std::vector<std::unique_ptr<NBSubModel>> fvModels;
    bool fNeedDerivedPredictor = false;
    bool fPriorsComputed = false;
    int fNumOfModels = 0;
    std::string fSelflearningTarget;
    // Scratch of one record: the input codes and the two probabilities.
    std::vector<double> fvCodes;
    std::vector<SelfLearningResult::ModelDescriptor> fvDescriptors;
};

} // namespace AkVelmoraScore_820

#endif

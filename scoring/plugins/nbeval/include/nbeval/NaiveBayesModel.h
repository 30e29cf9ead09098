#ifndef NBEVAL_NAIVEBAYESMODEL_H
#define NBEVAL_NAIVEBAYESMODEL_H

#include "nbeval/ModelHelpers.h"
#include "nbeval/NBSubModel.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValue;

/// The scoring model of a plain PMML NaiveBayesModel: every input encoded to a category code,
/// the normalised priors of the target categories combined with each usable input's
/// conditional probabilities, and the most probable category with the probabilities of all
/// categories in a NaiveBayesClsResult. Model type 21.
class NaiveBayesModel : public BaseModel {
public:
    /// The model of a PMML NaiveBayesModel: its threshold replaces a probability of 0.
    NaiveBayesModel() { fModel.fThresholdReplacesZero = true; }
    ~NaiveBayesModel() override = default;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// OK for every record but a null one (90029) and one for which every category's likelihood
    /// is 0 (a threshold of 0, or no training counts). Inputs without a value, continuous inputs
    /// with a missing value and values outside an encoder's categories drop out; without any
    /// usable input the priors are answered.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return 21; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    void Display(std::ostream& out) const override;

    /// Set before the counts: the tables and priors use the threshold in force.
    void SetThreshold(double threshold) { fModel.fThreshold = threshold; }
    double GetThreshold() const { return fModel.fThreshold; }
    void SetPredictorVarNames(const std::vector<std::string>& names) { fModel.fvPredictorNames = names; }
    std::vector<std::string> GetPredictorVarNames() const { return fModel.fvPredictorNames; }
    void AddPredictorVar(const std::string& name, const ScoreDictVar* field) { fModel.AddPredictorVar(name, field); }
    /// Takes ownership.
    void AddEncoder(INBVlmEncoder* encoder) { fModel.AddEncoder(encoder); }
    /// The target; its value list, when it has one, gives the target categories in order.
    void SetTargetVar(const ScoreDictVar* field);
    void SetTargetCounts(const std::vector<double>& counts);
    void SetPredCounts(const std::vector<std::vector<double>>& table);
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }
    /// The unnormalised score of target category j for the codes (one per input).
    double ComputePXYPY(const std::vector<double>& codes, int j) const;
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);

    const std::vector<ScoreValue*>& GetTargetCategories() const { return fvTargetCategories; }
    const std::vector<double>& GetTargetCounts() const { return fModel.fvTargetCounts; }
    /// The priors, normalised to sum 1.
    const std::vector<double>& GetTargetProbabilities() const { return fModel.fvPriors; }
    const std::vector<AkNB_700::NBayesInputBase*>& GetInputTables() const { return fModel.fvInputs; }
    const std::vector<INBVlmEncoder*>& GetEncoders() const { return fModel.fvEncoders; }

    /// The document's Output fields: every scored record's result then holds their values
    /// under their names.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }

private:
    // Scores one record into result; GetScore then fills the Output fields.
    AkScore::AkStatus ScoreRecord(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);

    OutputFieldSet fOutputFields;
    NBSubModel fModel;
    bool fPredictionOnly = false;
    const ScoreDictVar* fpTarget = nullptr;
    std::vector<ScoreValue*> fvTargetCategories;
    bool fIndexSetUp = false;
    bool fNeedDerivedPredictor = false;
    // Scratch of one record: the input codes and the category probabilities.
    std::vector<double> fvCodes;
    std::vector<double> fvProbabilities;
};

} // namespace AkVelmoraScore_820

#endif

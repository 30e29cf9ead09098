#ifndef NEURALEVAL_NNETWORKMODEL_H
#define NEURALEVAL_NNETWORKMODEL_H

#include "neuraleval/LinearEncoder.h"
#include "neuraleval/VlmINLayers.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/TargetRescale.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class NumericValue;
class ScoreValue;
class ScoreValueLabelSet;
class StringValue;
class TransformVar;

/// The scoring model of a PMML NeuralNetwork: a multilayer perceptron, a radial basis function
/// network or a Kohonen map. Predictor values are read from the record (and the derived
/// fields), replaced when missing, invalid or out of range, turned into input units and run
/// through the layers; the output becomes a number, a category with probabilities and a
/// confidence, or the winning unit's map coordinates.
///
/// The translator fills the model through the setters; the model owns the encoders and layers
/// it is given, and the two placeholder predictions of new classification results. Scoring
/// keeps its working vectors from record to record: once the first record has been scored a
/// record allocates nothing (except what the transformation dictionary does for derived fields).
class NNetworkModel : public BaseModel {
public:
    /// The network kind; any value other than 0 and 1 scores as a Kohonen map.
    enum AlgoType : int { AlgoMLP = 0, AlgoRBF = 1, AlgoKohonen = 2 };
    /// How the confidence of a classification is computed (ComputeConfidence).
    enum ConfMethod : int { ConfSoftmax = 0, ConfSimplemax = 1, ConfDifference = 2 };
    /// Model type codes (GetModelType).
    static constexpr int kModelTypeMLP = 18;
    static constexpr int kModelTypeRBF = 19;
    static constexpr int kModelTypeKohonen = 20;

    explicit NNetworkModel(AlgoType algorithm);
    NNetworkModel(const NNetworkModel&) = delete;
    NNetworkModel& operator=(const NNetworkModel&) = delete;
    /// Deletes the encoders, the layers (with their neurons) and the placeholders; the fields
    /// and category values it points at belong to the dictionaries.
    ~NNetworkModel() override;

    // Filled by the translator, in this order where it matters: the dictionaries, the target,
    // the predictor names (before SetInputCategs and SetEncodingMap, which resolve fields by
    // them), then the tables, and SetOutputCates after SetTargetVar.
    void SetOldMarovane(bool on) { fOldMarovane = on; }
    void SetAlgorithmType(AlgoType algorithm) { fAlgorithmType = algorithm; }
    void SetConfMethod(ConfMethod method) { fConfMethod = method; }
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    /// Stores the target; a target with value labels gives the target categories (the label
    /// values in label order).
    void SetTargetVar(const ScoreDictVar* target);
    void SetPredictorVarNames(const std::vector<std::string>& names);
    /// Stores the category counts and adds up the input units: each count, less one for a
    /// two-category flag field.
    void SetInputCategs(const std::vector<int>& counts);
    /// Takes over the inputs computed by expressions of their own (Discretize, Apply): derived
    /// fields found by their names among the predictors, each evaluated for every record, its
    /// number the input's value. Before SetInputCategs and SetEncodingMap.
    void SetComputedInputs(const std::vector<TransformVar*>& inputs);
    void SetCateDefaultValues(const std::map<std::string, double>& values);
    void SetCateReplacementValues(const std::map<std::string, double>& values);
    /// Takes ownership of the encoders (one per continuous predictor, in input order).
    void SetInLinearEncoder(const std::vector<LinearEncoder*>& encoders);
    /// Takes ownership of the target's encoder (may be null), deleting one held before.
    void SetOutLinearEncoder(LinearEncoder* encoder);
    /// Takes ownership of the layers, in forward order.
    void SetLayerInfo(std::vector<VlmINLayers*>& layers);
    /// Neuron id to activation-vector position; its size is the activation vector's length.
    void SetIndexMap(const std::map<std::string, int>& indexMap);
    /// Predictor name to (category key to unit index); also resolves the predictor fields.
    void SetEncodingMap(const std::map<std::string, std::map<std::string, int>>& encodingMap);
    void SetStringVarCategories(const std::map<std::string, const ScoreValueLabelSet*>& categories);
    /// The output unit of each category key and the category value of each output unit; finds
    /// the omitted category (the first target category without an output unit).
    void SetOutputCates(std::map<std::string, int>& outputCates, std::vector<const ScoreValue*>& values);

    std::vector<std::string> GetPredictorVarNames() const { return fPredictorVarNames; }
    std::vector<int> GetInputCategs() const { return fInputCategs; }
    std::vector<LinearEncoder*> GetInputEncoders() const { return fInLinearEncoders; }
    std::vector<ScoreValue*> GetTargetCats() const { return fTargetCats; }
    std::vector<ScoreDictVar*> GetInputVars() const { return fInputVars; }
    int GetNumInputUnits() const { return fNumInputUnits; }
    LinearEncoder* GetOutputEncoder() const { return fOutLinearEncoder; }
    ConfMethod GetConfMethod() const { return fConfMethod; }
    AlgoType GetAlgorithmType() const { return fAlgorithmType; }
    bool GetOldMarovane() const { return fOldMarovane; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }
    int GetLayerCount() const { return static_cast<int>(fLayers.size()); }
    /// The layer at a position; null outside.
    VlmINLayers* GetLayer(int i) const;
    int GetOmittedCateIndex() const { return fOmittedCateIndex; }
    const std::map<std::string, int>& GetIndexMap() const { return fIndexMap; }
    const std::map<std::string, std::map<std::string, int>>& GetEncodingMap() const { return fEncodingMap; }
    const std::map<std::string, int>& GetOutputCates() const { return fOutputCates; }
    const std::vector<ScoreValue*>& GetOutputCateValues() const { return fOutputCateValues; }

    /// The unit index of the value's category key in predictor name's table; -1 without a
    /// table or key.
    int GetEncodedValue(const std::string& name, const ScoreValue* value) const;
    /// The encoded value used for an invalid category of name; system-missing when none.
    double GetCateDefaultValue(const std::string& name) const;
    /// The encoded value used for a missing value of name; system-missing when none.
    double GetCateReplacementValue(const std::string& name) const;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// Role 1: a dictionary with a copy of the target. Other roles: copies of the data
    /// dictionary's fields of that role, null when none has it.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// Scores one record (see the class comment). Error 90029 for a null record (result
    /// untouched), a missing predictor of a Kohonen map (prediction (0, 0)) or a missing
    /// predictor the missing-value policy cannot answer; 90027 for an invalid category without
    /// default the policy cannot answer.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 18, 19 or 20 by the network kind.
    int GetModelType() const override;
    void Display(std::ostream& out) const override;

    /// Gives the predictor fields their positions in the record (and the derived fields theirs
    /// when the record holds them); done once per model.
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);
    /// The confidence of output winner among outputs by the confidence method.
    double ComputeConfidence(const std::vector<double>& outputs, int winner) const;

    /// The document's Output fields: every scored record's result then holds their values
    /// under their names.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    /// The Target's bounds, rescaling and cast of a continuous prediction (after the output
    /// normalisation is undone).
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }

private:
    // Scores one record into result; GetScore then fills the Output fields.
    AkScore::AkStatus ScoreRecord(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    OutputFieldSet fOutputFields;
    TargetRescale fTargetRescale;
    // What scoring needs of one predictor, resolved once from the tables (no lookup by name
    // per record).
    struct PredictorPlan {
        const std::map<std::string, int>* categories = nullptr; // the predictor's category table
        std::vector<std::pair<double, int>> numericCodes;       // numeric field: category number, unit index
        std::vector<std::pair<const ScoreValue*, int>> labelCodes; // string field: label value, unit index (-1: none)
        double defaultValue = 0.0;
        double replacementValue = 0.0;
        const LinearEncoder* encoder = nullptr; // a continuous predictor's normalisation
        TransformVar* computed = nullptr;       // an input computed by an expression of its own
    };
    void Prepare();
    int EncodeCategory(size_t i, const ScoreValue* value) const;
    AkScore::AkStatus MissingPrediction(ScoreResult* result, bool created, long failure);
    void ForgetPreviousRecord(ScoreResult* result);

    std::vector<int> fInputCategs;
    int fNumInputUnits = 0;
    std::vector<std::string> fPredictorVarNames;
    bool fOldMarovane = false;
    bool fPredictionOnly = false;
    AlgoType fAlgorithmType;
    std::vector<LinearEncoder*> fInLinearEncoders;
    LinearEncoder* fOutLinearEncoder = nullptr;
    std::vector<VlmINLayers*> fLayers;
    std::map<std::string, std::map<std::string, int>> fEncodingMap;
    const ScoreDictVar* fTargetVar = nullptr;
    std::vector<ScoreValue*> fTargetCats;
    bool fIndexReady = false;
    std::vector<ScoreDictVar*> fInputVars;
    std::vector<TransformVar*> fvComputedInputs; // owned
    std::map<std::string, const ScoreValueLabelSet*> fStringVarCategories;
    std::map<std::string, int> fOutputCates;
    std::vector<ScoreValue*> fOutputCateValues;
    int fOmittedCateIndex = -1;
    ConfMethod fConfMethod = ConfDifference;
    std::map<std::string, int> fIndexMap;
    std::map<std::string, double> fCateDefaultValues;
    std::map<std::string, double> fCateReplacementValues;
    bool fNeedDerivedPredictor = false;

    // Placeholder predictions of new classification results, owned here.
    std::unique_ptr<StringValue> fpTextPlaceholder;
    std::unique_ptr<NumericValue> fpNumberPlaceholder;
    // Scoring plan and working vectors, kept from record to record.
    bool fPrepared = false;
    std::vector<PredictorPlan> fvPlans;
    std::vector<double> fvValues;
    std::vector<bool> fvIsOwnValue;
    std::vector<bool> fvIsFlag;
    std::vector<bool> fvIsCategorical;
    std::vector<double> fvUnits;
    std::vector<double> fvActivations;
    std::vector<double> fvOutputs;
    std::vector<double> fvWithRest;
};

/// The input units of one record: a flag predictor one unit (its category index when the value
/// is its own, else 0.5), another categorical predictor one unit per category (1 at its
/// category), a continuous one its normalised value (clipped to [0, 1], and 0.5 for a
/// substitute, for documents of the old product). Writes beyond the unit count are dropped.
class VlmInputLayer {
public:
    static std::vector<double> ProcessInputs(const std::vector<LinearEncoder*>& encoders, bool oldMarovane,
                                             const std::vector<bool>& isFlag, const std::vector<int>& inputCategs,
                                             int nInputUnits, const std::vector<double>& values,
                                             const std::vector<bool>& isOwnValue,
                                             const std::vector<bool>& isCategorical);
    /// The same into units (resized to nInputUnits).
    static void ProcessInputs(const std::vector<LinearEncoder*>& encoders, bool oldMarovane,
                              const std::vector<bool>& isFlag, const std::vector<int>& inputCategs, int nInputUnits,
                              const std::vector<double>& values, const std::vector<bool>& isOwnValue,
                              const std::vector<bool>& isCategorical, std::vector<double>& units);
};

} // namespace AkVelmoraScore_820

#endif

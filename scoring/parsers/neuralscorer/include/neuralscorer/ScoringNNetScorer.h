#ifndef NEURALSCORER_SCORINGNNETSCORER_H
#define NEURALSCORER_SCORINGNNETSCORER_H

#include "pmmlcore/TargetRescale.h"
#include "scorehub/scorer/IAkScore.h"
#include "statbase/core/Value.h"
#include "statbase/variables/IAkVariable.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace AkXML_820 {
class AkContVar;
class AkSettings;
class AkVarList;
} // namespace AkXML_820

namespace AkScoring_820 {

class ScoringINLayers;
class ScoringLinearEncoder;

/// The key a category is filed under in the network's output categories, when read and when
/// looked up: a number by its six-digit text when that reads back to the same double, else by
/// its shortest round-trip text; any other value by its text.
std::string NNetCategoryKey(const AkCommon_820::Value& value);
/// The same key for a number.
std::string NNetNumericKey(double x);

/// The scorer of a neural network document: prepares each predictor's value, turns the record
/// into input units, runs the layers and writes the prediction and, for categorical targets,
/// the probabilities and the confidence. Filled by the parser through the setters; keeps
/// per-record scratch in its fields, so one scorer scores one record at a time.
class ScoringNNetScorer : public AkCommon_820::IAkScore {
public:
    using Value = AkCommon_820::Value;
    using ValueRecord = AkCommon_820::ValueRecord;
    using AkStatus = AkCommon_820::AkStatus;
    using IAkVariable = AkXML_820::IAkVariable;

    enum AlgoType : int { MLP = 0, RBF = 1, SOM = 2 };
    enum ConfMethod : int { kSoftmaxConf = 0, kSimpleMaxConf = 1, kMarginConf = 2 };
    struct Pair {
        const Value* category;
        const std::string* key;  // the category's key in "probcategory"
        double value;
    };

    /// One OutputField of the document: its name, feature ("predictedValue" when none is
    /// given), the category of a probability, the target it speaks of (the first target when
    /// none is named) and whether its values are texts.
    struct OutputField {
        std::string name;
        std::string feature;
        std::string value;
        std::string targetField;
        bool text = false;
    };

    ScoringNNetScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList, AlgoType type);
    ~ScoringNNetScorer() override;
    ScoringNNetScorer(const ScoringNNetScorer&) = delete;
    ScoringNNetScorer& operator=(const ScoringNNetScorer&) = delete;

    bool IsReady() override { return false; }
    AkStatus Score(const ValueRecord& input, ValueRecord& output) override;
    AkStatus Scorable(ValueRecord& output) override;
    std::string GetType() override;
    ValueRecord* GetValueRecord(int size) override;

    void SetTargetVar(const std::vector<const IAkVariable*>& targets);
    void SetPredictorVarNames(const std::vector<std::string>& names);
    void SetInputCategs(const std::vector<int>& unitCounts);
    void SetCateDefaultValues(const std::map<std::string, double>& values);
    void SetCateReplacementValues(const std::map<std::string, double>& values);
    /// Takes over the encoders.
    void SetInLinearEncoder(const std::vector<ScoringLinearEncoder*>& encoders);
    /// Takes over the encoders.
    void SetOutLinearEncoder(std::map<std::string, ScoringLinearEncoder*>& encoders);
    /// Takes over the layers.
    void SetLayerInfo(std::vector<ScoringINLayers*>& layers);
    void SetIndexMap(const std::map<std::string, int>& indices) { fNodeIndices = indices; }
    void SetEncodingMap(const std::map<std::string, std::map<std::string, int>>& encoding);
    void SetStringVarCategories(const std::map<std::string, std::vector<std::string>>& categories);
    /// The fields of dataType "float": their numbers are read in single precision.
    void SetSinglePrecisionFields(const std::set<std::string>& names);
    void SetOutputCates(const std::map<std::string, std::map<std::string, int>>& categories,
                        const std::vector<std::map<std::string, Value>>& valueMaps);
    /// The document's Output fields: each gets an output of its name (a name the scorer's own
    /// outputs use keeps the scorer's meaning) that every record fills: the prediction, the
    /// probability of a category; features a network cannot answer (transformed values, entity
    /// ids, ...) are missing, the empty text for a text field and system-missing otherwise.
    void SetOutputFields(const std::vector<OutputField>& fields);
    void SetConfMethod(ConfMethod method) { fConfMethod = method; }
    /// The Targets' bounds, rescaling and cast by target name (the empty name: the Target
    /// without "field", which serves a network of one target), applied to each continuous
    /// prediction after its normalisation is undone. Given before SetOutputCates.
    void SetTargetRescales(const std::map<std::string, AkVelmoraScore_820::TargetRescale>& rescales) {
        fTargetRescales = rescales;
    }
    ConfMethod GetConfMethod() const { return fConfMethod; }
    void SetAlgorithmType(AlgoType type) { fType = type; }

    const std::vector<const IAkVariable*>& GetTargetVars() const { return fvTargets; }
    const IAkVariable* GetTargetVar(const std::string& name) const;
    const std::vector<std::string>& GetPredictorVarNames() const { return fvPredictorNames; }
    int GetLayerCount() const { return static_cast<int>(fvLayers.size()); }
    ScoringINLayers* GetLayer(int i) const;
    const std::vector<int>& GetInputCategs() const { return fvUnitCounts; }
    int GetNumInputUnits() const { return fTotalInputUnits; }
    const std::vector<ScoringLinearEncoder*>& GetInputEncoders() const { return fvInEncoders; }
    const std::map<std::string, ScoringLinearEncoder*>& GetOutputEncoder() const { return fOutEncoders; }
    double GetCateDefaultValue(const std::string& name) const;
    double GetCateReplacementValue(const std::string& name) const;
    int GetEncodedValue(const std::string& name, const Value& value) const;

private:
    /// What scoring needs of one target, worked out once when the scorer is filled so that a
    /// record costs no name lookup or allocation.
    struct TargetPlan {
        const IAkVariable* target = nullptr;
        bool continuous = false;
        const ScoringLinearEncoder* encoder = nullptr;
        AkVelmoraScore_820::TargetRescale rescale;  // the target's Target
        std::vector<size_t> outputs;            // the output maps naming the target, in order
        std::vector<const Value*> categories;   // their categories
        std::vector<std::string> keys;          // and those categories' keys
        size_t categoryCount = 0;               // the target's own categories
        const Value* residual = nullptr;        // its first category no output names
        std::string residualKey;
        size_t memberCount = 0;                 // distinct "probcategory" keys when every output is scored
    };

    /// What value preparation needs of one predictor, worked out before the first record after
    /// the scorer was filled (the variable's replacement text, its missing-value number and
    /// default value, the unit offsets of its categories), so a record costs no name lookup.
    struct PredictorPlan {
        IAkVariable* variable = nullptr;
        const AkXML_820::AkContVar* range = nullptr;  // a continuous variable's range and outlier method
        bool continuous = false;
        bool flag = false;
        bool singlePrecision = false;    // a float field: its numbers are single precision
        bool hasReplacement = false;
        double replacementNumber = 0.0;  // a continuous variable's replacement text read as a real
        Value replacement;               // a categorical variable's replacement text
        double missingNumber = 0.0;      // system-missing when there is none
        double defaultValue = 0.0;       // system-missing when there is none
        const ScoringLinearEncoder* encoder = nullptr; // a continuous predictor's normalisation
        /// A field of numeric categories finds a value's unit by its number, so that a category
        /// written with other digits ("2.50") or beyond six digits finds its unit.
        bool numericCategories = false;
        std::map<double, int> numericOffsets;
        /// Category text -> unit offset for a text-valued field, only the categories whose value
        /// label the field's encoder holds.
        std::map<std::string, int, std::less<>> offsets;
    };
    /// The positions of the predictors in the last input record, and the output tags' positions
    /// in the last output record, each kept while the same record (address and size) comes back.
    struct RecordSlots {
        const ValueRecord* record = nullptr;
        int size = -1;
    };
    struct OutputSlots : RecordSlots {
        int prediction = -1;
        int probability = -1;
        int confidence = -1;
        int probcategory = -1;
    };

    /// An Output field resolved against the targets once the scorer is filled: which target,
    /// what it reads, and its slot in the last output record.
    struct NamedOutput {
        enum Kind : int { kPrediction = 0, kProbability = 1, kUnanswered = 2 };
        Kind kind = kUnanswered;
        size_t target = 0;        // its target's plan
        size_t probability = 0;   // a probability's place among the target's probabilities
        bool text = false;        // a missing value is the empty text
        bool owned = false;       // the output was added for this field
        int slot = -1;
    };
    /// What the last record gave each target: its predicted category or number.
    struct LastPrediction {
        bool given = false;
        const Value* category = nullptr;
        double number = 0.0;
    };

    void BuildTargetPlans();
    void ResolveOutputFields();
    void FillOutputFields(ValueRecord& output);
    AkStatus ScoreRecord(const ValueRecord& input, ValueRecord& output);
    void BuildPredictorPlans();
    void RefreshInputSlots(const ValueRecord& input);
    void RefreshOutputSlots(const ValueRecord& output);
    void PutProbCategories(const TargetPlan& plan, size_t n, bool withResidual, ValueRecord& output) const;
    AkStatus PrepareValues(const ValueRecord& input, ValueRecord& output);
    void SetMissingPrediction(ValueRecord& output) const;
    // Whether the prediction decoded from the output value y is a finite number (only then
    // is it written).
    bool SetContinuousPrediction(const TargetPlan& plan, double y, ValueRecord& output);
// Whether the probabilities and the confidence are finite numbers (only then are they written).
    bool ClassOutputs(const TargetPlan& plan, ValueRecord& output);
    static void Put(ValueRecord& output, int slot, bool several, const std::string& target, const Value& value);

    [[maybe_unused]] AkXML_820::AkSettings* fpSettings; // the settings the scorer was made with; no rule reads them yet
    AkXML_820::AkVarList* fpVarList;
    int fPredictorCount = 0;
    std::vector<double> fvValues;
    std::vector<bool> fvPresent;
    std::vector<bool> fvIsFlag;
    std::vector<bool> fvIsCategorical;
    AlgoType fType;
    std::vector<int> fvUnitCounts;
    int fTotalInputUnits = 0;
    std::vector<std::string> fvPredictorNames;
    std::vector<ScoringLinearEncoder*> fvInEncoders;
    std::map<std::string, ScoringLinearEncoder*> fOutEncoders;
    std::map<std::string, AkVelmoraScore_820::TargetRescale> fTargetRescales;
    std::vector<ScoringINLayers*> fvLayers;
    std::map<std::string, std::map<std::string, int>> fEncoding;
    std::vector<const IAkVariable*> fvTargets;
    int fTargetCount = 0;
    std::map<std::string, std::vector<Value>> fTargetCategories;
    std::vector<IAkVariable*> fvPredictorVars;
    std::map<std::string, std::vector<std::string>> fStringCategories;
    std::set<std::string> fSinglePrecisionFields;
    std::map<std::string, std::map<std::string, int>> fOutputCategories;
    std::vector<std::map<std::string, Value>> fvOutputValueMaps;
    int fOutputMapCount = 0;
    ConfMethod fConfMethod = kMarginConf;
    std::map<std::string, int> fNodeIndices;
    std::map<std::string, double> fDefaultValues;
    std::map<std::string, double> fMissingNumbers;
    std::vector<Pair> fvPairs;
    std::vector<double> fvActivations;
    std::vector<double> fvUnits;
    std::vector<double> fvProbabilities;
    std::vector<TargetPlan> fvPlans;
    std::vector<PredictorPlan> fvPredictorPlans;
    bool fPredictorPlansReady = false;
    RecordSlots fInputSlots;
    std::vector<int> fvInputPositions;
    OutputSlots fOutputSlots;
    std::vector<OutputField> fvOutputFields;
    std::vector<NamedOutput> fvNamedOutputs;
    std::vector<LastPrediction> fvLastPredictions;
    std::vector<bool> fvProbabilitiesKnown;  // per target: fvTargetProbabilities holds this record's values
    std::vector<std::vector<double>> fvTargetProbabilities;
    std::string fTextSpill;  // the text of a value that is neither a scalar nor a text
};

} // namespace AkScoring_820

#endif

#ifndef REGEVAL_REGMODEL_H
#define REGEVAL_REGMODEL_H

#include "regeval/RegTable.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/TargetRescale.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class RegModelClsResult;
class ScoreClsResult;
class ScoreRegResult;
class ScoreValue;

/// A PMML RegressionModel: one or more regression tables over the fields of its dictionaries.
/// A regression model (function "regression") normalizes the single table's linear predictor
/// into the prediction; a classification model has one table per target category, turns the
/// linear predictors into one probability per table by its normalization method and predicts
/// the most probable category. Scores into a RegModelRegResult (type 27) or a
/// RegModelClsResult (type 26).
///
/// The first scored record fixes the record layout: the positions of the fields are taken from
/// it, and later records are read at those positions (by name only for a record shorter than
/// the first). After the first record, scoring into the same result allocates nothing.
class RegModel : public BaseModel {
public:
    /// Normalization method codes (the method texts of PMMLModelTags).
    enum NORMALIZATIONMETHOD_TYPE : int {
        NM_NONE = 0,
        NM_SIMPLEMAX = 1,
        NM_SOFTMAX = 2,
        NM_LOGIT = 3,
        NM_PROBIT = 4,
        NM_CLOGLOG = 5,
        NM_EXP = 6,
        NM_LOGLOG = 7,
        NM_CAUCHIT = 8
    };

    /// Function type codes (from the function name).
    static constexpr int kFunctionClassification = 3;
    static constexpr int kFunctionRegression = 4;
    /// Model type codes (GetModelType).
    static constexpr int kModelTypeClassification = 37;
    static constexpr int kModelTypeRegression = 38;

    RegModel();
    RegModel(const RegModel&) = delete;
    RegModel& operator=(const RegModel&) = delete;
    /// Deletes the tables; the model base deletes the dictionaries and the version.
    ~RegModel() override;

    /// The model base's setters; a changed dictionary or role is picked up by the next record.
    void SetScoreDictionary(ScoreDictionary* dictionary) override;
    void SetTransformationScoreDictionary(TransformationDictionary* dictionary) override;
    bool SetVarRole(const std::string& name, VarRole role) override;
    using BaseModel::SetVarRole;
    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// Null without a target or a data dictionary. Otherwise a new dictionary owned by the
    /// caller: for role 1 a clone of the target; for another role clones of the data fields of
    /// that role in dictionary order, null when there is none.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// Scores one record. Errors: 90029 for no record or a missing predictor value that the
    /// policy does not replace (the prediction becomes system-missing, or the empty text for a
    /// target that is not numeric); 90027 for an invalid predictor value, a contribution that
    /// is not finite, a system-missing probability or a category the target cannot hold; 90038
    /// when the most probable table has no category. A result of another kind or target is
    /// deleted and replaced by a new one.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 37 for "classification", 38 for "regression", else 0.
    int GetModelType() const override { return fModelType; }
    /// Writes nothing.
    void Display(std::ostream&) const override {}

    /// Stores the function name; sets the function type and the model type from it.
    void SetFunctionName(const std::string& name);
    const std::string& GetFunctionName() const { return fFunctionName; }
    int GetFunctionType() const { return fFunctionType; }
    /// Stores the model type text and sets the model type from it.
    void SetModelType(const std::string& text);
    void SetTargetFieldName(const std::string& name) { fTargetFieldName = name; }
    const std::string& GetTargetFieldName() const { return fTargetFieldName; }
    /// Stores the method text and its code (NM_NONE for an unknown or empty text).
    void SetNormalizationMethod(const std::string& method);
    const std::string& GetNormalizationMethod() const { return fNormMethodText; }
    NORMALIZATIONMETHOD_TYPE GetNormalizationMethodType() const { return fNormMethod; }
    /// Deletes the tables held and takes the given ones.
    void SetRegressionTables(const std::vector<RegTable*>& tables);
    const std::vector<RegTable*>& GetRegressionTables() const { return fvTables; }
    void SetTargetAsOrdinal(bool on) { fTargetOrdinal = on; }
    bool IsOrdinalOfTarget() const { return fTargetOrdinal; }
    /// Appends a predictor field name unless it is empty or already listed.
    void AddPredictorVarName(const std::string& name);
    const std::vector<std::string>& GetPredictorVarNames() const { return fvPredictorNames; }
    /// The probabilities of the last classification, in table order.
    const std::vector<double>& GetLastProbabilities() const { return fvProbabilities; }

    /// The field's IsMissingValue; false without a field.
    static bool IsMissScoreValue(const ScoreDictVar* field, const ScoreValue* value);
    /// Not the field's IsValidValue; true without a field.
    static bool IsInvalidScoreValue(const ScoreDictVar* field, const ScoreValue* value);
    /// The missing-value replacement of the field's statistics, or null.
    static const ScoreValue* GetMissReplacement(const ScoreDictVar* field);
    /// With a result, a value and a non-empty category: the result's AddValuePercent (which
    /// takes the value), answering true; otherwise false (and the value stays the caller's).
    static bool AddValuePercentToCate(ScoreClsResult* result, ScoreValue* value, const std::string& category,
                                      double percent);
    /// The normalization of a single linear predictor (a regression prediction).
    static double ComputeRegProbability(NORMALIZATIONMETHOD_TYPE method, double y);
    /// The normalization of the linear predictors of all tables into p, one per table.
    static void ComputeClsProbability(NORMALIZATIONMETHOD_TYPE method, bool ordinal, const std::vector<double>& y,
                                      std::vector<double>& p);
    /// The method code of a text.
    static NORMALIZATIONMETHOD_TYPE NormalizationMethodToType(const std::string& method);

    void OutputScoreVars() const {}
    void OutputScoreRecord() const {}
    void OutputScoreProbs() const {}

protected:
    // One field a table refers to, resolved once: the field and where its value is found.
    struct Slot {
        std::string name;
        const ScoreDictVar* field = nullptr;
        bool derived = false;   // a field of the transformation dictionary
        int recordPos = kUnresolved;
        int derivedPos = kUnresolved;
    };
    // One predictor of a table in the form scored.
    struct Term {
        int kind = RegTablePredictor::kNumericPredictor;
        double coefficient = 0.0;
        int exponent = 1;
        int slot = -1;              // numeric and categorical predictors; -1 for an empty name
        int firstFactor = 0;        // terms: their slots in fvTermSlots[firstFactor, +factorCount)
        int factorCount = 0;
        const std::string* category = nullptr; // categorical: the category text
        bool numericCategory = false;          // the text is the key of exactly one number
        double categoryNumber = 0.0;
    };
    static constexpr int kUnresolved = -2;

    // Step 2 of scoring: the positions of the data (and, with derivedGiven, derived) fields in
    // the record, stored on the fields and in the slots.
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);
    // Resolves the fields and compiles the tables (once).
    void Compile();
    // Whether result is a result of this model's kind for its target (else it is deleted).
    bool IsRegModelResult(const ScoreResult* result) const;
    // The map from target category text to table position (built once).
    void SetupTargetCategories(const ScoreDictVar* target);
    // Reads the values of the record into the slots and checks the predictors.
    AkScore::AkStatus ValidScoreInputs(ScoreResult* result, const ScoreCaseRecord* record, bool derivedGiven,
                                       bool& skip);
    AkScore::AkStatus HandleMissAndInvalidValue(bool missing, bool invalid, const ScoreDictVar* field,
                                                ScoreResult* result) const;
    // The linear predictor of every table into fvLinear; an error when a contribution is not
    // finite.
    AkScore::AkStatus ComputeLinearPredictors();
    double ComputePredictedValue(size_t table, bool& finite) const;
    AkScore::AkStatus FillClassificiationResult(bool isNew, const std::vector<double>& probabilities,
                                                ScoreResult* result);
    AkScore::AkStatus FillRegressionResult(bool isNew, double y, ScoreResult* result) const;
    // The common steps 1 to 3 of scoring; false when there is no record.
    bool PrepareScoring(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    // A classification whose tables' categories the target does not all hold: the result keeps
    // nothing of an earlier record; error 90027 (nothing can be predicted).
    virtual AkScore::AkStatus UnfilledClassification(RegModelClsResult* result) const;
    const std::vector<double>& GetLinearPredictors() const { return fvLinear; }
public:
    /// The document's Output fields: every scored record's result then holds their values
    /// under their names (ScoreResultField).
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }
    /// The Target's bounds, rescaling and cast of a regression prediction.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
protected:
    // The target field as resolved for scoring (GetTargetVar looks it up by name).
    const ScoreDictVar* ScoringTarget() const { return fpTarget; }
    std::vector<double>& Probabilities() { return fvProbabilities; }

private:
    OutputFieldSet fOutputFields;
    TargetRescale fTargetRescale;
    static int FunctionNameToType(const std::string& name);
    static int ModelTypeToType(const std::string& name);
    void ResetRegressionTables();
    int SlotOf(const std::string& name);
    const ScoreValue* ReadSlot(Slot& slot, const ScoreCaseRecord* record, const ScoreCaseRecord* derived);

    bool fPredictionOnly = false;
    bool fIndexReady = false;
    std::vector<std::string> fvPredictorNames;
    std::string fFunctionName;
    int fFunctionType = 0;
    std::string fModelTypeText;
    int fModelType = 0;
    std::string fTargetFieldName;
    std::string fNormMethodText;
    NORMALIZATIONMETHOD_TYPE fNormMethod = NM_NONE;
    std::vector<RegTable*> fvTables;
    std::map<std::string, int> fCategoryPositions;
    bool fTargetOrdinal = false;
    std::vector<double> fvProbabilities;

    // The compiled form: slots (the predictor names first, then other names the tables use),
    // the values read for the current record, the terms of every table.
    bool fCompiled = false;
    bool fNeedDerivedRecord = false;
    const ScoreDictVar* fpTarget = nullptr;  // the target field, resolved with the rest
    std::vector<Slot> fvSlots;
    std::vector<const ScoreValue*> fvSlotValues;
    // A float field's number of the current record in single precision, one per slot.
    std::vector<NumericValue> fvSlotSingles;
    std::vector<std::vector<Term>> fvTableTerms;
    std::vector<int> fvTermSlots;
    std::vector<double> fvLinear;
    // The category entries in ascending text order with their table positions and the value
    // each stands for (null when the target cannot hold the text).
    struct CategoryEntry {
        const std::string* text = nullptr;
        int position = -1;
        std::unique_ptr<ScoreValue> value;
        double number = 0.0;  // the text read as a number, for a numeric prediction
    };
    std::vector<CategoryEntry> fvCategoryEntries;
    const ScoreDictVar* fpEntriesTarget = nullptr;

    void SetPredictionForMaxCate(bool isNew, const CategoryEntry& entry, ScoreResult* result) const;

    // The parts of the result a caller hands back record after record, cast once per class.
    mutable RememberedCast<RegModelClsResult, ScoreResult> fClassificationPart;
    mutable RememberedCast<ScoreRegResult, ScoreResult> fRegressionPart;
    mutable RememberedCast<ScoreResultField, ScoreResult> fOutputPart;
};

} // namespace AkVelmoraScore_820

#endif

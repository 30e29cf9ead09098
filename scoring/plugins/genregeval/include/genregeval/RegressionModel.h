#ifndef GENREGEVAL_REGRESSIONMODEL_H
#define GENREGEVAL_REGRESSIONMODEL_H

#include "pmmlcore/AkScoreStatus.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/TargetRescale.h"
#include "pmmlcore/NumericValue.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class DictVar;
class PCovMatrix;
class ParamTable;
class PPCMatrix;
class ScoreCaseRecord;
class ScoreResult;
class ScoreValue;
class TransformVar;

/// The base of the general regression scoring models. It holds what they share: the
/// parameters, predictors and target categories by name, the parameter table, the
/// predictor-to-parameter matrices, the parameter covariance, the degrees of freedom and the
/// switches of record validation; and the per-record machinery the concrete models call:
/// reading the predictors of a record (a cached-index and a variable-index pattern), checking
/// them under the missing-value policy, writing a missing prediction, and the design value of a
/// parameter.
///
/// Lifecycle: construct, fill (SetTargetVar, AddParameter, AddPredictor, roles), Setup (the
/// concrete model fills its categories and calls ResolvePredictors and CreateTables), fill the
/// tables, FinishSetup, then GetScore per record on one thread at a time.
class RegressionModel : public BaseModel {
public:
    using NameIndexMap = std::map<std::string, int>;
    using NameIndexVector = std::vector<std::pair<std::string, int>>;

    /// Roles and the policy that the scoring core's interface leaves unnamed.
    static constexpr VarRole kRoleStratum = 6; // stratum of a survival model
    static constexpr VarRole kRoleOffset = 9;  // offset variable
    static constexpr MVPolicy kMVPolicyErrorOnly = 2; // fail the record, leave the prediction alone

    /// Deletes the parameter table, the covariance and the PPC matrix (with its values).
    ~RegressionModel() override;
    RegressionModel(const RegressionModel&) = delete;
    RegressionModel& operator=(const RegressionModel&) = delete;

    // Filling.
    /// Makes the data-dictionary variable of that name the target; false when there is none.
    bool SetTargetVar(const std::string& name);
    /// Gives the previous target role 0, stores var and gives it role 1; false, nothing
    /// changed, for null.
    bool SetTargetVar(const ScoreDictVar* var);
    /// The target variable (owned by the model's dictionary); null until set.
    ScoreDictVar* GetTargetVar() const override;
    /// The kinds of offset of the models that take one.
    static constexpr int kOffsetNone = 0;
    static constexpr int kOffsetVariable = 1;
    static constexpr int kOffsetFixed = 2;
    /// The first successful call of either fixes the offset kind; later calls answer false and
    /// change nothing. A null variable is refused.
    bool SetOffsetVar(const ScoreDictVar* var);
    bool SetOffsetValue(double offset);
    const ScoreDictVar* GetOffsetVar() const { return fpOffsetVar; }
    /// The fixed offset (a model that reads an offset variable may keep the record's here).
    double GetOffsetValue() const { return fOffsetValue; }
    int GetOffsetKind() const { return fOffsetKind; }
    void SetDF(double df) { fDF = df; }
    double GetDF() const { return fDF; }
    /// Gives the name the next parameter index and appends its label; false for a name already
    /// present.
    bool AddParameter(const std::string& name, const std::string& label);
    /// Gives the name the next predictor index; false for a name already present.
    bool AddPredictor(const std::string& name);
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }
    /// Fills the categories, resolves the predictors and creates the tables; false when a
    /// predictor is in neither dictionary.
    virtual bool Setup() = 0;
    /// Derives the beta vectors, the scratch vectors, the substitutes (which may switch the
    /// missing-value policy from 0 to 1), the active predictors of each parameter and the terms
    /// of the generalized design rule from the PPC cells; true. Cells changed afterwards count
    /// from the next FinishSetup.
    bool FinishSetup();

    // Tables; null before Setup (the covariance until CreatePCovMatrix).
    ParamTable* GetParamTable() { return fpParamTable; }
    const ParamTable* GetParamTable() const { return fpParamTable; }
    PPCMatrix* GetPPCMatrix() { return fpPPCMatrix; }
    const PPCMatrix* GetPPCMatrix() const { return fpPPCMatrix; }
    std::vector<std::vector<double>>& GetNumericPPMatrix() { return fvNumericPPMatrix; }
    const std::vector<std::vector<double>>& GetNumericPPMatrix() const { return fvNumericPPMatrix; }
    PCovMatrix* GetPCovMatrix() { return fpPCovMatrix; }
    const PCovMatrix* GetPCovMatrix() const { return fpPCovMatrix; }
    /// Creates the covariance matrix, sized from the current maps, on the first call; answers
    /// the existing one afterwards.
    PCovMatrix* CreatePCovMatrix();

    // Switches.
    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    void SetScoreCaseValidationCheck(bool on) { fScoreCaseValidationCheck = on; }
    bool GetScoreCaseValidationCheck() const { return fScoreCaseValidationCheck; }
    void SetAllowMissingFactors(bool on) { fAllowMissingFactors = on; }
    bool GetAllowMissingFactors() const { return fAllowMissingFactors; }

    // Queries.
    const NameIndexMap& GetParameterMap() const { return fParameterMap; }
    const std::vector<std::string>& GetParamLabels() const { return fvParamLabels; }
    const NameIndexMap& GetPredictorMap() const { return fPredictorMap; }
    const NameIndexMap& GetCategoryMap() const { return fCategoryMap; }
    /// New vectors of (name, index) pairs in ascending byte order of the names.
    NameIndexVector GetParameterVector() const;
    NameIndexVector GetPredictorVector() const;
    NameIndexVector GetCategoryVector() const;
    /// The index, or -1 when the name is absent.
    int GetParameterIndex(const std::string& name) const;
    int GetPredictorIndex(const std::string& name) const;
    /// A new dictionary, owned by the caller, of clones of the data-dictionary variables of the
    /// role (role 2: roles 2 to 7 and 9), then of the derived variables of the role (role 2:
    /// roles 2 to 4), each dictionary in its definition order. Empty, never null.
    BaseDictionary* GetVarsOfRole(VarRole role) const override;
    /// The predictors' variables (model predictors, then offset and trials) and their roles.
    const std::vector<const ScoreDictVar*>& GetPredictorVars() const { return fvPredictorVars; }
    const std::vector<int>& GetPredictorRoles() const { return fvPredictorRoles; }
    int GetParamCount() const { return fParamCount; }
    int GetPredictorCount() const { return fPredictorCount; }
    const std::vector<double>& GetBetas() const { return fvBetas; }
    const std::vector<std::vector<double>>& GetCategoryBetas() const { return fvCategoryBetas; }
    const std::vector<double>& GetSubstitutes() const { return fvSubstitutes; }
    const std::vector<std::vector<int>>& GetActivePredictors() const { return fvActivePredictors; }
    const std::vector<double>& GetPredictorValues() const { return fvPredictorValues; }
    const std::vector<int>& GetRecordIndex() const { return fvRecordIndex; }
    const std::vector<int>& GetDerivedIndex() const { return fvDerivedIndex; }
    bool IndexesReady() const { return fIndexesReady; }

    /// Writes the target, df, the category, parameter and predictor maps and the tables.
    void Display(std::ostream& out) const override;
    /// "<title> :  size = <n>" and one "\t<name>\t<index>" line per entry.
    static void DisplayMap(const std::string& title, const NameIndexMap& map, std::ostream& out);
    /// "<title> :  size = <rows> by <length of row 0>" and one line per row, "\t" before each
    /// value.
    static void DisplayMatrix(const std::string& title, const std::vector<std::vector<double>>& matrix,
                              std::ostream& out);

    // Per record.
    /// Stores every data-dictionary variable's position in the record (and, with derivedGiven,
    /// every derived variable's), then each predictor's record position (recordIndex) and, for
    /// derived predictors, its derived-record position (derivedIndex). Done once per model.
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);

    /// The document's Output fields: the results of every model kind then hold their values
    /// under their names.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }
    /// The Target's bounds, rescaling and cast of a continuous prediction.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
    const TargetRescale& GetTargetRescale() const { return fTargetRescale; }

protected:
    /// Writes the Output fields' values of a scored record into its result (when it holds
    /// named values); nothing without Output fields.
    void FillOutputFields(const ScoreCaseRecord* record, ScoreResult* result) const;
    /// Sets every Output field of the result missing, as each record starts: a record that is
    /// refused or has no prediction leaves none of the record before's values behind.
    void ForgetOutputFields(ScoreResult* result) const;
    /// Whether the model lets a covariate's mean stand in for a missing value when it has no
    /// missing replacement (the ordinal models); such a mean keeps policy 0 at FinishSetup.
    virtual bool SubstitutesMeans() const { return false; }
    // The offset of the models that take one: its kind, variable and fixed value.
    int fOffsetKind = kOffsetNone;
    const ScoreDictVar* fpOffsetVar = nullptr;
    double fOffsetValue = 0.0;
    /// Files every value of the target's label set, in the set's order, as a category row
    /// under its category key; nothing without a target or labels.
    void AddTargetCategories();
    /// Where the cached-index pattern takes a derived predictor's value from.
    enum class DerivedSource {
        kDerivedRecord, // the transformation dictionary's record of derived values
        kEvaluate       // the derived field evaluated for the record (general linear model)
    };
    /// Where the variable-index pattern takes a covariate's substitute from (policy 0).
    enum class SubstituteSource {
        kReplacementOrMean, // the statistics' missing replacement, else their mean
        kReplacementOnly    // the statistics' missing replacement only
    };
    /// The model details of the design value of a parameter.
    enum class DesignRule {
        kGeneralLinear, // numeric PP matrix and active predictors; factors by NumericValue::IsEqual
        kMultinomial,   // numeric PP matrix and active predictors; factors by exact equality
        kGeneralized    // PPC cell values over the model predictors; factors by the values' operator==
    };

    /// Missing-value policy 0, no target, no tables, df 0, validation on.
    RegressionModel();

    /// The shared part of Setup: sizes the predictor variables and roles to the predictor map
    /// and resolves each name in the data dictionary, else the transformation dictionary.
    /// False at the first name found in neither (the entries after it stay unresolved).
    bool ResolvePredictors();
    /// Appends an offset or trials variable after the model predictors, with its role.
    void AppendPredictorVar(const ScoreDictVar* var);
    /// Creates (or re-creates) the parameter table and the PPC matrix from the current maps.
    void CreateTables();
    /// The variable of that name in the data dictionary, else in the transformation dictionary;
    /// null when in neither.
    const ScoreDictVar* FindVar(const std::string& name) const;
    /// Adds a target category row under key (the next row index); false when present.
    bool AddCategory(const std::string& key);
    /// Calls SetUpDictVarIndex when the indexes are not ready and the record has a name index.
    void PrepareIndexes(const ScoreCaseRecord* record, bool derivedGiven);
    /// The transformation dictionary's record of derived values for this record when a
    /// predictor is derived, the model has a transformation dictionary and the record does not
    /// hold the derived values; else null.
    const ScoreCaseRecord* FetchDerivedRecord(const ScoreCaseRecord* record, bool derivedGiven);

    /// Cached-index pattern: reads every predictor into predictorValues, checking each under
    /// the missing-value policy when validation is on; a number that is not finite (NaN, an
    /// infinity) gives no linear predictor and fails as a missing one. On a failing predictor the status is an
    /// error 90029 (with the failing position as discrete datum 0 when recordFailingPosition;
    /// the last failing predictor's when several fail), and predictionMissing is set under
    /// policy 1 (and policy 0 without a substitute). OK otherwise.
    AkScore::AkStatus ReadPredictorsCached(const ScoreCaseRecord* record, bool derivedGiven, DerivedSource source,
                                           bool recordFailingPosition, bool& predictionMissing);
    /// The value of predictor i by the cached-index pattern; null when absent everywhere.
    const ScoreValue* CachedValue(int i, const ScoreCaseRecord* record, bool derivedGiven,
                                  const ScoreCaseRecord* derivedRecord, DerivedSource source);
    /// The cached-index number of a value of predictor i: numbers as they are (a float
    /// covariate's or offset's in single precision), date-times in the variable's date-time type, strings as the encoder's code (-1 for an unknown category or
    /// without an encoder), 0 for anything else.
    double CachedNumber(int i, const ScoreValue* value) const;
    /// x as predictor i holds it: rounded to single precision for a covariate or the offset
    /// variable of a float field.
    double PredictorNumber(size_t i, double x) const;

    /// Variable-index pattern: holds one value per predictor variable (GetHeldValues), checking
    /// each under the missing-value policy when validation is on; a substitute goes into a
    /// numeric value of the model's own (the record is not changed). Status and
    /// predictionMissing as for ReadPredictorsCached; with recordFailingPosition datum 0 holds
    /// the last failing predictor's position. Only the first count predictors are read and
    /// checked (all when count is negative); the others are held as null.
    AkScore::AkStatus ReadPredictorsByVarIndex(const ScoreCaseRecord* record, bool derivedGiven,
                                               SubstituteSource source, bool& predictionMissing,
                                               bool recordFailingPosition = false, int count = -1);
    /// The value of predictor i by the variable-index pattern; null when absent everywhere.
    const ScoreValue* VarIndexValue(int i, const ScoreCaseRecord* record, bool derivedGiven,
                                    const ScoreCaseRecord* derivedRecord) const;
    const std::vector<const ScoreValue*>& GetHeldValues() const { return fvHeldValues; }
    /// A value as a number at the point of use: date-times in the variable's date-time type,
    /// everything else by GetDouble.
    static double NumberAtUse(const ScoreDictVar* var, const ScoreValue* value);

    /// An error status with that code, after writing "AkStatus error code is :<code>" to the
    /// trace at level 1 (the models that trace their failures use it).
    static AkScore::AkStatus TracedError(long code);

    /// Writes a missing prediction into result. A result just created gets a new empty text
    /// (stringTarget) or a new system-missing number; a reused result has its numeric
    /// prediction set to system-missing or its text prediction to "NULL" (a reused result
    /// without a prediction, or with one of another kind, is treated as a new one).
    static void WriteMissingPrediction(ScoreResult* result, bool created, bool stringTarget);

    /// The design value of parameter j for the current record with beta (its coefficient in
    /// the category row being scored): 0 for beta 0; otherwise the product over the parameter's
    /// predictors, where a factor whose value is not the cell's category gives 0 and a
    /// covariate value v with exponent e contributes v^e for e > 0 (0 when v is 0, nothing when
    /// e <= 0). 1 for a parameter without predictors.
    double DesignValue(int j, double beta, DesignRule rule) const;
    /// The sum over the first params parameters of design value (generalized rule) times beta,
    /// adding the nonzero products in parameter order; each design value is stored in design.
    /// The same numbers as calling DesignValue parameter by parameter.
    double GeneralizedLinearSum(const std::vector<double>& betas, std::vector<double>& design, size_t params) const;

    const ScoreDictVar* fpTargetVar = nullptr;
    NameIndexMap fParameterMap;
    int fParamCount = 0;
    int fPredictorCount = 0;
    std::vector<std::string> fvParamLabels;
    NameIndexMap fPredictorMap;
    NameIndexMap fCategoryMap;
    std::vector<const ScoreDictVar*> fvPredictorVars;
    std::vector<int> fvPredictorRoles;
    // Per predictor: a covariate or the offset variable of a float field, whose numbers are read
    // in single precision (a factor's value matches its categories as they are written).
    std::vector<unsigned char> fvSinglePrecisionNumbers;
    ParamTable* fpParamTable = nullptr;
    PPCMatrix* fpPPCMatrix = nullptr;
    std::vector<std::vector<double>> fvNumericPPMatrix;
    PCovMatrix* fpPCovMatrix = nullptr;
    double fDF = 0.0;
    bool fPredictionOnly = false;
    bool fIndexesReady = false;
    bool fScoreCaseValidationCheck = true;
    bool fNeedDerivedPredictor = false;
    std::vector<double> fvBetas;
    std::vector<std::vector<double>> fvCategoryBetas;
    std::vector<double> fvDesignVector;
    std::vector<double> fvPredictorValues;
    std::vector<double> fvSubstitutes;
    std::vector<std::vector<int>> fvActivePredictors;
    std::vector<int> fvRecordIndex;
    std::vector<int> fvDerivedIndex;
    bool fAllowMissingFactors = false;

private:
    OutputFieldSet fOutputFields;
    TargetRescale fTargetRescale;
    bool Substitute(int i, SubstituteSource source, double& value) const;

    // The generalized design rule resolved once per model: for each parameter its PPC cells in
    // column order as (predictor slot, kind, number), so that a record multiplies numbers and
    // compares numbers instead of looking cells up and comparing value objects.
    enum class TermKind : unsigned char {
        kLinear,        // covariate with exponent 1: multiply by the value
        kPower,         // covariate with another positive exponent: multiply by pow(value, exponent)
        kSkip,          // covariate with an exponent of 0 or below: only a zero value counts
        kNumericFactor, // factor whose cell is a plain number: NumericValue::IsEqual on numbers
        kValueFactor,   // any other factor cell: the cell's operator== on the value objects
        kNoValue        // a column without a predictor slot: no value, the term is 0
    };
    struct DesignTerm {
        int slot;
        TermKind kind;
        double number;           // the exponent or the factor cell's number
        const ScoreValue* cell;  // the cell, for kValueFactor
    };
    /// Builds the plan from the PPC matrix and the predictor roles (FinishSetup).
    void BuildDesignPlan();
    /// Drops the plan and the plain variables when the predictors or the tables are made anew.
    void ForgetResolvedPredictors();
    /// The generalized design value of parameter j by the plan; the same as the cell walk.
    double PlannedDesignValue(int j, double beta) const;
    /// Per-record numbers of the held values: NumberAtUse, whether the value is of the numeric
    /// kind, and whether there is one. Filled by ReadPredictorsByVarIndex.
    void HoldNumber(size_t i, const ScoreValue* value);

    std::vector<DesignTerm> fvDesignTerms;
    std::vector<int> fvDesignTermStart; // parameter j's terms are [start[j], start[j + 1])
    bool fDesignPlanReady = false;
    // Each predictor's variable when it is exactly the library's DictVar (null otherwise): its
    // value index is read directly and DictVar::IsUsableValue answers "missing or invalid" in
    // one call.
    std::vector<const DictVar*> fvPlainVars;
    std::vector<double> fvHeldNumbers;
    std::vector<unsigned char> fvHeldKinds; // 0 no value, 1 numeric kind, 2 any other kind

    // The derived field behind each predictor variable (null for data fields), for evaluation.
    std::vector<TransformVar*> fvDerivedVars;
    // Per-record values of the variable-index pattern, and the numeric values that hold their
    // substitutes (one per predictor, made on first use and reused).
    std::vector<const ScoreValue*> fvHeldValues;
    std::vector<std::unique_ptr<NumericValue>> fvSubstituteValues;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef RULEEVAL_RULESETMODEL_H
#define RULEEVAL_RULESETMODEL_H

#include "ruleeval/RuleSetResult.h"
#include "ruleeval/SimpleRule.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ScorePredicate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class CompoundPredicate;
class SetPredicate;
class SimplePredicate;

/// The scoring model of one or several PMML rule set models over one target. The translator
/// sizes the per-model tables (SetNumberOfModels), gives the dictionaries, target and
/// predictors, the rule set attributes and selection methods, and compiles every simple rule's
/// predicate, with those of the compound rules around it, into flat conditions over the model's
/// predictor values (AddPredicateToRule). Per record the model evaluates the compiled rules of
/// every rule set in document order with its selection method (firstHit; weightedSum, whose
/// equal sums keep the category that reached its sum first, in firing order; weightedMax, whose
/// equal weights go to the rule that comes first), combines several rule sets by their summed
/// confidences, lets misclassification costs change a weightedSum or combined choice, and
/// answers a RuleSetResult: the category, the confidence and the ids of the fired rules.
///
/// Conditions are three-valued: a comparison or set membership on a missing value is unknown
/// (a numeric field's system-missing or declared missing value; a categorical field's absent or
/// declared missing value), isMissing and isNotMissing are true or false; "and", "or" and "xor"
/// combine three-valued, "surrogate" answers its first member that is known; a rule fires only
/// when its predicate is true. A categorical value that is no category is a known value that
/// equals no category.
///
/// Scoring allocates nothing once the first record has been scored (rule ids up to the
/// short-string length).
class RuleSetModel : public BaseModel {
public:
    /// The rule selection method of one rule set ("criterion" of RuleSelectionMethod).
    enum RuleSetMethod : int {
        kFirstHit = 0,
        kWeightedSum = 1,
        kWeightedMax = 2
    };

    /// GetModelType: a rule set (the initial type) or a decision list.
    static constexpr int kRuleSetModelType = 23;
    static constexpr int kDecisionListModelType = 24;

    /// Constant kinds of compiled rules and compounds.
    static constexpr int32_t kNotConstant = 0;
    static constexpr int32_t kAlwaysTrue = 1;
    static constexpr int32_t kAlwaysFalse = 2;

    /// The predictor value of a categorical field whose value is absent or declared missing (a
    /// value that is no category has the encoder's -1 and is a known value).
    static constexpr double kMissingCategoryCode = -2.0;

    /// One simple, set or constant condition of a compiled rule.
    struct ST_Condition {
        bool isTrue = false;
        bool isFalse = false;
        bool isSet = false;
        bool isSimple = false;
        double value;                   // comparison value (system-missing for a set)
        std::vector<double> values;     // members of a set condition
        int32_t compareOperator = 0;    // SimplePredicate::SimpleOperator
        int32_t setOperator = 0;        // SetPredicate::SetOperator

        /// A simple condition with value system-missing.
        ST_Condition();
        /// A set condition over members.
        ST_Condition(const std::vector<double>& members, int32_t op);
    };

    /// A compiled compound predicate: its direct conditions (each with the predictor index it
    /// tests, -1 for a constant), its nested compounds, the boolean operator and a constant
    /// kind. memberOrder lists the members in document order (a condition by its index, a
    /// nested compound i as -(i + 1)), which the surrogate walk follows.
    struct ST_COMP_Condition {
        std::vector<ST_Condition> conditions;
        std::vector<ST_COMP_Condition> nested;
        int32_t boolOperator = ScorePredicate::kAnd;
        std::vector<int32_t> predictorIndexes;
        int32_t constantKind = kNotConstant;
        std::vector<int32_t> memberOrder;
    };

    /// A compiled rule: its id, target category index, confidence and weight, and its
    /// predicate as one condition, one compound or a constant kind.
    struct ST_Rule {
        std::string id;
        int32_t categoryIndex = 0;
        double confidence = 0.0;
        double weight = 0.0;
        std::vector<int32_t> predictorIndexes;
        std::vector<ST_Condition> conditions;
        std::vector<ST_COMP_Condition> compounds;
        int32_t boolOperator = ScorePredicate::kAnd;
        int32_t constantKind = kNotConstant;
        const ScoreValue* idValue = nullptr;  // the id as a value, the rule's entity id (the model owns it)
    };

    /// The compiled rules of one rule set model, and the predictor indexes its rules were the
    /// first to use.
    struct ST_RuleSet {
        std::vector<ST_Rule> rules;
        std::vector<int32_t> introducedPredictors;
    };

    using CostMap = std::map<std::string, std::map<std::string, double>>;

    /// Type 23, no models, no target.
    RuleSetModel();
    RuleSetModel(const RuleSetModel&) = delete;
    RuleSetModel& operator=(const RuleSetModel&) = delete;
    /// Deletes the simple rules and the compiled rule sets; the base deletes the dictionaries.
    ~RuleSetModel() override;

    // --- set-up, in the translator's order ---

    /// Sizes every per-model table for n models with its initial value; only the first call
    /// with n > 0 counts.
    void SetNumberOfModels(int n);
    /// Model i's target name; an index outside the models is ignored (as by every per-model
    /// setter).
    void SetTargetVarNameForModel(int i, const std::string& name);
    void SetPredictorNameForModel(int i, const std::vector<std::string>& names);
    /// Reads the target (the field given role 1) and its categories, in value-label order.
    /// False when there is no target field or it has no value labels (no category to predict).
    bool SetUp();
    void SetModelType(int type) { fModelType = type; }
    int GetModelType() const override { return fModelType; }
    void SetRecordCount(double count, int i);
    void SetnbCorrect(double count, int i);
    void SetDefaultConfidence(double confidence, int i);
    /// Stores model i's default score and its category index. A number that is no category of
    /// a numeric target leaves the index unchanged (0 unless set before); false, index
    /// unchanged, when a string target's text is no category (or i is no model).
    bool SetDefaultScore(const std::string& score, int i);
    /// Model i's listed methods; a non-empty list's first entry becomes the method it uses.
    void SetAllRuleSelectionMethods(const std::vector<RuleSetMethod>& methods, int i);
    /// Replaces the methods used by all models; models the list does not reach use firstHit.
    void SetRuleSelectionMethodToUse(const std::vector<RuleSetMethod>& methods);
    /// Compiles predicate into model i's rule set as rule's compiled rule and deletes predicate
    /// in every case. False, nothing appended, for a negative or unknown model, a null rule or
    /// predicate, a predicate without a field, a True or False member of a compound that
    /// cannot hold it, or a rule score that is no category of a string target (a number that
    /// is no category of a numeric target counts for category 0).
    bool AddPredicateToRule(int i, SimpleRule* rule, ScorePredicate* predicate);
    /// As above for a rule nested in compound rules: the compiled rule fires only where its
    /// predicate and every one of guards (the compound rules' predicates, outermost first; the
    /// caller keeps them) are true. False, nothing appended, as above or for a guard that does
    /// not compile.
    bool AddPredicateToRule(int i, SimpleRule* rule, ScorePredicate* predicate,
                            const std::vector<const ScorePredicate*>& guards);
    /// Appends rule to model i's simple rules, owned from then on; ignored (rule left with the
    /// caller) for an index outside the models.
    bool AddSimpleRule(SimpleRule* rule, int i);
    /// Keeps the costs (row category text → column category text → cost; numbers keyed by
    /// the scoring core's category key) and builds the cost matrix over the target categories:
    /// 0 on the diagonal, 1 where no cost is given.
    void SetMisclassificationCost(const CostMap& costs);
    /// The least expected cost choice over scores (one per category): E_i = sum over j != i of
    /// scores[j] × C[i][j]; the first smallest wins and replaces category and confidence
    /// (scores[winner]) when it differs. False, nothing changed, without a matching matrix.
    bool ComputeXMiscClassCost(const std::vector<double>& scores, int& category, double& confidence) const;

    // --- scoring ---

    /// Scores record into result (reused when it is a RuleSetResult, else deleted and
    /// replaced). Error 90029 for a null record (result untouched), error 90038 for a model
    /// without target categories; else OK. derivedGiven is not used: rules test data fields.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    void SetPredictionOnly(bool) override {}
    bool GetPredictionOnly() const override { return false; }
    /// Role 1: a clone of the target field; other roles: clones of the data fields of that
    /// role. Null without a target or data dictionary, or when no field has the role.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// The diagnostic dump: models, their methods, defaults and counts, and their rules.
    void Display(std::ostream& out) const override;

    // --- queries ---

    /// The first simple rule with that id (model 0's rules first); null when none.
    SimpleRule* GetSimpleRule(const std::string& id) const;
    const std::vector<std::vector<SimpleRule*>>& GetSimpleRules() const { return fvSimpleRules; }
    const std::vector<std::string>& GetDefaultScore() const { return fvDefaultScores; }
    const std::vector<double>& GetRecordCount() const { return fvRecordCounts; }
    const std::vector<double>& GetnbCorrect() const { return fvCorrectCounts; }
    const std::vector<double>& GetDefaultConfidence() const { return fvDefaultConfidences; }
    const std::vector<std::vector<RuleSetMethod>>& GetAllRuleSelectionMethods() const { return fvListedMethods; }
    const std::vector<RuleSetMethod>& GetRuleSelectionMethodUsed() const { return fvMethodUsed; }
    /// Model i's method; -1 for an index outside the models.
    int GetRuleSelectionMethodUsedInModel(int i) const;
    int GetNumbOfModels() const { return fNumberOfModels; }
    std::vector<std::string> GetPredictorNameFromModel(int i) const;
    std::string GetTargetNameFromModel(int i) const;
    bool IsPredictorInModel(const std::string& name, int i) const;
    /// Model i's compiled rules; null for an index outside the models.
    const ST_RuleSet* GetRuleSet(int i) const;
    /// The predictor fields in order of first use by the compiled conditions.
    const std::vector<const ScoreDictVar*>& GetPredictorFields() const { return fvPredictors; }
    /// The target categories (values of the target's value labels, owned by the dictionary).
    const std::vector<ScoreValue*>& GetTargetCategories() const { return fvCategories; }
    /// The category index of a score text: the string encoder's code, or the position of the
    /// number among the numeric categories (first position wins); -1 when it is no category.
    int CategoryIndexOf(const std::string& score) const;
    /// The category index a rule or default score counts for: CategoryIndexOf, except that a
    /// number that is no category of a numeric target counts for category 0.
    int RuleCategoryIndex(const std::string& score) const;
    /// Whether field is not yet one of the predictor fields (false for null).
    bool IsNewPredVar(const ScoreDictVar* field) const;

    // --- compilation and evaluation steps ---

    bool FillComPredToComp(const CompoundPredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound);
    bool FillSimPredToRule(const SimplePredicate* predicate, ST_RuleSet* set, ST_Rule& rule);
    bool FillSimPredToComp(const SimplePredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound);
    bool FillSetPredToRule(const SetPredicate* predicate, ST_RuleSet* set, ST_Rule& rule);
    bool FillSetPredToComp(const SetPredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound);
    bool FillTruePredToComp(ST_COMP_Condition& compound);
    bool FillFalsePredToComp(ST_COMP_Condition& compound);
    /// Whether the rule's predicate is true on the current predictor values.
    bool IsFiredRule(const ST_Rule& rule) const;
    /// Whether the compound is true on the current predictor values.
    bool IsCompoundPredFiredRule(const ST_COMP_Condition& compound) const;
    /// The three-valued answer of a compound (true, false or unknown).
    ScorePredicate::PredicateResult EvaluateCompound(const ST_COMP_Condition& compound) const;

    /// The document's Output fields: every scored record's result then holds their values
    /// under their names. The entities are the fired rules, ranked by firing order under
    /// first hit and by weight (the larger first, ties in firing order) otherwise; a rule's
    /// affinity is its weight.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }

private:
    // The index of the predicate's field among the predictors, registering a new field (role
    // 2, introduced by set); -1 without a split or field.
    int32_t RegisterPredictor(const ScorePredicate* predicate, ST_RuleSet* set);
    ST_Condition SimpleCondition(const SimplePredicate* predicate) const;
    // Compiles the predicate's conditions into rule, combined by "and" with what the rule holds;
    // a False predicate sets alwaysFalse, a True one adds nothing.
    bool AddGuardToRule(const ScorePredicate* guard, ST_RuleSet* set, ST_Rule& rule, bool& alwaysFalse);
    ScorePredicate::PredicateResult EvaluateCondition(const ST_Condition& condition, int32_t predictor) const;
    bool IsMissingPredictor(int32_t predictor) const;
    bool IsModel(int i) const { return i >= 0 && i < fNumberOfModels; }

    void SetUpDictVarIndex(const ScoreCaseRecord* record);
    void ProcessScoreCase(const ScoreCaseRecord* record);
    void SetUpScoreResult(ScoreResult*& result);
    void ScoreOneRuleSetModel(int i, int& category, double& confidence);
    void ScoreAllRuleSetModels();

    int fModelType = kRuleSetModelType;
    int fNumberOfModels = 0;
    std::vector<std::vector<std::string>> fvPredictorNames;
    std::vector<std::string> fvTargetNames;
    std::vector<std::vector<SimpleRule*>> fvSimpleRules;
    std::vector<std::string> fvDefaultScores;
    std::vector<int> fvDefaultIndexes;
    std::vector<double> fvDefaultConfidences;
    std::vector<double> fvRecordCounts;
    std::vector<double> fvCorrectCounts;
    std::vector<std::vector<RuleSetMethod>> fvListedMethods;
    std::vector<RuleSetMethod> fvMethodUsed;
    std::vector<ST_RuleSet> fvRuleSets;
    std::vector<int> fvCompiledRuleCounts;
    size_t fTotalRuleCount = 0;

    OutputFieldSet fOutputFields;
    std::vector<std::unique_ptr<StringValue>> fvRuleIdValues;  // every compiled rule's id as a value
    std::vector<const ScoreValue*> fvFiredIds;                 // this record's fired rules, ranked
    std::vector<double> fvFiredWeights;

    const ScoreDictVar* fpTargetVar = nullptr;
    bool fStringTarget = false;
    const ScoreEncoder* fpTargetEncoder = nullptr;
    std::vector<ScoreValue*> fvCategories;
    std::map<double, int> fCategoryIndexByNumber;

    std::vector<const ScoreDictVar*> fvPredictors;
    // Per predictor: whether its values are category codes (a field with an encoder, or a
    // string field) rather than numbers.
    std::vector<bool> fvCodedPredictors;
    // Per predictor, fixed on the first record: whether the field declares missing values (only
    // then is the dictionary asked per record), and per record whether its value is missing.
    std::vector<char> fvDeclaresMissing;
    std::vector<char> fvPredictorMissing;
    double fSysmis = 0.0;
    bool fPrepared = false;
    std::vector<double> fvPredictorValues;
    std::vector<double> fvCategoryWeights;
    std::vector<double> fvCategoryTotals;
    RuleSetResult* fpResult = nullptr;
    CostMap fCosts;
    std::vector<double> fvCostMatrix; // row-major, fCostSize × fCostSize
    int fCostSize = 0;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef PMMLSCORER_SCORINGVELMORASCORER_H
#define PMMLSCORER_SCORINGVELMORASCORER_H

#include "pmmlscorer/SelfLearningRanking.h"
#include "scorehub/scorer/ScoringBaseScorer.h"

#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {
class AnomalyDetectionModel;
class AnomalyDetectionResult;
class ClusteringResult;
class CoxRegResult;
class NumericValue;
class ScoreClsResult;
class ScoreDictionary;
class ScoreNodeStats;
class ScoreRegResult;
class ScoreValue;
class ScoreCaseRecord;
class ScoreDictVar;
class ScoreModel;
class ScoreResult;
class ScoreResultField;
class TransformationDictionary;
} // namespace AkVelmoraScore_820

namespace AkScoring_820 {

class ScoringValueRecord;

/// The scorer around a scoring-core model: per record it moves the input values into the
/// model's case record, scores it, and writes the result under the score output names. It owns
/// the model. One thread at a time: the value record, the caches and the result object change
/// with every record.
class ScoringVelmoraScorer : public ScoringBaseScorer {
public:
    /// Takes ownership of `model`; reads the scorer's settings.
    ScoringVelmoraScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                         AkVelmoraScore_820::ScoreModel* model);
    ~ScoringVelmoraScorer() override;
    ScoringVelmoraScorer(const ScoringVelmoraScorer&) = delete;
    ScoringVelmoraScorer& operator=(const ScoringVelmoraScorer&) = delete;

    /// Prepares the scorer on its first call (dictionaries, the value record's slots); false
    /// only without a model.
    bool IsReady() override;
    /// Scores one record; error 260084 (output untouched) when the model cannot score it.
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    /// Declares the output fields the model's results fill, each null; always OK.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    /// The text of the model type ("UNKNOWN" for codes without one or without a model).
    std::string GetType() override;
    /// A new record owned by the caller with the slot layout of the scorer's own record; the
    /// caller fills its slots and passes it back as the input of Score. The scorer keeps its own.
    AkCommon_820::ValueRecord* GetValueRecord(int size) override;
    void SetTransCompDict(void* dictionary) override { fpCompDict = dictionary; }
    void SetTranslatedResources(const std::map<std::string, std::string>& resources) override {
        fTranslatedResources = resources;
    }
    /// The byte length of the longest display text of a rule's consequents ("a & b"); 0 for a
    /// model that is no association rule model.
    int GetMaxLenFromAllCons() override;
    /// Sets the transaction field and marks the scorer transactional.
    void SetTransId(const std::string& name);

    /// The text of a model type code: "UNKNOWN" for 0, 39 and codes above 40.
    static std::string ModelTypeText(int modelType);

    AkVelmoraScore_820::ScoreModel* GetModel() const { return fpModel; }
    /// The anomaly field count in use (never negative).
    int GetAnomalyFieldCount() const { return fAnomalyFieldCount; }
    /// The basket of the last copied record (association mode).
    const std::vector<std::string>& GetBasket() const { return fvBasket; }
    /// The self-learning ranking settings in use.
    const SelfLearningRanking& GetRanking() const { return fRanking; }

protected:
    // The writing step after a successful GetScore.
    void WriteOutputs(AkCommon_820::ValueRecord& output);
    AkVelmoraScore_820::ScoreResult* GetResult() const { return fpResult; }
    // For scorers built on this one: the input copy into the own record, the own record, the
    // reused result, the predictor dictionary (taken from the model on first use) and the
    // lookup of a field in the predictor and transformation dictionaries.
    void CopyInput(const AkCommon_820::ValueRecord& input);
    ScoringValueRecord* OwnValueRecord() const { return fpValueRecord; }
    AkVelmoraScore_820::ScoreResult*& ResultSlot() { return fpResult; }
    AkVelmoraScore_820::ScoreDictionary* PredictorDictionary();
    const AkVelmoraScore_820::ScoreDictVar* FindVar(const std::string& name) const;

private:
    // Indexes of the output fields this scorer writes, looked up once per output layout.
    struct OutputSlots {
        const AkCommon_820::ValueRecord* record = nullptr;
        int size = -1;
        int prediction = -1, probability = -1, probcategory = -1, confidence = -1, stddev = -1;
        int nodestats = -1, kohonen = -1, clusterid = -1, kmeansId = -1, kmeansDistance = -1;
        int anomalyFlag = -1, anomalyIndex = -1, anomalyCluster = -1, anomalyInfo = -1, cumHazard = -1;
        int assocRule = -1, selfLearning = -1, knn = -1, rulesIdFire = -1, rulesFirstId = -1, rulesDlProb = -1;
        int latticeRules = -1, latticeItems = -1, sequenceItems = -1;
        std::vector<int> named;  // the slots of the model's named output fields, in their order
    };

    // How one input field reaches the value record, worked out when the input layout changes.
    struct InputPlan {
        int slot = -1;   // the value record's slot, -1 when it has none
        int route = 0;   // one of the routes of CopyInput
        int dateTime = 0;  // the date-time type of a date-time predictor
        // The numeric value a numeric predictor's slot held when planned: written directly
        // while the slot still holds that object.
        AkVelmoraScore_820::NumericValue* number = nullptr;
    };
    // A numeric input written straight into the numeric value of its slot: the input's
    // position, the slot and the value the slot held when planned.
    struct NumberCopy {
        int input = -1;
        int slot = -1;
        AkVelmoraScore_820::NumericValue* number = nullptr;
    };
    // The result object seen through the kinds the writing step reads, worked out again only
    // when the model hands back another object or an object of another class.
    struct ResultView {
        const AkVelmoraScore_820::ScoreResult* result = nullptr;
        const std::type_info* type = nullptr;
        const AkVelmoraScore_820::ScoreClsResult* cls = nullptr;
        const AkVelmoraScore_820::ScoreRegResult* reg = nullptr;
        const AkVelmoraScore_820::ScoreNodeStats* node = nullptr;
        const AkVelmoraScore_820::ClusteringResult* cluster = nullptr;
        const AkVelmoraScore_820::AnomalyDetectionResult* anomaly = nullptr;
        const AkVelmoraScore_820::CoxRegResult* cox = nullptr;
        const AkVelmoraScore_820::ScoreResultField* fields = nullptr;
    };
    // The "probcategory" member name of the category at one position of the result's list,
    // kept while the category at that position stays the same, and the member's position in
    // the output's "probcategory" map (-1 until found), checked by its key on every use.
    struct CategoryMember {
        bool numeric = false;
        double number = 0.0;
        std::string name;
        int position = -1;
    };

    void LayOut(ScoringValueRecord& record);
    void PlanInput(const AkCommon_820::ValueRecord& input);
    const ResultView& ViewResult();
    const std::string& CategoryName(size_t position, const AkVelmoraScore_820::ScoreValue& value);
    std::vector<std::string> InputNames() const;
    void RefreshOutputSlots(const AkCommon_820::ValueRecord& output);
    void DeclarePrediction(AkCommon_820::ValueRecord& output);
    void DeclareClassification(AkCommon_820::ValueRecord& output);
    bool StdDevDeclared() const;
    // The kind of result an ensemble answers, from its type (an ensemble of trees may give a
    // record of missing inputs no score, leaving no result to ask); -1 for the other models and
    // an ensemble without a target.
    int ResultKindOfModel() const;
    void WriteClassification(AkCommon_820::ValueRecord& output, const AkVelmoraScore_820::ScoreClsResult* cls);
    void AddAssociationSlots(ScoringValueRecord& record);
    bool ItemFor(const std::string& name, const std::string& text, std::string& item) const;
    void StartBasket(const std::string& transactionId, bool hasId);
    void StoreBasket(ScoringValueRecord& record);
    const AkVelmoraScore_820::ScoreCaseRecord* BasketFromOwnRecord(ScoringValueRecord& record);
    void WriteAssociationRules(AkCommon_820::ValueRecord& output);
    // The rules or recommended items of an association lattice (result kind 11).
    void WriteAssociationLattice(AkCommon_820::ValueRecord& output);
    // The predicted items of a sequence lattice (result kind 13).
    void WriteSequenceItems(AkCommon_820::ValueRecord& output);
    void WriteSelfLearning(AkCommon_820::ValueRecord& output);
    void WriteNeighbours(AkCommon_820::ValueRecord& output);
    void WriteRuleSet(AkCommon_820::ValueRecord& output);
    // The values the result holds under the model's Output field names.
    void WriteNamedOutputs(AkCommon_820::ValueRecord& output, const AkVelmoraScore_820::ScoreResultField* fields);

    AkVelmoraScore_820::ScoreModel* fpModel;
    AkVelmoraScore_820::AnomalyDetectionModel* fpAnomalyModel = nullptr;  // fpModel as an anomaly model
    AkVelmoraScore_820::ScoreDictionary* fpPredictorDict = nullptr;
    AkVelmoraScore_820::TransformationDictionary* fpTransDict = nullptr;
    // The model's target when an Output field asks for a residual: the input's observed value
    // of it is copied into the record like a predictor's.
    const AkVelmoraScore_820::ScoreDictVar* fpResidualTarget = nullptr;
    // The data fields beside the predictors that an Output field's expression may read (a
    // supplementary field, say), when the model has such fields: the input's values of them are
    // copied into the record like a predictor's.
    std::vector<const AkVelmoraScore_820::ScoreDictVar*> fvOutputReadVars;
    void* fpCompDict = nullptr;
    AkVelmoraScore_820::ScoreResult* fpResult = nullptr;
    std::vector<std::string> fvInputNames;
    std::vector<int> fvInputIndexes;
    std::vector<const AkVelmoraScore_820::ScoreDictVar*> fvInputVars;
    std::vector<InputPlan> fvInputPlans;
    // The plans split once per input layout: the numeric inputs that go straight into their
    // slots' values, and the positions of every other input, in input order.
    std::vector<NumberCopy> fvNumberCopies;
    std::vector<int> fvOtherInputs;
    const AkVelmoraScore_820::ScoreDictionary* fpPlannedDict = nullptr;  // the dictionary of the plans
    // True when the planned input carries derived fields of the model's transformation
    // dictionary (the framework evaluated the transformations into it), or the model has none;
    // false lets the model evaluate its derived fields from the record's data fields.
    bool fDerivedGiven = true;
    ResultView fResultView;
    std::vector<CategoryMember> fvCategoryMembers;
    // Room for the text of a category value that is not one of the core's string values.
    std::string fCategoryText;
    double fAnomalyCutoff = 0.0;
    bool fSuppressNonAnomalous = false;
    int fAnomalyFieldCount = 0;
    std::string fAdScoreMethod = "FLAG_AND_SCORE";
    bool fTransactional = false;
    std::string fTransactionField;
    std::string fClusterLabelPrefix;
    bool fOnlyOutputValue = false;
    bool fOutputOrigInterval = false;
    std::map<std::string, std::pair<std::string, std::string>> fNameTable;
    std::map<std::string, std::string> fTranslatedResources;
    ScoringValueRecord* fpValueRecord = nullptr;
    bool fReady = false;
    // Association: baskets of items built from the input, and the slots the model reads.
    bool fAssociationMode = false;
    bool fFlagItems = false;
    int fMaxPredictions = 3;
    std::vector<std::string> fvBasket;
    std::string fLastTransactionId;
    int fTransactionIndex = -1;  // the transaction field's position among the input names
    std::vector<std::string> fvOwnNames;  // names of a scoring value record passed in
    std::vector<int> fvOwnIndexes;
    // Self-learning: the ranking (settings read once) and the reused answers of one record.
    SelfLearningRanking fRanking;
    bool fSelfLearningRead = false;
    bool fTextSelfLearningTarget = true;
    std::vector<SelfLearningRanking::Answer> fvAnswers;
    std::vector<SelfLearningRanking::Entry> fvRanked;
    OutputSlots fSlots;
    // The names of the model's Output fields (its result dictionary) that Scorable declared.
    std::vector<std::string> fvNamedOutputs;
    std::string fTextBuffer;  // reused for the text of a prediction
};

} // namespace AkScoring_820

#endif

#ifndef ENSEMBLEEVAL_MININGMODEL_H
#define ENSEMBLEEVAL_MININGMODEL_H

#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/SharedFieldValues.h"
#include "pmmlcore/TargetRescale.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreClsResult;
class ScorePredicate;
class ScoreResult;
class ScoreValue;

/// The scoring model of a PMML MiningModel: member models (built by the scoring core's model
/// factory on this model's dictionaries) combined in one of two forms.
/// - The ensemble form (document modelName "ensemble"): every member but the last (the
///   Regression element that carries the combination rule) scores the record; their category
///   probabilities or predictions are combined by "avg", "max", "median", "weightedAverage",
///   "ensembleVoting" or "ensembleWeightedVoting" for classification (MiningClsResult) and by
///   "avg" or "median" for regression (MiningRegResult).
/// - The chained form: members score in document order, each member's output fields are
///   written into the record before the next one scores, and the last member's own result is
///   the answer. The first member error stops the chain and is returned.
/// - The segmented form (a standard Segmentation): each segment has a predicate, a weight and
///   a model built from a document of its own (it does not share this model's dictionaries).
///   The segments whose predicates are true score the record and are combined by the
///   segmentation's method: majority vote, weighted majority vote, average, weighted average,
///   median or max for classification (the categories' vote shares or combined probabilities
///   in MiningClsResult), average, weighted average, median, sum or max for regression
///   (MiningRegResult); select first answers with the first true segment's own result; a
///   model chain scores the true segments in order, writes each one's output fields into the
///   record for those after it, and answers with the last one's own result. No true segment
///   is 90027.
/// The model owns its members; they share its data and transformation dictionaries and are
/// given null for them before they are deleted. Scoring keeps scratch state (matrix,
/// prediction copies, member results), so one model scores on one thread at a time; after the
/// first record it allocates nothing in the ensemble form.
class MiningModel : public BaseModel {
public:
    /// Model type codes of GetModelType.
    static constexpr int kTypeClassification = 35;
    static constexpr int kTypeRegression = 36;

    MiningModel() = default;
    MiningModel(const MiningModel&) = delete;
    MiningModel& operator=(const MiningModel&) = delete;
    /// Detaches the shared dictionaries from every member, then deletes the members, the
    /// scratch results and the prediction copies.
    ~MiningModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// A new dictionary (the caller's) of clones: the target alone for the target role, else
    /// every data field of the requested role; null when there is none.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// The ensemble form when it is on, else the chained form. derivedGiven goes unchanged to
    /// every member. A record that fails leaves a result of the ensemble's kind without the
    /// record before's prediction, confidence and probabilities, and its Output fields missing.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 35 for "classification", 36 for "regression", else 0.
    int GetModelType() const override;
    void Display(std::ostream& out) const override;

    /// Appends an active field (not owned).
    void AddPredictorVar(const std::string& name, const ScoreDictVar* var);
    /// The predicted field (not owned); its value labels become the categories in label order.
    /// A field without value labels leaves the categories as they were.
    void SetTargetVar(const ScoreDictVar* var);
    /// The mining function name ("classification" or "regression").
    void SetModelTypeStr(const std::string& type) { fModelTypeStr = type; }
    /// Selects the ensemble form.
    void SetOldEnsembleFlag(bool on) { fOldEnsemble = on; }
    /// The combination rule of the ensemble form.
    void SetCombinerType(const std::string& rule) { fCombinerType = rule; }
    /// Appends a member weight (document order).
    void AddWeight(double weight) { fWeights.push_back(weight); }
    /// Appends a member, which the model then owns.
    void AddBaseModel(ScoreModel* member) { fBaseModels.push_back(member); }

    /// The combination methods of the segmented form.
    enum class SegmentMethod {
        kNone,  // not segmented: the ensemble or the chained form
        kMajorityVote,
        kWeightedMajorityVote,
        kAverage,
        kWeightedAverage,
        kMedian,
        kMax,
        kSum,
        kSelectFirst,
        kModelChain
    };
    /// What a chained segment's output field holds: its prediction, the prediction's text, the
    /// probability of a category (the confidence without one), or the value the segment's model
    /// gave the field of that name (an expression's transformed value).
    enum class OutputFeature { kPredictedValue, kPredictedDisplayValue, kProbability, kSegmentField };
    /// Selects the segmented form with its method.
    void SetSegmentMethod(SegmentMethod method) { fSegmentMethod = method; }
    SegmentMethod GetSegmentMethod() const { return fSegmentMethod; }
    /// Appends a segment: its predicate (owned; null for True), its weight and its model
    /// (owned, with dictionaries of its own). The segments combined by a method read the plain
    /// numbers of a record once for all of them (SharedFieldValues).
    void AddSegment(ScorePredicate* predicate, double weight, ScoreModel* model);
    /// Declares an output field of segment i (the last added when i is out of range is
    /// ignored): its name, what it holds and the category of a probability (owned; null for
    /// the confidence).
    void AddSegmentOutput(std::size_t i, const std::string& name, OutputFeature feature, ScoreValue* category);
    /// Appends the id of the segment added last (its "id", or its position from 1 without one).
    void AddSegmentId(const std::string& id) { fvSegmentIds.push_back(id); }
    const std::vector<std::string>& GetSegmentIds() const { return fvSegmentIds; }
    /// The segment models in document order.
    const std::vector<ScoreModel*>& GetSegmentModels() const { return fvSegmentModels; }
    const std::vector<double>& GetSegmentWeights() const { return fvSegmentWeights; }
    /// A new result for the model type (MiningRegResult for 36, else MiningClsResult), owned by
    /// the caller.
    ScoreResult* CreateMiningScoreResult() const;

    const std::vector<ScoreModel*>& GetBaseModels() const { return fBaseModels; }
    const std::string& GetCombinerType() const { return fCombinerType; }
    const std::vector<double>& GetWeights() const { return fWeights; }
    const std::vector<ScoreValue*>& GetCategories() const { return fCategories; }
    const std::vector<std::string>& GetPredictorNames() const { return fPredictorNames; }
    bool GetOldEnsembleFlag() const { return fOldEnsemble; }
    const std::string& GetModelTypeStr() const { return fModelTypeStr; }

    /// The MiningModel element's own Output fields: the ensemble's result (a segment's result
    /// under "selectFirst") then holds their values under their names. A model chain with
    /// Output fields of its own answers in a result of the ensemble's kind (the last segment's
    /// prediction, confidence and probabilities), so that the fields have a result to be held
    /// in; their fields of a named segment ("segmentId") read that segment's result.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }
    /// The MiningModel's own Target (bounds, rescaling, cast) of a regression's answer: the
    /// combined value, or the answer of the segment chosen ("selectFirst", "modelChain", the
    /// member chain), which then comes in a result of the ensemble's own kind.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }

private:
    OutputFieldSet fOutputFields;
    TargetRescale fTargetRescale;
    // Whether the Target changes a regression's answer.
    bool Rescales() const;
    // The rescaled prediction of a chosen segment's result into result, of the ensemble's kind.
    AkScore::AkStatus WriteRescaledAnswer(const ScoreResult* member, ScoreResult*& result) const;
    // A chosen segment's answer (the rescaled prediction of a regression; the category,
    // confidence and probabilities of a classification) into result, of the ensemble's kind.
    AkScore::AkStatus WriteOwnAnswer(const ScoreResult* member, ScoreResult*& result);
    // Takes an earlier record's answer out of a result of the ensemble's kind after a failure:
    // no prediction (the missing number of a regression), no confidence, no probabilities.
    static void ForgetAnswer(ScoreResult& result);
    // GetScore without the Output fields.
    AkScore::AkStatus ScoreByKind(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    AkScore::AkStatus GetSegmentedScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    // Scores the true segments into the member scratch result and combines them into
    // fvScores (classification: one score per category, best the winner) or value.
    AkScore::AkStatus CombineSegments(const ScoreCaseRecord* record, const ScoreCaseRecord* derived, bool derivedGiven,
                                      int& best, double& value);
    // Adds one classification member's answer to the category scores.
    AkScore::AkStatus AddMemberClasses(std::size_t segment, double weight, std::size_t voters);
    // The index of the category equal to value, trying hint first; -1 for none.
    int CategoryIndex(const ScoreValue* value, std::size_t hint) const;
    // Whether this model writes its members' outputs into the record it scores (the chained
    // form and a model chain of segments).
    bool WritesIntoRecord() const;
    // Whether segment i takes part in this record.
    bool SegmentSelected(std::size_t i, const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const;
    // Scores the true segments of a chain in order, each one's outputs written into the record.
    AkScore::AkStatus GetChainScore(const ScoreCaseRecord* record, const ScoreCaseRecord* derived, ScoreResult*& result,
                                    bool derivedGiven);
    // Writes the declared outputs of segment i from its result into the record.
    void WriteSegmentOutputs(ScoreCaseRecord* record, std::size_t i, const ScoreResult* memberResult) const;
    // Writes the member outputs of a result into the record (the chained form).
    static void WriteOutputs(ScoreCaseRecord* record, const ScoreResult* memberResult);
    // Writes the winner, confidence and category scores of fvScores into a classification result.
    void WriteClasses(ScoreResult* result, bool fresh, int best);
    // Writes value, through the Target, as the prediction of a regression result.
    void WriteValue(ScoreResult* result, double value) const;
    AkScore::AkStatus GetStandardScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    AkScore::AkStatus GetOldEnsembleScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven);
    void Initialize();
    AkScore::AkStatus FillProbMatrixPredVec(const ScoreCaseRecord* record, bool derivedGiven);
    AkScore::AkStatus DoClsScore(std::vector<double>& scores, int& best);
    AkScore::AkStatus ScoreCls(ScoreResult* result, bool fresh);
    AkScore::AkStatus ScoreReg(ScoreResult* result);
    bool RuleAllowed() const;
    // Keeps a copy of a member prediction in the next slot of the collected predictions,
    // overwriting the copy left there by an earlier record when it is of the same kind.
    void CollectPrediction(const ScoreValue* prediction);
    // The voting weights v(j) (normalised log-odds of the member weights), fNumVoters long.
    void VotingWeights(std::vector<double>& v) const;

    const ScoreDictVar* fTargetVar = nullptr;
    std::vector<ScoreValue*> fCategories;
    // The text of each category that is a text value (null for the others), so that a member's
    // probability pair is matched to its category by one comparison of bytes.
    std::vector<const std::string*> fvCategoryTexts;
    std::vector<const ScoreDictVar*> fPredictorVars;
    std::vector<std::string> fPredictorNames;
    bool fPredictionOnly = false;
    std::vector<ScoreModel*> fBaseModels;
    std::string fCombinerType = "avg";
    std::vector<double> fWeights;
    int fNumCategories = 0;
    int fNumVoters = 0;
    std::vector<std::vector<double>> fProbMatrix;
    // Copies of the member predictions of the current scoring: the first fNumPredictions
    // entries count; the rest are copies kept from earlier records for reuse.
    std::vector<ScoreValue*> fMemberPredictions;
    std::size_t fNumPredictions = 0;
    std::string fModelTypeStr = "classification";
    bool fOldEnsemble = false;

    // Scratch kept between records so that scoring allocates nothing once warm: the result the
    // voting members score into, one result per chained member but the last, the category
    // scores, a row being sorted and the voting weights.
    ScoreResult* fpMemberResult = nullptr;
    RememberedCast<ScoreClsResult, ScoreResult> fMemberClasses;
    std::vector<ScoreResult*> fvChainResults;
    // The result a chosen segment scores into when the Target rescales its answer.
    ScoreResult* fpAnswerSource = nullptr;
    std::vector<double> fvScores;
    std::vector<double> fvSortBuffer;
    std::vector<double> fvVoteWeights;

    // The segmented form: method, one predicate (null for True), weight and model per segment
    // (owned), whether a predicate tests a derived field, and scratch of the combination: the
    // per-category sums, the per-member values of the median, and per member the category
    // index each probability pair last matched.
    SegmentMethod fSegmentMethod = SegmentMethod::kNone;
    std::vector<ScorePredicate*> fvSegmentPredicates;
    std::vector<double> fvSegmentWeights;
    std::vector<ScoreModel*> fvSegmentModels;
    bool fSegmentsNeedDerived = false;
    // The plain numbers of the record that the segment models read, read once per record for
    // all of them while the segments are combined; off when a segment model writes into the
    // record (a MiningModel that chains its members), since those after it must read what it
    // wrote.
    SharedFieldValues fSharedValues;
    bool fSegmentsShareValues = true;
    std::vector<std::vector<double>> fvMemberScores;
    std::vector<std::vector<std::size_t>> fvPairHints;
    struct SegmentOutput {
        std::string name;
        OutputFeature feature;
        ScoreValue* category;  // owned
    };
    std::vector<std::vector<SegmentOutput>> fvSegmentOutputs;
    std::vector<std::string> fvSegmentIds;
    // Per segment, its result of the record being scored by a chain (null for a segment that did
    // not score it), which Output fields of a named segment read.
    std::vector<const ScoreResult*> fvSegmentAnswers;
    RememberedCast<ScoreClsResult, ScoreResult> fChainClasses;
};

} // namespace AkVelmoraScore_820

#endif

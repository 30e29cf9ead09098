#ifndef TREEEVAL_SKTREEPMMLMODEL_H
#define TREEEVAL_SKTREEPMMLMODEL_H

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TargetRescale.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ResultVar;
class ScoreValue;
class TreeClsResult;
class TreeNode;
class TreeRegResult;

/// The scoring model of the tree plug-in. It owns one tree of nodes (or several that vote) and
/// scores a record by one of three walks chosen by its settings: the predicate walk of a PMML
/// tree (every missing-value strategy, surrogates, misclassification costs, Output fields), the
/// split walk of an old-format tree, or rule-set scoring (first firing rule or voting rules).
/// Several trees vote with their confidences. The C5 distribution spreads a record over all
/// branches of a node by their record counts.
///
/// Lifecycle: dictionaries and roles (base class), predictors, settings, SetRoot once the tree
/// is complete, further roots, costs; then GetScore per record. The first GetScore fixes the
/// predictors' encoded positions and the record positions of the dictionary's fields (stored on
/// the fields, so models sharing fields share them); later records must have the same layout.
/// One thread at a time: scoring writes the model's buffers. Results point into the model (node
/// statistics and target categories) and must not outlive it.
class SkTreePMMLModel : public BaseModel {
public:
    /// How a rule set is scored.
    enum RuleSetMode : int {
        kRuleSetVoting = 0,   // all firing rules vote ("voting")
        kRuleSetFirstHit = 1, // the first firing rule answers
        kNotRuleSet = 2       // a tree, scored by a walk
    };
    /// What the predicate walk does when no child's predicate is true and some child's is
    /// unknown (a missing value, NaN included); with every predicate false the no-true-child
    /// strategy decides.
    enum MissingValueStrategy : int {
        kLastPrediction = 0,     // "lastPrediction": the answer of the node reached
        kNullPrediction = 1,     // "nullPrediction": no prediction, 90027
        kDefaultChild = 2,       // "defaultChild": follow the node's default child
        kWeightedConfidence = 3, // "weightedConfidence": the undecided children's distributions
        kAggregateNodes = 4,     // "aggregateNodes": the record counts of reachable leaves
        kNoStrategy = 5          // "none": the no-true-child strategy decides
    };
    /// What the predicate walk does when every child's predicate is false, under strategy
    /// kNoStrategy, and when a strategy falls through.
    enum NoTrueChildStrategy : int {
        kReturnNullPrediction = 0, // "returnNullPrediction": no prediction, 90027
        kReturnLastPrediction = 1, // "returnLastPrediction": the answer of the node reached
        kMissingValueAnswer = 2    // no attribute: the base model's missing-value answer
    };
    /// GetModelType codes.
    static constexpr int kSingleTreeModel = 15;
    static constexpr int kRuleSetModel = 16;
    static constexpr int kMultiTreeModel = 17;
    /// The confidence factor of a step decided by a surrogate (or by the biggest child).
    static constexpr double kSurrogateFactor = 0.9;
    /// The confidence of a rule set where no rule fires.
    static constexpr double kNoRuleConfidence = 0.5;

    /// An empty model: no tree, tree scoring, strategy kNoStrategy, penalty 1.0, no-true-child
    /// strategy kMissingValueAnswer.
    SkTreePMMLModel();
    /// As above with root as the tree (owned); the default prediction is the root's prediction.
    explicit SkTreePMMLModel(TreeNode* root);
    SkTreePMMLModel(const SkTreePMMLModel&) = delete;
    SkTreePMMLModel& operator=(const SkTreePMMLModel&) = delete;
    /// Deletes every tree.
    ~SkTreePMMLModel() override;

    /// Takes the tree (owned; a different tree held before is deleted) and the target (the
    /// field of role 1). For a categorical or ordinal target, the default prediction is the
    /// root's and the categories are the values of the target's value labels; a target without
    /// value labels throws VlmException 260126 with its name.
    void SetRoot(TreeNode* root);
    /// The document's Output fields: every scored record's result then holds their values
    /// under their names (the entity of "entityId" is the node reached).
    void SetOutputFieldSet(const OutputFieldSet& fields) { fOutputFieldSet = fields; }
    const OutputFieldSet& GetOutputFieldSet() const { return fOutputFieldSet; }
    /// The Target's bounds, rescaling and cast of a regression tree's prediction: the result
    /// then holds the model's rescaled value instead of the node's score.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
    TreeNode* GetRoot() const { return fRoot; }
    /// Appends the root of a further tree (owned); the model then votes.
    void SetMultipleNodes(TreeNode* root);
    /// Keeps a value that the statistics of the model's nodes are lent (they share one object
    /// per category instead of a copy each) until the model is deleted; answers it. Null is
    /// ignored (answered null).
    ScoreValue* KeepNodeValue(std::unique_ptr<ScoreValue> value);
    /// Appends a predictor; its place is its position in the encoded values.
    void AddPredictor(ScoreDictVar* predictor);
    /// The value (owned) that replaces a missing value of the predictor under the replacing
    /// missing-value policy: this model's own MiningField missingValueReplacement, kept by the
    /// model rather than on the field, which the segments of an ensemble share. A null value
    /// or predictor is ignored.
    void SetMissingValueReplacement(const ScoreDictVar* predictor, std::unique_ptr<ScoreValue> value);

    void SetCFive(bool on) { fCFive = on; }
    void SetRuleSetScoreMethod(RuleSetMode mode) { fRuleSetMode = mode; }
    void SetMissingValueStrategy(MissingValueStrategy strategy) { fMissingValueStrategy = strategy; }
    void SetMissingValuePenalty(double penalty) { fMissingValuePenalty = penalty; }
    void SetNoTrueChildStrategy(NoTrueChildStrategy strategy) { fNoTrueChildStrategy = strategy; }
    void SetNullHandling(bool on) { fNullHandling = on; }
    void SetOldTree(bool on) { fOldTree = on; }
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool IsOldTree() const { return fOldTree; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }

    /// Copies the costs (by the category key of the prediction, then of the actual class) and
    /// builds the cost matrix over the categories: 1 off the diagonal unless tabled, 0 on it.
    /// Called after SetRoot.
    void SetMisclassificationCost(const std::map<std::string, std::map<std::string, double>>& costs);

    /// Role 1: a new dictionary with a clone of the target (null without one). Any other role:
    /// clones of the data-dictionary fields of that role, or null when there is none.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// 17 with several trees, else 15 for a tree and 16 for a rule set.
    int GetModelType() const override;
    /// Scores one record into result (created, reused or replaced by the target's kind:
    /// TreeRegResult for a continuous target, else TreeClsResult). Error 90029 for a null record
    /// (the result untouched), 90027 when the walk ends without a prediction, or the status of an
    /// embedded model or of the base model's missing-value answer. Errors are traced at level 1,
    /// except an embedded model's and the null answers of null handling.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    void Display(std::ostream& out) const override;

    /// The index of the category with the smallest expected cost under the probabilities (the
    /// first of equal ones); -1 when there is none (no categories, fewer probabilities than
    /// categories, or costs that are not numbers).
    int ComputeMisclassificationScore(const std::vector<double>& probabilities) const;
    /// The index of the first category equal to value; -1 when none.
    int GetIndexOf(const ScoreValue* value) const;
    /// The C5 distribution of a record at node: one entry per category, each child's leaf
    /// confidences (or deeper distributions) weighted by the child's share of the node's
    /// records. With setResult the result takes the most likely category, its weight as
    /// confidence and node "-1". status is read first and changed only by null handling.
    std::vector<double> GetChildIndexForC5(TreeNode* node, const ScoreCaseRecord* record, ScoreResult* result,
                                           bool setResult, AkScore::AkStatus& status);

private:
    // An Output field and the feature it asks for, found once.
    struct OutputField {
        const ResultVar* field;
        int feature;
    };

    void SetUpCategories(bool checked);
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);
    void SetUpFirstCall(const ScoreCaseRecord* record, bool derivedGiven);
    void PrepareTree(TreeNode* node, int depth);
    bool IsClassification() const;
    ScoreResult* AcquireResult(ScoreResult*& result) const;

    // The predicate walk and its parts.
    void EncodePredictors(const ScoreCaseRecord* record, const ScoreCaseRecord* derived);
    // Adds the predictors an ensemble can read for this model to its shared values.
    void SetUpSharedReads();
    AkScore::AkStatus GetTreeScore(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                   const ScoreCaseRecord* derived);
    // The child the record goes to, -1 when none; unknown tells whether some child's
    // predicate was left unknown (a missing value) rather than false.
    int ChooseChild(const TreeNode* node, int& surrogateSteps, bool& unknown) const;
    AkScore::AkStatus NoTrueChild(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                  int surrogateSteps, int defaultSteps);
    AkScore::AkStatus NodeAnswer(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                 int surrogateSteps, int defaultSteps);
    AkScore::AkStatus WeightedConfidence(const TreeNode* node, ScoreResult* result);
    AkScore::AkStatus AggregateScore(TreeNode* node, ScoreResult* result);
    void AggregateNodes(TreeNode* node, int start, std::vector<double>& sums) const;
    TreeNode* GetLeafNode(TreeNode* node, int& index) const;
    void SetOutputFields(ScoreResult* result) const;
    // The walk by the tree's kind (GetScore without the Output fields).
    AkScore::AkStatus ScoreByKind(const ScoreCaseRecord* record, ScoreResult*& result, const ScoreCaseRecord* derived);
    // The values of the document's Output fields for a scored record.
    void FillOutputFieldSet(const ScoreCaseRecord* record, ScoreResult* result) const;
    AkScore::AkStatus NullAnswer(ScoreResult* result, bool traced) const;

    // The predicate walk down the flat copy of the tree, from the root to the first node that
    // is a leaf, has conditions of another kind or has no true condition; the walk above goes
    // on from there.
    void BuildFlatTree();
    TreeNode* FlatDescend() const;

    // The split walk of an old-format tree.
    AkScore::AkStatus GetOldTreeScore(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                      const ScoreCaseRecord* derived);
    int SplitChildIndex(const TreeNode* node, const ScoreCaseRecord* record, const ScoreCaseRecord* derived,
                        int& decidingSplit, bool& nullAnswer) const;
    AkScore::AkStatus OldTreeAnswer(TreeNode* leaf, ScoreResult*& result, int steps);

    // Rule sets, voting and the C5 distribution.
    AkScore::AkStatus GetRuleSetScore(TreeNode* root, const ScoreCaseRecord* record, ScoreResult*& result,
                                      const ScoreCaseRecord* derived);
    AkScore::AkStatus GetMultiTreeScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                        const ScoreCaseRecord* derived);
    const std::vector<double>& C5Distribution(TreeNode* node, const ScoreCaseRecord* record, ScoreResult* result,
                                              bool setResult, AkScore::AkStatus& status, size_t depth);
    int ChooseCategory(const std::vector<double>& scores, double floor) const;

    AkScore::AkStatus Traced(AkScore::AkStatus status) const;

    TreeNode* fRoot = nullptr;
    bool fCFive = false;
    ScoreDictVar* fTargetVar = nullptr;
    bool fPredictionOnly = false;
    bool fIndexSetUp = false;
    RuleSetMode fRuleSetMode = kNotRuleSet;
    MissingValueStrategy fMissingValueStrategy = kNoStrategy;
    double fMissingValuePenalty = 1.0;
    NoTrueChildStrategy fNoTrueChildStrategy = kMissingValueAnswer;
    std::vector<ScoreValue*> fCategories; // the values belong to the target's value labels
    int fNumCategories = 0;
    ScoreValue* fDefaultPrediction = nullptr; // belongs to the root's statistics
    std::vector<TreeNode*> fMultipleNodes;
    // The values lent to node statistics; deleted after the trees (members outlive the body of
    // the destructor).
    std::vector<std::unique_ptr<ScoreValue>> fvNodeValues;
    bool fMultiTree = false;
    bool fNullHandling = false;
    std::map<std::string, std::map<std::string, double>> fMisclassificationCost;
    // The cost of predicting category i when the record is category j, row by row in one block
    // of fCostCategories x fCostCategories (0 until costs are set).
    std::vector<double> fvCostMatrix;
    size_t fCostCategories = 0;
    bool fNeedDerivedPredictor = false;
    bool fOldTree = false;
    std::vector<ScoreDictVar*> fPredictors;
    std::vector<double> fEncodedValues;
    std::vector<bool> fCategoricalPredictor;
    // The missing-value replacements by predictor, as given; and one entry per predictor
    // (null without a replacement), fixed on the first record, used under the replacing
    // missing-value policy.
    std::vector<std::pair<const ScoreDictVar*, std::unique_ptr<ScoreValue>>> fvGivenReplacements;
    std::vector<const ScoreValue*> fvReplacements;
    // The encoded positions of the predictors (the null ones left out), fixed on the first
    // record. The predictors read once by the ensemble this model is a member of (plain
    // continuous numbers): each one's encoded position and its position among the shared
    // values; and the positions of the others, which the model then reads itself. Empty
    // outside an ensemble that shares its reading.
    std::vector<size_t> fvAllReads;
    struct SharedRead {
        size_t predictor;
        size_t position;
    };
    std::vector<SharedRead> fvSharedReads;
    std::vector<size_t> fvOwnReads;

    // The tree laid out flat once the encoded positions are fixed, for the common tree whose
    // conditions are one-range tests of continuous predictors: each node's tests in child
    // order, each leading to its child's entry. An entry without tests (testCount < 0) ends the
    // flat walk: a leaf, or a node with a condition of another kind. Empty until the first
    // record, and for a tree without such conditions.
    struct FlatTest {
        SimplePredicate::EncodedTest test;
        size_t child;
    };
    struct FlatNode {
        TreeNode* node;
        size_t firstTest;
        int testCount;
    };
    std::vector<FlatNode> fvFlatNodes;
    std::vector<FlatTest> fvFlatTests;

    // Buffers reused from record to record, sized on the first call: the sums of weighted
    // confidence, aggregation and rule votes, the votes of several trees, and one C5
    // distribution per depth below the node it starts from.
    std::vector<double> fvSums;
    std::vector<double> fvTreeVotes;
    std::vector<std::vector<double>> fvC5Distributions;
    std::vector<OutputField> fvOutputFields;
    // The document's Output fields (OutputField elements): every scored record's result holds
    // their values by name; the entity is the node reached.
    OutputFieldSet fOutputFieldSet;
    mutable StringValue fEntityId;
    TargetRescale fTargetRescale;
    // The rescaled prediction the result points to (the nodes' scores are never changed).
    NumericValue fRescaledPrediction;
    size_t fMaxPercentPairs = 0;
};

} // namespace AkVelmoraScore_820

#endif

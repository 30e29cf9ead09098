#ifndef TREEEVAL_SKTREEPMMLTRANSLATOR_H
#define TREEEVAL_SKTREEPMMLTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"

#include <map>
#include <memory>
#include <istream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class CompositeTreeNode;
class DiscreteSplit;
class ScaleSplit;
class ScoreSplitVar;
class ScoreNodeStats;
class ScorePredicate;
class SkTreePMMLModel;
class TransformationDictionary;
class TreeClsNodeStats;
class TreeNode;
class TreeRegNodeStats;

/// The translator of the tree plug-in, which the model factory gets from GiveMyTranslator: a
/// PMML document with one or more TreeModel elements (several trees vote), a TreeModel or
/// DecisionTree element nested in a parent model, or, for a document without a PMML element,
/// the tree XML document (read by SkTreeTranslator). Node predicates are the scoring core's
/// predicate objects, one per child, in rule sets too. One translator serves one build.
class SkTreePMMLTranslator : public PMMLTranslator {
public:
    /// An empty model to build into.
    SkTreePMMLTranslator();
    /// Deletes the model unless a ParseFromTree handed it over.
    ~SkTreePMMLTranslator() override;

    /// The model of a whole document, owned by the caller. Failures throw VlmException with
    /// the scoring core's message (260114 no DataDictionary or MiningSchema, 260115 no TreeModel
    /// or Node, 260281 not scorable, 260153 an unknown strategy, 260125, 260296, 260186, 260295
    /// mining fields, 260133 no predicted field, 260183, 260221, 260272, 260153, 260152, 260151
    /// nodes, 260283, 260253, 260152 costs, 260221 nesting beyond the bounds below) and leave
    /// nothing behind. The document's TransformationDictionary and the trees'
    /// LocalTransformations are read as one dictionary of derived fields.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    /// A tree element over the caller's data dictionary and derived fields (a
    /// TransformationDictionary or null), which the model then holds.
    ScoreModel* ParseFromTree(DOMElement* element, ScoreDictionary* dataDict, ScoreDictionary* derivedDict,
                              const std::string& encoding) override;
    /// A tree element nested in parent (an ensemble member or a tree node's model): it shares
    /// the parent's dictionaries and takes the parent's roles and target (260133 without one).
    ScoreModel* ParseFromTree(DOMElement* element, ScoreModel* parent, const std::string& encoding) override;
    /// The model of a whole PMML document read while it is parsed, for the documents the model
    /// factory's pre-scan finds fit (one TreeModel, the last child of the root, with nothing but
    /// Node elements after its first Node): each Node is read when it ends, from its own content
    /// and its children read before, and is then taken out of the document, so that the document
    /// never stands whole beside the model. The factory's document check is made on the way
    /// (PMMLDocumentStreamCheck). Answers null, for the caller to read the document whole (which
    /// gives every refusal in its usual order), when the document does not parse, fails a check,
    /// is refused, or holds what this reading leaves to the whole reading: rule sets, embedded
    /// models, fields that learn their categories from the tree, Nodes nested beyond
    /// kMaxNodeDepth, a document without Nodes. Throws nothing.
    ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    /// The deepest nesting of Node elements that is read, counted through embedded trees too;
    /// a deeper tree is refused with 260221 ("Node"), so that the recursive reading, scoring
    /// and deletion of a tree stay within the stack of a host thread of 512 KB. Embedded models
    /// nest at most kMaxEmbeddedDepth deep (260221, "DecisionTree"), compound predicates at
    /// most PMMLTranslator::kMaxApplyDepth deep (260221, "CompoundPredicate").
    static constexpr int kMaxNodeDepth = 500;
    static constexpr int kMaxEmbeddedDepth = 16;

private:
    class StreamReading;
    friend class StreamReading;
    // What a node read while the document is parsed has of its children, read when each ended:
    // the nodes, their predicates and split variables, the biggest child a predicate marked, and
    // each child's count and confidence (classification) or record count text (regression).
    struct StreamChildren {
        StreamChildren();
        ~StreamChildren();
        StreamChildren(StreamChildren&&) noexcept;
        StreamChildren(const StreamChildren&) = delete;
        StreamChildren& operator=(const StreamChildren&) = delete;
        std::vector<std::unique_ptr<CompositeTreeNode>> nodes;
        std::vector<std::unique_ptr<ScorePredicate>> predicates;
        std::vector<ScoreSplitVar*> splits;  // owned until the node takes them
        int biggestChild = -1;
        std::vector<double> counts;
        std::vector<double> confidences;
        std::vector<std::string> countTexts;
    };
    // Reading while parsed: the document's and the tree's parts before the first Node (the
    // misclassification costs), whether this reading can go on with them, a node once it ended
    // (with its children read before), a child's predicate in its parent's children, and the
    // model once the document is read.
    void PrepareStream(DOMDocument* document, DOMElement* tree);
    bool LearnsFromTree(DOMElement* node) const;
    std::unique_ptr<CompositeTreeNode> BuildStreamNode(DOMElement* element, size_t position, StreamChildren& children,
                                                       double& count, double& confidence);
    void AddStreamChild(DOMElement* element, size_t parentPosition, size_t position, bool hasSet,
                        StreamChildren& siblings, std::unique_ptr<CompositeTreeNode> node, double count,
                        double confidence);
    ScoreModel* FinishStream(std::unique_ptr<TreeNode> root);
    std::vector<ScorePredicate*> TakeStreamedChildren(StreamChildren& streamed, int& biggestChild,
                                                      std::vector<ScoreSplitVar*>& own);
    // The model's number for a node without an identifier, in document order.
    void NumberNode(ScoreNodeStats* stats);
    // The document parts before the trees (old format, dictionaries, costs); the costs.
    std::vector<DOMElement*> ReadDocumentParts(DOMDocument* document, const std::vector<DOMElement*>& trees);
    // A tree's own parts before its nodes: targets, mining schema, target; true for classification.
    bool PrepareTree(DOMElement* tree);

    // The tree element's Output fields onto the model (nothing without them): held by name in
    // every result; they name the result dictionary when the model has none.
    void ReadOutputFields(XERCES_CPP_NAMESPACE::DOMElement* tree);
    using CostTable = std::map<std::string, std::map<std::string, double>>;

    ScoreModel* ParseDocument(DOMDocument* document);
    void ReadOldFormat(DOMDocument* document);
    std::vector<DOMElement*> FindCosts(DOMElement* holder) const;
    void ReadAlgorithm(DOMElement* tree);
    void HandleMissingValueStrategy(DOMElement* tree);
    TreeNode* BuildTreePMML(DOMElement* tree);
    void HandleMiningSchema(DOMElement* schema);
    void HandleMiningField(DOMElement* field, bool derived);
    // A predictor's MiningField missingValueReplacement: the model takes it and replaces
    // missing values (policy 0).
    void HandleMissingValueReplacement(DOMElement* field, ScoreDictVar* var);
    TreeNode* BuildClsTree(DOMElement* tree);
    TreeNode* BuildRegTree(DOMElement* tree);
    CompositeTreeNode* InsertClsTreeNode(DOMElement* element, TreeNode* parent, double& recordCount, double& confidence);
    CompositeTreeNode* InsertRegTreeNode(DOMElement* element, TreeNode* parent);
    // The parts of the recursive node readings: a node's own part (statistics, identifier,
    // children's predicates, embedded model, the node attached), each child's count, and the
    // node's closing (biggest child, totals, confidence).
    struct NodeReading;
    std::unique_ptr<NodeReading> BeginClsNode(DOMElement* element, TreeNode* parent, StreamChildren* streamed);
    void CountClsChild(NodeReading& reading) const;
    void ReadClsDistribution(NodeReading& reading, DOMElement* distribution);
    void FinishClsNode(NodeReading& reading) const;
    std::unique_ptr<NodeReading> BeginRegNode(DOMElement* element, TreeNode* parent, StreamChildren* streamed);
    void CountRegChild(NodeReading& reading, const std::string& countText) const;
    void ReadRegExtension(NodeReading& reading, DOMElement* extension) const;
    // The predicate of each child Node (null when it has none) and whether a compound
    // predicate ending in True marks a child as the biggest (its index, else -1).
    std::unique_ptr<ScorePredicate> ReadChildPredicate(DOMElement* node, int child, int childCount,
                                                       std::vector<ScoreSplitVar*>& list, bool requiredField,
                                                       int& biggestChild);
    // Adds the interval of a child to split: kept waiting while fDeferRange is on, else at once.
    void PutChildRange(ScaleSplit* split, double low, double high, bool lowIncluded, bool highIncluded, int child);
    // Adds the waiting interval, if any, to its split: predicate's own range shared when the
    // predicate (may be null) tests the interval with one range of exactly that interval, else
    // a range of its own.
    void PutPendingRange(const ScorePredicate* predicate);
    std::vector<ScorePredicate*> ReadChildPredicates(const std::vector<DOMElement*>& children, int& biggestChild,
                                                     std::vector<ScoreSplitVar*>& splits, bool ruleSetRoot, bool requiredField);
    // A new node with the predicates, no split variables, the embedded model and the statistics
    // (all taken over), its biggest child when a predicate marked one; added to parent when there
    // is one, else kept in holder. Answers the node.
    CompositeTreeNode* AttachNode(ScoreNodeStats* stats, const std::vector<ScorePredicate*>& predicates,
                                  const std::vector<ScoreSplitVar*>& splits, ScoreModel* embedded, int biggestChild,
                                  TreeNode* parent, std::unique_ptr<CompositeTreeNode>& holder);
    // The split variables of a new node: its own list and, for a rule (a child of a rule set's
    // root), the next list of fRuleSplitVars.
    std::vector<ScoreSplitVar*> NodeSplits(std::vector<ScoreSplitVar*>& own, const TreeNode* parent);
    // The children's predicates and split variables of a node, for both node kinds.
    std::vector<ScorePredicate*> ReadNodeChildren(const std::vector<DOMElement*>& children, int& biggestChild,
                                                  std::vector<ScoreSplitVar*>& own, bool requiredField, TreeNode* parent);
    ScoreModel* ParseEmbeddedModel(DOMElement* element);
    ScoreValue* MakeTargetValue(const std::string& text) const;
    // The value of a category text of the target, one object per text and kind of target kept
    // by the model and lent to every classification node that names it.
    ScoreValue* SharedTargetValue(const std::string& text);
    void SetNodeId(ScoreNodeStats* stats, DOMElement* element);
    void SetNodeValuePercent(TreeClsNodeStats* stats, DOMElement* distribution, double recordCount);
    CostTable HandleMisclassificationCost(const std::vector<DOMElement*>& costs) const;
    std::string GetValueString(const std::string& text, const std::string& type) const;
    // Split variables: each field a child's predicates test becomes one scale or discrete split
    // of the node mapping values to that child (SkTreePMMLTranslatorSplits.cpp). A list holds
    // the node's (in a rule set the rule's) split variables until the node takes them.
    using SplitList = std::vector<ScoreSplitVar*>;
    bool HandleCompoundPredicate(DOMElement* compound, SplitList& list, int childCount, int child, int position);
    void HandlePredicate(DOMElement* holder, SplitList& list, int childCount, int child, const std::string& field,
                         int position = 0);
    void HandleSetPredicate(DOMElement* element, SplitList& list, int child, const std::string& field, int position);
    ScoreDictVar* FindSplitField(const std::string& field);
    ScoreSplitVar* FindSplit(SplitList& list, const std::string& field, int kind, bool& made);
    void SetNodeScaleSplit(SplitList& list, DOMElement* holder, ScoreDictVar* var, int child, const std::string& field);
    void SetNodeDiscreteSplit(SplitList& list, DOMElement* holder, ScoreDictVar* var, int child, const std::string& field);
    void PutCategories(DiscreteSplit* split, const ScoreDictVar* var, int start, int end, int child) const;
    void SetDiscreteSplitValue(ScoreDictVar* var, DiscreteSplit* split, const std::string& text, int child);
    int HandleOrdinalVariable(DOMElement* predicate, const ScoreDictVar* var, int& start, int& end);
    void GetScaleSplitValue(const std::string& value, const std::string& op, double& low, double& high, bool& inclusive) const;
    static int GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* var);
    void SetArrayDiscreteSplit(SplitList& list, DOMElement* element, ScoreDictVar* var, int child, int position);
    static std::vector<std::string> Remove(const ScoreDictVar* var, const std::vector<std::string>& excluded);
    // Appends a split to the list: always in a rule set, else only a new one.
    void RecordSplit(SplitList& list, ScoreSplitVar* split, bool made) const;

    // The attribute's text when it is present and not empty, else the empty text.
    std::string Given(const DOMElement* element, const std::string& name) const;
    // Gives the model back the dictionaries it shares with a parent before it is deleted.
    void DetachShared();

    TreeNode* fRoot = nullptr;
    std::unique_ptr<SkTreePMMLModel> fModel;
    ScoreDictionary* fDictionary = nullptr;
    TransformationDictionary* fTransDictionary = nullptr;
    ScoreDictionary* fResultDictionary = nullptr;
    ScoreDictVar* fTargetVar = nullptr;
    int fNodeCount = 0;
    bool fRuleSet = false;
    bool fMultipleTrees = false;
    bool fHasCosts = false;
    bool fC5 = false;
    bool fOldFormat = false;
    std::string fEncoding;
    bool fDecisionTree = false;
    bool fSharesDictionaries = false;
    // The field of the last SimplePredicate met inside a compound predicate (room for 256
    // characters from the start).
    std::string fFieldBuffer;
    // Rule sets: one split list per rule (child of the root), handed to the rule nodes in the
    // order they are made; lists not handed over are deleted with the translator.
    std::vector<SplitList> fRuleSplitVars;
    size_t fRuleIndex = 0;
    // The nesting of the CompoundPredicate elements being read.
    int fCompoundDepth = 0;
    // A child's SimplePredicate: while its split variable is read, the one interval it would add
    // to a scale split waits here until the predicate is read, so that the split can hold the
    // predicate's own range when both are the same interval (PutPendingRange).
    struct PendingRange {
        ScaleSplit* split = nullptr; // null: none waits
        int child = 0;
        double low = 0.0;
        double high = 0.0;
        bool lowIncluded = false;
        bool highIncluded = false;
    };
    bool fDeferRange = false;
    PendingRange fPendingRange;
    // The values of SharedTargetValue by kind of target and text (the model keeps them).
    std::map<std::pair<int, std::string>, ScoreValue*> fSharedValues;

    // Reading while parsed: on, the document position of the node being read, the nodes to
    // number, the derived fields the predicates made predictors by where the whole reading
    // would meet them first (parent node, child node, order), and the costs.
    bool fStreaming = false;
    bool fClassification = false;
    size_t fStreamPosition = 0;
    std::vector<std::pair<size_t, ScoreNodeStats*>> fvStreamNumbered;
    using PredictorKey = std::tuple<size_t, size_t, size_t>;
    PredictorKey fStreamKey{0, 0, 0};
    std::map<ScoreDictVar*, PredictorKey> fStreamPredictors;
    std::vector<DOMElement*> fvStreamCosts;
    // The document's DataDictionary, read field by field as its DataFields end, each then taken
    // out of the document: a dictionary of many fields never stands whole in the XML library's
    // document, which holds about 17 bytes for each byte of such attribute-dense text.
    const DOMElement* fpStreamDictionary = nullptr;
    std::unique_ptr<DictionaryReading> fpStreamFields;
};

} // namespace AkVelmoraScore_820

#endif

// The PMML TreeModel translator's nodes: statistics from the score, the distributions and the
// record counts, node identifiers, the predicate of each child, embedded models, and the
// biggest child.
#include "treeeval/SkTreePMMLTranslator.h"

#include "TranslatorText.h"

#include "treeeval/CompositeTreeNode.h"
#include "treeeval/SkTreePMMLModel.h"
#include "treeeval/TreeClsNodeStats.h"
#include "treeeval/TreeRegNodeStats.h"

#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/TruePredicate.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <charconv>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using TreeText::Named;

namespace {

// An embedded model shares the tree model's dictionaries: it is given null for them before it
// is deleted (here only when a node fails before it takes the model).
struct EmbeddedModel {
    ScoreModel* model = nullptr;
    ~EmbeddedModel() { Reset(nullptr); }
    void Reset(ScoreModel* other) {
        if (model != nullptr) {
            model->SetScoreDictionary(nullptr);
            model->SetTransformationScoreDictionary(nullptr);
            delete model;
        }
        model = other;
    }
    ScoreModel* Release() {
        ScoreModel* out = model;
        model = nullptr;
        return out;
    }
};

// The split variables read for a node until the node takes them.
struct OwnedSplits {
    std::vector<ScoreSplitVar*> items;
    ~OwnedSplits() {
        for (ScoreSplitVar* split : items) delete split;
    }
};

// The nesting of Node elements and of embedded models being read on this thread: an embedded
// tree is read by a translator of its own, inside its node's reading. The plug-in is loaded by
// name, so its per-thread counters take the initial-exec model: a few bytes of the static
// thread storage instead of a dynamic block per thread, which leak checkers misread.
__attribute__((tls_model("initial-exec"))) thread_local int gNodeDepth = 0;
__attribute__((tls_model("initial-exec"))) thread_local int gEmbeddedDepth = 0;

// Outside the recursive readings, so that their frames stay small.
bool IsNodeElement(const XERCES_CPP_NAMESPACE::DOMElement* element) { return Named(element, Tags::XML_ELE_NODE); }
bool IsDistributionElement(const XERCES_CPP_NAMESPACE::DOMElement* element) {
    return Named(element, Tags::XML_ELE_SCOREDISTRIBUTION);
}
bool IsExtensionElement(const XERCES_CPP_NAMESPACE::DOMElement* element) { return Named(element, Tags::XML_ELE_EXTENSION); }

[[noreturn]] void RaiseNodeTooDeep() { RaiseMessage(VlmMessageId::kErrorInProcess, Tags::XML_ELE_NODE); }

bool IsEmbeddedModel(const XERCES_CPP_NAMESPACE::DOMElement* element) {
    return Named(element, Tags::XML_ELE_DECISIONTREE) || Named(element, Tags::XML_ELE_REGRESSION);
}

} // namespace

// What the reading of one node keeps between its own part and its children's, off the stack of
// the recursive reading: the node (and its holder when it has no parent), its statistics, its
// record count, and the children's counts and confidences seen so far.
struct SkTreePMMLTranslator::NodeReading {
    CompositeTreeNode* added = nullptr;
    std::unique_ptr<CompositeTreeNode> node;
    TreeClsNodeStats* clsStats = nullptr;
    TreeRegNodeStats* regStats = nullptr;
    double count = 0.0;
    int position = 0;
    double largestCount = 0.0;
    int countLeader = 0;
    double largestConfidence = -1.0;
    int confidenceLeader = -1;
    double childCount = 0.0;
    double childConfidence = 0.0;
};

ScoreValue* SkTreePMMLTranslator::MakeTargetValue(const std::string& text) const {
    if (fTargetVar->GetVarType() != ScoreDictVar::kNUMERIC_VAR) return new StringValue(text);
    return new NumericValue(VerifyDouble(text));
}

ScoreValue* SkTreePMMLTranslator::SharedTargetValue(const std::string& text) {
    const std::pair<int, std::string> key(fTargetVar->GetVarType(), text);
    const auto found = fSharedValues.find(key);
    if (found != fSharedValues.end()) return found->second;
    ScoreValue* value = fModel->KeepNodeValue(std::unique_ptr<ScoreValue>(MakeTargetValue(text)));
    fSharedValues.emplace(key, value);
    return value;
}

ScoreModel* SkTreePMMLTranslator::ParseEmbeddedModel(DOMElement* element) {
    const TreeText::DepthLevel level(gEmbeddedDepth);
    if (gEmbeddedDepth > kMaxEmbeddedDepth) RaiseMessage(VlmMessageId::kErrorInProcess, Tags::XML_ELE_DECISIONTREE);
    return ModelFactory::MakeModelFromXML(element, {}, fModel.get(), fEncoding);
}

void SkTreePMMLTranslator::SetNodeId(ScoreNodeStats* stats, DOMElement* element) {
    const std::string vendorID = Given(element, Tags::XML_ATT_XNODEID);
    if (!vendorID.empty()) {
        stats->SetNodeID(vendorID);
        return;
    }
    const std::string id = Given(element, Tags::XML_ATT_NODE_ID);
    if (!id.empty()) {
        stats->SetNodeID(id);
        return;
    }
    // Only the node's own Extension children: a descendant's identifier is not this node's.
    bool hasExtension = false;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_EXTENSION)) continue;
        hasExtension = true;
        if (Given(child, Tags::XML_ATT_EXT_NAME) == Tags::XML_VAL_EXT_NAME_NODEID) {
            stats->SetNodeID(ToString(GetAttribute(child, Tags::XML_ATT_EXT_VALUE)));
            return;
        }
    }
    if (!hasExtension) NumberNode(stats);
}

void SkTreePMMLTranslator::NumberNode(ScoreNodeStats* stats) {
    // Numbers go in document order; a tree read while parsed numbers its nodes once all are read.
    if (fStreaming) {
        fvStreamNumbered.emplace_back(fStreamPosition, stats);
    } else {
        stats->SetNodeID(NumericValue(static_cast<double>(fNodeCount++)).GetString());
    }
}

std::unique_ptr<ScorePredicate> SkTreePMMLTranslator::ReadChildPredicate(DOMElement* node, int child, int childCount,
                                                                         std::vector<ScoreSplitVar*>& list,
                                                                         bool requiredField, int& biggestChild) {
    std::unique_ptr<ScorePredicate> predicate;
    bool met = false;
    for (DOMElement* element = GetFirstChildElt(node); element != nullptr; element = GetNextSiblingElt(element)) {
        const bool compound = Named(element, Tags::XML_ELE_COMPOUNDPREDICATE);
        const bool simple = Named(element, Tags::XML_ELE_PREDICATE);
        const bool set = Named(element, Tags::XML_ELE_SETPREDICATE);
        const bool isTrue = Named(element, Tags::XML_ELE_TRUE);
        const bool isFalse = Named(element, Tags::XML_ELE_FALSE);
        if (!(compound || simple || set || isTrue || isFalse)) continue;
        // True and False do not count: a predicate after them replaces them.
        if (met) RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_PREDICATE, Tags::XML_ELE_NODE);
        if (compound) {
            // A compound whose last True or False member is True marks the biggest child.
            if (HandleCompoundPredicate(element, list, childCount, child, 0)) biggestChild = child;
            predicate.reset(ParseCompoundPredicate(element, fDictionary, fTransDictionary, fOldFormat));
            met = true;
        } else if (simple) {
            const std::string field = ToString(requiredField ? GetAttributeForced(element, Tags::XML_ATT_FIELD)
                                                             : GetAttribute(element, Tags::XML_ATT_FIELD));
            // The child's interval in the node's split is the predicate's own range when both
            // are the same: a wide tree holds it once per child.
            fDeferRange = true;
            try {
                HandlePredicate(node, list, childCount, child, field);
                fDeferRange = false;
                predicate.reset(ParsePredicate(element, fDictionary, fTransDictionary, fOldFormat));
            } catch (...) {
                fDeferRange = false;
                PutPendingRange(nullptr);
                throw;
            }
            PutPendingRange(predicate.get());
            met = true;
        } else if (set) {
            HandleSetPredicate(element, list, child, ToString(GetAttributeForced(element, Tags::XML_ATT_FIELD)), 0);
            predicate.reset(ParseSetPredicate(element, fDictionary, fTransDictionary));
            met = true;
        } else if (isTrue) {
            predicate = std::make_unique<TruePredicate>();
        } else {
            predicate = std::make_unique<FalsePredicate>();
        }
    }
    if (predicate != nullptr && predicate->IsDerivedPredictor()) fModel->SetNeedDerivedPredictor(true);
    return predicate;
}

std::vector<ScorePredicate*> SkTreePMMLTranslator::ReadChildPredicates(const std::vector<DOMElement*>& children,
                                                                       int& biggestChild, std::vector<ScoreSplitVar*>& splits,
                                                                       bool ruleSetRoot, bool requiredField) {
    const int childCount = static_cast<int>(children.size());
    std::vector<std::unique_ptr<ScorePredicate>> predicates(children.size());
    for (size_t s = 0; s < children.size(); ++s) {
        // A rule set's root collects the split variables of rule s in the rule's own list.
        std::vector<ScoreSplitVar*>& list = ruleSetRoot ? fRuleSplitVars[s] : splits;
        predicates[s] = ReadChildPredicate(children[s], static_cast<int>(s), childCount, list, requiredField, biggestChild);
    }
    std::vector<ScorePredicate*> out;
    for (std::unique_ptr<ScorePredicate>& predicate : predicates) out.push_back(predicate.release());
    return out;
}

CompositeTreeNode* SkTreePMMLTranslator::AttachNode(ScoreNodeStats* stats, const std::vector<ScorePredicate*>& predicates,
                                                    const std::vector<ScoreSplitVar*>& splits, ScoreModel* embedded,
                                                    int biggestChild, TreeNode* parent,
                                                    std::unique_ptr<CompositeTreeNode>& holder) {
    holder = std::make_unique<CompositeTreeNode>(true);
    holder->SetPredicates(predicates);
    holder->SetSplitVar(splits);
    holder->SetEmbeddedModel(embedded);
    holder->SetNodeStats(stats);
    if (biggestChild >= 0) stats->SetBiggestChild(biggestChild);
    CompositeTreeNode* node = holder.get();
    if (parent != nullptr) parent->Add(holder.release());
    return node;
}

std::vector<ScorePredicate*> SkTreePMMLTranslator::ReadNodeChildren(const std::vector<DOMElement*>& children,
                                                                    int& biggestChild, std::vector<ScoreSplitVar*>& own,
                                                                    bool requiredField, TreeNode* parent) {
    const bool ruleSetRoot = fRuleSet && parent == nullptr;
    if (ruleSetRoot) {
        // Each tree's root starts the rule lists afresh.
        for (std::vector<ScoreSplitVar*>& list : fRuleSplitVars) {
            for (ScoreSplitVar* split : list) delete split;
        }
        fRuleSplitVars.assign(children.size(), {});
        fRuleIndex = 0;
    }
    return ReadChildPredicates(children, biggestChild, own, ruleSetRoot, requiredField);
}

std::vector<ScoreSplitVar*> SkTreePMMLTranslator::NodeSplits(std::vector<ScoreSplitVar*>& own, const TreeNode* parent) {
    std::vector<ScoreSplitVar*> splits;
    // Only the children of a rule set's root are rules; deeper nodes keep their own lists.
    if (fRuleSet && parent != nullptr && parent->GetParent() == nullptr) {
        if (fRuleIndex < fRuleSplitVars.size()) splits.swap(fRuleSplitVars[fRuleIndex]);
        ++fRuleIndex;
    }
    splits.insert(splits.end(), own.begin(), own.end());
    own.clear();
    return splits;
}

TreeNode* SkTreePMMLTranslator::BuildClsTree(DOMElement* tree) {
    std::unique_ptr<TreeNode> root;
    for (DOMElement* child = GetFirstChildElt(tree); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_NODE)) continue;
        double count = 0.0;
        double confidence = 0.0;
        root.reset(InsertClsTreeNode(child, nullptr, count, confidence));
    }
    return root.release();
}

TreeNode* SkTreePMMLTranslator::BuildRegTree(DOMElement* tree) {
    std::unique_ptr<TreeNode> root;
    for (DOMElement* child = GetFirstChildElt(tree); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_NODE)) root.reset(InsertRegTreeNode(child, nullptr));
    }
    return root.release();
}

std::unique_ptr<SkTreePMMLTranslator::NodeReading> SkTreePMMLTranslator::BeginClsNode(DOMElement* element,
                                                                                      TreeNode* parent,
                                                                                      StreamChildren* streamed) {
    auto stats = std::make_unique<TreeClsNodeStats>(TreeClsNodeStats::Values::kLent);
    stats->SetPrediction(SharedTargetValue(Given(element, Tags::XML_ATT_SCORE)));
    SetNodeId(stats.get(), element);
    const std::string defaultChild = Given(element, Tags::XML_ATT_DEFAULTCHILD);
    if (!defaultChild.empty()) stats->SetDefaultChild(defaultChild);
    stats->SetRuleSet(fRuleSet);
    if (fRuleSet && parent == nullptr && !fMultipleTrees) {
        for (const DOMElement* extension : TreeText::ElementsNamed(element, Tags::XML_ELE_EXTENSION)) {
            if (Given(extension, Tags::XML_ATT_EXT_NAME) != Tags::XML_VAL_EXT_NAME_SCOREMETHOD) continue;
            fModel->SetRuleSetScoreMethod(Given(extension, Tags::XML_ATT_EXT_VALUE) == Tags::XML_VAL_SCOREMETHOD_VOTING
                                              ? SkTreePMMLModel::kRuleSetVoting
                                              : SkTreePMMLModel::kRuleSetFirstHit);
            break;
        }
    }
    double count = 0.0;
    bool countGiven = false;
    const std::string countText = Given(element, Tags::XML_ATT_RECORDCOUNT);
    if (!countText.empty()) {
        count = VerifyDouble(countText);
        if (count < 0.0) RaiseMessage(VlmMessageId::kNegativeValue, countText, Tags::XML_ATT_RECORDCOUNT);
        countGiven = count > 0.0;
    }

    std::vector<DOMElement*> children;
    EmbeddedModel embedded;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_NODE)) {
            children.push_back(child);
        } else if (Named(child, Tags::XML_ELE_SCOREDISTRIBUTION)) {
            if (!countGiven) {
                const std::string text = ToString(GetAttributeForced(child, Tags::XML_ATT_RECORDCOUNT));
                const double part = VerifyDouble(text);
                if (part < 0.0) RaiseMessage(VlmMessageId::kNegativeValue, text, Tags::XML_ATT_RECORDCOUNT);
                count += part;
            }
            const std::string given = Given(child, Tags::XML_ATT_CONFIDENCE);
            if (!given.empty()) stats->SetConfidence(VerifyDouble(given));
        } else if (IsEmbeddedModel(child)) {
            ScoreModel* model = ParseEmbeddedModel(child);
            if (model == nullptr) RaiseMessage(VlmMessageId::kErrorInProcess, ToString(child->getTagName()));
            embedded.Reset(model); // a later embedded model replaces an earlier one
        }
    }

    int biggestByPredicate = -1;
    OwnedSplits own;
    std::vector<ScorePredicate*> predicates =
        streamed != nullptr ? TakeStreamedChildren(*streamed, biggestByPredicate, own.items)
                            : ReadNodeChildren(children, biggestByPredicate, own.items, false, parent);
    auto reading = std::make_unique<NodeReading>();
    reading->clsStats = stats.get();
    reading->count = count;
    reading->added = AttachNode(stats.release(), predicates, NodeSplits(own.items, parent), embedded.Release(),
                                biggestByPredicate, parent, reading->node);
    return reading;
}

void SkTreePMMLTranslator::CountClsChild(NodeReading& reading) const {
    if (reading.childCount > reading.largestCount) {
        reading.largestCount = reading.childCount;
        reading.countLeader = reading.position;
    }
    if (reading.childConfidence > reading.largestConfidence) {
        reading.largestConfidence = reading.childConfidence;
        reading.confidenceLeader = reading.position;
    }
    ++reading.position;
}

void SkTreePMMLTranslator::ReadClsDistribution(NodeReading& reading, DOMElement* distribution) {
    SetNodeValuePercent(reading.clsStats, distribution, reading.count);
    const std::string given = Given(distribution, Tags::XML_ATT_CONFIDENCE);
    if (!given.empty()) reading.clsStats->SetConfidence(VerifyDouble(given));
}

void SkTreePMMLTranslator::FinishClsNode(NodeReading& reading) const {
    TreeClsNodeStats* nodeStats = reading.clsStats;
    if (nodeStats->GetBiggestChild() == -1) nodeStats->SetBiggestChild(reading.countLeader);
    nodeStats->SetChildIndexOnMaxConfidence(reading.confidenceLeader);
    nodeStats->SetTotalRecord(reading.count);
    if (reading.count != 0.0) nodeStats->ComputeConfidence();
    if (fHasCosts || fC5) nodeStats->SetTargetVar(fTargetVar);
}

// Recursive, once per level of Node elements: its frame holds little, the work of each node is
// done by the helpers above, so that the deepest tree read fits a small thread's stack.
CompositeTreeNode* SkTreePMMLTranslator::InsertClsTreeNode(DOMElement* element, TreeNode* parent, double& recordCount,
                                                           double& confidence) {
    const TreeText::DepthLevel level(gNodeDepth);
    if (gNodeDepth > kMaxNodeDepth) RaiseNodeTooDeep();
    const std::unique_ptr<NodeReading> reading = BeginClsNode(element, parent, nullptr);
    try {
        for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
            if (IsNodeElement(child)) {
                InsertClsTreeNode(child, reading->added, reading->childCount, reading->childConfidence);
                CountClsChild(*reading);
            } else if (IsDistributionElement(child)) {
                ReadClsDistribution(*reading, child);
            }
        }
        FinishClsNode(*reading);
    } catch (const VlmException&) {
        reading->added->RemoveAllChildren();
        throw;
    }
    recordCount = reading->count;
    confidence = reading->clsStats->GetConfidence();
    return parent != nullptr ? reading->added : reading->node.release();
}

void SkTreePMMLTranslator::SetNodeValuePercent(TreeClsNodeStats* stats, DOMElement* distribution, double recordCount) {
    const std::string countText = ToString(GetAttributeForced(distribution, Tags::XML_ATT_RECORDCOUNT));
    const double count = VerifyDouble(countText);
    const std::string text = ToString(GetAttributePresent(distribution, Tags::XML_ATT_VALUE));
    const double total = recordCount != 0.0 ? recordCount : 1.0;
    if (count < 0.0) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, countText, Tags::XML_ATT_RECORDCOUNT, Tags::XML_ELE_SCOREDISTRIBUTION);
    }
    if (count > total) {
        // A share of more than the Node's records is no probability: the refusal names both
        // counts (the Node's is given, since a summed one holds every share).
        char node[32];
        const std::to_chars_result written = std::to_chars(node, node + sizeof node, total);
        VlmException error(&gErrorFormater);
        error.PutErrorMessage(VlmMessageId::kNumberMismatch, countText, Tags::XML_ATT_RECORDCOUNT,
                              Tags::XML_ELE_SCOREDISTRIBUTION, std::string(node, written.ptr), Tags::XML_ATT_RECORDCOUNT,
                              Tags::XML_ELE_NODE);
        error.PutErrorMessage(VlmMessageId::kInvalidAttributeValueIn, countText, Tags::XML_ATT_RECORDCOUNT,
                              Tags::XML_ELE_SCOREDISTRIBUTION);
        throw error;
    }
    double probability = count / total;
    const DOMElement* extension = GetFirstChildElt(distribution);
    if (Named(extension, Tags::XML_ELE_EXTENSION) && Given(extension, Tags::XML_ATT_EXT_NAME) == Tags::XML_VAL_EXT_NAME_PROBABILITY) {
        probability = VerifyDouble(GetAttributeForced(extension, Tags::XML_ATT_EXT_VALUE));
    }
    const std::string given = Given(distribution, Tags::XML_ATT_NODE_PROBABILITY);
    if (!given.empty()) {
        try {
            probability = VerifyDouble(given);
        } catch (const VlmException&) {
            // A probability that is no number is ignored.
        }
    }
    ScoreValue* value = SharedTargetValue(text);
    if (fTargetVar->IsEmptyCateValues()) {
        fTargetVar->AddScoreValueLabel(value->Clone(), text);
    } else if (!fTargetVar->IsValidValue(value)) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValue, text, Tags::XML_ATT_VALUE);
    }
    // Both pairs name the category by the model's one value of it.
    stats->AddValuePercent(value, probability);
    stats->AddRecordCount(value, count);
}

std::unique_ptr<SkTreePMMLTranslator::NodeReading> SkTreePMMLTranslator::BeginRegNode(DOMElement* element,
                                                                                      TreeNode* parent,
                                                                                      StreamChildren* streamed) {
    auto stats = std::make_unique<TreeRegNodeStats>();
    const std::string score = Given(element, Tags::XML_ATT_SCORE);
    if (!score.empty()) stats->SetPrediction(MakeTargetValue(score));
    SetNodeId(stats.get(), element);
    const std::string defaultChild = Given(element, Tags::XML_ATT_DEFAULTCHILD);
    if (!defaultChild.empty()) stats->SetDefaultChild(defaultChild);
    std::vector<DOMElement*> children;
    EmbeddedModel embedded;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_NODE)) {
            children.push_back(child);
        } else if (IsEmbeddedModel(child)) {
            ScoreModel* model = ParseEmbeddedModel(child);
            if (model == nullptr) RaiseMessage(VlmMessageId::kErrorInProcess, ToString(child->getTagName()));
            embedded.Reset(model);
        }
    }
    int biggestByPredicate = -1;
    OwnedSplits own;
    std::vector<ScorePredicate*> predicates =
        streamed != nullptr ? TakeStreamedChildren(*streamed, biggestByPredicate, own.items)
                            : ReadNodeChildren(children, biggestByPredicate, own.items, true, parent);
    auto reading = std::make_unique<NodeReading>();
    reading->regStats = stats.get();
    reading->added = AttachNode(stats.release(), predicates, NodeSplits(own.items, parent), embedded.Release(),
                                biggestByPredicate, parent, reading->node);
    return reading;
}
void SkTreePMMLTranslator::CountRegChild(NodeReading& reading, const std::string& countText) const {
    if (!countText.empty()) {
        const double childCount = VerifyDouble(countText);
        if (childCount > reading.largestCount) {
            reading.largestCount = childCount;
            reading.countLeader = reading.position;
        }
    }
}

void SkTreePMMLTranslator::ReadRegExtension(NodeReading& reading, DOMElement* extension) const {
    DOMElement* xNode = GetChildByTag(extension, Tags::XML_ELE_XNODE);
    DOMElement* regInfo = xNode != nullptr ? GetChildByTag(xNode, Tags::XML_ELE_XREGINFO) : nullptr;
    if (regInfo != nullptr) reading.regStats->SetStdDev(VerifyDouble(GetAttribute(regInfo, Tags::XML_ATT_XREGINFO_STDDEV)));
}

// Recursive, once per level of Node elements, with the little frame of InsertClsTreeNode.
CompositeTreeNode* SkTreePMMLTranslator::InsertRegTreeNode(DOMElement* element, TreeNode* parent) {
    const TreeText::DepthLevel level(gNodeDepth);
    if (gNodeDepth > kMaxNodeDepth) RaiseNodeTooDeep();
    const std::unique_ptr<NodeReading> reading = BeginRegNode(element, parent, nullptr);
    try {
        for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
            if (IsNodeElement(child)) {
                CountRegChild(*reading, Given(child, Tags::XML_ATT_RECORDCOUNT));
                InsertRegTreeNode(child, reading->added);
                ++reading->position;
            } else if (IsExtensionElement(child)) {
                ReadRegExtension(*reading, child);
            }
        }
        if (reading->regStats->GetBiggestChild() == -1) reading->regStats->SetBiggestChild(reading->countLeader);
    } catch (const VlmException&) {
        reading->added->RemoveAllChildren();
        throw;
    }
    return parent != nullptr ? reading->added : reading->node.release();
}

// A node read while the document is parsed, once it ended: its own part as the whole reading
// reads it, its children read before, then what the whole reading does after the children.
std::unique_ptr<CompositeTreeNode> SkTreePMMLTranslator::BuildStreamNode(DOMElement* element, size_t position,
                                                                         StreamChildren& children, double& count,
                                                                         double& confidence) {
    fStreamPosition = position;
    const std::unique_ptr<NodeReading> reading =
        fClassification ? BeginClsNode(element, nullptr, &children) : BeginRegNode(element, nullptr, &children);
    for (std::unique_ptr<CompositeTreeNode>& child : children.nodes) reading->added->Add(child.release());
    // The node's own content is all that is left of it in the document.
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (fClassification && IsDistributionElement(child)) {
            ReadClsDistribution(*reading, child);
        } else if (!fClassification && IsExtensionElement(child)) {
            ReadRegExtension(*reading, child);
        }
    }
    if (fClassification) {
        for (size_t c = 0; c < children.counts.size(); ++c) {
            reading->childCount = children.counts[c];
            reading->childConfidence = children.confidences[c];
            CountClsChild(*reading);
        }
        FinishClsNode(*reading);
        count = reading->count;
        confidence = reading->clsStats->GetConfidence();
    } else {
        for (const std::string& text : children.countTexts) {
            CountRegChild(*reading, text);
            ++reading->position;
        }
        if (reading->regStats->GetBiggestChild() == -1) reading->regStats->SetBiggestChild(reading->countLeader);
    }
    return std::move(reading->node);
}

} // namespace AkVelmoraScore_820

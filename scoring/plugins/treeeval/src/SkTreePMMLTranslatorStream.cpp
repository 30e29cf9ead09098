// The PMML TreeModel translator reading a document while it is parsed: each Node is read when
// it ends, bottom-up, from its own content and its children read before, and is then taken out
// of the document. Everything that would make this reading differ from the reading of the whole
// document sends the document to the whole reading instead.
#include "treeeval/SkTreePMMLTranslator.h"

#include "TranslatorText.h"

#include "treeeval/CompositeTreeNode.h"
#include "treeeval/SkTreePMMLModel.h"
#include "treeeval/TreeClsNodeStats.h"
#include "treeeval/TreeRegNodeStats.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLDocumentCheck.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using TreeText::Named;

namespace {

// Thrown where the document is left to the whole reading.
struct GiveUp {};

bool IsEmbedded(const XERCES_CPP_NAMESPACE::DOMElement* element) {
    return Named(element, Tags::XML_ELE_DECISIONTREE) || Named(element, Tags::XML_ELE_REGRESSION);
}

} // namespace

SkTreePMMLTranslator::StreamChildren::StreamChildren() = default;
SkTreePMMLTranslator::StreamChildren::StreamChildren(StreamChildren&&) noexcept = default;
SkTreePMMLTranslator::StreamChildren::~StreamChildren() {
    for (ScoreSplitVar* split : splits) delete split;
}

// The parser's element hook: the document check on every element, the tree's Nodes read and
// taken when they end. The open Nodes of the tree are a stack, outermost first.
class SkTreePMMLTranslator::StreamReading : public AkXML_820::AkXElementHook {
public:
    explicit StreamReading(SkTreePMMLTranslator& translator) : fTranslator(translator) {}

    void ElementStarted(DOMElement* element) override {
        if (fpRoot == nullptr) {
            fCheck.ElementStarted(element);
            ++fStarted;
            fpRoot = element;
            return;
        }
        fCheck.ElementStarted(element);
        const size_t position = fStarted++;
        const DOMNode* parent = element->getParentNode();
        // The whole reading looks for the first Application anywhere.
        if (fPrepared && !fApplicationBefore && Named(element, Tags::XML_ELE_APPLICATION)) throw GiveUp();
        // What follows the Node tree, in the TreeModel (costs in an Extension, say) or after it,
        // the model may need, and it would come only after the model is made: the whole reading
        // reads such a document, as the factory's pre-scan sends it.
        if (fpTree != nullptr && parent == fpRoot) throw GiveUp();
        if (parent == fpTree && fTreeNodeSeen && !Named(element, Tags::XML_ELE_NODE)) throw GiveUp();
        if (parent == fpRoot && Named(element, Tags::XML_ELE_TREEMODEL)) {
            fpTree = element;
            return;
        }
        if (parent == fpRoot && fTranslator.fpStreamDictionary == nullptr && Named(element, Tags::XML_ELE_DATADICTIONARY)) {
            // The first DataDictionary of the root, the one the reading of the document's parts reads.
            fTranslator.fpStreamDictionary = element;
            fTranslator.fpStreamFields = std::make_unique<DictionaryReading>(fTranslator, false);
            fInDictionary = true;
            return;
        }
        if (parent == fpTree && Named(element, Tags::XML_ELE_NODE)) fTreeNodeSeen = true;
        const bool inNode = !fvOpen.empty() && parent == fvOpen.back().element;
        if (Named(element, Tags::XML_ELE_NODE) && ((fvOpen.empty() && parent == fpTree) || inNode)) {
            if (fvOpen.size() >= static_cast<size_t>(kMaxNodeDepth)) throw GiveUp();
            fvOpen.push_back(Open{element, position, false, StreamChildren()});
        } else if (inNode && IsEmbedded(element)) {
            throw GiveUp();
        } else if (!fvOpen.empty() && Named(element, Tags::XML_ELE_SETPREDICATE)) {
            // Only a Node with a set predicate can teach a field its categories.
            fvOpen.back().hasSet = true;
        }
    }

    bool ElementEnded(DOMElement* element) override {
        fCheck.ElementEnded(element);
        if (fInDictionary) {
            // A child of the dictionary is read as it ends; a DataField, once read, is taken out.
            if (element == fTranslator.fpStreamDictionary) {
                fInDictionary = false;
            } else if (element->getParentNode() == fTranslator.fpStreamDictionary) {
                fTranslator.fpStreamFields->ReadChild(element);
                return Named(element, Tags::XML_ELE_DATAFIELD);
            }
            return false;
        }
        if (fvOpen.empty() || element != fvOpen.back().element) return false;
        if (!fPrepared) {
            // The translator reads the parts before the first Node once they pass the checks.
            fCheck.CheckCollected();
            fApplicationBefore = !TreeText::ElementsNamed(fpRoot, Tags::XML_ELE_APPLICATION, 1).empty();
            fTranslator.PrepareStream(element->getOwnerDocument(), fpTree);
            fPrepared = true;
        }
        Open done = std::move(fvOpen.back());
        fvOpen.pop_back();
        double count = 0.0;
        double confidence = 0.0;
        std::unique_ptr<CompositeTreeNode> node =
            fTranslator.BuildStreamNode(element, done.position, done.children, count, confidence);
        if (fvOpen.empty()) {
            // Of several Nodes of the tree the last is its root, as in the whole reading.
            fRoot = std::move(node);
        } else {
            Open& parent = fvOpen.back();
            fTranslator.AddStreamChild(element, parent.position, done.position, done.hasSet, parent.children,
                                       std::move(node), count, confidence);
        }
        return true;
    }

    // After the parse: the checks that need the whole document; the root read.
    std::unique_ptr<TreeNode> Finish() {
        fCheck.CheckCollected();
        if (!fPrepared) throw GiveUp();
        return std::move(fRoot);
    }

private:
    struct Open {
        DOMElement* element;
        size_t position;
        bool hasSet;  // a set predicate in the Node's own content
        StreamChildren children;
    };
    SkTreePMMLTranslator& fTranslator;
    PMMLDocumentStreamCheck fCheck;
    size_t fStarted = 0;
    DOMElement* fpRoot = nullptr;
    DOMElement* fpTree = nullptr;
    bool fTreeNodeSeen = false;  // a Node child of the TreeModel has started
    bool fInDictionary = false;  // the DataDictionary read field by field has not ended
    bool fPrepared = false;
    bool fApplicationBefore = false;
    std::vector<Open> fvOpen;
    std::unique_ptr<TreeNode> fRoot;
};

ScoreModel* SkTreePMMLTranslator::ParseFromTree(std::istream& in, const std::string& encoding) {
    fEncoding = encoding;
    fStreaming = true;
    try {
        CreateTranscoder(encoding);
        std::unique_ptr<ScoreDOMParser> parser(ScoreParserFactory::MakeDOMParser());
        StreamReading reading(*this);
        parser->SetElementHook(&reading);
        AkXML_820::AkXInputSource source(in);
        parser->parse(source);
        return FinishStream(reading.Finish());
    } catch (...) {
        // A parse error, a defect, a refusal or a form left to the whole reading: the caller
        // reads the document whole, which reports what there is to report.
    }
    fModel.reset();
    return nullptr;
}

void SkTreePMMLTranslator::PrepareStream(DOMDocument* document, DOMElement* tree) {
    fvStreamCosts = ReadDocumentParts(document, {tree});
    fClassification = PrepareTree(tree);
    // Rule sets hand split lists from the root to its rules in reading order.
    if (fRuleSet) throw GiveUp();
    // A categorical field declared without categories learns them in reading order.
    for (const ScoreDictionary* fields : {fDictionary, static_cast<ScoreDictionary*>(fTransDictionary)}) {
        if (fields == nullptr) continue;
        for (const std::string& name : fields->GetVarNames()) {
            const ScoreDictVar* var = const_cast<ScoreDictionary*>(fields)->GetVar(name);
            if (var == nullptr || !var->IsEmptyCateValues()) continue;
            const ScoreDictVar::MeasureLevel level = var->GetMLevel();
            if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) throw GiveUp();
        }
    }
}

bool SkTreePMMLTranslator::LearnsFromTree(DOMElement* node) const {
    // An array of a set predicate teaches a field without categories the kind of its values.
    for (const DOMElement* set : TreeText::ElementsNamed(node, Tags::XML_ELE_SETPREDICATE)) {
        const std::string field = Given(set, Tags::XML_ATT_FIELD);
        const ScoreDictVar* var = fDictionary->GetVar(field);
        if (var == nullptr && fTransDictionary != nullptr) var = fTransDictionary->GetVar(field);
        if (var != nullptr && var->IsEmptyCateValues()) return true;
    }
    return false;
}

std::vector<ScorePredicate*> SkTreePMMLTranslator::TakeStreamedChildren(StreamChildren& streamed, int& biggestChild,
                                                                        std::vector<ScoreSplitVar*>& own) {
    biggestChild = streamed.biggestChild;
    own.swap(streamed.splits);
    std::vector<ScorePredicate*> predicates;
    predicates.reserve(streamed.predicates.size());
    for (std::unique_ptr<ScorePredicate>& predicate : streamed.predicates) predicates.push_back(predicate.release());
    return predicates;
}

void SkTreePMMLTranslator::AddStreamChild(DOMElement* element, size_t parentPosition, size_t position, bool hasSet,
                                          StreamChildren& siblings, std::unique_ptr<CompositeTreeNode> node,
                                          double count, double confidence) {
    if (hasSet && LearnsFromTree(element)) throw GiveUp();
    // The whole reading reads a child's predicate with its parent, before the child's own part.
    fStreamKey = PredictorKey(parentPosition, position, 0);
    const int child = static_cast<int>(siblings.nodes.size());
    siblings.predicates.push_back(
        ReadChildPredicate(element, child, 0, siblings.splits, !fClassification, siblings.biggestChild));
    siblings.nodes.push_back(std::move(node));
    if (fClassification) {
        siblings.counts.push_back(count);
        siblings.confidences.push_back(confidence);
    } else {
        siblings.countTexts.push_back(Given(element, Tags::XML_ATT_RECORDCOUNT));
    }
}

ScoreModel* SkTreePMMLTranslator::FinishStream(std::unique_ptr<TreeNode> root) {
    // Derived predictors and node numbers in the order of the whole reading.
    std::vector<std::pair<PredictorKey, ScoreDictVar*>> predictors;
    for (const auto& [var, key] : fStreamPredictors) predictors.emplace_back(key, var);
    std::sort(predictors.begin(), predictors.end());
    for (const auto& entry : predictors) fModel->AddPredictor(entry.second);
    std::sort(fvStreamNumbered.begin(), fvStreamNumbered.end());
    for (const auto& entry : fvStreamNumbered) {
        entry.second->SetNodeID(NumericValue(static_cast<double>(fNodeCount++)).GetString());
    }
    fModel->SetRoot(root.release());
    if (fHasCosts) fModel->SetMisclassificationCost(HandleMisclassificationCost(fvStreamCosts));
    return fModel.release();
}

} // namespace AkVelmoraScore_820

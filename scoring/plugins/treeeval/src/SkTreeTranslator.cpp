// The tree XML document reader: dictionary, roles, version, the tree of nodes with their
// statistics and splits.
#include "treeeval/SkTreeTranslator.h"

#include "TranslatorText.h"

#include "treeeval/CompositeTreeNode.h"
#include "treeeval/SkTreeModelTags.h"
#include "treeeval/SkTreePMMLTranslator.h"
#include "treeeval/SkTreePMMLModel.h"
#include "treeeval/TreeClsNodeStats.h"
#include "treeeval/TreeRegNodeStats.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace AkVelmoraScore_820 {

namespace Tags = SkTreeModelTags;

namespace {

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

bool Named(const DOMElement* element, const std::string& tag) {
    // A null element matches no tag, so callers can pass the result of a child or sibling lookup
    // straight in.
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

// Outside the recursive readings, so that the tag texts they make are not on their frames.
bool IsClsNode(const DOMElement* element) {
    // Inner and terminal nodes are read by the same code. The element name decides only that it is
    // a node of this kind, not whether its children are looked at.
    return Named(element, Tags::XML_ELE_CLSNODE) || Named(element, Tags::XML_ELE_CLSTERMINALNODE);
}
bool IsRegNode(const DOMElement* element) {
    return Named(element, Tags::XML_ELE_REGNODE) || Named(element, Tags::XML_ELE_REGTERMINALNODE);
}

// The first element of that name in the document, or null.
DOMElement* FirstElement(const XERCES_CPP_NAMESPACE::DOMDocument* document, const std::string& tag) {
    XERCES_CPP_NAMESPACE::DOMNodeList* list = BaseTranslator::GetElementsByTagName(document, tag);
    // An empty list and a null list both come out as null, so an optional part, such as either of
    // the two trees, is tested with one comparison.
    return list != nullptr && list->getLength() > 0 ? static_cast<DOMElement*>(list->item(0)) : nullptr;
}

// The first element of that name in the document; 260114 with the name when there is none.
DOMElement* FirstElementForced(const XERCES_CPP_NAMESPACE::DOMDocument* document, const std::string& tag) {
    DOMElement* element = FirstElement(document, tag);
    // The callers use the result without a null check, so they rely on RaiseMessage throwing
    // rather than returning.
    if (element == nullptr) RaiseMessage(VlmMessageId::kMissingNode, tag);
    return element;
}

} // namespace

// The model and the dictionary are made once, here, and ParseFromTree releases both. A translator
// therefore reads one document; a second call would find both pointers empty.
SkTreeTranslator::SkTreeTranslator() : fModel(std::make_unique<SkTreePMMLModel>()), fDictionary(std::make_unique<BaseDictionary>()) {}

// Defined here and not in the class, because deleting through the unique_ptr members needs
// SkTreePMMLModel and BaseDictionary to be complete types, as they are in this file.
SkTreeTranslator::~SkTreeTranslator() = default;

// Gives the value of the first child node only, so text that continues after a comment or a nested
// element is not joined on. A null node and an element without content both give an empty string,
// which lets callers pass an absent child element.
std::string SkTreeTranslator::TextOf(const DOMNode* node) const {
    const DOMNode* first = node != nullptr ? node->getFirstChild() : nullptr;
    return first != nullptr ? ToString(first->getNodeValue()) : std::string();
}

// The order of the steps matters: the dictionary must be in the model before the trees, because
// SplitField looks fields up there, and fTargetVar must be set before them, because
// MakeTargetValue dereferences it. The caller owns the returned model; when a step throws, fModel
// still holds it.
ScoreModel* SkTreeTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    CreateTranscoder(encoding);
    fModel->SetOldTree(true);

    DOMElement* dictionary = FirstElement(document, Tags::XML_ELE_DICTIONARY);
    if (dictionary == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_VARIABLE);
    HandleDictNodes(dictionary);
    // Taken before the release below, which leaves fDictionary empty. The model owns the
    // dictionary from then on, and this plain pointer serves only to find the target.
    BaseDictionary* data = fDictionary.get();
    fModel->SetScoreDictionary(fDictionary.release());

    // Every variable starts as a predictor, the target among them. The target role is set after
    // this loop; set before it, the loop would give the target the predictor role again.
    for (const std::string& name : fVarNames) fModel->SetVarRole(name, ScoreModel::kRolePredictor);
    DOMElement* tree = FirstElementForced(document, Tags::XML_ELE_TREE);
    const std::string target = ToString(GetAttributeForced(tree, Tags::XML_ATT_TR_TARGETNAME));
    fTargetVar = data->GetVar(target);
    if (fTargetVar == nullptr) RaiseMessage(VlmMessageId::kMissingVariable, target, Tags::XML_ELE_DICTIONARY);
    fModel->SetVarRole(target, ScoreModel::kRoleTarget);

    SetTreeVersionInfo(document);

    if (DOMElement* clsTree = FirstElement(document, Tags::XML_ELE_CLSTREE)) fRoot = BuildClsTree(clsTree);
    if (DOMElement* regTree = FirstElement(document, Tags::XML_ELE_REGTREE)) {
        // A regression tree replaces a classification tree read before it.
        delete fRoot;
        // Cleared before BuildRegTree runs, because that call may throw and the member would
        // otherwise still point at the deleted tree.
        fRoot = nullptr;
        fRoot = BuildRegTree(regTree);
    }
    // The member is emptied before the model receives the root, so that the tree is never held in
    // both places. The root may be null here: when neither tree element exists, or when the
    // builder found no node.
    TreeNode* root = fRoot;
    fRoot = nullptr;
    fModel->SetRoot(root);
    return fModel.release();
}

// Files each variable under its name and keeps the names in document order in fVarNames, from
// which ParseFromTree sets the roles. The variable stays in its unique_ptr until AddVar has
// accepted it, so an empty or repeated name raises its message without leaking it.
void SkTreeTranslator::HandleDictNodes(DOMElement* dictionary) {
    DOMNodeList* variables = GetElementsByTagName(dictionary, Tags::XML_ELE_VARIABLE);
    // The length of a list of descendants is a walk of the subtree: read it once, then the items
    // in order, which the list finds from the last one it gave.
    const XMLSize_t count = variables != nullptr ? variables->getLength() : 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        auto* element = static_cast<DOMElement*>(variables->item(i));
        std::unique_ptr<DictVar> var(SetVariable(element));
        const std::string name = var->GetName();
        // A variable the dictionary cannot file is refused, not dropped.
        if (name.empty()) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_VR_NAME, Tags::XML_ELE_VARIABLE);
        if (!fDictionary->AddVar(name, var.get())) {
            RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_DICTIONARY);
        }
        var.release();
        fVarNames.push_back(name);
    }
}

// Builds one variable, owned by the caller. The level and type come from attributes and are
// settled before the children are read, because category and missing values are made from the
// variable itself. A child element of an unknown name is refused, unlike in the tree nodes, where
// AddSplit passes over it.
DictVar* SkTreeTranslator::SetVariable(DOMElement* element) {
    auto var = std::make_unique<DictVar>(ToString(GetAttributeForced(element, Tags::XML_ATT_VR_NAME)),
                                         ScoreDictVar::kNUMERIC_VAR);
    var->SetLabel(ToString(GetAttribute(element, Tags::XML_ATT_VR_LABEL)));
    const XMLCh* level = GetAttribute(element, Tags::XML_ATT_VR_MEASUREMENT_LEVEL);
    // A level text that matches none of the three leaves the level as the constructor set it.
    if (IsEqual(level, Tags::XML_VAL_ML_CONTINUOUS)) {
        var->SetMLevel(ScoreDictVar::CONTINUOUS);
    } else if (IsEqual(level, Tags::XML_VAL_ML_NOMINAL)) {
        var->SetMLevel(ScoreDictVar::NOMINAL);
    } else if (IsEqual(level, Tags::XML_VAL_ML_ORDINAL)) {
        var->SetMLevel(ScoreDictVar::ORDINAL);
    }
    // The variable was constructed as numeric; a type text other than the numeric one turns it
    // into a string variable.
    if (!IsEqual(GetAttribute(element, Tags::XML_ATT_VR_TYPE), Tags::XML_VAL_VR_TYPE_NUMERIC)) {
        var->SetVarType(ScoreDictVar::STRING_VAR);
    }
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_FORMATSPEC)) {
            // Read in a statement of its own because C++ does not fix the order in which arguments
            // are evaluated. With both attributes malformed, the decimals are thus the ones
            // reported. The statistics below are read one by one for the same reason.
            const int decimals = VerifyInt(GetAttribute(child, Tags::XML_ATT_FS_DECIMALS));
            var->SetFormat(decimals, VerifyInt(GetAttribute(child, Tags::XML_ATT_FS_WIDTH)));
        } else if (Named(child, Tags::XML_ELE_VARSTATS)) {
            const double minimum = VerifyDouble(GetAttribute(child, Tags::XML_ATT_VS_MINIMUM));
            const double maximum = VerifyDouble(GetAttribute(child, Tags::XML_ATT_VS_MAXIMUM));
            const double mean = VerifyDouble(GetAttribute(child, Tags::XML_ATT_VS_MEAN));
            var->SetVarStats(new VarStats(minimum, maximum, mean, VerifyDouble(GetAttribute(child, Tags::XML_ATT_VS_STDDEV))));
        } else if (Named(child, Tags::XML_ELE_CATEGORIES)) {
            auto labels = std::make_unique<ValueLabelSet>();
            for (DOMElement* category = GetFirstChildElt(child); category != nullptr; category = GetNextSiblingElt(category)) {
                // Position, not name, tells the parts apart: the first child element holds the
                // value, the second its label. Without a second element the value's text serves as
                // label, so a lone value 3 is labelled "3", while 3 followed by Low is labelled
                // "Low".
                DOMElement* valueElement = GetFirstChildElt(category);
                DOMElement* labelElement = GetNextSiblingElt(valueElement);
                const std::string value = TextOf(valueElement);
                auto label = std::make_unique<ValueLbl>();
                std::unique_ptr<ScoreValue> categoryValue(CarefullyMakeVarValue(var.get(), value));
                // A category without text keeps no value: the label does not take it.
                if (label->SetValueLabel(categoryValue.get(), labelElement != nullptr ? TextOf(labelElement) : value)) {
                    categoryValue.release();
                }
                labels->Add(label.release());
            }
            var->SetValueLabels(labels.release());
        } else if (Named(child, Tags::XML_ELE_MISSINGVALUES)) {
            auto missing = std::make_unique<MissingValueSet>();
            for (DOMElement* entry = GetFirstChildElt(child); entry != nullptr; entry = GetNextSiblingElt(entry)) {
                std::unique_ptr<Range> range;
                if (Named(entry, Tags::XML_ELE_CATEGORY)) {
                    // A single missing value is held as a Range made from one value, so the set
                    // keeps points and intervals in the same form.
                    range = std::make_unique<Range>(CarefullyMakeVarValue(var.get(), TextOf(GetFirstChildElt(entry))));
                } else if (Named(entry, Tags::XML_ELE_RANGE)) {
                    DOMElement* low = GetFirstChildElt(entry);
                    DOMElement* high = GetNextSiblingElt(low);
                    // The bound's text sits one level further down, in the first child element of
                    // the low or high element. The low value is held by a unique_ptr because
                    // making the high value may throw. Both ends are closed: a range from 90 to 99
                    // counts 90 and 99 themselves as missing.
                    std::unique_ptr<ScoreValue> lowValue(CarefullyMakeVarValue(var.get(), TextOf(GetFirstChildElt(low))));
                    ScoreValue* highValue = CarefullyMakeVarValue(var.get(), TextOf(GetFirstChildElt(high)));
                    range = std::make_unique<Range>(lowValue.release(), highValue, true, true);
                }
                // A missing value given twice is held once; the set does not take the second.
                if (range != nullptr && missing->Add(range.get())) range.release();
            }
            var->SetMissingValues(missing.release());
        } else {
            RaiseMessage(VlmMessageId::kInvalidNodeIn, ToString(child->getTagName()), Tags::XML_ELE_VARIABLE);
        }
    }
    return var.release();
}

// Joins the two attribute texts without a separator: major 3 and minor 1 give "31", not "3.1".
void SkTreeTranslator::SetTreeVersionInfo(DOMDocument* document) {
    DOMElement* version = FirstElementForced(document, Tags::XML_ELE_VERSIONINFO);
    const std::string major = ToString(GetAttributeForced(version, Tags::XML_ATT_VI_MAJOR));
    fModel->SetVersionInfo(new VersionInfo(major + ToString(GetAttributeForced(version, Tags::XML_ATT_VI_MINOR))));
}

// Walks all child elements and passes over those that are not nodes. Each further node replaces,
// and so deletes, the tree read before it. The result is null when there is no node, and belongs
// to the caller.
TreeNode* SkTreeTranslator::BuildClsTree(DOMElement* tree) {
    std::unique_ptr<CompositeTreeNode> root;
    for (DOMElement* child = GetFirstChildElt(tree); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_CLSNODE) || Named(child, Tags::XML_ELE_CLSTERMINALNODE)) {
            root.reset(InsertClsTreeNode(child, nullptr)); // the node read last is the root
        }
    }
    return root.release();
}

// Unlike the classification reading, this looks at the first child element only. No child element
// at all raises a message; a first element that is not a regression node gives a null root, and
// the elements after it are not read.
TreeNode* SkTreeTranslator::BuildRegTree(DOMElement* tree) {
    DOMElement* first = GetFirstChildElt(tree);
    if (first == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_REGNODE);
    if (!Named(first, Tags::XML_ELE_REGNODE) && !Named(first, Tags::XML_ELE_REGTERMINALNODE)) return nullptr;
    return InsertRegTreeNode(first, nullptr);
}

// Makes a value of the target's own type, owned by the caller: for a string target the text 1
// stays the string "1", for a numeric target it becomes the number 1, and text that is no number
// is refused.
ScoreValue* SkTreeTranslator::MakeTargetValue(const std::string& text) const {
    if (fTargetVar->GetVarType() != ScoreDictVar::kNUMERIC_VAR) return new StringValue(text);
    return new NumericValue(VerifyDouble(text));
}

// Reads all of a node except its child nodes: AddSplit ignores those elements, and
// InsertClsTreeNode walks the same children again to read them. The pointer handed out in statsOut
// is borrowed; the statistics belong to the returned node.
CompositeTreeNode* SkTreeTranslator::BeginClsNode(DOMElement* element, TreeClsNodeStats*& statsOut) {
    // The node owns its statistics and splits from the start, and its parent owns the node
    // once it is added, so a failure part way leaves nothing behind.
    auto node = std::make_unique<CompositeTreeNode>(true);
    auto* stats = new TreeClsNodeStats();
    node->SetNodeStats(stats);
    const std::string biggest = ToString(GetAttribute(element, Tags::XML_ATT_CN_BIGGESTCHILD));
    // An empty text is treated like an absent attribute: the statistics keep the value they were
    // constructed with. The same holds for the other optional attributes here and in BeginRegNode.
    if (!biggest.empty()) stats->SetBiggestChild(VerifyInt(biggest));
    const std::string id = ToString(GetAttribute(element, Tags::XML_ATT_CN_NODEID));
    if (!id.empty()) stats->SetNodeID(id);
    const std::string count = ToString(GetAttribute(element, Tags::XML_ATT_RN_COUNT));
    if (!count.empty()) stats->SetTotalRecord(static_cast<double>(VerifyInt(count)));
    std::vector<ScoreSplitVar*> splits;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_VALUE)) {
            stats->SetPrediction(MakeTargetValue(TextOf(child)));
        } else if (Named(child, Tags::XML_ELE_VALUEPERCENTAGE)) {
            SetNodeValuePercent(stats, child);
        } else {
            AddSplit(node.get(), splits, child);
        }
    }
    statsOut = stats;
    return node.release();
}

// The regression counterpart of BeginClsNode. Prediction and count are demanded of each node;
// deviation, biggest child and node id are optional. The count is read as a double here, where a
// classification node reads a whole number.
CompositeTreeNode* SkTreeTranslator::BeginRegNode(DOMElement* element) {
    auto node = std::make_unique<CompositeTreeNode>(true);
    auto* stats = new TreeRegNodeStats();
    node->SetNodeStats(stats);
    stats->SetPrediction(new NumericValue(VerifyDouble(GetAttributeForced(element, Tags::XML_ATT_RN_PREDICTION))));
    const std::string deviation = ToString(GetAttribute(element, Tags::XML_ATT_RN_DEVIATION));
    if (!deviation.empty()) stats->SetStdDev(VerifyDouble(deviation));
    stats->SetCount(VerifyDouble(GetAttributeForced(element, Tags::XML_ATT_RN_COUNT)));
    const std::string biggest = ToString(GetAttribute(element, Tags::XML_ATT_RN_BIGGESTCHILD));
    if (!biggest.empty()) stats->SetBiggestChild(VerifyInt(biggest));
    const std::string id = ToString(GetAttribute(element, Tags::XML_ATT_RN_NODEID));
    if (!id.empty()) stats->SetNodeID(id);
    std::vector<ScoreSplitVar*> splits;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        AddSplit(node.get(), splits, child);
    }
    return node.release();
}

// Kept out of the recursive methods, so that the string made for the message takes no room in the
// frame of each level.
void SkTreeTranslator::RaiseTooDeep(const DOMElement* element) const {
    RaiseMessage(VlmMessageId::kErrorInProcess, ToString(element->getTagName()));
}

// Recursive, once per level of nodes: the work of each node is done by BeginClsNode, so that
// the frame kept per level is small; nesting deeper than the PMML reader's bound is refused.
CompositeTreeNode* SkTreeTranslator::InsertClsTreeNode(DOMElement* element, TreeNode* parent) {
    const TreeText::DepthLevel level(fNodeDepth);
    // Checked after the level is counted and before anything of the node is read. The comparison
    // is strict: a node at exactly kMaxNodeDepth is accepted, the next one below it is refused.
    if (fNodeDepth > SkTreePMMLTranslator::kMaxNodeDepth) RaiseTooDeep(element);
    TreeClsNodeStats* stats = nullptr;
    std::unique_ptr<CompositeTreeNode> node(BeginClsNode(element, stats));
    CompositeTreeNode* added = node.get();
    // The node joins its parent before its own children are read. Only the outermost call, with a
    // null parent, keeps its node in the unique_ptr to the end, so an exception at any depth frees
    // the whole tree through the root. The plain pointer added stays usable after the release.
    if (parent != nullptr) parent->Add(node.release());
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (IsClsNode(child)) InsertClsTreeNode(child, added);
    }
    // Works on the statistics filled by BeginClsNode, once all the nodes below have been read. The
    // pointer is still good because the node is owned by its parent or by the local unique_ptr.
    stats->ComputeConfidence();
    // Ownership depends on the parent: the root passes to the caller, while a child is already
    // owned by its parent and the pointer is only borrowed. The recursive call above therefore
    // ignores the result.
    return parent != nullptr ? added : node.release();
}

// Works like InsertClsTreeNode, with the same depth bound and ownership, but has no step after the
// children, so BeginRegNode need not hand the statistics out.
CompositeTreeNode* SkTreeTranslator::InsertRegTreeNode(DOMElement* element, TreeNode* parent) {
    const TreeText::DepthLevel level(fNodeDepth);
    if (fNodeDepth > SkTreePMMLTranslator::kMaxNodeDepth) RaiseTooDeep(element);
    std::unique_ptr<CompositeTreeNode> node(BeginRegNode(element));
    CompositeTreeNode* added = node.get();
    if (parent != nullptr) parent->Add(node.release());
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (IsRegNode(child)) InsertRegTreeNode(child, added);
    }
    return parent != nullptr ? added : node.release();
}

void SkTreeTranslator::SetNodeValuePercent(TreeClsNodeStats* stats, DOMElement* element) {
    constexpr double kPercent = 100.0;
    // Percentages are stored as fractions: 25 becomes 0.25. The number is read before the value is
    // made, so a malformed percentage cannot leave an unowned value behind.
    const double percent = VerifyDouble(GetAttributeForced(element, Tags::XML_ATT_VP_PERCENT)) / kPercent;
    stats->AddValuePercent(MakeTargetValue(TextOf(GetFirstChildElt(element))), percent);
}

void SkTreeTranslator::AddSplit(CompositeTreeNode* node, std::vector<ScoreSplitVar*>& splits, DOMElement* element) {
    ScoreSplitVar* split = nullptr;
    if (Named(element, Tags::XML_ELE_DISCRETESPLIT)) {
        split = SetNodeDiscreteSplit(element);
    } else if (Named(element, Tags::XML_ELE_SCALESPLIT)) {
        split = SetNodeScaleSplit(element);
    } else {
        // Reached for child nodes and any other element that is no split; the node's split list
        // stays as it is.
        return;
    }
    splits.push_back(split);
    // The list grows over the calls for one node and is handed over whole each time: after splits
    // A and B the node has been given first A, then A and B. Each split thus reaches the node
    // before the next is read and may fail.
    node->SetSplitVar(splits);
}

const ScoreDictVar* SkTreeTranslator::SplitField(DOMElement* element, const std::string& nameAttribute) const {
    const std::string name = ToString(GetAttributeForced(element, nameAttribute));
    // Looked up through the model, since fDictionary was released to it before the trees are read.
    const ScoreDictVar* field = fModel->GetDictionary()->GetVar(name);
    if (field == nullptr) RaiseMessage(VlmMessageId::kMissingVariable, name, Tags::XML_ELE_DICTIONARY);
    return field;
}

// The branch of a value is the place of its group among the child elements, counted from 0. With
// the groups a, b and then c, the values a and b map to 0 and c maps to 1. A group without values
// still uses up its position.
ScoreSplitVar* SkTreeTranslator::SetNodeDiscreteSplit(DOMElement* element) {
    const ScoreDictVar* field = SplitField(element, Tags::XML_ATT_DS_VARNAME);
    auto split = std::make_unique<DiscreteSplit>(field);
    split->SetMissvalMap(VerifyInt(GetAttributeForced(element, Tags::XML_ATT_DS_MISSINGVALUEMAPPING)));
    const bool text = field->GetVarType() == ScoreDictVar::STRING_VAR;
    int position = 0;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child), ++position) {
        if (!Named(child, Tags::XML_ELE_MAPPEDDISCRETEVALUES)) {
            RaiseMessage(VlmMessageId::kInvalidNodeExpect, ToString(child->getTagName()), Tags::XML_ELE_MAPPEDDISCRETEVALUES,
                         Tags::XML_ELE_DISCRETESPLIT);
        }
        for (DOMElement* value = GetFirstChildElt(child); value != nullptr; value = GetNextSiblingElt(value)) {
            const std::string valueText = TextOf(value);
            split->PutSplit(text ? static_cast<ScoreValue*>(new StringValue(valueText))
                                 : new NumericValue(VerifyDouble(valueText)),
                            position);
        }
    }
    return split.release();
}

// Unlike in the discrete split, the branch of each interval comes from an attribute, not from the
// element order. Cut points 10 and 20 mapped to 0 and 1, with top mapping 2, give: up to and
// including 10 to 0, above 10 up to 20 to 1, above 20 to 2.
ScoreSplitVar* SkTreeTranslator::SetNodeScaleSplit(DOMElement* element) {
    const ScoreDictVar* field = SplitField(element, Tags::XML_ATT_SS_VARNAME);
    auto split = std::make_unique<ScaleSplit>(field);
    split->SetMissvalMap(VerifyInt(GetAttributeForced(element, Tags::XML_ATT_SS_MISSINGVALUEMAPPING)));
    const int top = VerifyInt(GetAttributeForced(element, Tags::XML_ATT_SS_TOPINTERVALMAPPING));
    const double infinity = NumericValue::GetInfinity();
    // Intervals open below and closed at their cut point, in ascending order; the last cut
    // point opens the top interval.
    double lower = -infinity;
    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_MAPPEDORDINALVALUE)) {
            RaiseMessage(VlmMessageId::kInvalidNodeExpect, ToString(child->getTagName()), Tags::XML_ELE_MAPPEDORDINALVALUE,
                         Tags::XML_ELE_SCALESPLIT);
        }
        const double cut = VerifyDouble(TextOf(GetFirstChildElt(child)));
        // Both readings may throw: they come before the range is made.
        const int position = VerifyInt(GetAttributeForced(child, Tags::XML_ATT_MOV_MAPPEDCHILDPOSITION));
        split->PutSplit(new Range(lower, cut, false, true), position);
        // The next interval starts where this one ends and leaves the cut point out, so a value
        // equal to a cut belongs to the lower interval alone. This holds only when the cut points
        // stand in ascending order in the document.
        lower = cut;
    }
    // Without any cut point, lower is still minus infinity, and this one interval sends every
    // number to the top mapping.
    split->PutSplit(new Range(lower, infinity, false, false), top);
    return split.release();
}

} // namespace AkVelmoraScore_820

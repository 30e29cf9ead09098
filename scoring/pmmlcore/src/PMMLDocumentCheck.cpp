// The checks every PMML model document passes before a plug-in reads it, so that one defect is
// refused with one message whichever plug-in serves the document: model elements without their
// function, fields without names or with a name twice, derived fields that reference undeclared fields or themselves
// (directly or around a cycle), mining fields that name no declared field, arrays whose
// count cannot be right, and fields computed by a user-defined function. The walks are
// iterative, so a deep document cannot exhaust the stack.
#include "pmmlcore/PMMLDocumentCheck.h"

#include "pmmlcore/BaseTranslator.h"

#include "pmmlcore/MiningFieldUsage.h"

#include "pmmlcore/PMMLModelElements.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// The elements of a derived field's expression that name a field, with the attribute that does.
const struct {
    const char* element;
    const char* attribute;
} kFieldReferences[] = {
    {"FieldRef", "field"},       {"NormContinuous", "field"},  {"NormDiscrete", "field"},
    {"Discretize", "field"},     {"FieldColumnPair", "field"}, {"Aggregate", "field"},
    {"Aggregate", "groupField"}, {"Lag", "field"},             {"TextIndex", "textField"},
};

using Names = std::unordered_set<std::string>;

// Compared in place: the check visits every element of a document, so it makes no copy of a name.
bool Is(const DOMElement* element, const char* name) { return AkXML_820::XStrEqualsUTF8Str(element->getTagName(), name); }

const XMLCh kFunctionName[] = u"functionName";

std::string Attribute(const DOMElement* element, const char* name) {
    return AkXML_820::ToUTF8(BaseTranslator::GetAttribute(element, name));
}

const DOMElement* FirstChildElement(const DOMNode* node) {
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE) return static_cast<const DOMElement*>(child);
    }
    return nullptr;
}

const DOMElement* NextSiblingElement(const DOMNode* node) {
    for (const DOMNode* next = node->getNextSibling(); next != nullptr; next = next->getNextSibling()) {
        if (next->getNodeType() == DOMNode::ELEMENT_NODE) return static_cast<const DOMElement*>(next);
    }
    return nullptr;
}

// The elements of the subtree of `top` in document order, children first, from `first` (top
// itself or a child of it). The walk keeps its way down from the top instead of asking an
// element for its parent, which the library answers through a dynamic cast.
class ElementWalk {
public:
    ElementWalk(const DOMElement* top, const DOMElement* first) : fpTop(top), fpAt(first) {}

    const DOMElement* At() const { return fpAt; }

    void Next() {
        if (const DOMElement* child = FirstChildElement(fpAt)) {
            fvAncestors.push_back(fpAt);
            fpAt = child;
            return;
        }
        for (const DOMElement* element = fpAt; element != fpTop;) {
            if (const DOMElement* next = NextSiblingElement(element)) {
                fpAt = next;
                return;
            }
            if (fvAncestors.empty()) break;
            element = fvAncestors.back();
            fvAncestors.pop_back();
        }
        fpAt = nullptr;
    }

private:
    const DOMElement* fpTop;
    const DOMElement* fpAt;
    std::vector<const DOMElement*> fvAncestors;
};

bool IsXMLBlank(XMLCh c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A name attribute that must be present and hold more than blanks: a name of white space only
// names no field any reference could mean. False without one.
bool HasRequiredName(const DOMElement* element, std::string& out) {
    const XMLCh* name = BaseTranslator::GetAttribute(element, Tags::XML_ATT_NAME);
    if (BaseTranslator::IsBlank(name)) return false;
    out = AkXML_820::ToUTF8(name);
    return true;
}

std::string RequiredName(const DOMElement* element, const char* elementName) {
    std::string name;
    if (!HasRequiredName(element, name)) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_NAME, elementName);
    return name;
}

// The most entries an array's text can hold: its runs of non-blank characters, and one more
// per double quote (adjacent quoted entries share a run).
size_t MostEntries(const DOMElement* array) {
    size_t most = 0;
    bool inRun = false;
    for (const DOMNode* child = array->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const DOMNode::NodeType kind = child->getNodeType();
        if (kind != DOMNode::TEXT_NODE && kind != DOMNode::CDATA_SECTION_NODE) {
            inRun = false;
            continue;
        }
        for (const XMLCh* p = child->getNodeValue(); p != nullptr && *p != 0; ++p) {
            const bool blank = IsXMLBlank(*p);
            if (*p == u'"') ++most;
            if (!blank && !inRun) ++most;
            inRun = !blank;
        }
        inRun = false;
    }
    return most;
}

// An Array's "n", when given, is an integer from 0 to the entries its text can hold.
void CheckArrayCount(const DOMElement* array) {
    const XMLCh* n = BaseTranslator::GetAttribute(array, Tags::XML_ATT_ARRAY_N);
    if (IsEmpty(n)) return;
    const int count = BaseTranslator::VerifyInt(n);
    if (count < 0) RaiseMessage(VlmMessageId::kNegativeValue, std::to_string(count), Tags::XML_ATT_ARRAY_N);
    const size_t most = MostEntries(array);
    if (static_cast<size_t>(count) > most) {
        RaiseMessage(VlmMessageId::kArraySizeMismatch, std::to_string(count), Tags::XML_ATT_ARRAY_N,
                     std::to_string(most));
    }
}

// The fields a derived field's expression references, in document order.
std::vector<std::string> References(const DOMElement* derived) {
    std::vector<std::string> names;
    for (ElementWalk walk(derived, FirstChildElement(derived)); walk.At() != nullptr; walk.Next()) {
        const DOMElement* e = walk.At();
        for (const auto& reference : kFieldReferences) {
            if (!Is(e, reference.element)) continue;
            const XMLCh* name = BaseTranslator::GetAttribute(e, reference.attribute);
            if (!IsEmpty(name)) names.push_back(AkXML_820::ToUTF8(name));
        }
    }
    return names;
}

// What the check needs of one block of derived fields (a TransformationDictionary or one
// LocalTransformations): its fields' names and the fields each one references.
struct DerivedBlock {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> references;
};

DerivedBlock ReadDerivedBlock(const DOMElement* block) {
    DerivedBlock read;
    for (const DOMElement* e = FirstChildElement(block); e != nullptr; e = NextSiblingElement(e)) {
        if (!Is(e, Tags::XML_ELE_DERIVEDFIELD)) continue;
        // A field without a name is the readers' refusal; here it only has its references checked.
        read.fields.push_back(Attribute(e, Tags::XML_ATT_NAME));
        read.references.push_back(References(e));
    }
    return read;
}

// Every reference of a block names a declared field or a field of the block, and no field
// depends on itself directly or through other fields of the block.
void CheckDerivedBlock(const DerivedBlock& block, const char* blockName, const Names& declared) {
    const std::vector<std::string>& fields = block.fields;
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].empty()) index.emplace(fields[i], i);
    }
    // Dependencies within the block; fields that are ready once their dependencies are.
    std::vector<size_t> waiting(fields.size(), 0);
    std::vector<std::vector<size_t>> dependents(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        for (const std::string& name : block.references[i]) {
            const auto found = index.find(name);
            if (found == index.end()) {
                if (declared.count(name) == 0) {
                    RaiseMessage(VlmMessageId::kMissingVariableInEither, name, Tags::XML_ELE_DATADICTIONARY,
                                 Tags::XML_ELE_TRANSFORMATION);
                }
                continue;
            }
            ++waiting[i];
            dependents[found->second].push_back(i);
        }
    }
    std::vector<size_t> ready;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (waiting[i] == 0) ready.push_back(i);
    }
    size_t resolved = 0;
    while (!ready.empty()) {
        const size_t field = ready.back();
        ready.pop_back();
        ++resolved;
        for (size_t dependent : dependents[field]) {
            if (--waiting[dependent] == 0) ready.push_back(dependent);
        }
    }
    if (resolved == fields.size()) return;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (waiting[i] > 0) RaiseMessage(VlmMessageId::kIncorrectDefinitionIn, fields[i], blockName);
    }
}

// An Apply's function is evaluated by the readers unless the Apply is part of a
// DefineFunction's own expression, or is the combination rule of the older ensemble form (the
// Apply of a Regression member of a MiningModel, whose function names the rule and, for the
// weighted rules, the DefineFunction holding the weights). The model element the Apply belongs
// to is the nearest PMML model element around it; empty for the TransformationDictionary.
bool IsEvaluatedApply(const DOMElement* apply, std::string& model) {
    model.clear();
    for (const DOMNode* node = apply->getParentNode(); node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE;
         node = node->getParentNode()) {
        const auto* element = static_cast<const DOMElement*>(node);
        if (Is(element, "DefineFunction")) return false;
        const DOMNode* parent = element->getParentNode();
        if (Is(element, "Regression") && parent != nullptr && parent->getNodeType() == DOMNode::ELEMENT_NODE &&
            Is(static_cast<const DOMElement*>(parent), "MiningModel")) {
            return false;
        }
        if (model.empty()) {
            const std::string name = AkXML_820::ToUTF8(element->getTagName());
            if (IsPMMLModelElement(name)) model = name;
        }
    }
    return true;
}

} // namespace

// What the walk of the document collects for the checks that need every field of the
// document, and the checks of one element that need nothing else.
struct PMMLDocumentStreamCheck::Fields {
    Names dataFields;
    Names everyField;  // data, derived and output fields anywhere in the document
    bool transformationsSeen = false;
    DerivedBlock transformations;
    std::vector<DerivedBlock> localBlocks;
    // The mining schemas' fields: the name, or empty for a field without one.
    std::vector<std::pair<bool, std::string>> miningFields;
    // The functions the DefineFunction elements define, and the first Apply outside them that
    // applies one: its function and the model element it belongs to (the first model of the
    // document for the TransformationDictionary).
    Names definedFunctions;
    std::string firstModel;
    std::string appliedDefined;
    std::string appliedDefinedModel;

    // Everything of one element but the count of an Array and the derived-field blocks, which
    // need the element's content.
    void Visit(const DOMElement* e) {
        if (Is(e, "DefineFunction")) {
            definedFunctions.insert(Attribute(e, Tags::XML_ATT_NAME));
        } else if (Is(e, "Apply")) {
            // Only a document that defines functions has an Apply to look at.
            if (!definedFunctions.empty() && appliedDefined.empty()) {
                const std::string function = Attribute(e, "function");
                std::string model;
                if (definedFunctions.count(function) != 0 && IsEvaluatedApply(e, model)) {
                    appliedDefined = function;
                    appliedDefinedModel = model;
                }
            }
            return;
        }
        if (Is(e, Tags::XML_ELE_DATAFIELD)) {
            const std::string name = RequiredName(e, Tags::XML_ELE_DATAFIELD);
            // The message the dictionary reader gives, for the plug-ins that read no dictionary.
            if (!dataFields.insert(name).second) {
                RaiseMessage(VlmMessageId::kDuplicateVariable, name, Tags::XML_ELE_DATADICTIONARY);
            }
            everyField.insert(name);
        } else if (Is(e, Tags::XML_ELE_DERIVEDFIELD) || Is(e, "OutputField")) {
            everyField.insert(Attribute(e, Tags::XML_ATT_NAME));
        } else if (Is(e, Tags::XML_ELE_MININGFIELD)) {
            // Only a mining schema's fields: vendor extensions may list fields of their own.
            const DOMNode* parent = e->getParentNode();
            if (parent != nullptr && parent->getNodeType() == DOMNode::ELEMENT_NODE &&
                Is(static_cast<const DOMElement*>(parent), "MiningSchema")) {
                std::string name;
                const bool named = HasRequiredName(e, name);
                miningFields.emplace_back(named, name);
            }
        } else if (IsPMMLModelElement(e->getTagName())) {
            // Each model element of the schema requires "functionName".
            const std::string name = AkXML_820::ToUTF8(e->getTagName());
            const XMLCh* function = e->getAttribute(kFunctionName);
            if (BaseTranslator::IsBlank(function))
                RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_FUNCTIONNAME, name.c_str());
            // A function PMML does not have is no model's: a plug-in that took it for its own
            // would score another model than the one written.
            if (!IsPMMLMiningFunction(function))
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, AkXML_820::ToUTF8(function), Tags::XML_ATT_FUNCTIONNAME,
                             name);
            // The outermost model comes first in document order.
            if (firstModel.empty()) firstModel = name;
        }
    }

    // The blocks once their content is read: when a parse reports their end, or at once in a
    // whole document.
    void BlockEnded(const DOMElement* e, const DOMElement* root) {
        if (Is(e, Tags::XML_ELE_LOCALTRANSFORMATIONS)) {
            localBlocks.push_back(ReadDerivedBlock(e));
        } else if (Is(e, Tags::XML_ELE_TRANSFORMATION) && !transformationsSeen && e->getParentNode() == root) {
            transformationsSeen = true;
            transformations = ReadDerivedBlock(e);
        }
    }

    // The checks that need every field: the transformation dictionary sees the data fields and
    // its own fields; local transformations also see the fields of every other block and the
    // outputs of other models (the segments of an ensemble chain).
    void CheckCollected() const {
        // No reader evaluates a user-defined function: a field computed by one would be left
        // out and blamed where it is used. The refusal names the function and the element.
        if (!appliedDefined.empty()) {
            VlmException error(&gErrorFormater);
            error.PutErrorMessage(VlmMessageId::kUnsupportedValue, appliedDefined, std::string("function"));
            error.PutErrorMessage(VlmMessageId::kUnsupportedElementInModel, std::string("DefineFunction"),
                                  appliedDefinedModel.empty() ? firstModel : appliedDefinedModel);
            throw error;
        }
        if (transformationsSeen) CheckDerivedBlock(transformations, Tags::XML_ELE_TRANSFORMATION, dataFields);
        for (const DerivedBlock& block : localBlocks) CheckDerivedBlock(block, Tags::XML_ELE_LOCALTRANSFORMATIONS, everyField);
        for (const auto& [named, name] : miningFields) {
            if (!named) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_NAME, Tags::XML_ELE_MININGFIELD);
            if (everyField.count(name) == 0) RaiseMessage(VlmMessageId::kMissingVariable, name, Tags::XML_ELE_DATADICTIONARY);
        }
    }
};

PMMLDocumentStreamCheck::PMMLDocumentStreamCheck() : fpFields(std::make_unique<Fields>()) {}

PMMLDocumentStreamCheck::~PMMLDocumentStreamCheck() = default;

void PMMLDocumentStreamCheck::ElementStarted(const DOMElement* element) {
    if (fpRoot == nullptr) {
        fpRoot = element;
        fVersion = AkXML_820::ToUTF8(BaseTranslator::GetAttribute(element, PMMLModelTags::XML_ATT_VERSION));
    }
    if (Is(element, Tags::XML_ELE_MININGFIELD)) {
        CheckUsageType(Attribute(element, Tags::XML_ATT_MININGFIELD_USAGETYPE), fVersion);
    }
    if (!Is(element, Tags::XML_ELE_ARRAY)) fpFields->Visit(element);
}

void PMMLDocumentStreamCheck::ElementEnded(const DOMElement* element) {
    if (Is(element, Tags::XML_ELE_ARRAY)) {
        CheckArrayCount(element);
    } else {
        fpFields->BlockEnded(element, fpRoot);
    }
}

void PMMLDocumentStreamCheck::CheckCollected() const { fpFields->CheckCollected(); }

void CheckPMMLDocument(const DOMElement* root) {
    // Without a data dictionary there is nothing to check against: the readers refuse the
    // document for its missing dictionary.
    if (root == nullptr || BaseTranslator::GetChildByTag(const_cast<DOMElement*>(root), Tags::XML_ELE_DATADICTIONARY) == nullptr) {
        return;
    }
    PMMLDocumentStreamCheck::Fields fields;
    for (ElementWalk walk(root, root); walk.At() != nullptr; walk.Next()) {
        const DOMElement* e = walk.At();
        if (Is(e, Tags::XML_ELE_ARRAY)) {
            CheckArrayCount(e);
        } else {
            fields.Visit(e);
            fields.BlockEnded(e, root);
        }
    }
    fields.CheckCollected();
}

} // namespace AkVelmoraScore_820

// The predicate readers of the PMML translator base: SimplePredicate, SimpleSetPredicate and
// CompoundPredicate (with True and False members) into the data model's predicates, each simple
// or set predicate bound to the split its field's level and storage call for.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/TruePredicate.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;

// The measurement levels a set predicate can test, as its refusal names them.
constexpr const char* kSetPredicateLevels = "categorical, ordinal";

// The node as an element; 260114 naming the expected element for a null node or another kind.
const DOMElement* ElementForced(const DOMNode* node, const char* tag) {
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) RaiseMessage(VlmMessageId::kMissingNode, tag);
    return static_cast<const DOMElement*>(node);
}

bool IsElementNamed(const DOMNode* node, const char* tag) {
    return node->getNodeType() == DOMNode::ELEMENT_NODE && BaseTranslator::IsEqual(node->getNodeName(), tag);
}

// Counts one level of CompoundPredicate nesting for as long as that level is being read, also
// when a failure leaves it.
class CompoundLevel {
public:
    explicit CompoundLevel(int& depth) : fDepth(depth) {
        // The same limit as the Apply reader's: deep enough for any real rule, shallow enough
        // that a hostile document cannot exhaust the stack of the reader or of the evaluation.
        if (fDepth >= PMMLTranslator::kMaxApplyDepth) {
            RaiseMessage(VlmMessageId::kErrorInProcess, Tags::XML_ELE_COMPOUNDPREDICATE);
        }
        ++fDepth;
    }
    ~CompoundLevel() { --fDepth; }
    CompoundLevel(const CompoundLevel&) = delete;
    CompoundLevel& operator=(const CompoundLevel&) = delete;

private:
    int& fDepth;
};

} // namespace

SimplePredicate* PMMLTranslator::ParsePredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                                ScoreDictionary* derivedDict, bool ordinalAsScale) {
    const DOMElement* element = ElementForced(node, Tags::XML_ELE_PREDICATE);
    const std::string name = ToString(GetAttributeForced(element, Tags::XML_ATT_FIELD));
    ScoreDictVar* field = TranslatorReading::FindFieldForced(dataDict, derivedDict, name);

    // Categories are matched one by one; only a numeric ordinal field read as a scale, a
    // continuous one or one of date-time storage is compared by ranges.
    const ScoreDictVar::MeasureLevel level = field->GetMLevel();
    const ScoreDictVar::VariableType storage = field->GetVarType();
    const bool discrete = level == ScoreDictVar::NOMINAL ||
                          (level == ScoreDictVar::ORDINAL &&
                           (storage == ScoreDictVar::STRING_VAR ||
                            (storage == ScoreDictVar::kNUMERIC_VAR && !ordinalAsScale)));
    std::string op;
    std::string value;
    bool valueIsMissing = false;
    std::unique_ptr<ScoreSplitVar> split;
    if (discrete) {
        split.reset(HandleNodeDiscreteSplit(element, field, op, valueIsMissing, value));
    } else {
        split.reset(HandleNodeScaleSplit(element, field, op, valueIsMissing, value));
    }
    auto predicate = std::make_unique<SimplePredicate>(split.release());
    // A missing-value test, or an empty value standing for one, carries no constant: encoding
    // its empty text would make the empty text a category of the field, and a blank value would
    // then no longer count as missing.
    if (!valueIsMissing && op != Tags::XML_VAL_OPERATOR_ISNOTMISSING) predicate->SetPredicateValue(value);
    predicate->SetValueToMissing(valueIsMissing);
    predicate->SetPredicateOperator(op);
    return predicate.release();
}

SetPredicate* PMMLTranslator::ParseSetPredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                                ScoreDictionary* derivedDict) {
    const DOMElement* element = ElementForced(node, Tags::XML_ELE_SETPREDICATE);
    const std::string name = ToString(GetAttributeForced(element, Tags::XML_ATT_FIELD));
    ScoreDictVar* field = TranslatorReading::FindFieldForced(dataDict, derivedDict, name);
    const ScoreDictVar::MeasureLevel level = field->GetMLevel();
    if (level != ScoreDictVar::NOMINAL && level != ScoreDictVar::ORDINAL) return nullptr;

    std::string op;
    std::vector<double> arrayData;
    std::unique_ptr<ScoreSplitVar> split(HandleArrayDiscreteSplit(element, field, op, arrayData));
    auto predicate = std::make_unique<SetPredicate>(split.release());
    predicate->SetArrayData(arrayData);
    predicate->SetPredicateOperator(op);
    return predicate.release();
}

ScorePredicate* PMMLTranslator::ParseCompoundPredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                                       ScoreDictionary* derivedDict, bool ordinalAsScale) {
    const CompoundLevel level(fCompoundDepth);
    const DOMElement* element = ElementForced(node, Tags::XML_ELE_COMPOUNDPREDICATE);
    const XMLCh* xOp = GetAttribute(element, Tags::XML_ATT_BOOLEANOPERATOR);
    ScorePredicate::CompoundBoolOperator op = ScorePredicate::kAnd;
    if (IsEqual(xOp, Tags::XML_VAL_AND)) {
        op = ScorePredicate::kAnd;
    } else if (IsEqual(xOp, Tags::XML_VAL_OR)) {
        op = ScorePredicate::kOr;
    } else if (IsEqual(xOp, Tags::XML_VAL_XOR)) {
        op = ScorePredicate::kXor;
    } else if (IsEqual(xOp, Tags::XML_VAL_SURROGATE)) {
        op = ScorePredicate::kSurrogate;
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, ToString(xOp), Tags::XML_ATT_BOOLEANOPERATOR,
                     Tags::XML_ELE_COMPOUNDPREDICATE);
    }

    std::vector<std::unique_ptr<ScorePredicate>> members;
    bool sawTrue = false;
    bool sawFalse = false;
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (IsElementNamed(child, Tags::XML_ELE_PREDICATE)) {
            members.emplace_back(ParsePredicate(child, dataDict, derivedDict, ordinalAsScale));
        } else if (IsElementNamed(child, Tags::XML_ELE_COMPOUNDPREDICATE)) {
            std::unique_ptr<ScorePredicate> member(ParseCompoundPredicate(child, dataDict, derivedDict, ordinalAsScale));
            if (member != nullptr) members.push_back(std::move(member));
        } else if (IsElementNamed(child, Tags::XML_ELE_SETPREDICATE)) {
            // Dropping the member would score records by a rule the document does not state.
            std::unique_ptr<ScorePredicate> member(ParseSetPredicate(child, dataDict, derivedDict));
            if (member == nullptr) {
                RaiseMessage(VlmMessageId::kOnlySupportedBy, Tags::XML_ELE_SETPREDICATE, kSetPredicateLevels);
            }
            members.push_back(std::move(member));
        } else if (IsElementNamed(child, Tags::XML_ELE_TRUE)) {
            if (op == ScorePredicate::kAnd) {
                sawTrue = true;
            } else {
                members.push_back(std::make_unique<TruePredicate>());
            }
        } else if (IsElementNamed(child, Tags::XML_ELE_FALSE)) {
            if (op == ScorePredicate::kOr) {
                sawFalse = true;
            } else {
                members.push_back(std::make_unique<FalsePredicate>());
            }
        }
    }

    if (members.size() == 1) return members.front().release();
    if (members.empty()) {
        if (sawTrue) return new TruePredicate();
        if (sawFalse) return new FalsePredicate();
        return nullptr;
    }
    auto compound = std::make_unique<CompoundPredicate>(op);
    for (std::unique_ptr<ScorePredicate>& member : members) compound->AddPredicate(member.release());
    return compound.release();
}

} // namespace AkVelmoraScore_820

// Split variables of rule predicates: the values for which a rule's predicate holds, per field,
// and the checks of the predicates' operators and values against the field.
#include "ruleeval/RuleSetTranslator.h"

#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <memory>
#include <set>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;

namespace {

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// Accepts a null element and answers false for it, so callers can test the result of a child or
// sibling lookup without a null check of their own.
bool Named(const DOMElement* element, const std::string& tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

// HandleOrdinalVariable's answers.
constexpr int kOrdinalRange = 1;
// The one caller, Narrow in SetRuleDiscreteSplit, tests only for kOrdinalNotEqual. Equal and range
// answers are treated alike there, since both deliver a window of positions that can be
// intersected.
constexpr int kOrdinalEqual = 0;
constexpr int kOrdinalNotEqual = 2;

} // namespace

// Picks the split type by the measurement level of the field: continuous fields get a numeric
// range, ordinal and nominal ones a list of categories. The parent is passed rather than the
// predicate itself, because the setters scan all its children and merge those on this field.
bool RuleSetTranslator::ParseSimpPredToRule(const XMLCh* field, DOMElement* parent, int index, SplitList& splits) {
    const std::string name = field != nullptr ? GetTranscoder()->transcodeTo(field) : std::string();
    const ScoreDictVar* var = name.empty() || fpDictionary == nullptr ? nullptr : fpDictionary->GetVar(name);
    // An absent field name, a missing dictionary and an unknown field all end here. False is
    // returned without a message and with splits unchanged, so the caller has to check the result.
    if (var == nullptr) return false;
    switch (var->GetMLevel()) {
    case ScoreDictVar::CONTINUOUS: SetRuleScaleSplit(splits, parent, var, index, field); return true;
    case ScoreDictVar::ORDINAL:
    case ScoreDictVar::NOMINAL: SetRuleDiscreteSplit(splits, parent, var, index, field); return true;
    default: return false;
    }
}

bool RuleSetTranslator::ParseSetPredToRule(const XMLCh* field, DOMElement* setPredicate, int index, SplitList& splits) {
    const std::string name = field != nullptr ? GetTranscoder()->transcodeTo(field) : std::string();
    const ScoreDictVar* var = name.empty() || fpDictionary == nullptr ? nullptr : fpDictionary->GetVar(name);
    // Set predicates list single values, which only a discrete split can hold, so a continuous
    // field is refused here just like an unknown one.
    if (var == nullptr || (var->GetMLevel() != ScoreDictVar::ORDINAL && var->GetMLevel() != ScoreDictVar::NOMINAL)) return false;
    SetArrayDiscreteSplit(splits, setPredicate, var, index);
    return true;
}

// Walks the children in document order and appends to the same list at every nesting depth. The
// unnamed int parameter has no effect: each new split takes the current length of the list as its
// index, which is also the position it lands on when pushed.
bool RuleSetTranslator::ParseCompPredToRule(DOMElement* compound, int, SplitList& splits) {
    // Kept per compound, not per rule: a nested compound starts with its own empty set, so a field
    // used at both levels gets a separate split for each.
    std::set<std::string> handled;
    int members = 0;
    bool ok = true;
    for (DOMElement* child = GetFirstChildElt(compound); child != nullptr && ok; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_PREDICATE)) {
            // Predicates are counted before the merge by field. For example, two predicates on one
            // field make members 2 and pass the minimum below, although they produce a single
            // split.
            ++members;
            const XMLCh* field = GetAttribute(child, Tags::XML_ATT_FIELD);
            const std::string name = GetTranscoder()->transcodeTo(field);
            // The first predicate of a field merges all its siblings on that field.
            if (handled.insert(name).second) ok = ParseSimpPredToRule(field, compound, static_cast<int>(splits.size()), splits);
        } else if (Named(child, Tags::XML_ELE_COMPOUNDPREDICATE)) {
            ++members;
            ok = ParseCompPredToRule(child, 0, splits);
        } else if (Named(child, Tags::XML_ELE_SETPREDICATE)) {
            const XMLCh* field = GetAttribute(child, Tags::XML_ATT_FIELD);
            const std::string name = GetTranscoder()->transcodeTo(field);
            // Unlike simple predicates, a set predicate is not merged with its siblings, so its
            // field must not have occurred earlier in this compound.
            if (!handled.insert(name).second) RaiseMessage(VlmMessageId::kMoreThanOne, name, Tags::XML_ELE_RULESET_RULE);
            ok = ParseSetPredToRule(field, child, static_cast<int>(splits.size()), splits);
            ++members;
        }
    }
    if (members < 2) RaiseMessage(VlmMessageId::kRequiredSeveral, Tags::XML_ELE_PREDICATE, ToString(compound->getTagName()));
    return ok;
}

// Turns one comparison into an interval. The side the operator does not limit stays infinite, and
// the single closed flag describes the finite side: lessOrEqual 10 gives minus infinity to 10 with
// closed true.
void RuleSetTranslator::GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& low, double& high, bool& closed) {
    const double v = VerifyDouble(value);
    low = -NumericValue::GetInfinity();
    high = NumericValue::GetInfinity();
    const std::string text = GetTranscoder()->transcodeTo(op);
    if (text == Tags::XML_VAL_OPERATOR_GREATERTHAN) {
        low = v;
        closed = false;
    } else if (text == Tags::XML_VAL_OPERATOR_GREATEROREQUAL) {
        low = v;
        closed = true;
    } else if (text == Tags::XML_VAL_OPERATOR_LESSTHAN) {
        high = v;
        closed = false;
    } else if (text == Tags::XML_VAL_OPERATOR_LESSOREQUAL) {
        high = v;
        closed = true;
    } else if (text == Tags::XML_VAL_OPERATOR_EQUAL || text == Tags::XML_VAL_OPERATOR_NOTEQUAL) {
        // Both operators yield the single point v and differ only in closed. For notEqual 5 the
        // result is the open interval from 5 to 5, which serves as a marker that SetRuleScaleSplit
        // recognises and leaves out of the merge.
        low = v;
        high = v;
        closed = text == Tags::XML_VAL_OPERATOR_EQUAL;
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_OPERATOR, Tags::XML_ELE_PREDICATE);
    }
}

// Intersects the intervals of all predicates of the parent on this field. It starts from the
// unbounded range and only ever tightens it, so greaterOrEqual 18 followed by lessThan 65 ends as
// 18 inclusive to 65 exclusive.
void RuleSetTranslator::SetRuleScaleSplit(SplitList& splits, DOMElement* parent, const ScoreDictVar* field, int index,
                                          const XMLCh* name) {
    // The unique_ptr keeps ownership while the predicates are checked, so an exception on the way
    // out does not leak the split. It is released only when handed to splits at the end.
    auto split = std::make_unique<ScaleSplit>(field);
    double low = -NumericValue::GetInfinity();
    double high = NumericValue::GetInfinity();
    bool lowClosed = false;
    bool highClosed = false;
    const std::string fieldName = GetTranscoder()->transcodeTo(name);
    for (DOMElement* child = GetFirstChildElt(parent); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_PREDICATE) || Required(child, Tags::XML_ATT_FIELD) != fieldName) continue;
        const XMLCh* op = GetAttributeForced(child, Tags::XML_ATT_OPERATOR);
        const XMLCh* value = GetAttributePresent(child, Tags::XML_ATT_VALUE);
        const std::string opText = GetTranscoder()->transcodeTo(op);
        // A predicate that carries a value cannot also test for missingness by operator. In this
        // form a missing value is expressed as equal with an empty value, handled next.
        if (opText == Tags::XML_VAL_OPERATOR_ISMISSING || opText == Tags::XML_VAL_OPERATOR_ISNOTMISSING) {
            RaiseMessage(VlmMessageId::kConflictingSetting, Tags::XML_ATT_VALUE, opText);
        }
        // An empty value has no number to parse, so it must be dealt with before
        // GetScaleSplitValue. It maps missing values to this index and leaves the bounds as they
        // are.
        if (*value == 0) {
            if (opText != Tags::XML_VAL_OPERATOR_EQUAL) RaiseMessage(VlmMessageId::kEmptyValueExpect, Tags::XML_ATT_OPERATOR, Tags::XML_ATT_EQUAL);
            split->SetMissvalMap(index);
            continue;
        }
        double lo = 0.0;
        double hi = 0.0;
        bool closed = false;
        GetScaleSplitValue(value, op, lo, hi, closed);
        // A finite notEqual excludes one point, which a single range cannot show.
        if (opText == Tags::XML_VAL_OPERATOR_NOTEQUAL && lo == hi && lo != NumericValue::GetInfinity() && lo != -NumericValue::GetInfinity()) continue;
        // The strict comparison keeps the infinite side of a one-sided predicate from touching a
        // bound already set: after greaterThan 18, a lessThan 65 brings a low of minus infinity,
        // which leaves both 18 and its open flag in place.
        if (lo > low) {
            low = lo;
            lowClosed = closed;
        }
        if (hi < high) {
            high = hi;
            highClosed = closed;
        }
    }
    // Crossed bounds mean that no number satisfies all the predicates, which is an error unless
    // they are alternatives. With or, lessThan 3 and greaterThan 5 give low 5 and high 3 and are
    // let through.
    if (low > high) {
        const std::string op = Given(parent, Tags::XML_ATT_BOOLEANOPERATOR);
        if (op != Tags::XML_VAL_OR && op != Tags::XML_VAL_XOR) RaiseMessage(VlmMessageId::kInvalidValueRange, field->GetName());
    }
    split->PutSplit(new Range(new NumericValue(low), new NumericValue(high), lowClosed, highClosed), index);
    splits.push_back(split.release());
}

// Returns the position in the full label list, or -1 if there are no labels or none matches.
// Labels without a value are skipped but still counted, so the result can be used directly as an
// index into that list.
int RuleSetTranslator::GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* field) const {
    const ScoreValueLabelSet* labels = field->GetValueLabels();
    if (labels == nullptr) return -1;
    const bool numeric = field->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    const double number = numeric ? NumericValue(text).GetDouble() : 0.0;
    const std::vector<ScoreValueLabel*>& all = labels->GetAllValueLabels();
    for (size_t p = 0; p < all.size(); ++p) {
        const ScoreValue* value = all[p] != nullptr ? all[p]->GetValue() : nullptr;
        if (value == nullptr) continue;
        // Numeric fields compare as numbers, so the text 1.0 finds a label with the value 1; other
        // fields need the exact text. The first match wins.
        if (numeric ? value->GetDouble() == number : value->GetString() == text) return static_cast<int>(p);
    }
    return -1;
}

// Translates an ordinal comparison into an inclusive window of category positions, relying on the
// labels being listed in their rank order. With five categories and a value at position 2,
// greaterThan gives 3 to 4 and lessOrEqual gives 0 to 2.
int RuleSetTranslator::HandleOrdinalVariable(DOMElement* predicate, const ScoreDictVar* field, int& first, int& last) {
    const std::string value = GetTranscoder()->transcodeTo(GetAttributePresent(predicate, Tags::XML_ATT_VALUE));
    const std::string op = Required(predicate, Tags::XML_ATT_OPERATOR);
    const int p = GetIndexOfOrdinalValue(value, field);
    // The windows below are computed from p, so control must not come back from this message with
    // -1.
    if (p < 0) RaiseMessage(VlmMessageId::kValueNotInValueList, value, field->GetName());
    const int top = field->GetNumberOfCats() - 1;
    int answer = kOrdinalRange;
    if (op == Tags::XML_VAL_OPERATOR_GREATERTHAN) {
        first = p + 1;
        last = top;
    } else if (op == Tags::XML_VAL_OPERATOR_GREATEROREQUAL) {
        first = p;
        last = top;
    } else if (op == Tags::XML_VAL_OPERATOR_LESSTHAN) {
        first = 0;
        last = p - 1;
    } else if (op == Tags::XML_VAL_OPERATOR_LESSOREQUAL) {
        first = 0;
        last = p;
    } else if (op == Tags::XML_VAL_OPERATOR_EQUAL) {
        first = last = p;
        answer = kOrdinalEqual;
    } else if (op == Tags::XML_VAL_OPERATOR_NOTEQUAL) {
        // The window holds the excluded position here, not the accepted ones. Callers must look at
        // the answer before they use first and last.
        first = last = p;
        answer = kOrdinalNotEqual;
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, field->GetName());
    }
    // Catches comparisons that no category can meet: greaterThan on the top position 4 gives first
    // 5 and last 4, and lessThan on position 0 gives last -1.
    if (last < first) RaiseMessage(VlmMessageId::kOperatorFailed, op, field->GetName());
    return answer;
}

// Builds the value in the type of the field and checks it against the field before the split takes
// it over. Until then the unique_ptr owns it.
void RuleSetTranslator::SetDiscreteSplitValue(const ScoreDictVar* field, DiscreteSplit* split, const XMLCh* value, int index) {
    const std::string text = GetTranscoder()->transcodeTo(value);
    std::unique_ptr<ScoreValue> made;
    if (field->GetVarType() == ScoreDictVar::STRING_VAR) {
        made = std::make_unique<StringValue>(text);
    } else {
        made = std::make_unique<NumericValue>(VerifyDouble(text));
    }
    if (!field->IsValidValue(made.get())) RaiseMessage(VlmMessageId::kInvalidAttributeValue, text, Tags::XML_ATT_VALUE);
    split->PutSplit(made.release(), index);
}

// Works in two ways. For nominal fields each value goes into the split as it is read; for ordinal
// fields the loop only narrows a window of positions, and the categories inside it are added once
// all predicates have been seen.
void RuleSetTranslator::SetRuleDiscreteSplit(SplitList& splits, DOMElement* parent, const ScoreDictVar* field, int index,
                                             const XMLCh* name) {
    auto split = std::make_unique<DiscreteSplit>(field);
    const bool ordinal = field->GetMLevel() == ScoreDictVar::ORDINAL;
    // The window starts as the whole category range, so each predicate can only shrink it: with
    // five categories, 1 to 4 followed by 0 to 3 leaves 1 to 3.
    int first = 0;
    int last = field->GetNumberOfCats() - 1;
    bool valid = true;
    int equals = 0;
    // Narrows the ordinal window by one predicate (a notEqual leaves it); true when the
    // predicate's own window and the narrowed one do not meet.
    const auto Narrow = [&](DOMElement* predicate) {
        int from = 0;
        int to = 0;
        if (HandleOrdinalVariable(predicate, field, from, to) == kOrdinalNotEqual) return false;
        first = std::max(first, from);
        last = std::min(last, to);
        // Testing against the already narrowed bounds is enough: a window of 3 to 4 met by 0 to 1
        // becomes first 3 and last 1, and to 1 lies below first 3.
        return to < first || last < from;
    };
    const std::string fieldName = GetTranscoder()->transcodeTo(name);
    for (DOMElement* child = GetFirstChildElt(parent); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_PREDICATE) || Required(child, Tags::XML_ATT_FIELD) != fieldName) continue;
        const std::string op = Required(child, Tags::XML_ATT_OPERATOR);
        const XMLCh* value = GetAttributePresent(child, Tags::XML_ATT_VALUE);
        if (op == Tags::XML_VAL_OPERATOR_ISMISSING) RaiseMessage(VlmMessageId::kConflictingSetting, Tags::XML_ATT_VALUE, op);
        if (*value == 0) {
            if (!ordinal && op != Tags::XML_VAL_OPERATOR_EQUAL) RaiseMessage(VlmMessageId::kEmptyValueExpect, Tags::XML_ATT_OPERATOR, Tags::XML_ATT_EQUAL);
            // The empty text is a category only when a value label of a string field is empty.
            bool emptyCategory = false;
            if (field->GetVarType() == ScoreDictVar::STRING_VAR && field->GetValueLabels() != nullptr) {
                for (const ScoreValueLabel* label : field->GetValueLabels()->GetAllValueLabels()) {
                    if (label != nullptr && label->GetValue() != nullptr && label->GetValue()->GetString().empty()) emptyCategory = true;
                }
            }
            // Without an empty category the empty value stands for missing. Otherwise it is an
            // ordinary category and goes the same way as other values, but it does not count
            // towards equals.
            if (!emptyCategory) {
                split->SetMissvalMap(index);
            } else if (!ordinal) {
                SetDiscreteSplitValue(field, split.get(), value, index);
            } else if (Narrow(child)) {
                valid = false;
            }
            continue;
        }
        if (!ordinal) {
            SetDiscreteSplitValue(field, split.get(), value, index);
            ++equals;
        } else {
            Narrow(child);
        }
    }
    // A nominal field may have just one predicate with a non-empty value within a parent,
    // whichever Boolean operator joins them.
    if (equals > 1 || !valid) RaiseMessage(VlmMessageId::kInvalidValueRange, field->GetName());
    // A missing-value mapping set in the loop takes precedence: the split then gets neither a
    // window nor categories. A negative map means that none was set.
    if (ordinal && split->GetMissvalMap() < 0 && field->GetValueLabels() != nullptr) {
        split->SetStartAndEndIndex(first, last);
        const std::vector<ScoreValueLabel*>& all = field->GetValueLabels()->GetAllValueLabels();
        // The window comes from GetNumberOfCats while the loop indexes the label list, so p is
        // bounded by both, and an empty window adds nothing.
        for (int p = std::max(first, 0); p <= last && p < static_cast<int>(all.size()); ++p) {
            const ScoreValue* value = all[static_cast<size_t>(p)] != nullptr ? all[static_cast<size_t>(p)]->GetValue() : nullptr;
            if (value == nullptr) continue;
            if (field->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
                split->PutSplit(new StringValue(value->GetString()), index);
            } else {
                split->PutSplit(new NumericValue(value->GetDouble()), index);
            }
        }
    }
    splits.push_back(split.release());
}

// Stores both operators in the same form, as the list of values for which the predicate holds, so
// a reader of the split need not know which one was used.
void RuleSetTranslator::SetArrayDiscreteSplit(SplitList& splits, DOMElement* setPredicate, const ScoreDictVar* field, int index) {
    auto split = std::make_unique<DiscreteSplit>(field);
    const std::string op = Required(setPredicate, Tags::XML_ATT_BOOLEANOPERATOR);
    DOMElement* array = GetChildByTag(setPredicate, Tags::XML_ELE_ARRAY);
    if (array == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ARRAY);
    const XMLCh* type = GetAttributeForced(array, Tags::XML_ATT_ARRAY_TYPE);
    const std::string typeText = GetTranscoder()->transcodeTo(type);
    const std::vector<std::string> items = GetArrayElements(array, type);
    // The declared type of the array, not the type of the field, decides whether the items become
    // string or numeric values. That is why an unknown type is rejected before any item is
    // converted.
    const bool texts = typeText == Tags::XML_VAL_ARRAY_TYPE_STRING;
    if (!texts && typeText != Tags::XML_VAL_ARRAY_TYPE_REAL && typeText != Tags::XML_VAL_ARRAY_TYPE_INT) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, typeText, Tags::XML_ATT_ARRAY_TYPE, field->GetName());
    }
    if (op == Tags::XML_VORN_TRANFUNC_ISIN) {
        for (const std::string& item : items) {
            std::unique_ptr<ScoreValue> value;
            if (texts) {
                value = std::make_unique<StringValue>(item);
            } else {
                value = std::make_unique<NumericValue>(item);
            }
            if (!field->IsValidValue(value.get())) RaiseMessage(VlmMessageId::kInvalidAttributeValue, item, Tags::XML_ATT_VALUE);
            split->PutSplit(value.release(), index);
        }
    } else if (op == Tags::XML_VORN_TRANFUNC_ISNOTIN) {
        // The exclusion is resolved here, at translation time: what goes into the split are the
        // categories that Remove returns for the field and the listed items.
        for (const std::string& category : Remove(field, items)) {
            if (texts) {
                split->PutSplit(new StringValue(category), index);
            } else {
                split->PutSplit(new NumericValue(category), index);
            }
        }
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, field->GetName());
    }
    splits.push_back(split.release());
}

} // namespace AkVelmoraScore_820

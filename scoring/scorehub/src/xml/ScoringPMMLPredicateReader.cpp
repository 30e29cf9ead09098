// The predicate side of the scoring road's PMML reader: predicate elements into predicate
// objects whose simple and set conditions are splits of their field, child 0 standing for a
// condition that holds.
//
// Three readings are settled here where a literal reading would mislead:
// - "isMissing", and an empty value with "equal", hold for missing values only. The split gets
//   its missing-value child and no entries for them (an ordinal field does not get all its
//   categories), and the predicates answer a present value by the split's entries alone.
// - On a nominal field "notEqual" lists the other categories (as "isNotIn"), "isNotMissing"
//   lists every category, and the order comparisons are refused (code 9).
// - A comparison on a continuous field whose value is absent or not a number is refused
//   (code 3).
#include "scorehub/xml/ScoringPMMLParser.h"

#include "scorehub/diag/ScoringException.h"
#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/predicate/ScoringCompoundPredicate.h"
#include "scorehub/predicate/ScoringConstantPredicates.h"
#include "scorehub/predicate/ScoringDiscreteSplit.h"
#include "scorehub/predicate/ScoringRange.h"
#include "scorehub/predicate/ScoringScaleSplit.h"
#include "scorehub/predicate/ScoringSetPredicate.h"
#include "scorehub/predicate/ScoringSimplePredicate.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

using AkXML_820::AkVarList;

namespace {

const char* const kTraceFile = "scoring.log";

// Runs a reader's body; a ScoringException thrown inside is traced with the reader's name and
// thrown again as a copy (what the body built is held by owners that release it).
template <class Body>
auto Traced(const char* reader, int line, Body&& body) -> decltype(body()) {
    // Only a ScoringException is traced; others pass through untouched. Readers call each other,
    // so one failure is logged once on each level, innermost first: HandleOrdinalVariable, then
    // HandleNodeDiscreteSplit, then ParsePredicate. The line logged is that of the reader's Traced
    // call, not of the throw.
    try {
        return body();
    } catch (const ScoringException& e) {
        logTrace(kTraceFile, 2, "  Exception:Function:%s; Line:%d", reader, line);
        throw ScoringException(e.GetErrorCode(), e.GetErrorMessage());
    }
}

// Being noreturn, it lets a reader go on after a check as if the bad case were gone, and lets a
// body end in Throw without a return value.
[[noreturn]] void Throw(ScoringException::ExceptionCode code, const std::string& message) {
    throw ScoringException(code, message);
}

bool IsCategorical(const AkXML_820::IAkVariable* var) {
    // The level decides which split a field gets: ParsePredicate makes a discrete split for these
    // two levels and a scale split for the rest.
    const int level = var->GetMeasureLevel();
    return level == AkXML_820::IAkVariable::NumericCategoricalLevel || level == AkXML_820::IAkVariable::StringCategoricalLevel;
}

bool IsOrdinal(const AkXML_820::IAkVariable* var) {
    // The flag is the one that ScoringPMMLParser::ReadField sets from optype "ordinal". A variable
    // that is not an AkCatVar counts as not ordinal.
    const auto* categorical = dynamic_cast<const AkXML_820::AkCatVar*>(var);
    return categorical != nullptr && categorical->GetOrdinalFlag();
}

bool IsTextLevel(const AkXML_820::IAkVariable* var) {
    return var->GetMeasureLevel() == AkXML_820::IAkVariable::StringCategoricalLevel;
}

// The split value of a category text: a text for a text categorical field, its number otherwise.
AkCommon_820::Value* SplitValueOf(const AkXML_820::IAkVariable* var, const std::string& text) {
    // The caller owns the new value and has to hand it to a split or free it. Its type follows the
    // field, not the document, so that it can be compared with the field's categories.
    if (IsTextLevel(var)) return new AkCommon_820::Value(text);
    return new AkCommon_820::Value(AkCommon_820::Value(text).GetReal());
}

} // namespace

// Builds the tree from the top down and calls itself for nested compounds, with no limit on depth
// of its own. An "and" that holds a SimplePredicate and an "or" of two others becomes a compound
// with two children, the second again a compound. The caller owns the result.
ScoringCompoundPredicate* ScoringPMMLParser::ParseCompoundPredicate(DOMNode* node, const AkVarList& list) {
    return Traced("ParseCompoundPredicate", __LINE__, [&]() {
        const std::string op = ToString(GetAttribute(node, "booleanOperator"));
        ScoringPredicate::CompoundBoolOperator code = ScoringPredicate::kOr;
        if (op == "or") {
            code = ScoringPredicate::kOr;
        } else if (op == "and") {
            code = ScoringPredicate::kAnd;
        } else if (op == "xor") {
            code = ScoringPredicate::kXor;
        } else if (op == "surrogate") {
            code = ScoringPredicate::kSurrogate;
        } else {
            Throw(ScoringException::kBadCompound, op + ": Invalid Boolean Operator for the Compound Predicate");
        }
        // The owner matters because a child's reader may throw: the compound and the children
        // already added are then released on the way out.
        auto compound = std::make_unique<ScoringCompoundPredicate>(code);
        // Children are added in document order, which gives the alternatives of a surrogate their
        // rank.
        for (DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            DOMElement* element = AsElement(child);
            if (element == nullptr) continue;
            std::unique_ptr<ScoringPredicate> predicate;
            if (TagNameEquals(element, "SimplePredicate")) {
                predicate.reset(ParsePredicate(element, list));
            } else if (TagNameEquals(element, "CompoundPredicate")) {
                predicate.reset(ParseCompoundPredicate(element, list));
            } else if (TagNameEquals(element, "SimpleSetPredicate")) {
                predicate.reset(ParseSetPredicate(element, list));
            } else if (TagNameEquals(element, "True")) {
                predicate = std::make_unique<ScoringTruePredicate>();
            } else if (TagNameEquals(element, "False")) {
                predicate = std::make_unique<ScoringFalsePredicate>();
            }
            // An element of another name makes no predicate and is passed over, so it does not
            // count as a condition that holds or fails.
            if (predicate != nullptr) compound->AddPredicate(predicate.release());
        }
        return compound.release();
    });
}

// Looks up the field and leaves the comparison to the split reader for its level. The predicate
// takes over the split, and the caller owns the predicate.
ScoringSimplePredicate* ScoringPMMLParser::ParsePredicate(DOMNode* node, const AkVarList& list) {
    return Traced("ParsePredicate", __LINE__, [&]() {
        const std::string name = ToString(GetAttribute(node, "field"));
        const IAkVariable* var = list.GetVariable(name);
        if (var == nullptr) Throw(ScoringException::kUnknownField, name + ": Invalid Split Variable!");
        // The split is built in full before the predicate is made, so a refused comparison leaves
        // no half-built predicate.
        std::unique_ptr<ScoringSplitVar> split;
        if (IsCategorical(var)) {
            split.reset(HandleNodeDiscreteSplit(node, var));
        } else {
            split.reset(HandleNodeScaleSplit(node, var));
        }
        return new ScoringSimplePredicate(split.release());
    });
}

ScoringSetPredicate* ScoringPMMLParser::ParseSetPredicate(DOMNode* node, const AkVarList& list) {
    return Traced("ParseSetPredicate", __LINE__, [&]() -> ScoringSetPredicate* {
        const std::string name = ToString(GetAttribute(node, "field"));
        const IAkVariable* var = list.GetVariable(name);
        if (var == nullptr) Throw(ScoringException::kUnknownField, "Variable " + name + " not in the dictionary!");
        // Null, not an exception, is the answer for a field that is not categorical, so a caller
        // has to test for it; ParseCompoundPredicate adds no child in that case.
        if (!IsCategorical(var)) return nullptr;
        if (GetValues(var).empty()) Throw(ScoringException::kMissingList, name + ": category value list is required!!");
        return new ScoringSetPredicate(HandleArrayDiscreteSplit(node, var));
    });
}

// There are three ways out. A missing-value condition sets just the missing-value child; a nominal
// comparison puts its entries and returns inside the branch; an ordinal comparison narrows
// first..last, and the loop at the end puts that range. With ordered categories low, mid, high,
// "greaterThan" low gives 1..2, so mid and high go to child 0.
ScoringDiscreteSplit* ScoringPMMLParser::HandleNodeDiscreteSplit(DOMNode* node, const IAkVariable* var) {
    return Traced("HandleNodeDiscreteSplit", __LINE__, [&]() {
        const std::string name = var->GetVariableName();
        const bool ordinal = IsOrdinal(var);
        // The range is inclusive and starts with all categories. An ordinal field whose node is
        // not a SimplePredicate keeps it that way.
        int first = 0;
        int last = var->GetNumberOfCategories() - 1;
        auto split = std::make_unique<ScoringDiscreteSplit>(var);
        // Narrows first..last to the categories the element's comparison selects; a comparison
        // that selects none (below the first category, above the last) leaves an empty range and
        // a split without values.
        auto narrow = [&](DOMElement* element) {
            // For three categories, "lessThan" the first gives l = -1 and so 0..-1, and
            // "greaterThan" the last gives 3..2; the loop at the end runs zero times for both.
            int f = 0;
            int l = 0;
            HandleOrdinalVariable(element, var, f, l);
            first = std::max(f, 0);
            last = std::min(last, l);
        };
        bool missingOnly = false;
        DOMElement* element = AsElement(node, "SimplePredicate");
        if (element != nullptr) {
            const std::string op = ToString(GetAttribute(element, "operator"));
            // Null means that the attribute is absent, while a pointer to a terminator means that
            // it is present and empty. The branches below treat the two differently.
            const XMLCh* value = GetAttribute(element, "value");
            if (value != nullptr && op == "isMissing") {
                Throw(ScoringException::kBadOperatorValue, "No value attribute allowed after \"isMissing\"");
            }
            if (op == "isMissing") {
                split->SetMissvalMap(0);
                missingOnly = true;
            } else if (value != nullptr && *value == 0) {
                if (op != "equal") Throw(ScoringException::kBadOperatorValue, "Only equal operator is allowed for null string value");
                // An empty text is no number, so on a numeric field it can mean nothing but a
                // missing value.
                if (var->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel) {
                    split->SetMissvalMap(0);
                    missingOnly = true;
                } else {
                    const std::vector<Value> categories = GetValues(var);
                    if (categories.empty()) Throw(ScoringException::kMissingList, name + "Value list is required!");
                    // On a text field the empty text may itself be a declared category. If it is,
                    // it is compared like any other category; if not, it stands for missing.
                    const bool isCategory = std::any_of(categories.begin(), categories.end(), [&](const Value& category) {
                        return IsEqualEx(value, category.GetString());
                    });
                    if (!isCategory) {
                        split->SetMissvalMap(0);
                        missingOnly = true;
                    } else if (ordinal) {
                        narrow(element);
                    } else {
                        SetDiscreteSplitValue(var, split.get(), value, 0);
                    }
                }
            } else if (ordinal) {
                narrow(element);
            } else if (op == "notEqual" && value != nullptr) {
                // Remove also checks that the value is a category. With categories A, B and C,
                // "notEqual" B puts A and C on child 0.
                for (const std::string& other : Remove(var, {ToString(value)})) split->PutSplit(SplitValueOf(var, other), 0);
                return split.release();
            } else if (op == "isNotMissing" && value == nullptr) {
                // The split keeps the values it is given, so it gets clones, not pointers into the
                // temporary list.
                for (const Value& category : GetValues(var)) split->PutSplit(category.Clone(), 0);
                return split.release();
            } else if (op == "lessThan" || op == "lessOrEqual" || op == "greaterThan" || op == "greaterOrEqual") {
                Throw(ScoringException::kBadOrdinal, "Invalid operator!!");
            } else {
                SetDiscreteSplitValue(var, split.get(), value, 0);
                return split.release();
            }
        }
        // Past this point first..last is put into the split, which makes sense for an ordinal
        // comparison only. A nominal field gets here without entries when its node is not a
        // SimplePredicate or its condition asks for missing values.
        if (!ordinal || missingOnly) return split.release();
        const std::vector<Value> categories = GetValues(var);
        if (categories.empty()) Throw(ScoringException::kMissingList, "Value list is required!!");
        // The range was derived from GetNumberOfCategories but indexes the list from GetValues, so
        // the size of that list limits it too.
        for (int i = first; i <= last && i < static_cast<int>(categories.size()); ++i) {
            split->PutSplit(categories[static_cast<size_t>(i)].Clone(), 0);
        }
        return split.release();
    });
}

// Turns a comparison into an inclusive range of category positions. With four categories and a
// value at position 1, "greaterThan" gives 2..3, "greaterOrEqual" 1..3, "lessThan" 0..0 and
// "lessOrEqual" 0..1. The range may be empty, and the caller has to allow for that. The result is
// false for "equal" and true for the other four.
bool ScoringPMMLParser::HandleOrdinalVariable(DOMElement* element, const IAkVariable* var, int& first, int& last) {
    return Traced("HandleOrdinalVariable", __LINE__, [&]() {
        const int index = GetIndexOfOrdinalValue(ToString(GetAttribute(element, "value")), var);
        // The value has to be one of the categories; a number that lies between two of them has no
        // position and is refused.
        if (index < 0) Throw(ScoringException::kBadOrdinal, "Invalid split value for variable: " + var->GetVariableName());
        const int m = var->GetNumberOfCategories() - 1;
        const std::string op = ToString(GetAttribute(element, "operator"));
        if (op == "greaterThan") {
            first = index + 1;
            last = m;
        } else if (op == "greaterOrEqual") {
            first = index;
            last = m;
        } else if (op == "lessThan") {
            first = 0;
            last = index - 1;
        } else if (op == "lessOrEqual") {
            first = 0;
            last = index;
        } else if (op == "equal") {
            first = index;
            last = index;
            return false;
        } else {
            Throw(ScoringException::kBadOrdinal, "Invalid operator!!");
        }
        return true;
    });
}

// Gives the position of a value in the order of the variable's value list, which is the order that
// ordinal comparisons go by, or -1 when it is not in the list. A variable without a list throws
// instead, since no position could be right.
int ScoringPMMLParser::GetIndexOfOrdinalValue(const std::string& text, const IAkVariable* var) {
    const std::vector<Value> categories = GetValues(var);
    if (categories.empty()) Throw(ScoringException::kBadOperatorValue, var->GetVariableName() + ": Value list is required!!");
    // Converted in the same way as a split value, so that a number is matched as a number and not
    // by how it is written.
    const Value wanted = IsTextLevel(var) ? Value(text) : Value(Value(text).GetReal());
    for (size_t i = 0; i < categories.size(); ++i) {
        if (categories[i] == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Puts one value into the split under the given child. The split takes over the value.
void ScoringPMMLParser::SetDiscreteSplitValue(const IAkVariable* var, ScoringDiscreteSplit* split, const XMLCh* value,
                                              int child) {
    Traced("SetDiscreteSplitValue", __LINE__, [&]() {
        if (value == nullptr) {
            Throw(ScoringException::kBadOperatorValue, "value attribute is required for split variable " + var->GetVariableName());
        }
        const std::string text = ToString(value);
        // Held by an owner because the check below may throw before the split takes it.
        std::unique_ptr<Value> splitValue(SplitValueOf(var, text));
        // A field with no declared categories accepts any value, since there is nothing to check
        // it against.
        if (var->GetNumberOfCategories() > 0 && !IsValidValue(var, *splitValue)) {
            Throw(ScoringException::kBadOperatorValue, "Value list is required and split value should be in the list!" + text);
        }
        split->PutSplit(splitValue.release(), child);
    });
}

// Narrows low..high by one comparison and never widens it, so the caller has to pass in a starting
// range. From an unbounded range, "greaterThan" 5 gives low 5 with closed false, "lessOrEqual" 5
// gives high 5 with closed true, and "equal" 5 sets both ends to 5 with closed true.
void ScoringPMMLParser::GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& low, double& high, bool& closed) {
    Traced("GetScaleSplitValue", __LINE__, [&]() {
        const std::string text = ToString(value);
        const std::string comparison = ToString(op);
        // "notEqual" is not among these: it would need two ranges, one on each side of the value,
        // and this method describes a single one.
        const bool known = comparison == "greaterThan" || comparison == "greaterOrEqual" || comparison == "lessThan" ||
                           comparison == "lessOrEqual" || comparison == "equal";
        if (!known) Throw(ScoringException::kInvalidRange, comparison + ": Not supported!");
        // An absent value or one that is not a number sets no bound.
        const double v = VerifyDouble(text);
        const bool raisesLow = comparison == "greaterThan" || comparison == "greaterOrEqual" || comparison == "equal";
        const bool lowersHigh = comparison == "lessThan" || comparison == "lessOrEqual" || comparison == "equal";
        if (raisesLow && v > low) low = v;
        if (lowersHigh && v < high) high = v;
        // One flag serves whichever end was moved; HandleNodeScaleSplit assigns it to the right
        // side.
        closed = comparison == "greaterOrEqual" || comparison == "lessOrEqual" || comparison == "equal";
    });
}

// Describes the condition as one range on child 0, or as a missing-value child without a range.
// "greaterOrEqual" 10, for example, becomes 10 to infinity, closed below and open above.
ScoringScaleSplit* ScoringPMMLParser::HandleNodeScaleSplit(DOMNode* node, const IAkVariable* var) {
    return Traced("HandleNodeScaleSplit", __LINE__, [&]() {
        auto split = std::make_unique<ScoringScaleSplit>(var);
        double low = -Value::GetInfinity();
        double high = Value::GetInfinity();
        bool lowClosed = false;
        bool highClosed = false;
        DOMElement* element = AsElement(node, "SimplePredicate");
        // Without a SimplePredicate there is nothing to narrow, so the range covers the whole
        // line.
        if (element == nullptr) {
            split->PutSplit(new ScoringRange(low, high, false, false), 0);
            return split.release();
        }
        const std::string op = ToString(GetAttribute(element, "operator"));
        const XMLCh* value = GetAttribute(element, "value");
        if (value != nullptr && (op == "isMissing" || op == "isNotMissing")) {
            Throw(ScoringException::kBadOperatorValue, "No value allowed after \"isMissing\" or\"isNotMissing\"");
        }
        // Any number lies in the unbounded range, and the missing-value child is left unset, so
        // just present values meet the condition.
        if (op == "isNotMissing") {
            split->PutSplit(new ScoringRange(low, high, false, false), 0);
            return split.release();
        }
        bool missingOnly = false;
        // The order of these tests counts: an empty value with "equal" must be caught before the
        // comparison below tries to read it as a number.
        if (op == "isMissing" || (value != nullptr && *value == 0 && op == "equal")) {
            split->SetMissvalMap(0);
            missingOnly = true;
        } else if (value != nullptr && *value == 0) {
            Throw(ScoringException::kBadOperatorValue, "Only \"Equal\" allowed here!!!");
        } else {
            bool closed = false;
            GetScaleSplitValue(value, GetAttribute(element, "operator"), low, high, closed);
            // An end that the comparison did not move is infinite and stays open; "equal" closes
            // both ends, since a range from 5 to 5 would hold no value otherwise.
            if (op == "greaterThan" || op == "greaterOrEqual") lowClosed = closed;
            if (op == "lessThan" || op == "lessOrEqual") highClosed = closed;
            if (op == "equal") lowClosed = highClosed = true;
        }
        if (low > high) Throw(ScoringException::kInvalidRange, var->GetVariableName() + ": Invalid split value range!!!");
        // No range is put for a missing-value condition. The bounds are still infinite at this
        // point, and a range made from them would take in every present number.
        if (missingOnly) return split.release();
        split->PutSplit(new ScoringRange(low, high, lowClosed, highClosed), 0);
        return split.release();
    });
}

// The set counterpart of HandleNodeDiscreteSplit: "isIn" puts the listed values on child 0,
// "isNotIn" the categories that are not listed. With categories 1 to 4 and the array 2 4, "isIn"
// puts 2 and 4, "isNotIn" puts 1 and 3.
ScoringDiscreteSplit* ScoringPMMLParser::HandleArrayDiscreteSplit(DOMNode* node, const IAkVariable* var) {
    return Traced("HandleArrayDiscreteSplit", __LINE__, [&]() {
        if (GetValues(var).empty()) Throw(ScoringException::kInvalidNumber, var->GetVariableName() + ": Value list is required!");
        const std::string op = ToString(GetAttribute(node, "booleanOperator"));
        DOMNode* array = GetArrayNode(node);
        // The array type guides the check of the element texts in GetArrayElements. How an element
        // is compared depends on the level of the field, through SplitValueOf.
        const XMLCh* typeText = GetAttribute(array, "type");
        const std::string type = ToString(typeText);
        const std::vector<std::string> elements = GetArrayElements(array, typeText);
        if (type != "string" && type != "real" && type != "int") Throw(ScoringException::kBadCompound, type + " Invalid Operator!");
        auto split = std::make_unique<ScoringDiscreteSplit>(var);
        if (op == "isIn") {
            for (const std::string& element : elements) {
                std::unique_ptr<Value> value(SplitValueOf(var, element));
                // One element outside the categories refuses the whole set; the entries put so far
                // go away with the split.
                if (!IsValidValue(var, *value)) Throw(ScoringException::kInvalidNumber, "In valid split value!");
                split->PutSplit(value.release(), 0);
            }
        } else if (op == "isNotIn") {
            // Remove validates the listed values itself, so both operators refuse an unknown
            // category.
            for (const std::string& other : Remove(var, elements)) split->PutSplit(SplitValueOf(var, other), 0);
        } else {
            Throw(ScoringException::kBadOrdinal, op + " Invalid Operator!");
        }
        return split.release();
    });
}

// Returns the first Array child and never null: a null node or one without such a child throws, so
// callers can use the result unchecked.
DOMNode* ScoringPMMLParser::GetArrayNode(DOMNode* node) {
    return Traced("GetArrayNode", __LINE__, [&]() {
        for (DOMNode* child = node != nullptr ? node->getFirstChild() : nullptr; child != nullptr;
             child = child->getNextSibling()) {
            if (AsElement(child, "Array") != nullptr) return child;
        }
        Throw(ScoringException::kBadOrdinal, "Array Node is required!!!");
    });
}

// Splits the text of the array into elements and checks them against "n" and the type. The text 1
// 2 "a b" gives the three elements 1, 2 and a b: quotes hold an element with spaces together and
// are not part of it.
std::vector<std::string> ScoringPMMLParser::GetArrayElements(DOMNode* array, const XMLCh* type) {
    return Traced("GetArrayElements", __LINE__, [&]() {
        const XMLCh* countText = GetAttribute(array, "n");
        // Without a count, or with an empty one, the whole text is read and no size check takes
        // place.
        const bool counted = countText != nullptr && *countText != 0;
        const int n = counted ? VerifyInt(countText) : 0;
        DOMNode* first = array != nullptr ? array->getFirstChild() : nullptr;
        if (first == nullptr) Throw(ScoringException::kMissingList, "Array Node is required!!!");
        const std::string text = ToString(first->getNodeValue());
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            Throw(ScoringException::kMissingList, "No Elements found in array!");
        }
        std::vector<std::string> elements;
        const size_t length = text.size();
        size_t i = 0;
        // Stops the reading once n elements are there, so with n = 2 the text 1 2 3 yields 1 and 2
        // and the rest is ignored.
        auto full = [&]() { return counted && static_cast<int>(elements.size()) >= n; };
        while (i < length && !full()) {
            const char c = text[i];
            if (c == ' ' || c == '\n') {
                ++i;
                continue;
            }
            std::string element;
            if (c == '"') {
                // A quoted element runs to the next quote that no backslash precedes.
                for (++i; i < length && !(text[i] == '"' && text[i - 1] != '\\'); ++i) {
                    if (text[i] != '\n') element += text[i];
                }
                // Steps over the closing quote. If the text ended without one, this moves i past
                // the length, and the outer loop ends.
                ++i;
            } else {
                for (; i < length && text[i] != ' '; ++i) {
                    if (text[i] != '\n') element += text[i];
                }
            }
            elements.push_back(element);
        }
        const std::string kind = ToString(type);
        for (const std::string& element : elements) {
            // Called for their checks alone: the numbers are dropped and the elements stay texts,
            // to be converted later by the level of the field.
            if (kind == "real") VerifyDouble(element);
            if (kind == "int") VerifyInt(element);
        }
        // Only too few elements can be found here, as the loop above never reads more than n.
        if (counted && static_cast<int>(elements.size()) < n) {
            Throw(ScoringException::kArraySizeMismatch, "Number of Elements doesn't match with array size!");
        }
        return elements;
    });
}

// Returns, as texts and in the order of the value list, the categories that are not among the
// given values. Categories 1, 2, 3 without 2 leave 1 and 3; if all are given the result is empty,
// and a split made from it has no entries.
std::vector<std::string> ScoringPMMLParser::Remove(const IAkVariable* var, std::vector<std::string> values) {
    return Traced("Remove", __LINE__, [&]() {
        // The values are checked first because one that matches no category would otherwise remove
        // nothing and go unnoticed.
        for (const std::string& text : values) {
            if (!IsValidValue(var, text)) Throw(ScoringException::kInvalidNumber, "Invalid category value: " + text);
        }
        const std::vector<Value> categories = GetValues(var);
        if (categories.empty()) Throw(ScoringException::kMissingList, var->GetVariableName() + ": Category value list is required!!!");
        std::vector<std::string> rest;
        for (const Value& category : categories) {
            const bool listed = std::any_of(values.begin(), values.end(), [&](const std::string& text) {
                // Compared as typed values, so a number matches its category even when the two are
                // written differently.
                return IsTextLevel(var) ? category == Value(text) : category == Value(Value(text).GetReal());
            });
            // Callers turn these texts back into typed values with SplitValueOf before they put
            // them into a split.
            if (!listed) rest.push_back(category.GetString());
        }
        return rest;
    });
}

} // namespace AkScoring_820

// The split readers of the PMML translator base: the discrete and scale splits that a
// SimplePredicate or SimpleSetPredicate is bound to, in the field's own terms. Every split made
// here has one child, 0, which stands for "the predicate holds"; missing-value tests send the
// missing values there too.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// The one child of the splits made here: the predicate holds.
constexpr int kHolds = 0;

// Kinds of ordinal selection answered by HandleOrdinalVariable.
constexpr int kOneCategory = 0;
constexpr int kCategoryRange = 1;
constexpr int kAllButOne = 2;

// The node as an element of that tag name; null for any other node.
const DOMElement* ElementNamed(const DOMNode* node, const char* tag) {
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
    return BaseTranslator::IsEqual(node->getNodeName(), tag) ? static_cast<const DOMElement*>(node) : nullptr;
}

bool IsStringField(const ScoreDictVar* field) { return field->GetVarType() == ScoreDictVar::STRING_VAR; }
bool IsNumericField(const ScoreDictVar* field) { return field->GetVarType() == ScoreDictVar::kNUMERIC_VAR; }

// The field's categories; 260126 when it has none.
const std::vector<ScoreValueLabel*>& CategoriesForced(const ScoreDictVar* field) {
    const ScoreValueLabelSet* labels = field->GetValueLabels();
    if (labels == nullptr) RaiseMessage(VlmMessageId::kRequiredValueList, field->GetName());
    return labels->GetAllValueLabels();
}

// The number of a text when it is one in the document's form; false otherwise.
bool ReadNumber(const std::string& text, double& number) {
    try {
        number = BaseTranslator::VerifyDouble(text);
        return true;
    } catch (const VlmException&) {
        return false;
    }
}

// Whether a category equals the text: by number on a numeric field (number is the text's,
// valid when isNumber), else by exact text.
bool CategoryMatches(const ScoreValueLabel* category, bool numericField, bool isNumber, double number,
                     const std::string& text) {
    const ScoreValue* value = category != nullptr ? category->GetValue() : nullptr;
    if (value == nullptr) return false;
    if (numericField) return isNumber && value->GetType() == ScoreValue::NUMERIC && NumericValue(number) == *value;
    return value->GetString() == text;
}

// The index of the first category equal to the text, -1 when none is; 260126 without
// categories.
int FindCategory(const ScoreDictVar* field, const std::string& text) {
    const std::vector<ScoreValueLabel*>& categories = CategoriesForced(field);
    const bool numericField = IsNumericField(field);
    double number = 0.0;
    const bool isNumber = numericField && ReadNumber(text, number);
    for (size_t i = 0; i < categories.size(); ++i) {
        if (CategoryMatches(categories[i], numericField, isNumber, number, text)) return static_cast<int>(i);
    }
    return -1;
}

// A number in its shortest text that reads back to the same double.
std::string ExactText(double x) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, written.ptr);
}

// The text of a category as Remove answers it.
std::string CategoryText(const ScoreDictVar* field, const ScoreValue* value) {
    return IsNumericField(field) ? ExactText(value->GetDouble()) : value->GetString();
}

// Adds the category at index to the split, as a whole range of categories is added: the code
// of a non-numeric category or the number of a numeric one when the field has an encoder,
// else a new value of the category.
void AddWholeCategory(const ScoreDictVar* field, DiscreteSplit* split, const ScoreValue* category) {
    if (category == nullptr) return;
    const bool numeric = IsNumericField(field);
    if (const ScoreEncoder* encoder = field->GetEncoder()) {
        split->PutSplit(numeric ? category->GetDouble() : static_cast<double>(encoder->EncodeConst(category)), kHolds);
    } else if (numeric) {
        split->PutSplit(new NumericValue(category->GetDouble()), kHolds);
    } else {
        split->PutSplit(new StringValue(category->GetString()), kHolds);
    }
}

// The comparison of a SimplePredicate as both split readers take it.
struct Comparison {
    std::string op;
    const XMLCh* xOp = nullptr;
    const XMLCh* xValue = nullptr; // null when "value" is absent
    std::string value;

    bool Is(const char* name) const { return BaseTranslator::IsEqual(xOp, name); }
    bool HasValue() const { return xValue != nullptr; }
    bool HasEmptyValue() const { return xValue != nullptr && xValue[0] == 0; }
};

// Reads "operator" (required) and "value" (optional); a non-empty value with a missing-value
// test is a conflict (260212).
Comparison ReadComparison(const PMMLTranslator& translator, const DOMElement* element) {
    Comparison comparison;
    comparison.xOp = BaseTranslator::GetAttributeForced(element, Tags::XML_ATT_OPERATOR);
    comparison.op = translator.ToString(comparison.xOp);
    if (TranslatorReading::HasAttribute(element, Tags::XML_ATT_VALUE)) {
        comparison.xValue = BaseTranslator::GetAttribute(element, Tags::XML_ATT_VALUE);
        comparison.value = translator.ToString(comparison.xValue);
    }
    if ((comparison.Is(Tags::XML_VAL_OPERATOR_ISMISSING) || comparison.Is(Tags::XML_VAL_OPERATOR_ISNOTMISSING)) &&
        !IsEmpty(comparison.xValue)) {
        RaiseMessage(VlmMessageId::kConflictingSetting, Tags::XML_ATT_VALUE, comparison.op);
    }
    return comparison;
}

// An empty value is accepted with "equal" only (260171).
void CheckEmptyValue(const Comparison& comparison) {
    if (!comparison.Is(Tags::XML_VAL_OPERATOR_EQUAL)) {
        RaiseMessage(VlmMessageId::kEmptyValueExpect, Tags::XML_ATT_OPERATOR, Tags::XML_VAL_OPERATOR_EQUAL);
    }
}

// Whether one of a string field's categories is the empty text; 260126 without categories.
bool HasEmptyCategory(const ScoreDictVar* field) {
    for (const ScoreValueLabel* category : CategoriesForced(field)) {
        const ScoreValue* value = category != nullptr ? category->GetValue() : nullptr;
        if (value != nullptr && value->GetString().empty()) return true;
    }
    return false;
}

} // namespace

DiscreteSplit* PMMLTranslator::HandleNodeDiscreteSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                                       bool& valueIsMissing, std::string& value) {
    auto split = std::make_unique<DiscreteSplit>(field);
    valueIsMissing = false;
    const int count = field->GetValueLabels() != nullptr ? field->GetValueLabels()->Size() : 0;
    int first = 0;
    int last = count - 1;
    int excluded = -1;
    bool complete = false;

    if (const DOMElement* element = ElementNamed(node, Tags::XML_ELE_PREDICATE)) {
        const Comparison comparison = ReadComparison(*this, element);
        op = comparison.op;
        value = comparison.value;
        // An empty value stands for a missing one, unless a string field has the empty text
        // among its categories.
        bool emptyMeansMissing = false;
        if (comparison.HasEmptyValue() && !comparison.Is(Tags::XML_VAL_OPERATOR_ISMISSING) &&
            !comparison.Is(Tags::XML_VAL_OPERATOR_ISNOTMISSING)) {
            CheckEmptyValue(comparison);
            emptyMeansMissing = !IsStringField(field) || !HasEmptyCategory(field);
        }
        if (comparison.Is(Tags::XML_VAL_OPERATOR_ISMISSING) || emptyMeansMissing) {
            split->SetMissvalMap(kHolds);
            valueIsMissing = true;
            complete = true;
        } else if (comparison.Is(Tags::XML_VAL_OPERATOR_ISNOTMISSING)) {
            complete = true;
            if (const ScoreValueLabelSet* labels = field->GetValueLabels()) {
                for (const ScoreValueLabel* category : labels->GetAllValueLabels()) {
                    AddWholeCategory(field, split.get(), category != nullptr ? category->GetValue() : nullptr);
                }
            }
        } else if (field->GetMLevel() == ScoreDictVar::NOMINAL) {
            SetDiscreteSplitValue(field, split.get(), comparison.xValue, kHolds);
            complete = true;
        } else if (field->GetMLevel() == ScoreDictVar::ORDINAL) {
            int from = 0;
            int to = 0;
            if (HandleOrdinalVariable(element, field, from, to) == kAllButOne) {
                excluded = from;
            } else {
                first = std::max(from, 0);
                last = std::min(to, count - 1);
            }
        }
    }

    if (field->GetMLevel() == ScoreDictVar::ORDINAL && !complete) {
        const std::vector<ScoreValueLabel*>& categories = CategoriesForced(field);
        for (int i = first; i <= last; ++i) {
            if (i == excluded) continue;
            const ScoreValueLabel* category = categories[static_cast<size_t>(i)];
            AddWholeCategory(field, split.get(), category != nullptr ? category->GetValue() : nullptr);
        }
    }
    return split.release();
}

ScaleSplit* PMMLTranslator::HandleNodeScaleSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                                 bool& valueIsMissing, std::string& value) {
    auto split = std::make_unique<ScaleSplit>(field);
    valueIsMissing = false;
    const double infinity = NumericValue::GetInfinity();
    const DOMElement* element = ElementNamed(node, Tags::XML_ELE_PREDICATE);
    if (element == nullptr) {
        split->PutSplit(new Range(-infinity, infinity, false, false), kHolds);
        return split.release();
    }

    const Comparison comparison = ReadComparison(*this, element);
    op = comparison.op;
    value = comparison.value;
    const bool missingTest = comparison.Is(Tags::XML_VAL_OPERATOR_ISMISSING);
    const bool notMissingTest = comparison.Is(Tags::XML_VAL_OPERATOR_ISNOTMISSING);
    if (comparison.HasEmptyValue() && !missingTest && !notMissingTest) CheckEmptyValue(comparison);

    if (missingTest || (comparison.HasEmptyValue() && !notMissingTest)) {
        split->SetMissvalMap(kHolds);
        valueIsMissing = true;
    } else if (notMissingTest) {
        split->PutSplit(new Range(-infinity, infinity, false, false), kHolds);
    } else {
        if (!comparison.HasValue()) RaiseMessage(VlmMessageId::kMissingValueAttribute, Tags::XML_ATT_VALUE);
        double lower = 0.0;
        double upper = 0.0;
        bool closed = false;
        double v = GetScaleSplitValue(comparison.xValue, comparison.xOp, lower, upper, closed);
        // A float field is compared in single precision, its thresholds as well as its values.
        v = AsFieldNumber(*field, v);
        lower = AsFieldNumber(*field, lower);
        upper = AsFieldNumber(*field, upper);
        if (lower > upper) RaiseMessage(VlmMessageId::kInvalidValueRange, field->GetName());
        if (comparison.Is(Tags::XML_VAL_OPERATOR_NOTEQUAL)) {
            split->PutSplit(new Range(-infinity, v, false, false), kHolds);
            split->PutSplit(new Range(v, infinity, false, false), kHolds);
        } else {
            // The closed flag belongs to the bounds the operator set; the other end stays open.
            const bool equal = comparison.Is(Tags::XML_VAL_OPERATOR_EQUAL);
            const bool lowerSet = equal || comparison.Is(Tags::XML_VAL_OPERATOR_GREATERTHAN) ||
                                  comparison.Is(Tags::XML_VAL_OPERATOR_GREATEROREQUAL);
            const bool upperSet = equal || comparison.Is(Tags::XML_VAL_OPERATOR_LESSTHAN) ||
                                  comparison.Is(Tags::XML_VAL_OPERATOR_LESSOREQUAL);
            split->PutSplit(new Range(lower, upper, closed && lowerSet, closed && upperSet), kHolds);
        }
    }
    return split.release();
}

DiscreteSplit* PMMLTranslator::HandleArrayDiscreteSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                                        std::vector<double>& arrayData) {
    auto split = std::make_unique<DiscreteSplit>(field);
    std::vector<std::string> entries;
    const XMLCh* type = nullptr;
    const XMLCh* xOp = nullptr;
    op.clear();
    if (const DOMElement* element = ElementNamed(node, Tags::XML_ELE_SETPREDICATE)) {
        xOp = GetAttributeForced(element, Tags::XML_ATT_BOOLEANOPERATOR);
        op = ToString(xOp);
        const DOMElement* array = GetArrayNode(element);
        type = GetAttribute(array, Tags::XML_ATT_ARRAY_TYPE);
        entries = GetArrayElements(array, type);
    }

    // A field declared without categories learns from an untyped array whether its values are
    // texts: a first entry that is no number makes it a string field.
    if (IsEmpty(type) && field->IsEmptyCateValues() && IsNumericField(field) && !entries.empty()) {
        double number = 0.0;
        if (!ReadNumber(entries.front(), number)) field->SetVarType(ScoreDictVar::STRING_VAR);
    }

    bool asTexts = false;
    if (IsEqual(type, Tags::XML_VAL_ARRAY_TYPE_STRING) || (IsEmpty(type) && IsStringField(field))) {
        asTexts = true;
    } else if (!(IsEqual(type, Tags::XML_VAL_ARRAY_TYPE_REAL) || IsEqual(type, Tags::XML_VAL_ARRAY_TYPE_INT) ||
                 (IsEmpty(type) && IsNumericField(field)))) {
        RaiseMessage(VlmMessageId::kErrorInProcessValue, ToString(type), Tags::XML_ATT_ARRAY_TYPE);
    }

    ScoreEncoder* encoder = field->GetEncoder();
    const bool ordinal = field->GetMLevel() == ScoreDictVar::ORDINAL;
    if (IsEqual(xOp, Tags::XML_VORN_TRANFUNC_ISIN)) {
        for (const std::string& entry : entries) {
            std::unique_ptr<ScoreValue> value;
            if (asTexts) {
                value = std::make_unique<StringValue>(entry);
            } else {
                value = std::make_unique<NumericValue>(entry);
            }
            if (field->IsEmptyCateValues()) {
                // A value already listed is not added twice; the field deletes the copy.
                const std::string label = asTexts ? entry : value->GetString();
                if (!label.empty()) field->AddScoreValueLabel(value->Clone(), label);
            } else if (!field->IsValidValue(value.get())) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValue, entry, Tags::XML_ATT_VALUE);
            }
            if (encoder != nullptr) {
                if (asTexts) {
                    const int code = encoder->Encode(value.get());
                    arrayData.push_back(code);
                    split->PutSplit(static_cast<double>(code), kHolds);
                } else {
                    // An ordinal field's numbers stand for themselves, so that they keep their order.
                    split->PutSplit(ordinal ? value->GetDouble() : static_cast<double>(encoder->Encode(value.get())),
                                    kHolds);
                }
            } else {
                if (!asTexts) arrayData.push_back(value->GetDouble());
                split->PutSplit(value.release(), kHolds);
            }
        }
    } else if (IsEqual(xOp, Tags::XML_VORN_TRANFUNC_ISNOTIN)) {
        for (const std::string& text : Remove(field, entries)) {
            if (asTexts) {
                if (encoder != nullptr) {
                    arrayData.push_back(encoder->Encode(text));
                    split->PutSplit(static_cast<double>(encoder->EncodeConst(text)), kHolds);
                } else {
                    split->PutSplit(new StringValue(text), kHolds);
                }
            } else {
                const double number = NumericValue(text).GetDouble();
                if (encoder != nullptr) {
                    split->PutSplit(ordinal ? number : static_cast<double>(encoder->Encode(text)), kHolds);
                } else {
                    arrayData.push_back(number);
                    split->PutSplit(new NumericValue(number), kHolds);
                }
            }
        }
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, field->GetName());
    }
    return split.release();
}

void PMMLTranslator::SetDiscreteSplitValue(ScoreDictVar* field, DiscreteSplit* split, const XMLCh* value,
                                           int child) {
    if (value == nullptr) RaiseMessage(VlmMessageId::kMissingValueAttribute, Tags::XML_ATT_VALUE);
    const std::string text = ToString(value);
    std::unique_ptr<ScoreValue> made;
    if (IsStringField(field)) {
        made = std::make_unique<StringValue>(text);
    } else {
        made = std::make_unique<NumericValue>(text);
    }
    // A field declared without categories has none yet and may learn them here.
    const bool learns = field->IsEmptyCateValues();
    if (field->GetValueLabels() == nullptr && !learns) RaiseMessage(VlmMessageId::kRequiredValueList, field->GetName());
    const auto isCategory = [&] { return field->GetValueLabels() != nullptr && field->IsValidValue(made.get()); };

    if (!isCategory()) {
        bool added = false;
        if (learns && !text.empty()) {
            std::unique_ptr<ScoreValue> own;
            try {
                own.reset(CarefullyMakeVarValue(field, value));
            } catch (const VlmException&) {
                own.reset();
            }
            // The field takes the value over, also when it deletes it as a duplicate.
            if (own != nullptr) field->AddScoreValueLabel(own.release(), text);
            added = isCategory();
        }
        if (!added) RaiseMessage(VlmMessageId::kNoValidValue, field->GetName());
    }

    if (ScoreEncoder* encoder = field->GetEncoder()) {
        split->PutSplit(static_cast<double>(encoder->Encode(made.get())), child);
    } else {
        split->PutSplit(made.release(), child);
    }
}

int PMMLTranslator::HandleOrdinalVariable(const DOMElement* element, const ScoreDictVar* field, int& first,
                                          int& last) {
    const XMLCh* xValue = GetAttributePresent(element, Tags::XML_ATT_VALUE);
    const XMLCh* xOp = GetAttributeForced(element, Tags::XML_ATT_OPERATOR);
    const std::string value = ToString(xValue);
    const int index = GetIndexOfOrdinalValue(value, field);
    if (index < 0) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, value, Tags::XML_ATT_VALUE, field->GetName());
    const int count = static_cast<int>(CategoriesForced(field).size());
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_GREATERTHAN)) {
        first = index + 1;
        last = count - 1;
        return kCategoryRange;
    }
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_GREATEROREQUAL)) {
        first = index;
        last = count - 1;
        return kCategoryRange;
    }
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_LESSTHAN)) {
        first = 0;
        last = index - 1;
        return kCategoryRange;
    }
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_LESSOREQUAL)) {
        first = 0;
        last = index;
        return kCategoryRange;
    }
    first = index;
    last = index;
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_EQUAL)) return kOneCategory;
    if (IsEqual(xOp, Tags::XML_VAL_OPERATOR_NOTEQUAL)) return kAllButOne;
    RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, ToString(xOp), Tags::XML_ATT_OPERATOR, field->GetName());
}

double PMMLTranslator::GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& lower, double& upper,
                                          bool& closed) const {
    const double v = VerifyDouble(value);
    lower = -NumericValue::GetInfinity();
    upper = NumericValue::GetInfinity();
    if (IsEqual(op, Tags::XML_VAL_OPERATOR_GREATERTHAN)) {
        lower = v;
        closed = false;
    } else if (IsEqual(op, Tags::XML_VAL_OPERATOR_GREATEROREQUAL)) {
        lower = v;
        closed = true;
    } else if (IsEqual(op, Tags::XML_VAL_OPERATOR_LESSTHAN)) {
        upper = v;
        closed = false;
    } else if (IsEqual(op, Tags::XML_VAL_OPERATOR_LESSOREQUAL)) {
        upper = v;
        closed = true;
    } else if (IsEqual(op, Tags::XML_VAL_OPERATOR_EQUAL)) {
        lower = v;
        upper = v;
        closed = true;
    } else if (IsEqual(op, Tags::XML_VAL_OPERATOR_NOTEQUAL)) {
        lower = v;
        upper = v;
        closed = false;
    } else {
        RaiseMessage(VlmMessageId::kUnsupportedValue, ToString(op), Tags::XML_ATT_OPERATOR);
    }
    return v;
}

int PMMLTranslator::GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* field) {
    return FindCategory(field, text);
}

std::vector<std::string> PMMLTranslator::Remove(const ScoreDictVar* field, const std::vector<std::string>& list) {
    const std::vector<ScoreValueLabel*>& categories = CategoriesForced(field);
    for (const std::string& entry : list) {
        if (!IsValidScoreValue(field, entry)) RaiseMessage(VlmMessageId::kValueNotInRange, entry, field->GetName());
    }
    // Each entry takes away the first category it names that is still there.
    std::vector<bool> removed(categories.size(), false);
    const bool numericField = IsNumericField(field);
    for (const std::string& entry : list) {
        double number = 0.0;
        const bool isNumber = numericField && ReadNumber(entry, number);
        for (size_t i = 0; i < categories.size(); ++i) {
            if (!removed[i] && CategoryMatches(categories[i], numericField, isNumber, number, entry)) {
                removed[i] = true;
                break;
            }
        }
    }
    std::vector<std::string> remaining;
    for (size_t i = 0; i < categories.size(); ++i) {
        const ScoreValue* value = categories[i] != nullptr ? categories[i]->GetValue() : nullptr;
        if (!removed[i] && value != nullptr) remaining.push_back(CategoryText(field, value));
    }
    return remaining;
}

bool PMMLTranslator::IsValidScoreValue(const ScoreDictVar* field, const std::string& text) {
    if (field == nullptr) return false;
    return FindCategory(field, text) >= 0;
}

} // namespace AkVelmoraScore_820

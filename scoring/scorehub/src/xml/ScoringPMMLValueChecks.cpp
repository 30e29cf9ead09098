// The value checks of the scoring road: what is missing, valid and a category for a variable.
#include "scorehub/xml/ScoringPMMLParser.h"

#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

namespace AkScoring_820 {

using AkXML_820::IAkEncoder;

namespace {

bool IsCategorical(int level) {
    return level == AkXML_820::IAkVariable::NumericCategoricalLevel || level == AkXML_820::IAkVariable::StringCategoricalLevel;
}

// The text form of a value: a text value's own text without copying it (the checks run for every
// record a predicate reads), any other value's conversion.
template <class Use>
auto WithTextForm(const AkCommon_820::Value& value, Use use) {
    if (value.GetType() == AkCommon_820::Value::STRING_TYPE) return use(value.GetStringRef());
    return use(value.GetString());
}

} // namespace

// The tests go from general to specific. A null variable or null value is missing, then the
// system-missing number, then whatever the variable's encoder declares missing. A string
// categorical skips the system-missing comparison, since its values are texts and not meant to be
// read as reals.
bool ScoringPMMLParser::IsMissingValue(const IAkVariable* var, const Value& value) {
    if (var == nullptr || value.IsNull()) return true;
    const int level = var->GetMeasureLevel();
    const bool textCategorical = level == IAkVariable::StringCategoricalLevel;
    if (!textCategorical && value.GetReal() == Value::GetSysmisValue()) return true;
    const IAkEncoder* encoder = var->GetEncoder();
    if (encoder == nullptr) return false;
    // The encoder's own type, not the measurement level, decides whether it is asked with a text
    // or with a number.
    if (encoder->GetEncoderType() == IAkEncoder::StringEncoderType) {
        return WithTextForm(value, [encoder](const std::string& text) { return encoder->IsMissing(text); });
    }
    return encoder->IsMissing(value.GetReal());
}

// Missing values are refused first. That call also returns true for a null variable, so var can be
// dereferenced below it.
bool ScoringPMMLParser::IsValidValue(const IAkVariable* var, const Value& value) {
    if (IsMissingValue(var, value)) return false;
    const int level = var->GetMeasureLevel();
    const IAkEncoder* encoder = var->GetEncoder();
    // With categories present, the value must encode to a code other than -1. A categorical
    // variable without an encoder, or with no categories yet, falls through to the type test at
    // the end, where a string categorical accepts whatever is not missing and other levels need a
    // numeric value.
    if (IsCategorical(level) && encoder != nullptr && encoder->GetNumberOfCategories() > 0) {
        const double code =
            level == IAkVariable::StringCategoricalLevel
                ? WithTextForm(value, [encoder](const std::string& text) { return encoder->EncodeConst(text); })
                : encoder->EncodeConst(value.GetReal());
        return code != -1.0;
    }
    // A number is any numeric value: an integer read from a host's integer field is as valid
    // for a continuous field as the same real.
    return level == IAkVariable::StringCategoricalLevel || value.IsNumericValue();
}

// A plain text is checked against the category list alone, so for a continuous variable the answer
// is false whatever the text says.
bool ScoringPMMLParser::IsValidValue(const IAkVariable* var, const std::string& text) {
    return IsValidCatValue(var, Value(text));
}

bool ScoringPMMLParser::IsValidCatValue(const IAkVariable* var, const Value& value) {
    if (var == nullptr || !IsCategorical(var->GetMeasureLevel())) return false;
    // The value is brought to the form GetValues uses for this level, text or real, so that the
    // comparison is between values of the same type.
    const Value wanted = var->GetMeasureLevel() == IAkVariable::StringCategoricalLevel ? Value(value.GetString())
                                                                                        : Value(value.GetReal());
    for (const Value& category : GetValues(var)) {
        if (category == wanted) return true;
    }
    return false;
}

bool ScoringPMMLParser::IsFlagVariable(const IAkVariable* var) {
    return var != nullptr && IsCategorical(var->GetMeasureLevel()) && var->GetNumberOfCategories() == 2;
}

// Categories come in code order, so the position in the result is the category's code;
// GetValueLabels relies on that. A null or non-categorical variable, or one without an encoder,
// gives an empty list.
std::vector<ScoringPMMLParser::Value> ScoringPMMLParser::GetValues(const IAkVariable* var) {
    std::vector<Value> values;
    if (var == nullptr || !IsCategorical(var->GetMeasureLevel())) return values;
    const IAkEncoder* encoder = var->GetEncoder();
    if (encoder == nullptr) return values;
    const bool texts = var->GetMeasureLevel() == IAkVariable::StringCategoricalLevel;
    const int count = encoder->GetNumberOfCategories();
    // A negative count would turn into a huge size_t, so it is taken as 0.
    values.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int code = 0; code < count; ++code) {
        values.push_back(texts ? Value(encoder->Decode(code)) : Value(encoder->DecodeNum(code)));
    }
    return values;
}

std::vector<std::pair<ScoringPMMLParser::Value, std::string>> ScoringPMMLParser::GetValueLabels(const IAkVariable* var) {
    std::vector<std::pair<Value, std::string>> pairs;
    if (var == nullptr || !IsCategorical(var->GetMeasureLevel())) return pairs;
    const IAkEncoder* encoder = var->GetEncoder();
    if (encoder == nullptr) return pairs;
    const std::vector<std::string>* labels = encoder->GetValueLabels();
    // Labels are matched to categories by position, which only holds while both counts agree. With
    // three categories and labels "Low" and "", code 0 gets "Low", while code 1 (empty label) and
    // code 2 (past the list) get their decoded text. If the counts differ, every category gets its
    // decoded text.
    const bool countsAgree = var->GetNumberOfCategories() == encoder->GetNumberOfCategories();
    const std::vector<Value> values = GetValues(var);
    for (size_t code = 0; code < values.size(); ++code) {
        const bool labelled = countsAgree && labels != nullptr && code < labels->size() && !(*labels)[code].empty();
        pairs.emplace_back(values[code], labelled ? (*labels)[code] : encoder->Decode(static_cast<int>(code)));
    }
    return pairs;
}

std::vector<const AkXML_820::IAkVariable*> ScoringPMMLParser::GetTargetVars(const AkXML_820::AkVarList& list) {
    std::vector<const IAkVariable*> targets;
    // Indices without a variable are skipped, so the result can be shorter than the index list and
    // positions need not match.
    for (int index : list.GetResponseVarIndices()) {
        if (const IAkVariable* var = list.GetVarAt(index)) targets.push_back(var);
    }
    return targets;
}

} // namespace AkScoring_820

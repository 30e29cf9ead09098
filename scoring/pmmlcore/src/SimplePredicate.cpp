/*
 * Tests one field against one constant, with the comparison held as a split: a value for which the
 * split finds a child passes. Evaluate works on case records or on encoded values, and both paths
 * end in Answer, which handles notEqual. GetEncodedTest offers the plain numeric case as bare
 * limits. The setters fill in the operator and constant, and SetPredicateValue needs the split set
 * first to convert its text.
 */
#include "pmmlcore/SimplePredicate.h"

#include "SplitPredicateEval.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreEncoder.h"

#include <memory>
#include <typeinfo>

namespace AkVelmoraScore_820 {

using namespace SplitPredicateEval;

SimplePredicate::SimplePredicate() : fPredValue(NumericValue::GetSysmisValue()) {}

SimplePredicate::SimplePredicate(const ScoreSplitVar* split) : SimplePredicate() { ReplaceSplit(fpSplit, split); }

// Cloning the split gives the copy its own, as the destructor deletes it.
SimplePredicate::SimplePredicate(const SimplePredicate& other)
    : ScorePredicate(other),
      fpSplit(other.fpSplit != nullptr ? other.fpSplit->Clone() : nullptr),
      fPredValue(other.fPredValue),
      fPredText(other.fPredText),
      fPredOperator(other.fPredOperator),
      fValueIsMissing(other.fValueIsMissing) {}

SimplePredicate::~SimplePredicate() { delete fpSplit; }

ScorePredicate* SimplePredicate::Clone() const { return new SimplePredicate(*this); }

ScorePredicate::PredicateResult SimplePredicate::Evaluate(const ScoreCaseRecord* record,
                                                          const ScoreCaseRecord* derived) const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    if (var == nullptr) return kPredUnknown;
    const ScoreValue* value = FindValue(*var, record, derived);
    const double encoded = EncodedValue(*var, value);
    if (IsMissingForPredicate(*var, value, encoded)) {
        // A missing value passes when the split maps missing values to a child, and is unknown
        // otherwise. It never reaches Answer, so notEqual doesn't invert it.
        return fpSplit->GetMissvalMap() != -1 ? kPredTrue : kPredUnknown;
    }
    // Codes are used only for a discrete split; an encoded field with another kind of split is
    // looked up by its value below.
    const bool byCode = var->GetEncoder() != nullptr && fpSplit->GetSplitVarType() == ScoreSplitVar::DISCRETE_SPLIT;
    int child = -1;
    if (byCode) {
        child = fpSplit->GetSplitChildIndex(encoded);
    } else if (HoldsSinglePrecision(*var) && value->GetType() == ScoreValue::NUMERIC &&
               fpSplit->GetSplitVarType() == ScoreSplitVar::SCALE_SPLIT) {
        // A float field's number is the single-precision number it holds.
        child = fpSplit->GetSplitChildIndex(ToSinglePrecision(value->GetDouble()));
    } else {
        child = fpSplit->GetSplitChildIndex(value);
    }
    return Answer(*var, child != -1);
}

// For such a split, finding a child means the value matched the listed category, so notEqual has
// to turn the answer round. With "notEqual red", red finds a child and gives false, while blue
// finds none and gives true.
bool SimplePredicate::NegatesSplit(const ScoreDictVar& var) const {
    return fPredOperator == kNotEqual && var.GetMLevel() == ScoreDictVar::NOMINAL &&
           fpSplit->GetSplitVarType() == ScoreSplitVar::DISCRETE_SPLIT;
}

ScorePredicate::PredicateResult SimplePredicate::Answer(const ScoreDictVar& var, bool taken) const {
    if (NegatesSplit(var)) taken = !taken;
    return taken ? kPredTrue : kPredFalse;
}

ScorePredicate::PredicateResult SimplePredicate::Evaluate(const std::vector<double>& encoded) const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    if (var == nullptr) return kPredUnknown;
    double x = 0.0;
    // ReadEncoded returning true is treated as a missing value, with the same outcome as in the
    // record version.
    if (ReadEncoded(*var, encoded, x)) return fpSplit->GetMissvalMap() != -1 ? kPredTrue : kPredUnknown;
    return Answer(*var, fpSplit->GetSplitChildIndex(x) != -1);
}

// Describes the predicate as an index, limits and an answer for missing values, so a caller can
// test the encoded vector directly. On false, test is left untouched and Evaluate must be used.
bool SimplePredicate::GetEncodedTest(size_t encodedCount, EncodedTest& test) const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    // The exact type is required: a class derived from ScaleSplit might choose children
    // differently, and the limits alone would not show it.
    if (var == nullptr || typeid(*fpSplit) != typeid(ScaleSplit)) return false;
    const ScoreDictVar::MeasureLevel level = var->GetMLevel();
    // Leaving out nominal fields also means that NegatesSplit can't apply to a test handed out
    // here.
    if (level == ScoreDictVar::ORDINAL || level == ScoreDictVar::NOMINAL) return false;
    const int index = var->GetEncodedValueIndex();
    // Checked against encodedCount so that the index is valid for a vector of that size.
    if (index < 0 || static_cast<size_t>(index) >= encodedCount) return false;
    const auto& ranges = static_cast<const ScaleSplit*>(fpSplit)->GetSplitRanges();
    // One range leading to a real child is the only form that a single pair of limits can express.
    if (ranges.size() != 1 || ranges.front().second == -1) return false;
    const auto* range = ranges.front().first;
    if (range == nullptr || typeid(*range) != typeid(Range)) return false;
    test.index = index;
    test.limits = static_cast<const Range*>(range)->GetLimits();
    test.missingAnswer = fpSplit->GetMissvalMap() != -1 ? kPredTrue : kPredUnknown;
    return true;
}

bool SimplePredicate::IsDerivedPredictor() const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    return var != nullptr && var->IsDerivedVariable();
}

void SimplePredicate::SetSplit(const ScoreSplitVar* split) { ReplaceSplit(fpSplit, split); }

void SimplePredicate::Display(std::ostream& out) const { out << "Simple Predicate: \n"; }

void SimplePredicate::SetPredicateOperator(const std::string& text) {
    // An empty text keeps the current operator.
    if (text.empty()) return;
    // Indexed by operator code, so the order must match the enum from kEqual to kIsMissing.
    static const char* const kOperatorTexts[] = {"equal",       "notEqual",       "lessThan", "lessOrEqual",
                                                 "greaterThan", "greaterOrEqual", "isMissing"};
    for (int code = kEqual; code <= kIsMissing; ++code) {
        if (text == kOperatorTexts[code]) {
            fPredOperator = code;
            return;
        }
    }
    // Reached by every text not in the table, not just by "isNotMissing".
    fPredOperator = kIsNotMissing;
}

void SimplePredicate::SetPredicateValue(const std::string& text) {
    // The text is kept even when there is no field yet to convert it for.
    fPredText = text;
    const ScoreDictVar* var = FieldOf(fpSplit);
    if (var == nullptr) return;
    if (var->GetEncoder() != nullptr) {
        // The predicate's constant becomes a category of the field's encoder; the split lends
        // the field as const, but the translator building the predicate owns the dictionary.
        ScoreEncoder* encoder = const_cast<ScoreDictVar*>(var)->GetEncoder();
        // Encode may add a category: with a string encoder holding codes 0 to 2, a new constant
        // gets code 3.
        fPredValue = static_cast<double>(encoder->Encode(text));
        return;
    }
    var->ToMyNumber(text, fPredValue);  // left unchanged when the field cannot read text
}

} // namespace AkVelmoraScore_820

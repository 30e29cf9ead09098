/*
 * Tests a record's field against an owned split: a matching entry gives true, no match gives
 * false. A missing field is true if the split assigns missing values a child, and unknown
 * otherwise. The missing test here also serves the set predicate.
 */
#include "scorehub/predicate/ScoringSimplePredicate.h"

#include "scorehub/predicate/ScoringSplitVar.h"
#include "scorehub/xml/ScoringPMMLParser.h"

namespace AkScoring_820 {

using AkCommon_820::Value;
using AkXML_820::IAkVariable;

bool ScoringFieldIsMissing(const ScoringSplitVar& split, const Value& value) {
    const IAkVariable* var = split.GetSplitVar();
    // This must come first: the checks below dereference the variable.
    if (var == nullptr || value.IsMissing()) return true;
    const int level = var->GetMeasureLevel();
    // For categorical fields a value that is not valid counts as missing too, so an undeclared
    // category answers like an absent one rather than false.
    if (level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel) {
        return !ScoringPMMLParser::IsValidValue(var, value);
    }
    return ScoringPMMLParser::IsMissingValue(var, value);
}

ScoringSimplePredicate::ScoringSimplePredicate(const ScoringSplitVar* split) : fpSplit(split) {}

ScoringSimplePredicate::ScoringSimplePredicate(const ScoringSimplePredicate& other)
    : ScoringPredicate(other), fpSplit(other.fpSplit != nullptr ? other.fpSplit->Clone() : nullptr) {}

ScoringSimplePredicate::~ScoringSimplePredicate() { delete fpSplit; }

ScoringPredicate* ScoringSimplePredicate::Clone() const { return new ScoringSimplePredicate(*this); }

ScoringPredicate::PredicateResult ScoringSimplePredicate::Evaluate(const AkCommon_820::ValueRecord& record) const {
    if (fpSplit == nullptr) return kPredUnknown;
    const IAkVariable* var = fpSplit->GetSplitVar();
    const Value value = var != nullptr ? record.Get(var->GetVariableName()) : Value();
    // A map of -1 means no child for missing values. With a map of 1 a missing field gives true,
    // with -1 unknown.
    if (ScoringFieldIsMissing(*fpSplit, value)) return fpSplit->GetMissvalMap() != -1 ? kPredTrue : kPredUnknown;
    return fpSplit->GetEntryChildIndex(&value) != -1 ? kPredTrue : kPredFalse;
}

void ScoringSimplePredicate::Display(std::ostream& out) const { out << "Simple Predicate: \n"; }

} // namespace AkScoring_820

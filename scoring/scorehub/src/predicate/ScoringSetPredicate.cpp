/*
 * Tests whether a record's field is among the entries of an owned split, whatever child number the
 * matching entry carries, as long as it is not -1. A missing field answers unknown, so a compound
 * predicate above can go on to other children.
 */
#include "scorehub/predicate/ScoringSetPredicate.h"

#include "scorehub/predicate/ScoringSimplePredicate.h"
#include "scorehub/predicate/ScoringSplitVar.h"

namespace AkScoring_820 {

using AkCommon_820::Value;

ScoringSetPredicate::ScoringSetPredicate(const ScoringSplitVar* split) : fpSplit(split) {}

// The split is cloned because each predicate deletes its own.
ScoringSetPredicate::ScoringSetPredicate(const ScoringSetPredicate& other)
    : ScoringPredicate(other), fpSplit(other.fpSplit != nullptr ? other.fpSplit->Clone() : nullptr) {}

ScoringSetPredicate::~ScoringSetPredicate() { delete fpSplit; }

ScoringPredicate* ScoringSetPredicate::Clone() const { return new ScoringSetPredicate(*this); }

ScoringPredicate::PredicateResult ScoringSetPredicate::Evaluate(const AkCommon_820::ValueRecord& record) const {
    if (fpSplit == nullptr) return kPredUnknown;
    const AkXML_820::IAkVariable* var = fpSplit->GetSplitVar();
    // Without a variable the value is null, and ScoringFieldIsMissing then reports it missing.
    const Value value = var != nullptr ? record.Get(var->GetVariableName()) : Value();
    if (ScoringFieldIsMissing(*fpSplit, value)) return kPredUnknown;
    return fpSplit->GetEntryChildIndex(&value) != -1 ? kPredTrue : kPredFalse;
}

void ScoringSetPredicate::Display(std::ostream& out) const { out << "Set Predicate: \n"; }

} // namespace AkScoring_820

#ifndef SCOREHUB_SCORINGSIMPLEPREDICATE_H
#define SCOREHUB_SCORINGSIMPLEPREDICATE_H

#include "scorehub/predicate/ScoringPredicate.h"

namespace AkScoring_820 {

/// The comparison of one field with a constant, held as a split of the field whose child 0
/// means the comparison holds. A missing value (see ScoringFieldIsMissing) is true when the
/// split sends missing values to a child, else unknown.
class ScoringSimplePredicate : public ScoringPredicate {
public:
    ScoringSimplePredicate() = default;
    /// Takes the split (null allowed).
    explicit ScoringSimplePredicate(const ScoringSplitVar* split);
    /// A clone of the split.
    ScoringSimplePredicate(const ScoringSimplePredicate& other);
    ScoringSimplePredicate& operator=(const ScoringSimplePredicate&) = delete;
    /// Deletes the split.
    ~ScoringSimplePredicate() override;

    ScoringPredicate* Clone() const override;
    /// No split: unknown. A missing value: true when the split has a missing-value child, else
    /// unknown. Otherwise true when one of the split's entries takes the value (its
    /// missing-value child does not count), false when none does.
    PredicateResult Evaluate(const AkCommon_820::ValueRecord& record) const override;
    int GetPredType() const override { return kSimplePredicate; }
    bool IsDerivedPredictor() const override { return false; }
    /// Replaces the split without deleting the old one (the caller owns it from then on).
    void SetSplit(const ScoringSplitVar* split) override { fpSplit = split; }
    const ScoringSplitVar* GetSplit() const override { return fpSplit; }
    void Display(std::ostream& out) const override;

private:
    const ScoringSplitVar* fpSplit = nullptr;
};

/// Whether the split variable's value in the record counts as missing for a predicate: a null
/// or system-missing value; for a categorical field a value that is not valid for it; for any
/// other field a user-missing value. True without a variable.
bool ScoringFieldIsMissing(const ScoringSplitVar& split, const AkCommon_820::Value& value);

} // namespace AkScoring_820

#endif

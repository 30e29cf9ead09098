#ifndef SCOREHUB_SCORINGSETPREDICATE_H
#define SCOREHUB_SCORINGSETPREDICATE_H

#include "scorehub/predicate/ScoringPredicate.h"

namespace AkScoring_820 {

/// Whether a field's value is in (or out of) a set of values, held as a split of the field
/// whose child 0 means the predicate holds. A missing value is always unknown.
class ScoringSetPredicate : public ScoringPredicate {
public:
    ScoringSetPredicate() = default;
    /// Takes the split (null allowed).
    explicit ScoringSetPredicate(const ScoringSplitVar* split);
    /// A clone of the split.
    ScoringSetPredicate(const ScoringSetPredicate& other);
    ScoringSetPredicate& operator=(const ScoringSetPredicate&) = delete;
    /// Deletes the split.
    ~ScoringSetPredicate() override;

    ScoringPredicate* Clone() const override;
    /// No split or a missing value: unknown. Otherwise true when one of the split's entries takes
    /// the value (its missing-value child does not count), false when none does.
    PredicateResult Evaluate(const AkCommon_820::ValueRecord& record) const override;
    int GetPredType() const override { return kSetPredicate; }
    bool IsDerivedPredictor() const override { return false; }
    /// Replaces the split without deleting the old one (the caller owns it from then on).
    void SetSplit(const ScoringSplitVar* split) override { fpSplit = split; }
    const ScoringSplitVar* GetSplit() const override { return fpSplit; }
    void Display(std::ostream& out) const override;

private:
    const ScoringSplitVar* fpSplit = nullptr;
};

} // namespace AkScoring_820

#endif

#ifndef PMMLCORE_TRUEPREDICATE_H
#define PMMLCORE_TRUEPREDICATE_H

#include "pmmlcore/ScorePredicate.h"

namespace AkVelmoraScore_820 {

/// The constant predicate: true on any input. It holds no split.
class TruePredicate : public ScorePredicate {
public:
    TruePredicate() = default;

    ScorePredicate* Clone() const override { return new TruePredicate(*this); }
    PredicateResult Evaluate(const ScoreCaseRecord*, const ScoreCaseRecord*) const override { return kPredTrue; }
    PredicateResult Evaluate(const std::vector<double>&) const override { return kPredTrue; }
    int GetPredType() const override { return kTruePredicate; }
    bool IsDerivedPredictor() const override { return false; }
    /// Ignored; the split stays the caller's.
    void SetSplit(const ScoreSplitVar*) override {}
    ScoreSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override { out << "Constant TRUE\n"; }
};

} // namespace AkVelmoraScore_820

#endif

#ifndef PMMLCORE_FALSEPREDICATE_H
#define PMMLCORE_FALSEPREDICATE_H

#include "pmmlcore/ScorePredicate.h"

namespace AkVelmoraScore_820 {

/// The constant predicate: false on any input. It holds no split.
class FalsePredicate : public ScorePredicate {
public:
    FalsePredicate() = default;

    ScorePredicate* Clone() const override { return new FalsePredicate(*this); }
    PredicateResult Evaluate(const ScoreCaseRecord*, const ScoreCaseRecord*) const override { return kPredFalse; }
    PredicateResult Evaluate(const std::vector<double>&) const override { return kPredFalse; }
    int GetPredType() const override { return kFalsePredicate; }
    bool IsDerivedPredictor() const override { return false; }
    /// Ignored; the split stays the caller's.
    void SetSplit(const ScoreSplitVar*) override {}
    ScoreSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override { out << "Constant FALSE\n"; }
};

} // namespace AkVelmoraScore_820

#endif

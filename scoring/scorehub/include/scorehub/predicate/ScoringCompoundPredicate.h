#ifndef SCOREHUB_SCORINGCOMPOUNDPREDICATE_H
#define SCOREHUB_SCORINGCOMPOUNDPREDICATE_H

#include "scorehub/predicate/ScoringPredicate.h"

#include <vector>

namespace AkScoring_820 {

/// Children combined by "or", "and", "xor" or "surrogate", evaluated in list order and only
/// until the answer is decided.
class ScoringCompoundPredicate : public ScoringPredicate {
public:
    /// Surrogate, no children.
    ScoringCompoundPredicate();
    explicit ScoringCompoundPredicate(CompoundBoolOperator op);
    /// The operator and clones of the children.
    ScoringCompoundPredicate(const ScoringCompoundPredicate& other);
    ScoringCompoundPredicate& operator=(const ScoringCompoundPredicate&) = delete;
    /// Deletes the children.
    ~ScoringCompoundPredicate() override;

    ScoringPredicate* Clone() const override;
    /// or: true at the first true child, else unknown when a child was unknown, else false (no
    /// children: false). and: false at the first false child, else unknown when a child was
    /// unknown, else true (no children: true). xor: unknown at the first unknown child, else
    /// whether an odd number of children hold (no children: false). surrogate: the first
    /// answer that is not unknown, else unknown. Any other operator: unknown.
    PredicateResult Evaluate(const AkCommon_820::ValueRecord& record) const override;
    int GetPredType() const override { return kCompoundPredicate; }
    /// True when a child's is.
    bool IsDerivedPredictor() const override;
    void SetSplit(const ScoringSplitVar*) override {}
    const ScoringSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override;

    /// Appends the child and takes it.
    void AddPredicate(ScoringPredicate* predicate);
    /// Takes the first child that is this object out of the list without deleting it; false
    /// when it is not a child.
    bool RemovePredicate(ScoringPredicate* predicate);
    int GetCount() const { return static_cast<int>(fvChildren.size()); }
    const std::vector<ScoringPredicate*>& GetPredicates() const { return fvChildren; }
    void SetBoolOperator(CompoundBoolOperator op) { fOperator = op; }
    CompoundBoolOperator GetBoolOperator() const { return fOperator; }

private:
    std::vector<ScoringPredicate*> fvChildren;
    CompoundBoolOperator fOperator = kSurrogate;
};

} // namespace AkScoring_820

#endif

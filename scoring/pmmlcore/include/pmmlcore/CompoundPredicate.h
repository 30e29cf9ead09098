#ifndef PMMLCORE_COMPOUNDPREDICATE_H
#define PMMLCORE_COMPOUNDPREDICATE_H

#include "pmmlcore/ScorePredicate.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// Predicates combined by or, and, xor or surrogate (PMML CompoundPredicate). Members are owned
/// and evaluated in document order with the same arguments. A member's answer 3 (true through a
/// surrogate) counts as true under or, and and xor; surrogate passes it on unchanged.
///
/// | operator  | walk                                                                  | empty   |
/// |-----------|-----------------------------------------------------------------------|---------|
/// | or        | first true ends with true; else unknown if any unknown, else false    | false   |
/// | and       | first false ends with false; else unknown if any unknown, else true   | true    |
/// | xor       | first unknown ends with unknown; else true for an odd count of true   | false   |
/// | surrogate | first member unless unknown; then the first later answer that is not  | unknown |
/// |           | unknown, true giving 3; unknown when all are unknown                  |         |
///
/// Any other operator code answers unknown.
class CompoundPredicate : public ScorePredicate {
public:
    /// Surrogate, no members.
    CompoundPredicate();
    explicit CompoundPredicate(CompoundBoolOperator op);
    /// Clones of all members in order and the same operator.
    CompoundPredicate(const CompoundPredicate& other);
    CompoundPredicate& operator=(const CompoundPredicate&) = delete;
    /// Deletes the members.
    ~CompoundPredicate() override;

    ScorePredicate* Clone() const override;
    PredicateResult Evaluate(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const override;
    PredicateResult Evaluate(const std::vector<double>& encoded) const override;
    int GetPredType() const override { return kCompoundPredicate; }
    /// Whether any member reads a derived field.
    bool IsDerivedPredictor() const override;
    /// Ignored; the split stays the caller's.
    void SetSplit(const ScoreSplitVar*) override {}
    ScoreSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override;

    /// Evaluates the surrogate chain from member first on encoded values: first's answer unless
    /// unknown, then the first later answer that is not unknown (true giving 3), else unknown.
    /// False when the operator is not surrogate or first is not a member index.
    PredicateResult EvaluateSurrogate(const std::vector<double>& encoded, int first) const;

    /// Appends member, owned from then on; null is ignored.
    void AddPredicate(ScorePredicate* member);
    /// Takes the first member equal to member out without deleting it (the caller owns it
    /// again); false when it is not a member.
    bool RemovePredicate(ScorePredicate* member);
    int GetCount() const { return static_cast<int>(fvMembers.size()); }
    std::vector<ScorePredicate*>& GetPredicates() { return fvMembers; }
    const std::vector<ScorePredicate*>& GetPredicates() const { return fvMembers; }
    void SetBoolOperator(CompoundBoolOperator op) { fBoolOperator = op; }
    CompoundBoolOperator GetBoolOperator() const { return fBoolOperator; }

private:
    // Combines the members' answers by the operator; ask(member) evaluates one member.
    template <typename Ask>
    PredicateResult Combine(const Ask& ask) const;

    std::vector<ScorePredicate*> fvMembers;
    CompoundBoolOperator fBoolOperator = kSurrogate;
};

} // namespace AkVelmoraScore_820

#endif

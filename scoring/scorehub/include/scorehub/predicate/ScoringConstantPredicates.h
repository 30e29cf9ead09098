/*
 * Supplies the two predicates whose answer is fixed: neither looks at the record, so a missing
 * field can't turn the result into unknown. Neither has data members, so a clone is just a new
 * object of the same class and every instance of a class behaves alike.
 */
#ifndef SCOREHUB_SCORINGCONSTANTPREDICATES_H
#define SCOREHUB_SCORINGCONSTANTPREDICATES_H

#include "scorehub/predicate/ScoringPredicate.h"

namespace AkScoring_820 {

/// PMML True: holds for every record.
class ScoringTruePredicate : public ScoringPredicate {
public:
    ScoringPredicate* Clone() const override { return new ScoringTruePredicate(); }
    PredicateResult Evaluate(const AkCommon_820::ValueRecord&) const override { return kPredTrue; }
    int GetPredType() const override { return kTruePredicate; }
    bool IsDerivedPredictor() const override { return false; }
    // The pointer is dropped, neither kept nor deleted, so a caller that hands over an owned split
    // must still free it.
    void SetSplit(const ScoringSplitVar*) override {}
    const ScoringSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override { out << "Constant TRUE\n"; }
};

/// PMML False: holds for no record.
class ScoringFalsePredicate : public ScoringPredicate {
public:
    ScoringPredicate* Clone() const override { return new ScoringFalsePredicate(); }
    PredicateResult Evaluate(const AkCommon_820::ValueRecord&) const override { return kPredFalse; }
    int GetPredType() const override { return kFalsePredicate; }
    bool IsDerivedPredictor() const override { return false; }
    void SetSplit(const ScoringSplitVar*) override {}
    const ScoringSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override { out << "Constant FALSE\n"; }
};

} // namespace AkScoring_820

#endif

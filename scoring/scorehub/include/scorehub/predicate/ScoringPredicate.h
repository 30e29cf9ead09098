#ifndef SCOREHUB_SCORINGPREDICATE_H
#define SCOREHUB_SCORINGPREDICATE_H

#include "statbase/core/ValueRecord.h"

#include <ostream>

namespace AkScoring_820 {

class ScoringSplitVar;

/// A PMML condition on one record of field values, answering true, false or unknown; unknown
/// comes from missing values and goes through compound predicates as PMML prescribes. A
/// simple or set predicate holds where its split sends the value to a child. An interface
/// without data; the virtual slot order is fixed.
class ScoringPredicate {
public:
    enum PredicateResult : int { kPredTrue = 0, kPredFalse = 1, kPredUnknown = 2 };
    enum CompoundBoolOperator : int { kOr = 0, kAnd = 1, kXor = 2, kSurrogate = 3 };
    /// GetPredType codes.
    enum PredicateType : int {
        kCompoundPredicate = 0,
        kSimplePredicate = 1,
        kSetPredicate = 2,
        kTruePredicate = 3,
        kFalsePredicate = 4
    };

    virtual ~ScoringPredicate() = default;
    /// A deep copy, owned by the caller.
    virtual ScoringPredicate* Clone() const = 0;
    /// The answer for the record (fields looked up by name).
    virtual PredicateResult Evaluate(const AkCommon_820::ValueRecord& record) const = 0;
    virtual int GetPredType() const = 0;
    virtual bool IsDerivedPredictor() const = 0;
    /// Simple and set predicates: the new split (the old one is not deleted); others ignore it.
    virtual void SetSplit(const ScoringSplitVar* split) = 0;
    /// The split; null for predicates without one.
    virtual const ScoringSplitVar* GetSplit() const = 0;
    /// One diagnostic line naming the kind of predicate.
    virtual void Display(std::ostream& out) const = 0;
};

} // namespace AkScoring_820

#endif

#ifndef PMMLCORE_SCOREPREDICATE_H
#define PMMLCORE_SCOREPREDICATE_H

#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreSplitVar.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The condition of a tree node or rule, evaluated per record to true, false or unknown. A
/// simple or set predicate holds a split in which its comparison is encoded: a value that
/// satisfies the predicate leads to child 0 or more, any other to -1. An interface without
/// data; the virtual slot order is part of the interface.
class ScorePredicate {
public:
    /// The three-valued answer; kPredSurrogateTrue is true decided by a surrogate, answered only
    /// by a surrogate compound predicate.
    enum PredicateResult : int {
        kPredTrue = 0,
        kPredFalse = 1,
        kPredUnknown = 2,
        kPredSurrogateTrue = 3
    };

    /// The PMML booleanOperator texts "or", "and", "xor" and "surrogate".
    enum CompoundBoolOperator : int {
        kOr = 0,
        kAnd = 1,
        kXor = 2,
        kSurrogate = 3
    };

    /// What GetPredType answers.
    enum PredicateType : int {
        kCompoundPredicate = 0,
        kSimplePredicate = 1,
        kSetPredicate = 2,
        kTruePredicate = 3,
        kFalsePredicate = 4
    };

    /// Deletes what the predicate owns (its split, or its members).
    virtual ~ScorePredicate() = default;
    /// A deep copy owned by the caller.
    virtual ScorePredicate* Clone() const = 0;
    /// Evaluates on case records: derived fields are read from derived when it is given, else
    /// from record. Unknown when the predicate has no split or its split no field.
    virtual PredicateResult Evaluate(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const = 0;
    /// Evaluates on encoded values: each field at its encoded-value index, a categorical field
    /// as its code (-2 missing), a continuous one as its number (system-missing when missing).
    /// Unknown when the predicate has no split or its split no field.
    virtual PredicateResult Evaluate(const std::vector<double>& encoded) const = 0;
    /// One of PredicateType.
    virtual int GetPredType() const = 0;
    /// Whether the predicate reads a derived field (for a compound one: any member does).
    virtual bool IsDerivedPredictor() const = 0;
    /// Takes ownership of split (simple and set predicates; a split held before is deleted
    /// unless it is the same one). Other predicates ignore it and leave it with the caller.
    virtual void SetSplit(const ScoreSplitVar* split) = 0;
    /// The split, still owned by the predicate; null for predicates without one.
    virtual ScoreSplitVar* GetSplit() const = 0;
    /// One line naming the kind of predicate.
    virtual void Display(std::ostream& out) const = 0;

protected:
    ScorePredicate() = default;
    ScorePredicate(const ScorePredicate&) = default;
    ScorePredicate& operator=(const ScorePredicate&) = default;
};

} // namespace AkVelmoraScore_820

#endif

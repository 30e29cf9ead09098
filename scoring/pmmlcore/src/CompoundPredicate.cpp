/*
 * Joins the answers of member predicates, each true, false or unknown, by or, and, xor or
 * surrogate. Both Evaluate forms hand Combine a small callable that asks one member, so the
 * joining rules do not depend on the kind of input. EvaluateSurrogate applies the surrogate rule
 * again, starting from a chosen member. The members are owned: copying clones them and the
 * destructor deletes them.
 */
#include "pmmlcore/CompoundPredicate.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

namespace {

// A member's true, also when a surrogate decided it.
bool IsTrue(ScorePredicate::PredicateResult r) {
    return r == ScorePredicate::kPredTrue || r == ScorePredicate::kPredSurrogateTrue;
}

} // namespace

CompoundPredicate::CompoundPredicate() = default;

CompoundPredicate::CompoundPredicate(CompoundBoolOperator op) : fBoolOperator(op) {}

CompoundPredicate::CompoundPredicate(const CompoundPredicate& other)
    : ScorePredicate(other), fBoolOperator(other.fBoolOperator) {
    fvMembers.reserve(other.fvMembers.size());
    for (const ScorePredicate* member : other.fvMembers) fvMembers.push_back(member->Clone());
}

CompoundPredicate::~CompoundPredicate() {
    for (ScorePredicate* member : fvMembers) delete member;
}

ScorePredicate* CompoundPredicate::Clone() const { return new CompoundPredicate(*this); }

// Members are asked in the order they were added, and asking stops once the answer is settled, so
// later members may not be evaluated at all.
template <typename Ask>
ScorePredicate::PredicateResult CompoundPredicate::Combine(const Ask& ask) const {
    switch (fBoolOperator) {
    case kOr: {
        bool anyUnknown = false;
        for (const ScorePredicate* member : fvMembers) {
            const PredicateResult r = ask(*member);
            // A true beats an unknown seen before it: unknown then true is true, unknown then
            // false is unknown. With no members the answer is false.
            if (IsTrue(r)) return kPredTrue;
            if (r == kPredUnknown) anyUnknown = true;
        }
        return anyUnknown ? kPredUnknown : kPredFalse;
    }
    case kAnd: {
        bool anyUnknown = false;
        for (const ScorePredicate* member : fvMembers) {
            const PredicateResult r = ask(*member);
            // A false settles it even after an unknown. With no members the answer is true.
            if (r == kPredFalse) return kPredFalse;
            if (r == kPredUnknown) anyUnknown = true;
        }
        return anyUnknown ? kPredUnknown : kPredTrue;
    }
    case kXor: {
        bool odd = false;
        for (const ScorePredicate* member : fvMembers) {
            const PredicateResult r = ask(*member);
            // One unknown leaves the parity open, so it decides the whole. Otherwise an odd number
            // of trues is true: three give true, two give false.
            if (r == kPredUnknown) return kPredUnknown;
            if (IsTrue(r)) odd = !odd;
        }
        return odd ? kPredTrue : kPredFalse;
    }
    case kSurrogate: {
        if (fvMembers.empty()) return kPredUnknown;
        const PredicateResult first = ask(*fvMembers.front());
        // Only an unknown moves on to the surrogates; a false from the first member is final.
        if (first != kPredUnknown) return first;
        for (size_t i = 1; i < fvMembers.size(); ++i) {
            const PredicateResult r = ask(*fvMembers[i]);
            if (r == kPredTrue) return kPredSurrogateTrue;
            if (r != kPredUnknown) return r;
        }
        return kPredUnknown;
    }
    default:
        return kPredUnknown;
    }
}

ScorePredicate::PredicateResult CompoundPredicate::Evaluate(const ScoreCaseRecord* record,
                                                            const ScoreCaseRecord* derived) const {
    return Combine([record, derived](const ScorePredicate& member) { return member.Evaluate(record, derived); });
}

ScorePredicate::PredicateResult CompoundPredicate::Evaluate(const std::vector<double>& encoded) const {
    return Combine([&encoded](const ScorePredicate& member) { return member.Evaluate(encoded); });
}

ScorePredicate::PredicateResult CompoundPredicate::EvaluateSurrogate(const std::vector<double>& encoded,
                                                                     int first) const {
    // Another operator or an index out of range answers false, not unknown.
    if (fBoolOperator != kSurrogate || first < 0 || first >= GetCount()) return kPredFalse;
    // The member at `first` counts as the primary one, so its true stays a plain true. With
    // `first` 2, members 0 and 1 are not asked and a true from member 3 is a surrogate true.
    const PredicateResult answer = fvMembers[static_cast<size_t>(first)]->Evaluate(encoded);
    if (answer != kPredUnknown) return answer;
    for (size_t i = static_cast<size_t>(first) + 1; i < fvMembers.size(); ++i) {
        const PredicateResult r = fvMembers[i]->Evaluate(encoded);
        if (r == kPredTrue) return kPredSurrogateTrue;
        if (r != kPredUnknown) return r;
    }
    return kPredUnknown;
}

bool CompoundPredicate::IsDerivedPredictor() const {
    return std::any_of(fvMembers.begin(), fvMembers.end(),
                       [](const ScorePredicate* member) { return member->IsDerivedPredictor(); });
}

void CompoundPredicate::Display(std::ostream& out) const { out << "Compound Predicate: \n"; }

void CompoundPredicate::AddPredicate(ScorePredicate* member) {
    // The predicate now owns the member. Null is dropped here, so the loops can use members
    // without a test.
    if (member != nullptr) fvMembers.push_back(member);
}

bool CompoundPredicate::RemovePredicate(ScorePredicate* member) {
    const auto it = std::find(fvMembers.begin(), fvMembers.end(), member);
    if (it == fvMembers.end()) return false;
    // The member is found by address and taken out without being deleted, so the caller owns it
    // from here on.
    fvMembers.erase(it);
    return true;
}

} // namespace AkVelmoraScore_820

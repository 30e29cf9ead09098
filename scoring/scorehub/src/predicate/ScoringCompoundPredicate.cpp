/*
 * Joins child predicates with one boolean operator in three-valued logic, where unknown stands
 * beside true and false. Evaluate asks the children in the order they were added and stops as soon
 * as the answer is settled; a child may itself be a compound, so the evaluation recurses through a
 * tree. The object owns its children: copying clones them and destruction deletes them.
 */
#include "scorehub/predicate/ScoringCompoundPredicate.h"

#include <algorithm>

namespace AkScoring_820 {

ScoringCompoundPredicate::ScoringCompoundPredicate() = default;

ScoringCompoundPredicate::ScoringCompoundPredicate(CompoundBoolOperator op) : fOperator(op) {}

// The copy is deep because both objects delete their children; null entries keep their place.
ScoringCompoundPredicate::ScoringCompoundPredicate(const ScoringCompoundPredicate& other)
    : ScoringPredicate(other), fOperator(other.fOperator) {
    fvChildren.reserve(other.fvChildren.size());
    for (const ScoringPredicate* child : other.fvChildren) {
        fvChildren.push_back(child != nullptr ? child->Clone() : nullptr);
    }
}

ScoringCompoundPredicate::~ScoringCompoundPredicate() {
    for (ScoringPredicate* child : fvChildren) delete child;
}

ScoringPredicate* ScoringCompoundPredicate::Clone() const { return new ScoringCompoundPredicate(*this); }

// Ownership passes to this object, so the same pointer must not be added twice or deleted
// elsewhere.
void ScoringCompoundPredicate::AddPredicate(ScoringPredicate* predicate) { fvChildren.push_back(predicate); }

// Takes out the first matching pointer without deleting it, so ownership returns to the caller.
// False means it was not found and nothing changed.
bool ScoringCompoundPredicate::RemovePredicate(ScoringPredicate* predicate) {
    const auto it = std::find(fvChildren.begin(), fvChildren.end(), predicate);
    if (it == fvChildren.end()) return false;
    fvChildren.erase(it);
    return true;
}

ScoringPredicate::PredicateResult ScoringCompoundPredicate::Evaluate(const AkCommon_820::ValueRecord& record) const {
    // A null child (never added by the readers) answers unknown.
    auto answer = [&record](const ScoringPredicate* child) {
        return child != nullptr ? child->Evaluate(record) : kPredUnknown;
    };
    bool sawUnknown = false;
    switch (fOperator) {
    case kOr:
        // One true decides, even after an unknown: unknown, true gives true, but unknown, false
        // gives unknown. With no children the answer is false.
        for (const ScoringPredicate* child : fvChildren) {
            const PredicateResult result = answer(child);
            if (result == kPredTrue) return kPredTrue;
            sawUnknown = sawUnknown || result == kPredUnknown;
        }
        return sawUnknown ? kPredUnknown : kPredFalse;
    case kAnd:
        // The mirror case: unknown, false gives false, but unknown, true gives unknown. With no
        // children the answer is true.
        for (const ScoringPredicate* child : fvChildren) {
            const PredicateResult result = answer(child);
            if (result == kPredFalse) return kPredFalse;
            sawUnknown = sawUnknown || result == kPredUnknown;
        }
        return sawUnknown ? kPredUnknown : kPredTrue;
    case kXor: {
        // The answer is true for an odd number of true children: true, true, true gives true and
        // true, true gives false. One unknown child leaves the parity open, so it ends the loop.
        bool odd = false;
        for (const ScoringPredicate* child : fvChildren) {
            const PredicateResult result = answer(child);
            if (result == kPredUnknown) return kPredUnknown;
            if (result == kPredTrue) odd = !odd;
        }
        return odd ? kPredTrue : kPredFalse;
    }
    case kSurrogate:
        // Child order is a ranking: a later child is asked only when those before it answered
        // unknown.
        for (const ScoringPredicate* child : fvChildren) {
            const PredicateResult result = answer(child);
            if (result != kPredUnknown) return result;
        }
        return kPredUnknown;
    default: return kPredUnknown;
    }
}

bool ScoringCompoundPredicate::IsDerivedPredictor() const {
    return std::any_of(fvChildren.begin(), fvChildren.end(),
                       [](const ScoringPredicate* child) { return child != nullptr && child->IsDerivedPredictor(); });
}

void ScoringCompoundPredicate::Display(std::ostream& out) const { out << "Compound Predicate: \n"; }

} // namespace AkScoring_820

/*
 * Holds the rule constructor, the text output of rules and predictions, and the ordering that
 * ranks predictions by confidence.
 */
#include "seqbase/SeqRules.h"

#include "statbase/core/AkDisplay.h"

#include <ostream>

namespace SEQUENCE_NAMESPACE_800 {

namespace {
constexpr int kRulePrecision = 4;
constexpr int kPredictionPrecision = 10;
} // namespace

SeqAssociationRule::SeqAssociationRule(const Sequence& antecedent, const Sequence& consequent, double support,
                                       double confidence, double cause, int joinType)
    : fAntecedent(antecedent), fConsequent(consequent), fSupport(support), fConfidence(confidence), fCause(cause),
      fJoinType(joinType) {}

void SeqAssociationRule::Display() const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    fAntecedent.Display(false);
    os << (fJoinType == 1 ? "=>" : "&") << "\n";
    fConsequent.Display(false);
    // The precision stays set on the shared stream after this call.
    os.precision(kRulePrecision);
    os << "Support " << fSupport << " Confidence " << fConfidence << " Cause " << fCause << "\n";
}

void SeqConsequentDescriptor::display() const {
    std::ostream& os = *AkDisplay_820::GetOutStream();
    os << "Item " << fItem << " Support " << fSupport;
    // Set after the support is written, so it affects only confidence and cause here.
    os.precision(kPredictionPrecision);
    os << " Confidence " << fConfidence << " Cause " << fCause << "\n";
}

// Equal confidences put the larger item code first: at 0.5, item 7 precedes item 3. A NaN equals
// nothing, so the second test returns false for it.
bool greaterConfidence(const SeqConsequentDescriptor& a, const SeqConsequentDescriptor& b) {
    if (a.GetConfidence() > b.GetConfidence()) return true;
    if (!(a.GetConfidence() == b.GetConfidence())) return false;
    return b.GetItem() < a.GetItem();
}

} // namespace SEQUENCE_NAMESPACE_800

#ifndef SEQBASE_SEQRULES_H
#define SEQBASE_SEQRULES_H

// The result types of the sequence core: one sequential rule, and one predicted item.

#include "seqbase/Sequence.h"

namespace SEQUENCE_NAMESPACE_800 {

class SeqAssociationRule {
public:
    // joinType 1: the consequent's sets follow the antecedent's; 0: the consequent's first set
    // happens together with the antecedent's last set.
    SeqAssociationRule(const Sequence& antecedent, const Sequence& consequent, double support, double confidence,
                       double cause, int joinType);

    const Sequence& GetAntecedent() const { return fAntecedent; }
    const Sequence& GetConsequent() const { return fConsequent; }
    double GetSupport() const { return fSupport; }
    double GetConfidence() const { return fConfidence; }
    double GetCause() const { return fCause; }
    int GetJoinType() const { return fJoinType; }

    // The antecedent, "=>" (joinType 1) or "&", the consequent, then the three measures at
    // precision 4 (left so) on the display stream.
    void Display() const;

private:
    Sequence fAntecedent;
    Sequence fConsequent;
    double fSupport;
    double fConfidence;
    double fCause;
    int fJoinType;
};

class SeqConsequentDescriptor {
public:
    // Support comes before confidence here, while the fields hold confidence first.
    SeqConsequentDescriptor(int item, double support, double confidence, double cause)
        : fItem(item), fConfidence(confidence), fSupport(support), fCause(cause) {}

    int GetItem() const { return fItem; }
    double GetConfidence() const { return fConfidence; }
    double GetSupport() const { return fSupport; }
    double GetCause() const { return fCause; }
    void SetItem(int item) { fItem = item; }
    void SetConfidence(double confidence) { fConfidence = confidence; }
    void SetSupport(double support) { fSupport = support; }
    void SetCause(double cause) { fCause = cause; }

    // "Item " item " Support " support, then at precision 10 (left so) the confidence and cause.
    void display() const;

private:
    int fItem;
    double fConfidence;
    double fSupport;
    double fCause;
};

// Strict order of predictions: larger confidence first, then the larger item.
bool greaterConfidence(const SeqConsequentDescriptor& a, const SeqConsequentDescriptor& b);

} // namespace SEQUENCE_NAMESPACE_800

#endif

#ifndef ASSOCBASE_ASSOCIATIONRULE_H
#define ASSOCBASE_ASSOCIATIONRULE_H

#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"

#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <string>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// A rule antecedent => consequent with its support (count of both over the transaction
/// count), confidence (count of both over the antecedent's count) and lift (confidence over the
/// consequent's support).
class AssociationRule {
public:
    AssociationRule(const ItemSet& antecedent, const ItemSet& consequent, double support, double confidence, double lift)
        : fAntecedent(antecedent), fConsequent(consequent), fSupport(support), fConfidence(confidence), fLift(lift) {}
    const ItemSet& getAntecedent() const { return fAntecedent; }
    const ItemSet& getConsequent() const { return fConsequent; }
    double getSupport() const { return fSupport; }
    double getConfidence() const { return fConfidence; }
    double getLift() const { return fLift; }

private:
    ItemSet fAntecedent;
    ItemSet fConsequent;
    double fSupport;
    double fConfidence;
    double fLift;
};

/// One predicted item with its measures. The constructor takes support before confidence.
class ConsequentDescriptor {
public:
    ConsequentDescriptor(int item, double support, double confidence, double lift)
        : fItem(item), fConfidence(confidence), fSupport(support), fLift(lift) {}
    int getItem() const { return fItem; }
    double getConfidence() const { return fConfidence; }
    double getSupport() const { return fSupport; }
    double getLift() const { return fLift; }
    void setItem(int item) { fItem = item; }
    void setConfidence(double v) { fConfidence = v; }
    void setSupport(double v) { fSupport = v; }
    void setLift(double v) { fLift = v; }

private:
    int fItem;
    double fConfidence;
    double fSupport;
    double fLift;
};

/// The rule and prediction orders: each answers whether the first goes before the second. A
/// comparison of numbers that are not numbers is false.
struct RuleComparison {
    /// Confidence, then support, both descending; then the smaller antecedent, then consequent.
    static bool rulesConfCompare(const AssociationRule& a, const AssociationRule& b);
    /// Support, then confidence, both descending; then antecedent, consequent.
    static bool rulesSuppCompare(const AssociationRule& a, const AssociationRule& b);
    /// Lift, then confidence, both descending; then antecedent, consequent.
    static bool rulesLiftCompare(const AssociationRule& a, const AssociationRule& b);
    /// Confidence descending, then the smaller item.
    static bool consDescrConfCompare(const ConsequentDescriptor& a, const ConsequentDescriptor& b);
};

/// Pairs by count, then by set address; equal when they point at the same set.
bool operator<(const ISCPair& a, const ISCPair& b);
bool operator==(const ISCPair& a, const ISCPair& b);

/// A max-heap of pairs by count, used from index 1; index 0 holds a sentinel of the largest
/// count. The heap owns the pairs it holds (not their sets and counters, except the
/// sentinel's); its destructor frees the pairs left together with their sets and counters.
class Heap {
public:
    explicit Heap(int capacity);
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap();
    /// Appends and sifts up while the parent's count is not greater (newer equal counts rise).
    void insert(ISCPair* pair);
    /// The pair of the largest count, which the caller frees; null when only the sentinel is left.
    ISCPair* remove();
    /// Frees every pair but the sentinel (not their sets or counters).
    void clear();
    /// Pairs held, the sentinel not counted.
    int size() const { return static_cast<int>(fvEntries.size()) - 1; }

private:
    static int CountOf(const ISCPair* p) { return p->counter->getCount(); }
    std::vector<ISCPair*> fvEntries;
};

/// The progress of rule generation: "bounds" is the set reached, "setTotal" the number of sets.
class CreateRulesReporter : public AkCommon_820::ProgressReport {
public:
    CreateRulesReporter(int current, int total) : fCurrent(current), fTotal(total) {}
    ~CreateRulesReporter() override = default;
    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string&) override { return 0.0; }

private:
    int fCurrent;
    int fTotal;
};

} // namespace ASSOC_NAMESPACE_800

#endif

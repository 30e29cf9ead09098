// Rule generation: the antecedent boundary of every frequent set, found by a max-heap walk down
// the subsets, turned into rules with support, confidence and lift, and the rule orders.
#include "assocbase/AssocStatus.h"
#include "assocbase/AssociationRule.h"
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkPower.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace ASSOC_NAMESPACE_800 {

namespace {
// Tolerance that lets a quotient a rounding error away from a whole number pass as that number in
// countThreshold.
constexpr double kThresholdUlps = 100.0;

// -1, 0 or 1 by the larger number first; 2 when either is not a number.
int Descending(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return 2;
    return a > b ? -1 : a < b ? 1 : 0;
}

// Antecedent, then consequent, by the item-set order.
bool BySets(const AssociationRule& a, const AssociationRule& b) {
    if (a.getAntecedent() < b.getAntecedent()) return true;
    if (b.getAntecedent() < a.getAntecedent()) return false;
    return a.getConsequent() < b.getConsequent();
}

// The second pair of numbers decides only when the first ties, and the item sets decide last, so
// rules with equal figures do not depend on the hash tables' iteration order.
bool TwoKeys(double a1, double b1, double a2, double b2, const AssociationRule& a, const AssociationRule& b) {
    const int first = Descending(a1, b1);
    if (first != 0) return first == -1;
    const int second = Descending(a2, b2);
    if (second != 0) return second == -1;
    return BySets(a, b);
}
} // namespace

bool RuleComparison::rulesConfCompare(const AssociationRule& a, const AssociationRule& b) {
    return TwoKeys(a.getConfidence(), b.getConfidence(), a.getSupport(), b.getSupport(), a, b);
}

bool RuleComparison::rulesSuppCompare(const AssociationRule& a, const AssociationRule& b) {
    return TwoKeys(a.getSupport(), b.getSupport(), a.getConfidence(), b.getConfidence(), a, b);
}

bool RuleComparison::rulesLiftCompare(const AssociationRule& a, const AssociationRule& b) {
    return TwoKeys(a.getLift(), b.getLift(), a.getConfidence(), b.getConfidence(), a, b);
}

bool RuleComparison::consDescrConfCompare(const ConsequentDescriptor& a, const ConsequentDescriptor& b) {
    const int order = Descending(a.getConfidence(), b.getConfidence());
    if (order != 0) return order == -1;
    return a.getItem() < b.getItem();
}

// Both counters must be non-null. Equal counts fall back to the addresses of the sets, not to
// their items.
bool operator<(const ISCPair& a, const ISCPair& b) {
    if (a.counter->getCount() != b.counter->getCount()) return a.counter->getCount() < b.counter->getCount();
    return a.set < b.set;
}

// Identity of the set object: two separate sets with the same items are not equal here, and the
// counters play no part.
bool operator==(const ISCPair& a, const ISCPair& b) { return a.set == b.set; }

// --- the heap -----------------------------------------------------------------------------

Heap::Heap(int capacity) {
    fvEntries.reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 1) + 1);
    // Slot 0 is a filler that the heap owns, so real entries start at 1, with the parent of i at i
    // / 2 and its children at 2i and 2i + 1.
    fvEntries.push_back(new ISCPair{new ItemSet(), new LatticeSetDescriptor(INT_MAX, 0, 0, 10)});
}

Heap::~Heap() {
    for (ISCPair* p : fvEntries) {
        // Whatever is still in the heap loses its set and counter too. Pairs that borrow them from
        // the dictionary must therefore be dropped with clear() first, as createNgetBoundary does.
        delete p->set;
        delete p->counter;
        delete p;
    }
}

void Heap::insert(ISCPair* pair) {
    fvEntries.push_back(pair);
    std::size_t at = fvEntries.size() - 1;
    // Parents slide down until one counts strictly more. Inserting 45 into 50, 30, 40 starts at
    // slot 4, moves 30 there from slot 2, and stops below 50, so 45 lands in slot 2.
    while (at > 1 && !(CountOf(fvEntries[at / 2]) > CountOf(pair))) {
        fvEntries[at] = fvEntries[at / 2];
        at /= 2;
    }
    fvEntries[at] = pair;
}

// Answers the pair with the highest count, or null when only the filler is left. The pair object
// passes to the caller; its set and counter are not touched.
ISCPair* Heap::remove() {
    if (fvEntries.size() < 2) return nullptr;
    ISCPair* top = fvEntries[1];
    // The last entry takes the root and is then sifted down past larger children. If it was the
    // only one, the size check below skips the sift.
    fvEntries[1] = fvEntries.back();
    fvEntries.pop_back();
    const std::size_t n = fvEntries.size();
    if (n > 1) {
        ISCPair* moving = fvEntries[1];
        std::size_t at = 1;
        while (2 * at < n) {
            std::size_t child = 2 * at;
            if (child + 1 < n && CountOf(fvEntries[child + 1]) > CountOf(fvEntries[child])) ++child;
            if (!(CountOf(fvEntries[child]) > CountOf(moving))) break;
            fvEntries[at] = fvEntries[child];
            at = child;
        }
        fvEntries[at] = moving;
    }
    return top;
}

void Heap::clear() {
    // Frees the pair objects alone, unlike the destructor, and keeps the filler in slot 0.
    for (std::size_t i = 1; i < fvEntries.size(); ++i) delete fvEntries[i];
    fvEntries.resize(1);
}

int CreateRulesReporter::DiscreteMeasure(const std::string& name) {
    if (name == "bounds") return fCurrent;
    if (name == "setTotal") return fTotal;
    return 0;
}

// --- rule generation ------------------------------------------------------------------------

int SetDictionary::countThreshold(double r) {
    // A confidence of 0 makes the bound infinite (or not a number for a count of 0): every
    // count lies below it. Bounds beyond the int range are clamped before any conversion.
    if (std::isnan(r) || r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    // A quotient of 99.99999999999999 rounds to 100 and is accepted as 100, where truncation would
    // give 99 and lose an antecedent counted exactly 100. For 66.7 the candidate 67 is too far
    // off, so the result is 66.
    const int t = static_cast<int>(r + 0.5);
    if (ReVero_820::AkPower::AlmostEqual(r, t, kThresholdUlps)) return t;
    return static_cast<int>(r);
}

// Walks from a frequent set S down through subsets with one item less, highest count first,
// collecting the antecedents that reach the confidence. With nonredundant only those without a
// qualifying smaller subset are kept. The caller owns boundary, which is allocated before any
// return; visited and heap are scratch tables, left empty for the next call.
AkCommon_820::AkStatus* SetDictionary::createNgetBoundary(ISCPair* pair, double minConfidence, HashtablePair*& boundary,
                                                          HashtablePair* visited, Heap* heap, bool nonredundant) {
    boundary = new HashtablePair(fpSettings->GetInitialBoundarySize());
    if (pair->counter == nullptr) return new AkCommon_820::AkStatus(AssocStatus::Error(AssocStatus::kNoCounter));
    // Confidence is count(S) / count(A), so A qualifies while its count is at most count(S) /
    // minConfidence: 20 at 0.5 allows up to 40.
    const int limit = countThreshold(pair->counter->getCount() / minConfidence);
    // The heap gets its own copy because the loop deletes each pair it removes, while the caller's
    // pair must survive.
    heap->insert(new ISCPair(*pair));
    while (heap->size() > 0) {
        if (fCancelled) {
            fCancelSeen = true;
            break;
        }
        std::unique_ptr<ISCPair> x(heap->remove());
        visited->put(x->set, x->counter);
        bool qualifyingChild = false;
        for (int i = 0; i < x->set->getSize(); ++i) {
            const std::unique_ptr<ItemSet> smaller(x->set->omit(i));
            // A subset missing from the dictionary neither qualifies nor enters the heap.
            const ISCPair* y = StoredPair(*smaller);
            // Dropping more items never lowers a count, so nothing below a subset over the limit
            // can qualify and the branch ends here.
            if (y == nullptr || y->counter == nullptr || y->counter->getCount() > limit) continue;
            // Set before the visited test: a child already reached from another parent still makes
            // x redundant.
            qualifyingChild = true;
            if (!visited->containsKey(y->set)) {
                // Marked when queued, not when removed, so that a subset shared by two parents, as
                // {1} is by {1, 2} and {1, 3}, enters the heap once.
                visited->put(y->set, y->counter);
                heap->insert(new ISCPair(*y));
            }
        }
        if (nonredundant && qualifyingChild) continue;
        if (!boundary->containsKey(x->set)) boundary->put(x->set, x->counter);
    }
    visited->clear();
    heap->clear();
    return fCancelSeen ? new AkCommon_820::AkStatus(AssocStatus::Error(AssocStatus::kCancelled)) : &fStatus;
}

// Finds the frequent sets, computes a boundary for each, thins the boundaries if nonredundant, and
// only then emits rules, so a cancelled or failed run adds none. New rules are appended and the
// whole vector is sorted by confidence.
AkCommon_820::AkStatus* SetDictionary::CreateNgetRules(double minSupport, double minConfidence,
                                                       std::vector<AssociationRule>& rules,
                                                       AkCommon_820::ProgressListener* listener, bool nonredundant) {
    if (LongestSet() == 0) return new AkCommon_820::AkStatus(AssocStatus::Warning(AssocStatus::kEmptyLattice));
    // A report frequency below 1 would divide by zero: every set is reported then.
    const int frequency = std::max(1, fpSettings->GetReportFrequency());
    const double n = getCountOfEmpty();
    HashtablePair visited(fpSettings->GetInitialBoundarySearchSize());
    HashtablePair frequent(fpSettings->GetInitialBoundarySearchSize());
    Heap heap(fpSettings->GetInitialBoundarySize());
    // The support threshold of pruning: a count reaches it as it reaches a set's support.
    AkCommon_820::AkStatus* status = findAllSets(Threshold(minSupport * n), &frequent);
    // The position in entries is the number of a set from here on: boundaries and copies use the
    // same index.
    std::vector<ISCPair> entries;
    for (HashIterator it = frequent.begin(); it != frequent.end(); ++it) entries.push_back(*it);
    const int total = static_cast<int>(entries.size());
    std::vector<std::unique_ptr<HashtablePair>> boundaries;
    std::vector<std::unique_ptr<HashtablePair>> copies;
    auto report = [&](int current) {
        if (listener == nullptr) return;
        CreateRulesReporter reporter(current, total);
        listener->OnProgress(&reporter);
    };
    int done = 0;
    for (int i = 0; i < total; ++i) {
        HashtablePair* boundary = nullptr;
        AkCommon_820::AkStatus* found = createNgetBoundary(&entries[static_cast<std::size_t>(i)], minConfidence, boundary,
                                                           &visited, &heap, nonredundant);
        // Ownership is taken before the status is examined, so the table is freed on failure too.
        boundaries.emplace_back(boundary);
        if (i % frequency == 0) report(i + 1);
        // An earlier status is deleted unless it is the shared member fStatus.
        if (status != &fStatus) delete status;
        status = found;
        if (!status->IsOK()) break;
        // Thinning removes from the copies and reads the untouched boundaries, so the outcome does
        // not depend on the order of the sets.
        copies.emplace_back(new HashtablePair(*boundary));
        ++done;
    }
    // Skips a report the loop has just made: with a frequency of 10, 21 sets were last reported at
    // 21, while 25 sets still need this one.
    if (done % frequency != 1) report(done);
    const bool complete = done == total;
    if (complete && nonredundant) {
        for (int j = 0; j < total; ++j) {
            if (boundaries[static_cast<std::size_t>(j)]->size() == 0) continue;
            const ISCPair& s = entries[static_cast<std::size_t>(j)];
            const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(s.counter);
            for (int a = 0; lattice != nullptr && a < lattice->getNumberOfAdjacent(); ++a) {
                const ItemSet up(*s.set, lattice->getAdjacentItem(a));
                const ISCPair* bigger = frequent.get(&up);
                if (bigger == nullptr) continue;
                // The counter's max-missed value is read as the bigger set's index in boundaries;
                // a value out of range is passed over.
                const int p = bigger->counter->getMaxMissed();
                if (p < 0 || p >= total) continue;
                for (const_HashIterator it = boundaries[static_cast<std::size_t>(p)]->begin();
                     it != boundaries[static_cast<std::size_t>(p)]->end(); ++it) {
                    // An antecedent that also serves a set one item larger is dropped here: {1}
                    // giving {2} goes when {1} gives {2, 3}. The delete frees the detached pair
                    // object only.
                    delete copies[static_cast<std::size_t>(j)]->remove(it->set);
                }
            }
        }
    }
    if (complete) {
        for (int j = 0; j < total; ++j) {
            const ISCPair& s = entries[static_cast<std::size_t>(j)];
            const double cS = s.counter->getCount();
            for (const_HashIterator it = copies[static_cast<std::size_t>(j)]->begin();
                 it != copies[static_cast<std::size_t>(j)]->end(); ++it) {
                const ItemSet consequent(*s.set, *it->set);
                // S can be in its own boundary, which leaves nothing for the consequent.
                if (consequent.getSize() == 0) continue;
                const double cA = it->counter->getCount();
                const double cC = getCount(&consequent);
                // With n = 100, cS = 20, cA = 25 and cC = 40, the support is 0.2, the confidence
                // 0.8 and the lift 0.8 / 40 * 100 = 2.
                rules.emplace_back(*it->set, consequent, cS / n, cS / cA, (cS / cA) / cC * n);
            }
        }
    }
    // The same set and counter pointers sit in several of these tables, so each is emptied before
    // its destructor runs.
    for (auto& table : boundaries) table->clear();
    for (auto& table : copies) table->clear();
    frequent.clear();
    sortRulesByConfidence(rules);
    return status;
}

void SetDictionary::sortRulesBySupport(std::vector<AssociationRule>& rules) const {
    std::sort(rules.begin(), rules.end(), RuleComparison::rulesSuppCompare);
}

void SetDictionary::sortRulesByConfidence(std::vector<AssociationRule>& rules) const {
    std::sort(rules.begin(), rules.end(), RuleComparison::rulesConfCompare);
}

void SetDictionary::sortRulesByLift(std::vector<AssociationRule>& rules) const {
    std::sort(rules.begin(), rules.end(), RuleComparison::rulesLiftCompare);
}

void SetDictionary::sortItemsByConfidence(std::map<int, ConsequentDescriptor>& candidates, int maxItems,
                                          std::vector<ConsequentDescriptor>& out) const {
    // Appends to whatever out holds; the sort and the cut then cover the old entries as well.
    for (const auto& entry : candidates) out.push_back(entry.second);
    std::sort(out.begin(), out.end(), RuleComparison::consDescrConfCompare);
    if (maxItems >= 0 && static_cast<int>(out.size()) > maxItems) out.erase(out.begin() + maxItems, out.end());
}

} // namespace ASSOC_NAMESPACE_800

// Rules and items under constraints on support, confidence, lift and on the items each side of
// a rule must hold or may use.
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

// Collects in boundary the antecedents that can split set into a qualifying rule. It starts from
// the largest permitted antecedent and drops one item at a time, each dropped item moving to the
// consequent. The boundary is allocated before any return, so the caller owns a table, perhaps
// empty, on every path.
AkCommon_820::AkStatus* SetDictionary::createNgetBoundary(ItemSet* set, const ItemSet* antHas, const ItemSet* antIn,
                                                          const ItemSet* conHas, const ItemSet* conIn,
                                                          double minConfidence, double maxConfidence, int antMinLen,
                                                          int antMaxLen, int conMinLen, int conMaxLen,
                                                          bool nonredundant, HashtablePair*& boundary,
                                                          HashtablePair* visited) {
    boundary = new HashtablePair(fpSettings->GetInitialBoundarySize());
    const ISCPair* whole = StoredPair(*set);
    if (whole == nullptr || whole->counter == nullptr) return &fStatus;
    const int cS = whole->counter->getCount();
    // Both sides together make up the whole set, so a limit on one bounds the other: with 5 items
    // and at most 2 in the consequent, the antecedent needs at least 3.
    const int lowAnt = std::max(antMinLen, set->getSize() - conMaxLen);
    const int highAnt = std::min(antMaxLen, set->getSize() - conMinLen);
    // Confidence is the set's count divided by the antecedent's, so a minimum confidence caps the
    // antecedent's count. A set counted 30 times at a minimum of 0.6 gives 30 / 0.6 = 50.
    const int thr = countThreshold(cS / minConfidence);
    const ISCPair* start = whole;
    // Items required in the consequent, and those antIn does not allow, must leave the antecedent
    // at once. The items moved out must all be allowed by conIn. Smaller antecedents never have
    // lower counts, so if this one already exceeds thr no subset can qualify and the boundary
    // stays empty.
    if (conHas->getSize() > 0 || antIn != nullptr) {
        std::unique_ptr<ItemSet> top(conHas->getSize() > 0 ? new ItemSet(*set, *conHas) : new ItemSet(*set));
        if (antIn != nullptr) top.reset(top->intersect(antIn));
        start = StoredPair(*top);
        const ItemSet moved(*set, *top);
        if (start == nullptr || start->counter == nullptr || start->counter->getCount() > thr ||
            top->getSize() < lowAnt || (conIn != nullptr && !moved.isSubsetOf(conIn)))
            return &fStatus;
    }
    // The maximum confidence works the other way, as a floor on the count: 30 / 0.75 = 40, so an
    // antecedent counted 35 times is too confident.
    const double lowCount = cS / maxConfidence;
    Heap heap(fpSettings->GetInitialBoundarySize());
    heap.insert(new ISCPair(*start));
    while (heap.size() > 0) {
        if (fCancelled) {
            fCancelSeen = true;
            break;
        }
        std::unique_ptr<ISCPair> x(heap.remove());
        visited->put(x->set, x->counter);
        bool qualifyingChild = false;
        if (x->set->getSize() > lowAnt && x->set->getSize() > 0) {
            for (int i = 0; i < x->set->getSize(); ++i) {
                const int item = x->set->getItemAt(i);
                // An item required in the antecedent cannot be dropped, nor can one the consequent
                // may not use.
                if (antHas->hasItem(item) || (conIn != nullptr && !conIn->hasItem(item))) continue;
                const std::unique_ptr<ItemSet> smaller(x->set->omit(i));
                const ISCPair* y = StoredPair(*smaller);
                // Dropping further items cannot lower the count, so the whole branch below this
                // subset is given up.
                if (y == nullptr || y->counter == nullptr || y->counter->getCount() > thr) continue;
                qualifyingChild = true;
                // The same subset is reached by dropping items in different orders, as {1} is from
                // {1,2} and {1,3}; marking it on insertion puts it in the heap once.
                if (!visited->containsKey(y->set)) {
                    visited->put(y->set, y->counter);
                    heap.insert(new ISCPair(*y));
                }
            }
        }
        // A smaller qualifying antecedent gives a rule with a larger consequent from the same set,
        // which makes this one redundant.
        if (nonredundant && qualifyingChild) continue;
        // Failing the count floor or the length cap only keeps x out of the boundary. Its subsets
        // were queued above, since they are shorter, have counts at least as high and may still
        // pass.
        if (x->counter->getCount() >= lowCount && x->set->getSize() <= highAnt && !boundary->containsKey(x->set))
            boundary->put(x->set, x->counter);
    }
    // The caller passes the same visited table for each set, so a leftover entry would hide a
    // subset that the next set shares.
    visited->clear();
    heap.clear();
    return fCancelSeen ? new AkCommon_820::AkStatus(AssocStatus::Error(AssocStatus::kCancelled)) : &fStatus;
}

// Works in stages: find the item sets that meet support and length, build a boundary of
// antecedents for each, drop redundant entries, then test every remaining split against the exact
// limits. Rules are appended to the caller's vector, so entries already in it are sorted too and
// count towards maxRules.
AkCommon_820::AkStatus* SetDictionary::GetRulesSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                       double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                       ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conHas,
                                                       ItemSet* conIn, int conMinLen, int conMaxLen, int maxRules,
                                                       bool nonredundant, std::vector<AssociationRule>& rules,
                                                       AkCommon_820::ProgressListener* listener) {
    if (LongestSet() == 0) return new AkCommon_820::AkStatus(AssocStatus::Warning(AssocStatus::kEmptyLattice));
    // A null required set becomes an empty one, which demands nothing. Null antIn and conIn stay
    // null and mean that any item is allowed.
    const ItemSet noItems;
    const ItemSet* has = antHas != nullptr ? antHas : &noItems;
    const ItemSet* conHasSet = conHas != nullptr ? conHas : &noItems;
    // At least 1, since the progress check below takes a remainder by it.
    const int frequency = std::max(1, fpSettings->GetReportFrequency());
    const double n = getCountOfEmpty();
    // A set can only yield a rule if it holds the required items of both sides.
    const std::unique_ptr<ItemSet> u(has->setUnion(conHasSet));
    const int minCount = countThreshold(n * minSupport);
    const int maxCount = countThreshold(n * maxSupport);
    const int minLen = antMinLen + conMinLen;
    const int maxLen = antMaxLen + conMaxLen;
    std::set<ItemSet> found;
    AkCommon_820::AkStatus* status = nullptr;
    // With both sides restricted, no usable set has an item outside the union of the two lists. If
    // only one side is restricted, the other may hold any item, so no such union exists; when
    // items are also required, that restriction is left to the boundary step and the final tests.
    if (antIn != nullptr && conIn != nullptr) {
        std::unique_ptr<ItemSet> within(antIn->setUnion(conIn));
        status = FindItemSets(u.get(), within.get(), minCount, maxCount, minLen, maxLen, found);
    } else if (has->getSize() > 0 || conHasSet->getSize() > 0 || (antIn == nullptr && conIn == nullptr)) {
        status = FindItemSets(u.get(), minCount, maxCount, minLen, maxLen, found);
    } else {
        status = FindItemSetsNew(antIn != nullptr ? antIn : conIn, minCount, maxCount, minLen, maxLen, found);
    }
    if (status->IsOK()) {
        const std::vector<ItemSet> sets(found.begin(), found.end());
        const int total = static_cast<int>(sets.size());
        HashtablePair visited(fpSettings->GetInitialBoundarySearchSize());
        std::vector<std::unique_ptr<HashtablePair>> boundaries;
        // Redundant entries are removed from the copies, so the boundaries being compared against
        // stay complete.
        std::vector<std::unique_ptr<HashtablePair>> copies;
        for (int i = 0; i < total && status->IsOK(); ++i) {
            HashtablePair* boundary = nullptr;
            ItemSet s = sets[static_cast<std::size_t>(i)];
            status = createNgetBoundary(&s, has, antIn, conHasSet, conIn, minConfidence, maxConfidence, antMinLen,
                                        antMaxLen, conMinLen, conMaxLen, nonredundant, boundary, &visited);
            // Stored before the status is checked, so the table is freed on failure too. While the
            // status is OK, boundaries, copies and sets share the same index.
            boundaries.emplace_back(boundary);
            if (listener != nullptr && i % frequency == 0) {
                CreateRulesReporter reporter(i + 1, total);
                listener->OnProgress(&reporter);
            }
            if (status->IsOK()) copies.emplace_back(new HashtablePair(*boundary));
        }
        // Reports the full total whatever the frequency: with 250 sets and a frequency of 100, the
        // loop's last report is for set 201.
        if (listener != nullptr) {
            CreateRulesReporter reporter(total, total);
            listener->OnProgress(&reporter);
        }
        // An antecedent that also serves a set with one more item gives a stronger rule there: 1
        // -> 2 is dropped when 1 -> 2,3 qualifies.
        if (status->IsOK() && nonredundant && !fCancelled) {
            for (int i = 0; i < total; ++i) {
                if (boundaries[static_cast<std::size_t>(i)]->size() == 0) continue;
                const ItemSet& s = sets[static_cast<std::size_t>(i)];
                // A descriptor of another type gives null here, and the loop then does not run.
                const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(getDescriptor(&s));
                for (int a = 0; lattice != nullptr && a < lattice->getNumberOfAdjacent(); ++a) {
                    const ItemSet up(s, lattice->getAdjacentItem(a));
                    const auto at = std::find(sets.begin() + i, sets.end(), up);
                    // A superset that was not among the sets found has no boundary to compare
                    // with.
                    if (at == sets.end()) continue;
                    const HashtablePair& other = *boundaries[static_cast<std::size_t>(at - sets.begin())];
                    for (const_HashIterator it = other.begin(); it != other.end(); ++it)
                        delete copies[static_cast<std::size_t>(i)]->remove(it->set);
                }
            }
        }
        if (status->IsOK() && !fCancelled) {
            for (int i = 0; i < total; ++i) {
                const ItemSet& s = sets[static_cast<std::size_t>(i)];
                // Held as a double so that the divisions for support and confidence keep their
                // fractions.
                const double cS = getCount(&s);
                const double support = cS / n;
                // The search worked with whole-number thresholds, so the ratio itself is tested
                // here.
                if (support < minSupport || support > maxSupport) continue;
                for (const_HashIterator it = copies[static_cast<std::size_t>(i)]->begin();
                     it != copies[static_cast<std::size_t>(i)]->end(); ++it) {
                    const ItemSet& a = *it->set;
                    const double confidence = cS / it->counter->getCount();
                    if (a.getSize() < antMinLen || a.getSize() > antMaxLen || !has->isSubsetOf(&a) ||
                        (antIn != nullptr && !a.isSubsetOf(antIn)) || confidence < minConfidence ||
                        confidence > maxConfidence)
                        continue;
                    const ItemSet c(s, a);
                    if (c.getSize() < conMinLen || c.getSize() > conMaxLen || (conIn != nullptr && !c.isSubsetOf(conIn)) ||
                        !conHasSet->isSubsetOf(&c))
                        continue;
                    const SetCounter* cd = getDescriptor(&c);
                    // Lift is confidence over the consequent's own support: 0.6 with a consequent
                    // counted 200 times in 1000 gives 0.6 / 200 * 1000 = 3. Without a descriptor
                    // it is 0, which passes only if minLift is 0 or less.
                    const double lift = cd != nullptr ? confidence / cd->getCount() * n : 0;
                    if (lift >= minLift) rules.emplace_back(a, c, support, confidence, lift);
                }
            }
        }
        for (auto& table : boundaries) table->clear();
        for (auto& table : copies) table->clear();
    }
    switch (orderBy) {
    case 'S': sortRulesBySupport(rules); break;
    case 'L': sortRulesByLift(rules); break;
    case 'C': sortRulesByConfidence(rules); break;
    default: break;
    }
    // Cutting comes after sorting, so the front of the chosen order is what remains. A negative
    // maxRules means no limit, while 0 keeps nothing.
    if (maxRules >= 0 && static_cast<int>(rules.size()) > maxRules) rules.erase(rules.begin() + maxRules, rules.end());
    return status;
}

AkCommon_820::AkStatus* SetDictionary::GetItemsSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                       double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                       ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conIn,
                                                       int maxItems, std::vector<ConsequentDescriptor>& out,
                                                       AkCommon_820::ProgressListener* listener) {
    if (LongestSet() == 0) return new AkCommon_820::AkStatus(AssocStatus::Warning(AssocStatus::kEmptyLattice));
    std::vector<AssociationRule> rules;
    // Consequents are fixed at one item, and the rule count is left open because many rules can
    // share a consequent; a limit of maxItems here could lose items before duplicates are dropped.
    AkCommon_820::AkStatus* status =
        GetRulesSpecial(minConfidence, maxConfidence, minSupport, maxSupport, minLift, orderBy, antHas, antIn,
                        antMinLen, antMaxLen, &fEmptySet, conIn, 1, 1, INT_MAX, false, rules, listener);
    // Unlike maxRules, a maxItems of 0 or less yields no items.
    if (status->IsOK() && maxItems > 0) {
        std::set<int> seen;
        for (const AssociationRule& rule : rules) {
            const int item = rule.getConsequent().getItemAt(0);
            // The first rule in the requested order supplies the item's figures. Rules with
            // consequents 7, 7, 3 and a maxItems of 2 give 7 and 3.
            if (!seen.insert(item).second) continue;
            out.emplace_back(item, rule.getSupport(), rule.getConfidence(), rule.getLift());
            if (static_cast<int>(seen.size()) >= maxItems) break;
        }
    }
    return status;
}

} // namespace ASSOC_NAMESPACE_800

// Queries of a built lattice: item recommendation for a basket, the support level of a set's
// k best supersets, and the items that have recommendations.
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <utility>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

// Without a basket the single items are ranked by support. With one, the stored subsets of the
// basket are walked breadth first, and each adjacent item outside the basket becomes a candidate
// that keeps its best confidence over those subsets. The empty-lattice warning is a new object,
// while the other returns hand out the member fStatus, which a caller must not delete.
AkCommon_820::AkStatus* SetDictionary::GetItems(ItemSet* basket, int maxItems, std::vector<ConsequentDescriptor>& out) {
    if (LongestSet() == 0) return new AkCommon_820::AkStatus(AssocStatus::Warning(AssocStatus::kEmptyLattice));
    const int empty = getCountOfEmpty();
    // A missing or zero total becomes 1, so the divisions below stay defined and supports are then
    // plain counts.
    const double n = empty != 0 ? empty : 1;
    if (basket == nullptr) {
        std::map<int, ConsequentDescriptor> singles;
        for (const_HashIterator it = fvLevels[1]->begin(); it != fvLevels[1]->end(); ++it) {
            const double c = it->counter != nullptr ? it->counter->getCount() : 0;
            // With an empty antecedent the confidence equals the support, c / n, and the lift is 1
            // by definition.
            singles.emplace(it->set->getItemAt(0), ConsequentDescriptor(it->set->getItemAt(0), c / n, c / n, 1.0));
        }
        sortItemsByConfidence(singles, maxItems, out);
        return &fStatus;
    }
    // An empty basket, or a lattice without pairs, can recommend nothing: out stays as it was and
    // the status is the normal one.
    if (basket->getSize() == 0 || LongestSet() < 2) return &fStatus;
    // The keys of the lookups are the dictionary's fixed keys, refilled in place, so a query
    // copies no set once the buffers have grown.
    std::vector<QueuedSet>& queue = fvQueryQueue;
    std::vector<int>& pool = fvQueryItems;
    std::vector<ConsequentDescriptor>& candidates = fvQueryCandidates;
    queue.clear();
    pool.clear();
    candidates.clear();
    for (int i = 0; i < basket->getSize(); ++i) {
        const int b = basket->getItemAt(i);
        if (SetCounter* d = getDescriptor(b)) {
            // The entry keeps an offset into pool rather than a pointer, because pool may
            // reallocate as it grows. The offset is taken before the item is pushed.
            queue.push_back({pool.size(), 1, d});
            pool.push_back(b);
        }
    }
    std::vector<int>& up = fvQueryKey;
    std::unique_ptr<ItemSet> temp;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        // A copy, not a reference: the push_back further down may reallocate the queue.
        const QueuedSet x = queue[head];
        if (x.counter == nullptr) throw DictionaryFailure("a stored part of the basket has no counter");
        const double cX = x.counter->getCount();
        const int last = pool[x.offset + static_cast<std::size_t>(x.size) - 1];
        const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(x.counter);
        const int adjacent = lattice != nullptr ? lattice->getNumberOfAdjacent() : 0;
        up.resize(static_cast<std::size_t>(x.size) + 1);
        for (int i = 0; i < adjacent; ++i) {
            const int c = lattice->getAdjacentItem(i);
            // X with c, in ascending order.
            const int* items = pool.data() + x.offset;
            // Merges c into its place: for X = {2, 5} and c = 3, up becomes 2, then 3, then 5.
            int j = 0;
            for (; j < x.size && items[j] < c; ++j) up[static_cast<std::size_t>(j)] = items[j];
            up[static_cast<std::size_t>(j)] = c;
            for (; j < x.size; ++j) up[static_cast<std::size_t>(j) + 1] = items[j];
            // A set in memory with its counter is taken as found; anything else goes through the
            // key, disk store included.
            SetCounter* held = InMemory(up.data(), x.size + 1);
            if (basket->hasItem(c)) {
                // Growing only by items above the last one reaches a basket subset along a single
                // path: {1, 3} is queued from {1} and not again from {3}.
                if (c > last) {
                    // This may be null; the check at the head of the loop throws when the entry's
                    // turn comes.
                    SetCounter* ud = held != nullptr ? held : getDescriptor(KeyOf(up.data(), x.size + 1, temp));
                    queue.push_back({pool.size(), x.size + 1, ud});
                    pool.insert(pool.end(), up.begin(), up.end());
                }
                continue;
            }
            const double cXc = held != nullptr ? held->getCount() : getCount(KeyOf(up.data(), x.size + 1, temp));
            const double confidence = cXc / cX;
            // The lift (a lookup of c's count) only for a candidate that is kept.
            auto found = std::lower_bound(candidates.begin(), candidates.end(), c,
                                          [](const ConsequentDescriptor& d, int item) { return d.getItem() < item; });
            if (found == candidates.end() || found->getItem() != c) {
                // With n = 100, cX = 20, cXc = 10 and a count of 25 for c, the support is 0.1, the
                // confidence 0.5 and the lift 0.5 / 25 * 100 = 2. Inserting at the lower bound
                // keeps candidates sorted by item, which the binary search needs.
                candidates.insert(found, ConsequentDescriptor(c, cXc / n, confidence, confidence / getCount(c) * n));
            } else if (confidence > found->getConfidence()) {
                // Only a strictly better confidence gets here, so on a tie the subset met first,
                // never a longer one, keeps its figures.
                found->setSupport(cXc / n);
                found->setConfidence(confidence);
                found->setLift(confidence / getCount(c) * n);
            }
        }
    }
    // The candidates in ascending item order, as sortItemsByConfidence takes them from its map.
    out.insert(out.end(), candidates.begin(), candidates.end());
    std::sort(out.begin(), out.end(), RuleComparison::consDescrConfCompare);
    // A negative maxItems means no limit, and 0 empties out. Entries the caller already had in out
    // are sorted and cut along with the new ones.
    if (maxItems >= 0 && static_cast<int>(out.size()) > maxItems) out.erase(out.begin() + maxItems, out.end());
    return &fStatus;
}

// The set itself is the first one taken. With counts 40 for the set and 30 and 25 for its
// supersets, k = 2 takes 40, then 30, and answers 0.3 for a total of 100. Best-first order is
// right because a superset never counts more than its subset.
double SetDictionary::FindSupport(const ItemSet* set, int k) {
    const SetCounter* start = getDescriptor(set);
    if (start == nullptr || k < 1) return -1;
    // Best count first; a set reached from two taken sets is queued once.
    std::priority_queue<std::pair<int, const ItemSet*>> heap;
    // The heap points at the elements of this set, whose addresses stay put across later inserts.
    // Dereferencing is fine here, as a null argument has already returned -1 through its null
    // descriptor.
    std::set<ItemSet> queued{*set};
    heap.emplace(start->getCount(), &*queued.begin());
    int taken = 0;
    int lastCount = 0;
    while (!heap.empty() && taken < k) {
        const auto [count, x] = heap.top();
        heap.pop();
        ++taken;
        lastCount = count;
        const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(getDescriptor(x));
        const int adjacent = lattice != nullptr ? lattice->getNumberOfAdjacent() : 0;
        for (int i = 0; i < adjacent; ++i) {
            ItemSet up(*x, lattice->getAdjacentItem(i));
            const SetCounter* d = getDescriptor(&up);
            if (d == nullptr) {
                std::ostream& out = *AkDisplay_820::GetOutStream();
                out << "Bad Counter in findSupport for the set" << '\n';
                out.flush();
                up.display();
                continue;
            }
            const auto inserted = queued.insert(std::move(up));
            if (inserted.second) heap.emplace(d->getCount(), &*inserted.first);
        }
    }
    const int n = getCountOfEmpty();
    // Fewer than k reachable sets, or an empty total, answers -1 rather than the count of the last
    // set taken.
    return taken == k && n != 0 ? static_cast<double>(lastCount) / n : -1;
}

ItemSet* SetDictionary::GetItemsWithRecommendations() {
    std::vector<int> items;
    if (fLatticeBuilt && LongestSet() != 0) {
        for (const_HashIterator it = fvLevels[1]->begin(); it != fvLevels[1]->end(); ++it) {
            const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(it->counter);
            if (lattice != nullptr && lattice->getNumberOfAdjacent() > 0) items.push_back(it->set->getItemAt(0));
        }
    }
    // The hash table yields items in no useful order, so they are sorted before the set is built.
    // The caller owns the new set, which is empty when nothing qualifies.
    std::sort(items.begin(), items.end());
    return new ItemSet(items.data(), static_cast<int>(items.size()));
}

} // namespace ASSOC_NAMESPACE_800

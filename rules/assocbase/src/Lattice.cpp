// The lattice of the set dictionary: one-item extension lists on every stored set, kept clean
// after pruning, and the upward walks that collect sets from them.
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <deque>
#include <iostream>
#include <memory>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

namespace {

// Links each stored set to its one-item extensions and collects supersets by following those
// links. buildLattice turns plain counters into lattice descriptors whose adjacent items name the
// extensions; it has to run before the walks, which find no way up from a plain counter. After
// pruning, cleanLattice drops links to sets that are gone. The searches climb from a start set
// through these lists, and the sub-lattice methods copy selected levels into a new dictionary.
std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

// The capacity (and growth) of a converted set's adjacent-item list.
constexpr int kAdjacentCapacity = 10;

// Gives null for a plain counter as well as for a null one, so callers need just one test.
LatticeSetDescriptor* LatticeOf(SetCounter* c) { return dynamic_cast<LatticeSetDescriptor*>(c); }

// A lattice descriptor with the counter's count, ordinal and missed bound.
LatticeSetDescriptor* Converted(const SetCounter& c) {
    return new LatticeSetDescriptor(c.getCount(), c.getOrdinalOfEntry(), c.getMaxMissed(), kAdjacentCapacity);
}

} // namespace

// Level k holds the sets of k items, so the size picks the table. The test against the top level
// keeps the index within the vector.
ISCPair* SetDictionary::StoredPair(const ItemSet& s) const {
    if (s.getSize() > fMaxLevel) return nullptr;
    return fvLevels[static_cast<std::size_t>(s.getSize())]->get(&s);
}

// Checks only the subsets with one item left out. That is enough, because every level is checked
// in turn: {2, 5, 7} needs {2, 5}, which in its own turn needs {2} and {5}.
bool SetDictionary::HoldsEverySubset() const {
    std::vector<int> items;
    for (int k = 1; k <= fMaxLevel; ++k) {
        const HashtablePair& below = *fvLevels[static_cast<std::size_t>(k - 1)];
        const HashtablePair& table = *fvLevels[static_cast<std::size_t>(k)];
        for (const_HashIterator it = table.begin(); it != table.end(); ++it) {
            for (int j = 0; j < k; ++j) {
                items.clear();
                for (int i = 0; i < k; ++i)
                    if (i != j) items.push_back(it->set->getItemAt(i));
                if (below.Find(items.data(), k - 1) == nullptr) return false;
            }
        }
    }
    return true;
}

// Works upwards, since a set of size k records itself in its subsets of size k - 1, whose counters
// must already be lattice descriptors. For {2, 5}, item 5 goes into the list of {2} and item 2
// into that of {5}.
void SetDictionary::buildLattice() {
    const int singles = CountSetsOfSize(1);
    HashtablePair& level0 = *fvLevels[0];
    ISCPair* empty = level0.get(&fEmptySet);
    if (empty == nullptr) {
        // Every dictionary stores the empty set; one without it gets it with no count.
        level0.put(new ItemSet(), new SetCounter(0, 0));
        ++fSetsInStore;
        empty = level0.get(&fEmptySet);
    }
    const int emptyCount = empty->counter != nullptr ? empty->counter->getCount() : 0;
    auto* top = new LatticeSetDescriptor(emptyCount, singles);
    if (fCarmaMode && empty->counter != nullptr) {
        top->setOrdinalOfEntry(empty->counter->getOrdinalOfEntry());
        top->setMaxMissed(empty->counter->getMaxMissed());
    }
    if (singles > 0 && fMaxLevel >= 1) {
        HashtablePair& level1 = *fvLevels[1];
        for (HashIterator it = level1.begin(); it != level1.end(); ++it) {
            ItemSet* s = (*it).set;
            top->addAdjacentItem(s->getItemAt(0));
            const SetCounter* old = (*it).counter;
            // Passing the stored set pointer back replaces only the counter, so no node moves
            // during the iteration. The old counter is read by Converted before putOverwrite
            // deletes it.
            level1.putOverwrite(s, old != nullptr ? Converted(*old) : new LatticeSetDescriptor(0, kAdjacentCapacity));
        }
    }
    // The empty set's list is complete by now, as it holds the item of each one-item set.
    level0.putOverwrite(empty->set, top);

    const int longest = LongestSet();
    for (int k = 2; k <= longest; ++k) {
        HashtablePair& level = *fvLevels[static_cast<std::size_t>(k)];
        for (HashIterator it = level.begin(); it != level.end(); ++it) {
            ItemSet* s = (*it).set;
            const SetCounter* old = (*it).counter;
            level.putOverwrite(s, old != nullptr ? Converted(*old) : new LatticeSetDescriptor(0, kAdjacentCapacity));
            for (int j = 0; j < k; ++j) {
                // The omitted item is exactly what leads from the subset back up to s.
                const std::unique_ptr<ItemSet> subset(s->omit(j));
                ISCPair* below = StoredPair(*subset);
                LatticeSetDescriptor* d = below != nullptr ? LatticeOf(below->counter) : nullptr;
                if (d != nullptr) {
                    d->addAdjacentItem(s->getItemAt(j));
                    continue;
                }
                std::ostream& out = Diagnostics();
                // A subset can be absent or stored without a lattice descriptor; just the first
                // case names the sets. Either way the link is left out and building goes on.
                if (below == nullptr) {
                    out << "Error during buildLattice! Not found subset: ";
                    subset->Display(out);
                    out << " of the set ";
                    s->Display(out);
                }
                out << "z=" << j << ", i=" << k << '\n' << "Error building lattice level " << s->getSize() << '\n';
                out.flush();
            }
        }
    }
    fLatticeBuilt = true;
}

// Removes the items whose extension is no longer stored. If {2} lists 5 and 7 and {2, 7} has been
// pruned, only 5 remains.
void SetDictionary::cleanAdjacentList(const ItemSet* set) {
    LatticeSetDescriptor* d = LatticeOf(getDescriptor(set));
    if (d == nullptr) {
        set->Display(Diagnostics());
        Diagnostics() << "Set Has No Counter\n";
        Diagnostics().flush();
        return;
    }
    OrderedArray& items = d->getAdjacentItems();
    // Running from the end keeps the positions still to be visited unchanged by a removal.
    for (int i = items.getSize() - 1; i >= 0; --i) {
        const ItemSet up(*set, items[i]);
        if (!hasSet(&up)) items.removeAt(i);
    }
    items.trim();
}

void SetDictionary::cleanLattice() {
    for (int level = 0; level <= LongestSet(); ++level) {
        const HashtablePair& table = *fvLevels[static_cast<std::size_t>(level)];
        for (const_HashIterator it = table.begin(); it != table.end(); ++it) cleanAdjacentList(it->set);
    }
}

// Scans all levels instead of following links, so it also works before buildLattice. The result
// table receives the dictionary's own pointers, not copies, and must be emptied with clear()
// rather than clearDeep().
AkCommon_820::AkStatus* SetDictionary::findAllSets(int minCount, HashtablePair* out) {
    for (const HashtablePair* level : fvLevels) {
        for (const_HashIterator it = level->begin(); it != level->end(); ++it) {
            if (it->counter != nullptr && it->counter->getCount() >= minCount) out->put(it->set, it->counter);
        }
    }
    int position = 0;
    // The counters are shared with the dictionary, so these running positions, from 0 up, replace
    // the missed bounds stored there.
    for (HashIterator it = out->begin(); it != out->end(); ++it) (*it).counter->setMaxMissed(position++);
    return &fStatus;
}

// Climbs breadth first from the start set and puts every stored superset it reaches into out,
// without the start set itself. An unknown start set or an unusable size leaves out unchanged and
// is no error.
AkCommon_820::AkStatus* SetDictionary::SuperSets(const int* items, int n, HashtablePair* out) {
    if (n < 0 || n > fMaxLevel) return &fStatus;
    const ItemSet start(items, n);
    const ISCPair* found = StoredPair(start);
    if (found == nullptr || found->counter == nullptr) return &fStatus;
    std::deque<ISCPair> queue{*found};
    while (!queue.empty()) {
        const ISCPair x = queue.front();
        queue.pop_front();
        if (x.counter == nullptr) {
            Diagnostics() << "Error in superSets: null descriptor.\n";
            x.set->Display(Diagnostics());
            // A failure is a new status object, while the normal result is the address of the
            // dictionary's own fStatus, which callers must not delete.
            return new AkCommon_820::AkStatus(AssocStatus::Error(AssocStatus::kNoCounter));
        }
        const LatticeSetDescriptor* d = LatticeOf(x.counter);
        for (int i = d != nullptr ? d->getNumberOfAdjacent() - 1 : -1; i >= 0; --i) {
            const ItemSet y(*x.set, d->getAdjacentItem(i));
            // The result table doubles as the list of visited sets. From {2}, the set {2, 5, 7} is
            // reached through both {2, 5} and {2, 7} but queued once.
            if (out->containsKey(&y)) continue;
            const ISCPair* stored = StoredPair(y);
            if (stored == nullptr || stored->counter == nullptr) continue;
            out->put(stored->set, stored->counter);
            queue.push_back(*stored);
        }
    }
    return &fStatus;
}

AkCommon_820::AkStatus* SetDictionary::FindItemSets(const ItemSet* set, int minCount, HashtablePair* out) {
    // This route can also report the empty set itself, whereas a walk from a non-empty set leaves
    // its start out.
    if (set->getSize() == 0) return findAllSets(minCount, out);
    const ISCPair* found = StoredPair(*set);
    // A superset occurs at most as often as its subset, so below the minimum there is nothing to
    // find further up.
    if (found == nullptr || found->counter == nullptr || found->counter->getCount() < minCount) return &fStatus;
    std::unique_ptr<AkCommon_820::AkStatus> failure;
    std::deque<ISCPair> queue{*found};
    while (!queue.empty()) {
        const ISCPair x = queue.front();
        queue.pop_front();
        if (x.counter == nullptr || x.counter->getCount() < minCount) {
            std::cerr << "Error in findItemSets: null descriptor.\n";
            x.set->Display(Diagnostics());
            // The error is remembered and the remaining queue is still worked through, so out may
            // hold results even when a failure is returned.
            failure = std::make_unique<AkCommon_820::AkStatus>(AssocStatus::Error(AssocStatus::kNoCounter));
            continue;
        }
        const LatticeSetDescriptor* d = LatticeOf(x.counter);
        const int adjacent = d != nullptr ? d->getNumberOfAdjacent() : 0;
        for (int i = 0; i < adjacent; ++i) {
            const ItemSet y(*x.set, d->getAdjacentItem(i));
            const ISCPair* stored = StoredPair(y);
            if (stored == nullptr || stored->counter == nullptr || stored->counter->getCount() < minCount ||
                out->containsKey(&y))
                continue;
            // Pointers are shared with the dictionary here as well, so out must not delete them.
            out->put(stored->set, stored->counter);
            queue.push_back(*stored);
        }
    }
    return failure != nullptr ? failure.release() : &fStatus;
}

} // namespace ASSOC_NAMESPACE_800

namespace ASSOC_NAMESPACE_800 {

// Takes the smallest pending set, extends it by its adjacent items and queues the extensions that
// can grow further. The start sets share one size, so all sets of size k are finished before any
// of size k + 1 is taken, and the ordered set merges extensions reached by several paths. Each set
// is thus expanded once, even when it is not reported in out.
AkCommon_820::AkStatus* SetDictionary::WalkUp(std::set<ItemSet>& work, const ItemSet* within, int minCount, int maxCount,
                                              int minLen, int maxLen, bool quiet, const char* message,
                                              std::set<ItemSet>& out) {
    std::unique_ptr<AkCommon_820::AkStatus> failure;
    while (!work.empty()) {
        // A copy is needed because the next line destroys the element.
        const ItemSet x = *work.begin();
        work.erase(work.begin());
        const SetCounter* d = getDescriptor(&x);
        // The quiet form passes over such a set without a message and so never creates a failure.
        if (d == nullptr || d->getCount() < minCount) {
            if (!quiet) {
                std::cerr << message;
                x.Display(Diagnostics());
                failure = std::make_unique<AkCommon_820::AkStatus>(AssocStatus::Error(AssocStatus::kNoCounter));
            }
            continue;
        }
        const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(d);
        const int adjacent = lattice != nullptr ? lattice->getNumberOfAdjacent() : 0;
        for (int i = 0; i < adjacent; ++i) {
            const int item = lattice->getAdjacentItem(i);
            // Only added items are tested against within; the start set may contain others.
            if (within != nullptr && !within->hasItem(item)) continue;
            ItemSet y(x, item);
            if (quiet && y.getSize() > maxLen) continue;
            const SetCounter* yd = getDescriptor(&y);
            if (yd == nullptr || yd->getCount() < minCount || out.count(y) != 0) continue;
            // The upper count and the minimum length limit what is reported, not what is extended.
            // With counts from 10 to 50, {2} at 80 is left out, yet {2, 5} at 40 is still found
            // through it.
            if (y.getSize() >= minLen && yd->getCount() <= maxCount) out.insert(y);
            // Moving from y has to come last, after the insertion into out has copied it.
            if (y.getSize() < maxLen) work.insert(std::move(y));
        }
    }
    return failure != nullptr ? failure.release() : &fStatus;
}

namespace {
// The ordered-set FindItemSets forms: steps 1 to 3 before the walk; false when nothing is to
// be walked.
bool StartWalk(const ItemSet& set, const SetCounter* d, int minCount, int maxCount, int minLen, int maxLen,
               std::set<ItemSet>& out) {
    const int s = set.getSize();
    // A missing start set is not an error; the callers return the normal status with nothing
    // added.
    if (s > maxLen || d == nullptr) return false;
    const int count = d->getCount();
    if (count >= minCount && s >= minLen && count <= maxCount) out.insert(set);
    // Walking needs room for at least one more item: with a maximum length of 2, a start set of
    // two items can be reported but is not extended.
    return count >= minCount && s < maxLen;
}
} // namespace

// Unlike the hash table form, this one can report the start set too, and out receives copies that
// are independent of the dictionary.
AkCommon_820::AkStatus* SetDictionary::FindItemSets(const ItemSet* set, int minCount, int maxCount, int minLen,
                                                    int maxLen, std::set<ItemSet>& out) {
    if (!StartWalk(*set, getDescriptor(set), minCount, maxCount, minLen, maxLen, out)) return &fStatus;
    std::set<ItemSet> work{*set};
    return WalkUp(work, nullptr, minCount, maxCount, minLen, maxLen, false, "Error in findItemSets2: null descriptor.\n",
                  out);
}

// Climbs only by items found in within, although the start set is reported whatever its items are.
AkCommon_820::AkStatus* SetDictionary::FindItemSets(const ItemSet* set, ItemSet* within, int minCount, int maxCount,
                                                    int minLen, int maxLen, std::set<ItemSet>& out) {
    if (!StartWalk(*set, getDescriptor(set), minCount, maxCount, minLen, maxLen, out)) return &fStatus;
    std::set<ItemSet> work{*set};
    return WalkUp(work, within, minCount, maxCount, minLen, maxLen, false, "Error in findItemSets3: null descriptor.\n",
                  out);
}

// Treats each item of seeds as a start set of its own, so {2, 5} finds the supersets of {2} as
// well as those of {5}. Items unknown to the dictionary are skipped.
AkCommon_820::AkStatus* SetDictionary::FindItemSetsNew(ItemSet* seeds, int minCount, int maxCount, int minLen,
                                                       int maxLen, std::set<ItemSet>& out) {
    std::set<ItemSet> work;
    for (int i = 0; i < seeds->getSize(); ++i) {
        const int item = seeds->getItemAt(i);
        const SetCounter* d = getDescriptor(item);
        if (d == nullptr) continue;
        if (d->getCount() >= minCount && maxLen > 1) work.insert(ItemSet(item));
        if (minLen <= 1 && d->getCount() >= minCount && d->getCount() <= maxCount) out.insert(ItemSet(item));
    }
    // The result can be ignored, because a quiet walk returns nothing but the address of fStatus.
    WalkUp(work, nullptr, minCount, maxCount, minLen, maxLen, true, nullptr, out);
    return &fStatus;
}

namespace {
// A lattice descriptor copy of a counter (the copy constructor for a lattice descriptor).
LatticeSetDescriptor* DescriptorCopy(const SetCounter* c) {
    if (const auto* l = dynamic_cast<const LatticeSetDescriptor*>(c)) return new LatticeSetDescriptor(*l);
    // A missing counter becomes a descriptor with count 0, so the copied set always has one.
    if (c == nullptr) return new LatticeSetDescriptor(0, 1);
    return new LatticeSetDescriptor(c->getCount(), c->getOrdinalOfEntry(), c->getMaxMissed(), 1);
}
} // namespace

// Copies the sets that reach the minimum count and pass keep, level by level, into a new
// dictionary that the caller owns. Sets and counters are duplicated, so neither dictionary depends
// on the other's.
template <typename Keep>
SetDictionary* SetDictionary::CopySubLattice(double minSupport, bool onlyEmpty, Keep keep) {
    const int longest = onlyEmpty ? 0 : LongestSet();
    auto** levels = new HashtablePair*[static_cast<std::size_t>(longest) + 1];
    levels[0] = new HashtablePair(2);
    const ISCPair* empty = fvLevels[0]->get(&fEmptySet);
    const SetCounter* emptyCounter = empty != nullptr ? empty->counter : nullptr;
    levels[0]->put(new ItemSet(), DescriptorCopy(emptyCounter));
    // The minimum is a share of the empty set's count. It stays fractional: 50 with a support of
    // 0.05 gives 2.5, so counts from 3 up are kept.
    const double minCount = (emptyCounter != nullptr ? emptyCounter->getCount() : 0) * minSupport;
    int kept = 0;
    int total = 1;
    for (int j = 1; j <= longest; ++j) {
        const HashtablePair& source = *fvLevels[static_cast<std::size_t>(j)];
        auto* table = new HashtablePair(static_cast<int>(1.5 * source.size()));
        for (const_HashIterator it = source.begin(); it != source.end(); ++it) {
            if (it->counter == nullptr || it->counter->getCount() < minCount || !keep(*it)) continue;
            table->put(new ItemSet(*it->set), DescriptorCopy(it->counter));
        }
        levels[j] = table;
        kept = j;
        total += table->size();
        // A set of level j + 1 needs j + 1 kept subsets.
        if (j < longest && table->size() <= j) {
            // With two sets kept on level 2, no set of three can follow, as it would need three.
            // Such a level still stays as the last one; only an empty table is deleted and the top
            // level lowered.
            if (table->size() == 0) {
                delete table;
                kept = j - 1;
            }
            break;
        }
    }
    auto* lattice = new SetDictionary(levels, total, kept, fCarmaMode);
    // The copied descriptors still list extensions that were not kept, so those links have to be
    // removed.
    lattice->cleanLattice();
    return lattice;
}

SetDictionary* SetDictionary::GetSubLattice(double minSupport, ItemSet* filter) {
    // A filter with as many items as there are one-item sets is taken to cover them all, which
    // saves a subset test for each set.
    const bool filtered = filter != nullptr && LongestSet() >= 1 && filter->getSize() != CountSetsOfSize(1);
    return CopySubLattice(minSupport, false, [&](const ISCPair& p) { return !filtered || p.set->isSubsetOf(filter); });
}

// Keeps the sets that share an item with items, and those that one of them extends. For {5} and a
// stored {2, 5}, the set {2} stays too, since {2, 5} needs it as a subset.
SetDictionary* SetDictionary::GetMinSubLattice(double minSupport, ItemSet* items) {
    // Without items to look for, or without one-item sets, the result is a dictionary holding just
    // the empty set.
    const bool onlyEmpty = items->getSize() == 0 || CountSetsOfSize(1) == 0;
    return CopySubLattice(minSupport, onlyEmpty, [&](const ISCPair& p) {
        const auto* l = dynamic_cast<const LatticeSetDescriptor*>(p.counter);
        return p.set->hasOverlap(items) || (l != nullptr && items->hasOverlap(l->getAdjacentItems()));
    });
}

} // namespace ASSOC_NAMESPACE_800

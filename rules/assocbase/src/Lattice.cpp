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

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

// The capacity (and growth) of a converted set's adjacent-item list.
constexpr int kAdjacentCapacity = 10;

LatticeSetDescriptor* LatticeOf(SetCounter* c) { return dynamic_cast<LatticeSetDescriptor*>(c); }

// A lattice descriptor with the counter's count, ordinal and missed bound.
LatticeSetDescriptor* Converted(const SetCounter& c) {
    return new LatticeSetDescriptor(c.getCount(), c.getOrdinalOfEntry(), c.getMaxMissed(), kAdjacentCapacity);
}

} // namespace

ISCPair* SetDictionary::StoredPair(const ItemSet& s) const {
    if (s.getSize() > fMaxLevel) return nullptr;
    return fvLevels[static_cast<std::size_t>(s.getSize())]->get(&s);
}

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
            level1.putOverwrite(s, old != nullptr ? Converted(*old) : new LatticeSetDescriptor(0, kAdjacentCapacity));
        }
    }
    level0.putOverwrite(empty->set, top);

    const int longest = LongestSet();
    for (int k = 2; k <= longest; ++k) {
        HashtablePair& level = *fvLevels[static_cast<std::size_t>(k)];
        for (HashIterator it = level.begin(); it != level.end(); ++it) {
            ItemSet* s = (*it).set;
            const SetCounter* old = (*it).counter;
            level.putOverwrite(s, old != nullptr ? Converted(*old) : new LatticeSetDescriptor(0, kAdjacentCapacity));
            for (int j = 0; j < k; ++j) {
                const std::unique_ptr<ItemSet> subset(s->omit(j));
                ISCPair* below = StoredPair(*subset);
                LatticeSetDescriptor* d = below != nullptr ? LatticeOf(below->counter) : nullptr;
                if (d != nullptr) {
                    d->addAdjacentItem(s->getItemAt(j));
                    continue;
                }
                std::ostream& out = Diagnostics();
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

void SetDictionary::cleanAdjacentList(const ItemSet* set) {
    LatticeSetDescriptor* d = LatticeOf(getDescriptor(set));
    if (d == nullptr) {
        set->Display(Diagnostics());
        Diagnostics() << "Set Has No Counter\n";
        Diagnostics().flush();
        return;
    }
    OrderedArray& items = d->getAdjacentItems();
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

AkCommon_820::AkStatus* SetDictionary::findAllSets(int minCount, HashtablePair* out) {
    for (const HashtablePair* level : fvLevels) {
        for (const_HashIterator it = level->begin(); it != level->end(); ++it) {
            if (it->counter != nullptr && it->counter->getCount() >= minCount) out->put(it->set, it->counter);
        }
    }
    int position = 0;
    for (HashIterator it = out->begin(); it != out->end(); ++it) (*it).counter->setMaxMissed(position++);
    return &fStatus;
}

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
            return new AkCommon_820::AkStatus(AssocStatus::Error(AssocStatus::kNoCounter));
        }
        const LatticeSetDescriptor* d = LatticeOf(x.counter);
        for (int i = d != nullptr ? d->getNumberOfAdjacent() - 1 : -1; i >= 0; --i) {
            const ItemSet y(*x.set, d->getAdjacentItem(i));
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
    if (set->getSize() == 0) return findAllSets(minCount, out);
    const ISCPair* found = StoredPair(*set);
    if (found == nullptr || found->counter == nullptr || found->counter->getCount() < minCount) return &fStatus;
    std::unique_ptr<AkCommon_820::AkStatus> failure;
    std::deque<ISCPair> queue{*found};
    while (!queue.empty()) {
        const ISCPair x = queue.front();
        queue.pop_front();
        if (x.counter == nullptr || x.counter->getCount() < minCount) {
            std::cerr << "Error in findItemSets: null descriptor.\n";
            x.set->Display(Diagnostics());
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
            out->put(stored->set, stored->counter);
            queue.push_back(*stored);
        }
    }
    return failure != nullptr ? failure.release() : &fStatus;
}

} // namespace ASSOC_NAMESPACE_800

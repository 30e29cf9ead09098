// Queries of a built lattice: item recommendation for a basket, the support level of a set's
// k best supersets, and the items that have recommendations.
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <utility>

namespace ASSOC_NAMESPACE_800 {

AkCommon_820::AkStatus* SetDictionary::GetItems(ItemSet* basket, int maxItems, std::vector<ConsequentDescriptor>& out) {
    if (LongestSet() == 0) return new AkCommon_820::AkStatus(AssocStatus::Warning(AssocStatus::kEmptyLattice));
    const int empty = getCountOfEmpty();
    const double n = empty != 0 ? empty : 1;
    if (basket == nullptr) {
        std::map<int, ConsequentDescriptor> singles;
        for (const_HashIterator it = fvLevels[1]->begin(); it != fvLevels[1]->end(); ++it) {
            const double c = it->counter != nullptr ? it->counter->getCount() : 0;
            singles.emplace(it->set->getItemAt(0), ConsequentDescriptor(it->set->getItemAt(0), c / n, c / n, 1.0));
        }
        sortItemsByConfidence(singles, maxItems, out);
        return &fStatus;
    }
    if (basket->getSize() == 0 || LongestSet() < 2) return &fStatus;
    std::deque<std::pair<std::unique_ptr<ItemSet>, SetCounter*>> queue;
    for (int i = 0; i < basket->getSize(); ++i) {
        const int b = basket->getItemAt(i);
        if (SetCounter* d = getDescriptor(b)) queue.emplace_back(std::make_unique<ItemSet>(b), d);
    }
    std::map<int, ConsequentDescriptor> candidates;
    while (!queue.empty()) {
        std::unique_ptr<ItemSet> x = std::move(queue.front().first);
        SetCounter* d = queue.front().second;
        queue.pop_front();
        if (d == nullptr) throw DictionaryFailure("a stored part of the basket has no counter");
        const double cX = d->getCount();
        const int last = x->getItemAt(x->getSize() - 1);
        const auto* lattice = dynamic_cast<const LatticeSetDescriptor*>(d);
        const int adjacent = lattice != nullptr ? lattice->getNumberOfAdjacent() : 0;
        for (int i = 0; i < adjacent; ++i) {
            const int c = lattice->getAdjacentItem(i);
            auto up = std::make_unique<ItemSet>(*x, c);
            if (basket->hasItem(c)) {
                if (c > last) {
                    SetCounter* ud = getDescriptor(up.get());
                    queue.emplace_back(std::move(up), ud);
                }
                continue;
            }
            const double cXc = getCount(up.get());
            const double confidence = cXc / cX;
            const double lift = confidence / getCount(c) * n;
            const auto found = candidates.find(c);
            if (found == candidates.end()) {
                candidates.emplace(c, ConsequentDescriptor(c, cXc / n, confidence, lift));
            } else if (confidence > found->second.getConfidence()) {
                found->second.setSupport(cXc / n);
                found->second.setConfidence(confidence);
                found->second.setLift(lift);
            }
        }
    }
    sortItemsByConfidence(candidates, maxItems, out);
    return &fStatus;
}

double SetDictionary::FindSupport(const ItemSet* set, int k) {
    const SetCounter* start = getDescriptor(set);
    if (start == nullptr || k < 1) return -1;
    // Best count first; a set reached from two taken sets is queued once.
    std::priority_queue<std::pair<int, const ItemSet*>> heap;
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
    std::sort(items.begin(), items.end());
    return new ItemSet(items.data(), static_cast<int>(items.size()));
}

} // namespace ASSOC_NAMESPACE_800

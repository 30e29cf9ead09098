// Item prediction and rule generation over the built lattice.

#include "SeqQueryScratch.h"
#include "seqbase/SeqExceptions.h"
#include "seqbase/SeqStatus.h"
#include "seqbase/SequenceDictionary.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace SEQUENCE_NAMESPACE_800 {

namespace {

// Units of 2^-52 within which a count bound counts as a whole number.
constexpr double kWholeCountTolerance = 100.0;

// Keeps the candidate when it beats the item's entry (of the list in ascending item order):
// higher confidence, or equal confidence and higher support. The cause is asked for only when
// the candidate is kept.
template <typename CauseOf>
void Offer(std::vector<SeqConsequentDescriptor>& best, int item, double support, double confidence, CauseOf causeOf) {
    // The binary search and the insertion at its result keep the list in ascending item order with
    // one entry per item. Inserting anywhere else would make later lookups miss entries and add
    // duplicates.
    auto found = std::lower_bound(best.begin(), best.end(), item,
                                  [](const SeqConsequentDescriptor& d, int code) { return d.GetItem() < code; });
    if (found == best.end() || found->GetItem() != item) {
        best.insert(found, SeqConsequentDescriptor(item, support, confidence, causeOf()));
        return;
    }
    SeqConsequentDescriptor& entry = *found;
    // With an entry at support 0.2 and confidence 0.5, an offer of 0.3 and 0.5 replaces support
    // and cause, while 0.9 and 0.4 is dropped. A NaN confidence on either side fails both
    // comparisons, so the existing entry stays.
    if (confidence > entry.GetConfidence() || (confidence == entry.GetConfidence() && support > entry.GetSupport())) {
        if (confidence > entry.GetConfidence()) entry.SetConfidence(confidence);
        entry.SetSupport(support);
        entry.SetCause(causeOf());
    }
}

// Sorts the descriptors (in ascending item order) best first and appends the first maxItems.
void Finish(std::vector<SeqConsequentDescriptor>& list, std::vector<SeqConsequentDescriptor>& out, int maxItems) {
    // This must come before the cast below, which would turn a negative maxItems into a huge
    // unsigned value.
    if (maxItems <= 0) return;
    const std::size_t n = std::min(static_cast<std::size_t>(maxItems), list.size());
    // greaterConfidence answers false both ways when either confidence is NaN, so the tie-break by
    // item no longer separates all pairs. One NaN is enough to take the other branch.
    const bool ordered = std::none_of(list.begin(), list.end(),
                                      [](const SeqConsequentDescriptor& d) { return std::isnan(d.GetConfidence()); });
    if (ordered) {
        // Without NaN the order is strict and total: only the leading n need sorting, in place.
        std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n), list.end(), greaterConfidence);
    } else {
        std::stable_sort(list.begin(), list.end(), greaterConfidence);
    }
    // Earlier contents of out are kept. The list itself stays rearranged by confidence, so it can
    // no longer serve Offer's binary search until it is cleared.
    out.insert(out.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
}

// The sequence of the key with every set at time 0.
Sequence AtTimeZero(const NTSequence& key) {
    // The items buffer is reused for each set and getSetAsArray is given no length, so a set must
    // not hold more than kMaxItems items.
    Sequence sequence(key.getNSets());
    TimedItemSet set;
    int items[kMaxItems];
    for (int s = 0; s < key.getNSets(); ++s) {
        key.getSetAsArray(s, items);
        set.AddAllItems(items, key.getSizeOfSet(s), 0.0);
        sequence.AddTimedItemSet(&set);
    }
    return sequence;
}

// The binary search requires the set's items to be in ascending order.
bool Holds(const TimedItemSet& set, int item) { return std::binary_search(set.Begin(), set.End(), item); }

} // namespace

long long SequenceDictionary::HighestCountWithin(double maxCount) {
    // The negated comparison also catches NaN and infinity, which then act as no upper limit for
    // an int count. Together with the next check it ensures that the floor fits the cast.
    if (!(maxCount < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    // The smallest long long lies below any possible count, so GetRules rejects every sequence
    // with it.
    if (maxCount < static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<long long>::min();
    const long long below = static_cast<long long>(std::floor(maxCount));
    // A product such as 0.29 * 100 comes out as 28.999999999999996, whose floor is 28. It is
    // within the tolerance of 29, so 29 is returned, whereas 28.5 stays at 28.
    if (ReVero_820::AkPower::AlmostEqual(maxCount, static_cast<double>(below + 1), kWholeCountTolerance)) return below + 1;
    return below;
}

// Requires matched.counter to be non-null, which OfferFromFound checks before it calls. The
// candidate competes in the scratch's best list, so the caller must have cleared that list at the
// start of its query.
void SequenceDictionary::OfferExtension(const ISQCPair& matched, int item, int position) {
    // Levels are indexed by item count, and an extension has one item more than its base. With
    // fLevelCount 4 the last level is 3, so a matched sequence of 3 items has no level for its
    // extensions.
    if (matched.sequence->size() + 1 >= fLevelCount) return;
    QueryScratch& scratch = Scratch();
    const ISQCPair* extension = StoredExtension(matched, item, position);
    const SequenceCounter* stored = extension != nullptr ? extension->counter : nullptr;
    if (stored == nullptr) return;
    const SequenceCounter& counter = *matched.counter;
    const double c = static_cast<double>(stored->getCount());
    // With 100 for the empty sequence, 20 for the matched one and 10 for the extension, support is
    // 0.1 and confidence 0.5. If the item alone counts 40, the cause is 0.25. The lambda
    // overwrites scratch.single and does a table lookup, a cost paid only for candidates that
    // Offer keeps.
    Offer(scratch.best, item, c / scratch.countOfEmpty, c / static_cast<double>(counter.getCount()), [&] {
        scratch.single.assignExtension(scratch.empty, item, 1);
        const SequenceCounter* itemCounter = getDescriptor(&scratch.single);
        return itemCounter == nullptr ? 0.0 : c / static_cast<double>(itemCounter->getCount());
    });
}

void SequenceDictionary::FinishBest(std::vector<SeqConsequentDescriptor>& out, int maxItems) {
    Finish(Scratch().best, out, maxItems);
}

double SequenceDictionary::CountOfEmpty() const {
    // Level 0 holds nothing but the empty sequence.
    if (fLevelCount <= 0) return 0.0;
    const HashtableSQPair& level0 = *fpLevels[0];
    const HashtableSQPair::const_iterator empty = level0.begin();
    return empty == level0.end() || empty->counter == nullptr ? 0.0 : static_cast<double>(empty->counter->getCount());
}

// Serves as the answer for a null or empty input. It is const and collects into a local list, so
// the scratch buffers are left alone. Running out of memory becomes a status instead of leaving as
// an exception.
AkCommon_820::AkStatus SequenceDictionary::PriorItems(std::vector<SeqConsequentDescriptor>& out, int maxItems) const {
    try {
        const double n = CountOfEmpty();
        std::vector<SeqConsequentDescriptor> list;
        if (fLevelCount > 1) {
            const HashtableSQPair& level1 = *fpLevels[1];
            for (HashtableSQPair::const_iterator it = level1.begin(); it != level1.end(); ++it) {
                if (it->counter == nullptr) continue;
                const double support = static_cast<double>(it->counter->getCount()) / n;
                // Nothing has been matched, so the base is the empty sequence and confidence
                // equals support. The extension is the item itself, which makes the cause c / c =
                // 1. An item counted 50 among 200 gives 0.25, 0.25 and 1.
                list.emplace_back(it->sequence->getItems()[0], support, support, 1.0);
            }
        }
        Finish(list, out, maxItems);
    } catch (const std::bad_alloc&) {
        return SeqStatus::Error(SeqStatus::kNoMemory);
    }
    return AkCommon_820::AkStatus();
}

// The candidates of the scratch's found sequences: the stored extensions at the position that
// positionOf gives for a sequence of n sets, of items that keep passes.
template <typename Keep>
void SequenceDictionary::OfferFromFound(int (*positionOf)(int), Keep keep) {
    for (const ISQCPair* entry : Scratch().found) {
        const SequenceCounter* counter = entry->counter;
        // This check is what lets OfferExtension dereference the counter. An entry without
        // adjacent items has no extensions to offer.
        if (counter == nullptr || counter->getAdjacentItems() == nullptr) continue;
        const NTSequence& s = *entry->sequence;
        // The position depends on the number of sets, so it is worked out anew for each found
        // sequence.
        const int position = positionOf(s.getNSets());
        const auto [first, last] = counter->getAdjacentItems()->atPosition(position);
        for (const AdjacencySet::value_type* pair = first; pair != last; ++pair) {
            if (keep(pair->first)) OfferExtension(*entry, pair->first, position);
        }
    }
}

// Predicts items that would join the last set of the input. Each stored subsequence found offers
// its extensions, and the best offer per item survives.
AkCommon_820::AkStatus SequenceDictionary::GetCurrentItems(std::vector<SeqConsequentDescriptor>& out,
                                                           const Sequence* input, int maxItems) {
    if (input == nullptr || input->Length() == 0) return PriorItems(out, maxItems);
    FindStoredSubsequences(input, 0);
    // Without a match the call succeeds and leaves out unchanged; it does not fall back to
    // PriorItems.
    if (Scratch().found.empty()) return AkCommon_820::AkStatus();
    const TimedItemSet& last = (*input)[input->Length() - 1];
    // Entries left from an earlier query would otherwise compete with the new offers.
    Scratch().best.clear();
    // 2 * sets - 2 is the position inside the last set, so a sequence of 3 sets uses position 4.
    // Items the input's last set already holds are not offered.
    OfferFromFound([](int sets) { return 2 * sets - 2; }, [&](int item) { return !Holds(last, item); });
    FinishBest(out, maxItems);
    return AkCommon_820::AkStatus();
}

// Predicts items for a set after the matched ones. Unless onlyFromEnd is set, it repeats the
// search from each earlier point of the input, and all points compete in the same best list.
AkCommon_820::AkStatus SequenceDictionary::GetFutureItems(std::vector<SeqConsequentDescriptor>& out,
                                                          const Sequence* input, int maxItems, bool onlyFromEnd) {
    if (input == nullptr || input->Length() == 0) return PriorItems(out, maxItems);
    const int length = input->Length();
    QueryScratch& scratch = Scratch();
    scratch.best.clear();
    std::vector<const ISQCPair*>& offered = scratch.offeredFrom;
    offered.clear();
    // The input is filtered once, before the loop, and each SearchFiltered call then works on a
    // shorter prefix of that result.
    FilterInput(input);
    // For an input of 3 sets, t = 0 searches all 3, t = 1 the first 2 and t = 2 only the first.
    for (int t = 0; t < (onlyFromEnd ? 1 : length); ++t) {
        // Cancelling returns before FinishBest, so out receives no partial predictions.
        if (fCancelled) return SeqStatus::Error(SeqStatus::kCancelled);
        SearchFiltered(length - t);
        // A sequence found from an earlier point offered all it offers from here already (the
        // items excluded only grow), and an offer repeated changes no candidate.
        std::vector<const ISQCPair*>& found = scratch.found;
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const ISQCPair* entry) {
                                       // The predicate also records each new entry in offered.
                                       // Inserting at the lower bound keeps that list sorted by
                                       // address, which the next search relies on.
                                       auto at = std::lower_bound(offered.begin(), offered.end(), entry);
                                       if (at != offered.end() && *at == entry) return true;
                                       offered.insert(at, entry);
                                       return false;
                                   }),
                    found.end());
        // Items bought after this point are not predicted from it.
        OfferFromFound([](int sets) { return 2 * sets + 1; }, [&](int item) {
            // At t = 0 the loop has no steps and excludes nothing. With 3 sets and t = 2 it checks
            // sets 1 and 2. The position used, 2 * sets + 1, opens a new set after the last: 7 for
            // 3 sets, and 1 for the empty sequence as in OfferExtension.
            for (int set = length - t; set < length; ++set)
                if (Holds((*input)[set], item)) return false;
            return true;
        });
    }
    FinishBest(out, maxItems);
    return AkCommon_820::AkStatus();
}

// Splits each stored sequence of two or more sets into its last set and the sets before it, and
// keeps the splits that pass all bounds. Rules gather in a local vector first, so cancelling or a
// missing counter leaves the caller's vector untouched.
AkCommon_820::AkStatus SequenceDictionary::GetRules(std::vector<SeqAssociationRule>& rules, double lowestSupport,
                                                    double highestSupport, double lowestConfidence,
                                                    double highestConfidence, double lowestCause, double highestCause,
                                                    char sortKey, bool maximalOnly) const {
    const double total = CountOfEmpty();
    // The support bounds as whole counts: the smallest not below the lowest, the largest not
    // above the highest, each tolerating rounding noise.
    const long long lowestCount = CountThreshold(lowestSupport * total);
    const long long highestCount = HighestCountWithin(highestSupport * total);
    const int largest = LargestSequence();
    std::vector<SeqAssociationRule> made;
    try {
        std::vector<int> items;
        // A rule needs an item on each side, so levels below 2 cannot give one.
        for (int k = 2; k <= largest; ++k) {
            if (fCancelled) return SeqStatus::Error(SeqStatus::kCancelled);
            const HashtableSQPair& table = *fpLevels[k];
            for (HashtableSQPair::const_iterator it = table.begin(); it != table.end(); ++it) {
                const SequenceCounter* counter = it->counter;
                if (counter == nullptr) return SeqStatus::Error(SeqStatus::kNoMemory);
                const long long c = counter->getCount();
                if (c < lowestCount || c > highestCount) continue;
                // A sequence with adjacent items can still be extended, so it is not maximal.
                if (maximalOnly && counter->getNAdjacent() > 0) continue;
                const NTSequence& key = *it->sequence;
                const int sets = key.getNSets();
                if (sets < 2) continue;
                // A: every set but the last; C: the last set. A sequence whose parts are not
                // stored has nothing to divide by and gives no rule.
                const int lastSize = key.getSizeOfSet(sets - 1);
                NTSequence antecedent;
                antecedent = key;
                // Removing the final item lastSize times strips exactly the last set: {1},{2,3}
                // loses 3, then 2, and leaves {1}.
                for (int i = 0; i < lastSize; ++i) antecedent.removeItem(antecedent.size() - 1, &antecedent);
                const SequenceCounter* a = getDescriptor(&antecedent);
                if (a == nullptr || a->getCount() == 0) continue;
                const double confidence = static_cast<double>(c) / static_cast<double>(a->getCount());
                // Written as a negation so that a NaN bound rejects the rule instead of letting it
                // through.
                if (!(lowestConfidence <= confidence && confidence <= highestConfidence)) continue;
                // The constructor below reads a set as its size followed by its items. Filling
                // with lastSize sets the leading size, and the next line overwrites the rest:
                // {2,3} becomes 2,2,3.
                items.assign(static_cast<std::size_t>(lastSize) + 1, lastSize);
                key.getSetAsArray(sets - 1, items.data() + 1);
                int* consequentSets[1] = {items.data()};
                const NTSequence consequent(consequentSets, 1);
                const SequenceCounter* cc = getDescriptor(&consequent);
                if (cc == nullptr || cc->getCount() == 0) continue;
                const double cause = static_cast<double>(c) / static_cast<double>(cc->getCount());
                if (!(lowestCause <= cause && cause <= highestCause)) continue;
                made.emplace_back(AtTimeZero(antecedent), AtTimeZero(consequent), static_cast<double>(c) / total,
                                  confidence, cause, 1);
            }
        }
        // Only 'A', 'C' and 'S' lead to output. With another key the call succeeds and appends
        // nothing.
        if (made.empty() || (sortKey != 'A' && sortKey != 'C' && sortKey != 'S')) return AkCommon_820::AkStatus();
        std::vector<std::pair<double, std::size_t>> order;
        order.reserve(made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            const SeqAssociationRule& r = made[i];
            const double v = sortKey == 'A' ? r.GetCause() : sortKey == 'C' ? r.GetConfidence() : r.GetSupport();
            // Subtracting from 1 makes the ascending sort put the highest value first, and the
            // index keeps equal values in the order they were made. Values 0.5, 0.9, 0.9 come out
            // as indices 1, 2, 0.
            order.emplace_back(1.0 - v, i);
        }
        std::sort(order.begin(), order.end());
        rules.reserve(rules.size() + made.size());
        for (const auto& entry : order) rules.push_back(made[entry.second]);
    } catch (const std::bad_alloc&) {
        return SeqStatus::Error(SeqStatus::kNoMemory);
    }
    return AkCommon_820::AkStatus();
}

} // namespace SEQUENCE_NAMESPACE_800

/*
 * Gathers the distinct items, item sets and sequences of a dictionary or a rule list and gives
 * each an id by which a document can refer to it. Each constructor first fills the containers,
 * then numbers them once; the lookups afterwards only read those ids.
 */
#include "seqbase/CollectItems.h"

#include "seqbase/SequenceDictionary.h"

#include <memory>
#include <ostream>

namespace SEQUENCE_NAMESPACE_800 {

CollectItems::CollectItems(const SequenceDictionary* dictionary) {
    const SequenceDictionary* d = dictionary;
    const int largest = d->LargestSequence();
    // Level 0 yields the empty sequence, which adds to the count but has no sets to collect.
    for (int k = 0; k <= largest; ++k) {
        std::vector<const Sequence*> sequences;
        d->getSequencesOfSize(sequences, k, false);
        fNSequences += static_cast<int>(sequences.size());
        for (const Sequence* sequence : sequences) {
            // getSequencesOfSize hands over new objects, so each is released after its turn.
            std::unique_ptr<const Sequence> owned(sequence);
            for (int s = 0; s < sequence->Length(); ++s) {
                const TimedItemSet& set = (*sequence)[s];
                // A set as large as its whole sequence is that sequence's only set: at k = 2, (1
                // 2) passes, while (1)(2) has two sets of size 1 and adds nothing.
                if (set.Size() != k) continue;
                AddItemset(set);
                if (k == 1) fUniqItems.emplace(*set.Begin(), 0);
            }
        }
    }
    Number();
}

CollectItems::CollectItems(std::vector<SeqAssociationRule>& rules) {
    for (const SeqAssociationRule& rule : rules) {
        const Sequence& antecedent = rule.GetAntecedent();
        const Sequence& consequent = rule.GetConsequent();
        Sequence whole(antecedent);
        if (rule.GetJoinType() == 1) whole.JoinTemporal(&consequent);
        if (rule.GetJoinType() == 0) whole.JoinCurrent(&consequent);
        fUniqSequences.emplace(antecedent, 0);
        fUniqSequences.emplace(consequent, 0);
        fUniqSequences.emplace(whole, 0);
        for (int s = 0; s < whole.Length(); ++s) {
            AddItemset(whole[s]);
            for (const int* it = whole[s].Begin(); it != whole[s].End(); ++it) fUniqItems.emplace(*it, 0);
        }
        // Joining merged these two sets into one, so the loop above missed them: (1)(2) with (3)
        // gives (1)(2 3), and (2) and (3) must be added here. Their items are already in.
        if (rule.GetJoinType() == 0 && antecedent.Length() > 0 && consequent.Length() > 0) {
            AddItemset(antecedent[antecedent.Length() - 1]);
            AddItemset(consequent[0]);
        }
    }
    Number();
    fNSequences = static_cast<int>(fUniqSequences.size());
}

void CollectItems::AddItemset(const TimedItemSet& set) {
    TimedItemSet timeless(set);
    // The stored copy carries time 0, whichever occurrence came first.
    timeless.SetTime(0.0);
    fUniqItemsets.emplace(timeless, 0);
}

// Ids start at 1 in each container, following its iteration order. Entries hold 0 until this runs,
// so it must come after the last insertion.
void CollectItems::Number() {
    int id = 0;
    for (auto& entry : fUniqItems) entry.second = ++id;
    id = 0;
    for (auto& entry : fUniqItemsets) entry.second = ++id;
    id = 0;
    for (auto& entry : fUniqSequences) entry.second = ++id;
}

int CollectItems::IndexOfUniqItem(int item) const {
    const auto found = fUniqItems.find(item);
    return found == fUniqItems.end() ? -1 : found->second;
}

int CollectItems::IndexOfUniqItemset(const TimedItemSet& set) const {
    const auto found = fUniqItemsets.find(set);
    return found == fUniqItemsets.end() ? -1 : found->second;
}

// Gives -1 for every sequence after construction from a dictionary, which registers none here.
int CollectItems::IndexOfUniqSequence(const Sequence& sequence) const {
    const auto found = fUniqSequences.find(sequence);
    return found == fUniqSequences.end() ? -1 : found->second;
}

void CollectItems::Display(std::ostream& os) const {
    os << "N of items = " << fUniqItems.size() << "\n(item,id) pairs: (";
    bool first = true;
    for (const auto& entry : fUniqItems) {
        os << (first ? "" : ",") << "(" << entry.first << "," << entry.second << ")";
        first = false;
    }
    os << ")\n";
    os << "N of item sets = " << fUniqItemsets.size() << "\n(itemset,id) pairs: (";
    first = true;
    for (const auto& entry : fUniqItemsets) {
        os << (first ? "" : ",") << "(";
        entry.first.Display(true);
        os << "," << entry.second << ")";
        first = false;
    }
    os << ")\n";
    os << "N of sequences = " << fUniqSequences.size() << "\n(sequence,id) pairs: (";
    for (const auto& entry : fUniqSequences) {
        os << "(";
        entry.first.Display(true);
        os << "," << entry.second << ")";
    }
    os << ")\n";
}

} // namespace SEQUENCE_NAMESPACE_800

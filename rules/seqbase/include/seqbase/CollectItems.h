#ifndef SEQBASE_COLLECTITEMS_H
#define SEQBASE_COLLECTITEMS_H

// The distinct items, item sets and sequences a document lists, each with the id (1, 2, ... in
// the map's order) by which the document refers to it.

#include "seqbase/SeqRules.h"
#include "seqbase/Sequence.h"

#include <iosfwd>
#include <map>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

class SequenceDictionary;

class CollectItems {
public:
    CollectItems() = default;
    // The items of the level-1 sequences, the item sets that form a stored one-set sequence;
    // nSequences is the number of stored sequences of levels 0 to LargestSequence().
    explicit CollectItems(const SequenceDictionary* dictionary);
    // Antecedents, consequents and whole sequences of the rules, their sets and items;
    // nSequences is the number of distinct sequences.
    explicit CollectItems(std::vector<SeqAssociationRule>& rules);

    int GetNUniqItems() const { return static_cast<int>(fUniqItems.size()); }
    int GetNUniqItemsets() const { return static_cast<int>(fUniqItemsets.size()); }
    int GetNSequences() const { return fNSequences; }
    const std::map<int, int>& GetUniqItems() const { return fUniqItems; }
    const std::map<TimedItemSet, int>& GetUniqItemsets() const { return fUniqItemsets; }
    const std::map<Sequence, int>& GetUniqSequences() const { return fUniqSequences; }
    // The id, or -1 when not collected; sets and sequences are found whatever their times.
    int IndexOfUniqItem(int item) const;
    int IndexOfUniqItemset(const TimedItemSet& set) const;
    int IndexOfUniqSequence(const Sequence& sequence) const;

    // Three blocks of (value,id) pairs; sets and sequences are shown on the display stream.
    void Display(std::ostream& os) const;

private:
    void AddItemset(const TimedItemSet& set);
    void Number();

    std::map<int, int> fUniqItems;
    std::map<TimedItemSet, int> fUniqItemsets;
    std::map<Sequence, int> fUniqSequences;
    int fNSequences = 0;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif

#ifndef SEQBASE_SRC_SEQQUERYSCRATCH_H
#define SEQBASE_SRC_SEQQUERYSCRATCH_H

// The buffers that the dictionary's subsequence search and item predictions reuse from query to
// query, so that a query allocates nothing once they have grown.

#include "seqbase/SeqRules.h"
#include "seqbase/SequenceDictionary.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

struct SequenceDictionary::QueryScratch {
    NTSequence empty;
    // Keys built for table lookups: extensions met by the search, one-item sequences, and the
    // extensions that a prediction offers.
    NTSequence key;
    NTSequence single;
    NTSequence offered;
    // The filtered input: filtered set s holds items[starts[s]] .. items[starts[s + 1] - 1],
    // whose one-item sequences are stored as itemEntries; filteredSets[s] is the number of
    // filtered sets up to input set s when that set keeps items, else 0.
    std::vector<int> items;
    std::vector<const ISQCPair*> itemEntries;
    std::vector<int> starts;
    std::vector<int> filteredSets;
    // Per filtered set, the stored sequences still to extend from it, the smallest last.
    std::vector<std::vector<const ISQCPair*>> anchored;
    // The stored sequences found, in the order found, and the same sorted by address.
    std::vector<const ISQCPair*> found;
    std::vector<const ISQCPair*> seen;
    // The sequences whose candidates a prediction has offered, sorted by address.
    std::vector<const ISQCPair*> offeredFrom;
    // The best candidate per item, in ascending item order.
    std::vector<SeqConsequentDescriptor> best;
    // The count of the empty sequence, taken when a query starts.
    double countOfEmpty = 0.0;

    // The stored entry (or null) of each one-item extension (item, position) of a stored entry
    // looked up so far: open addressing, a slot free while its base is null. Valid while every
    // level table has the version recorded (entries do not move between changes).
    struct Extension {
        const ISQCPair* base;
        int item;
        int position;
        const ISQCPair* stored;
    };
    std::vector<Extension> extensions;
    std::size_t extensionsUsed = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> versions;
};

// Made on first use; the per-record queries call this often, so it is inline.
inline SequenceDictionary::QueryScratch& SequenceDictionary::Scratch() {
    if (fpScratch == nullptr) fpScratch = new QueryScratch;
    return *fpScratch;
}

} // namespace SEQUENCE_NAMESPACE_800

#endif

#ifndef SEQBASE_SRC_SEQQUERYSCRATCH_H
#define SEQBASE_SRC_SEQQUERYSCRATCH_H

// The buffers that the dictionary's subsequence search and item predictions reuse from query to
// query, so that a query allocates nothing once they have grown.

#include "seqbase/SeqRules.h"
#include "seqbase/SequenceDictionary.h"

#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

struct SequenceDictionary::QueryScratch {
    NTSequence empty;
    // Keys built for table lookups: extensions met by the search, one-item sequences, and the
    // extensions that a prediction offers.
    NTSequence key;
    NTSequence single;
    NTSequence offered;
    // The filtered input: set s holds items[starts[s]] .. items[starts[s + 1] - 1].
    std::vector<int> items;
    std::vector<int> starts;
    // Per filtered set, the stored sequences still to extend from it, the smallest last.
    std::vector<std::vector<const ISQCPair*>> anchored;
    // The stored sequences found, in the order found, and the same sorted by address.
    std::vector<const ISQCPair*> found;
    std::vector<const ISQCPair*> seen;
    // The sequences whose candidates a prediction has offered, sorted by address.
    std::vector<const ISQCPair*> offeredFrom;
    // The best candidate per item, in ascending item order.
    std::vector<SeqConsequentDescriptor> best;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif

#ifndef SEQBASE_SEQUENCESEMILATTICE_H
#define SEQBASE_SEQUENCESEMILATTICE_H

// The lattice interface the sequence builder hands to its caller and the sequence scoring
// plug-in queries. The slot order is part of the interface. A dictionary is never destroyed
// through it: the destructor is protected and not virtual.

#include "seqbase/SeqRules.h"
#include "seqbase/Sequence.h"
#include "statbase/core/AkStatus.h"

#include <iosfwd>
#include <set>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

class SequenceSemiLattice {
public:
    /// The stored sequences containing the query, reached with a count of at least minCount and
    /// inserted (new, the caller's) when their count is at most maxCount. Always OK.
    virtual AkCommon_820::AkStatus FindSequences(const Sequence* query, std::set<Sequence*>& out, int minCount,
                                                 int maxCount) = 0;
    /// Number of stored sequences, the empty one included.
    virtual int NumberOfSequences() const = 0;
    /// Largest k with levels 1 to k all non-empty.
    virtual int LargestSequence() const = 0;
    /// Number of stored sequences of k items.
    virtual int CountSequencesOfSize(int k) const = 0;
    /// Number of stored sequences of k or more items, up to LargestSequence().
    virtual int CountSequencesBiggerThan(int k) const = 0;
    /// Writes the lattice document. Always OK.
    virtual AkCommon_820::AkStatus ExportLatticeXML(std::ostream& out, double supportLevel) const = 0;
    /// Writes the PMML SequenceModel document of the rules; GetRules' status (1 cancelled,
    /// 60000), the stream untouched unless OK.
    virtual AkCommon_820::AkStatus ExportRulesXML(std::ostream& out, double lowestSupport, double highestSupport,
                                                  double lowestConfidence, double highestConfidence,
                                                  double lowestCause, double highestCause, int maxItemsPerTransaction,
                                                  double avgItemsPerTransaction, char sortKey,
                                                  bool maximalOnly) const = 0;
    /// As FindSequences, keeping the query's sets at the beginning. Always OK.
    virtual AkCommon_820::AkStatus FindSequencesBeginning(const Sequence* query, std::set<Sequence*>& out,
                                                          int minCount, int maxCount) = 0;
    /// As FindSequences, keeping the query's sets at the end. Always OK.
    virtual AkCommon_820::AkStatus FindSequencesEnding(const Sequence* query, std::set<Sequence*>& out, int minCount,
                                                       int maxCount) = 0;
    /// Items completing the input's last set, best first; OK or 60000.
    virtual AkCommon_820::AkStatus GetCurrentItems(std::vector<SeqConsequentDescriptor>& out, const Sequence* input,
                                                   int maxItems) = 0;
    /// Items of a later set, best first; OK, 1 (cancelled, nothing appended) or 60000.
    virtual AkCommon_820::AkStatus GetFutureItems(std::vector<SeqConsequentDescriptor>& out, const Sequence* input,
                                                  int maxItems, bool onlyFromEnd) = 0;
    /// The sequence rules within the bounds, sorted by the key; OK, 1 or 60000 (nothing appended).
    virtual AkCommon_820::AkStatus GetRules(std::vector<SeqAssociationRule>& rules, double lowestSupport,
                                            double highestSupport, double lowestConfidence, double highestConfidence,
                                            double lowestCause, double highestCause, char sortKey,
                                            bool maximalOnly) const = 0;

protected:
    SequenceSemiLattice() = default;
    SequenceSemiLattice(const SequenceSemiLattice&) = default;
    SequenceSemiLattice& operator=(const SequenceSemiLattice&) = default;
    ~SequenceSemiLattice() = default;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif

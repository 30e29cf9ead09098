#ifndef ASSOCBASE_SEMILATTICE_H
#define ASSOCBASE_SEMILATTICE_H

namespace ASSOC_NAMESPACE_800 {

/// What the builders and the scoring side ask of a lattice of counted item sets: its size by
/// level and cancellation. An interface without data.
class SemiLattice {
public:
    virtual ~SemiLattice() = default;
    /// The empty set plus every set of every level.
    virtual int NumberOfSets() const = 0;
    /// The last level L such that every level 1..L holds a set; 0 when level 1 is empty.
    virtual int LongestSet() const = 0;
    /// The sets of k items.
    virtual int CountSetsOfSize(int k) const = 0;
    /// The sets of more than k items.
    virtual int CountSetsBiggerThan(int k) const = 0;
    /// The level tables, to the diagnostic stream.
    virtual void DisplayTables() const = 0;
    /// Asks running queries to stop; may be called from another thread.
    virtual void Cancel() = 0;

protected:
    SemiLattice() = default;
    SemiLattice(const SemiLattice&) = default;
    SemiLattice& operator=(const SemiLattice&) = default;
};

} // namespace ASSOC_NAMESPACE_800

#endif

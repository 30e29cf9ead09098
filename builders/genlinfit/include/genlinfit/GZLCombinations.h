#ifndef GENLINFIT_GZLCOMBINATIONS_H
#define GENLINFIT_GZLCOMBINATIONS_H

#include "lsqcore/AkCombinations.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// Enumerates every combination of the categories of a chosen set of variables, one per call,
// like an odometer whose last varying variable turns fastest. Each variable has a list of
// category values, which belongs to the caller and must outlive the enumerator (copies share
// it). A varying variable whose list is empty has no first value, so the enumeration is then
// empty: the first Next answers false.
class GZLCombinations {
public:
    GZLCombinations();

    /// Set with nothing excluded.
    bool Set(const std::vector<std::vector<int>>* lists, const std::vector<int>& chosen);
    /// The chosen variables that are not excluded vary, in the order given (a variable chosen
    /// twice varies twice). False for a null list pointer or a chosen index outside the lists;
    /// the enumerator is then empty.
    bool Set(const std::vector<std::vector<int>>* lists, const std::vector<int>& chosen,
             const std::vector<int>& excluded);

    /// Writes the next combination into the varying variables' positions of `current` (indexed
    /// by variable). The first call after Set or Reset gives the first combination (true once
    /// with nothing varying); after the last one the answer is false. A varying variable outside
    /// `current` is not written and makes the answer false.
    bool Next(std::vector<int>& current);

    /// The product of the category counts of the varying variables; 1 when none varies.
    double GetNCombinations() const;
    /// The next Next starts again at the first combination.
    void Reset() { fCombinations.Reset(); }

    void Display() const;

private:
    // The odometer itself; this class adds the empty enumeration of a varying variable without
    // categories (the lsqcore enumerator refuses such a set-up).
    ReVero_820::AkCombinations fCombinations;
    bool fbEmpty;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef LSQCORE_AKCOMBINATIONS_H
#define LSQCORE_AKCOMBINATIONS_H

#include <vector>

namespace ReVero_820 {

// Enumerates every combination of values drawn from a chosen subset of value lists, like an
// odometer whose last varying position moves fastest. The value lists belong to the caller and
// must outlive the enumerator.
class AkCombinations {
public:
    AkCombinations();

    // Set with no exclusions.
    bool Set(const std::vector<std::vector<int>>* lists, std::vector<int>& vary);
    // The positions of `vary` that are not in `exclude` vary, in the order of `vary`. False for a
    // null list pointer, a position outside the lists, or a varying list without values (there
    // would be no first value to start from); the enumerator is then empty.
    bool Set(const std::vector<std::vector<int>>* lists, std::vector<int>& vary, std::vector<int>& exclude);

    // Writes the next combination into the varying positions of `values` (sized by the caller to
    // the number of lists). The first call after Set or Reset gives the first combination; after
    // the last one the answer is false and nothing changes. A varying position that is not an
    // index of `values` is skipped and makes the answer false.
    bool Next(std::vector<int>& values);

    // The product of the sizes of the varying lists; 1 when nothing varies.
    double GetNCombinations() const;
    // The next Next starts over.
    void Reset() { fbReset = true; }

    void Display() const;

private:
    const std::vector<std::vector<int>>* fpLists;
    std::vector<int> fvNVarCats;
    std::vector<int> fvFreeVars;
    int fNFreeVars;
    std::vector<int> fvCurrCat;
    bool fbReset;
};

} // namespace ReVero_820

#endif

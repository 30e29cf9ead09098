#ifndef LSQCORE_AKSIMPLECOMBINATION_H
#define LSQCORE_AKSIMPLECOMBINATION_H

#include <vector>

namespace ReVero_820 {

// Mixed-radix combinations: one digit per size, the last digit fastest.
class AkSimpleCombination {
public:
    explicit AkSimpleCombination(const std::vector<int>& sizes) : fvSizes(sizes) {}
    void SetCombinationSizes(const std::vector<int>& sizes) { fvSizes = sizes; }

    // The product of the sizes; 1 without sizes; -1 when a size is below 1.
    int GetNCombinations() const;
    // The digits of k (last digit fastest); false when GetNCombinations is negative.
    bool GetCombinations(int k, std::vector<int>& digits) const;

private:
    std::vector<int> fvSizes;
};

} // namespace ReVero_820

#endif

/*
 * Numbers the combinations of several digits, each with its own size, as a mixed-radix count.
 */
#include "lsqcore/AkSimpleCombination.h"

namespace ReVero_820 {

int AkSimpleCombination::GetNCombinations() const {
    int n = 1;
    for (int s : fvSizes) {
        if (s < 1)
            return -1;
        n *= s;
    }
    return n;
}

bool AkSimpleCombination::GetCombinations(int k, std::vector<int>& digits) const {
    if (GetNCombinations() < 0)
        return false;
    digits.assign(fvSizes.size(), 0);
    // The last digit varies fastest: sizes {2, 3} turn k = 4 into {1, 1}.
    for (int i = static_cast<int>(fvSizes.size()) - 1; i >= 0; --i) {
        digits[i] = k % fvSizes[i];
        k /= fvSizes[i];
    }
    return true;
}

} // namespace ReVero_820

#ifndef STATBASE_AKCATSTATS_H
#define STATBASE_AKCATSTATS_H

#include <vector>

namespace ReVero_820 {

// Weighted case counts of a categorical variable whose categories are coded 0, 1, 2, ...
// The count vector grows on demand (new entries 0) up to kMaxCategories entries; a code at
// or beyond that bound is refused rather than sizing the vector from the data value.
class AkCatStats {
public:
    // The number of categories the counts can hold: codes 0 to kMaxCategories - 1.
    static constexpr int kMaxCategories = 1 << 24;

    // Counts one case in the category value truncated toward zero (2.9 counts in category 2);
    // a weight of 0 or less counts as 1. False, with nothing changed, for a negative or
    // missing value, a value that is not a number or whose code is kMaxCategories or more,
    // and a missing weight.
    bool Update(double value, double weight);
    // Adds another accumulator's counts, code by code.
    void Pool(const AkCatStats& other);

    // With all set, the length of the count vector; otherwise the number of categories
    // whose count is not 0.
    int GetNCategories(bool all) const;
    double GetSumCounts() const;
    // The count of a category, 0 beyond the vector.
    double GetCatCount(unsigned code) const;
    const std::vector<double>& GetCatCounts() const { return fCounts; }

    void Display() const;

private:
    std::vector<double> fCounts;
};

} // namespace ReVero_820

#endif

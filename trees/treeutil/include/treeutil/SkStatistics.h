#ifndef TREEUTIL_SKSTATISTICS_H
#define TREEUTIL_SKSTATISTICS_H

#include <cstdint>
#include <vector>

namespace skg_800 {

// A weighted accumulator of the minimum, maximum, mean and standard deviation of values.
// Flags: 1 minimum, 2 maximum, 4 mean, 8 standard deviation (which keeps the mean too).
// A statistic not kept, or not defined yet, answers +infinity.
class SkStatistics {
public:
    explicit SkStatistics(unsigned flags);

    bool HasMinimum() const { return Slot(0) != 0; }
    bool HasMaximum() const { return Slot(1) != 0; }
    bool HasMean() const { return Slot(2) != 0; }
    bool HasStDev() const { return Slot(3) != 0; }
    double GetMinimum() const;
    double GetMaximum() const;
    double GetMean() const;
    // Defined once the total weight exceeds 1: sqrt(spread / (W - 1)).
    double GetStDev() const;
    double GetTotalWeight() const { return fW; }

    void AddValue(double x, double w);
    void UpdateMinimum(double x);
    void UpdateMaximum(double x);
    // Mean and spread steps; neither changes the total weight.
    void UpdateMean(double x, double w);
    void UpdateSumSq(double x, double w);

private:
    // The 1-based slot of statistic i (0 minimum .. 3 spread); 0 when not kept.
    unsigned Slot(int i) const { return (fSlots >> (4 * i)) & 0xFu; }
    double& Value(int i) { return fValues[Slot(i) - 1]; }
    double ValueOr(int i) const;

    double fW = 0;
    std::uint16_t fSlots = 0;
    std::vector<double> fValues;
};

} // namespace skg_800

#endif

#ifndef GENLINFIT_GZLPACKEDINT_H
#define GENLINFIT_GZLPACKEDINT_H

#include <vector>

namespace GZLM_NAMESPACE_800 {

// Packs a sequence of bounded integers into few integers ("storage units") by mixed-radix
// encoding, and unpacks them. Position j allows the values lowerBound .. lowerBound + d[j] - 1.
// Consecutive positions share a unit while the product of their value counts stays at or below
// 9377657, so every unit's value fits a 32-bit integer; within a unit the first position is the
// least significant digit. A position whose own count exceeds the bound forms a unit of its own;
// position 0 always lies in unit 0.
class GZLPackedInt {
public:
    GZLPackedInt();
    GZLPackedInt(int n, int lowerBound, const std::vector<int>& d);
    GZLPackedInt(const GZLPackedInt&) = default;
    GZLPackedInt& operator=(const GZLPackedInt&) = default;

    // Stores the definition and runs Setup.
    bool SetForSequence(int n, int lowerBound, const std::vector<int>& d);
    // Lays out the units. False, leaving an empty sequence (size 0, no counts), unless n > 0 and
    // d holds at least n counts, each at least 1.
    bool Setup();

    // Packs the first n values into units (resized to the number of units when needed). With
    // `check`, false unless there are n values each within its position's range; without it the
    // caller guarantees both.
    bool Pack(const std::vector<int>& values, std::vector<int>& units, bool check) const;
    // Unpacks units into values (enlarged to n when shorter); false when there are too few units.
    bool Unpack(std::vector<int>& values, const std::vector<int>& units) const;

    int GetSeqSize() const { return fSeqSize; }
    int GetLowerBound() const { return fLowerBound; }
    int GetNUnits() const { return fNUnits; }
    // d[j], or -1 outside 0 .. n - 1.
    int GetNDiffVal(int j) const;
    // The unit of each position, and per position the product of the counts of its unit from
    // the unit's first position up to it.
    const std::vector<int>& GetUnitIndices() const { return fvUnitIndices; }
    const std::vector<int>& GetProducts() const { return fvProducts; }

    void Display() const;

private:
    int fSeqSize;
    int fLowerBound;
    std::vector<int> fvNDiffValues;
    int fNUnits;
    std::vector<int> fvUnitIndices;
    std::vector<int> fvProducts;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef STATBASE_AKPACKEDINT_H
#define STATBASE_AKPACKEDINT_H

#include <vector>

namespace ReVero_820 {

// Mixed-radix packer: stores a sequence of small integers (position j takes the values
// lowerBound .. lowerBound + radix(j) - 1) in fewer integers ("units"), each below the element
// bound of AkHashKey. Consecutive positions share a unit while the product of their radices
// stays within the bound; a position whose radix alone exceeds it forms a unit of its own.
class AkPackedInt {
public:
    AkPackedInt();
    AkPackedInt(int seqSize, int lowerBound, const std::vector<int>& radices);
    AkPackedInt(const AkPackedInt& other) = default;
    AkPackedInt& operator=(const AkPackedInt& other) = default;

    // Stores the three and plans the packing. Fails (leaving an empty plan with sequence size
    // 0) when seqSize < 1, fewer than seqSize radices are given or any radix is below 1.
    bool SetForSequence(int seqSize, int lowerBound, const std::vector<int>& radices);

    int GetSeqSize() const { return fSeqSize; }
    int GetLowerBound() const { return fLowerBound; }
    // The radix of a position, -1 outside 0 .. seqSize - 1.
    int GetNDiffVal(int position) const;
    int GetNUnits() const { return fNUnits; }

    // Packs the first seqSize values; packed is resized to the number of units. With check,
    // false for fewer than seqSize values or a value outside its position's range; without
    // it the caller guarantees both.
    bool Pack(const std::vector<int>& values, std::vector<int>& packed, bool check) const;
    // False (values untouched) when packed holds fewer than the number of units; otherwise
    // values is grown to seqSize when shorter and the first seqSize are set.
    bool Unpack(std::vector<int>& values, const std::vector<int>& packed) const;

    void Display() const;

private:
    bool Setup();

    int fSeqSize;
    int fLowerBound;
    std::vector<int> fvNDiffVal;   // radix of each position
    int fNUnits;
    std::vector<int> fvUnitIndex;  // the unit that holds each position
    std::vector<int> fvProducts;   // product of the radices from the unit's first position through j
};

} // namespace ReVero_820

#endif

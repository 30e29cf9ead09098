#ifndef STATBASE_AKBITSET_H
#define STATBASE_AKBITSET_H

#include <vector>

namespace ReVero_820 {

// A resizable sequence of flags marking kept, redundant, swept or selected items. A plain
// value type. Reads out of range answer false or -1; writes out of range answer false and
// change nothing.
class AkBitSet {
public:
    AkBitSet() = default;
    // n clear flags; a negative n gives an empty set.
    explicit AkBitSet(int n);
    explicit AkBitSet(const std::vector<bool>& v) : fbVec(v) {}
    AkBitSet(const AkBitSet& other) = default;
    AkBitSet& operator=(const AkBitSet& other) = default;

    int Size() const { return static_cast<int>(fbVec.size()); }
    bool IsIn(int i) const { return i >= 0 && i < Size() && fbVec[static_cast<std::size_t>(i)]; }
    bool operator==(const AkBitSet& other) const { return fbVec == other.fbVec; }
    // Lexicographic: the first differing flag decides (clear before set); a proper prefix is less.
    bool operator<(const AkBitSet& other) const { return fbVec < other.fbVec; }

    // Number of set flags.
    int InSet() const;
    // Set flags in first..last inclusive; -1 for a bad range.
    int InRange(int first, int last) const;
    // Set flags among count flags from first; -1 for a bad range.
    int InRangeS(int first, int count) const;
    // Whether some position below n and the size is set here but clear in `other`.
    bool IsNewFalse(const AkBitSet& other, int n) const;
    // The flags max(first, 0) .. min(last, size - 1).
    AkBitSet GetSubset(int first, int last) const;
    void Display() const;

    bool Set(int i, bool value);
    bool SetRange(int first, int last, bool value);
    // All listed flags or none: false when any index is out of range.
    bool SetSubset(std::vector<int> indices, bool value);
    bool Set(const std::vector<bool>& v);
    // n < 1 empties the set; otherwise n flags, every one (old and new) set to value.
    void Resize(int n, bool value);
    void Clear();
    void Negate();
    // Adds one flag; answers the new size.
    int Append(bool value);
    // Appends k more copies of the current sequence; false for a negative k.
    bool Duplicate(int k);
    // This set becomes a AND b (or a OR b) over their common length; this may be an operand.
    void DoAND(const AkBitSet& a, const AkBitSet& b);
    void DoOR(const AkBitSet& a, const AkBitSet& b);

    const std::vector<bool>& AsVector() const { return fbVec; }

private:
    std::vector<bool> fbVec;
};

} // namespace ReVero_820

#endif

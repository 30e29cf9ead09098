/*
 * Keeps a resizable row of flags in one vector of bool, which the queries read and the setters,
 * resizers and combiners change. Positions are checked against the current size before use: counts
 * answer -1 for a bad range, and setters answer false and change nothing. Subsetting and the
 * AND/OR combiners trim to the positions that exist instead of refusing.
 */
#include "statbase/matrix/AkBitSet.h"

#include "statbase/core/AkDisplay.h"

#include <cstdint>

namespace ReVero_820 {

AkBitSet::AkBitSet(int n) {
    if (n > 0)
        fbVec.assign(static_cast<std::size_t>(n), false);
}

int AkBitSet::InSet() const {
    int count = 0;
    for (bool b : fbVec)
        count += b ? 1 : 0;
    return count;
}

int AkBitSet::InRange(int first, int last) const {
    if (first < 0 || last < first || last >= Size())
        return -1;
    int count = 0;
    for (int i = first; i <= last; ++i)
        count += fbVec[static_cast<std::size_t>(i)] ? 1 : 0;
    return count;
}

// Unlike InRange, accepts an empty range: with 8 flags, first 8 and count 0 give 7 >= 8, which is
// false, so the result is 0.
int AkBitSet::InRangeS(int first, int count) const {
    if (first < 0 || count < 0)
        return -1;
    // Summed in 64 bits, since first + count could overflow an int and slip past the check.
    if (static_cast<int64_t>(first) + count - 1 >= Size())
        return -1;
    int n = 0;
    for (int i = first; i < first + count; ++i)
        n += fbVec[static_cast<std::size_t>(i)] ? 1 : 0;
    return n;
}

// True when one of the first n flags is set here but not in other; a zero or negative n gives
// false.
bool AkBitSet::IsNewFalse(const AkBitSet& other, int n) const {
    int end = n < Size() ? n : Size();
    for (int i = 0; i < end; ++i) {
        if (fbVec[static_cast<std::size_t>(i)] && !other.IsIn(i))
            return true;
    }
    return false;
}

// Flag lo becomes flag 0 of the result. With 5 flags, (-2, 9) is clamped to 0..4; ranges that miss
// the set give an empty one.
AkBitSet AkBitSet::GetSubset(int first, int last) const {
    AkBitSet out;
    int lo = first > 0 ? first : 0;
    int hi = last < Size() - 1 ? last : Size() - 1;
    if (lo <= hi)
        out.fbVec.assign(fbVec.begin() + lo, fbVec.begin() + hi + 1);
    return out;
}

void AkBitSet::Display() const {
    AkDisplay_820::DisplayText(1, "AkBitSet display start");
    AkDisplay_820::DisplayBV("fbVec", fbVec);
    AkDisplay_820::DisplayText(1, "AkBitSet display end");
}

bool AkBitSet::Set(int i, bool value) {
    if (i < 0 || i >= Size())
        return false;
    fbVec[static_cast<std::size_t>(i)] = value;
    return true;
}

bool AkBitSet::SetRange(int first, int last, bool value) {
    if (first < 0 || last < first || last >= Size())
        return false;
    for (int i = first; i <= last; ++i)
        fbVec[static_cast<std::size_t>(i)] = value;
    return true;
}

bool AkBitSet::SetSubset(std::vector<int> indices, bool value) {
    // Checked in a separate pass first, so that one bad index leaves the flags untouched.
    for (int i : indices) {
        if (i < 0 || i >= Size())
            return false;
    }
    for (int i : indices)
        fbVec[static_cast<std::size_t>(i)] = value;
    return true;
}

bool AkBitSet::Set(const std::vector<bool>& v) {
    fbVec = v;
    return true;
}

// Existing flags are not kept, even when growing: all n take value.
void AkBitSet::Resize(int n, bool value) {
    if (n < 1)
        fbVec.clear();
    else
        fbVec.assign(static_cast<std::size_t>(n), value);
}

void AkBitSet::Clear() {
    fbVec.assign(fbVec.size(), false);
}

void AkBitSet::Negate() {
    fbVec.flip();
}

int AkBitSet::Append(bool value) {
    fbVec.push_back(value);
    return Size();
}

// Appends k copies, so {1, 0} with k = 2 becomes {1, 0, 1, 0, 1, 0}.
bool AkBitSet::Duplicate(int k) {
    if (k < 0)
        return false;
    // Fixed before the loop, because the vector grows while being copied.
    const std::size_t n = fbVec.size();
    fbVec.reserve(n * (static_cast<std::size_t>(k) + 1));
    for (int c = 0; c < k; ++c) {
        for (std::size_t i = 0; i < n; ++i)
            fbVec.push_back(fbVec[i]);
    }
    return true;
}

void AkBitSet::DoAND(const AkBitSet& a, const AkBitSet& b) {
    // Taken before the resize, so a or b may be this object: flags below n survive, and each is
    // read before it is overwritten.
    const int n = a.Size() < b.Size() ? a.Size() : b.Size();
    if (Size() != n)
        fbVec.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        bool v = a.IsIn(i) && b.IsIn(i);
        fbVec[static_cast<std::size_t>(i)] = v;
    }
}

// The longer operand's tail is dropped, even where set: 5 flags with 3 give 3.
void AkBitSet::DoOR(const AkBitSet& a, const AkBitSet& b) {
    const int n = a.Size() < b.Size() ? a.Size() : b.Size();
    if (Size() != n)
        fbVec.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        bool v = a.IsIn(i) || b.IsIn(i);
        fbVec[static_cast<std::size_t>(i)] = v;
    }
}

} // namespace ReVero_820

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>

namespace ak_hash_key_test {

using namespace ReVero_820;

AkHashKey MakeKey(std::initializer_list<int> values) {
    AkHashKey key(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values)
        key[i++] = v;
    key.ComputeHashCode();
    return key;
}

// Restores the process-wide element offset after a test changes it.
class OffsetGuard {
public:
    OffsetGuard() : fSaved(AkHashKey::GetElementOffset()) {}
    ~OffsetGuard() { AkHashKey::SetElementOffset(fSaved); }

private:
    int fSaved;
};

TEST(AkHashKey, PrimeTable) {
    EXPECT_EQ(AkHashKey::PRIME_FACTOR[0], 3);
    EXPECT_EQ(AkHashKey::PRIME_FACTOR[48], 229);
    for (int i = 0; i < 49; ++i) {
        const int p = AkHashKey::PRIME_FACTOR[i];
        if (i > 0) {
            EXPECT_LT(AkHashKey::PRIME_FACTOR[i - 1], p);
        }
        for (int d = 2; d * d <= p; ++d)
            EXPECT_NE(p % d, 0) << p;
    }
}

TEST(AkHashKey, HashCodes) {
    EXPECT_EQ(AkHashKey().GetHashCode(), 0);
    EXPECT_EQ(MakeKey({1}).GetHashCode(), 3);
    EXPECT_EQ(MakeKey({1, 1}).GetHashCode(), 3 ^ 5);
    EXPECT_EQ(MakeKey({2, 0, 4}).GetHashCode(), 6 ^ 0 ^ 28);
    // Position 49 takes the first prime again.
    AkHashKey longKey(50);
    longKey[49] = 1;
    longKey.ComputeHashCode();
    EXPECT_EQ(longKey.GetHashCode(), 3);
}

TEST(AkHashKey, HashWrapsInThirtyTwoBits) {
    // 3e9 does not fit an int: the code keeps the low 32 bits and buckets use them unsigned.
    AkHashKey key = MakeKey({1000000000});
    EXPECT_EQ(key.GetUnsignedHashCode(), 3000000000u);
    EXPECT_EQ(key.GetHashCode(), static_cast<int>(3000000000u - 4294967296u));
    EXPECT_EQ(key.GetUnsignedHashCode() % 89u, 3000000000u % 89u);
    // 2e9 * 3 = 6e9 wraps to 6e9 - 2^32.
    EXPECT_EQ(MakeKey({2000000000}).GetUnsignedHashCode(), 1705032704u);
    EXPECT_EQ(MakeKey({-1}).GetUnsignedHashCode(), static_cast<uint32_t>(-3));
}

TEST(AkHashKey, ElementOffset) {
    OffsetGuard guard;
    EXPECT_EQ(AkHashKey::GetElementOffset(), 0);
    EXPECT_EQ(AkHashKey::GetElementUpperBound(), 9377657);
    AkHashKey::SetElementOffset(100);
    EXPECT_EQ(AkHashKey::GetElementOffset(), 100);
    EXPECT_EQ(AkHashKey::GetElementUpperBound(), 9377557);
    EXPECT_EQ(MakeKey({1}).GetHashCode(), 101 * 3);
    EXPECT_EQ(MakeKey({1, 2}).GetHashCode(), (101 * 3) ^ (102 * 5));
}

TEST(AkHashKey, UpperBoundKeepsProductsBelowTwoToThe31) {
    const int64_t bound = AkHashKey::GetElementUpperBound();
    EXPECT_LT((bound - 1) * 229, int64_t{1} << 31);
    EXPECT_GE((bound + 1) * 229, int64_t{1} << 31);
}

TEST(AkHashKey, OrderIsLengthFirstThenElements) {
    const AkHashKey a = MakeKey({1, 2});
    const AkHashKey b = MakeKey({1, 2, 0});
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(MakeKey({1, 5}) < MakeKey({2, 0}));
    EXPECT_FALSE(MakeKey({2, 0}) < MakeKey({1, 5}));
    EXPECT_TRUE(MakeKey({9, 9}) < MakeKey({0, 0, 0}));
    EXPECT_FALSE(a < MakeKey({1, 2}));
    EXPECT_TRUE(MakeKey({3, 1}) < MakeKey({3, 2}));
}

TEST(AkHashKey, EqualityComparesCodeLengthAndElements) {
    EXPECT_TRUE(MakeKey({4, 7}) == MakeKey({4, 7}));
    EXPECT_FALSE(MakeKey({4, 7}) == MakeKey({7, 4}));
    EXPECT_FALSE(MakeKey({0}) == MakeKey({0, 0}));  // same code 0, different lengths
    AkHashKey stale = MakeKey({4, 7});
    stale[1] = 8;  // elements changed, code not recomputed
    EXPECT_FALSE(stale == MakeKey({4, 8}));
    stale.ComputeHashCode();
    EXPECT_TRUE(stale == MakeKey({4, 8}));
}

TEST(AkHashKey, CopyAndAssignment) {
    AkHashKey original = MakeKey({3, 1, 4});
    AkHashKey copy(original);
    EXPECT_NE(copy.GetElements(), original.GetElements());
    EXPECT_TRUE(copy == original);
    original[0] = 9;
    EXPECT_EQ(copy[0], 3);

    AkHashKey shorter = MakeKey({5});
    shorter = copy;  // different length: new array
    EXPECT_EQ(shorter.GetLength(), 3);
    EXPECT_TRUE(shorter == copy);
    AkHashKey same = MakeKey({0, 0, 0});
    const int* before = same.GetElements();
    same = copy;  // same length: the array is reused
    EXPECT_EQ(same.GetElements(), before);
    EXPECT_TRUE(same == copy);
    same = *&same;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_TRUE(same == copy);

    AkHashKey empty;
    AkHashKey emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetLength(), 0);
    EXPECT_EQ(emptyCopy.GetElements(), nullptr);
    copy = empty;
    EXPECT_EQ(copy.GetLength(), 0);
    EXPECT_EQ(copy.GetHashCode(), 0);
}

TEST(AkHashKey, Display) {
    std::ostringstream out;
    AkDisplay_820::SetOutStream(out);
    MakeKey({12, -3, 0}).Display();
    AkDisplay_820::SetOutStream(std::cout);
    EXPECT_EQ(out.str(), "\n\t Key:   12  -3  0");
}

}  // namespace ak_hash_key_test

/*
 * Holds a key of ints in an owned array with a hash stored beside it. No constructor here hashes
 * the elements, so ComputeHashCode has to run after they are filled or changed and before
 * operator==, which compares the stored hashes first. operator< ignores the hash and orders by
 * length, then by elements.
 */
#include "statbase/core/AkHashKey.h"

#include "statbase/core/AkDisplay.h"

#include <cstring>
#include <string>

namespace ReVero_820 {

int AkHashKey::ADD_LOWER_BOUND = 0;

const int AkHashKey::PRIME_FACTOR[49] = {3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,
                                         47,  53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103,
                                         107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173,
                                         179, 181, 191, 193, 197, 199, 211, 223, 227, 229};

// The offset is shared by all keys. Hashes stored earlier keep the old one, so changing it can
// make keys with the same elements unequal.
void AkHashKey::SetElementOffset(int offset) {
    ADD_LOWER_BOUND = offset;
}

int AkHashKey::GetElementOffset() {
    return ADD_LOWER_BOUND;
}

int AkHashKey::GetElementUpperBound() {
    // 9377657 times 229, the largest factor, is 2147483453, which still fits a signed 32-bit int.
    return 9377657 - ADD_LOWER_BOUND;
}

AkHashKey::AkHashKey() : fpElements(nullptr), fLength(0), fHashCode(0) {}

AkHashKey::AkHashKey(int n) : fpElements(nullptr), fLength(n > 0 ? n : 0), fHashCode(0) {
    if (fLength > 0)
        fpElements = new int[fLength]();
}

AkHashKey::AkHashKey(const AkHashKey& other)
    : fpElements(nullptr), fLength(other.fLength), fHashCode(other.fHashCode) {
    if (fLength > 0) {
        fpElements = new int[fLength];
        std::memcpy(fpElements, other.fpElements, sizeof(int) * fLength);
    }
}

AkHashKey& AkHashKey::operator=(const AkHashKey& other) {
    // Equal pointers mean self-assignment or two empty keys, whose arrays are both null.
    if (fpElements == other.fpElements)
        return *this;
    if (fLength != other.fLength) {
        delete[] fpElements;
        fpElements = other.fLength > 0 ? new int[other.fLength] : nullptr;
        fLength = other.fLength;
    }
    if (fLength > 0)
        std::memcpy(fpElements, other.fpElements, sizeof(int) * fLength);
    fHashCode = other.fHashCode;
    return *this;
}

AkHashKey::~AkHashKey() {
    delete[] fpElements;
}

// Factors differ by position, repeating after 49, so order counts: with offset 0, elements 1, 2
// give 3 ^ 10 = 9 and 2, 1 give 6 ^ 5 = 3. Unsigned arithmetic lets large products wrap without
// undefined behaviour.
void AkHashKey::ComputeHashCode() {
    const uint32_t offset = static_cast<uint32_t>(ADD_LOWER_BOUND);
    uint32_t h = 0;
    for (int i = 0; i < fLength; ++i)
        h ^= (offset + static_cast<uint32_t>(fpElements[i])) * static_cast<uint32_t>(PRIME_FACTOR[i % 49]);
    fHashCode = static_cast<int>(h);
}

bool AkHashKey::operator==(const AkHashKey& other) const {
    if (fHashCode != other.fHashCode || fLength != other.fLength)
        return false;
    return fLength == 0 || std::memcmp(fpElements, other.fpElements, sizeof(int) * fLength) == 0;
}

bool operator<(const AkHashKey& a, const AkHashKey& b) {
    if (a.GetLength() != b.GetLength())
        return a.GetLength() < b.GetLength();
    for (int i = 0; i < a.GetLength(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return false;
}

void AkHashKey::Display() const {
    std::string line = "\t Key: ";
    for (int i = 0; i < fLength; ++i) {
        line += "  ";
        line += std::to_string(fpElements[i]);
    }
    AkDisplay_820::DisplayText(1L, line);
}

} // namespace ReVero_820

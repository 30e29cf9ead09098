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

void AkHashKey::SetElementOffset(int offset) {
    ADD_LOWER_BOUND = offset;
}

int AkHashKey::GetElementOffset() {
    return ADD_LOWER_BOUND;
}

int AkHashKey::GetElementUpperBound() {
    return 9377657 - ADD_LOWER_BOUND;
}

AkHashKey::AkHashKey() : m_elements(nullptr), m_length(0), m_hashCode(0) {}

AkHashKey::AkHashKey(int n) : m_elements(nullptr), m_length(n > 0 ? n : 0), m_hashCode(0) {
    if (m_length > 0)
        m_elements = new int[m_length]();
}

AkHashKey::AkHashKey(const AkHashKey& other)
    : m_elements(nullptr), m_length(other.m_length), m_hashCode(other.m_hashCode) {
    if (m_length > 0) {
        m_elements = new int[m_length];
        std::memcpy(m_elements, other.m_elements, sizeof(int) * m_length);
    }
}

AkHashKey& AkHashKey::operator=(const AkHashKey& other) {
    if (m_elements == other.m_elements)
        return *this;
    if (m_length != other.m_length) {
        delete[] m_elements;
        m_elements = other.m_length > 0 ? new int[other.m_length] : nullptr;
        m_length = other.m_length;
    }
    if (m_length > 0)
        std::memcpy(m_elements, other.m_elements, sizeof(int) * m_length);
    m_hashCode = other.m_hashCode;
    return *this;
}

AkHashKey::~AkHashKey() {
    delete[] m_elements;
}

void AkHashKey::ComputeHashCode() {
    const uint32_t offset = static_cast<uint32_t>(ADD_LOWER_BOUND);
    uint32_t h = 0;
    for (int i = 0; i < m_length; ++i)
        h ^= (offset + static_cast<uint32_t>(m_elements[i])) * static_cast<uint32_t>(PRIME_FACTOR[i % 49]);
    m_hashCode = static_cast<int>(h);
}

bool AkHashKey::operator==(const AkHashKey& other) const {
    if (m_hashCode != other.m_hashCode || m_length != other.m_length)
        return false;
    return m_length == 0 || std::memcmp(m_elements, other.m_elements, sizeof(int) * m_length) == 0;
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
    for (int i = 0; i < m_length; ++i) {
        line += "  ";
        line += std::to_string(m_elements[i]);
    }
    AkDisplay_820::DisplayText(1L, line);
}

} // namespace ReVero_820

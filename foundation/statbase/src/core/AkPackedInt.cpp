#include "statbase/core/AkPackedInt.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"

#include <cmath>
#include <cstdint>

namespace ReVero_820 {

AkPackedInt::AkPackedInt() : m_seqSize(0), m_lowerBound(0), m_nUnits(0) {}

AkPackedInt::AkPackedInt(int seqSize, int lowerBound, const std::vector<int>& radices)
    : m_seqSize(0), m_lowerBound(0), m_nUnits(0) {
    SetForSequence(seqSize, lowerBound, radices);
}

bool AkPackedInt::SetForSequence(int seqSize, int lowerBound, const std::vector<int>& radices) {
    m_seqSize = seqSize;
    m_lowerBound = lowerBound;
    m_nDiffVal.clear();
    if (seqSize > 0 && radices.size() >= static_cast<size_t>(seqSize))
        m_nDiffVal.assign(radices.begin(), radices.begin() + seqSize);
    return Setup();
}

bool AkPackedInt::Setup() {
    m_nUnits = 0;
    m_unitIndex.clear();
    m_products.clear();
    bool valid = m_seqSize >= 1 && m_nDiffVal.size() == static_cast<size_t>(m_seqSize);
    for (size_t j = 0; valid && j < m_nDiffVal.size(); ++j)
        valid = m_nDiffVal[j] >= 1;
    if (!valid) {
        m_seqSize = 0;
        m_nDiffVal.clear();
        return false;
    }

    const double limit = std::log(static_cast<double>(AkHashKey::GetElementUpperBound()));
    m_unitIndex.resize(m_seqSize);
    m_products.resize(m_seqSize);
    int unit = 0;
    int64_t product = 0;
    double logSum = 0.0;
    for (int j = 0; j < m_seqSize; ++j) {
        const double lr = std::log(static_cast<double>(m_nDiffVal[j]));
        if (j == 0) {
            product = m_nDiffVal[0];
            logSum = lr;
        } else if (logSum + lr > limit) {
            ++unit;
            product = m_nDiffVal[j];
            logSum = lr;
        } else {
            product *= m_nDiffVal[j];
            logSum += lr;
        }
        m_unitIndex[j] = unit;
        m_products[j] = static_cast<int>(product);
    }
    m_nUnits = unit + 1;
    return true;
}

int AkPackedInt::GetNDiffVal(int position) const {
    if (position < 0 || position >= m_seqSize)
        return -1;
    return m_nDiffVal[position];
}

bool AkPackedInt::Pack(const std::vector<int>& values, std::vector<int>& packed, bool check) const {
    if (check) {
        if (values.size() < static_cast<size_t>(m_seqSize))
            return false;
        for (int j = 0; j < m_seqSize; ++j) {
            const int64_t v = static_cast<int64_t>(values[j]) - m_lowerBound;
            if (v < 0 || v >= m_nDiffVal[j])
                return false;
        }
    }
    if (packed.size() != static_cast<size_t>(m_nUnits))
        packed.resize(m_nUnits);
    int64_t unitValue = 0;
    for (int j = 0; j < m_seqSize; ++j) {
        const int64_t v = static_cast<int64_t>(values[j]) - m_lowerBound;
        if (j == 0 || m_unitIndex[j] != m_unitIndex[j - 1]) {
            if (j > 0)
                packed[m_unitIndex[j - 1]] = static_cast<int>(unitValue);
            unitValue = v;
        } else {
            unitValue += v * m_products[j - 1];
        }
    }
    if (m_seqSize > 0)
        packed[m_unitIndex[m_seqSize - 1]] = static_cast<int>(unitValue);
    return true;
}

bool AkPackedInt::Unpack(std::vector<int>& values, const std::vector<int>& packed) const {
    if (packed.size() < static_cast<size_t>(m_nUnits))
        return false;
    if (values.size() < static_cast<size_t>(m_seqSize))
        values.resize(m_seqSize);
    int j = m_seqSize - 1;
    while (j >= 0) {
        const int unit = m_unitIndex[j];
        int rest = packed[unit];
        // Positions after the unit's first, last to first.
        for (; j > 0 && m_unitIndex[j - 1] == unit; --j) {
            const int weight = m_products[j - 1];
            values[j] = rest / weight + m_lowerBound;
            rest %= weight;
        }
        values[j] = rest + m_lowerBound;
        --j;
    }
    return true;
}

void AkPackedInt::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkPackedInt display start");
    DisplayI("The sequence size", m_seqSize);
    DisplayI("The lower bound", m_lowerBound);
    DisplayIV("The vector of numbers of different values", m_nDiffVal);
    DisplayI("The number of packed storage units", m_nUnits);
    DisplayIV("The vector of packed storage unit indices", m_unitIndex);
    DisplayIV("The vector of products", m_products);
    DisplayText(1L, "AkPackedInt display end");
}

} // namespace ReVero_820

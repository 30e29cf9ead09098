/*
 * Packs a fixed-length sequence of bounded ints into fewer ints by mixed-radix coding, and unpacks
 * it again. Setup groups consecutive positions into units and records, for each position, its unit
 * and the running product of radices within that unit. Pack and Unpack both read those two tables,
 * so a sequence must be unpacked with the layout that packed it. An invalid layout leaves the
 * object with zero positions and units.
 */
#include "statbase/core/AkPackedInt.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"

#include <cmath>
#include <cstdint>

namespace ReVero_820 {

AkPackedInt::AkPackedInt() : fSeqSize(0), fLowerBound(0), fNUnits(0) {}

AkPackedInt::AkPackedInt(int seqSize, int lowerBound, const std::vector<int>& radices)
    : fSeqSize(0), fLowerBound(0), fNUnits(0) {
    SetForSequence(seqSize, lowerBound, radices);
}

bool AkPackedInt::SetForSequence(int seqSize, int lowerBound, const std::vector<int>& radices) {
    fSeqSize = seqSize;
    fLowerBound = lowerBound;
    fvNDiffVal.clear();
    // Too few radices leave fvNDiffVal empty, which makes Setup fail; surplus ones are ignored.
    if (seqSize > 0 && radices.size() >= static_cast<size_t>(seqSize))
        fvNDiffVal.assign(radices.begin(), radices.begin() + seqSize);
    return Setup();
}

bool AkPackedInt::Setup() {
    fNUnits = 0;
    fvUnitIndex.clear();
    fvProducts.clear();
    bool valid = fSeqSize >= 1 && fvNDiffVal.size() == static_cast<size_t>(fSeqSize);
    for (size_t j = 0; valid && j < fvNDiffVal.size(); ++j)
        valid = fvNDiffVal[j] >= 1;
    if (!valid) {
        fSeqSize = 0;
        fvNDiffVal.clear();
        return false;
    }

    // Read once here, so a later change of the AkHashKey offset does not alter this layout.
    const double limit = std::log(static_cast<double>(AkHashKey::GetElementUpperBound()));
    fvUnitIndex.resize(fSeqSize);
    fvProducts.resize(fSeqSize);
    int unit = 0;
    int64_t product = 0;
    double logSum = 0.0;
    // A position joins the current unit while the product stays within the limit; the logarithms
    // test that before the product is formed. With offset 0, radices 1000, 1000, 1000 give units
    // 0, 0, 1 and products 1000, 1000000, 1000. A single radix above the limit still gets its own
    // unit.
    for (int j = 0; j < fSeqSize; ++j) {
        const double lr = std::log(static_cast<double>(fvNDiffVal[j]));
        if (j == 0) {
            product = fvNDiffVal[0];
            logSum = lr;
        } else if (logSum + lr > limit) {
            ++unit;
            product = fvNDiffVal[j];
            logSum = lr;
        } else {
            product *= fvNDiffVal[j];
            logSum += lr;
        }
        fvUnitIndex[j] = unit;
        fvProducts[j] = static_cast<int>(product);
    }
    fNUnits = unit + 1;
    return true;
}

int AkPackedInt::GetNDiffVal(int position) const {
    if (position < 0 || position >= fSeqSize)
        return -1;
    return fvNDiffVal[position];
}

// With check false the caller must guarantee at least fSeqSize values, each from fLowerBound to
// fLowerBound + radix - 1. Radices 3, 4, 5 with lower bound 1 pack 2, 4, 3 as 1 + 3*3 + 2*12 = 34.
bool AkPackedInt::Pack(const std::vector<int>& values, std::vector<int>& packed, bool check) const {
    if (check) {
        if (values.size() < static_cast<size_t>(fSeqSize))
            return false;
        for (int j = 0; j < fSeqSize; ++j) {
            const int64_t v = static_cast<int64_t>(values[j]) - fLowerBound;
            if (v < 0 || v >= fvNDiffVal[j])
                return false;
        }
    }
    if (packed.size() != static_cast<size_t>(fNUnits))
        packed.resize(fNUnits);
    int64_t unitValue = 0;
    for (int j = 0; j < fSeqSize; ++j) {
        const int64_t v = static_cast<int64_t>(values[j]) - fLowerBound;
        // A unit is stored when the next one begins; the last has no successor and is stored after
        // the loop.
        if (j == 0 || fvUnitIndex[j] != fvUnitIndex[j - 1]) {
            if (j > 0)
                packed[fvUnitIndex[j - 1]] = static_cast<int>(unitValue);
            unitValue = v;
        } else {
            unitValue += v * fvProducts[j - 1];
        }
    }
    if (fSeqSize > 0)
        packed[fvUnitIndex[fSeqSize - 1]] = static_cast<int>(unitValue);
    return true;
}

bool AkPackedInt::Unpack(std::vector<int>& values, const std::vector<int>& packed) const {
    if (packed.size() < static_cast<size_t>(fNUnits))
        return false;
    if (values.size() < static_cast<size_t>(fSeqSize))
        values.resize(fSeqSize);
    // Unpacking 34 with weights 12 and 3 gives 2 rest 10, then 3 rest 1; adding the lower bound 1
    // restores 2, 4, 3.
    int j = fSeqSize - 1;
    while (j >= 0) {
        const int unit = fvUnitIndex[j];
        int rest = packed[unit];
        // Positions after the unit's first, last to first.
        for (; j > 0 && fvUnitIndex[j - 1] == unit; --j) {
            const int weight = fvProducts[j - 1];
            values[j] = rest / weight + fLowerBound;
            rest %= weight;
        }
        values[j] = rest + fLowerBound;
        --j;
    }
    return true;
}

void AkPackedInt::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkPackedInt display start");
    DisplayI("The sequence size", fSeqSize);
    DisplayI("The lower bound", fLowerBound);
    DisplayIV("The vector of numbers of different values", fvNDiffVal);
    DisplayI("The number of packed storage units", fNUnits);
    DisplayIV("The vector of packed storage unit indices", fvUnitIndex);
    DisplayIV("The vector of products", fvProducts);
    DisplayText(1L, "AkPackedInt display end");
}

} // namespace ReVero_820

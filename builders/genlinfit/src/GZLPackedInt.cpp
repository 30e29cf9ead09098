/*
 * Packs a sequence of integers into fewer ints and back, treating the positions as digits of a
 * mixed-radix number. Setup cuts the sequence into units and keeps for each position its unit and
 * the running product of the value counts within that unit. Pack and Unpack use those products as
 * digit weights, so Setup has to accept a sequence first. Counts {3, 4, 5} give the products 3,
 * 12, 60, all in unit 0.
 */
#include "genlinfit/GZLPackedInt.h"

#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstdint>

namespace GZLM_NAMESPACE_800 {

namespace {

// ln(9377657): while the sum of the logarithms of a unit's value counts stays at or below this,
// their product stays at or below 9377657 and a packed unit fits a 32-bit integer. The literal is
// part of the packed format (a computed logarithm could differ in its last bit).
constexpr double kUnitLogLimit = 16.05384050300011;

} // namespace

GZLPackedInt::GZLPackedInt() : fSeqSize(0), fLowerBound(0), fNUnits(0) {}

// The result of SetForSequence is dropped here; after a rejected sequence GetNDiffVal(0) answers
// -1.
GZLPackedInt::GZLPackedInt(int n, int lowerBound, const std::vector<int>& d) : GZLPackedInt() {
    SetForSequence(n, lowerBound, d);
}

bool GZLPackedInt::SetForSequence(int n, int lowerBound, const std::vector<int>& d) {
    fSeqSize = n;
    fLowerBound = lowerBound;
    fvNDiffValues = d;
    return Setup();
}

// Too few counts, or a count below 1, leave an empty sequence with no units, so no tables of an
// earlier sequence survive a failure.
bool GZLPackedInt::Setup() {
    fvUnitIndices.clear();
    fvProducts.clear();
    fNUnits = 0;
    bool ok = fSeqSize > 0 && static_cast<int>(fvNDiffValues.size()) >= fSeqSize;
    for (int j = 0; ok && j < fSeqSize; ++j)
        ok = fvNDiffValues[j] >= 1;
    if (!ok) {
        fSeqSize = 0;
        fvNDiffValues.clear();
        return false;
    }
    fvUnitIndices.resize(fSeqSize);
    fvProducts.resize(fSeqSize);
    int product = 1;
    double logSum = 0.0;
    int unit = 0;
    for (int j = 0; j < fSeqSize; ++j) {
        const double logCount = std::log(static_cast<double>(fvNDiffValues[j]));
        logSum += logCount;
        // Position 0 stays in unit 0 even when its own count exceeds the bound: Pack and Unpack
        // number the units from 0.
        if (j > 0 && logSum > kUnitLogLimit) {
            // The count that would pass the limit opens the next unit, so product is multiplied
            // only while the result stays within the limit and cannot overflow an int.
            ++unit;
            product = fvNDiffValues[j];
            logSum = logCount;
        } else {
            product *= fvNDiffValues[j];
        }
        fvProducts[j] = product;
        fvUnitIndices[j] = unit;
    }
    fNUnits = unit + 1;
    return true;
}

// Without check the caller must supply at least fSeqSize values, each within its range.
bool GZLPackedInt::Pack(const std::vector<int>& values, std::vector<int>& units, bool check) const {
    if (check) {
        if (static_cast<int>(values.size()) < fSeqSize)
            return false;
        for (int j = 0; j < fSeqSize; ++j) {
            const int64_t offset = static_cast<int64_t>(values[j]) - fLowerBound;
            if (offset < 0 || offset >= fvNDiffValues[j])
                return false;
        }
    }
    if (static_cast<int>(units.size()) != fNUnits)
        units.resize(fNUnits);
    int64_t sum = 0;
    int64_t weight = 1;
    int unit = 0;
    for (int j = 0; j < fSeqSize; ++j) {
        // With counts {3, 4, 5}, lower bound 1 and values {2, 3, 4}, the offsets 1, 2, 3 give 1 +
        // 3*2 + 12*3 = 43.
        sum += weight * (static_cast<int64_t>(values[j]) - fLowerBound);
        if (j + 1 == fSeqSize || fvUnitIndices[j + 1] != fvUnitIndices[j]) {
            units[unit++] = static_cast<int>(sum);
            sum = 0;
            weight = 1;
        } else {
            weight = fvProducts[j];
        }
    }
    return true;
}

bool GZLPackedInt::Unpack(std::vector<int>& values, const std::vector<int>& units) const {
    if (static_cast<int>(units.size()) < fNUnits)
        return false;
    if (static_cast<int>(values.size()) < fSeqSize)
        values.resize(fSeqSize);
    int j = fSeqSize - 1;
    for (int unit = fNUnits - 1; unit >= 0; --unit) {
        int packed = units[unit];
        for (; j >= 0 && fvUnitIndices[j] == unit; --j) {
            // The last position of a unit has the largest weight and is divided out first: 43 / 12
            // = 3 leaves 7, 7 / 3 = 2 leaves 1, and 1 / 1 = 1. Adding the lower bound 1 restores
            // {2, 3, 4}.
            const int divisor = j >= 1 && fvUnitIndices[j - 1] == unit ? fvProducts[j - 1] : 1;
            values[j] = packed / divisor + fLowerBound;
            packed %= divisor;
        }
    }
    return true;
}

int GZLPackedInt::GetNDiffVal(int j) const { return j >= 0 && j < fSeqSize ? fvNDiffValues[j] : -1; }

void GZLPackedInt::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "gzlpackedint display start");
    DisplayI("The sequence size", fSeqSize);
    DisplayI("The lower bound", fLowerBound);
    DisplayIV("The vector of numbers of different values", fvNDiffValues);
    DisplayI("The number of packed storage units", fNUnits);
    DisplayIV("The vector of packed storage unit indices", fvUnitIndices);
    DisplayIV("The vector of products", fvProducts);
    DisplayText(1L, "gzlpackedint display end");
}

} // namespace GZLM_NAMESPACE_800

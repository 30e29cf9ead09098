#include "statbase/random/AkRNGenerator.h"

#include "random/AkMT19937.h"

#include <cmath>
#include <limits>

namespace ReVero_820 {

// ---------------------------------------------------------------------------------------
// AkRNGUCongruential
// ---------------------------------------------------------------------------------------

namespace {
constexpr uint64_t kModulus = 2147483647u;
constexpr uint64_t kMultiplier = 397204094u;
} // namespace

void AkRNGUCongruential::SetSeed(double seed) {
    const double s = std::floor(std::fabs(seed));
    if (!(s >= 1.0))
        fState = 1;  // 0 and NaN
    else if (s > 2147483646.0)
        fState = 2147483646u;
    else
        fState = static_cast<uint64_t>(s);
}

double AkRNGUCongruential::GetNext() {
    fState = fState * kMultiplier % kModulus;
    return static_cast<double>(fState) * 4.656612873077393e-10;
}

// ---------------------------------------------------------------------------------------
// AkRNGUTwister
// ---------------------------------------------------------------------------------------

struct AkRNGUTwister::Data {
    uint32_t fMt[mt19937::kN];
    int32_t fIndex;
};

AkRNGUTwister::AkRNGUTwister() : fpData(new Data) {
    for (uint32_t& w : fpData->fMt)
        w = 0;
    fpData->fIndex = mt19937::kN + 1;
}

AkRNGUTwister::AkRNGUTwister(const AkRNGUTwister& other) : AkRNGenerator(other), fpData(new Data(*other.fpData)) {}

AkRNGUTwister& AkRNGUTwister::operator=(const AkRNGUTwister& other) {
    if (this != &other)
        *fpData = *other.fpData;
    return *this;
}

AkRNGUTwister::~AkRNGUTwister() {
    delete fpData;
}

void AkRNGUTwister::SetSeed(double x) {
    if (std::isnan(x))
        x = 0.0;
    else if (std::isinf(x))
        x = x > 0.0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();

    if (x >= 0.0 && x <= 2147483647.0 && x == static_cast<double>(static_cast<uint32_t>(x))) {
        mt19937::Init(fpData->fMt, static_cast<uint32_t>(x));
        fpData->fIndex = mt19937::kN;
        return;
    }

    // Three keys: 8n + 4[m >= 1] + 2[x < 0] + [x = 0], where n halvings or doublings bring
    // m = |x| into [0.5, 1), followed by the first 26 and the next 27 bits of that fraction.
    const double m = std::fabs(x);
    double e = m;
    uint32_t n = 0;
    if (x != 0.0) {
        while (!(e >= 0.5 && e < 1.0)) {
            e *= (m < 1.0) ? 2.0 : 0.5;
            ++n;
        }
    }
    uint32_t keys[3];
    keys[0] = 8u * n + (m >= 1.0 ? 4u : 0u) + (x < 0.0 ? 2u : 0u) + (x == 0.0 ? 1u : 0u);
    const double high = std::trunc(e * 67108864.0);
    keys[1] = static_cast<uint32_t>(high);
    keys[2] = static_cast<uint32_t>(std::trunc((e * 67108864.0 - high) * 134217728.0));
    mt19937::InitByArray(fpData->fMt, keys, 3);
    fpData->fIndex = mt19937::kN;
}

double AkRNGUTwister::GetNext() {
    const uint32_t a = mt19937::Next(fpData->fMt, fpData->fIndex) >> 5;
    const uint32_t b = mt19937::Next(fpData->fMt, fpData->fIndex) >> 6;
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

} // namespace ReVero_820

#include "statbase/random/AkRandomTwister.h"

#include "random/AkMT19937.h"

namespace ReVero_820 {

// 624 state words, each in a 64-bit word masked to 32 bits, and the position index
// (625: never seeded; 624: all words used).
struct AkRandomTwister::State {
    uint64_t fMt[mt19937::kN];
    int32_t fIndex;
};

AkRandomTwister::AkRandomTwister() : fpState(new State) {
    for (uint64_t& w : fpState->fMt)
        w = 0;
    fpState->fIndex = mt19937::kN + 1;
}

AkRandomTwister::AkRandomTwister(const AkRandomTwister& other) : fpState(new State(*other.fpState)) {}

AkRandomTwister& AkRandomTwister::operator=(const AkRandomTwister& other) {
    if (this != &other)
        *fpState = *other.fpState;
    return *this;
}

AkRandomTwister::~AkRandomTwister() {
    delete fpState;
}

void AkRandomTwister::Initialize(unsigned long seed) {
    mt19937::Init(fpState->fMt, static_cast<uint32_t>(seed));
    fpState->fIndex = mt19937::kN;
}

void AkRandomTwister::InitByArray(const unsigned long* keys, unsigned long length) {
    static const unsigned long kZeroKey = 0;
    if (keys == nullptr || length == 0) {
        keys = &kZeroKey;
        length = 1;
    }
    mt19937::InitByArray(fpState->fMt, keys, static_cast<std::size_t>(length));
    fpState->fIndex = mt19937::kN;
}

unsigned long AkRandomTwister::GetInteger32() {
    return mt19937::Next(fpState->fMt, fpState->fIndex);
}

long AkRandomTwister::GetInteger31() {
    return static_cast<long>(GetInteger32() >> 1);
}

double AkRandomTwister::GetRealClosed() {
    // A true division: multiplying by the rounded reciprocal would differ in the last bit.
    return static_cast<double>(GetInteger32()) / 4294967295.0;
}

double AkRandomTwister::GetRealClosedOpen() {
    return static_cast<double>(GetInteger32()) * (1.0 / 4294967296.0);
}

double AkRandomTwister::GetRealOpen() {
    return (static_cast<double>(GetInteger32()) + 0.5) * (1.0 / 4294967296.0);
}

double AkRandomTwister::GetRealRes53() {
    const unsigned long a = GetInteger32() >> 5;
    const unsigned long b = GetInteger32() >> 6;
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

} // namespace ReVero_820

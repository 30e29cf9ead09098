/*
 * Draws uniform random numbers from one of four sources and saves the generator as a binary record
 * or as XML. GetRandom tries the sources in a fixed order: the user's generator, the owned
 * twister, the congruential step on fSeed, then std::rand. The twister is used only in portable
 * mode, so fTwister implies fPortable, and code that changes either flag also creates or deletes
 * fpMT to match. Both readers check their input before setting any field, then call SyncTwister.
 * fSeed is the running state of the congruential generator but only the starting seed of the
 * twister.
 */
#include "statbase/random/AkURandom.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/random/AkRandomTwister.h"
#include "statbase/xml/SaveXML.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace ReVero_820 {

namespace {

constexpr uint64_t kModulus = 2147483647u;
constexpr uint64_t kMultiplier = 397204094u;
// Tag 4 bytes, seed as a double 8, portable flag 4, twister flag 4.
constexpr std::size_t kRecordSize = 20;
const char kTag[4] = {'A', 'k', 'U', 'R'};
const char kObjectName[] = "AkURandom";
const char kReadFailure[] = "Failure reading AkURandom!\n";

// A saved seed converts to the unsigned 64-bit seed when it is a number in (-1, 2^64).
bool SeedFromDouble(double d, uint64_t& seed) {
    // Written as a negated range test so that NaN fails too. The test must come before the cast,
    // which is undefined for values outside the target range; -0.5 passes and truncates to 0.
    if (!(d > -1.0 && d < 18446744073709551616.0))
        return false;
    seed = static_cast<uint64_t>(d);
    return true;
}

} // namespace

// A user generator or non-portable mode overrules the twister request. The user generator is
// borrowed: the destructor deletes only fpMT.
AkURandom::AkURandom(unsigned long seed, bool portable, bool twister, AkCommon_820::AkRandom* user)
    : fSeed(seed), fPortable(portable), fTwister(portable && twister && user == nullptr), fpMT(nullptr), fpUser(user) {
    if (fTwister) {
        fpMT = new AkRandomTwister;
        fpMT->Initialize(static_cast<unsigned long>(fSeed));
    }
}

// The copy gets its own twister, started afresh from fSeed and not from the other's current
// position. The user generator is shared.
AkURandom::AkURandom(const AkURandom& other)
    : fSeed(other.fSeed), fPortable(other.fPortable), fTwister(other.fTwister), fpMT(nullptr), fpUser(other.fpUser) {
    if (fTwister) {
        fpMT = new AkRandomTwister;
        fpMT->Initialize(static_cast<unsigned long>(fSeed));
    }
}

AkURandom& AkURandom::operator=(const AkURandom& other) {
    if (this == &other)
        return *this;
    delete fpMT;
    // Cleared so that the destructor does not delete the old twister again if an allocation below
    // throws.
    fpMT = nullptr;
    fSeed = other.fSeed;
    fPortable = other.fPortable;
    fTwister = other.fTwister;
    fpUser = other.fpUser;
    if (fTwister) {
        fpMT = new AkRandomTwister;
        fpMT->Initialize(static_cast<unsigned long>(fSeed));
    }
    return *this;
}

AkURandom::~AkURandom() {
    delete fpMT;
}

void AkURandom::SetSeed(unsigned long seed) {
    fSeed = seed;
    // std::rand has one state for the whole process, so seeding it here affects its other callers
    // too.
    if (!fPortable)
        std::srand(static_cast<unsigned int>(seed));
    else if (fTwister)
        fpMT->Initialize(seed);
}

void AkURandom::SetUsePortable(bool portable) {
    fPortable = portable;
    // Leaving portable mode drops the twister for good: passing true later selects the
    // congruential generator.
    if (!portable && fTwister) {
        fTwister = false;
        delete fpMT;
        fpMT = nullptr;
    }
}

double AkURandom::GetRandom() {
    if (fpUser != nullptr)
        return fpUser->GetRandom();
    if (fTwister)
        return fpMT->GetRealOpen();
    if (fPortable) {
        // A state of 0 or a multiple of the modulus would stay 0 for ever; larger states are
        // reduced, which gives the same sequence as the exact product would.
        uint64_t s = fSeed;
        // For example, 2147483647 reduces to 0 and is replaced by 1, while 2147483648 reduces to
        // 1.
        if (s == 0 || s >= kModulus) {
            s %= kModulus;
            if (s == 0)
                s = 1;
        }
        // With s below 2^31 and the multiplier below 2^29, the product stays below 2^60 and cannot
        // overflow. From state 1 the new state is 397204094 and the result about 0.18496.
        fSeed = s * kMultiplier % kModulus;
        return static_cast<double>(fSeed) * 4.656612873077393e-10;
    }
    return static_cast<double>(std::rand()) / 2147483647.0;
}

// Brings fpMT into line with the flags after they were set directly. An existing twister is
// restarted from fSeed.
void AkURandom::SyncTwister() {
    if (!fPortable)
        fTwister = false;
    if (fTwister) {
        if (fpMT == nullptr)
            fpMT = new AkRandomTwister;
        fpMT->Initialize(static_cast<unsigned long>(fSeed));
    } else {
        delete fpMT;
        fpMT = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Persistence
// ---------------------------------------------------------------------------------------

int AkURandom::WriteObject(std::ostream& out) const {
    if (!out.good())
        return 0;
    char record[kRecordSize];
    // A double holds integers exactly up to 2^53; a larger seed may be rounded.
    const double seed = static_cast<double>(fSeed);
    const int32_t portable = fPortable ? 1 : 0;
    const int32_t twister = fTwister ? 1 : 0;
    // Fields are copied in the machine's own byte order at offsets 0, 4, 12 and 16, which
    // ReadObject repeats.
    std::memcpy(record, kTag, 4);
    std::memcpy(record + 4, &seed, 8);
    std::memcpy(record + 12, &portable, 4);
    std::memcpy(record + 16, &twister, 4);
    out.write(record, kRecordSize);
    return out.good() ? static_cast<int>(kRecordSize) : 0;
}

int AkURandom::ReadObject(std::istream& in) {
    if (!in.good())
        return 0;
    char record[kRecordSize];
    in.read(record, kRecordSize);
    // A short read fails here. The generator is unchanged on failure, but the stream has already
    // moved on.
    if (in.gcount() != static_cast<std::streamsize>(kRecordSize))
        return 0;
    if (std::memcmp(record, kTag, 4) != 0)
        return 0;
    double seedValue;
    int32_t portable;
    int32_t twister;
    std::memcpy(&seedValue, record + 4, 8);
    std::memcpy(&portable, record + 12, 4);
    std::memcpy(&twister, record + 16, 4);
    uint64_t seed;
    if (!SeedFromDouble(seedValue, seed))
        return 0;
    // Only the value 1 counts as true for either flag, and a twister without portable mode is
    // refused.
    if (twister == 1 && portable != 1)
        return 0;
    fSeed = seed;
    fPortable = portable == 1;
    fTwister = twister == 1;
    SyncTwister();
    return static_cast<int>(kRecordSize);
}

int AkURandom::WriteObjectXML(std::ostream& out, int indent) const {
    const AkXML_820::XMLObj obj(kObjectName, indent);
    obj.StartObj(out);
    // The order seed, portable, twister is the order in which ReadObjectXML parses. An attached
    // user generator is not written.
    obj.WriteSubElement(out, static_cast<double>(fSeed));
    obj.WriteSubElement(out, fPortable);
    obj.WriteSubElement(out, fTwister);
    obj.EndObj(out);
    return out.good() ? 5 : 0;
}

int AkURandom::ReadObjectXML(std::istream& in) {
    // Read aside and taken over only when the whole object has been read, so a bad document
    // leaves the generator as it was.
    double seedValue = 0.0;
    uint64_t seed = 0;
    bool portable = false;
    bool twister = false;
    // The chain stops at the first step that fails, so the later elements are then left unread in
    // the stream.
    const bool ok = AkXML_820::ParseStartObj(in, kObjectName) &&
                    AkXML_820::ParseValue(in, seedValue) && SeedFromDouble(seedValue, seed) &&
                    AkXML_820::ParseValue(in, portable) && AkXML_820::ParseValue(in, twister) &&
                    !(twister && !portable) && AkXML_820::ParseEndObj(in);
    if (!ok) {
        std::cerr << kReadFailure;
        return 0;
    }
    fSeed = seed;
    fPortable = portable;
    fTwister = twister;
    SyncTwister();
    return 5;
}

void AkURandom::Display() const {
    AkDisplay_820::DisplayText(1, "AkURandom display start");
    AkDisplay_820::DisplayS("The seed", std::to_string(fSeed));
    AkDisplay_820::DisplayB("Portable RNG indicator", fPortable);
    AkDisplay_820::DisplayB("Mersenne Twister RNG indicator", fTwister);
    AkDisplay_820::DisplayText(1, "AkURandom display end");
}

} // namespace ReVero_820

// Uniform random sources: the Mersenne twister against std::mt19937 and against the reference
// seeding by an array (golden file tools/refgen/random_twister.py, CPython's random module),
// the congruential generator, the double-seeded twister and the selectable source with its
// binary and savexml persistence.

#include "statbase/core/AkDisplay.h"
#include "statbase/random/AkRNGenerator.h"
#include "statbase/random/AkRandomTwister.h"
#include "statbase/random/AkURandom.h"
#include "statbase/xml/SaveXML.h"

#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ak_random_source_test {

using namespace ReVero_820;

// Checks each uniform source by drawing from it in step with an independent sequence:
// std::mt19937, the golden file, or a second object brought to the same state by another route.
// The twister is tested first, since the double-seeded twister is then compared with it, and the
// selectable source is compared with the standard engine, the golden states and fresh objects of
// its own kind. Order matters throughout, because a draw moves the state it came from. The
// persistence tests save a source, read it into one with other settings and compare the draws that
// follow.
const double kTwoM31 = 4.656612873077393e-10;  // 2^-31

// Golden reals are stored as the hexadecimal bits of a double, so no decimal rounding enters the
// exact comparisons: 3ff0000000000000 gives 1.0. memcpy moves the bits without breaking the
// aliasing rules.
double FromBits(const std::string& hex) {
    const uint64_t u = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// One case of the golden file: the keys, the 32-bit outputs and 53-bit reals by position.
struct TwisterCase {
    // Positions in the two maps count from 1. The maps are ordered, so the tests take the last key
    // as the number of draws to make.
    std::vector<unsigned long> keys;
    double seed = 0.0;  // for "seed" cases
    bool seeded = false;
    std::map<int, unsigned long> int32;
    std::map<int, double> res53;
};

// Cases of both kinds share one list; the seeded flag tells the tests which ones are theirs.
struct Golden {
    std::vector<TwisterCase> cases;
    std::map<unsigned long, std::map<int, uint64_t>> lcg;  // seed -> position -> state
};

// The file is read once, at the first call, and later calls share the result. A missing or damaged
// file is therefore reported in whichever test asks first.
const Golden& ReadGolden() {
    static const Golden golden = [] {
        Golden g;
        std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/twister_golden.txt");
        EXPECT_TRUE(in.good()) << "twister_golden.txt not found";
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            // An array or seed line opens a case, and the int32 and res53 lines after it belong to
            // that newest case, so one of them must come before any value line. Array keys are
            // hexadecimal.
            if (kind == "array") {
                g.cases.emplace_back();
                std::string k;
                while (words >> k)
                    g.cases.back().keys.push_back(std::stoul(k, nullptr, 16));
            } else if (kind == "seed") {
                g.cases.emplace_back();
                std::string hex;
                unsigned long k0, k1, k2;
                // The seed is given as bits, its three keys as decimal numbers.
                words >> hex >> k0 >> k1 >> k2;
                g.cases.back().seed = FromBits(hex);
                g.cases.back().seeded = true;
                g.cases.back().keys = {k0, k1, k2};
            } else if (kind == "int32") {
                int i;
                unsigned long v;
                words >> i >> v;
                g.cases.back().int32[i] = v;
            } else if (kind == "res53") {
                int i;
                std::string hex;
                words >> i >> hex;
                g.cases.back().res53[i] = FromBits(hex);
            } else if (kind == "lcg") {
                unsigned long seed;
                int i;
                uint64_t s;
                // These lines carry their own seed and do not depend on the current case.
                words >> seed >> i >> s;
                g.lcg[seed][i] = s;
            }
        }
        // The tests loop over whatever was read, so without a minimum an empty file would leave
        // them with nothing to compare.
        EXPECT_GE(g.cases.size(), 10u);
        EXPECT_EQ(g.lcg.size(), 3u);
        return g;
    }();
    return golden;
}

// A user generator returning a fixed cycle of values.
class CycleRandom : public AkCommon_820::AkRandom {
public:
    explicit CycleRandom(std::vector<double> values) : fValues(std::move(values)) {}
    // With three values the indices run 0, 1, 2, 0 and so on. The list must not be empty, since
    // the remainder by 0 is undefined.
    double GetRandom() override { return fValues[fNext++ % fValues.size()]; }

private:
    std::vector<double> fValues;
    std::size_t fNext = 0;
};

// Draws from the caller's own object, so each call moves that object on by n values.
std::vector<double> Draw(AkURandom& r, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.GetRandom());
    return out;
}

// Lays out the 20 bytes by hand: the tag at 0, the seed as a double at 4, the flags at 12 and 16,
// in the machine's byte order. A struct could get padding before the double. The length is passed
// to the string because the bytes contain zeros.
std::string BinaryRecord(const char tag[4], double seed, int32_t portable, int32_t twister) {
    char buf[20];
    std::memcpy(buf, tag, 4);
    std::memcpy(buf + 4, &seed, 8);
    std::memcpy(buf + 12, &portable, 4);
    std::memcpy(buf + 16, &twister, 4);
    return std::string(buf, 20);
}

// ---------------------------------------------------------------------------------------
// AkRandomTwister
// ---------------------------------------------------------------------------------------

TEST(AkRandomTwister, DefaultSeedMatchesStdMt19937) {
    // Left unseeded on purpose: it must behave like the one seeded with 5489.
    AkRandomTwister unseeded;
    AkRandomTwister seeded;
    seeded.Initialize(5489);
    std::mt19937 ref;  // default seed 5489
    unsigned long last = 0;
    // The state holds 624 words, so 10,000 outputs take the generator through 16 regenerations.
    for (int i = 1; i <= 10000; ++i) {
        const unsigned long expect = ref();
        const unsigned long a = unseeded.GetInteger32();
        ASSERT_EQ(a, expect) << "output " << i;
        ASSERT_EQ(seeded.GetInteger32(), expect) << "output " << i;
        last = a;
    }
    // The 10,000th output of the default sequence, as the C++ standard states for mt19937.
    EXPECT_EQ(last, 4123659995ul);
}

TEST(AkRandomTwister, SeedsMatchStdMt19937) {
    for (unsigned long seed : {0ul, 1ul, 42ul, 4294967295ul, 4294967296ul + 17ul}) {
        AkRandomTwister t;
        t.Initialize(seed);
        std::mt19937 ref(static_cast<uint32_t>(seed));  // the seed is taken modulo 2^32
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(t.GetInteger32(), ref()) << "seed " << seed << " output " << i;
    }
}

// Two twisters are seeded alike for each case because one 53-bit real uses up two outputs; reals
// drawn from the first twister would start at the wrong place.
TEST(AkRandomTwister, InitByArrayMatchesReference) {
    int checked = 0;
    for (const TwisterCase& c : ReadGolden().cases) {
        if (c.seeded)
            continue;
        AkRandomTwister t;
        t.InitByArray(c.keys.data(), c.keys.size());
        // Needs at least one int32 line in each array case; the last key of an empty map must not
        // be read. The same holds for the reals below.
        const int last = c.int32.rbegin()->first;
        for (int i = 1; i <= last; ++i) {
            // Drawn at every position, whether or not the file has a value for it, because the
            // sequence has to advance.
            const unsigned long v = t.GetInteger32();
            auto it = c.int32.find(i);
            if (it != c.int32.end()) {
                EXPECT_EQ(v, it->second) << "keys[0] " << c.keys[0] << " output " << i;
                ++checked;
            }
        }
        AkRandomTwister r;
        r.InitByArray(c.keys.data(), c.keys.size());
        const int lastReal = c.res53.rbegin()->first;
        for (int i = 1; i <= lastReal; ++i) {
            const double v = r.GetRealRes53();
            auto it = c.res53.find(i);
            if (it != c.res53.end()) {
                EXPECT_EQ(v, it->second) << "keys[0] " << c.keys[0] << " real " << i;
                ++checked;
            }
        }
    }
    // Guards against a file whose cases hold too few values to prove anything.
    EXPECT_GE(checked, 60);
}

TEST(AkRandomTwister, RealForms) {
    // Each form is one output y (two for the 53-bit form) of the same sequence.
    AkRandomTwister a, b, c, d, e;
    std::mt19937 ref(12345);
    for (AkRandomTwister* t : {&a, &b, &c, &d, &e})
        t->Initialize(12345);
    // Each round takes two outputs and steps i itself as well, so i is even at the top and 2000
    // outputs are compared in 1000 rounds.
    for (int i = 0; i < 2000; ++i) {
        const uint32_t y = ref();
        // Dividing by 2^32 - 1 reaches 1 for the largest y. The next form divides by 2^32 and
        // stays below 1; the one after adds a half first, so y = 0 gives 2^-33 and neither end is
        // reached.
        ASSERT_EQ(a.GetRealClosed(), y / 4294967295.0);
        ASSERT_EQ(b.GetRealClosedOpen(), std::ldexp(static_cast<double>(y), -32));
        ASSERT_EQ(c.GetRealOpen(), std::ldexp(y + 0.5, -32));
        ASSERT_EQ(d.GetInteger31(), static_cast<long>(y >> 1));
        if (i % 2 == 0) {
            const uint32_t y2 = ref();
            // The upper 27 bits of y are shifted up by 26 (67108864 is 2^26) and joined by the
            // upper 26 bits of y2. That makes a 53-bit integer, which is scaled by 2^-53 without
            // rounding.
            const double expect = std::ldexp((y >> 5) * 67108864.0 + (y2 >> 6), -53);
            // This twister is called once in a round while the others are called twice, which
            // keeps all five at the same place in the sequence.
            ASSERT_EQ(e.GetRealRes53(), expect);
            ASSERT_EQ(a.GetRealClosed(), y2 / 4294967295.0);
            ASSERT_EQ(b.GetRealClosedOpen(), std::ldexp(static_cast<double>(y2), -32));
            ASSERT_EQ(c.GetRealOpen(), std::ldexp(y2 + 0.5, -32));
            ASSERT_EQ(d.GetInteger31(), static_cast<long>(y2 >> 1));
            ++i;
        }
    }
}

// The state is copied in the middle of a block: 700 outputs are 76 past the first regeneration, so
// the place within the block has to be copied along with the words.
TEST(AkRandomTwister, CopyContinuesSameSequenceAndAssignmentCopiesState) {
    AkRandomTwister t;
    t.Initialize(99);
    for (int i = 0; i < 700; ++i)
        t.GetInteger32();  // past one regeneration
    AkRandomTwister copy(t);
    AkRandomTwister assigned;
    // Seeded differently first, so that equal draws can come only from the assignment.
    assigned.Initialize(1);
    assigned = t;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)

    // Long enough to cross a further regeneration in each object; the draws are interleaved, so
    // shared state would show at once.
    for (int i = 0; i < 1000; ++i) {
        const unsigned long v = t.GetInteger32();
        ASSERT_EQ(copy.GetInteger32(), v);
        ASSERT_EQ(assigned.GetInteger32(), v);
    }
}

TEST(AkRandomTwister, EmptyKeyArraySeedsLikeKeyZero) {
    AkRandomTwister a, b;
    const unsigned long zero = 0;
    // A null pointer is allowed with a length of 0.
    a.InitByArray(nullptr, 0);
    b.InitByArray(&zero, 1);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(a.GetInteger32(), b.GetInteger32());
}

// ---------------------------------------------------------------------------------------
// AkRNGUCongruential and AkRNGUTwister
// ---------------------------------------------------------------------------------------

TEST(AkRNGUCongruential, SequenceAndSeeds) {
    const Golden& g = ReadGolden();
    AkRNGUCongruential c;
    // State 1 after construction: the first value is 397204094 * 2^-31.
    EXPECT_EQ(c.GetNext(), 397204094.0 * kTwoM31);
    for (const auto& [seed, states] : g.lcg) {
        AkRNGUCongruential r;
        // Seeds are doubles in this interface, so the golden file's whole number is converted.
        r.SetSeed(static_cast<double>(seed));
        for (int i = 1; i <= 1000; ++i) {
            const double v = r.GetNext();
            auto it = states.find(i);
            if (it != states.end()) {
                EXPECT_EQ(v, static_cast<double>(it->second) * kTwoM31) << "seed " << seed << " draw " << i;
            }
            // The open interval is checked for all 1000 draws, including those without a golden
            // value.
            ASSERT_GT(v, 0.0);
            ASSERT_LT(v, 1.0);
        }
    }
    // Seeds 0, -0.7 and NaN act as 1; 5e9 and infinity as 2147483646; -7.9 as 7.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The sign is dropped, the fraction cut off and the result brought into 1 to 2147483646: -7.9
    // becomes 7.9 and then 7, while -0.7 becomes 0 and is raised to 1.
    struct SeedCase {
        double given;
        uint64_t state;
    } cases[] = {{0.0, 1}, {-0.7, 1}, {nan, 1}, {5e9, 2147483646}, {inf, 2147483646}, {-7.9, 7}, {2147483646.5, 2147483646}};
    for (const SeedCase& sc : cases) {
        AkRNGUCongruential r;
        r.SetSeed(sc.given);
        // Read before any draw, since a draw replaces the state.
        EXPECT_EQ(r.GetState(), sc.state) << sc.given;
    }
}

TEST(AkRNGUTwister, WholeSeedsSeedByOneValue) {
    for (double seed : {0.0, 42.0, 2147483647.0}) {
        AkRNGUTwister u;
        u.SetSeed(seed);
        AkRandomTwister t;
        t.Initialize(static_cast<unsigned long>(seed));
        // Each real takes two outputs, so 800 of them pass two regenerations.
        for (int i = 0; i < 800; ++i)
            ASSERT_EQ(u.GetNext(), t.GetRealRes53()) << seed;
    }
    // Unseeded: the default sequence.
    AkRNGUTwister u;
    AkRandomTwister t;
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(u.GetNext(), t.GetRealRes53());
}

TEST(AkRNGUTwister, OtherSeedsSeedByThreeKeys) {
    // Keys worked out by hand: 42.5 = 0.6640625 * 2^6 gives 8*6 + 4 = 52, 0.6640625 * 2^26 =
    // 44564480 and no further bits; -3 = -0.75 * 2^2 gives 8*2 + 4 + 2 = 22, 50331648, 0;
    // 0.375 = 0.75 * 2^-1 gives 8*1 = 8, 50331648, 0.
    struct KeyCase {
        // The first key is 8 times the size of the exponent plus two marks. The 4 appears for the
        // exponents 6 and 2 but not for -1, and the 2 appears for the negative seed. So -3 takes
        // the three-key path although it is whole.
        double seed;
        unsigned long keys[3];
    } cases[] = {{42.5, {52, 44564480, 0}}, {-3.0, {22, 50331648, 0}}, {0.375, {8, 50331648, 0}}};
    for (const KeyCase& kc : cases) {
        AkRNGUTwister u;
        u.SetSeed(kc.seed);
        AkRandomTwister t;
        t.InitByArray(kc.keys, 3);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(u.GetNext(), t.GetRealRes53()) << kc.seed;
    }
    // Seeds whose three keys are all non-zero, against the reference sequences.
    int checked = 0;
    for (const TwisterCase& c : ReadGolden().cases) {
        if (!c.seeded)
            continue;
        AkRNGUTwister u;
        u.SetSeed(c.seed);
        for (int i = 1; i <= c.res53.rbegin()->first; ++i) {
            const double v = u.GetNext();
            auto it = c.res53.find(i);
            if (it != c.res53.end()) {
                EXPECT_EQ(v, it->second) << "seed " << c.seed << " value " << i;
                ++checked;
            }
        }
    }
    // An exact count, so a change to the seed cases in the golden file has to be matched here.
    EXPECT_EQ(checked, 21);
}

// NaN acts as 0 and an infinity as the largest finite double of the same sign; both pairs are
// compared over several draws.
TEST(AkRNGUTwister, NonFiniteSeedsAreDefined) {
    AkRNGUTwister nanSeed, zeroSeed, infSeed, maxSeed;
    nanSeed.SetSeed(std::numeric_limits<double>::quiet_NaN());
    zeroSeed.SetSeed(0.0);
    infSeed.SetSeed(-std::numeric_limits<double>::infinity());
    maxSeed.SetSeed(-std::numeric_limits<double>::max());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nanSeed.GetNext(), zeroSeed.GetNext());
        EXPECT_EQ(infSeed.GetNext(), maxSeed.GetNext());
    }
}

TEST(AkRNGUTwister, CopyAndAssignment) {
    AkRNGUTwister a;
    // 7.5 is not whole, so this state comes from the three-key seeding. The draw that follows puts
    // the source off its start, where a copy that merely reseeded would differ.
    a.SetSeed(7.5);
    a.GetNext();
    AkRNGUTwister b(a);
    AkRNGUTwister c;
    c = a;
    for (int i = 0; i < 700; ++i) {
        const double v = a.GetNext();
        ASSERT_EQ(b.GetNext(), v);
        ASSERT_EQ(c.GetNext(), v);
    }
}

// ---------------------------------------------------------------------------------------
// AkURandom
// ---------------------------------------------------------------------------------------

TEST(AkURandom, PortableCongruential) {
    // The arguments are the seed, the portable flag, the twister flag and an optional user
    // generator.
    AkURandom r(1, true, false, nullptr);
    EXPECT_TRUE(r.GetUsePortable());
    EXPECT_FALSE(r.GetUseTwister());
    // at throws if the golden file has no sequence for seed 1, instead of adding an empty one.
    const auto& states = ReadGolden().lcg.at(1);
    EXPECT_EQ(r.GetRandom(), static_cast<double>(states.at(1)) * kTwoM31);
    EXPECT_EQ(r.GetRandom(), static_cast<double>(states.at(2)) * kTwoM31);
    EXPECT_EQ(r.GetSeed(), states.at(2));  // the seed is the running state
}

TEST(AkURandom, PortableSeedsThatWouldStickAtZeroAreMapped) {
    // 0 and multiples of 2^31 - 1 would stay 0 for ever; they act as 1. 2^31 is 1 modulo
    // 2^31 - 1 and continues the same sequence as the exact product would.
    const unsigned long seeds[] = {0ul, 2147483647ul, 2ul * 2147483647ul, 2147483648ul};
    // Seed 1 sets the expected sequence, because each listed seed must act like it.
    AkURandom one(1, true, false, nullptr);
    const std::vector<double> expect = Draw(one, 5);
    for (unsigned long seed : seeds) {
        AkURandom r(seed, true, false, nullptr);
        EXPECT_EQ(Draw(r, 5), expect) << seed;
        // Starts from another seed, so the mapping is checked for SetSeed as well as for the
        // constructor.
        AkURandom s(5, true, false, nullptr);
        s.SetSeed(seed);
        EXPECT_EQ(Draw(s, 5), expect) << seed;
    }
    AkURandom r(0, true, false, nullptr);
    for (int i = 0; i < 1000; ++i) {
        const double v = r.GetRandom();
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

TEST(AkURandom, TwisterDrawsOpenReals) {
    AkURandom r(5489, true, true, nullptr);
    EXPECT_TRUE(r.GetUseTwister());
    std::mt19937 ref;
    // The twister is used in its open form, one output per value, so 0 and 1 cannot occur.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(r.GetRandom(), std::ldexp(ref() + 0.5, -32));
    r.SetSeed(42);
    std::mt19937 ref42(42);
    EXPECT_EQ(r.GetRandom(), std::ldexp(ref42() + 0.5, -32));
    // With a twister the seed stays what was set, even after a draw; with the congruential
    // generator it moves.
    EXPECT_EQ(r.GetSeed(), 42u);
}

TEST(AkURandom, UserGeneratorTakesPrecedence) {
    // The source keeps a pointer to this object, which must outlive both sources below.
    CycleRandom user({0.25, 0.5, 0.75});
    AkURandom r(7, true, true, &user);
    // The twister was asked for, but a user generator leaves it switched off.
    EXPECT_FALSE(r.GetUseTwister());
    EXPECT_EQ(r.GetUserRNG(), &user);
    EXPECT_EQ(Draw(r, 4), (std::vector<double>{0.25, 0.5, 0.75, 0.25}));
    AkURandom notPortable(7, false, false, &user);
    // Both sources share the one user generator: four values are already drawn, so the fifth is at
    // index 4 mod 3 = 1, which is 0.5.
    EXPECT_EQ(notPortable.GetRandom(), 0.5);
}

TEST(AkURandom, CLibraryGenerator) {
    AkURandom r(3, false, true, nullptr);
    EXPECT_FALSE(r.GetUseTwister());  // the twister needs the portable flag
    r.SetSeed(77);
    // All three values must be drawn before the next line, because the C library has a single
    // generator for the whole process and reseeding it restarts that sequence for r as well.
    std::vector<double> got = Draw(r, 3);
    std::srand(77);
    for (double v : got)
        EXPECT_EQ(v, std::rand() / 2147483647.0);
}

TEST(AkURandom, SetUsePortable) {
    AkURandom r(11, true, true, nullptr);
    // Switching portable off drops the twister too, but the seed 11 survives, as the draws at the
    // end show.
    r.SetUsePortable(false);
    EXPECT_FALSE(r.GetUsePortable());
    EXPECT_FALSE(r.GetUseTwister());
    r.SetUsePortable(true);
    EXPECT_FALSE(r.GetUseTwister());  // switching back on creates no twister
    AkURandom expect(11, true, false, nullptr);
    EXPECT_EQ(Draw(r, 3), Draw(expect, 3));
}

// A twister is copied by its seed, so the copy starts over, whereas the congruential seed is its
// running state and the copy carries on. Code that needs to continue a twister sequence cannot do
// so by copying this class.
TEST(AkURandom, CopiesRestartTwisterAndContinueCongruential) {
    AkURandom tw(123, true, true, nullptr);
    const std::vector<double> first = Draw(tw, 3);
    AkURandom copy(tw);
    EXPECT_EQ(Draw(copy, 3), first);  // restarted from the seed
    AkURandom assigned(9, true, false, nullptr);
    // Assignment changes the kind of generator along with the seed: the target had no twister and
    // gets one.
    assigned = tw;
    EXPECT_TRUE(assigned.GetUseTwister());
    EXPECT_EQ(Draw(assigned, 3), first);

    AkURandom lcg(123, true, false, nullptr);
    // Moves the state off its start, so a copy that restarted from 123 would be noticed.
    Draw(lcg, 2);
    AkURandom lcgCopy(lcg);
    EXPECT_EQ(Draw(lcgCopy, 3), Draw(lcg, 3));  // the seed is the running state
    // The opposite direction: the twister is dropped, and the draws continue from the state lcg
    // has reached after five draws.
    tw = lcg;
    EXPECT_FALSE(tw.GetUseTwister());
    EXPECT_EQ(Draw(tw, 3), Draw(lcg, 3));
}

TEST(AkURandom, BinaryRecordLayout) {
    AkURandom r(987654321, true, true, nullptr);
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    // The return value is the number of bytes written; a stream that has already failed gives 0.
    EXPECT_EQ(r.WriteObject(s), 20);
    const std::string bytes = s.str();
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes, BinaryRecord("AkUR", 987654321.0, 1, 1));

    std::stringstream bad;
    bad.setstate(std::ios::failbit);
    EXPECT_EQ(r.WriteObject(bad), 0);
}

TEST(AkURandom, SavedCongruentialStateContinuesTheSequence) {
    savexmltest::TempFile file;
    AkURandom r(31337, true, false, nullptr);
    Draw(r, 4);
    {
        // The inner block closes the file, so all bytes are on disk before it is opened for
        // reading.
        std::fstream out(file.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
        ASSERT_EQ(r.WriteObject(out), 20);
    }
    // Drawn after the write, so these are the values that follow the saved state.
    const std::vector<double> expect = Draw(r, 6);
    AkURandom restored(1, true, false, nullptr);
    std::fstream in(file.Path(), std::ios::in | std::ios::binary);
    ASSERT_EQ(restored.ReadObject(in), 20);
    EXPECT_EQ(Draw(restored, 6), expect);
}

TEST(AkURandom, ReadingATwisterRecordCreatesTheTwister) {
    // An object without twister reads a twister record: the twister is created and seeded
    // from the read seed, so the next draw follows the twister sequence of that seed.
    AkURandom r(5, true, false, nullptr);
    // The seed in the record is a double, so the constructor's whole number is written as 2024.0.
    std::stringstream s(BinaryRecord("AkUR", 2024.0, 1, 1));
    ASSERT_EQ(r.ReadObject(s), 20);
    EXPECT_TRUE(r.GetUseTwister());
    AkURandom expect(2024, true, true, nullptr);
    EXPECT_EQ(Draw(r, 5), Draw(expect, 5));

    // And a twister object reading a congruential record drops its twister.
    AkURandom t(5, true, true, nullptr);
    std::stringstream s2(BinaryRecord("AkUR", 77.0, 1, 0));
    ASSERT_EQ(t.ReadObject(s2), 20);
    EXPECT_FALSE(t.GetUseTwister());
    AkURandom lcg(77, true, false, nullptr);
    EXPECT_EQ(Draw(t, 5), Draw(lcg, 5));
}

TEST(AkURandom, SavedTwisterRestartsFromItsSeed) {
    AkURandom r(4242, true, true, nullptr);
    const std::vector<double> fromStart = Draw(r, 5);
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_EQ(r.WriteObject(s), 20);
    AkURandom restored(1, true, true, nullptr);
    // Moves the target away from its start; reading must replace its place in the sequence as well
    // as its seed.
    Draw(restored, 3);
    ASSERT_EQ(restored.ReadObject(s), 20);
    EXPECT_EQ(Draw(restored, 5), fromStart);
}

// Each record breaks one rule, and the object must come out with its old seed and flags. The short
// record lacks just the last of its 20 bytes, and 1.8446744073709552e19 is 2^64, the first value
// that a 64-bit unsigned seed cannot hold.
TEST(AkURandom, BinaryRecordsRefused) {
    struct BadRecord {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"tag", BinaryRecord("AkUX", 5.0, 1, 0)},
        {"short", BinaryRecord("AkUR", 5.0, 1, 0).substr(0, 19)},
        {"negative seed", BinaryRecord("AkUR", -3.0, 1, 0)},
        {"NaN seed", BinaryRecord("AkUR", std::numeric_limits<double>::quiet_NaN(), 1, 0)},
        {"seed beyond 2^64", BinaryRecord("AkUR", 1.8446744073709552e19, 1, 0)},
        {"twister without portable", BinaryRecord("AkUR", 5.0, 0, 1)},
    };
    for (const BadRecord& c : cases) {
        AkURandom r(99, true, false, nullptr);
        std::stringstream s(c.bytes);
        EXPECT_EQ(r.ReadObject(s), 0) << c.what;
        EXPECT_EQ(r.GetSeed(), 99u) << c.what;
        EXPECT_TRUE(r.GetUsePortable()) << c.what;
        EXPECT_FALSE(r.GetUseTwister()) << c.what;
    }
    AkURandom r(99, true, false, nullptr);
    std::stringstream failed(BinaryRecord("AkUR", 5.0, 1, 0));
    // The record itself is valid here; the state of the stream alone makes the read answer 0.
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(r.ReadObject(failed), 0);
}

TEST(AkURandom, FlagIntegersOtherThanOneAreFalse) {
    AkURandom r(1, true, true, nullptr);
    // Both flags are 2 and read as false, so this is not refused as a twister without the portable
    // flag. The XML form below is stricter and refuses a 2.
    std::stringstream s(BinaryRecord("AkUR", 8.0, 2, 2));
    ASSERT_EQ(r.ReadObject(s), 20);
    EXPECT_FALSE(r.GetUsePortable());
    EXPECT_FALSE(r.GetUseTwister());
    EXPECT_EQ(r.GetSeed(), 8u);
}

TEST(AkURandom, SaveXMLForm) {
    AkURandom r(12345, true, false, nullptr);
    std::ostringstream out;
    // The result matches the five lines of the text, from the opening tag to the closing one. The
    // second argument is the indentation depth, here one tab before the outer element.
    EXPECT_EQ(r.WriteObjectXML(out, 1), 5);
    EXPECT_EQ(out.str(),
              "\n\t<Obj name=\"AkURandom\">\n\t\t<Double value=\"12345\"/>\n\t\t<Int value=\"1\"/>"
              "\n\t\t<Int value=\"0\"/>\n\t</Obj>");

    // Read back into an object with the other flags: seed and flags are restored, and the
    // twister follows the flag.
    AkURandom back(3, true, true, nullptr);
    std::istringstream in(out.str());
    EXPECT_EQ(back.ReadObjectXML(in), 5);
    EXPECT_EQ(back.GetSeed(), 12345u);
    EXPECT_TRUE(back.GetUsePortable());
    EXPECT_FALSE(back.GetUseTwister());
    // Neither object has drawn yet, so both start from 12345.
    EXPECT_EQ(Draw(back, 4), Draw(r, 4));

    AkURandom tw(777, true, true, nullptr);
    std::ostringstream out2;
    ASSERT_EQ(tw.WriteObjectXML(out2, 0), 5);
    AkURandom noTw(3, true, false, nullptr);
    std::istringstream in2(out2.str());
    EXPECT_EQ(noTw.ReadObjectXML(in2), 5);
    EXPECT_TRUE(noTw.GetUseTwister());
    // tw has not drawn before being saved, so the restart from its seed puts both at the same
    // place.
    EXPECT_EQ(Draw(noTw, 4), Draw(tw, 4));

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(r.WriteObjectXML(failed, 0), 0);
}

TEST(AkURandom, SaveXMLReadFailures) {
    struct BadDoc {
        const char* what;
        std::string text;
    } cases[] = {
        {"name", "\n<Obj name=\"AkURandomX\">\n\t<Double value=\"5\"/>\n\t<Int value=\"1\"/>\n\t<Int value=\"0\"/>\n</Obj>"},
        {"seed type", "\n<Obj name=\"AkURandom\">\n\t<Int value=\"5\"/>\n\t<Int value=\"1\"/>\n\t<Int value=\"0\"/>\n</Obj>"},
        {"negative seed", "\n<Obj name=\"AkURandom\">\n\t<Double value=\"-5\"/>\n\t<Int value=\"1\"/>\n\t<Int value=\"0\"/>\n</Obj>"},
        {"missing end", "\n<Obj name=\"AkURandom\">\n\t<Double value=\"5\"/>\n\t<Int value=\"0\"/>\n\t<Int value=\"0\"/>\n"},
        {"twister without portable",
         "\n<Obj name=\"AkURandom\">\n\t<Double value=\"6\"/>\n\t<Int value=\"0\"/>\n\t<Int value=\"1\"/>\n</Obj>"},
        {"flag not 0 or 1",
         "\n<Obj name=\"AkURandom\">\n\t<Double value=\"6\"/>\n\t<Int value=\"2\"/>\n\t<Int value=\"0\"/>\n</Obj>"},
    };
    // A failed read leaves the generator as it was: seed, flags and twister.
    for (const BadDoc& c : cases) {
        AkURandom r(99, true, false, nullptr);
        std::istringstream in(c.text);
        // The failure message goes to std::cerr; capturing it keeps the test log quiet and lets
        // the exact text be compared.
        savexmltest::CaptureStream err(std::cerr);
        EXPECT_EQ(r.ReadObjectXML(in), 0) << c.what;
        EXPECT_EQ(err.Text(), "Failure reading AkURandom!\n") << c.what;
        EXPECT_EQ(r.GetSeed(), 99u) << c.what;
        EXPECT_TRUE(r.GetUsePortable()) << c.what;
        EXPECT_FALSE(r.GetUseTwister()) << c.what;
    }
    // A twister object keeps its twister and its place in the stream when the read fails
    // behind a portable flag of 0.
    AkURandom t(99, true, true, nullptr);
    // An untouched twin with the same seed, drawn in step, gives the values that t would produce
    // had it never tried to read.
    AkURandom twin(99, true, true, nullptr);
    EXPECT_EQ(Draw(t, 2), Draw(twin, 2));
    // The seed and the portable flag can be read and the third value cannot. Applying values as
    // they arrive would already have changed the seed and dropped the twister, so the reader must
    // take in all of them before changing anything.
    std::istringstream in("\n<Obj name=\"AkURandom\">\n\t<Double value=\"6\"/>\n\t<Int value=\"0\"/>\n\t<Int value=\"x\"/>\n");
    savexmltest::CaptureStream err(std::cerr);
    EXPECT_EQ(t.ReadObjectXML(in), 0);
    EXPECT_TRUE(t.GetUseTwister());
    EXPECT_EQ(t.GetSeed(), 99u);
    EXPECT_EQ(Draw(t, 4), Draw(twin, 4));
}

TEST(AkURandom, Display) {
    std::ostringstream text;
    // The display stream is shared by all code that prints through it. It has to be put back
    // before text goes out of scope, or later output would go to a dead stream.
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(text);
    // The seed is 2^32 + 5, so printing it through a 32-bit type would show 5.
    AkURandom(4294967301ul, true, true, nullptr).Display();
    AkDisplay_820::SetOutStream(*saved);
    EXPECT_EQ(text.str(),
              "\nAkURandom display start\nThe seed = 4294967301\nPortable RNG indicator = true"
              "\nMersenne Twister RNG indicator = true\nAkURandom display end");
}

}  // namespace ak_random_source_test

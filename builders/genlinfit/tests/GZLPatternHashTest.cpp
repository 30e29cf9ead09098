// The covariate-pattern hashes of a single 0/1 dependent: the hash read straight from a record
// equals the hash of the key made from it (factor codes, covariates, offset; covariates that are
// adjacent variables read in one run), -0 and +0 hash alike, and the first pass decides right
// whether every record is its own pattern: with all patterns distinct over many more records
// than the hashes held back per bucket (none lost, none counted twice), and with patterns
// repeated after the probing records, by equal values, by factor values of the same category and
// by -0 against +0, where the patterns are counted again and their number is that of a map of
// the patterns built here; its count of distinct hashes at the end of the pass is the number of
// distinct patterns among the accepted records, wherever the repeats fall (in the probing
// records, just after them, in the last records) and whatever the records the checks reject
// repeat.

#include "../src/lanes/GZLHashLanes.h"
#include "../src/lanes/GZLLanes.h"
#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include "GZLFitFixture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace gzl_pattern_hash_test {

using GZLM_NAMESPACE_800::GZLBIDep;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLPatternKey;
using GZLM_NAMESPACE_800::GZLSettings;
using AkCommon_820::AkMV;

enum Col { kA = 0, kX, kZ, kO, kY, kF };

// A factor a (3 levels), covariates x and z, an offset variable o and a 0/1 dependent y.
GZLSettings Settings(bool offset) {
    static const std::vector<int> vars = {kA, kX, kZ};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_GT(s.AddCovariate(kZ), 0);
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_TRUE(s.SetDependentRefCateg(0));
    if (offset) {
        EXPECT_TRUE(s.SetOffset(kO));
    }
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kZ)));
    return s;
}

AkCommon_820::Record MakeRecord(const std::vector<double>& values) {
    AkCommon_820::Record r(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        r[static_cast<int>(i)] = values[i];
    return r;
}

TEST(GZLPatternHashTest, HashOfTheRecordIsTheHashOfItsKey) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<std::vector<double>> records = {
        {0.0, 1.5, -2.0, 0.25, 1.0},   {1.2, -0.0, 0.0, -0.0, 0.0},  {2.0, 1e300, -1e-300, 3.0, 1.0},
        {-0.4, tiny, -tiny, 0.5, 0.0}, {1.0, 0.1, 0.2, 0.3, 1.0},    {2.4, 7.0, 7.0, 7.0, 0.0},
    };
    for (bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "with an offset variable" : "without an offset");
        GZLPatternKey key(Settings(offset));
        for (const auto& values : records) {
            const AkCommon_820::Record r = MakeRecord(values);
            key.Load(r);
            EXPECT_EQ(key.HashOf(r), key.Hash()) << values[0] << " " << values[1];
        }
    }
}

// A 0/1 dependent in column 0, the given covariates (record columns) and, when not negative, an
// offset variable; no factor.
GZLSettings CovariateSettings(const std::vector<int>& covariates, int offset = -1) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    for (int v : covariates)
        EXPECT_GT(s.AddCovariate(v), 0);
    if (offset >= 0) {
        EXPECT_TRUE(s.SetOffset(offset));
    }
    return s;
}

// Covariates alone, read from the record in one run when they (and the offset after them) are
// adjacent variables in their order, one by one otherwise.
TEST(GZLPatternHashTest, HashOfTheRecordIsTheHashOfItsKeyForCovariatesAlone) {
    struct Shape {
        const char* name;
        std::vector<int> covariates;
        int offset;
    };
    std::vector<int> five, twentyOne;
    for (int v = 1; v <= 5; ++v)
        five.push_back(v);
    for (int v = 1; v <= 21; ++v)
        twentyOne.push_back(v);
    const std::vector<Shape> shapes = {
        {"one covariate", {1}, -1},
        {"three adjacent covariates", {2, 3, 4}, -1},
        {"five adjacent covariates", five, -1},
        {"21 adjacent covariates", twentyOne, -1},
        {"five adjacent covariates, the offset after them", five, 6},
        {"five adjacent covariates, the offset before them", {2, 3, 4, 5, 6}, 1},
        {"covariates in reverse order", {6, 5, 4, 3, 2, 1}, -1},
        {"covariates with a gap", {1, 2, 4, 5}, -1},
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<double> special = {0.0, -0.0, tiny, -tiny, 1e300, -1e-300, 1.5, 7.0};
    std::mt19937_64 rng(11u);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_int_distribution<std::size_t> pick(0, 2 * special.size());
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        GZLPatternKey key(CovariateSettings(shape.covariates, shape.offset));
        for (int k = 0; k < 40; ++k) {
            std::vector<double> values(23);
            for (double& v : values) {
                const std::size_t i = pick(rng);
                v = i < special.size() ? special[i] : normal(rng);
            }
            const AkCommon_820::Record r = MakeRecord(values);
            key.Load(r);
            EXPECT_EQ(key.HashOf(r), key.Hash()) << k;
        }
    }
}

// The hash as its comments describe it, written here one component at a time with 64-bit
// products only: component i into lane i mod 4 (its bits, -0 made +0, xor-ed with the place
// word of a Weyl sequence; the product of that word's 32-bit halves xor-ed with the bits' halves
// swapped; the product of its halves and itself added to the lane), the lanes xor-ed with their
// words, folded two by two by 128-bit products (here from 32-bit halves) and mixed. The key's
// hash of 1 to 23 components (whole groups of four and groups with some left over, on whatever
// lanes the processor has) equals it.
std::uint64_t ReferenceHash(const std::vector<double>& components) {
    const std::uint64_t low = 0xffffffffULL;
    std::uint64_t sums[4] = {0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL, 0xc2b2ae3d27d4eb4fULL,
                             0x85ebca77c2b2ae63ULL};
    const std::uint64_t laneWords[4] = {0x9fb21c651e98df25ULL, 0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL,
                                        0x8ebc6af09c88c6e3ULL};
    std::uint64_t place = 0xc2b2ae3d27d4eb4fULL;
    for (std::size_t i = 0; i < components.size(); ++i, place += 0x9e3779b97f4a7c15ULL) {
        const double x = components[i] + 0.0;
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const std::uint64_t d = bits ^ place;
        const std::uint64_t e = ((d & low) * (d >> 32)) ^ ((bits << 32) | (bits >> 32));
        sums[i % 4] += (e & low) * (e >> 32) + e;
    }
    const auto folded = [](std::uint64_t a, std::uint64_t b) {
        const std::uint64_t ll = (a & low) * (b & low), lh = (a & low) * (b >> 32), hl = (a >> 32) * (b & low),
                            hh = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (ll >> 32) + (lh & low) + (hl & low);
        return ((ll & low) | (middle << 32)) ^ (hh + (lh >> 32) + (hl >> 32) + (middle >> 32));
    };
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ components.size();
    h += folded(sums[0] ^ laneWords[0], sums[1] ^ laneWords[1]);
    h += folded(sums[2] ^ laneWords[2], sums[3] ^ laneWords[3]);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

TEST(GZLPatternHashTest, HashIsTheSumOfLanesItsCommentsDescribe) {
    std::mt19937_64 rng(19u);
    std::normal_distribution<double> normal(0.0, 100.0);
    for (int n = 1; n <= 23; ++n) {
        std::vector<int> covariates;
        for (int v = 1; v <= n; ++v)
            covariates.push_back(v);
        GZLPatternKey key(CovariateSettings(covariates));
        for (int k = 0; k < 20; ++k) {
            std::vector<double> values(static_cast<std::size_t>(n) + 1);
            for (double& v : values)
                v = k % 5 == 0 ? std::floor(normal(rng)) : k % 5 == 1 ? -0.0 : normal(rng);
            const AkCommon_820::Record r = MakeRecord(values);
            key.Load(r);
            const std::vector<double> components(values.begin() + 1, values.end());
            EXPECT_EQ(key.Hash(), ReferenceHash(components)) << n << " components, key " << k;
            EXPECT_EQ(key.HashOf(r), ReferenceHash(components)) << n << " components, key " << k;
        }
    }
}

// The hash kernel on every lane count the processor's registers give (1 the scalar road, 2, 4
// with AVX2) equals the reference, for 0 to 23 components.
TEST(GZLPatternHashTest, HashKernelSameOnEveryRoad) {
    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    std::mt19937_64 rng(23u);
    std::normal_distribution<double> normal(0.0, 100.0);
    for (int width : {1, 2, 4}) {
        if (width > 1 && width > lanes::RegisterLanes())
            continue;
        for (std::size_t n = 0; n <= 23; ++n) {
            std::vector<std::uint64_t> places(n);
            std::uint64_t word = 0xc2b2ae3d27d4eb4fULL;
            for (std::uint64_t& place : places) {
                place = word;
                word += 0x9e3779b97f4a7c15ULL;
            }
            std::vector<double> values(n);
            for (std::size_t i = 0; i < n; ++i)
                values[i] = i % 5 == 1 ? -0.0 : i % 3 == 0 ? std::floor(normal(rng)) : normal(rng);
            EXPECT_EQ(lanes::HashComponentsInLanes(width, n, places.data(), values.data()), ReferenceHash(values))
                << "lanes " << width << ", " << n << " components";
        }
    }
}

// Patterns that differ in a few components over small grids (the shapes of integer and rounded
// covariates, which hash as bit patterns alike in most of their bits) all hash apart: three
// components of twelve, 40 values each, at places that share the hash's sums (0, 4, 8), lie
// side by side (0, 1, 2) or lie apart (1, 6, 11), holding integers, signed integers, hundredths
// or powers of two. A hash whose places added plain products of the bits' halves gave thousands
// of equal hashes for the integers at places 0, 4 and 8.
TEST(GZLPatternHashTest, PatternsOnSmallGridsHashApart) {
    std::vector<int> covariates;
    for (int v = 1; v <= 12; ++v)
        covariates.push_back(v);
    GZLPatternKey key(CovariateSettings(covariates));
    const struct {
        const char* name;
        std::function<double(int)> value;
    } grids[] = {
        {"integers", [](int k) { return static_cast<double>(k); }},
        {"signed integers", [](int k) { return static_cast<double>(k - 20); }},
        {"hundredths", [](int k) { return k / 100.0; }},
        {"powers of two", [](int k) { return std::ldexp(1.0, k - 20); }},
    };
    const int places[][3] = {{0, 4, 8}, {0, 1, 2}, {1, 6, 11}};
    for (const auto& grid : grids) {
        for (const auto& at : places) {
            SCOPED_TRACE(std::string(grid.name) + " at places " + std::to_string(at[0]) + ", " +
                         std::to_string(at[1]) + ", " + std::to_string(at[2]));
            std::set<std::uint64_t> hashes;
            std::vector<double> values(13, 0.5);
            for (int k = 0; k < 40 * 40 * 40; ++k) {
                values[static_cast<std::size_t>(1 + at[0])] = grid.value(k % 40);
                values[static_cast<std::size_t>(1 + at[1])] = grid.value(k / 40 % 40);
                values[static_cast<std::size_t>(1 + at[2])] = grid.value(k / 1600);
                hashes.insert(key.HashOf(MakeRecord(values)));
            }
            EXPECT_EQ(hashes.size(), std::size_t(40 * 40 * 40));
        }
    }
}

TEST(GZLPatternHashTest, EqualPatternsHashAlike) {
    GZLPatternKey key(Settings(true));
    // The same category (1.2 and 0.9 are both 1), -0 and +0, the same covariates and offset.
    const AkCommon_820::Record a = MakeRecord({1.2, -0.0, 2.5, 0.0, 1.0});
    const AkCommon_820::Record b = MakeRecord({0.9, 0.0, 2.5, -0.0, 0.0});
    EXPECT_EQ(key.HashOf(a), key.HashOf(b));
    // A different offset is a different pattern.
    const AkCommon_820::Record c = MakeRecord({0.9, 0.0, 2.5, 1e-300, 0.0});
    EXPECT_NE(key.HashOf(a), key.HashOf(c));
}

// Records with distinct continuous covariates; the last `repeated` ones repeat the pattern of an
// earlier record, placed after the probing records, in one of three ways.
enum class Repeat { kSame, kSameCategory, kSignedZero };

std::vector<std::vector<double>> Records(int distinct, int repeated, Repeat how, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < distinct; ++i) {
        // Every 97th record has x = +0, so that the signed-zero repeats find it.
        const double x = i % 97 == 0 ? 0.0 : normal(rng);
        rows.push_back({static_cast<double>(i % 3), x, normal(rng), 0.0, uniform(rng) < 0.4 ? 1.0 : 0.0});
    }
    for (int k = 0; k < repeated; ++k) {
        const std::size_t from = how == Repeat::kSignedZero ? static_cast<std::size_t>(97 * (k % (distinct / 97)))
                                                            : static_cast<std::size_t>((k * 7919) % distinct);
        std::vector<double> r = rows[from];
        if (how == Repeat::kSameCategory)
            r[kA] += 0.3;  // 0.3, 1.3 and 2.3 are the categories 0, 1 and 2
        if (how == Repeat::kSignedZero)
            r[kX] = -0.0;
        r[kY] = uniform(rng) < 0.5 ? 1.0 : 0.0;
        rows.push_back(r);
    }
    return rows;
}

// The number of patterns: factor category, x and z, with -0 equal to +0 (as in std::map's order).
std::size_t PatternCount(const std::vector<std::vector<double>>& rows) {
    std::map<std::tuple<int, double, double>, int> patterns;
    for (const auto& r : rows)
        patterns[std::make_tuple(static_cast<int>(r[kA] + 0.5), r[kX], r[kZ])] = 1;
    return patterns.size();
}

TEST(GZLPatternHashTest, FirstPassDecidesWhetherEveryRecordIsItsOwnPattern) {
    // Beyond the probing records and over many lines of held-back hashes per bucket.
    const int distinct = GZLBIDep::kDistinctProbeRecords + 25000;
    struct Case {
        const char* name;
        int repeated;
        Repeat how;
    };
    const std::vector<Case> cases = {
        {"all distinct", 0, Repeat::kSame},
        {"one repeat", 1, Repeat::kSame},
        {"repeats", 3000, Repeat::kSame},
        {"repeats by category", 500, Repeat::kSameCategory},
        {"repeats by -0", 40, Repeat::kSignedZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = Records(distinct, c.repeated, c.how, 5u);
        const std::size_t expected = PatternCount(rows);
        for (bool packed : {true, false}) {
            SCOPED_TRACE(packed ? "packed rows" : "records");
            gzlfit::PackedFitted design(Settings(false), rows, packed);
            GZLDesignMatrix& dm = design.dm;
            EXPECT_EQ(dm.AggregateRowsAreRecordRows(), c.repeated == 0);
            EXPECT_EQ(static_cast<std::size_t>(dm.GetNumOfRowsForDP()), expected);
        }
    }
}

// Settings(false) with a frequency weight.
GZLSettings WeightedSettings() {
    GZLSettings s = Settings(false);
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    return s;
}

// Accepted by the design matrix's checks: a 0/1 response, a positive weight, finite covariates.
bool Accepted(const std::vector<double>& r) {
    return (r[kY] == 0.0 || r[kY] == 1.0) && r[kF] > 0.0 && std::isfinite(r[kX]) && std::isfinite(r[kZ]);
}

TEST(GZLPatternHashTest, FirstPassCountsTheDistinctPatternsOfTheAcceptedRecords) {
    // Beyond the probing records, over more full lines of hashes than one block holds, and a
    // number of records after the probing ones that is not a multiple of the staged patterns.
    const int n = 50003;
    std::mt19937_64 rng(7u);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> base;
    for (int i = 0; i < n; ++i) {
        const double x = i % 97 == 0 ? 0.0 : normal(rng);
        base.push_back({static_cast<double>(i % 3), x, normal(rng), 0.0, static_cast<double>(i % 2),
                        1.0 + static_cast<double>(i % 3)});
    }
    const auto repeat = [](std::vector<std::vector<double>>& rows, std::size_t to, std::size_t from) {
        for (int c : {kA, kX, kZ})
            rows[to][static_cast<std::size_t>(c)] = rows[from][static_cast<std::size_t>(c)];
    };
    const std::size_t last = static_cast<std::size_t>(n - 1);
    const std::size_t probe = static_cast<std::size_t>(GZLBIDep::kDistinctProbeRecords);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::vector<double>>&)> change;
    };
    const std::vector<Case> cases = {
        {"all distinct", [](std::vector<std::vector<double>>&) {}},
        {"the last record repeats an early one", [&](auto& rows) { repeat(rows, last, 10); }},
        {"the first record after the probing repeats the first", [&](auto& rows) { repeat(rows, probe, 0); }},
        {"a repeat among the probing records", [&](auto& rows) { repeat(rows, 200, 3); }},
        {"two repeats of one pattern late", [&](auto& rows) {
             repeat(rows, last - 40, 5000);
             repeat(rows, last - 2, 5000);
         }},
        {"a thousand repeats in the later records", [&](auto& rows) {
             for (std::size_t k = 0; k < 1000; ++k)
                 repeat(rows, 40000 + k, 1000 + 7 * k);
         }},
        {"a repeat by -0", [&](auto& rows) {
             repeat(rows, last - 5, 97 * 300);
             rows[last - 5][kX] = -0.0;
         }},
        {"a repeat by category", [&](auto& rows) {
             repeat(rows, last - 7, 100);
             rows[last - 7][kA] += 0.3;
         }},
        {"a weighted repeat", [&](auto& rows) {
             repeat(rows, last - 33, 22);
             rows[last - 33][kF] = 2.5;
         }},
        // Each differs from an earlier record in one component only.
        {"near repeats", [&](auto& rows) {
             repeat(rows, last, 50);
             rows[last][kA] = static_cast<double>((static_cast<int>(rows[50][kA]) + 1) % 3);
             repeat(rows, last - 11, 51);
             rows[last - 11][kX] = std::nextafter(rows[51][kX], 10.0);
             repeat(rows, last - 22, 52);
             rows[last - 22][kZ] = std::nextafter(rows[52][kZ], -10.0);
         }},
        // Repeats the checks reject: a missing response, a zero weight, a NaN covariate (twice
        // the same pattern).
        {"rejected repeats", [&](auto& rows) {
             repeat(rows, last - 3, 20);
             rows[last - 3][kY] = AkMV::Missing();
             repeat(rows, last - 13, 21);
             rows[last - 13][kF] = 0.0;
             for (std::size_t k : {last - 23, last - 24}) {
                 repeat(rows, k, 30);
                 rows[k][kZ] = std::numeric_limits<double>::quiet_NaN();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> rows = base;
        c.change(rows);
        std::set<std::tuple<int, double, double>> patterns;
        int accepted = 0;
        for (const auto& r : rows) {
            if (!Accepted(r))
                continue;
            ++accepted;
            patterns.insert(std::make_tuple(static_cast<int>(r[kA] + 0.5), r[kX], r[kZ]));
        }
        // The first pass alone: a record rejected makes its status a warning.
        const GZLSettings settings = gzlfit::WithPackedRows(WeightedSettings(), true);
        aktest::VectorRecordSource src(rows);
        GZLDesignMatrix dm(settings);
        EXPECT_FALSE(dm.InputData(src).IsError());
        EXPECT_EQ(dm.GetNumOfRecords(), accepted);
        EXPECT_EQ(dm.AggregateRowsAreRecordRows(), static_cast<int>(patterns.size()) == accepted);
        EXPECT_EQ(static_cast<std::size_t>(dm.GetNumOfRowsForDP()), patterns.size());
    }
}

} // namespace gzl_pattern_hash_test

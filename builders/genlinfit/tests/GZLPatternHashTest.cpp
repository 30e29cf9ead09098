// The covariate-pattern hashes of a single 0/1 dependent: the hash read straight from a record
// equals the hash of the key made from it (factor codes, covariates, offset), -0 and +0 hash
// alike, and the first pass decides right whether every record is its own pattern: with all
// patterns distinct over many more records than the hashes held back per bucket (none lost,
// none counted twice), and with patterns repeated after the probing records, by equal values, by
// factor values of the same category and by -0 against +0, where the patterns are counted again
// and their number is that of a map of the patterns built here.

#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/Record.h"

#include "GZLFitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace gzl_pattern_hash_test {

using GZLM_NAMESPACE_800::GZLBIDep;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLPatternKey;
using GZLM_NAMESPACE_800::GZLSettings;

enum Col { kA = 0, kX, kZ, kO, kY };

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

} // namespace gzl_pattern_hash_test

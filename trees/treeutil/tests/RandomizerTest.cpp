/*
 * Checks the random number generator against a data file of expected uniforms, then checks how it
 * seeds itself and how it draws frequencies. Since equal seeds give equal sequences, a second
 * generator can predict what the first must return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "treeutil/Randomizer.h"

namespace randomizer_test {

using skg_800::Randomizer;

TEST(TreeRandomizer, EqualsTheLEcuyerTranscription) {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/dates_random_python.txt");
    std::string line;
    std::vector<std::pair<long, std::vector<double>>> seeds;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind != "uniform") continue;
        long seed;
        int i;
        double u;
        row >> seed >> i >> u;
        // Number 0 starts the next seed, so rows must be grouped by seed and in order.
        if (i == 0) seeds.push_back({seed, {}});
        seeds.back().second.push_back(u);
    }
    ASSERT_EQ(seeds.size(), 3u);
    for (const auto& s : seeds) {
        ASSERT_EQ(s.second.size(), 1000u);
        Randomizer r(s.first, 1.0, true);
        for (std::size_t i = 0; i < s.second.size(); ++i) {
            // Compared exactly, with no tolerance; the first difference ends the test, as later
            // numbers would differ too.
            ASSERT_EQ(r.GetUniformRand(), s.second[i]) << "seed " << s.first << " number " << i;
        }
        r.Reset();
        EXPECT_EQ(r.GetUniformRand(), s.second[0]);
    }
}

TEST(TreeRandomizer, ClockSeedAndFrequencies) {
    // Seed 0 means the clock. The second may change while the object is built, so the times before
    // and after are both accepted.
    const long before = static_cast<long>(std::time(nullptr));
    Randomizer clock(0, 0.5, true);
    const long after = static_cast<long>(std::time(nullptr));
    const double first = clock.GetUniformRand();
    Randomizer a(before, 0.5, true), b(after, 0.5, true);
    EXPECT_TRUE(first == a.GetUniformRand() || first == b.GetUniformRand());

    Randomizer count(7, 0.5, true);
    for (int i = 0; i < 20; ++i) {
        const double k = count.GetRandomFreq(10);
        EXPECT_EQ(k, std::floor(k));
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 10);
    }
    // Above the threshold (2.25 million for p = 0.5) the expected count is used.
    EXPECT_EQ(count.GetRandomFreq(3e6), 1.5e6);
    Randomizer rest(7, 0.25, false);
    // With the last argument false the remainder is returned: 3000000 - 750000 = 2250000.
    EXPECT_EQ(rest.GetRandomFreq(3e6), 3e6 - std::floor(0.25 * 3e6 + 0.5));
    // Drawing: successes are the uniforms below p.
    Randomizer draw(99, 0.3, true), mirror(99, 0.3, true);
    // mirror has the same seed and takes the same five uniforms, so counting those below 0.3
    // predicts the result of draw.
    double expected = 0;
    for (int i = 0; i < 5; ++i) expected += mirror.GetUniformRand() < 0.3 ? 1 : 0;
    EXPECT_EQ(draw.GetRandomFreq(4.5), expected);  // trials 0 .. 4: five draws
}

}  // namespace randomizer_test

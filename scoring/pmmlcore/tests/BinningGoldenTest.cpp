// The binning encoder against R's findInterval(x, cuts, left.open = TRUE)
// (tools/refgen/pmmlcore_bins.py): 10,000 values, among them every cutpoint with both of its
// neighbouring doubles, for 0, 1 and 17 cutpoints. Bins are counts, so they must agree exactly.
#include "pmmlcore/ScoreBinningEncoder.h"

#include "SplitMix64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace binning_golden_test {

using namespace AkVelmoraScore_820;

// Indexes cuts, explicitBins and drawnBins alike, and an E line of the data carries this many bins
// after its value.
constexpr int kSets = 3;
constexpr int kTotalValues = 10000;

// The data holds doubles as hexadecimal bit patterns, so 3ff0000000000000 reads back as exactly
// 1.0. Decimal text could merge a cutpoint with its neighbouring double.
double FromBits(const std::string& hex) {
    const uint64_t bits = std::stoull(hex, nullptr, 16);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// explicitBins[set][i] belongs to explicitValues[i]. Drawn values are not stored: the seed
// recreates them, and drawnBins[set] keeps one character for each draw.
struct Golden {
    std::vector<double> cuts[kSets];
    uint64_t seed = 0;
    int drawn = 0;
    std::vector<double> explicitValues;
    std::vector<int> explicitBins[kSets];
    std::string drawnBins[kSets];
};

Golden LoadGolden() {
    Golden g;
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/bins_r.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line.substr(1));
        std::string word;
        int set = 0;
        switch (line[0]) {
        case 'C':
            fields >> set;
            while (fields >> word) g.cuts[set].push_back(FromBits(word));
            break;
        case 'G': fields >> g.seed >> g.drawn; break;
        case 'E':
            fields >> word;
            g.explicitValues.push_back(FromBits(word));
            for (auto& bins : g.explicitBins) {
                // Stays -1, which is no possible count, if the line ends early.
                int bin = -1;
                fields >> bin;
                bins.push_back(bin);
            }
            break;
        case 'R': {
            size_t first = 0;
            fields >> set >> first >> word;
            // Each R line states the position of its first digit, so a lost, repeated or reordered
            // line shows up here instead of shifting later bins.
            EXPECT_EQ(g.drawnBins[set].size(), first);
            g.drawnBins[set] += word;
            break;
        }
        default: break;
        }
    }
    return g;
}

// The generator and the mapping the script draws its values with.
double Draw(uint64_t& state) {
    const uint64_t z = testsupport::SplitMix64(state);
    // The top 53 bits times 2^-53 lie in [0, 1), scaled to [-30, 30). For z = 2^63 this gives 0.5,
    // hence 0.0.
    return static_cast<double>(z >> 11) * 0x1p-53 * 60.0 - 30.0;
}

// One character holds one bin: 17 cutpoints give bins 0 to 17, and the highest is 'h', 7 + 10.
int DigitValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

TEST(BinningGolden, AgreesWithFindIntervalLeftOpen) {
    const Golden g = LoadGolden();
    ASSERT_EQ(g.cuts[0].size(), 0u);
    // A data file that cannot be opened leaves the vectors empty, and the test stops here instead
    // of passing with nothing compared.
    ASSERT_EQ(g.cuts[1].size(), 1u);
    ASSERT_EQ(g.cuts[2].size(), 17u);
    ASSERT_EQ(g.explicitValues.size() + static_cast<size_t>(g.drawn), static_cast<size_t>(kTotalValues));

    for (int set = 0; set < kSets; ++set) {
        const ScoreBinningEncoder encoder(g.cuts[set]);
        ASSERT_EQ(encoder.GetNumberOfCategories(), static_cast<int>(g.cuts[set].size()) + 1);
        int mismatches = 0;
        for (size_t i = 0; i < g.explicitValues.size(); ++i) {
            const double x = g.explicitValues[i];
            // A value equal to a cutpoint does not count it: with a single cut at 2, x = 2 is in
            // bin 0 and the next double above in bin 1.
            if (encoder.Encode(x) != g.explicitBins[set][i]) {
                ADD_FAILURE() << "set " << set << " x " << x << " bin " << encoder.Encode(x) << " R "
                              << g.explicitBins[set][i];
                ++mismatches;
            }
        }
        ASSERT_EQ(g.drawnBins[set].size(), static_cast<size_t>(g.drawn));
        // Restarting from the seed gives every set the same draws.
        uint64_t state = g.seed;
        for (int i = 0; i < g.drawn; ++i) {
            const double x = Draw(state);
            const int expected = DigitValue(g.drawnBins[set][static_cast<size_t>(i)]);
            // The count rises only on a mismatch, and messages stop after the ninth, explicit ones
            // included; the total is still checked below.
            if (static_cast<int>(encoder.Encode(x)) != expected && ++mismatches < 10) {
                ADD_FAILURE() << "set " << set << " drawn " << i << " x " << x << " R " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0) << "set " << set;
    }
}

}  // namespace binning_golden_test

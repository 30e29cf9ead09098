#include "statbase/variables/AkBinningEncoder.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "BinningReference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace ak_binning_encoder_test {

namespace ax = AkXML_820;

const double kMissing = AkCommon_820::AkMV::kMissing;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const binningref::Reference& Ref() {
    static const binningref::Reference ref = binningref::Load();
    return ref;
}

TEST(AkBinningEncoder, EncodeEqualsPythonBisectLeft) {
    ASSERT_GT(Ref().bisect.size(), 300u);
    for (const binningref::BisectCase& c : Ref().bisect) {
        ax::AkBinningEncoder enc(c.cuts);
        EXPECT_EQ(enc.Encode(c.x), c.bin) << "x = " << c.x << " over " << c.cuts.size()
                                         << " cut points";
    }
}

TEST(AkBinningEncoder, EqualWidthCutPointsBitForBit) {
    ASSERT_FALSE(Ref().width.empty());
    for (const binningref::WidthCase& c : Ref().width) {
        SCOPED_TRACE(c.n);
        ax::AkBinningEncoder enc(c.min, c.max, c.n);
        EXPECT_EQ(enc.GetNumberOfCategories(), c.n);
        const std::vector<double>& cuts = enc.GetBinningCutpoints();
        ASSERT_EQ(cuts.size(), c.cuts.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_TRUE(SameBits(cuts[i], c.cuts[i])) << i << ": " << cuts[i];
        }
    }
}

TEST(AkBinningEncoder, MissingAndSpecialValues) {
    ax::AkBinningEncoder enc(std::vector<double>{2, 4, 6, 8});
    EXPECT_EQ(enc.GetNumberOfCategories(), 5);
    EXPECT_EQ(enc.Encode(kMissing), -1.0);
    EXPECT_EQ(enc.Encode(std::numeric_limits<double>::quiet_NaN()), 4.0);
    // -DBL_MAX as a leading cut point is not the missing value: values above it are binned.
    ax::AkBinningEncoder lead(std::vector<double>{-DBL_MAX, 1.0});
    EXPECT_EQ(lead.Encode(kMissing), -1.0);
    EXPECT_EQ(lead.Encode(std::nextafter(-DBL_MAX, 0.0)), 1.0);
    EXPECT_EQ(lead.Encode(-std::numeric_limits<double>::infinity()), 0.0);

    ax::AkBinningEncoder empty;
    EXPECT_EQ(empty.GetNumberOfCategories(), 0);
    EXPECT_TRUE(empty.GetBinningCutpoints().empty());
    EXPECT_EQ(empty.Encode(5.0), 0.0);

    enc.SetBinningCutpoints({1.0});
    EXPECT_EQ(enc.GetNumberOfCategories(), 2);
    EXPECT_EQ(enc.Encode(1.0), 0.0);
    EXPECT_EQ(enc.Encode(1.5), 1.0);
}

TEST(AkBinningEncoder, EncodeAllocatesNothing) {
    ax::AkBinningEncoder enc(0.0, 1.0, 1000);
    double sum = 0.0;
    alloctest::CountAllocations count;
    for (int i = 0; i < 2000; ++i) sum += enc.Encode(i * 0.0007);
    EXPECT_EQ(count.Count(), 0);
    EXPECT_GT(sum, 0.0);
    // The counter sees an allocation made by the library.
    std::unique_ptr<ax::AkBinningEncoder> copy(enc.Clone());
    EXPECT_GE(count.Count(), 2);
}

TEST(AkBinningEncoder, MergesEmptyBins) {
    // Cut points 1..5 bound six bins; bins 1 ((1,2]) and 4 ((4,5]) hold data.
    ax::AkBinningEncoder enc(std::vector<double>{1, 2, 3, 4, 5});
    const std::vector<double> counts = {0, 5, 0, 0, 3, 0};
    std::vector<double> out(5, 99.0);
    ASSERT_TRUE(enc.ComputeCutpoints(counts, out));
    // Middle of the gap between the top of bin 1 (2) and the bottom of bin 4 (4).
    EXPECT_EQ(out, (std::vector<double>{-DBL_MAX, 3, 3, 3, DBL_MAX}));

    std::unique_ptr<ax::AkBinningEncoder> rebinned(enc.CreateRebinned(counts));
    EXPECT_EQ(rebinned->GetBinningCutpoints(), out);
    EXPECT_EQ(rebinned->GetNumberOfCategories(), 6);
    EXPECT_EQ(enc.GetBinningCutpoints(), (std::vector<double>{1, 2, 3, 4, 5}));
    // In the merged bins the data keep their bins, the empty interior ones are skipped.
    EXPECT_EQ(rebinned->Encode(1.5), 1.0);
    EXPECT_EQ(rebinned->Encode(3.0), 1.0);
    EXPECT_EQ(rebinned->Encode(4.5), 4.0);

    ASSERT_TRUE(enc.AdjustBinning(counts));
    EXPECT_EQ(enc.GetBinningCutpoints(), (std::vector<double>{-DBL_MAX, 3, DBL_MAX}));
    EXPECT_EQ(enc.GetNumberOfCategories(), 4);
    EXPECT_EQ(enc.Encode(1.5), 1.0);
    EXPECT_EQ(enc.Encode(4.5), 2.0);
}

TEST(AkBinningEncoder, MergesRunsBetweenAdjacentBins) {
    // Bins 0, 2, 3 and 6 hold data over cut points 1..6.
    ax::AkBinningEncoder enc(std::vector<double>{1, 2, 3, 4, 5, 6});
    const std::vector<double> counts = {5, 0, 3, 4, 0, 0, 2};
    std::vector<double> out = enc.GetBinningCutpoints();
    ASSERT_TRUE(enc.ComputeCutpoints(counts, out));
    // (1 + 2) / 2 over bin 1; bins 2 and 3 are adjacent; (4 + 6) / 2 over bins 4 and 5.
    EXPECT_EQ(out, (std::vector<double>{1.5, 1.5, 3, 5, 5, 5}));
    ASSERT_TRUE(enc.AdjustBinning(counts));
    EXPECT_EQ(enc.GetBinningCutpoints(), (std::vector<double>{1.5, 3, 5}));
    EXPECT_EQ(enc.GetNumberOfCategories(), 4);
}

TEST(AkBinningEncoder, MergingRefusals) {
    const std::vector<double> cuts = {1, 2, 3};
    struct Case {
        std::vector<double> counts;
        std::size_t outSize;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 3},      // no empty bin
        {{0, 2, 0, 0}, 3},      // one non-empty bin
        {{0, 0, 0, 0}, 3},      // none
        {{}, 3},                // no counts
        {{1, 0, 3}, 3},         // one count fewer than categories
        {{1, 0, 0, 3, 1}, 3},   // one more
    };
    for (const Case& c : cases) {
        ax::AkBinningEncoder enc(cuts);
        std::vector<double> out(c.outSize, 7.0);
        EXPECT_FALSE(enc.ComputeCutpoints(c.counts, out));
        EXPECT_EQ(out, std::vector<double>(c.outSize, 7.0));
        EXPECT_FALSE(enc.AdjustBinning(c.counts));
        EXPECT_EQ(enc.GetBinningCutpoints(), cuts);
        std::unique_ptr<ax::AkBinningEncoder> copy(enc.CreateRebinned(c.counts));
        EXPECT_EQ(copy->GetBinningCutpoints(), cuts);
        EXPECT_EQ(copy->GetNumberOfCategories(), 4);
    }
    // Counts that would merge, but no room in out for every cut point.
    ax::AkBinningEncoder enc(cuts);
    std::vector<double> shortOut(2, 7.0);
    EXPECT_FALSE(enc.ComputeCutpoints({1, 0, 0, 3}, shortOut));
    EXPECT_EQ(shortOut, std::vector<double>(2, 7.0));
}

TEST(AkBinningEncoder, Display) {
    std::ostringstream out;
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    ax::AkBinningEncoder(0.0, 10.0, 5).Display();
    AkDisplay_820::SetOutStream(*saved);
    EXPECT_EQ(out.str(),
              "\n\tAkBinningEncoder: number of bins = 5"
              "\n\t\tCutpoints (size = 4)"
              "\n  2 4 6 8"
              "\n");
}

}  // namespace ak_binning_encoder_test

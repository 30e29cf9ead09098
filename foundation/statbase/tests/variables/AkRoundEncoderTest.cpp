/*
 * Checks how a weight encoder turns a raw case weight into the weight to use: rounded, truncated
 * or unchanged, with a result that is not positive reported as the missing value. The rounding
 * test runs Encode and EncodeConst against a loaded reference table, and a hand-written table
 * covers the options. The remaining tests add user missing values, clone the encoder, count heap
 * allocations, and take it through its saved and printed forms. Comparisons are exact, with no
 * tolerance.
 */
#include "statbase/variables/AkRoundEncoder.h"

#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "BinningReference.h"
#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ak_round_encoder_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

// EXPECT_EQ can compare against this value only because it is an ordinary double; a NaN would be
// unequal to itself.
const double kMissing = AkCommon_820::AkMV::kMissing;

TEST(AkRoundEncoder, RoundingEqualsFloorOfXPlusHalf) {
    const binningref::Reference ref = binningref::Load();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(ref.round.empty());
    ax::AkRoundEncoder enc(Var::RoundWeight);
    for (const binningref::RoundCase& c : ref.round) {
        // The test for a positive weight comes after the rounding: 0.49 gives floor(0.99) = 0, so
        // the code is kMissing and not 0.
        const double expected = c.rounded > 0.0 ? c.rounded : kMissing;
        EXPECT_EQ(enc.Encode(c.x), expected) << c.x;
        EXPECT_EQ(enc.EncodeConst(c.x), expected) << c.x;
    }
}

TEST(AkRoundEncoder, Options) {
    struct Case {
        Var::WRoundingOption option;
        double x;
        double expected;
    };
    // The same order holds for truncation: 2.99 becomes 2, but 0.4 becomes 0 and so is missing.
    // Option 7 is not one of the three named options and acts like AsIsWeight, which leaves 0.25
    // as it is.
    const Case cases[] = {
        {Var::RoundWeight, 2.5, 3.0},        {Var::RoundWeight, 0.49, kMissing},
        {Var::RoundWeight, 0.3, kMissing},   {Var::RoundWeight, 0.5, 1.0},
        {Var::TruncateWeight, 2.99, 2.0},    {Var::TruncateWeight, 0.4, kMissing},
        {Var::TruncateWeight, 1.0, 1.0},     {Var::AsIsWeight, 0.25, 0.25},
        {Var::AsIsWeight, 3.5, 3.5},         {Var::WRoundingOption(7), 0.25, 0.25},
    };
    for (const Case& c : cases) {
        ax::AkRoundEncoder enc(c.option);
        EXPECT_EQ(enc.Encode(c.x), c.expected) << c.option << " " << c.x;
    }
    for (Var::WRoundingOption option : {Var::TruncateWeight, Var::RoundWeight, Var::AsIsWeight}) {
        ax::AkRoundEncoder enc(option);
        // These weights are missing under each option, so AsIsWeight does not pass them through
        // either.
        for (double x : {-1.0, 0.0, -0.0, kMissing}) {
            EXPECT_EQ(enc.Encode(x), kMissing) << option << " " << x;
            EXPECT_TRUE(enc.IsMissing(x));
        }
    }
    EXPECT_EQ(ax::AkRoundEncoder().GetRoundingOption(), Var::AsIsWeight);
    EXPECT_EQ(ax::AkRoundEncoder().GetEncoderType(), ax::IAkEncoder::RoundEncoderType);
    EXPECT_EQ(ax::AkRoundEncoder().GetNumberOfCategories(), 0);
}

TEST(AkRoundEncoder, UserMissingWeights) {
    ax::AkRoundEncoder enc(Var::RoundWeight);
    EXPECT_TRUE(enc.AddDiscreteUserMissing(99.0, "unknown"));
    EXPECT_TRUE(enc.SetMissingInterval(1000.0, 2000.0));
    EXPECT_EQ(enc.Encode(99.0), kMissing);
    EXPECT_EQ(enc.Encode(1500.0), kMissing);
    EXPECT_EQ(enc.Encode(98.6), 99.0);  // only the raw weight is tested
    EXPECT_FALSE(enc.AddDiscreteUserMissing(std::string("x"), "y"));
    EXPECT_TRUE(enc.IsMissing(std::string("3")));
    EXPECT_EQ(enc.Encode(std::string("3")), kMissing);
    std::unique_ptr<ax::IAkEncoder> clone(enc.Clone());
    EXPECT_EQ(clone->Encode(99.0), kMissing);
    EXPECT_EQ(clone->Encode(2.4), 2.0);

    // Counting starts after the encoder is set up and cloned, since those steps may allocate.
    alloctest::CountAllocations count;
    double sum = 0.0;
    // IsMissing(99) is met on the way, so the user missing path is covered too. The sum is checked
    // afterwards, which keeps the results in use.
    for (int i = 0; i < 500; ++i) sum += enc.EncodeConst(i * 0.7) + (enc.IsMissing(i) ? 1 : 0);
    EXPECT_EQ(count.Count(), 0);
    EXPECT_NE(sum, 0.0);
}

TEST(AkRoundEncoder, SaveXMLRoundTripAndFailures) {
    ax::AkRoundEncoder enc(Var::TruncateWeight);
    enc.AddDiscreteUserMissing(99.0, "unknown");
    enc.SetMissingInterval(1000.0, 2000.0);
    // A default encoder has AsIsWeight, so the TruncateWeight seen after the read can only come
    // from the document.
    ax::AkRoundEncoder fresh;
    const std::string doc = savexmltest::ExpectRoundTrip(enc, fresh);
    EXPECT_EQ(fresh.GetRoundingOption(), Var::TruncateWeight);
    EXPECT_EQ(fresh.Encode(1500.0), kMissing);
    EXPECT_EQ(fresh.Encode(2.9), 2.0);
    EXPECT_EQ(savexmltest::Lines(doc)[4], "\t<Int value=\"0\"/>");

    std::vector<std::string> bad = savexmltest::Truncations(doc);
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"-1\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 8, "\t<Int value=\"-3\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 9, "\t<Double value=\"x\"/>"));
    for (const std::string& d : bad) {
        ax::AkRoundEncoder target;
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, "Failure reading AkRoundEncoder from XML!\n");
    }
}

TEST(AkRoundEncoder, Display) {
    ax::AkRoundEncoder enc(Var::RoundWeight);
    enc.AddDiscreteUserMissing(-1.0, "");
    EXPECT_EQ(displaytest::Captured([&] { enc.Display(); }),
              "\nAkRoundEncoder: option = Round to closest int"
              "\nDiscrete user missing values (size = 1)"
              "\n  -1"
              "\n\t\tMissing Value Labels: (size = 1)"
              "\n  \"\""
              "\n");
}

}  // namespace ak_round_encoder_test

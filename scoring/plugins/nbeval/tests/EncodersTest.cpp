// The three input encoders: binning by cut points, numeric and text categories.
#include "nbeval/NBEncoders.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace encoders_test {

using namespace AkVelmoraScore_820;

// Each bin is open below and closed above, so two cut points make three bins: 10 stays in bin 0,
// 10.0001 moves to bin 1, and 20 is still in bin 1. System-missing falls in the lowest bin,
// whereas NaN has no place in the order and gets -1.
TEST(NBinningEncoderTest, BinsWithCutPointsInTheLowerBin) {
    NBinningEncoder encoder({10.0, 20.0});
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.GetEncoderType(), 1);
    const struct {
        double x;
        int bin;
    } cases[] = {{5, 0}, {10, 0}, {10.0001, 1}, {15, 1}, {20, 1}, {25, 2}, {1e300, 2},
                 {NumericValue::GetSysmisValue(), 0}, {-std::numeric_limits<double>::infinity(), 0},
                 {std::numeric_limits<double>::infinity(), 2}, {std::nan(""), -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(encoder.Encode(c.x), c.bin) << c.x;
        NumericValue value(c.x);
        EXPECT_EQ(encoder.EncodeConst(&value), c.bin) << c.x;
    }
}

// A plain string is parsed as a number, so "15" lands in bin 1, but a StringValue holding the same
// text is refused with -1, as is a null pointer.
TEST(NBinningEncoderTest, TextsAndOtherKinds) {
    NBinningEncoder encoder({10.0, 20.0});
    EXPECT_EQ(encoder.EncodeConst(std::string("15")), 1);
    EXPECT_EQ(encoder.EncodeConst(std::string("abc")), 0); // unreadable: the missing value
    EXPECT_EQ(encoder.EncodeConst(std::string()), 0);
    StringValue text("15");
    EXPECT_EQ(encoder.EncodeConst(&text), -1);
    EXPECT_EQ(encoder.Encode(&text), -1);
    EXPECT_EQ(encoder.EncodeConst(static_cast<const ScoreValue*>(nullptr)), -1);
    // Without cut points given there are no bins at all, not the single bin that counting cuts
    // plus one would suggest.
    EXPECT_EQ(NBinningEncoder().GetNumberOfCategories(), 0);
    // One cut point, and many.
    NBinningEncoder one({0.0});
    EXPECT_EQ(one.Encode(0.0), 0);
    // The comparison has no tolerance: the smallest step above the cut changes the bin.
    EXPECT_EQ(one.Encode(1e-300), 1);
    std::vector<double> cuts;
    for (int k = 0; k < 100; ++k) cuts.push_back(k);
    NBinningEncoder many(cuts);
    // With cuts 0 to 99, the value k sits on its own cut and gets bin k, while k + 0.5 gets k + 1,
    // up to 99.5 in bin 100. An off-by-one in the bin search would show here.
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(many.Encode(k), k);
        EXPECT_EQ(many.Encode(k + 0.5), k + 1);
    }
    EXPECT_EQ(many.Encode(-0.5), 0);
}

// Codes follow first appearance and duplicates share one: 3, 1, 3, 2 become 0, 1, 2. Encode adds a
// value it has not met, while EncodeConst answers -1 and leaves the categories alone.
TEST(NBCatNumericEncoderTest, DenseCodesByExactValue) {
    NBCatNumericEncoder encoder(std::vector<double>{3, 1, 3, 2});
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.GetLastCode(), 2);
    EXPECT_EQ(encoder.EncodeConst(3.0), 0);
    EXPECT_EQ(encoder.EncodeConst(1.0), 1);
    EXPECT_EQ(encoder.EncodeConst(2.0), 2);
    EXPECT_EQ(encoder.EncodeConst(4.0), -1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.Encode(1.0001), 3);
    EXPECT_EQ(encoder.EncodeConst(std::string("1.0")), 1);
    EXPECT_EQ(encoder.EncodeConst(std::nan("")), -1);
    // NaN is refused even by the adding call. It never equals itself, so it could not be found
    // again by value.
    EXPECT_EQ(encoder.Encode(std::nan("")), -1);
    // Three initial values plus 1.0001; neither 4.0 nor NaN was added.
    EXPECT_EQ(encoder.GetNumberOfCategories(), 4);
    StringValue text("2");
    EXPECT_EQ(encoder.EncodeConst(&text), encoder.EncodeConst(text.GetDouble()));
    std::unique_ptr<INBVlmEncoder> copy(encoder.Clone());
    // The clone must carry codes learned after construction, not just the initial list.
    EXPECT_EQ(copy->EncodeConst(std::string("1.0001")), 3);
}

// Texts match byte for byte, so case and surrounding spaces make separate categories. The
// constructor's 2 does not cap them: three are held.
TEST(NBCatStringEncoderTest, ExactTextsAndCopies) {
    NBCatStringEncoder encoder(2);
    EXPECT_EQ(encoder.Encode(std::string("a")), 0);
    EXPECT_EQ(encoder.Encode(std::string("A")), 1);
    EXPECT_EQ(encoder.Encode(std::string("a ")), 2);
    EXPECT_EQ(encoder.Encode(std::string("a")), 0);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.EncodeConst(std::string(" a")), -1);
    NumericValue nan(std::nan(""));
    EXPECT_EQ(encoder.EncodeConst(&nan), -1);
    NBCatStringEncoder xy(std::vector<std::string>{"x", "y", "x"});
    EXPECT_EQ(xy.GetNumberOfCategories(), 2);

    NBCatStringEncoder copy(encoder);
    std::ostringstream a;
    std::ostringstream b;
    encoder.Display(a);
    copy.Display(b);
    // Equal displays show that the copy has the same texts under the same codes.
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(a.str(), "\tNBCatStringEncoder object:  Last code = 2\n\t\t0\t\ta\n\t\t1\t\tA\n\t\t2\t\ta \n");
}

TEST(EncoderDisplayTest, Layouts) {
    std::ostringstream out;
    NBinningEncoder({10.0, 20.5}).Display(out);
    EXPECT_EQ(out.str(), "\tNBinningEncoder: number of bins = 3\n\t\tCutpoints: 10 20.5 \n");
    // Empties the stream so that the next expectation covers one encoder only.
    out.str("");
    NBCatNumericEncoder(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}).Display(out);
    // Nine values are used because the line breaks after the seventh, which a shorter list would
    // not reach.
    EXPECT_EQ(out.str(),
              "\tNBCatNumericEncoder: Last code = 8\n\t\tNumeric values of categories: 1 2 3 4 5 6 7 \n8 9 \n");
}

}  // namespace encoders_test

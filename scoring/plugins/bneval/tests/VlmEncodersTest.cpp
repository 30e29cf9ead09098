// The Bayesian network encoders: the naive Bayes encodings with labels and decoding.
#include "bneval/VlmEncoders.h"
#include "nbeval/NBEncoders.h"
#include "pmmlcore/NumericValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace vlm_encoders_test {

using namespace AkVelmoraScore_820;

TEST(VlmEncodersTest, EncodeExactlyAsTheNaiveBayesEncoders) {
    // The values lie below, on and between the cutpoints and above the last one, with huge
    // magnitudes and NaN at the ends.
    const double values[] = {-1e300, 0, 9.99, 10, 10.5, 20, 20.5, 1e300, std::nan("")};
    VlmBinningEncoder bins({10, 20});
    NBinningEncoder nbBins({10, 20});
    VlmCatNumericEncoder numbers(std::vector<double>{3, 1, 3, 2});
    NBCatNumericEncoder nbNumbers(std::vector<double>{3, 1, 3, 2});
    for (double x : values) {
        NumericValue value(x);
        EXPECT_EQ(bins.EncodeConst(&value), nbBins.EncodeConst(&value)) << x;
        EXPECT_EQ(numbers.EncodeConst(&value), nbNumbers.EncodeConst(&value)) << x;
    }
    // A bin includes its upper cutpoint: 10 still gets code 0 and 20 code 1, while 20.5 passes the
    // last cutpoint and gets 2. NaN belongs to no bin and gives -1.
    EXPECT_EQ(bins.Encode(9.99), 0);
    EXPECT_EQ(bins.Encode(10.0), 0);
    EXPECT_EQ(bins.Encode(10.5), 1);
    EXPECT_EQ(bins.Encode(20.0), 1);
    EXPECT_EQ(bins.Encode(20.5), 2);
    EXPECT_EQ(bins.Encode(std::nan("")), -1);
    std::ostringstream out;
    bins.Display(out);
    EXPECT_EQ(out.str(), "\tVlmBinningEncoder: number of bins = 3\n\t\tCutpoints: 10 20 \n");
}

TEST(VlmEncodersTest, DecodingAndLabels) {
    // The repeated 3 takes no new code, so 3, 1 and 2 get codes 0, 1 and 2, and code 3 is already
    // out of range.
    VlmCatNumericEncoder numbers(std::vector<double>{3, 1, 3, 2});
    EXPECT_EQ(numbers.DecodeNum(2), 2);
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(numbers.DecodeNum(3)));
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(numbers.DecodeNum(-1)));
    EXPECT_EQ(numbers.Decode(0), "");
    ASSERT_NE(numbers.GetValueLabels(), nullptr);
    EXPECT_TRUE(numbers.GetValueLabels()->empty());
    // An index outside the codes stores no label, but the call still grows the empty list to one
    // blank entry per code.
    numbers.SetValueLabel(5, "five");
    EXPECT_EQ(*numbers.GetValueLabels(), (std::vector<std::string>{"", "", ""}));
    numbers.SetValueLabel(-1, "minus");
    numbers.SetValueLabel(1, "one");
    EXPECT_EQ(*numbers.GetValueLabels(), (std::vector<std::string>{"", "one", ""}));

    VlmCatStringEncoder texts(2);
    // Encode gives an unseen text the next code, so x becomes 0 and y 1; the checks below depend
    // on this order.
    texts.Encode(std::string("x"));
    texts.Encode(std::string("y"));
    texts.SetValueLabel(0, "ex");
    // Decode returns the category text, not the label "ex".
    EXPECT_EQ(texts.Decode(0), "x");
    EXPECT_EQ(texts.Decode(2), "");
    EXPECT_EQ(texts.Decode(-1), "");
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(texts.DecodeNum(0)));
    // The caller owns the clone, which carries the categories but not the labels.
    std::unique_ptr<IVlmEncoder> clone(texts.Clone());
    EXPECT_EQ(clone->EncodeConst(std::string("y")), 1);
    EXPECT_EQ(clone->Decode(1), "y");
    EXPECT_TRUE(clone->GetValueLabels()->empty());
    VlmCatStringEncoder assigned(std::vector<std::string>{"q"});
    assigned.SetValueLabel(0, "kept");
    // Assignment replaces the categories yet leaves the target's own labels in place.
    assigned = texts;
    EXPECT_EQ(*assigned.GetValueLabels(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(assigned.Decode(1), "y");

    VlmBinningEncoder bins({1});
    EXPECT_EQ(bins.GetValueLabels(), nullptr);
    // Setting a label on a binning encoder is accepted without effect on decoding.
    bins.SetValueLabel(0, "a");
    EXPECT_EQ(bins.Decode(0), "");
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(bins.DecodeNum(0)));

    std::ostringstream out;
    texts.Display(out);
    EXPECT_EQ(out.str(), "\tVlmCatStringEncoder object:  Last code = 1\n\t\t0\t\tx\n\t\t1\t\ty\n");
    // Empties the buffer so the next comparison sees only the second encoder's text.
    out.str("");
    numbers.Display(out);
    EXPECT_EQ(out.str(), "\tVlmCatNumericEncoder: Last code = 2\n\t\tNumeric values of categories: 3 1 2 \n");
}

}  // namespace vlm_encoders_test

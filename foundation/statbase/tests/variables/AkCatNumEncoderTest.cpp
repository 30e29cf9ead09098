#include "statbase/variables/AkCatNumEncoder.h"

#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ak_cat_num_encoder_test {

namespace ax = AkXML_820;

const double kMissing = AkCommon_820::AkMV::kMissing;

TEST(AkCatNumEncoder, CodesInOrderOfFirstAppearance) {
    ax::AkCatNumEncoder enc(std::vector<double>{3, 1, 3, 2});
    EXPECT_EQ(enc.GetEncoderType(), ax::IAkEncoder::CatNumEncoderType);
    EXPECT_EQ(enc.GetNumberOfCategories(), 3);
    EXPECT_EQ(enc.EncodeConst(3.0), 0.0);
    EXPECT_EQ(enc.EncodeConst(1.0), 1.0);
    EXPECT_EQ(enc.EncodeConst(2.0), 2.0);
    EXPECT_EQ(enc.DecodeNum(1), 1.0);
    EXPECT_EQ(enc.Decode(2), "2");
    EXPECT_EQ(enc.Decode(3), "");
    EXPECT_EQ(enc.Decode(-1), "");
    EXPECT_EQ(enc.DecodeNum(3), kMissing);
    EXPECT_EQ(enc.DecodeNum(-1), kMissing);

    EXPECT_EQ(enc.EncodeConst(7.0), -1.0);
    EXPECT_EQ(enc.GetNumberOfCategories(), 3);
    EXPECT_EQ(enc.Encode(7.0), 3.0);
    EXPECT_EQ(enc.Encode(7.0), 3.0);
    EXPECT_EQ(enc.GetNumberOfCategories(), 4);

    // Decode gives 15 significant digits in the classic locale.
    ax::AkCatNumEncoder frac(std::vector<double>{0.1, 1.0 / 3.0, -2.5e-7});
    EXPECT_EQ(frac.Decode(0), "0.1");
    EXPECT_EQ(frac.Decode(1), "0.333333333333333");
    EXPECT_EQ(frac.Decode(2), "-2.5e-07");

    ax::AkCatNumEncoder sized(10);
    EXPECT_EQ(sized.GetNumberOfCategories(), 0);
    ax::AkCatNumEncoder negative(-3);
    EXPECT_EQ(negative.Encode(1.0), 0.0);
}

TEST(AkCatNumEncoder, MissingValues) {
    ax::AkCatNumEncoder enc(std::vector<double>{1, 2});
    EXPECT_EQ(enc.Encode(kMissing), -1.0);
    EXPECT_TRUE(enc.AddDiscreteUserMissing(9.0, "any"));
    EXPECT_EQ(enc.Encode(9.0), -1.0);
    EXPECT_EQ(enc.GetNumberOfCategories(), 2);
    EXPECT_TRUE(enc.SetMissingInterval(90.0, 99.0));
    EXPECT_FALSE(enc.SetMissingInterval(0.0, 1.0));
    EXPECT_TRUE(enc.IsMissing(95.0));
    EXPECT_EQ(enc.Encode(95.0), -1.0);
    // A category learned before its value became missing keeps its code but no longer
    // encodes.
    EXPECT_TRUE(enc.AddDiscreteUserMissing(2.0, ""));
    EXPECT_EQ(enc.EncodeConst(2.0), -1.0);
    EXPECT_EQ(enc.DecodeNum(1), 2.0);
    double low = 0.0;
    double high = 0.0;
    EXPECT_TRUE(enc.GetMissingInterval(low, high));
    EXPECT_EQ(high, 99.0);
    EXPECT_EQ(*enc.GetDiscreteMissValues(), (std::vector<double>{9.0, 2.0}));
    EXPECT_EQ(enc.GetDiscreteMissValuesStr(), nullptr);
    EXPECT_FALSE(enc.AddDiscreteUserMissing(std::string("9"), ""));
}

TEST(AkCatNumEncoder, NaNIsOneCategoryAndLeavesTheOthersAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ax::AkCatNumEncoder enc(std::vector<double>{1.0, nan, 2.0, nan, 1.0, 3.0});
    EXPECT_EQ(enc.GetNumberOfCategories(), 4);
    EXPECT_EQ(enc.EncodeConst(1.0), 0.0);
    EXPECT_EQ(enc.EncodeConst(nan), 1.0);
    EXPECT_EQ(enc.EncodeConst(2.0), 2.0);
    EXPECT_EQ(enc.EncodeConst(3.0), 3.0);
    EXPECT_EQ(enc.EncodeConst(4.0), -1.0);
}

TEST(AkCatNumEncoder, TextsDoNotApply) {
    ax::AkCatNumEncoder enc(std::vector<double>{1});
    EXPECT_EQ(enc.Encode(std::string("1")), -1.0);
    EXPECT_EQ(enc.EncodeConst(std::string("1")), -1.0);
    EXPECT_TRUE(enc.IsMissing(std::string("1")));
}

TEST(AkCatNumEncoder, ValueLabels) {
    ax::AkCatNumEncoder enc(std::vector<double>{5, 6, 7});
    EXPECT_TRUE(enc.GetValueLabels()->empty());
    enc.SetValueLabel(1, "x");
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
    enc.SetValueLabel(5, "y");
    enc.SetValueLabel(-1, "y");
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
    enc.SetValueLabels({"only one"});
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"only one"}));
    enc.SetValueLabel(2, "z");
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"only one", "", "z"}));
}

TEST(AkCatNumEncoder, KnownValuesEncodeWithoutAllocating) {
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) values.push_back(i * 1.5);
    ax::AkCatNumEncoder enc(values);
    enc.AddDiscreteUserMissing(-1.0, "");
    double sum = 0.0;
    alloctest::CountAllocations count;
    for (int i = 0; i < 1000; ++i) {
        const double known = (i % 50) * 1.5;
        const double any = (i % 60) * 1.5 - 2.5;
        sum += enc.Encode(known) + enc.EncodeConst(any) + (enc.IsMissing(any) ? 1.0 : 0.0);
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_NE(sum, 0.0);
}

TEST(AkCatNumEncoder, SaveXMLRoundTrip) {
    ax::AkCatNumEncoder enc(std::vector<double>{3.5, 0.1, 1.0 / 3.0, -7.0, 1e-300});
    enc.SetValueLabels({"three and a half", "a&b", "", "  "});
    enc.AddDiscreteUserMissing(99.0, "dk");
    enc.SetMissingInterval(-1e9, -1e8);
    // The fresh encoder holds what the read replaces, among it a missing value that is a
    // saved category.
    ax::AkCatNumEncoder fresh(std::vector<double>{42.0, 43.0});
    fresh.AddDiscreteUserMissing(0.1, "");
    fresh.SetValueLabels({"old"});
    const std::string doc = savexmltest::ExpectRoundTrip(enc, fresh);
    EXPECT_EQ(fresh.GetNumberOfCategories(), 5);
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(fresh.DecodeNum(code), enc.DecodeNum(code));
        EXPECT_EQ(fresh.EncodeConst(enc.DecodeNum(code)), code);
    }
    EXPECT_EQ(fresh.EncodeConst(42.0), -1.0);
    EXPECT_EQ(*fresh.GetValueLabels(), *enc.GetValueLabels());
    EXPECT_EQ(*fresh.GetDiscreteMissValues(), std::vector<double>{99.0});
    EXPECT_EQ(*fresh.GetMissValueLabels(), std::vector<std::string>{"dk"});
    EXPECT_TRUE(fresh.IsMissing(-5e8));
    // A learned value continues the codes.
    EXPECT_EQ(fresh.Encode(8.0), 5.0);
    EXPECT_EQ(savexmltest::Lines(doc)[5], "\t<Double value=\"3.5\"/>");
    EXPECT_EQ(savexmltest::Lines(doc)[7], "\t<Double value=\"0.3333333333333333\"/>");
}

TEST(AkCatNumEncoder, BadDocumentsThrow) {
    ax::AkCatNumEncoder enc(std::vector<double>{3.5, 0.1});
    enc.SetValueLabels({"a", "b"});
    enc.AddDiscreteUserMissing(99.0, "dk");
    const std::string doc =
        savexmltest::SaveDocument([&](std::ostream& out) { enc.WriteObjectXML(out, 0); });
    // Lines: 3 start, 4 n, 5-6 values, 7 k, 8-9 labels, 10 flag, 11 m, 12 value, 13 label,
    // 14 end.
    ASSERT_EQ(savexmltest::Lines(doc)[14], "</Obj>");
    std::vector<std::string> bad = savexmltest::Truncations(doc);
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"-1\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"1099511627776\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<Double value=\"3.5\"/>"));    // repeated
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<Double value=\"Missing\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<Double value=\"0.1.2\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 7, "\t<Int value=\"-2\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 7, "\t<Int value=\"3\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 11, "\t<Int value=\"-1\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 11, "\t<Int value=\"2147483647\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 14, "<Obj name=\"AkCatNumEncoder\">"));
    for (const std::string& d : bad) {
        ax::AkCatNumEncoder target(2);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, "Failure reading AkCatNumEncoder!\n");
    }
}

TEST(AkCatNumEncoder, Display) {
    ax::AkCatNumEncoder enc(std::vector<double>{3.5, 1.0});
    enc.SetValueLabels({"a", "b"});
    EXPECT_EQ(displaytest::Captured([&] { enc.Display(); }),
              "\tBNCatNumEncoder: "
              "\nLast code =  = 1"
              "\n\t\tNumeric values of categories: "
              "\nNumeric values of categories (size = 2)"
              "\n  3.5 1"
              "\n"
              "\nValue Labels: (size = 2)"
              "\n  \"a\" \"b\""
              "\nDiscrete user missing values (size = 0)"
              "\n");
}

}  // namespace ak_cat_num_encoder_test

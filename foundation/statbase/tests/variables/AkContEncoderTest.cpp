#include "statbase/variables/AkContEncoder.h"

#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ak_cont_encoder_test {

namespace ax = AkXML_820;

const double kMissing = AkCommon_820::AkMV::kMissing;

// An encoder with every part of the missing-value definition, texts that need escaping
// among the labels.
ax::AkContEncoder FullEncoder() {
    ax::AkContEncoder enc(0.0, 10.0, 5);
    enc.AddDiscreteUserMissing(-99.0, "no answer & \"refused\"");
    enc.AddDiscreteUserMissing(0.1, "  ");
    enc.SetMissingInterval(90.0, 1e300);
    return enc;
}

TEST(AkContEncoder, Construction) {
    ax::AkContEncoder plain;
    EXPECT_EQ(plain.GetEncoderType(), ax::IAkEncoder::ContEncoderType);
    EXPECT_EQ(plain.GetNumberOfCategories(), 1);
    EXPECT_EQ(plain.GetBinningEncoder(), nullptr);

    ax::AkContEncoder width(0.0, 10.0, 5);
    EXPECT_EQ(width.GetNumberOfCategories(), 5);
    ASSERT_NE(width.GetBinningEncoder(), nullptr);
    EXPECT_EQ(width.GetBinningEncoder()->GetBinningCutpoints(), (std::vector<double>{2, 4, 6, 8}));

    ax::AkContEncoder cuts(std::vector<double>{1.5, 7.0});
    EXPECT_EQ(cuts.GetNumberOfCategories(), 3);
    ASSERT_NE(cuts.GetBinningEncoder(), nullptr);
    // The binning encoder's count wins over the stored one once it changes.
    cuts.GetBinningEncoder()->SetBinningCutpoints({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(cuts.GetNumberOfCategories(), 5);
}

TEST(AkContEncoder, PassesValuesAndTestsMissing) {
    ax::AkContEncoder enc(0.0, 10.0, 5);
    EXPECT_EQ(enc.Encode(3.7), 3.7);  // no binning
    EXPECT_EQ(enc.EncodeConst(-12.0), -12.0);
    EXPECT_EQ(enc.Encode(kMissing), kMissing);
    EXPECT_TRUE(enc.AddDiscreteUserMissing(9.0, "nine"));
    EXPECT_TRUE(enc.AddDiscreteUserMissing(9.0, "again"));  // duplicates allowed
    EXPECT_EQ(enc.Encode(9.0), kMissing);
    EXPECT_EQ(enc.GetDiscreteMissValues()->size(), 2u);
    EXPECT_EQ(*enc.GetMissValueLabels(), (std::vector<std::string>{"nine", "again"}));

    double low = 5.0;
    double high = 6.0;
    EXPECT_FALSE(enc.GetMissingInterval(low, high));
    EXPECT_EQ(low, 5.0);
    EXPECT_FALSE(enc.SetMissingInterval(2.0, 1.0));
    EXPECT_FALSE(enc.SetMissingInterval(1.0, 1.0));
    EXPECT_FALSE(enc.SetMissingInterval(std::nan(""), 2.0));
    EXPECT_TRUE(enc.SetMissingInterval(1.0, 2.0));
    EXPECT_FALSE(enc.SetMissingInterval(3.0, 4.0));
    EXPECT_TRUE(enc.GetMissingInterval(low, high));
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 2.0);
    EXPECT_TRUE(enc.IsMissing(1.0));
    EXPECT_TRUE(enc.IsMissing(2.0));
    EXPECT_TRUE(enc.IsMissing(1.5));
    EXPECT_FALSE(enc.IsMissing(2.0000001));
    EXPECT_FALSE(enc.IsMissing(std::nan("")));
    EXPECT_EQ(enc.Encode(2.0000001), 2.0000001);
}

TEST(AkContEncoder, TextsAndLabelsDoNotApply) {
    ax::AkContEncoder enc;
    EXPECT_EQ(enc.Encode(std::string("1")), kMissing);
    EXPECT_EQ(enc.EncodeConst(std::string("1")), kMissing);
    EXPECT_TRUE(enc.IsMissing(std::string("1")));
    EXPECT_EQ(enc.Decode(0), "");
    EXPECT_EQ(enc.DecodeNum(0), kMissing);
    enc.SetValueLabels({"a"});
    enc.SetValueLabel(0, "b");
    EXPECT_EQ(enc.GetValueLabels(), nullptr);
    EXPECT_FALSE(enc.AddDiscreteUserMissing(std::string("x"), "y"));
    EXPECT_EQ(enc.GetDiscreteMissValuesStr(), nullptr);
    EXPECT_TRUE(enc.GetDiscreteMissValues()->empty());
}

TEST(AkContEncoder, CopiesAreDeep) {
    ax::AkContEncoder enc = FullEncoder();
    ax::AkContEncoder copy(enc);
    std::unique_ptr<ax::IAkEncoder> clone(enc.Clone());
    ax::AkContEncoder assigned;
    assigned = enc;
    enc.GetBinningEncoder()->SetBinningCutpoints({1.0});
    enc.AddDiscreteUserMissing(7.0, "");
    const std::vector<const ax::IAkEncoder*> copies = {&copy, clone.get(), &assigned};
    for (const ax::IAkEncoder* e : copies) {
        EXPECT_EQ(e->GetNumberOfCategories(), 5);
        EXPECT_EQ(e->GetDiscreteMissValues()->size(), 2u);
        EXPECT_TRUE(e->IsMissing(95.0));
        EXPECT_FALSE(e->IsMissing(7.0));
    }
    EXPECT_NE(copy.GetBinningEncoder(), enc.GetBinningEncoder());
    ax::AkContEncoder none;
    assigned = none;
    EXPECT_EQ(assigned.GetBinningEncoder(), nullptr);
    EXPECT_EQ(assigned.GetNumberOfCategories(), 1);
    EXPECT_TRUE(assigned.GetDiscreteMissValues()->empty());
}

TEST(AkContEncoder, EncodingAllocatesNothing) {
    ax::AkContEncoder enc = FullEncoder();
    double sum = 0.0;
    alloctest::CountAllocations count;
    for (int i = 0; i < 1000; ++i) {
        const double x = i * 0.37 - 50.0;
        sum += enc.Encode(x) + enc.EncodeConst(x) + (enc.IsMissing(x) ? 1.0 : 0.0);
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_NE(sum, 0.0);
}

TEST(AkContEncoder, SaveXMLLayout) {
    ax::AkContEncoder enc = FullEncoder();
    std::ostringstream out;
    EXPECT_EQ(enc.WriteObjectXML(out, 1), 11);
    EXPECT_EQ(out.str(),
              "\n\t<Obj name=\"AkContEncoder\">"
              "\n\t\t<Int value=\"5\"/>"
              "\n\t\t<Int value=\"1\"/>"
              "\n\t\t<Double value=\"90\"/>"
              "\n\t\t<Double value=\"1e+300\"/>"
              "\n\t\t<Int value=\"2\"/>"
              "\n\t\t<Double value=\"-99\"/>"
              "\n\t\t<Double value=\"0.1\"/>"
              "\n\t\t<String value=\"no answer &amp; &quot;refused&quot;\"/>"
              "\n\t\t<String value=\"&#32;&#32;\"/>"
              "\n\t</Obj>");
    std::ostringstream plain;
    EXPECT_EQ(ax::AkContEncoder().WriteObjectXML(plain, 0), 5);
}

TEST(AkContEncoder, SaveXMLRoundTrip) {
    ax::AkContEncoder enc = FullEncoder();
    ax::AkContEncoder fresh;
    // What a read replaces.
    fresh.AddDiscreteUserMissing(1.0, "old");
    fresh.SetMissingInterval(-5.0, -4.0);
    savexmltest::ExpectRoundTrip(enc, fresh);
    EXPECT_EQ(fresh.GetNumberOfCategories(), 5);
    EXPECT_EQ(fresh.GetBinningEncoder(), nullptr);  // not saved
    EXPECT_EQ(*fresh.GetDiscreteMissValues(), *enc.GetDiscreteMissValues());
    EXPECT_EQ(*fresh.GetMissValueLabels(), *enc.GetMissValueLabels());
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(fresh.GetMissingInterval(low, high));
    EXPECT_EQ(low, 90.0);
    EXPECT_EQ(high, 1e300);
    EXPECT_FALSE(fresh.IsMissing(1.0));
    EXPECT_FALSE(fresh.IsMissing(-4.5));

    // A read into an encoder that owns a binning encoder keeps it.
    ax::AkContEncoder binned(std::vector<double>{3.0});
    const std::string plain = savexmltest::SaveDocument(
        [](std::ostream& out) { ax::AkContEncoder().WriteObjectXML(out, 0); });
    savexmltest::LoadDocument(plain, [&](std::ifstream& in) { return binned.ReadObjectXML(in); });
    ASSERT_NE(binned.GetBinningEncoder(), nullptr);
    EXPECT_EQ(binned.GetNumberOfCategories(), 2);
}

TEST(AkContEncoder, BadDocumentsThrow) {
    const std::string doc = savexmltest::SaveDocument(
        [](std::ostream& out) { FullEncoder().WriteObjectXML(out, 0); });
    std::vector<std::string> bad = savexmltest::Truncations(doc);
    // Line 3 is the object start; 4 the count, 5 the flag, 6 and 7 the limits, 8 m, 9 and 10
    // the values, 11 and 12 the labels, 13 the end line.
    bad.push_back(savexmltest::WithLine(doc, 3, "<Obj name=\"AkRoundEncoder\">"));
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"five\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 5, "\t<Int value=\"2\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<Double value=\"ninety\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 8, "\t<Int value=\"-1\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 8, "\t<Int value=\"1099511627776\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 8, "\t<Int value=\"2147483647\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 8, "\t<Int value=\"3\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 9, "\t<String value=\"-99\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 13, "\t<Obj>"));
    for (const std::string& d : bad) {
        ax::AkContEncoder fresh;
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return fresh.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, "Failure reading AkContEncoder!\n");
    }
}

TEST(AkContEncoder, Display) {
    EXPECT_EQ(displaytest::Captured([] { FullEncoder().Display(); }),
              "\n\tAkContEncoder: "
              "\nnumber of bins = 5"
              "\nDiscrete user missing values (size = 2)"
              "\n  -99 0.1"
              "\n\t\tMissing Value Labels: (size = 2)"
              "\n  \"no answer & \"refused\"\" \"  \""
              // the interval's title continues the line
              "\t\tUser-missing interval for this encoder: "
              "\n"
              "\n\t\t[  = 90"
              "\n,  = 1e+300 ]"
              "\n"
              "\n");
}

}  // namespace ak_cont_encoder_test

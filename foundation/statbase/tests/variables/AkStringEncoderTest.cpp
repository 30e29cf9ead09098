/*
 * Checks an encoder that gives each distinct text a code from 0 upwards in order of first
 * appearance, and -1 to missing or unknown input. Encode learns an unseen text as a new category
 * while EncodeConst leaves the encoder unchanged, and many expectations rest on that difference.
 * The tests also cover texts declared missing, labels kept beside the categories, and copies that
 * must not depend on their source. The last ones save, restore, damage and print an encoder.
 */
#include "statbase/variables/AkStringEncoder.h"

#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "DisplayCapture.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ak_string_encoder_test {

namespace ax = AkXML_820;

const double kMissing = AkCommon_820::AkMV::kMissing;

// Codes run without gaps from 0 to the count minus one, so walking them gives the categories in
// code order. The count is needed as the bound because Decode answers an empty text both for a
// code out of range and for an empty category.
std::vector<std::string> Decoded(const ax::IAkEncoder& enc) {
    std::vector<std::string> texts;
    for (int code = 0; code < enc.GetNumberOfCategories(); ++code) {
        texts.push_back(enc.Decode(code));
    }
    return texts;
}

TEST(AkStringEncoder, CodesInOrderOfFirstAppearance) {
    // The second "b" finds its code already given, so three texts make two categories: b = 0 and a
    // = 1.
    ax::AkStringEncoder enc(std::vector<std::string>{"b", "a", "b"});
    EXPECT_EQ(enc.GetEncoderType(), ax::IAkEncoder::StringEncoderType);
    EXPECT_EQ(enc.GetNumberOfCategories(), 2);
    EXPECT_EQ(enc.EncodeConst(std::string("b")), 0.0);
    EXPECT_EQ(enc.EncodeConst(std::string("a")), 1.0);
    EXPECT_EQ(enc.Decode(1), "a");
    EXPECT_EQ(enc.Decode(2), "");
    EXPECT_EQ(enc.Decode(-1), "");
    // A number is never a category here, so even the learning Encode answers -1 and adds nothing.
    EXPECT_EQ(enc.Encode(1.5), -1.0);
    EXPECT_EQ(enc.EncodeConst(1.5), -1.0);
    EXPECT_TRUE(enc.IsMissing(1.5));
    EXPECT_EQ(enc.DecodeNum(0), kMissing);

    // EncodeConst must leave the count at 2 for the unseen "c". Encode then adds it under the next
    // free code, which is the old count, 2.
    EXPECT_EQ(enc.EncodeConst(std::string("c")), -1.0);
    EXPECT_EQ(enc.GetNumberOfCategories(), 2);
    EXPECT_EQ(enc.Encode(std::string("c")), 2.0);
    EXPECT_EQ(enc.Encode(std::string("")), 3.0);  // the empty text is a category like any
    EXPECT_EQ(Decoded(enc), (std::vector<std::string>{"b", "a", "c", ""}));
}

TEST(AkStringEncoder, MissingTexts) {
    ax::AkStringEncoder enc(std::vector<std::string>{"yes", "no"});
    EXPECT_TRUE(enc.AddDiscreteUserMissing(std::string("NA"), "not available"));
    // Numeric missing values and intervals have no meaning for texts and are refused with false.
    EXPECT_FALSE(enc.AddDiscreteUserMissing(9.0, ""));
    EXPECT_FALSE(enc.SetMissingInterval(0.0, 1.0));
    double low = 1.0;
    double high = 2.0;
    EXPECT_FALSE(enc.GetMissingInterval(low, high));
    EXPECT_TRUE(enc.IsMissing(std::string("NA")));
    EXPECT_FALSE(enc.IsMissing(std::string("na")));
    // The check for missing comes before the learning, so "NA" does not become a third category.
    EXPECT_EQ(enc.Encode(std::string("NA")), -1.0);
    EXPECT_EQ(enc.GetNumberOfCategories(), 2);
    // Declaring an existing category missing does not remove it: "no" now encodes to -1, yet code
    // 1 still decodes to it, so the codes of other categories do not shift.
    enc.AddDiscreteUserMissing(std::string("no"), "");
    EXPECT_EQ(enc.EncodeConst(std::string("no")), -1.0);
    EXPECT_EQ(enc.Decode(1), "no");
    EXPECT_EQ(*enc.GetDiscreteMissValuesStr(), (std::vector<std::string>{"NA", "no"}));
    EXPECT_EQ(*enc.GetMissValueLabels(), (std::vector<std::string>{"not available", ""}));
    // The numeric list is a null pointer here, not an empty list, so callers must test it before
    // use.
    EXPECT_EQ(enc.GetDiscreteMissValues(), nullptr);
}

TEST(AkStringEncoder, CopiesOwnTheirLinks) {
    auto source = std::make_unique<ax::AkStringEncoder>(std::vector<std::string>{"x", "y", "z"});
    source->SetValueLabel(0, "ex");
    ax::AkStringEncoder copy(*source);
    std::unique_ptr<ax::IAkEncoder> clone(source->Clone());
    // The old categories must be gone after the assignment; the loop below checks that "old"
    // encodes to -1.
    ax::AkStringEncoder assigned(std::vector<std::string>{"old", "older"});
    assigned = *source;
    ax::AkStringEncoder& self = assigned;
    // Assigning an encoder to itself must keep its categories; clearing the target before copying
    // would lose them.
    assigned = self;
    source.reset();  // a link into the source would now dangle
    for (const ax::IAkEncoder* e :
         std::vector<const ax::IAkEncoder*>{&copy, clone.get(), &assigned}) {
        EXPECT_EQ(Decoded(*e), (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(e->EncodeConst(std::string("old")), -1.0);
        EXPECT_EQ(e->GetValueLabels()->at(0), "ex");
    }
    // Copies learn on their own.
    EXPECT_EQ(copy.Encode(std::string("w")), 3.0);
    // The copy has just learned "w" as code 3, and the assigned encoder must still have its own
    // three categories.
    EXPECT_EQ(assigned.GetNumberOfCategories(), 3);
}

TEST(AkStringEncoder, ValueLabels) {
    ax::AkStringEncoder enc(std::vector<std::string>{"a", "b", "c"});
    // Setting one label stretches the list to one entry per category, with empty texts for the
    // others. Index 5 has no category and is ignored.
    enc.SetValueLabel(1, "x");
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
    enc.SetValueLabel(5, "y");
    EXPECT_EQ(*enc.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
    enc.SetValueLabels({});
    EXPECT_TRUE(enc.GetValueLabels()->empty());
}

TEST(AkStringEncoder, KnownTextsEncodeWithoutAllocating) {
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back("category number " + std::to_string(i));
    ax::AkStringEncoder enc(texts);
    enc.AddDiscreteUserMissing(std::string("missing text of some length"), "");
    texts.push_back("never seen before, long enough to need the heap");
    // The counter starts below, once the texts, the encoder and the missing text exist, so only
    // the lookups are measured.
    double sum = 0.0;
    alloctest::CountAllocations count;
    for (int i = 0; i < 1000; ++i) {
        // The index stays below 40, so Encode meets only known texts here. The unseen last text
        // goes to EncodeConst alone, because Encode would add it and have to store it.
        const std::string& t = texts[static_cast<std::size_t>(i % 40)];
        sum += enc.Encode(t) + enc.EncodeConst(t) + (enc.IsMissing(t) ? 1.0 : 0.0);
        sum += enc.EncodeConst(texts.back());
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_NE(sum, 0.0);
}

TEST(AkStringEncoder, SaveXMLRoundTrip) {
    ax::AkStringEncoder enc(std::vector<std::string>{"a&\"b  c", "", " lead", "tab\there",
                                                     "line\nbreak", "x"});
    // Two labels for six categories: a label list shorter than the category list must come back at
    // the same length.
    enc.SetValueLabels({"first", "<empty>"});
    enc.AddDiscreteUserMissing(std::string("NA"), "not available");
    enc.AddDiscreteUserMissing(std::string("x"), "");  // also a category
    // The fresh encoder treats a saved category as missing: the read must not lose it.
    ax::AkStringEncoder fresh(std::vector<std::string>{"zz"});
    fresh.AddDiscreteUserMissing(std::string("a&\"b  c"), "");
    const std::string doc = savexmltest::ExpectRoundTrip(enc, fresh);
    EXPECT_EQ(Decoded(fresh), Decoded(enc));
    EXPECT_EQ(fresh.EncodeConst(std::string("a&\"b  c")), 0.0);
    EXPECT_EQ(fresh.EncodeConst(std::string("zz")), -1.0);
    // "x" was saved both as a category and as a missing text, and being missing wins after the
    // read as well.
    EXPECT_EQ(fresh.EncodeConst(std::string("x")), -1.0);
    EXPECT_EQ(*fresh.GetValueLabels(), *enc.GetValueLabels());
    EXPECT_EQ(*fresh.GetDiscreteMissValuesStr(), *enc.GetDiscreteMissValuesStr());
    EXPECT_EQ(*fresh.GetMissValueLabels(), *enc.GetMissValueLabels());
    // Codes 0 to 5 are taken by the six restored categories, so the next text learned gets 6.
    EXPECT_EQ(fresh.Encode(std::string("new")), 6.0);
    EXPECT_EQ(savexmltest::Lines(doc)[5], "\t<String value=\"a&amp;&quot;b &#32;c\"/>");
}

TEST(AkStringEncoder, BadDocumentsThrow) {
    ax::AkStringEncoder enc(std::vector<std::string>{"p", "q"});
    enc.SetValueLabels({"P"});
    enc.AddDiscreteUserMissing(std::string("NA"), "dk");
    const std::string doc =
        savexmltest::SaveDocument([&](std::ostream& out) { enc.WriteObjectXML(out, 0); });
    // Lines: 3 start, 4 n, 5-6 texts, 7 k, 8 label, 9 m, 10 text, 11 label, 12 end.
    ASSERT_EQ(savexmltest::Lines(doc)[12], "</Obj>");
    // The edits below each break one rule: the object's name, a count that is negative or too
    // large for a 32-bit int (1099511627776 is 2^40), distinct category texts, or the type of a
    // line.
    std::vector<std::string> bad = savexmltest::Truncations(doc);
    bad.push_back(savexmltest::WithLine(doc, 3, "<Obj name=\"AkCatNumEncoder\">"));
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"-1\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 4, "\t<Int value=\"1099511627776\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 6, "\t<String value=\"p\"/>"));  // repeated
    bad.push_back(savexmltest::WithLine(doc, 7, "\t<Int value=\"-5\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 9, "\t<Int value=\"-1\"/>"));
    // Only one missing text is stored, so a count of 2 asks for more than the document holds.
    bad.push_back(savexmltest::WithLine(doc, 9, "\t<Int value=\"2\"/>"));
    bad.push_back(savexmltest::WithLine(doc, 10, "\t<Double value=\"1\"/>"));
    for (const std::string& d : bad) {
        ax::AkStringEncoder target(2);
        std::string message;
        EXPECT_TRUE(savexmltest::ThrowsIOException(
            d, [&](std::ifstream& in) { return target.ReadObjectXML(in); }, &message))
            << d;
        EXPECT_EQ(message, "Failure reading AkStringEncoder!\n");
    }
}

TEST(AkStringEncoder, Display) {
    // The "Last code" printed is the count minus one, here 2 - 1 = 1. The missing text is listed
    // apart and takes no code.
    ax::AkStringEncoder enc(std::vector<std::string>{"b", "a"});
    enc.AddDiscreteUserMissing(std::string("NA"), "dk");
    EXPECT_EQ(displaytest::Captured([&] { enc.Display(); }),
              "\tBNStringEncoder object:"
              "\nLast code = 1"
              "\n\t\t = 0\t\tb"
              "\n\t\t = 1\t\ta"
              "\nValue Labels: (size = 0)"
              "\t\tMissing Values and their Labels: "
              "\n"
              "\n = NA"
              "\n\t = dk"
              "\n");
}

}  // namespace ak_string_encoder_test

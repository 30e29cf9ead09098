/*
 * Checks how raw field values become the numbers and codes a network works with, and how they are
 * turned back. Linear encoders scale continuous values, while category encoders hand out codes in
 * the order values first appear; both consult an optional definition of user-missing values before
 * they encode. The sample encoders built here feed the round trips in binary and XML form, the
 * damaged documents and the display checks. Definitions are allocated with new and passed to an
 * encoder, which holds them from then on, so the tests do not delete them.
 */
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNContVar.h"
#include "neuralfit/variables/NNLinearEncoder.h"
#include "neuralfit/variables/NNNumericUserMissing.h"
#include "neuralfit/variables/NNStringEncoder.h"
#include "neuralfit/variables/NNStringUserMissing.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/ExportFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

namespace nn_encoder_test {

using namespace AkNeural_820;
using namespace AkNNCommon_820;
using AkCommon_820::AkMV;

// The tests compare results with this marker by equality, which works because it is an ordinary
// number; a NaN would not even equal itself.
constexpr double kMissing = AkMV::kMissing;

// Fixes the name and the storage so that the cases differ only in the figures behind slope and
// intercept. The fourth argument is a variance, not a deviation: 4 means a standard deviation of
// 2.
NNContVar Field(double min, double max, double mean, double variance, INNVariable::VariableRole role, double correction) {
    return NNContVar("x", "", min, max, mean, variance, role, INNVariable::RealStorage, correction);
}

TEST(NNLinearEncoder, StandardizationsTable) {
    // Field min 0, max 10, mean 4, variance 4 as an input; min 1, max 7 as an output with
    // correction 1 (range 0 to 8) and as an input (range 1 to 7). Slopes and intercepts by hand.
    struct Case {
        NNContVar field;
        Standardization stand;
        double x;
        double y;
    };
    // For x = 5 the z-score is (5 - 4) / 2 = 0.5, the range form 5 / 10 = 0.5 and the symmetric
    // form 2 * 0.5 - 1 = 0.
    const NNContVar in = Field(0, 10, 4, 4, INNVariable::InputRole, 0);
    // As an output the corrected range is 8 wide, so 4 gives 4 / 8 = 0.5 and, in the symmetric
    // form, 0. The z-score uses mean and variance only and ignores the correction: (5 - 4) / 1 =
    // 1.
    const NNContVar out = Field(1, 7, 4, 1, INNVariable::OutputRole, 1);
    const NNContVar outAsInput = Field(1, 7, 4, 1, INNVariable::InputRole, 1);
    const Case cases[] = {
        {in, StandNone, 5, 5},        {in, StandZScore, 5, 0.5},   {in, StandRange, 5, 0.5},
        {in, StandRange, 10, 1},      {in, StandSymRange, 0, -1},  {in, StandSymRange, 5, 0},
        {in, StandSymRange, 10, 1},   {out, StandRange, 0, 0},     {out, StandRange, 4, 0.5},
        {out, StandRange, 8, 1},      {out, StandSymRange, 0, -1}, {out, StandSymRange, 4, 0},
        {out, StandSymRange, 8, 1},   {out, StandZScore, 4, 0},    {out, StandZScore, 5, 1},
        {outAsInput, StandRange, 1, 0}, {outAsInput, StandRange, 7, 1},
    };
    for (const Case& c : cases) {
        const NNLinearEncoder e(c.stand, c.field);
        EXPECT_DOUBLE_EQ(e.Normalize(c.x), c.y) << c.stand << " " << c.x;
        // The way back must undo the way there for each standardization, up to the few units of
        // rounding that EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(e.Unnormalize(e.Normalize(c.x)), c.x);
    }
    const NNLinearEncoder z(StandZScore, in);
    // The slope is 1 / 2 and the intercept -4 / 2, so 5 becomes 2.5 - 2 = 0.5, as in the table.
    EXPECT_EQ(z.GetSlope(), 0.5);
    EXPECT_EQ(z.GetIntercept(), -2.0);
    // The line is given as two points, each as x then y: (0, 0) and (8, 1).
    EXPECT_EQ(NNLinearEncoder(StandRange, out).GetLinearNormData(), (std::vector<double>{0, 0, 8, 1}));
    const std::vector<double> norm = NNLinearEncoder(StandRange, outAsInput).GetLinearNormData();
    ASSERT_EQ(norm.size(), 4u);
    // The x values are the field's ends and compare exactly. The y values are computed with a
    // slope of 1/6, which has no exact binary form, so they are compared with a tolerance.
    EXPECT_EQ(norm[0], 1.0);
    EXPECT_DOUBLE_EQ(norm[1], 0.0);
    EXPECT_EQ(norm[2], 7.0);
    EXPECT_DOUBLE_EQ(norm[3], 1.0);
    // The two-point form: the line through (2, -1) and (6, 1).
    const NNLinearEncoder line(2, -1, 6, 1);
    // The slope is (1 - -1) / (6 - 2) = 0.5 and the intercept -2, which puts 4 halfway between the
    // two points, at 0.
    EXPECT_EQ(line.Normalize(4), 0.0);
    EXPECT_EQ(line.GetSlope(), 0.5);
}

TEST(NNLinearEncoder, MissingValuesEncodeToMissing) {
    // Built from a minimum and a maximum alone, the encoder has slope 1 and intercept 0 and passes
    // values through unchanged. The two limits do not clip: -5.5 comes back as it is.
    NNLinearEncoder e(0, 10);
    NNNumericUserMissing* definition = new NNNumericUserMissing();
    definition->AddValue(99, "unknown");
    definition->SetInterval(NNNumericInterval(-5, -1));
    ASSERT_TRUE(e.SetUserMissingInfo(definition));
    // Three sources of missing values are covered: the system marker, the single value 99 and the
    // interval, whose ends -5 and -1 belong to it.
    for (double x : {kMissing, 99.0, -5.0, -3.0, -1.0}) EXPECT_EQ(e.Normalize(x), kMissing) << x;
    EXPECT_EQ(e.Normalize(-0.5), -0.5);
    EXPECT_EQ(e.Normalize(-5.5), -5.5);
    // Unnormalize does not test for missing values.
    EXPECT_NE(NNLinearEncoder(StandRange, Field(0, 10, 4, 4, INNVariable::InputRole, 0)).Unnormalize(kMissing), kMissing);
}

TEST(NNCategoryEncoders, CodesByFirstAppearance) {
    NNCatNumEncoder num(std::vector<double>{});
    std::vector<int> codes;
    // Encode adds a value it has not met: 7 gets 0, 3 gets 1, the second 7 finds 0 again and 9
    // gets 2.
    for (double v : {7.0, 3.0, 7.0, 9.0}) codes.push_back(num.Encode(v));
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(num.Decode(1), 3.0);
    EXPECT_EQ(num.Decode(3), kMissing);
    EXPECT_EQ(num.Decode(-1), kMissing);
    // EncodeConst only looks up. The count of 3 on the next line shows that 4 was not added, and
    // the list further down shows the same for the missing value.
    EXPECT_EQ(num.EncodeConst(4.0), -1);
    EXPECT_EQ(num.GetNumberOfCategories(), 3);
    EXPECT_EQ(num.Encode(kMissing), -1);
    EXPECT_EQ(num.GetCateValues(), (std::vector<double>{7, 3, 9}));

    // A repeated text takes no code of its own: the second "b" is passed over, so the fourth entry
    // gets code 2, not 3.
    NNStringEncoder text(std::vector<std::string>{"b", "a", "b", ""});
    EXPECT_EQ(text.EncodeConst("b"), 0);
    EXPECT_EQ(text.EncodeConst("a"), 1);
    EXPECT_EQ(text.EncodeConst(""), 2);
    EXPECT_EQ(text.EncodeConst("c"), -1);
    EXPECT_EQ(text.Decode(5), "");
    EXPECT_EQ(text.Decode(1), "a");
    std::vector<std::string> values = {"first"};
    // The call appends to the vector it is given and keeps what is already there, so a caller who
    // wants only the categories must pass an empty one.
    text.GetCateValues(values);
    EXPECT_EQ(values, (std::vector<std::string>{"first", "b", "a", ""}));
    // A copy refers to its own texts.
    std::unique_ptr<INNEncoder> copy(text.Clone());
    // Replaces the texts of the original after cloning. A copy that pointed into the original's
    // storage would now decode wrongly or read freed memory.
    text = NNStringEncoder(std::vector<std::string>{"z"});
    EXPECT_EQ(static_cast<NNStringEncoder*>(copy.get())->Decode(1), "a");

    // Code 4 is beyond the three categories, so the label is dropped and the list keeps one entry
    // per category.
    num.SetValueLabel(4, "x");
    EXPECT_EQ(*num.GetValueLabels(), (std::vector<std::string>{"", "", ""}));
    num.SetValueLabel(1, "three");
    EXPECT_EQ((*num.GetValueLabels())[1], "three");
}

TEST(NNCategoryEncoders, UserMissingDefinitionsByDataType) {
    NNLinearEncoder linear(0, 1);
    NNCatNumEncoder num(2);
    NNStringEncoder text(2);
    // Lives on the stack and is offered only to numeric encoders, which must refuse it. An encoder
    // that took it over would hold an object it cannot delete.
    NNStringUserMissing strings;
    NNNumericUserMissing* numbers = new NNNumericUserMissing();
    numbers->AddValue(3, "");
    ASSERT_TRUE(num.SetUserMissingInfo(numbers));
    // A refused definition leaves the earlier one in place, as the pointer comparison below shows.
    EXPECT_FALSE(num.SetUserMissingInfo(&strings));
    EXPECT_EQ(num.GetUserMissingInfo(), numbers);
    EXPECT_FALSE(linear.SetUserMissingInfo(&strings));
    // A user-missing value does not become a category, so 4 is the first to be stored and gets
    // code 0. Once the definition is removed, 3 is an ordinary value and gets the next code, 1.
    EXPECT_EQ(num.Encode(3), -1);
    EXPECT_EQ(num.Encode(4), 0);
    EXPECT_TRUE(num.SetUserMissingInfo(nullptr));
    EXPECT_EQ(num.GetUserMissingInfo(), nullptr);
    EXPECT_EQ(num.Encode(3), 1);
    NNStringUserMissing* texts = new NNStringUserMissing();
    texts->AddValue("?", "no answer");
    ASSERT_TRUE(text.SetUserMissingInfo(texts));
    // Encode would give a new text the next free code, so -1 shows the definition at work.
    // EncodeConst answers -1 for an unknown text as well.
    EXPECT_EQ(text.Encode("?"), -1);
    EXPECT_EQ(text.EncodeConst("?"), -1);
}

TEST(NNUserMissing, IntervalsMembershipAndDisplay) {
    // The missing marker as an end means that the interval has no bound on that side. A finite end
    // belongs to the interval, so 5 is inside and 5.0000001 is not.
    const NNNumericInterval open(kMissing, 5);
    for (double x : {-1e300, 0.0, 5.0}) EXPECT_TRUE(open.Contains(x)) << x;
    EXPECT_FALSE(open.Contains(5.0000001));
    EXPECT_EQ(open.GetLeftEnd(), kMissing);
    std::ostringstream text;
    open.Display(text);
    NNNumericInterval(1, kMissing).Display(text);
    EXPECT_EQ(text.str(), "NNNumericInterval: ( -infinity, 5 ]\nNNNumericInterval: [ 1, infinity )\n");
    // A default interval is empty, which differs from one without bounds: it contains no value.
    const NNNumericInterval empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.Contains(0.0));
    EXPECT_FALSE(empty.Contains(-0.5));
    NNNumericInterval changed(0, 1);
    // A left end of 2 would lie beyond the right end of 1, so the change is refused. The missing
    // marker is accepted as a right end and opens the interval upwards.
    EXPECT_FALSE(changed.SetLeftEnd(2));
    EXPECT_TRUE(changed.SetRightEnd(kMissing));
    EXPECT_TRUE(changed.Contains(1e300));

    NNNumericUserMissing a;
    NNNumericUserMissing b;
    a.AddValue(1, "one");
    // Equality compares the missing values and the interval but not the labels, so a and b are
    // equal until b gets an interval. Another data type or a null pointer compares as unequal.
    b.AddValue(1, "other label");
    NNStringUserMissing s;
    EXPECT_TRUE(a.IsEqualTo(&b));
    EXPECT_FALSE(a.IsEqualTo(&s));
    EXPECT_FALSE(a.IsEqualTo(nullptr));
    b.SetInterval(NNNumericInterval(2, 3));
    EXPECT_FALSE(a.IsEqualTo(&b));
}

// Joins the elements in their order and deletes each one, so the pointers in the vector must not
// be used after the call. The exporters can be passed directly because nothing else holds their
// elements.
std::string ElementsText(const std::vector<AkXML_820::XMLElement*>& elements) {
    std::string text;
    AkXML_820::ExportFormat format;
    for (AkXML_820::XMLElement* e : elements) {
        e->ToString(text, format);
        delete e;
    }
    // The writer begins every element with a line break.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

TEST(NNUserMissing, PmmlElements) {
    NNNumericUserMissing numbers;
    // The open left end writes no lower-range element. The range comes before the values, and the
    // values keep the order in which they were added.
    numbers.SetInterval(NNNumericInterval(kMissing, 5));
    // With an empty label the displayValue attribute is left out altogether, as the expected text
    // shows for 99 but not for -9.
    numbers.AddValue(99, "");
    numbers.AddValue(-9, "refused");
    const std::string text = ElementsText(numbers.ExportXML());
    const std::string extender = AkPMMLTags::XML_VAL_VORNCOM;
    EXPECT_EQ(text, "<Extension extender=\"" + extender + "\" name=\"invalidRangeUpper\" value=\"5\"/>"
                    "<Value value=\"99\" property=\"missing\"/>"
                    "<Value value=\"-9\" displayValue=\"refused\" property=\"missing\"/>");
    NNNumericUserMissing both;
    both.SetInterval(NNNumericInterval(1, 2));
    EXPECT_EQ(ElementsText(both.ExportXML()),
              "<Extension extender=\"" + extender + "\" name=\"invalidRangeLower\" value=\"1\"/>"
              "<Extension extender=\"" + extender + "\" name=\"invalidRangeUpper\" value=\"2\"/>");
    NNStringUserMissing strings;
    strings.AddValue("n/a", "");
    EXPECT_EQ(ElementsText(strings.ExportXML()), "<Value value=\"n/a\" property=\"missing\"/>");
}

// An encoder compared field by field after a round trip.
void ExpectSameCatNum(const NNCatNumEncoder& a, const NNCatNumEncoder& b) {
    EXPECT_EQ(a.GetCateValues(), b.GetCateValues());
    EXPECT_EQ(*a.GetValueLabels(), *b.GetValueLabels());
    // An ASSERT in a helper returns from the helper alone, and the calling test goes on. It is
    // needed here because the lines below would otherwise follow a null pointer when only one side
    // has a definition.
    ASSERT_EQ(a.GetUserMissingInfo() == nullptr, b.GetUserMissingInfo() == nullptr);
    if (a.GetUserMissingInfo() != nullptr) {
        EXPECT_TRUE(a.GetUserMissingInfo()->IsEqualTo(b.GetUserMissingInfo()));
        // The cast holds because a numeric encoder refuses string definitions. It gives access to
        // the labels, which IsEqualTo leaves out and which would otherwise go unchecked.
        const auto* ma = static_cast<const NNNumericUserMissing*>(a.GetUserMissingInfo());
        const auto* mb = static_cast<const NNNumericUserMissing*>(b.GetUserMissingInfo());
        EXPECT_EQ(ma->GetValueLabels(), mb->GetValueLabels());
    }
}

// Built to strain the writers: four categories but three labels, one of them empty, a negative
// fraction, a label with angle brackets and quotes that XML must escape, and an interval without a
// left end.
NNCatNumEncoder SampleCatNum() {
    NNCatNumEncoder e(std::vector<double>{7, 3, 9, -0.25});
    e.SetValueLabels({"seven", "", "nine"});
    NNNumericUserMissing* m = new NNNumericUserMissing();
    m->AddValue(99, "");
    m->AddValue(-1, "no <answer> \"given\"");
    m->SetInterval(NNNumericInterval(kMissing, -100));
    e.SetUserMissingInfo(m);
    return e;
}

NNStringEncoder SampleString() {
    // Four texts with codes 0 to 3 and labels for the first two only, so that a writer cannot
    // count on equal lengths.
    NNStringEncoder e(std::vector<std::string>{"b", "a", "", "c d"});
    e.SetValueLabels({"bee", "ay"});
    NNStringUserMissing* m = new NNStringUserMissing();
    m->AddValue("?", "unknown");
    e.SetUserMissingInfo(m);
    return e;
}

TEST(NNEncoderPersistence, BinaryAndSaveXMLRoundTrips) {
    const NNCatNumEncoder num = SampleCatNum();
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return num.WriteObject(out); }, &written);
    EXPECT_EQ(static_cast<std::size_t>(written), record.size());
    NNCatNumEncoder back(0);
    const nntest::BinaryReadResult r = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(r.bytes, written);
    EXPECT_TRUE(r.atEnd);
    ExpectSameCatNum(num, back);
    // Asks for a stored value after reading: the lookup has to work again, not just the list. A
    // value that was not found would be added as code 4.
    EXPECT_EQ(back.Encode(9), 2);

    NNCatNumEncoder fromXML(0);
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { num.WriteObjectXML(out, 0); });
    const nntest::XMLReadResult x = nntest::ReadDocument(document, [&](std::ifstream& in) { return fromXML.ReadObjectXML(in); });
    EXPECT_TRUE(x.atEnd);
    ExpectSameCatNum(num, fromXML);

    const NNStringEncoder text = SampleString();
    for (bool binary : {true, false}) {
        // Each pass needs a fresh target, or the second format could pass on what the first one
        // had read.
        NNStringEncoder copy(0);
        if (binary) {
            const std::string rec = nntest::BinaryRecord([&](std::fstream& out) { return text.WriteObject(out); });
            EXPECT_TRUE(nntest::ReadBinary(rec, [&](std::fstream& in) { return copy.ReadObject(in); }).atEnd);
        } else {
            const std::string doc = nntest::SaveDocument([&](std::ostream& out) { text.WriteObjectXML(out, 0); });
            EXPECT_TRUE(nntest::ReadDocument(doc, [&](std::ifstream& in) { return copy.ReadObjectXML(in); }).atEnd);
        }
        std::vector<std::string> a;
        std::vector<std::string> b;
        text.GetCateValues(a);
        copy.GetCateValues(b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(*text.GetValueLabels(), *copy.GetValueLabels());
        ASSERT_NE(copy.GetUserMissingInfo(), nullptr);
        EXPECT_TRUE(text.GetUserMissingInfo()->IsEqualTo(copy.GetUserMissingInfo()));
        // Comparing the definitions is not enough; the copy must use its own. Without it "?" would
        // become a new category with code 4.
        EXPECT_EQ(copy.Encode("?"), -1);
    }

    // As an output with correction 0.5 the range runs from 0.5 to 7.5, so the slope is 2 / 7. A
    // copy that lost the correction would show a different one.
    NNLinearEncoder linear(StandSymRange, Field(1, 7, 4, 1, INNVariable::OutputRole, 0.5));
    NNNumericUserMissing* m = new NNNumericUserMissing();
    m->SetInterval(NNNumericInterval(100, kMissing));
    linear.SetUserMissingInfo(m);
    for (bool binary : {true, false}) {
        NNLinearEncoder copy;
        if (binary) {
            int n = 0;
            const std::string rec = nntest::BinaryRecord([&](std::fstream& out) { return linear.WriteObject(out); }, &n);
            // The encoder takes 4 bytes of tag, four doubles and a flag, 40 in all. The definition
            // adds an 8-byte tag, a count and a flag, and its interval another 8-byte tag and two
            // doubles.
            EXPECT_EQ(n, 40 + 8 + 4 + 4 + 24);
            EXPECT_TRUE(nntest::ReadBinary(rec, [&](std::fstream& in) { return copy.ReadObject(in); }).atEnd);
        } else {
            const std::string doc = nntest::SaveDocument([&](std::ostream& out) { linear.WriteObjectXML(out, 0); });
            EXPECT_TRUE(nntest::ReadDocument(doc, [&](std::ifstream& in) { return copy.ReadObjectXML(in); }).atEnd);
        }
        EXPECT_EQ(copy.GetLinearNormData(), linear.GetLinearNormData());
        EXPECT_EQ(copy.GetSlope(), linear.GetSlope());
        ASSERT_NE(copy.GetUserMissingInfo(), nullptr);
        EXPECT_TRUE(linear.GetUserMissingInfo()->IsEqualTo(copy.GetUserMissingInfo()));
        // The value lies in the interval from 100 upwards, so the copy must still treat it as
        // missing instead of scaling it.
        EXPECT_EQ(copy.Normalize(1e6), kMissing);
    }
}

// Damaged records: each gives its reader's message and exception, without asking for the
// storage its counts announce (a huge allocation would stop the sanitized test).
TEST(NNEncoderPersistence, DamagedRecordsTable) {
    using nntest::Bytes;
    // The largest 32-bit count: at 8 bytes a value it would announce about 17 GB, so a reader that
    // reserved storage before checking would be caught.
    const std::int32_t kHuge = 0x7fffffff;
    struct Case {
        const char* what;
        std::string bytes;
        std::function<int(std::fstream&)> read;
        const char* message;
    };
    // One target per type serves all cases of that type, and the readers below hold it by
    // reference. A failed read must therefore leave the object fit for the next one.
    NNNumericUserMissing numbers;
    NNStringUserMissing strings;
    NNCatNumEncoder num(0);
    NNStringEncoder text(0);
    NNLinearEncoder linear;
    NNNumericInterval interval;
    auto readNumbers = [&](std::fstream& in) { return numbers.ReadObject(in); };
    auto readStrings = [&](std::fstream& in) { return strings.ReadObject(in); };
    auto readNum = [&](std::fstream& in) { return num.ReadObject(in); };
    auto readText = [&](std::fstream& in) { return text.ReadObject(in); };
    auto readLinear = [&](std::fstream& in) { return linear.ReadObject(in); };
    auto readInterval = [&](std::fstream& in) { return interval.ReadObject(in); };
    // The message names the innermost reader that failed: a bad definition inside a category
    // encoder reports the definition, a bad interval inside a linear encoder the interval. The
    // record cut inside its count gives its length as 2 because the literal contains a zero byte,
    // at which a plain conversion would stop.
    const Case cases[] = {
        {"numbers, negative count", Bytes().Tag("NNNumUMi").Int(-1).Str(), readNumbers, "Error reading NNNumericUserMissing!\n"},
        {"numbers, huge count", Bytes().Tag("NNNumUMi").Int(kHuge).Double(1).Str(), readNumbers, "Error reading NNNumericUserMissing!\n"},
        {"numbers, label past the end", Bytes().Tag("NNNumUMi").Int(1).Double(1).Int(1000).Tag("ab").Str(), readNumbers,
         "Error reading NNNumericUserMissing!\n"},
        {"numbers, negative label length", Bytes().Tag("NNNumUMi").Int(1).Double(1).Int(-7).Int(0).Str(), readNumbers,
         "Error reading NNNumericUserMissing!\n"},
        {"strings, negative count", Bytes().Tag("NNStrUMi").Int(-5).Str(), readStrings, "Error reading NNStringUserMissing!\n"},
        {"strings, text past the end", Bytes().Tag("NNStrUMi").Int(1).Int(kHuge).Int(0).Str(), readStrings,
         "Error reading NNStringUserMissing!\n"},
        {"categories, wrong tag", Bytes().Tag("CNEX").Int(0).Str(), readNum, "Error reading NNCatNumEncoder!\n"},
        {"categories, negative count", Bytes().Tag("CNEN").Int(-1).Str(), readNum, "Error reading NNCatNumEncoder!\n"},
        {"categories, huge count", Bytes().Tag("CNEN").Int(kHuge).Double(1).Double(2).Str(), readNum, "Error reading NNCatNumEncoder!\n"},
        {"categories, huge label count", Bytes().Tag("CNEN").Int(1).Double(3).Int(kHuge).Int(0).Str(), readNum,
         "Error reading NNCatNumEncoder!\n"},
        {"categories, label past the end", Bytes().Tag("CNEN").Int(1).Double(3).Int(1).Int(100).Tag("x").Str(), readNum,
         "Error reading NNCatNumEncoder!\n"},
        {"categories, damaged definition", Bytes().Tag("CNEN").Int(0).Int(0).Int(1).Tag("NNNumUMi").Int(-2).Str(), readNum,
         "Error reading NNNumericUserMissing!\n"},
        {"texts, negative count", Bytes().Tag("STEN").Int(-1).Str(), readText, "Error reading NNStringEncoder!\n"},
        {"texts, text past the end", Bytes().Tag("STEN").Int(1).Int(kHuge).Str(), readText, "Error reading NNStringEncoder!\n"},
        {"texts, cut inside the count", Bytes().Tag("STEN").Str() + std::string("\x01\x00", 2), readText,
         "Error reading NNStringEncoder!\n"},
        {"linear, wrong tag", Bytes().Tag("LIEX").Str(), readLinear, "Error reading NNLinearEncoder!\n"},
        {"linear, damaged interval", Bytes().Tag("LIEN").Double(0).Double(1).Double(1).Double(0).Int(1).Tag("NNNumUMi").Int(0).Int(1).Tag("NNNumIXX").Str(),
         readLinear, "Error reading NNNumericInterval!\n"},
        {"interval, wrong tag", Bytes().Tag("NNNumIny").Double(0).Double(1).Str(), readInterval, "Error reading NNNumericInterval!\n"},
    };
    for (const Case& c : cases) {
        std::string message;
        // Expectations, not assertions, so one failing case does not hide those after it; the case
        // name is printed with each failure.
        EXPECT_TRUE(nntest::BinaryReadThrows(c.bytes, c.read, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(NNEncoderPersistence, DamagedSaveXMLObjects) {
    const NNCatNumEncoder num = SampleCatNum();
    // One good document is the base of all cases, and each changes a single piece of text in it,
    // so a failure can be traced to that change.
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { num.WriteObjectXML(out, 0); });
    struct Case {
        const char* what;
        std::string document;
        const char* message;
    };
    // The sample has four categories. The first two cases turn that count negative or far larger
    // than the document can fill; the third damages only the nested interval, and the error comes
    // from the interval's reader.
    const Case cases[] = {
        {"negative count", nntest::Replaced(document, "<Int value=\"4\"/>", "<Int value=\"-4\"/>"), "Failure reading NNCatNumEncoder!\n"},
        {"count past the end", nntest::Replaced(document, "<Int value=\"4\"/>", "<Int value=\"400000\"/>"), "Failure reading NNCatNumEncoder!\n"},
        {"interval of the wrong kind", nntest::Replaced(document, "<Obj name=\"NNNumericInterval\">", "<Obj name=\"NNInterval\">"),
         "Failure reading NNNumericInterval!\n"},
        {"wrong object", nntest::Replaced(document, "<Obj name=\"NNCatNumEncoder\">", "<Obj name=\"NNStringEncoder\">"),
         "Failure reading NNCatNumEncoder!\n"},
    };
    for (const Case& c : cases) {
        NNCatNumEncoder back(0);
        std::string message;
        EXPECT_TRUE(nntest::DocumentReadThrows(c.document, [&](std::ifstream& in) { return back.ReadObjectXML(in); }, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(NNEncoderDisplay, Dumps) {
    std::ostringstream out;
    SampleString().Display(out);
    // The texts are compared character by character, tabs and line breaks included. The last code
    // is the number of categories less one, and a label is shown only for the codes that have one,
    // here 0 and 1.
    EXPECT_EQ(out.str(),
              "\tNNStringEncoder object:  Last code = 3\n"
              "\t\t0\t\tb,\t Label: bee\n\t\t1\t\ta,\t Label: ay\n\t\t2\t\t\n\t\t3\t\tc d\n"
              "\t\tUser-missing values for this encoder:\n\t\t\nStart of NNStringUserMissing display\n"
              "Discrete missing values:\n\t0\t?, label = unknown\nEnd of NNStringUserMissing display\n");
    std::ostringstream num;
    SampleCatNum().Display(num);
    // Unlike the string form, the labels are listed apart from the values, one to a line, so the
    // empty label of code 1 appears as a blank line.
    EXPECT_EQ(num.str(),
              "\nStart of NNCatNumEncoder display\nLast code = 3\n"
              "Numeric values of categories (4 elements): \n          7           3           9       -0.25 \n"
              "Value labels:\nseven\n\nnine\n"
              "\t\tUser-missing values for this encoder:\n\t\t\nStart of NNNumericUserMissing display\n"
              "Discrete missing values:\n\t0\t99, label = \n\t1\t-1, label = no <answer> \"given\"\n"
              "Missing interval:\nNNNumericInterval: ( -infinity, -100 ]\nEnd of NNNumericUserMissing display\n"
              "End of NNCatNumEncoder display\n");
    std::ostringstream lin;
    NNLinearEncoder(0, 10).Display(lin);
    EXPECT_EQ(lin.str(), "\nStart of NNLinearEncoder display\nSlope = 1\nIntercept = 0\nMin = 0\nMax = 10\n"
                         "End of NNLinearEncoder display\n");
}

}  // namespace nn_encoder_test

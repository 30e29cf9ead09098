// The raw-record and text forms: the raw type of every kind of field (the layout's mapping
// table), layouts by names, what raw input fields of each kind give, the integer slot's 64-bit
// conversion, missing values in and out, records whose sizes do not match the layout, and the
// blank texts of the text form.
#include "fieldxform/AkTransformation.h"

#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace raw_text_test {

using namespace AkTransformNS_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;

// An empty dataType leaves the attribute out instead of writing an empty one; that is how the
// field n of the mapping table gets no declared type. Text fields are written out by hand, because
// this helper fixes optype to continuous.
std::string DataField(const std::string& name, const std::string& dataType) {
    return "<DataField name=\"" + name + "\" optype=\"continuous\"" +
           (dataType.empty() ? std::string() : " dataType=\"" + dataType + "\"") + "/>";
}

// The strings go into the XML unescaped, so they must already be markup. A load that fails is
// recorded as a test failure, but the object is still returned and the calling test runs on with
// it.
std::unique_ptr<AkTransformation> Load(const std::string& fields, const std::string& derived) {
    auto t = std::make_unique<AkTransformation>();
    std::istringstream in("<PMML version=\"4.1\"><DataDictionary>" + fields + "</DataDictionary><TransformationDictionary>" +
                          derived + "</TransformationDictionary></PMML>");
    EXPECT_TRUE(t->AddPMML(in, true).IsOK());
    return t;
}

TEST(RawLayout, MappingTableOfFieldTypes) {
    const std::string fields = DataField("i", "integer") + DataField("r", "double") + DataField("f", "float") +
                               DataField("n", "") + DataField("dt", "date") + DataField("dd", "dateDaysSince[1970]") +
                               DataField("tm", "time") + DataField("ts", "dateTimeSecondsSince[1970]") +
                               DataField("dtt", "dateTime") + DataField("d60", "dateDaysSince[1960]") +
                               "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/>";
    const std::string derived =
        "<DerivedField name=\"di\" optype=\"continuous\" dataType=\"integer\"><FieldRef field=\"r\"/></DerivedField>"
        "<DerivedField name=\"dr\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"r\"/></DerivedField>"
        "<DerivedField name=\"df\" optype=\"continuous\" dataType=\"float\"><FieldRef field=\"r\"/></DerivedField>";
    // In the table below, type 0 goes together with code 279992: a field with no raw type is
    // refused and its slot stays untyped.
    struct Case {
        const char* name;
        long code;
        int type;
    };
    // The epoch in the type name counts: dateDaysSince[1970] maps to 4 like a plain date, while
    // dateDaysSince[1960] is refused. Derived fields follow the same mapping as data fields, so
    // di, dr and df give what i, r and f give.
    const Case cases[] = {{"i", 0, 1},        {"r", 0, 2},     {"f", 279992, 0},  {"n", 279992, 0},
                          {"dt", 0, 4},       {"dd", 0, 4},    {"tm", 0, 5},      {"ts", 0, 6},
                          {"dtt", 279992, 0}, {"d60", 279992, 0}, {"s", 0, 3},    {"di", 0, 1},
                          {"dr", 0, 2},       {"df", 279992, 0}};
    for (const Case& c : cases) {
        // Loaded anew for each name, so that an error left behind by a refused field such as f
        // cannot reach the next case.
        auto t = Load(fields, derived);
        RawRecord record(0);
        EXPECT_EQ(t->GetVariableInfo(record, std::vector<std::string>{c.name}).GetErrorCode(), c.code) << c.name;
        // The record gets its one slot, marked missing, even when the field's type is refused.
        ASSERT_EQ(record.Size(), 1);
        EXPECT_EQ(record[0].storageType, c.type) << c.name;
        EXPECT_TRUE(record[0].missing);
    }
    // The whole layout stops at the first unsupported field, the slots before it typed.
    auto t = Load(fields, derived);
    RawRecord all(0);
    // Eleven data fields and three derived ones make 14 slots. The third field, f, is the first
    // without a raw type, so slots 0 and 1 carry 1 and 2 and slot 2 still has 0, although the
    // record already has its full size.
    EXPECT_EQ(t->GetVariableInfo(all, true).GetErrorCode(), 279992);
    ASSERT_EQ(all.Size(), 14);
    EXPECT_EQ(all[0].storageType, 1);
    EXPECT_EQ(all[1].storageType, 2);
    EXPECT_EQ(all[2].storageType, 0);
}

// x a number, s a text, t a date; a = x, w = x as an integer field, c = s.
const std::string kFields = DataField("x", "double") +
                            "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/>" + DataField("t", "date");
// The order matters to the tests below: the text form appends a, w, c in this order, and a whole
// layout has six slots, the three data fields among them. A field put in between would shift the
// indexes the tests use.
const std::string kDerived =
    "<DerivedField name=\"a\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"x\"/></DerivedField>"
    "<DerivedField name=\"w\" optype=\"continuous\" dataType=\"integer\"><FieldRef field=\"x\"/></DerivedField>"
    "<DerivedField name=\"c\" optype=\"categorical\" dataType=\"string\"><FieldRef field=\"s\"/></DerivedField>";

TEST(RawLayout, ByNames) {
    auto t = Load(kFields, kDerived);
    RawRecord record(2);
    record[0] = RawText("kept");
    // A name found in neither dictionary refuses the whole request before the record is touched,
    // so its two slots and their contents remain. That differs from an unsupported type, where the
    // record has already been resized.
    EXPECT_EQ(t->GetVariableInfo(record, std::vector<std::string>{"a", "nowhere", "x"}).GetErrorCode(), 279991);
    ASSERT_EQ(record.Size(), 2);
    EXPECT_EQ(record[0].text, "kept");

    auto u = Load(kFields, kDerived);
    // Slots follow the order of the names asked for, with derived and original fields mixed
    // freely. The record left over from the refused call is resized from 2 to 6.
    ASSERT_TRUE(u->GetVariableInfo(record, std::vector<std::string>{"c", "w", "a", "t", "s", "x"}).IsOK());
    const int types[] = {3, 1, 2, 4, 3, 2};
    ASSERT_EQ(record.Size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i].storageType, types[i]) << i;
    // Input slots go by the data dictionary, here x, s, t, whatever order the output layout has.
    RawRecord input(3);
    input[0] = RawReal(2.75);
    input[1] = RawText("e");
    // With type 4 the number is in seconds: 3 * 86400 = 259200 goes in, and the output slot for t
    // reads 3.0.
    input[2] = RawReal(86400.0 * 3, 4);
    ASSERT_TRUE(u->Transform(input, record).IsOK());
    EXPECT_EQ(record[0].text, "e");
    EXPECT_EQ(record[1].intValue, 2);
    EXPECT_EQ(record[2].realValue, 2.75);
    EXPECT_EQ(record[3].realValue, 3.0); // a date's value reads as days
    EXPECT_EQ(record[5].realValue, 2.75);
}

// The raw values x, s and t stand in input order. The last three members are compared only when
// code is 0, and a only when aMissing is false, so the refused rows fill them with placeholders.
struct InputCase {
    const char* what;
    RawData x, s, t;
    long code;
    bool aMissing;
    double a;
    const char* c;
};

TEST(RawTransform, InputFieldsOfEveryKind) {
    // For the number x the missing flag is enough, whatever the type: RawMissing(3) passes. For
    // the text s the type decides and the flag is ignored: type 3 marked missing still yields q,
    // while type 0 is refused. The date t accepts types 4, 5 and 6 alike, but not 1 or 2.
    const InputCase cases[] = {
        {"plain", RawReal(1.5), RawText("p"), RawReal(0, 4), 0, false, 1.5, "p"},
        {"integer into a number", RawInteger(-7), RawText("p"), RawReal(0, 5), 0, false, -7, "p"},
        {"missing number of any type", RawMissing(3), RawText("p"), RawMissing(2), 0, true, 0, "p"},
        {"missing text keeps its text", RawReal(1), [] { RawData d = RawText("q"); d.missing = true; return d; }(),
         RawReal(0, 6), 0, false, 1, "q"},
        {"unset text field", RawReal(1), RawMissing(0), RawReal(0, 4), 279999, false, 0, ""},
        {"number given as a text", RawText("1"), RawText("p"), RawReal(0, 4), 279999, false, 0, ""},
        {"number given as a date", RawReal(1, 4), RawText("p"), RawReal(0, 4), 279999, false, 0, ""},
        {"text given as a number", RawReal(1), RawReal(2), RawReal(0, 4), 279999, false, 0, ""},
        {"date given as a number", RawReal(1), RawText("p"), RawReal(0, 2), 279999, false, 0, ""},
        {"date given as an integer", RawReal(1), RawText("p"), RawInteger(0), 279999, false, 0, ""},
    };
    for (const InputCase& c : cases) {
        // A refused record can leave its error in the transformation, so the cases do not share
        // one.
        auto t = Load(kFields, kDerived);
        RawRecord output(0);
        ASSERT_TRUE(t->GetVariableInfo(output, std::vector<std::string>{"a", "c"}).IsOK());
        RawRecord input(3);
        input[0] = c.x;
        input[1] = c.s;
        input[2] = c.t;
        EXPECT_EQ(t->Transform(input, output).GetErrorCode(), c.code) << c.what;
        if (c.code != 0) {
            // The layout call marked both slots missing and a written value would clear the flag,
            // so flags still set show that the input was refused before any output.
            EXPECT_TRUE(output[0].missing && output[1].missing) << c.what; // nothing written
            continue;
        }
        EXPECT_EQ(output[0].storageType, 2) << c.what;
        EXPECT_EQ(output[0].missing, c.aMissing) << c.what;
        if (!c.aMissing) {
            EXPECT_EQ(output[0].realValue, c.a) << c.what;
        }
        EXPECT_EQ(output[1].text, c.c) << c.what;
        EXPECT_FALSE(output[1].missing) << c.what;
    }
}

// An integer slot takes the value truncated toward zero into 64 bits, saturating at both ends;
// a value that is not a number leaves the slot missing. A missing value leaves the slot's type
// and number as they were and marks it missing.
TEST(RawTransform, IntegerSlotsAndMissingValues) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        double x;
        bool missing;
        int64_t w;
    };
    // 2147483648.5 and -4294967296.0 do not fit 32 bits and would expose a narrower conversion. A
    // double cannot hold 9007199254740993, so the literal itself is already 9007199254740992. 1e19
    // lies beyond the 64-bit maximum of about 9.22e18. Infinity saturates like a large number,
    // while NaN counts as missing.
    const Case cases[] = {{3.9, false, 3},
                          {-3.9, false, -3},
                          {2147483648.5, false, 2147483648LL},
                          {-4294967296.0, false, -4294967296LL},
                          {9007199254740993.0, false, 9007199254740992LL},
                          {1e19, false, kMax},
                          {-1e19, false, kMin},
                          {std::numeric_limits<double>::infinity(), false, kMax},
                          {std::nan(""), true, 41}};
    // One transformation and one output record serve all the cases here, since none of them is
    // refused.
    auto t = Load(kFields, kDerived);
    RawRecord output(0);
    ASSERT_TRUE(t->GetVariableInfo(output, std::vector<std::string>{"w", "a"}).IsOK());
    RawRecord input(3);
    input[1] = RawText("p");
    input[2] = RawMissing(4);
    for (const Case& c : cases) {
        // Planted before each call to show whether the slot's number was written: the NaN case
        // expects 41 to be still there, and the other cases expect it replaced.
        output[0].intValue = 41;
        input[0] = RawReal(c.x);
        ASSERT_TRUE(t->Transform(input, output).IsOK()) << c.x;
        EXPECT_EQ(output[0].storageType, 1);
        EXPECT_EQ(output[0].missing, c.missing) << c.x;
        EXPECT_EQ(output[0].intValue, c.w) << c.x;
    }
    // The missing number: both slots keep type and number and are marked missing.
    input[0] = RawReal(6.0);
    // This call puts 6 into both slots, so that the missing value after it has a type and a number
    // to leave alone.
    ASSERT_TRUE(t->Transform(input, output).IsOK());
    input[0] = RawMissing(2);
    ASSERT_TRUE(t->Transform(input, output).IsOK());
    EXPECT_TRUE(output[0].missing);
    EXPECT_EQ(output[0].storageType, 1);
    EXPECT_EQ(output[0].intValue, 6);
    EXPECT_TRUE(output[1].missing);
    EXPECT_EQ(output[1].storageType, 2);
    EXPECT_EQ(output[1].realValue, 6.0);
}

// Records that do not match the layout are refused before anything is written.
TEST(RawTransform, ShortInputAndLongOutputAreRefused) {
    {
        auto t = Load(kFields, kDerived);
        RawRecord output(0);
        ASSERT_TRUE(t->GetVariableInfo(output, std::vector<std::string>{"a"}).IsOK());
        // Two slots for three data fields. The record is refused although a needs x alone, because
        // the size is checked against the whole data dictionary.
        RawRecord input(2);
        input[0] = RawReal(1);
        input[1] = RawText("p");
        EXPECT_EQ(t->Transform(input, output).GetErrorCode(), 279991);
        EXPECT_TRUE(output[0].missing);
    }
    {
        auto t = Load(kFields, kDerived);
        RawRecord output(0);
        ASSERT_TRUE(t->GetVariableInfo(output, std::vector<std::string>{"a"}).IsOK());
        RawRecord longer(2);
        longer[0] = output[0];
        // A properly typed slot, so that the refusal can come only from the count, two slots
        // against a layout of one. The 5.0 must survive it.
        longer[1] = RawReal(5.0);
        RawRecord input(3);
        input[0] = RawReal(1);
        input[1] = RawText("p");
        input[2] = RawMissing(4);
        EXPECT_EQ(t->Transform(input, longer).GetErrorCode(), 279991);
        EXPECT_TRUE(longer[0].missing);
        EXPECT_EQ(longer[1].realValue, 5.0);
    }
    {
        // A shorter output than the layout is fine: its slots are written.
        auto t = Load(kFields, kDerived);
        RawRecord output(0);
        ASSERT_TRUE(t->GetVariableInfo(output, true).IsOK());
        ASSERT_EQ(output.Size(), 6);
        // Slot 0 of the whole layout is x, so this single slot receives 4.0 and the other five
        // fields have nowhere to go.
        RawRecord shorter(1);
        shorter[0] = output[0];
        RawRecord input(3);
        input[0] = RawReal(4);
        input[1] = RawText("p");
        input[2] = RawMissing(4);
        ASSERT_TRUE(t->Transform(input, shorter).IsOK());
        EXPECT_EQ(shorter[0].realValue, 4.0);
    }
    {
        // A slot the layout never typed is refused.
        auto t = Load(kFields, kDerived);
        RawRecord output(0);
        ASSERT_TRUE(t->GetVariableInfo(output, std::vector<std::string>{"a", "c"}).IsOK());
        // Slots are written in order and the type is looked at slot by slot: a receives 4.0 before
        // c is refused. With this code, unlike with a wrong size, the output may be partly
        // written.
        output[1].storageType = 0;
        RawRecord input(3);
        input[0] = RawReal(4);
        input[1] = RawText("p");
        input[2] = RawMissing(4);
        EXPECT_EQ(t->Transform(input, output).GetErrorCode(), 279992);
        EXPECT_EQ(output[0].realValue, 4.0); // the slot before it was written
    }
}

TEST(TextTransform, BlankTextsAndAppendedOutput) {
    struct Case {
        const char* x;
        const char* a;
    };
    // Blanks around a number are dropped, and a text that is blank or not a number gives
    // Undefined. The result is formatted from the number and not copied: 1e3 comes out as 1000.
    const Case cases[] = {{"", "Undefined"},    {" ", "Undefined"},  {"  ", "Undefined"}, {"   ", "Undefined"},
                          {"    ", "Undefined"}, {"    7", "7"},      {"7 ", "7"},         {"1e3", "1000"},
                          {"abc", "Undefined"},  {"-2.5", "-2.5"}};
    auto t = Load(kFields, kDerived);
    for (const Case& c : cases) {
        std::vector<std::string> output = {"one", "two"};
        // Two texts held before and three derived fields make five: a lands at index 2, w at 3 and
        // c at 4. The empty third text, for the date t, does not cause a refusal.
        ASSERT_TRUE(t->Transform(std::vector<std::string>{c.x, "  s ", ""}, output).IsOK()) << c.x;
        // One text per derived field, after what the list held; texts go in as they are.
        ASSERT_EQ(output.size(), 5u);
        EXPECT_EQ(output[0], "one");
        EXPECT_EQ(output[2], c.a) << "'" << c.x << "'";
        EXPECT_EQ(output[4], "  s ");
    }
    std::vector<std::string> output;
    // Two texts for three data fields are refused as a short raw record is, and nothing is
    // appended.
    EXPECT_EQ(t->Transform(std::vector<std::string>{"1", "s"}, output).GetErrorCode(), 279991);
    EXPECT_TRUE(output.empty());

    // Loaded without derived fields and before any value-record operation: nothing appended.
    auto u = std::make_unique<AkTransformation>();
    std::istringstream in("<PMML><DataDictionary>" + kFields + "</DataDictionary><TransformationDictionary>" +
                          kDerived + "</TransformationDictionary></PMML>");
    // The dictionaries are those loaded into t above and the input has its full three texts, so
    // the empty result comes from the false passed here and not from a lack of fields.
    ASSERT_TRUE(u->AddPMML(in, false).IsOK());
    ASSERT_TRUE(u->Transform(std::vector<std::string>{"1", "s", ""}, output).IsOK());
    EXPECT_TRUE(output.empty());
}

}  // namespace raw_text_test

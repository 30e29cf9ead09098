// The value-record forms of the component on a small document: descriptions of enabled and
// disabled fields, what the first in-place transformation adds and writes, the two-record form's
// originals and unknown names, sticky errors, cancellation once per field and from another
// thread, records whose layout changes, and the type conversions.
#include "fieldxform/AkTSFMCancelInfo.h"
#include "fieldxform/AkTransformStatus.h"
#include "fieldxform/AkTransformTypes.h"
#include "fieldxform/AkTransformation.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/ScoreValue.h"
#include "statbase/core/AkException.h"

#include "VectorRawRecordSource.h"

#include "CancelPollers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace value_record_test {

using namespace AkTransformNS_8_0_0;
using AkCommon_820::RawRecord;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

constexpr double S = -1.7976931348623157e308;
const std::string kDisabled = "<Extension><UsageType value=\"disable\"/></Extension>";

// x and u numbers (u disabled), s a text; a = x (missing -1), d = x + 1 (disabled), c = s.
const std::string kDocument =
    "<PMML version=\"4.1\"><DataDictionary numberOfFields=\"3\">"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/>"
    "<DataField name=\"u\" optype=\"continuous\" dataType=\"double\">" + kDisabled + "</DataField>"
    "</DataDictionary><TransformationDictionary>"
    "<DerivedField name=\"a\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"x\" mapMissingTo=\"-1\"/></DerivedField>"
    "<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">" + kDisabled +
    "<Apply function=\"+\"><FieldRef field=\"x\"/><Constant>1</Constant></Apply></DerivedField>"
    "<DerivedField name=\"c\" optype=\"categorical\" dataType=\"string\"><FieldRef field=\"s\"/></DerivedField>"
    "</TransformationDictionary></PMML>";

std::unique_ptr<AkTransformation> Loaded(bool derived = true) {
    auto t = std::make_unique<AkTransformation>();
    std::istringstream in(kDocument);
    EXPECT_TRUE(t->AddPMML(in, derived).IsOK());
    return t;
}

ValueRecord Record(const std::vector<std::pair<std::string, Value>>& values) {
    ValueRecord record;
    for (const auto& v : values) record.Add(v.first, v.second);
    return record;
}

// A host cancel object that answers true from its n-th question on, and counts the questions.
class CountingCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit CountingCancel(int trueFrom) : fTrueFrom(trueFrom) {}
    bool GetCancel() override { return ++fAsked >= fTrueFrom; }
    bool CheckCancel() const override { return fAsked >= fTrueFrom; }
    int Asked() const { return fAsked; }

private:
    int fTrueFrom;
    int fAsked = 0;
};

TEST(ValueRecords, DescriptionsOfEnabledAndAllFields) {
    struct Case {
        bool derived;
        bool all;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{false, false, {"x", "s"}}, Case{false, true, {"x", "s", "u"}},
                          Case{true, false, {"a", "c"}}, Case{true, true, {"a", "d", "c"}}}) {
        auto t = Loaded();
        ValueRecord record;
        ASSERT_TRUE((c.derived ? t->GetDerivedVariableInfo(record, c.all) : t->GetOriginalVariableInfo(record, c.all)).IsOK());
        EXPECT_EQ(record.Names(true), c.names) << c.derived << c.all;
        for (int i = 0; i < record.Size(); ++i) {
            const bool text = record.GetName(i) == "s" || record.GetName(i) == "c";
            EXPECT_EQ(record[i], text ? Value::STRING_VALUE : Value::REAL_VALUE) << record.GetName(i);
            EXPECT_EQ(record[i].GetType(), text ? Value::STRING_TYPE : Value::REAL_TYPE);
        }
    }
    // Loaded without derived fields, the description fills the names from the dictionary.
    auto t = Loaded(false);
    ValueRecord record;
    ASSERT_TRUE(t->GetVariableInfo(record, false).IsOK());
    EXPECT_EQ(record.Names(true), (std::vector<std::string>{"x", "s", "a", "c"}));
}

TEST(ValueRecords, FirstInPlaceCallAddsOriginalsAndWritesOnlyHeldSlots) {
    auto t = Loaded();
    // The record holds x and a slot for the disabled d, but neither s, u nor a.
    ValueRecord record = Record({{"x", Value(3.0)}, {"d", Value()}});
    ASSERT_TRUE(t->Transform(record).IsOK());
    EXPECT_EQ(record.Names(true), (std::vector<std::string>{"x", "d", "s", "u"}));
    EXPECT_EQ(record.Get("d").GetReal(), 4.0); // disabled, still computed and written
    EXPECT_EQ(record.Get("s"), Value(std::string())); // a missing text becomes the empty text in place
    EXPECT_TRUE(record.Get("u").IsNull());            // a missing number stays null in the record
    // A null number goes in as the missing number: a takes its replacement.
    record.Add("a", Value(0.0));
    record["x"] = Value();
    ASSERT_TRUE(t->Transform(record).IsOK());
    EXPECT_EQ(record.Get("a").GetReal(), -1.0);
    EXPECT_EQ(record.Get("d").GetReal(), S);
}

// The caches remember the record's size: a record of another layout is looked up afresh
// instead of being read and written at the first record's positions.
TEST(ValueRecords, RecordOfAnotherLayoutIsLookedUpAgain) {
    auto t = Loaded();
    ValueRecord wide = Record({{"u", Value(0.0)}, {"s", Value("p")}, {"x", Value(1.0)}, {"c", Value()}, {"a", Value()}});
    ASSERT_TRUE(t->Transform(wide).IsOK());
    EXPECT_EQ(wide.Get("a").GetReal(), 1.0);
    EXPECT_EQ(wide.Get("c").GetString(), "p");
    ValueRecord narrow = Record({{"a", Value()}, {"x", Value(7.0)}});
    ASSERT_TRUE(t->Transform(narrow).IsOK());
    EXPECT_EQ(narrow.Names(true), (std::vector<std::string>{"a", "x", "s", "u"}));
    EXPECT_EQ(narrow.Get("a").GetReal(), 7.0);
    EXPECT_EQ(narrow.Get("x").GetReal(), 7.0);

    ValueRecord input = Record({{"x", Value(2.0)}, {"s", Value("q")}, {"u", Value(5.0)}});
    ValueRecord out1 = Record({{"c", Value()}, {"a", Value()}});
    ASSERT_TRUE(t->Transform(input, out1).IsOK());
    ValueRecord out2 = Record({{"u", Value()}, {"a", Value()}, {"d", Value()}});
    ASSERT_TRUE(t->Transform(input, out2).IsOK());
    EXPECT_EQ(out1.Get("c").GetString(), "q");
    EXPECT_EQ(out2.Get("u").GetReal(), 5.0);
    EXPECT_EQ(out2.Get("a").GetReal(), 2.0);
    EXPECT_EQ(out2.Get("d").GetReal(), 3.0);
}

TEST(ValueRecords, SecondRecordTakesOriginalsAndStopsAtAnUnknownName) {
    auto t = Loaded();
    ValueRecord input = Record({{"x", Value(2.5)}, {"s", Value("w")}, {"u", Value()}});
    ValueRecord output = Record({{"u", Value(9.0)}, {"c", Value()}, {"x", Value()}});
    ASSERT_TRUE(t->Transform(input, output).IsOK());
    EXPECT_EQ(output.Get("u").GetReal(), S);
    EXPECT_EQ(output.Get("c").GetString(), "w");
    EXPECT_EQ(output.Get("x").GetReal(), 2.5);

    auto u = Loaded();
    ValueRecord bad = Record({{"a", Value()}, {"nowhere", Value(1.0)}, {"c", Value("old")}});
    EXPECT_EQ(u->Transform(input, bad).GetErrorCode(), 279991);
    EXPECT_EQ(bad.Get("a").GetReal(), 2.5);     // before the unknown name: written
    EXPECT_EQ(bad.Get("nowhere").GetReal(), 1.0);
    EXPECT_EQ(bad.Get("c").GetString(), "old"); // after it: not
}

// Once an error is set, every operation but the loads answers it and changes nothing.
TEST(ValueRecords, ErrorsAreSticky) {
    auto t = Loaded();
    RawRecord layout(0);
    ASSERT_TRUE(t->GetVariableInfo(layout, std::vector<std::string>{"c"}).IsOK());
    RawRecord input(3);
    input[0] = aktest::RawReal(1.0);
    input[1] = aktest::RawReal(2.0); // a number for the text field s
    input[2] = aktest::RawReal(3.0);
    EXPECT_EQ(t->Transform(input, layout).GetErrorCode(), 279999);

    ValueRecord record = Record({{"x", Value(1.0)}, {"a", Value(8.0)}});
    EXPECT_EQ(t->Transform(record).GetErrorCode(), 279999);
    EXPECT_EQ(record.Names(true), (std::vector<std::string>{"x", "a"}));
    EXPECT_EQ(record.Get("a").GetReal(), 8.0);
    ValueRecord description;
    EXPECT_EQ(t->GetVariableInfo(description, true).GetErrorCode(), 279999);
    EXPECT_EQ(description.Size(), 0);
    EXPECT_EQ(t->AddSetting(AkXML_820::AkSettings()).GetErrorCode(), 279999);
    std::vector<std::string> texts;
    EXPECT_EQ(t->Transform(std::vector<std::string>{"1", "a", "2"}, texts).GetErrorCode(), 279999);
    EXPECT_TRUE(texts.empty());
    std::ostringstream line;
    t->DisplayDerivedRecord(line);
    EXPECT_EQ(line.str(), "");
    // A copy carries the error too.
    AkTransformation copy(*t);
    EXPECT_EQ(copy.GetStatus().GetErrorCode(), 279999);
    // A load starts over.
    std::istringstream in(kDocument);
    EXPECT_TRUE(t->AddPMML(in, true).IsOK());
}

// A text field whose record value is neither null nor text raises statbase's value-type
// exception, which the component does not catch; its status keeps its last value.
TEST(ValueRecords, TextFieldGivenANumberThrows) {
    auto t = Loaded();
    ValueRecord record = Record({{"x", Value(1.0)}, {"s", Value(2.0)}, {"u", Value(3.0)}});
    EXPECT_THROW(t->Transform(record), AkCommon_820::AkException);
    EXPECT_TRUE(t->GetStatus().IsOK());
}

TEST(ValueRecords, CancellationIsAskedOncePerField) {
    {
        // Cancel() before a transformation: status 1 at its first field, nothing written.
        auto t = Loaded();
        ValueRecord record = Record({{"x", Value(1.0)}, {"s", Value("z")}, {"u", Value()}, {"a", Value(5.0)}});
        t->Cancel();
        EXPECT_EQ(t->Transform(record).GetErrorCode(), 1);
        EXPECT_EQ(record.Get("a").GetReal(), 5.0);
    }
    {
        // The host's object is asked once per original field, and kept when null is passed.
        auto t = Loaded();
        CountingCancel host(100);
        t->SetCancelPtr(&host);
        t->SetCancelPtr(nullptr);
        ValueRecord record = Record({{"x", Value(1.0)}, {"s", Value("z")}, {"u", Value()}});
        ASSERT_TRUE(t->Transform(record).IsOK());
        EXPECT_EQ(host.Asked(), 3);
        // A load keeps the cancel object: it asks once per data field while it sets up.
        std::istringstream in(kDocument);
        ASSERT_TRUE(t->AddPMML(in, true).IsOK());
        EXPECT_EQ(host.Asked(), 6);
    }
    {
        // Cancelled at the second field: the first was carried, the call ends with 1, and the
        // answer sticks.
        auto t = Loaded();
        CountingCancel host(2);
        t->SetCancelPtr(&host);
        ValueRecord record = Record({{"x", Value(1.0)}, {"s", Value("z")}, {"u", Value()}, {"a", Value(5.0)}});
        EXPECT_EQ(t->Transform(record).GetErrorCode(), 1);
        EXPECT_EQ(host.Asked(), 2);
        EXPECT_EQ(record.Get("a").GetReal(), 5.0);
    }
}

// The host's thread sets the flag (the component's Cancel) while pollers on other threads keep
// asking a host object that answers false: every poller sees the cancel, no false answer undoes
// the flag, and a copy carries it.
TEST(ValueRecords, CancelFlagSetFromAnotherThreadReachesEveryPoller) {
    aktest::NeverCancel never;
    AkTSFMCancelInfo info;
    info.SetCancelPtr(&never);
    EXPECT_EQ(aktest::PollersThatSawACancelFromAnotherThread(info), std::vector<char>(4, 1));
    AkTSFMCancelInfo copy;
    copy = info;
    EXPECT_TRUE(copy.IsCancel());
    EXPECT_EQ(copy.GetCancelPtr(), &never);
}

TEST(ValueRecords, DisplaysAndVersion) {
    auto t = Loaded();
    std::ostringstream before;
    t->DisplayDerivedRecord(before);
    EXPECT_EQ(before.str(), "\n");
    ValueRecord record = Record({{"x", Value(1.5)}, {"s", Value("k")}, {"u", Value()}});
    ASSERT_TRUE(t->Transform(record).IsOK());
    std::ostringstream after;
    t->DisplayDerivedRecord(after);
    EXPECT_EQ(after.str(), "1.5;2.5;k\n");
    std::ostringstream dump;
    t->Display(dump);
    EXPECT_NE(dump.str().find("x"), std::string::npos);
    EXPECT_FALSE(t->GetComponentVersion().empty());
    AkTransformation empty;
    std::ostringstream none;
    empty.Display(none);
    EXPECT_EQ(none.str(), "");
}

TEST(ValueRecords, TypeConversions) {
    using AkVelmoraScore_820::ScoreDictVar;
    using AkVelmoraScore_820::ScoreValue;
    ScoreDictVar::VariableType type = ScoreDictVar::DATE_TIME_VAR;
    EXPECT_TRUE(GetVarType(Value::REAL_TYPE, type));
    EXPECT_EQ(type, ScoreDictVar::kNUMERIC_VAR);
    EXPECT_TRUE(GetVarType(Value::STRING_TYPE, type));
    EXPECT_EQ(type, ScoreDictVar::STRING_VAR);
    EXPECT_FALSE(GetVarType(Value::INTEGER_TYPE, type));
    EXPECT_EQ(type, ScoreDictVar::STRING_VAR);

    Value::ValueType kind = Value::NULL_TYPE;
    EXPECT_TRUE(GetVarType(ScoreDictVar::DATE_TIME_VAR, kind));
    EXPECT_EQ(kind, Value::REAL_TYPE);
    EXPECT_TRUE(GetVarType(ScoreDictVar::STRING_VAR, kind));
    EXPECT_EQ(kind, Value::STRING_TYPE);
    EXPECT_FALSE(GetVarType(static_cast<ScoreDictVar::VariableType>(3), kind));
    EXPECT_EQ(kind, Value::STRING_TYPE);

    EXPECT_EQ(GetTypeValue(Value::REAL_TYPE).GetReal(), S);
    EXPECT_EQ(GetTypeValue(Value::STRING_TYPE), Value(std::string()));
    EXPECT_TRUE(GetTypeValue(Value::MAP_TYPE).IsNull());

    std::unique_ptr<ScoreValue> number(GetTypeValue(ScoreDictVar::kNUMERIC_VAR));
    EXPECT_TRUE(number->IsSystemMissingValue());
    std::unique_ptr<ScoreValue> text(GetTypeValue(ScoreDictVar::STRING_VAR));
    EXPECT_EQ(text->GetType(), ScoreValue::STRING);
    EXPECT_EQ(text->GetString(), "");
    std::unique_ptr<ScoreValue> date(GetTypeValue(ScoreDictVar::DATE_TIME_VAR));
    ASSERT_EQ(date->GetType(), ScoreValue::DATE_TIME);
    EXPECT_EQ(dynamic_cast<AkVelmoraScore_820::DateTimeValue&>(*date).GetDateTimeType(),
              AkVelmoraScore_820::DateTimeValue::DTV_DATE_TIME);
    EXPECT_EQ(date->GetDouble(), 0.0);
    EXPECT_EQ(GetTypeValue(static_cast<ScoreDictVar::VariableType>(2)), nullptr);
}

}  // namespace value_record_test

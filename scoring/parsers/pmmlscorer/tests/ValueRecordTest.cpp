// The scoring value record: values set by slot land in the scoring core's case record, numbers
// in a date slot keep the field's date-time type, and the record answers for its own slots.
#include "pmmlscorer/ScoringValueRecord.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

namespace value_record_test {

using AkScoring_820::ScoringValueRecord;
using namespace AkVelmoraScore_820;

TEST(ScoringValueRecord, DateSlotKeepsTheFieldsDateTimeType) {
    DictVar date("d", ScoreDictVar::DATE_TIME_VAR);
    date.SetDateTimeType(ScoreDictVar::DT_DATE_DAYS_SINCE_1980);
    DictVar number("x", ScoreDictVar::kNUMERIC_VAR);

    ScoringValueRecord record(4);
    record.Add("a", new StringValue(""), nullptr);
    record.Add("b", new NumericValue(), &number);
    record.Add("c", new NumericValue(), nullptr);
    record.Add("d", new DateTimeValue(), &date);
    ASSERT_EQ(record.Size(), 4);
    ASSERT_EQ(record.IndexOf("d"), 3);

    EXPECT_TRUE(record.SetValue(3, 20000.0));
    const auto* stored = dynamic_cast<const DateTimeValue*>(record.GetScoreValue(3));
    ASSERT_NE(stored, nullptr);
    // 20000 days after 1980-01-01 are 23652 days after 1970-01-01 (ten years, two of them leap).
    EXPECT_DOUBLE_EQ(stored->GetDoubleValue(ScoreDictVar::DT_DATE_DAYS_SINCE_1980), 20000.0);
    EXPECT_DOUBLE_EQ(stored->GetDouble(), 23652.0);

    EXPECT_TRUE(record.SetValue(2, 20000LL));
    EXPECT_EQ(record.GetScoreValue(2)->GetType(), ScoreValue::NUMERIC);
    EXPECT_DOUBLE_EQ(record.GetScoreValue(2)->GetDouble(), 20000.0);
    EXPECT_TRUE(record.SetValue(1, true));
    EXPECT_DOUBLE_EQ(record.GetScoreValue("b")->GetDouble(), 1.0);

    // A text into a numeric slot and a null text are refused; a text slot takes a text.
    EXPECT_FALSE(record.SetValue(2, std::string("abc")));
    EXPECT_FALSE(record.SetValue(0, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(record.SetValue(0, "abc"));
    EXPECT_EQ(record.GetScoreValue(0)->GetString(), "abc");
}

TEST(ScoringValueRecord, NamesRemoveAndTheWrappedRecord) {
    DictVar number("x", ScoreDictVar::kNUMERIC_VAR);
    ScoringValueRecord record(2);
    record.Add("first", new NumericValue(1.0), nullptr);
    record.Add("second", new NumericValue(2.0), &number);
    EXPECT_EQ(record.GetName(0), "");   // added without a variable
    EXPECT_EQ(record.GetName(1), "x");  // the variable's name
    EXPECT_TRUE(record.Contains("second"));
    EXPECT_EQ(record.Names(true), (std::vector<std::string>{"first", "second"}));

    record.Remove("unknown");
    EXPECT_EQ(record.Size(), 2);
    EXPECT_DOUBLE_EQ(record.GetScoreValue(0)->GetDouble(), 1.0);

    EXPECT_EQ(record.GetRecord(), static_cast<void*>(record.GetCaseRecord()));
    AkCommon_820::ValueRecord plain(2);
    EXPECT_EQ(plain.GetRecord(), nullptr);

    record.SetMissingValue(0);
    EXPECT_TRUE(record.GetScoreValue(0)->IsSystemMissingValue());
}

}  // namespace value_record_test

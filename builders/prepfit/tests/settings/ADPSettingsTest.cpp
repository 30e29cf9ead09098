// The settings record: every default, the reference date and time from one clock reading,
// the merge question that ignores its general flag, copies, and setters that check nothing.
#include "prepfit/settings/ADPSettings.h"

#include "ADPSettingsDump.h"

#include <gtest/gtest.h>

#include <ctime>

namespace adp_settings_test {

using AkADP_8_0_0::ADPDate;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPTime;

// The copy test needs a listener only for its address. Two records that share one are recognised
// by comparing pointers, and no test here calls OnProgress.
class NullListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport*) override { return 0; }
};

TEST(ADPSettingsTest, DefaultRecordShowsEveryDefault) {
    // The constructor reads the clock itself, so the exact second it saw is unknown here. Readings
    // taken before and after enclose it, and Dump gets both ends.
    const std::time_t from = std::time(nullptr);
    const ADPSettings record;
    const std::time_t to = std::time(nullptr);
    EXPECT_EQ(adptest::Dump(record, from, to), adptest::DefaultDump());
    // Not shown by Display.
    EXPECT_EQ(record.GetLambdaLowerBound(), -3.0);
    EXPECT_EQ(record.GetLambdaUpperBound(), 3.0);
    EXPECT_EQ(record.GetLambdaIncreasement(), 0.5);
    EXPECT_EQ(record.GetProgressListener(), nullptr);
    EXPECT_TRUE(record.IsUnsupervisedMerege());
}

// One clock reading gives midnight UTC of today and the seconds since; the calendar and clock
// fields are filled from the same seconds.
TEST(ADPSettingsTest, ReferenceDateAndTimeFromOneClockReading) {
    const std::time_t from = std::time(nullptr);
    const ADPSettings record;
    const std::time_t to = std::time(nullptr);
    const ADPDate date = record.GetComputeDurationReferenceDate();
    const ADPTime time = record.GetComputeDurationReferenceTime();
    const double days = date.GetValue() / 86400.0;
    // The cast drops any fraction, so equality holds only for a whole number of days, that is
    // midnight UTC: 1704067200 / 86400 is exactly 19723.
    EXPECT_EQ(days, static_cast<double>(static_cast<long long>(days)));
    EXPECT_GE(time.GetValue(), 0.0);
    EXPECT_LT(time.GetValue(), 86400.0);
    // The sum must fall between the two outer readings. With separate clock readings around
    // midnight, yesterday's date could meet a time near 0, and the sum would land almost a day
    // before `from`.
    const double instant = date.GetValue() + time.GetValue();
    EXPECT_GE(instant, static_cast<double>(from));
    EXPECT_LE(instant, static_cast<double>(to));

    const ADPDate expectedDate = ADPDate::FromDayCount(days);
    EXPECT_EQ(date.ToString(), expectedDate.ToString());
    // A plain lower bound, which a date left at the 1970 epoch would miss.
    EXPECT_GE(date.GetYear(), 2024);
    EXPECT_EQ(time.ToString(), ADPTime::FromSecondCount(time.GetValue()).ToString());

    // The calendar fields agree with the C library's own UTC breakdown of the instant.
    const std::time_t at = static_cast<std::time_t>(instant);
    std::tm utc{};
    // gmtime_r writes into the caller's struct. Its tm_year counts from 1900 and its tm_mon from
    // 0, hence the additions below.
    gmtime_r(&at, &utc);
    EXPECT_EQ(date.GetYear(), utc.tm_year + 1900);
    EXPECT_EQ(date.GetMonth(), utc.tm_mon + 1);
    EXPECT_EQ(date.GetDay(), utc.tm_mday);
    EXPECT_EQ(time.GetHour(), utc.tm_hour);
    EXPECT_EQ(time.GetMinute(), utc.tm_min);
    EXPECT_EQ(time.GetSecond(), utc.tm_sec);
}

TEST(ADPSettingsTest, UnsupervisedMergeAsksOrdinalAndNominalOnly) {
    const struct {
        bool ordinal, nominal, general, expected;
    } kCases[] = {{false, false, true, false}, {true, false, false, true}, {false, true, false, true},
                  {true, true, true, true},    {false, false, false, false}};
    // The first row sets only the general flag and expects false, which shows that the flag alone
    // decides nothing. Every case writes all three flags, since a fresh record already answers
    // true.
    for (const auto& c : kCases) {
        ADPSettings record;
        record.SetUnsupervisedMergeOrdinal(c.ordinal);
        record.SetUnsupervisedMergeNominal(c.nominal);
        record.SetUnsupervisedMerge(c.general);
        EXPECT_EQ(record.IsUnsupervisedMerege(), c.expected) << c.ordinal << c.nominal << c.general;
    }
}

TEST(ADPSettingsTest, CopySharesTheListenerAndOwnsItsTexts) {
    // Declared before both records and so destroyed after them; the records hold its bare address.
    NullListener listener;
    ADPSettings source;
    source.SetProgressListener(&listener);
    source.SetForcedFeatureIndex({3, 1});
    source.SetSuffixYear("_Y");
    source.SetOutlierSDCutoff(2.5);
    // Day 19723 after 1970-01-01 is 2024-01-01: 54 years of 365 days make 19710, plus 13 leap days
    // from 1972 to 2020.
    source.SetComputeDurationReferenceDate(ADPDate::FromDayCount(19723));
    ADPSettings copy(source);
    EXPECT_EQ(copy.GetProgressListener(), &listener);
    EXPECT_EQ(copy.GetForcedFeatureIndex(), (std::vector<int>{3, 1}));
    EXPECT_EQ(copy.GetSuffixYear(), "_Y");
    EXPECT_EQ(copy.GetOutlierSDCutoff(), 2.5);
    EXPECT_EQ(copy.GetComputeDurationReferenceDate().ToString(), "2024 1 1");
    const std::time_t now = std::time(nullptr);
    // Both dumps get the same bounds, so a difference could come only from the records.
    EXPECT_EQ(adptest::Dump(copy, now, now), adptest::Dump(source, now, now));

    // Changing the copy must leave the source as it was; a text or list shared between the two
    // would show up in the next two checks.
    copy.SetSuffixYear("_other");
    copy.SetForcedFeatureIndex({});
    EXPECT_EQ(source.GetSuffixYear(), "_Y");
    EXPECT_EQ(source.GetForcedFeatureIndex().size(), 2u);
}

TEST(ADPSettingsTest, SettersStoreAnyValue) {
    ADPSettings record;
    record.SetRecastContThreshold(0);
    record.SetMaxPercentMissing(-4.0);
    record.SetSuffixTrimString("");
    record.SetRescaleContTargetSD(-1.0);
    // The cast carries a bare 7 through the enum type, and the dump below prints it back as a
    // number.
    record.SetRescalingMethod(static_cast<ADPConst_8_0_0::RescalingMethod>(7));
    record.SetForcedFeatureIndex({-2, 5});
    const std::time_t now = std::time(nullptr);
    // The clock is read after the record was built, so the window opens five seconds earlier to
    // take in the moment of construction.
    const adptest::Lines lines = adptest::Dump(record, now - 5, now);
    adptest::Lines expected = adptest::DefaultDumpWith({"RecastContThreshold = 0", "MaxPercentMissing = -4",
                                                         "SuffixTrimString = ", "RescaleContTargetSD = -1",
                                                         "RescalingMethod = 7", "ForcedFeatureIndex (size = 2)"});
    // The list's elements follow its size line.
    expected.insert(expected.begin() + 3, "  -2 5");
    EXPECT_EQ(lines, expected);
}

}  // namespace adp_settings_test

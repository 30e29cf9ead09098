/*
 * Turns a settings record into a list of text lines and builds the list a test expects, so that
 * two records can be compared line by line. Dump takes the lines between the start and end marks
 * of the record's Display output and appends further values through the getters. DefaultDump
 * writes the same labels in the same order with their default values, and DefaultDumpWith replaces
 * the lines a test names. The lists are compared whole, so a new setting, or a new place for an
 * old one, must be entered on both sides at the same position.
 */
#ifndef PREPFIT_TESTS_ADPSETTINGSDUMP_H
#define PREPFIT_TESTS_ADPSETTINGSDUMP_H

// The settings record as lines "label = value": its own Display dump, then the members Display
// leaves out that the reader sets (reference date and time, name extensions). A reference
// date or time that still holds the clock's reading of the record's construction is masked
// as "<clock>", so dumps compare exactly whenever a test runs.

#include "prepfit/settings/ADPDateTimeConversion.h"
#include "prepfit/settings/ADPSettings.h"

#include "DisplayCapture.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace adptest {

using Lines = std::vector<std::string>;

// The defaults of every shown option, in the order Display writes them.
inline Lines DefaultDump() {
    // Percentages appear here as shares, so a limit of 50 percent reads 0.5. ReplaceMissingTarget
    // and UnsupervisedMerge have lines of their own, apart from the switches per measurement level
    // further down: turning both UnsupervisedMergeOrdinal and UnsupervisedMergeNominal off leaves
    // UnsupervisedMerge at true.
    Lines lines = {"AnalysisWeightFeatureIndex = -1",
                   "FrequencyWeightFeatureIndex = -1",
                   "ForcedFeatureIndex (size = 0)",
                   "TrimBlank = true",
                   "ComputeDateDuration = true",
                   "ExtractYear = false",
                   "ExtractMonth = false",
                   "ExtractDay = false",
                   "DateDurationUnit = 0",
                   "ComputeTimeDuration = true",
                   "ExtractHour = false",
                   "ExtractMinute = false",
                   "ExtractSecond = false",
                   "TimeDurationUnit = 0",
                   "ExcludeTooManyMissing = true",
                   "MaxPercentMissing = 0.5",
                   "ScreeningCatFeature = false",
                   "ScreeningThreshold = 0.95",
                   "ScreeningNominalFeature = true",
                   "ScreeningThresholdForNominal = 100",
                   "CheckMeasureLevelForFeature = true",
                   "CheckMeasureLevelForTarget = true",
                   "RecastContThreshold = 5",
                   "RecastCatThreshold = 10",
                   "DetectOutlierForFeature = true",
                   "DetectOutlierForTarget = false",
                   "HandleOutlierMethod = kTrimToCutoffValues",
                   "OutlierSDCutoff = 3",
                   "ReplaceMissingTarget = false",
                   "ReplaceMissingNominalFeature = true",
                   "ReplaceMissingOrdinalFeature = true",
                   "ReplaceMissingScaleFeature = true",
                   "ReordCatsOfNominalTarget = false",
                   "RescaleContTarget = false",
                   "RescaleContTargetMean = 0",
                   "RescaleContTargetSD = 1",
                   "Rescaling = true",
                   "RescalingMethod = Z-score",
                   "RescalingZscoreMean = 0",
                   "RescalingZscoreSD = 1",
                   "RescalingMinMaxMin = 0",
                   "RescalingMinMaxMax = 100",
                   "SupervisedBinning = true",
                   "SupervisedBinningPvalue = 0.05",
                   "FeatureSelection = true",
                   "FeatureSelectionPvalue = 0.05",
                   "FeatureConstruction = true",
                   "ReorderNominalCats = true",
                   "SupervisedMerge = true",
                   "SupervisedMergePvalue = 0.05",
                   "UnsupervisedMerge = true",
                   "UnsupervisedMergeMin = 0.1"};
    // The default suffix is an underscore and the label's own word, so one word gives the whole
    // line: "Year" makes "SuffixYear = _Year". MergeNominalHasTarget is not in this list because
    // Display does not write it; its line is among the extra ones.
    for (const char* s : {"TrimString", "Year", "Month", "Day", "Hour", "Minute", "Second", "DurationYears",
                          "DurationMonths", "DurationDays", "DurationHours", "DurationMinutes", "DurationSeconds",
                          "RecastCont", "RecastOrdinal", "Outlier", "ReplaceMissingCont", "ReplaceMissingNominal",
                          "ReplaceMissingOrdinal", "RescaleScaleFeature", "AdjustScaleCont", "RearrangeNominal",
                          "MergeNoTarget", "MergeOrdinalHasTarget", "DeriveNewFeatureCont",
                          "CreateOrdinalFeatureCont"})
        lines.push_back(std::string("Suffix") + s + " = _" + s);
    // These lines must keep the order in which Dump appends its getter values. The two references
    // are written as masked, which is what Dump gives for a record whose date and time were not
    // set by a test.
    const Lines extra = {"ReferenceDate = <clock>",
                         "ReferenceTime = <clock>",
                         "ReplaceMissingNominalTarget = false",
                         "ReplaceMissingOrdinalTarget = false",
                         "ReplaceMissingScaleTarget = false",
                         "SuffixMergeNominalHasTarget = _MergeNominalHasTarget",
                         "UnsupervisedMergeOrdinal = true",
                         "UnsupervisedMergeNominal = true",
                         "WayToNoUsedVar = 0",
                         "TargetNameExtension = _transformed",
                         "FeatureNameExtension = _transformed",
                         "RootNameForConstructedFea = feature",
                         "YearExtension = _year",
                         "MonthExtension = _month",
                         "DayExtension = _day",
                         "DurationYearsExtension = _years",
                         "DurationMonthsExtension = _months",
                         "DurationDaysExtension = _days",
                         "HourExtension = _hour",
                         "MinuteExtension = _minute",
                         "SecondExtension = _second",
                         "DurationHoursExtension = _hours",
                         "DurationMinutesExtension = _minutes",
                         "DurationSecondsExtension = _seconds"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// The default dump with the lines of the given labels replaced ("Label = value" each).
inline Lines DefaultDumpWith(const Lines& changes) {
    Lines lines = DefaultDump();
    for (const std::string& change : changes) {
        // The label ends at the first " = ". A change without that separator is taken whole as a
        // label, matches nothing and is reported below.
        const std::string label = change.substr(0, change.find(" = "));
        bool found = false;
        // The comparison includes the " = " after the label, so a label that begins another one
        // does not match it: "Rescaling = false" replaces the line of Rescaling and leaves
        // RescalingMethod alone.
        for (std::string& line : lines)
            if (line.compare(0, label.size() + 3, label + " = ") == 0) {
                // Replaced in place, because the position of a line counts when the lists are
                // compared.
                line = change;
                found = true;
            }
        // A misspelt label in a test row fails here with its text, instead of being dropped and
        // leaving the default expected.
        EXPECT_TRUE(found) << change;
    }
    return lines;
}

// True when the seconds are a default of a record built at a second between the two readings.
inline bool IsClockDate(double value, std::time_t from, std::time_t to) {
    // Integer division cuts the time of day off: 1704110400, noon of 2024-01-01 in UTC, gives day
    // 19723 and so 1704067200 seconds. Both ends are included, and a span across midnight accepts
    // either day. Whole numbers of this size are exact in a double, so == is enough.
    for (std::time_t t = from; t <= to; ++t)
        if (value == static_cast<double>(t / 86400) * AkADP_8_0_0::kSecondsPerDay)
            return true;
    return false;
}
inline bool IsClockTime(double value, std::time_t from, std::time_t to) {
    // The remainder is the second of the UTC day: 1704070925 gives 3725. Testing second by second
    // also works across midnight, where the remainder falls from 86399 to 0 and a plain range
    // check would fail.
    for (std::time_t t = from; t <= to; ++t)
        if (value == static_cast<double>(t % 86400))
            return true;
    return false;
}

// The record's dump; a reference holding the clock reading of a construction between the two
// times is masked.
inline Lines Dump(const AkADP_8_0_0::ADPSettings& r, std::time_t from, std::time_t to) {
    const std::string text = displaytest::Captured([&] { r.Display(); });
    Lines lines;
    std::istringstream in(text);
    std::string line;
    // Text outside the two marks is dropped, and so are the marks. If the start mark were not
    // found, no Display line would be kept and the comparison with the defaults would fail.
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "ADPSettings display start") {
            inside = true;
            continue;
        }
        if (line == "End of display ADPSettings object")
            break;
        if (inside)
            lines.push_back(line);
    }
    const AkADP_8_0_0::ADPDate date = r.GetComputeDurationReferenceDate();
    const AkADP_8_0_0::ADPTime time = r.GetComputeDurationReferenceTime();
    // Seventeen significant digits tell any two doubles apart, so a small error in the stored
    // value is not rounded away. Whole values come out without a decimal point, as in 1704067200,
    // which is how the test rows write them.
    auto seconds = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    // Only the seconds decide on the mask. A masked line shows no calendar fields; any other gives
    // year, month and day followed by the seconds, such as "2024 1 1 1704067200".
    lines.push_back("ReferenceDate = " + (IsClockDate(date.GetValue(), from, to)
                                              ? std::string("<clock>")
                                              : date.ToString() + " " + seconds(date.GetValue())));
    lines.push_back("ReferenceTime = " + (IsClockTime(time.GetValue(), from, to)
                                              ? std::string("<clock>")
                                              : time.ToString() + " " + seconds(time.GetValue())));
    // Gives the same words that Display uses for its switches, so rows write true and false alike
    // for both groups of lines.
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // From here the order is that of the extra lines in DefaultDump; swapping two calls would make
    // every comparison fail.
    lines.push_back("ReplaceMissingNominalTarget = " + flag(r.IsReplaceMissingNominalTarget()));
    lines.push_back("ReplaceMissingOrdinalTarget = " + flag(r.IsReplaceMissingOrdinalTarget()));
    lines.push_back("ReplaceMissingScaleTarget = " + flag(r.IsReplaceMissingScaleTarget()));
    lines.push_back("SuffixMergeNominalHasTarget = " + r.GetSuffixMergeNominalHasTarget());
    lines.push_back("UnsupervisedMergeOrdinal = " + flag(r.IsUnsupervisedMeregeOrdinal()));
    lines.push_back("UnsupervisedMergeNominal = " + flag(r.IsUnsupervisedMeregeNominal()));
    lines.push_back("WayToNoUsedVar = " + std::to_string(r.GetWayToNoUsedVar()));
    lines.push_back("TargetNameExtension = " + r.GetTargetNameExtension());
    lines.push_back("FeatureNameExtension = " + r.GetFeatureNameExtension());
    lines.push_back("RootNameForConstructedFea = " + r.GetRootNameForConstructedFea());
    lines.push_back("YearExtension = " + r.GetYearExtension());
    lines.push_back("MonthExtension = " + r.GetMonthExtension());
    lines.push_back("DayExtension = " + r.GetDayExtension());
    lines.push_back("DurationYearsExtension = " + r.GetDurationYearsExtension());
    lines.push_back("DurationMonthsExtension = " + r.GetDurationMonthsExtension());
    lines.push_back("DurationDaysExtension = " + r.GetDurationDaysExtension());
    lines.push_back("HourExtension = " + r.GetHourExtension());
    lines.push_back("MinuteExtension = " + r.GetMinuteExtension());
    lines.push_back("SecondExtension = " + r.GetSecondExtension());
    lines.push_back("DurationHoursExtension = " + r.GetDurationHoursExtension());
    lines.push_back("DurationMinutesExtension = " + r.GetDurationMinutesExtension());
    lines.push_back("DurationSecondsExtension = " + r.GetDurationSecondsExtension());
    return lines;
}

} // namespace adptest

#endif

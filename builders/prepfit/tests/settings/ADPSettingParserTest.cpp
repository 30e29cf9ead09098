// The settings reader over one fixture dictionary: a table of settings trees, each with the
// status it must end in, the warning list and the dump of the record it must make (the default
// dump with the lines the row changes). The trees use the key texts a host sends, so a
// misspelt key fails here.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/settings/ADPSettingParser.h"

#include "ADPSettingsDump.h"
#include "ADPTestDictionary.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace adp_setting_parser_test {

using AkADP_8_0_0::ADPSettingParser;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPWarning;
using adptest::Keys;
using adptest::Lines;
namespace S = AkADP_8_0_0::ADPStatus;

// Switches go into the trees as texts. The row "booleans as numbers and texts" covers the other
// forms: 0.0 reads as false and 2.0 as true, while the text "TRUE" leaves ExtractDay at false.
const std::string kTrue = "true";
const std::string kFalse = "false";

// Every name extension the default record needs, given with its default text: with these the
// reader applies no default and raises no 210116.
Keys Quiet(Keys more = {}) {
    // The texts equal the defaults, so a row built on Quiet needs no change lines for them. What
    // differs from an empty tree is the status: 0 and an empty warning list instead of
    // kDefaultNameExtension.
    Keys keys = {{"suffixElapsedYears", "_years"},     {"suffixElapsedMonths", "_months"},
                 {"suffixElapsedDays", "_days"},       {"suffixElapsedHours", "_hours"},
                 {"suffixElapsedMinutes", "_minutes"}, {"suffixElapsedSeconds", "_seconds"},
                 {"nameExtForTarget", "_transformed"}, {"nameExtForInputs", "_transformed"},
                 {"rootNameForConsturctedFeature", "feature"}};
    // The row's own keys go after the defaults, and several rows repeat a key already in the list,
    // such as nameExtForInputs with "_Year" after "_transformed". Their expected dumps hold the
    // row's text, so the later entry has to win; inserting at the front would break them.
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Suffixes renamed with random digits read "<digits>" in place of the digits.
Lines MaskDigits(Lines lines) {
    // Matches a line whose label starts with Suffix and whose value is an underscore, letters and
    // then digits to the end: "SuffixYear = _Year4711" becomes "SuffixYear = _Year<digits>". A
    // suffix that was not renamed has no digits and stays as it is, so a missing rename still
    // shows up as a difference. Extension lines such as "YearExtension = _yr" do not start with
    // Suffix and are left alone.
    static const std::regex kRenamed("^(Suffix[A-Za-z]+ = _[A-Za-z]+)[0-9]+$");
    for (std::string& line : lines)
        line = std::regex_replace(line, kRenamed, "$1<digits>");
    return lines;
}

// One reading and its expected outcome. The rows are filled by position, so a new member belongs
// at the end or every row must change with it.
struct Row {
    const char* name;
    Keys keys;
    // The code of the status that ParseAkSetting returns. It can be 0 while the warning list is
    // not empty: in "step 10 replaces the warning of step 9" the later step's status takes the
    // place of the warning, which stays in the list.
    long code;      // 0 for OK
    // Compared only when the code is not 0; a row with code 0 is checked with IsOK instead.
    bool warning;   // severity of a non-zero code
    // Codes in the order they were added, duplicates included. An error is returned but not
    // listed, so the rows that end in an error have an empty list here.
    std::vector<long> warnings;
    // Each label must be one of the default dump, otherwise DefaultDumpWith reports a failure. For
    // a row that ends in an error these are the values stored before the error, because the reader
    // does not take them back.
    Lines changes;  // dump lines that differ from the defaults
    // False for the rows that stop in steps 4 to 9. It stays true for a refused analysis weight,
    // since the frequency weight is in the record by then, and for the blank root name, which is
    // found in step 11.
    bool weightsRead; // step 10 ran: the dictionary's frequency weight is stored
};

// The index comes from the dictionary, not from the settings: the row "unread keys" gives
// frequencyWeight as "income", which is field 0, and still expects 3. The table loop adds this
// line, so the rows need not repeat it.
const std::string kFreqRead = "FrequencyWeightFeatureIndex = 3";

// The rows follow the order of the reading steps, and that order is part of what they test. In
// "error in step 5 leaves steps 6 to 11 at their defaults", ExtractYear is true because its switch
// is read before the outlier cutoff, but the suffix "_yy" and the target mean 9 are not stored. In
// "min-max 5 and 5" the method is already MinMax when the range is refused. Moving a read across a
// check therefore changes the expected dump.
std::vector<Row> Rows() {
    // Comparisons such as x <= 0 or x > 1 are false for NaN, so a check that only looks for bad
    // values would let it through. The rows with it demand kNotPositive for the outlier cutoff and
    // kInvalidPValue for the selection p-value.
    const double kNaN = std::nan("");
    // The statistics library's marker for a missing number. As a reference date it counts as not
    // given and the clock's date stays, whereas as a p-value it is refused.
    const double kMissing = AkCommon_820::AkMV::Missing();
    // Derived values in the rows: a percentage is stored as a share, 30 as 0.3. A negative
    // category limit wraps into the unsigned 64-bit range, so -5 becomes 2^64 - 5 =
    // 18446744073709551611. A time of 90000 seconds keeps its value but shows 1 0 0, as 90000 -
    // 86400 = 3600. Recast thresholds and min-max bounds count as pairs, so one given alone
    // changes nothing. Of an extension that equals an internal suffix, the extension is kept and
    // the suffix renamed; case matters, so the default "_year" does not collide with "_Year".
    return {
        // Defaults and the default name extensions.
        {"empty tree", {}, S::kDefaultNameExtension, true, {S::kDefaultNameExtension}, {}, true},
        {"every needed extension given", Quiet(), 0, false, {}, {}, true},
        {"nothing needs an extension",
         {{"computeDateDuration", kFalse}, {"computeTimeDuration", kFalse}, {"featureConstruction", kFalse},
          {"trimBlanks", kFalse}, {"checkTargetMeasureLevel", kFalse}, {"checkFeatureMeasureLevel", kFalse},
          {"detectFeatureOutliers", kFalse}, {"featureSelection", kFalse},
          {"replaceNominalFeaturesMissingValue", kFalse}, {"replaceOrdinalFeaturesMissingValue", kFalse},
          {"replaceScaleFeaturesMissingValue", kFalse}, {"scaleFeatureRescalingMethod", "noRescaling"},
          {"supervisedBinning", kFalse}, {"supervisedMerging", kFalse}, {"unsupervisedMergeOrdinal", kFalse},
          {"unsupervisedMergeNominal", kFalse}},
         0, false, {},
         {"ComputeDateDuration = false", "ComputeTimeDuration = false", "FeatureConstruction = false",
          "TrimBlank = false", "CheckMeasureLevelForTarget = false", "CheckMeasureLevelForFeature = false",
          "DetectOutlierForFeature = false", "FeatureSelection = false", "ReplaceMissingNominalFeature = false",
          "ReplaceMissingOrdinalFeature = false", "ReplaceMissingScaleFeature = false", "Rescaling = false",
          "SupervisedBinning = false", "SupervisedMerge = false", "UnsupervisedMergeOrdinal = false",
          "UnsupervisedMergeNominal = false"},
         true},
        {"target extension alone still needed by the target check",
         {{"computeDateDuration", kFalse}, {"computeTimeDuration", kFalse}, {"featureConstruction", kFalse},
          {"nameExtForInputs", "_in"}},
         S::kDefaultNameExtension, true, {S::kDefaultNameExtension},
         {"ComputeDateDuration = false", "ComputeTimeDuration = false", "FeatureConstruction = false",
          "FeatureNameExtension = _in"},
         true},
        {"booleans as numbers and texts",
         Quiet({{"trimBlanks", 0.0}, {"extractYearFromDate", 2.0}, {"suffixYear", "_yr"}, {"extractDayFromDate", "TRUE"}}),
         0, false, {}, {"TrimBlank = false", "ExtractYear = true", "YearExtension = _yr"}, true},

        // Step 1 and the category limit, taken without a check and widened with its sign.
        {"category limit read under its switch",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kTrue}, {"maxNOfUniqueCategories", 250.0}}), 0, false, {},
         {"ScreeningThresholdForNominal = 250"}, true},
        {"category limit 1 accepted",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kTrue}, {"maxNOfUniqueCategories", 1.0}}), 0, false, {},
         {"ScreeningThresholdForNominal = 1"}, true},
        {"negative category limit widened to a count no field reaches",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kTrue}, {"maxNOfUniqueCategories", -5.0}}), 0, false, {},
         {"ScreeningThresholdForNominal = 18446744073709551611"}, true},
        {"category limit -1 is the largest count",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kTrue}, {"maxNOfUniqueCategories", -1.0}}), 0, false, {},
         {"ScreeningThresholdForNominal = 18446744073709551615"}, true},
        {"category limit 0 accepted",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kTrue}, {"maxNOfUniqueCategories", 0.0}}), 0, false, {},
         {"ScreeningThresholdForNominal = 0"}, true},
        {"category limit not read with its switch off",
         Quiet({{"excludeFeatureIfHasManyUniqueCatogories", kFalse}, {"maxNOfUniqueCategories", -5.0}}), 0, false, {},
         {"ScreeningNominalFeature = false"}, true},
        {"category limit not read with its switch absent", Quiet({{"maxNOfUniqueCategories", 7.0}}), 0, false, {}, {},
         true},

        // Step 2: reference date and time, units.
        {"today's date 0",
         Quiet({{"computeDateDuration", kTrue}, {"referenceDateType", "todaysDate"}, {"todaysDate", 0.0}}), 0, false,
         {}, {"ReferenceDate = 1970 1 1 0"}, true},
        {"today's date 19723",
         Quiet({{"computeDateDuration", kTrue}, {"referenceDateType", "todaysDate"}, {"todaysDate", 19723.0}}), 0,
         false, {}, {"ReferenceDate = 2024 1 1 1704067200"}, true},
        {"fractional day count keeps its fraction",
         Quiet({{"computeDateDuration", kTrue}, {"referenceDateType", "todaysDate"}, {"todaysDate", -0.75}}), 0,
         false, {}, {"ReferenceDate = 1970 1 1 -64800"}, true},
        {"another type word chooses the explicit date",
         Quiet({{"computeDateDuration", kTrue}, {"referenceDateType", "fixedDate"}, {"todaysDate", 0.0},
                {"referenceDateForDurations", 11016.0}}),
         0, false, {}, {"ReferenceDate = 2000 2 29 951782400"}, true},
        {"reference date not read without its switch", Quiet({{"todaysDate", 0.0}, {"referenceDateForDurations", 5.0}}),
         0, false, {}, {}, true},
        {"missing reference date keeps the clock",
         Quiet({{"computeDateDuration", kTrue}, {"referenceDateForDurations", kMissing}}), 0, false, {}, {}, true},
        {"current time 3725",
         Quiet({{"computeTimeDuration", kTrue}, {"referenceTimeType", "currentTime"}, {"currentTime", 3725.0}}), 0,
         false, {}, {"ReferenceTime = 1 2 5 3725"}, true},
        {"current time -1",
         Quiet({{"computeTimeDuration", kTrue}, {"referenceTimeType", "currentTime"}, {"currentTime", -1.0}}), 0,
         false, {}, {"ReferenceTime = 23 59 59 -1"}, true},
        {"explicit time unreduced",
         Quiet({{"computeTimeDuration", kTrue}, {"referenceTimeForDurations", 90000.0}}), 0, false, {},
         {"ReferenceTime = 1 0 0 90000"}, true},
        {"fixed units",
         Quiet({{"autoChooseDateFieldUnit", "fixed"}, {"dateUnit", "month"}, {"autoChooseTimeFieldUnit", "fixed"},
                {"timeUnit", "second"}}),
         0, false, {}, {"DateDurationUnit = 2", "TimeDurationUnit = 3"}, true},
        {"unknown unit words read as years and hours",
         Quiet({{"autoChooseDateFieldUnit", "fixed"}, {"dateUnit", "week"}, {"autoChooseTimeFieldUnit", "x"},
                {"timeUnit", "Minute"}}),
         0, false, {}, {"DateDurationUnit = 1", "TimeDurationUnit = 1"}, true},
        {"automatic units leave the unit keys unread",
         Quiet({{"autoChooseDateFieldUnit", "automatic"}, {"dateUnit", "day"}, {"timeUnit", "hour"}}), 0, false, {}, {},
         true},

        // Step 3: percentages under their switches.
        {"missing share alone not read", Quiet({{"maxPercentageOfMissingvalue", 30.0}}), 0, false, {}, {}, true},
        {"missing share under its switch",
         Quiet({{"excludeFeatureIfHasHigherPercentageOfMissingValue", kTrue}, {"maxPercentageOfMissingvalue", 30.0}}),
         0, false, {}, {"MaxPercentMissing = 0.3"}, true},
        {"category share under its switch",
         Quiet({{"excludeAlmostConstantCatFeature", kTrue}, {"catFeatureScreenThreshold", 80.0}}), 0, false, {},
         {"ScreeningCatFeature = true", "ScreeningThreshold = 0.8"}, true},

        // Step 4: the recast pair.
        {"recast 10 and 10",
         Quiet({{"scaleToOrdinalValuesNumThreshold", 10.0}, {"ordinalToScaleCategoriesNumThreshold", 10.0}}),
         S::kInvalidRecastThresholds, false, {}, {}, false},
        {"recast 0 and 5",
         Quiet({{"scaleToOrdinalValuesNumThreshold", 0.0}, {"ordinalToScaleCategoriesNumThreshold", 5.0}}),
         S::kInvalidRecastThresholds, false, {}, {}, false},
        {"recast 4 and 12",
         Quiet({{"scaleToOrdinalValuesNumThreshold", 4.0}, {"ordinalToScaleCategoriesNumThreshold", 12.0}}), 0, false,
         {}, {"RecastContThreshold = 4", "RecastCatThreshold = 12"}, true},
        {"recast first alone", Quiet({{"scaleToOrdinalValuesNumThreshold", 4.0}}), 0, false, {}, {}, true},
        {"recast second alone", Quiet({{"ordinalToScaleCategoriesNumThreshold", 2.0}}), 0, false, {}, {}, true},

        // Step 5: outliers, and an error there leaves every later step at its defaults.
        {"outlier options",
         Quiet({{"detectTargetOutliers", kTrue}, {"outliersOperation", "setToMissingVal"},
                {"outlierIdentCutoff", 2.5}}),
         0, false, {}, {"DetectOutlierForTarget = true", "HandleOutlierMethod = kSetToMissingValues",
                        "OutlierSDCutoff = 2.5"}, true},
        {"unknown outlier word keeps the method", Quiet({{"outliersOperation", "clip"}}), 0, false, {}, {}, true},
        {"error in step 5 leaves steps 6 to 11 at their defaults",
         Quiet({{"detectTargetOutliers", kTrue}, {"outlierIdentCutoff", 0.0},
                {"replaceScaleTargetMissingValue", kTrue}, {"targetMean", 9.0}, {"supervisedBinning", kFalse},
                {"extractYearFromDate", kTrue}, {"suffixYear", "_yy"}, {"analysisWeight", "income"},
                {"nameExtForTarget", "_t"}}),
         S::kNotPositive, false, {}, {"DetectOutlierForTarget = true", "ExtractYear = true"}, false},
        {"outlier cutoff not a number", Quiet({{"outlierIdentCutoff", kNaN}}), S::kNotPositive, false, {}, {}, false},

        // Steps 6 and 7; the target SD (mend: its default is 1, a given value must be above 0).
        {"missing-value switches",
         Quiet({{"replaceScaleTargetMissingValue", kTrue}, {"replaceOrdinalTargetMissingValue", kTrue},
                {"replaceNominalTargetMissingValue", kTrue}, {"replaceNominalFeaturesMissingValue", kFalse}}),
         0, false, {}, {"ReplaceMissingScaleTarget = true", "ReplaceMissingOrdinalTarget = true",
                        "ReplaceMissingNominalTarget = true", "ReplaceMissingNominalFeature = false"}, true},
        {"Box-Cox without an SD rescales to SD 1",
         Quiet({{"rescaleScaleTargetUsingBoxCox", kTrue}, {"targetMean", 10.0}}), 0, false, {},
         {"RescaleContTarget = true", "RescaleContTargetMean = 10"}, true},
        {"target SD given", Quiet({{"rescaleScaleTargetUsingBoxCox", kTrue}, {"targetSD", 2.5}}), 0, false, {},
         {"RescaleContTarget = true", "RescaleContTargetSD = 2.5"}, true},
        {"target SD 0", Quiet({{"rescaleScaleTargetUsingBoxCox", kTrue}, {"targetSD", 0.0}}), S::kNotPositive, false,
         {}, {"RescaleContTarget = true"}, false},
        {"target SD -1", Quiet({{"targetSD", -1.0}}), S::kNotPositive, false, {}, {}, false},

        // Step 8: rescaling of inputs.
        {"z-score", Quiet({{"scaleFeatureRescalingMethod", "zScore"}, {"zScore_SD", 2.0}, {"zScore_mean", 5.0}}), 0,
         false, {}, {"RescalingZscoreSD = 2", "RescalingZscoreMean = 5"}, true},
        {"z-score SD 0 leaves the mean unread",
         Quiet({{"scaleFeatureRescalingMethod", "zScore"}, {"zScore_SD", 0.0}, {"zScore_mean", 5.0}}), S::kNotPositive,
         false, {}, {}, false},
        {"z-score keys unread without the method", Quiet({{"zScore_SD", 0.0}}), 0, false, {}, {}, true},
        {"min-max", Quiet({{"scaleFeatureRescalingMethod", "minMax"}, {"minMax_max", 10.0}, {"minMax_min", -10.0}}), 0,
         false, {}, {"RescalingMethod = MinMax", "RescalingMinMaxMax = 10", "RescalingMinMaxMin = -10"}, true},
        {"min-max 5 and 5",
         Quiet({{"scaleFeatureRescalingMethod", "minMax"}, {"minMax_max", 5.0}, {"minMax_min", 5.0}}),
         S::kInvalidMinMaxRange, false, {}, {"RescalingMethod = MinMax"}, false},
        {"min-max maximum alone", Quiet({{"scaleFeatureRescalingMethod", "minMax"}, {"minMax_max", -5.0}}), 0, false, {},
         {"RescalingMethod = MinMax"}, true},
        {"min-max minimum alone", Quiet({{"scaleFeatureRescalingMethod", "minMax"}, {"minMax_min", 500.0}}), 0, false,
         {}, {"RescalingMethod = MinMax"}, true},
        {"no rescaling", Quiet({{"scaleFeatureRescalingMethod", "noRescaling"}}), 0, false, {}, {"Rescaling = false"},
         true},

        // Step 8: switches and p-values (checked even with their operation off).
        {"p-value 1 accepted", Quiet({{"homogeneousSubsetsPValue", 1.0}}), 0, false, {},
         {"SupervisedBinningPvalue = 1"}, true},
        {"p-value 0 refused with binning off", Quiet({{"supervisedBinning", kFalse}, {"homogeneousSubsetsPValue", 0.0}}),
         S::kInvalidPValue, false, {}, {"SupervisedBinning = false"}, false},
        {"p-value 1.5 refused with binning off",
         Quiet({{"supervisedBinning", kFalse}, {"homogeneousSubsetsPValue", 1.5}}), S::kInvalidPValue, false, {},
         {"SupervisedBinning = false"}, false},
        {"selection p-value not a number", Quiet({{"featureSelectionPValue", kNaN}}), S::kInvalidPValue, false, {}, {},
         false},
        {"merge p-value missing", Quiet({{"supervisedMergingPValue", kMissing}}), S::kInvalidPValue, false, {}, {},
         false},
        {"p-value error stops the later switches",
         Quiet({{"featureSelectionPValue", 2.0}, {"featureConstruction", kFalse}, {"supervisedMerging", kFalse}}),
         S::kInvalidPValue, false, {}, {}, false},
        {"operation switches and shares",
         Quiet({{"featureSelection", kFalse}, {"featureSelectionPValue", 0.01}, {"reorderNominalCatsPriorToMerging", kFalse},
                {"supervisedMergingPValue", 0.2}, {"unsupervisedMergeOrdinal", kFalse},
                {"unsupervisedMergingMinPercentageOfCases", 25.0}}),
         0, false, {}, {"FeatureSelection = false", "FeatureSelectionPvalue = 0.01", "ReorderNominalCats = false",
                        "SupervisedMergePvalue = 0.2", "UnsupervisedMergeOrdinal = false",
                        "UnsupervisedMergeMin = 0.25"}, true},

        // Step 9: name extensions of date and time fields.
        {"blank in a year extension ends the reading",
         Quiet({{"extractYearFromDate", kTrue}, {"suffixYear", "_y y"}, {"extractMonthFromDate", kTrue},
                {"suffixMonth", "_mm"}, {"analysisWeight", "income"}, {"nameExtForTarget", "_t"}}),
         S::kBlankInName, false, {}, {"ExtractYear = true", "ExtractMonth = true"}, false},
        {"empty year extension gets its default and a warning",
         Quiet({{"extractYearFromDate", kTrue}, {"suffixYear", ""}}), 0, false, {S::kDefaultNameExtension},
         {"ExtractYear = true"}, true},
        {"extensions of date and time parts",
         Quiet({{"extractHourFromTime", kTrue}, {"suffixHour", "_h"}, {"suffixMinute", "_m"}, {"suffixDay", "_d"}}), 0,
         false, {}, {"ExtractHour = true", "HourExtension = _h", "MinuteExtension = _m", "DayExtension = _d"}, true},
        {"blank in an unneeded extension is an error too", Quiet({{"suffixSecond", "a b"}}), S::kBlankInName, false, {},
         {}, false},

        // Step 10: weights.
        {"analysis weight by name", Quiet({{"analysisWeight", "income"}}), 0, false, {},
         {"AnalysisWeightFeatureIndex = 0"}, true},
        {"analysis weight of a numeric categorical field", Quiet({{"analysisWeight", "grade"}}), 0, false, {},
         {"AnalysisWeightFeatureIndex = 1"}, true},
        {"unknown analysis weight",
         Quiet({{"analysisWeight", "nosuch"}, {"nameExtForTarget", "_t"}}), S::kInvalidAnalysisWeight, false, {}, {},
         true},
        {"analysis weight of a text field", Quiet({{"analysisWeight", "comment"}}), S::kInvalidAnalysisWeight, false, {},
         {}, true},
        {"analysis weight named differently in case", Quiet({{"analysisWeight", "Income"}}), S::kInvalidAnalysisWeight,
         false, {}, {}, true},
        {"step 10 replaces the warning of step 9",
         Quiet({{"extractDayFromDate", kTrue}, {"suffixElapsedYears", ""}, {"analysisWeight", "income"}}), 0, false,
         {S::kDefaultNameExtension}, {"ExtractDay = true", "AnalysisWeightFeatureIndex = 0"}, true},

        // Step 11 and step 12.
        {"blank in the root name", Quiet({{"rootNameForConsturctedFeature", "new feature"}}), S::kBlankInName, false,
         {}, {}, true},
        {"input extension equal to the year suffix",
         Quiet({{"nameExtForInputs", "_Year"}}), 0, false, {},
         {"FeatureNameExtension = _Year", "SuffixYear = _Year<digits>"}, true},
        {"extensions equal to several suffixes",
         Quiet({{"extractHourFromTime", kTrue}, {"suffixHour", "_Outlier"}, {"rootNameForConsturctedFeature", "_Day"},
                {"nameExtForTarget", "_TrimString"}}),
         0, false, {},
         {"ExtractHour = true", "HourExtension = _Outlier", "RootNameForConstructedFea = _Day",
          "TargetNameExtension = _TrimString", "SuffixOutlier = _Outlier<digits>", "SuffixDay = _Day<digits>",
          "SuffixTrimString = _TrimString<digits>"},
         true},

        // Keys a host may write that are never read: no path or name comes from the settings.
        {"unread keys",
         Quiet({{"outputPmmlFile", "/tmp/prepared.xml"}, {"outputFilePath", "/etc"}, {"outputName", "x"},
                {"outputMode", "file"}, {"autoOutputName", kFalse}, {"frequencyWeight", "income"},
                {"forcedVariable", "grade"}, {"unsupervisedMerging", kFalse}, {"excludeConstantScaleFeature", kTrue},
                {"excludeNoUsedField", "setDirectionNone"}}),
         0, false, {}, {}, true},
    };
}

// Runs the rows one by one, with a new tree, warning list and parser for each, so no row depends
// on an earlier one. It checks the status, then the warning list, then the whole record as text,
// which also catches a setting that changed without being named in the row.
TEST(ADPSettingParserTest, TableOfSettingsTrees) {
    const AkXML_820::AkVarList fixture = adptest::KindsDictionary();
    for (const Row& row : Rows()) {
        // The rows share the same assertions, so a failure message would not tell which row it
        // belongs to without this name.
        SCOPED_TRACE(row.name);
        AkXML_820::AkSettings tree = adptest::SettingsTree(row.keys);
        AkXML_820::AkVarList fields = fixture;
        ADPWarning warnings;
        // Seeds the list with a code that no row expects. If the parser did not clear the list,
        // the comparison with row.warnings would fail in every row.
        warnings.AddWarning(S::Warning(S::kNoValidFieldLeft)); // emptied by the reader
        // The record takes its default reference date and time from the clock when the parser is
        // built, so the two readings must enclose the constructor and nothing may move it out from
        // between them. Dump tries each second of this span, which covers a construction that
        // crosses a second or midnight.
        const std::time_t from = std::time(nullptr);
        ADPSettingParser parser(tree, fields, warnings);
        const std::time_t to = std::time(nullptr);
        const AkCommon_820::AkStatus status = parser.ParseAkSetting();

        // The code alone does not tell an error from a warning, so the severity is compared as
        // well. "empty tree", for example, must end in kDefaultNameExtension as a warning and not
        // as an error.
        EXPECT_EQ(status.GetErrorCode(), row.code);
        if (row.code == 0)
            EXPECT_TRUE(status.IsOK());
        else
            EXPECT_EQ(status.IsWarning(), row.warning);
        // The parser keeps the status it returned, so a caller may ask for it later and get the
        // same answer.
        EXPECT_EQ(status, parser.GetStatus());
        std::vector<long> listed;
        for (const AkCommon_820::AkStatus& w : warnings.GetWarning()) {
            // Entries of the list must have warning severity; an error that found its way into it
            // would fail here even if its code were expected.
            EXPECT_TRUE(w.IsWarning());
            listed.push_back(w.GetErrorCode());
        }
        EXPECT_EQ(listed, row.warnings);

        // The row is const, so the frequency weight line is added to a copy of its changes.
        Lines changes = row.changes;
        if (row.weightsRead)
            changes.push_back(kFreqRead);
        // Only the actual dump is masked, because the rows already write "<digits>" themselves.
        // The two lists are compared whole, so a line that is missing, extra or out of order fails
        // as well as a wrong value.
        EXPECT_EQ(MaskDigits(adptest::Dump(parser.GetADPSettings(), from, to)), adptest::DefaultDumpWith(changes));
    }
}

// A renamed suffix is its old text followed by the digits of one draw; when that collides with
// a name extension, the whole buffer of digits drawn so far is appended again.
TEST(ADPSettingParserTest, RenamedSuffixDigits) {
    // The tree stays empty and ParseAkSetting is not called; the test uses the parser just to
    // reach CreateNewDefExtName.
    AkXML_820::AkSettings tree;
    AkXML_820::AkVarList fields = adptest::KindsDictionary();
    ADPWarning warnings;
    ADPSettingParser parser(tree, fields, warnings);

    // The same seed repeats the same sequence of rand, so these two values are the draws the calls
    // below will see. The expected texts are built from them because the numbers themselves differ
    // between C libraries.
    std::srand(7);
    const std::string first = std::to_string(std::rand());
    const std::string second = std::to_string(std::rand());
    std::string result;
    // Reseeding before each call makes its first draw equal to first again. Without it the call
    // would go on with the third number of the sequence.
    std::srand(7);
    parser.CreateNewDefExtName("_x", result, {"_a", "_b"});
    EXPECT_EQ(result, "_x" + first);
    std::srand(7);
    // The first candidate is now taken, which forces a second round. With draws 12 and 34 the
    // first try gives "_x12"; the buffer then holds "1234" and is appended to it, giving
    // "_x121234". The string still holds the answer of the previous call, which must be replaced,
    // not extended.
    parser.CreateNewDefExtName("_x", result, {"_a", "_x" + first});
    EXPECT_EQ(result, "_x" + first + first + second);
}

// Calls the parser's helpers directly on a parser that has read nothing, so the names and suffixes
// seen here are the defaults of a new record.
TEST(ADPSettingParserTest, HelperTablesAndChecks) {
    AkXML_820::AkSettings tree;
    AkXML_820::AkVarList fields = adptest::KindsDictionary();
    ADPWarning warnings;
    ADPSettingParser parser(tree, fields, warnings);
    // The old entry shows that the vector is replaced: it is absent from the expected list.
    std::vector<std::string> names = {"stale"};
    parser.CreateNameExtVec(names);
    // Fifteen names in a fixed order: date parts, date durations, time parts, time durations, then
    // the target extension, the input extension and the root name. "_transformed" appears twice
    // because target and inputs share that default, and the duplicate is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"_year", "_month", "_day", "_years", "_months", "_days", "_hour",
                                               "_minute", "_second", "_hours", "_minutes", "_seconds", "_transformed",
                                               "_transformed", "feature"}));
    std::vector<ADPSettingParser::SuffixAccess> pairs;
    parser.CreateStrFuncPairs(pairs);
    // An ASSERT, since the lines below index entry 24 and the last one; with a shorter table they
    // would read outside the vector. The 27 are the 26 suffixes that Display writes and the one
    // for merging nominal fields with a target.
    ASSERT_EQ(pairs.size(), 27u);
    // The first half of a pair is a pointer to a getter, called on this const record, so it has to
    // be a const member function.
    const ADPSettings& record = parser.GetADPSettings();
    // First, 25th and last entry together pin the order of the table. Entry 24 is the suffix that
    // Display leaves out, which makes it the easiest one to lose.
    EXPECT_EQ((record.*pairs.front().first)(), "_TrimString");
    EXPECT_EQ((record.*pairs[24].first)(), "_MergeNominalHasTarget");
    EXPECT_EQ((record.*pairs.back().first)(), "_CreateOrdinalFeatureCont");

    // A valid p-value lies above 0 and at most at 1. The bounds have no tolerance: 1e-300 passes
    // although it is nearly 0, and 1.0000001 is refused although it is nearly 1.
    const struct {
        double p;
        bool valid;
    } kPValues[] = {{1.0, true}, {1e-300, true}, {0.0, false}, {-0.1, false}, {1.0000001, false}, {std::nan(""), false}};
    for (const auto& c : kPValues)
        EXPECT_EQ(ADPSettingParser::IsPValueValid(c.p), c.valid) << c.p;
    EXPECT_TRUE(ADPSettingParser::HasBlank("a b"));
    EXPECT_TRUE(ADPSettingParser::HasBlank(" "));
    // Only the space character counts as a blank here, so a tab passes. An empty name has no blank
    // either; the empty case is handled by the defaults of step 9 instead.
    EXPECT_FALSE(ADPSettingParser::HasBlank("a\tb"));
    EXPECT_FALSE(ADPSettingParser::HasBlank(""));

    // A start value that is neither the answer nor the "no weight" index -1, so the check after
    // the refused name shows that a failed lookup leaves the caller's index untouched.
    int index = 42;
    std::string name = "region";
    EXPECT_EQ(parser.GetWeightVarIndx(name, fields, index).GetErrorCode(), S::kInvalidAnalysisWeight);
    EXPECT_EQ(index, 42);
    name = "freq";
    // The same variable is used again, so a successful lookup has to overwrite the 42.
    EXPECT_TRUE(parser.GetWeightVarIndx(name, fields, index).IsOK());
    EXPECT_EQ(index, adptest::kFreq);
}

// The two operations the reading sequence does not call.
TEST(ADPSettingParserTest, NoUsedFieldSettingAndTargetCheck) {
    // The order of the words matters because they are applied to one record in turn. It starts at
    // 0, so the first word must raise it to 1, "filterOut" must bring it back to 0, and the repeat
    // must raise it again. "other" comes after a 1 and must not turn it to 0.
    const struct {
        const char* word;
        int expected;
    } kWords[] = {{"setDirectionNone", 1}, {"filterOut", 0}, {"setDirectionNone", 1}, {"other", 1}};
    AkXML_820::AkVarList fields = adptest::KindsDictionary();
    ADPWarning warnings;
    AkXML_820::AkSettings empty;
    ADPSettingParser parser(empty, fields, warnings);
    // Declared outside the loop so that each word meets the value left by the word before it.
    ADPSettings record;
    for (const auto& c : kWords) {
        // The parser itself was built on the empty tree, so the word can be found only if the
        // operation reads the tree passed to it.
        AkXML_820::AkSettings tree = adptest::SettingsTree({{"excludeNoUsedField", c.word}});
        EXPECT_TRUE(parser.ParseNoUsedFieldSetting(tree, record).IsOK());
        EXPECT_EQ(record.GetWayToNoUsedVar(), c.expected) << c.word;
    }

    // With no target, selection and merging each add their own warning, selection first, and the
    // returned status is that of the last one added. So both switches on gives kNoTargetForMerging
    // although two warnings are listed. With both off, or with a target present, nothing is
    // reported.
    const struct {
        bool target, selection, merge;
        long code;
        std::vector<long> listed;
    } kChecks[] = {{false, true, true, S::kNoTargetForMerging, {S::kNoTargetForSelection, S::kNoTargetForMerging}},
                   {false, true, false, S::kNoTargetForSelection, {S::kNoTargetForSelection}},
                   {false, false, false, 0, {}},
                   {true, true, true, 0, {}}};
    for (const auto& c : kChecks) {
        // Built anew for each case, so a target role set in one case cannot reach the next.
        AkXML_820::AkVarList dictionary = adptest::KindsDictionary();
        // The fixture has no target of its own, as the first two cases show, so the role is given
        // to one field when a case needs it.
        if (c.target)
            dictionary.SetVariableRole(adptest::kGrade, AkXML_820::IAkVariable::TargetRole);
        ADPWarning list;
        ADPSettingParser checker(empty, dictionary, list);
        ADPSettings r;
        r.SetFeatureSelection(c.selection);
        r.SetSupervisedMerge(c.merge);
        const AkCommon_820::AkStatus status = checker.CheckSettingsValidation(r, dictionary);
        EXPECT_EQ(status.GetErrorCode(), c.code);
        // A missing target is a warning, not an error, and the OK status of the last two cases
        // must not count as a warning.
        EXPECT_EQ(status.IsWarning(), c.code != 0);
        std::vector<long> listed;
        for (const auto& w : list.GetWarning())
            listed.push_back(w.GetErrorCode());
        EXPECT_EQ(listed, c.listed);
    }
}

}  // namespace adp_setting_parser_test

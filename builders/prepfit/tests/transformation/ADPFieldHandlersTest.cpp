// The handlers of texts, recasts, dates and times, outliers and rescaling, run on small field
// lists with a data pass where they need statistics, and the derived values of their rules
// record by record against R (tests/data/derived_r.csv, written by
// tools/refgen/prepfit_derived.R).
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPFieldHandlers.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "transformation/ADPHandlerFixture.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace adp_field_handlers_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkXML_820::IAkVariable;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
using adptest::Near;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

// A field list over the dictionary, every field in order.
// Names of the fields appended after the first `from`, with "!" for an excluded one.
std::vector<std::string> Appended(const ADPVariableHandleList& list, int from) {
    std::vector<std::string> names;
    // The first `from` fields are left out; a caller passing 0 gets sources and derived fields
    // alike.
    for (int i = from; i < list.Size(); ++i)
        names.push_back(list.GetVar(i)->GetVariableName() + (list.GetVar(i)->IsExcluded() ? "!" : ""));
    return names;
}

// The reference table spells a blank as a dot and a tab as >, which keeps trailing blanks visible:
// "ab.>" becomes ab, a blank and a tab. A real dot or > therefore cannot be expressed in a trim
// row.
std::string Decode(std::string text) {
    for (char& c : text) {
        if (c == '.') c = ' ';
        else if (c == '>') c = '\t';
    }
    return text;
}

// The columns of one kind of reference row, as parallel vectors in file order. The two text
// vectors are filled for every kind; the three numeric ones stay empty for trim, so only the text
// ones may be indexed there.
struct Reference {
    std::vector<double> input;
    std::vector<std::string> inputText;
    std::vector<double> reference;
    std::vector<double> expected;
    std::vector<std::string> expectedText;
};

std::map<std::string, Reference> ReadReference() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/derived_r.csv");
    std::map<std::string, Reference> byKind;
    const int cKind = table.Column("kind");
    const int cInput = table.Column("input");
    const int cRef = table.Column("reference");
    const int cExpected = table.Column("expected");
    for (const quotedcsv::CsvRow& row : table.rows) {
        // operator[] creates the entry at the first row of a kind, so the rows of a kind need not
        // stand together in the file.
        Reference& r = byKind[row[cKind].text];
        r.inputText.push_back(row[cInput].text);
        r.expectedText.push_back(row[cExpected].text);
        // The texts are stored before this test and the numbers after it, because std::stod throws
        // on a text that does not begin with a number.
        if (row[cKind].text == "trim") continue;
        r.input.push_back(std::stod(row[cInput].text));
        r.reference.push_back(std::stod(row[cRef].text));
        r.expected.push_back(std::stod(row[cExpected].text));
    }
    return byKind;
}

// Storage type 1 keeps its value in intValue; other types are read from realValue. Comparing
// through this function leaves a rule free to return an integer or a real.
double NumberOf(const RawData& d) { return d.storageType == 1 ? static_cast<double>(d.intValue) : d.realValue; }

TEST(ADPFieldHandlersTest, DateTimeAndTextValuesEqualR) {
    const auto reference = ReadReference();
    const struct {
        const char* kind;
        Action action;
        // Storage type of the raw value: 4 for a date, 5 for a time.
        int type;
    } kinds[] = {
        {"date_year", kDateElementYear, 4},     {"date_month", kDateElementMonth, 4},   {"date_day", kDateElementDay, 4},
        {"date_years", kDateDurationsYear, 4},  {"date_months", kDateDurationsMonth, 4}, {"date_days", kDateDurationsDay, 4},
        {"time_hour", kTimeElementHour, 5},     {"time_minute", kTimeElementMinute, 5}, {"time_second", kTimeElementSecond, 5},
        {"time_hours", kTimeDurationsHour, 5},  {"time_minutes", kTimeDurationsMinute, 5},
        {"time_seconds", kTimeDurationsSecond, 5},
    };
    for (const auto& k : kinds) {
        const Reference& r = reference.at(k.kind);
        // A kind that is absent makes at() throw; this catches one that is there with too few
        // rows, which would let the loop below pass while checking next to nothing.
        ASSERT_GT(r.input.size(), 10u) << k.kind;
        ADPDateTimeFunctionRule rule{ADPOperationInfo(kDateTimeHandle, k.action)};
        rule.AddFieldRef("v", 0);
        // The reference of the first row serves all rows of the kind, so the table has to keep it
        // constant within a kind. It is set for the element actions as well as for the durations.
        rule.AddDoubleParameter(r.reference[0]);
        for (size_t i = 0; i < r.input.size(); ++i) {
            const RawData* out = rule.TransformData(adptest::RecordOf({RawReal(r.input[i], k.type)}));
            EXPECT_FALSE(out->missing);
            EXPECT_TRUE(Near(NumberOf(*out), r.expected[i], 1e-15)) << k.kind << " " << r.input[i];
        }
    }
    const Reference& trim = reference.at("trim");
    ADPTrimEndFunctionRule rule;
    rule.AddFieldRef("s", 0);
    for (size_t i = 0; i < trim.inputText.size(); ++i)
        EXPECT_EQ(rule.TransformData(adptest::RecordOf({RawText(Decode(trim.inputText[i]))}))->text, Decode(trim.expectedText[i]));
}

TEST(ADPFieldHandlersTest, RescaledValuesAndStatisticsEqualR) {
    const auto reference = ReadReference();
    // The kind x holds the source values. Row i of each rescaled kind must belong to value i of x,
    // because both are walked with one index below.
    const std::vector<double>& x = reference.at("x").input;
    const struct {
        const char* kind;
        Action action;
        // Mean and SD for the z-score cases, minimum and maximum for the min-max cases.
        double a, b;
    } cases[] = {
        {"zscore_0_1", kZscoreContFeature, 0, 1}, {"zscore_50_10", kZscoreContFeature, 50, 10},
        {"minmax_0_100", kMinMaxContFeature, 0, 100}, {"minmax_-1_1", kMinMaxContFeature, -1, 1},
    };
    for (const auto& c : cases) {
        ADPSettings settings;
        // Both pairs of settings are filled from a and b, and the action decides which pair
        // counts: for minmax_0_100 the z-score SD becomes 100 as well, which must not show in the
        // result.
        settings.SetRescalingZscoreMean(c.a);
        settings.SetRescalingZscoreSD(c.b);
        settings.SetRescalingMinMaxMin(c.a);
        settings.SetRescalingMinMaxMax(c.b);
        AkXML_820::AkVarList dictionary;
        dictionary.AddContVar("x", "X", IAkVariable::InputRole);
        const auto list = ListOf(settings, dictionary);
        Rows rows;
        for (double v : x) rows.push_back({RawReal(v)});
        // The rescaling constants depend on the statistics of the source, so the pass has to
        // precede the handler.
        RunPass(*list, rows);
        ADPWarning warnings;
        ASSERT_TRUE(RunHandler(ADPRescaleContFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, c.action), *list, &warnings)).IsOK());
        EXPECT_TRUE(warnings.GetWarning().empty());
        ASSERT_EQ(list->Size(), 2);
        EXPECT_EQ(Appended(*list, 0), (std::vector<std::string>{"x!", "x_RescaleScaleFeature"}));
        ADPVariableHandleInfo* derived = list->GetVar(1);
        const std::vector<double>& expected = reference.at(c.kind).expected;
        // Applies the rule to single records outside any pass, so the values are checked
        // separately from the statistics below.
        for (size_t i = 0; i < x.size(); ++i) {
            const RawData* out = derived->GetTransformRule()->TransformData(adptest::RecordOf({RawReal(x[i])}));
            EXPECT_TRUE(Near(out->realValue, expected[i], 1e-12)) << c.kind << " " << x[i];
        }
        // The expected mean and SD are worked out from R's rescaled values, with n - 1 as the
        // divisor. The list has had no second pass since the field was derived, so its statistics
        // must have been supplied by the handler.
        const double n = static_cast<double>(expected.size());
        const double mean = std::accumulate(expected.begin(), expected.end(), 0.0) / n;
        double ss = 0;
        for (double v : expected) ss += (v - mean) * (v - mean);
        const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(derived->GetUnivariateStatistics());
        ASSERT_NE(stats, nullptr);
        EXPECT_TRUE(Near(stats->GetMean(), mean, 1e-12)) << c.kind;
        EXPECT_TRUE(Near(stats->GetSD(), std::sqrt(ss / (n - 1)), 1e-12)) << c.kind;
        EXPECT_TRUE(Near(stats->GetMin(), *std::min_element(expected.begin(), expected.end()), 1e-12)) << c.kind;
        EXPECT_TRUE(Near(stats->GetMax(), *std::max_element(expected.begin(), expected.end()), 1e-12)) << c.kind;
    }
}

TEST(ADPFieldHandlersTest, RescalingTreatsContinuousFeaturesOnly) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
    dictionary.AddCatVar("c", "C", std::vector<double>{1, 2}, IAkVariable::InputRole);
    dictionary.AddContVar("k", "K", IAkVariable::InputRole);
    const auto list = ListOf(settings, dictionary);
    // k is 4 in both records, so its SD is 0. y is continuous but a target, and c is categorical,
    // which leaves k as the one field to rescale.
    RunPass(*list, {{RawReal(1), RawReal(1), RawReal(4)}, {RawReal(2), RawReal(2), RawReal(4)}});
    ADPWarning warnings;
    ASSERT_TRUE(RunHandler(ADPRescaleContFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), *list, &warnings)).IsOK());
    // Only k is rescaled; a constant source maps to the requested mean without dividing by 0.
    EXPECT_EQ(Appended(*list, 0), (std::vector<std::string>{"y", "c", "k!", "k_RescaleScaleFeature"}));
    // k sits at index 2, so the record needs values for y and c in front of it. The settings are
    // untouched, so the mean asked for is the default, 0.
    EXPECT_EQ(list->GetVar(3)->GetTransformRule()->TransformData(adptest::RecordOf({RawReal(0), RawReal(0), RawReal(4)}))->realValue, 0.0);
    const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(list->GetVar(3)->GetUnivariateStatistics());
    EXPECT_EQ(stats->GetMin(), 0.0);
    EXPECT_EQ(stats->GetMax(), 0.0);
    EXPECT_EQ(stats->GetSD(), 0.0);
    // With k excluded nothing continuous is left: the warning, and no field treated.
    list->GetVar(3)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    // The original k was excluded by the first run and its replacement has just been excluded too,
    // while y does not count as a target. The handler reports this as a warning and still returns
    // OK.
    ASSERT_TRUE(RunHandler(ADPRescaleContFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kMinMaxContFeature), *list, &warnings)).IsOK());
    // The warnings object is shared by both runs, so a single entry also shows that the first run
    // added none.
    ASSERT_EQ(warnings.GetWarning().size(), 1u);
    EXPECT_EQ(warnings.GetWarning()[0], Status::Warning(Status::kNoContFeatureToRescale));
    // The action is one the handler knows, but the operation is not its own, and that alone must
    // give the error.
    EXPECT_EQ(RunHandler(ADPRescaleContFeatureHandler(ADPOperationInfo(kOutlierIdentification, kZscoreContFeature), *list, &warnings)),
              Status::Error(Status::kWrongOperation));
}

// Date fields under the given settings: the names the handler appends before the first pass,
// then, after a pass over the day counts, the names with "!" for those excluded by the choice.
struct DateRun {
    // Taken before any data are read, and without the source: one name for each feature the
    // settings ask for.
    std::vector<std::string> made;
    std::vector<std::string> chosen;
};

// Calls the handler three times on one list: once to append the features, then, after the pass,
// once to choose among dates and once among times. Both choices run whatever the storage, so the
// one that does not apply must leave the fields alone. The checks are EXPECT because the ASSERT
// macros need a function returning void.
DateRun RunDates(const ADPSettings& settings, IAkVariable::VariableStorage storage, const std::vector<double>& values) {
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("d", "D", IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(storage);
    const auto list = ListOf(settings, dictionary);
    EXPECT_TRUE(RunHandler(ADPDateTimeFeatureHandler(ADPOperationInfo(kDateTimeHandle, kUnknownAction), *list, nullptr)).IsOK());
    DateRun run;
    for (int i = 1; i < list->Size(); ++i) run.made.push_back(list->GetVar(i)->GetVariableName());
    Rows rows;
    // 4, 5 and 6 are the raw storage types of date, time and timestamp values.
    const int type = storage == IAkVariable::DateStorage ? 4 : storage == IAkVariable::TimeStorage ? 5 : 6;
    for (double v : values) rows.push_back({RawReal(v, type)});
    // The derived fields must exist by now, so that the pass gathers the statistics of the
    // durations, on which the choice rests.
    RunPass(*list, rows);
    EXPECT_TRUE(RunHandler(ADPDateTimeFeatureHandler(ADPOperationInfo(kDateTimeHandle, kSelectDateBestDuration), *list, nullptr)).IsOK());
    EXPECT_TRUE(RunHandler(ADPDateTimeFeatureHandler(ADPOperationInfo(kDateTimeHandle, kSelectTimeBestDuration), *list, nullptr)).IsOK());
    run.chosen = Appended(*list, 0);
    // Sources are excluded by (2, 15); durations by the choice that dropped them.
    EXPECT_EQ(list->GetVar(0)->GetExcludedOperation(), ADPOperationInfo(kDateTimeHandle, kExcludeDateTimeSource));
    return run;
}

TEST(ADPFieldHandlersTest, DateAndTimeFeaturesAndTheBestUnit) {
    ADPSettings settings;
    settings.SetComputeDurationReferenceDate(ADPDate::FromDayCount(10957));  // 2000-01-01
    // With the reference at 0 a time value is its own duration in seconds.
    settings.SetComputeDurationReferenceTime(ADPTime(0));
    settings.SetExtractYear(true);
    settings.SetExtractMonth(true);
    settings.SetExtractDay(true);
    // 11138 - 10957 = 181 days, about 0.50 years or 5.9 months: years stay below 1 while months
    // reach it.
    const DateRun all = RunDates(settings, IAkVariable::DateStorage, {10957, 11138});
    // Elements come before durations, each from the largest unit to the smallest; the comparison
    // covers this order too.
    EXPECT_EQ(all.made, (std::vector<std::string>{"d_Year", "d_Month", "d_Day", "d_DurationYears", "d_DurationMonths",
                                                  "d_DurationDays"}));
    // Up to 2000-06-30: months kept.
    EXPECT_EQ(all.chosen, (std::vector<std::string>{"d!", "d_Year", "d_Month", "d_Day", "d_DurationYears!", "d_DurationMonths",
                                                    "d_DurationDays!"}));
    // Without the elements the expected lists below hold the source and the durations alone.
    settings.SetExtractYear(false);
    settings.SetExtractMonth(false);
    settings.SetExtractDay(false);
    struct Case {
        IAkVariable::VariableStorage storage;
        std::vector<double> values;
        std::vector<std::string> chosen;
    };
    // The time rows sit on the borders between units: 59.5 seconds do not make a minute, 60 make
    // exactly one, and 3600 make exactly one hour. 216000 seconds are 60 hours, where no unit is
    // expected to be kept. With every date before the reference no duration reaches 1, and days
    // are what remains.
    const Case cases[] = {
        // Every date before the reference: days kept.
        {IAkVariable::DateStorage, {10900, 10950}, {"d!", "d_DurationYears!", "d_DurationMonths!", "d_DurationDays"}},
        // Exactly 365.25 days after it: years kept (1); months (12) and days excluded.
        {IAkVariable::DateStorage, {10957, 11322.25}, {"d!", "d_DurationYears", "d_DurationMonths!", "d_DurationDays!"}},
        {IAkVariable::TimeStorage, {0, 59.5}, {"d!", "d_DurationHours!", "d_DurationMinutes!", "d_DurationSeconds"}},
        {IAkVariable::TimeStorage, {0, 60}, {"d!", "d_DurationHours!", "d_DurationMinutes", "d_DurationSeconds!"}},
        {IAkVariable::TimeStorage, {0, 3600}, {"d!", "d_DurationHours", "d_DurationMinutes!", "d_DurationSeconds!"}},
        {IAkVariable::TimeStorage, {0, 216000}, {"d!", "d_DurationHours!", "d_DurationMinutes!", "d_DurationSeconds!"}},
        // A timestamp gets nothing and is excluded.
        {IAkVariable::TimestampStorage, {1e9}, {"d!"}},
    };
    // The label is the last value of the row, the largest one, on which the choice of the unit
    // turns.
    for (const Case& c : cases) EXPECT_EQ(RunDates(settings, c.storage, c.values).chosen, c.chosen) << c.values.back();
    // A fixed unit: only that duration, and the choice keeps it.
    settings.SetDateDurationUnit(ADPConst_8_0_0::kDateUnitMonths);
    // 20000 lies 9043 days, or 24.8 years, after the reference, so years would qualify in a free
    // choice; the fixed unit overrides that.
    EXPECT_EQ(RunDates(settings, IAkVariable::DateStorage, {10957, 20000}).chosen, (std::vector<std::string>{"d!", "d_DurationMonths"}));
    // The duration rule carries the reference day number.
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("d", "D", IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::DateStorage);
    const auto list = ListOf(settings, dictionary);
    ASSERT_TRUE(RunHandler(ADPDateTimeFeatureHandler(ADPOperationInfo(kDateTimeHandle, kUnknownAction), *list, nullptr)).IsOK());
    // The settings still hold the fixed unit, so a single duration joins the source.
    ASSERT_EQ(list->Size(), 2);
    // Parameter 0 is the reference as a day count, the same slot that the comparison with R fills
    // by hand.
    EXPECT_EQ(list->GetVar(1)->GetTransformRule()->GetDoubleParameter(0), 10957);
    EXPECT_EQ(list->GetVar(1)->GetMeasureLevel(), ADPVariableHandleInfo::MeasureScale);
    EXPECT_EQ(list->GetVar(1)->GetVariableStorage(), IAkVariable::RealStorage);
    EXPECT_FALSE(IsDateTimeDurationAction(kDateElementDay));
    EXPECT_TRUE(IsDateTimeDurationAction(kTimeDurationsSecond));
}

TEST(ADPFieldHandlersTest, TrailingBlanks) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("clean", "Clean", std::vector<std::string>{"a"}, IAkVariable::InputRole);
    dictionary.AddCatVar("tabbed", "Tabbed", std::vector<std::string>{"a"}, IAkVariable::InputRole);
    dictionary.AddContVar("n", "N", IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    dictionary.GetVarAt(1)->SetVariableStorage(IAkVariable::StringStorage);
    dictionary.GetVarAt(2)->SetVariableStorage(IAkVariable::RealStorage);
    const auto list = ListOf(settings, dictionary);
    // Whether trimming is needed shows only in the data, so before the pass each text field gets a
    // trimmed copy. The numeric n gets none.
    ASSERT_TRUE(RunHandler(ADPStringFeatureHandler(ADPOperationInfo(kHandleStringFeature, kTrimTrailing), *list, nullptr)).IsOK());
    // A text field derived by another step is not touched by the choice.
    const int other = list->AddVar("clean_mv", list->GetVar(0)->GetVariable(), ADPOperationInfo(kHandleMissingValue, kReplaceMissingNominalFeature));
    list->GetVar(other)->GetTransformRule()->AddFieldRef("clean", 0);
    // The blank in " c" is a leading one, which trimming the end leaves in place, while "d\t" ends
    // in a tab. So only the second field is changed by trimming.
    RunPass(*list, {{RawText("a"), RawText("b"), RawReal(1)}, {RawText(" c"), RawText("d\t"), RawReal(2)}});
    // The second call drops one of each pair: for clean the copy, which equals its source, and for
    // tabbed the source, whose copy takes over.
    ASSERT_TRUE(RunHandler(ADPStringFeatureHandler(ADPOperationInfo(kHandleStringFeature, kExcludeTrimTrailFeature), *list, nullptr)).IsOK());
    EXPECT_EQ(Appended(*list, 0), (std::vector<std::string>{"clean", "tabbed!", "n", "clean_TrimString!", "tabbed_TrimString", "clean_mv"}));
    // The two exclusions carry different actions: a source replaced by its copy is marked with the
    // trimming, a needless copy with the choice. Swapping them would misstate why a field is gone.
    EXPECT_EQ(list->GetVar(1)->GetExcludedOperation(), ADPOperationInfo(kHandleStringFeature, kTrimTrailing));
    EXPECT_EQ(list->GetVar(3)->GetExcludedOperation(), ADPOperationInfo(kHandleStringFeature, kExcludeTrimTrailFeature));
    // A fresh list is built after this change, so the setting meets fields that have no copies
    // yet; the size of 3 then shows that none were made.
    settings.SetTrimBlank(false);
    const auto off = ListOf(settings, dictionary);
    ASSERT_TRUE(RunHandler(ADPStringFeatureHandler(ADPOperationInfo(kHandleStringFeature, kTrimTrailing), *off, nullptr)).IsOK());
    EXPECT_EQ(off->Size(), 3);
    EXPECT_EQ(RunHandler(ADPStringFeatureHandler(ADPOperationInfo(kCheckType, kTrimTrailing), *off, nullptr)), Status::Error(Status::kWrongOperation));
}

TEST(ADPFieldHandlersTest, MeasureLevelRecasts) {
    struct Case {
        bool checkFeature;
        bool checkTarget;
        int contValues;   // distinct values of the continuous feature
        int ordValues;    // categories of the ordinal feature
        std::vector<std::string> fields;
    };
    const std::vector<std::string> none = {"c", "o", "nom", "t", "s"};
    // 5 distinct values are not fewer than 5 and 10 categories are not more than 10, so the first
    // row changes nothing, whereas 4 and 11 recast both features. The third row checks the target
    // alone, so c and o keep their level at the very same counts.
    const Case cases[] = {
        // Thresholds 5 and 10 by default; both tests strict.
        {true, true, 5, 10, none},
        {true, true, 4, 11, {"c!", "o!", "nom", "t", "s", "c_RecastCont", "o_RecastOrdinal"}},
        {false, true, 4, 11, {"c", "o", "nom", "t!", "s", "t_RecastCont"}},
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        settings.SetCheckMeasureLevelForFeature(c.checkFeature);
        settings.SetCheckMeasureLevelForTarget(c.checkTarget);
        AkXML_820::AkVarList dictionary;
        dictionary.AddContVar("c", "C", IAkVariable::InputRole);
        // 20 categories are declared in each row, already more than 10, yet the first row expects
        // no recast: what counts is the number of categories in the data.
        const AkXML_820::AkCatVar ordinal("o", "O", 20, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, true);
        dictionary.AddNewVar(&ordinal);
        dictionary.AddCatVar("nom", "Nom", 20, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole);
        dictionary.AddContVar("t", "T", IAkVariable::TargetRole);
        dictionary.AddCatVar("s", "S", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        const IAkVariable::VariableStorage storage[] = {IAkVariable::RealStorage, IAkVariable::IntegerStorage, IAkVariable::IntegerStorage,
                                                        IAkVariable::IntegerStorage, IAkVariable::StringStorage};
        // The storage array runs parallel to the order in which the five fields were added above.
        for (int i = 0; i < 5; ++i) dictionary.GetVarAt(i)->SetVariableStorage(storage[i]);
        const auto list = ListOf(settings, dictionary);
        Rows rows;
        // Twelve records are enough for 11 distinct values. nom takes 12 categories, more than 10,
        // and still stays, being nominal. The target takes 12 distinct values while features are
        // checked, so it is not recast in the first two rows, and only 4 in the third, where it
        // is.
        for (int i = 0; i < 12; ++i)
            rows.push_back({RawReal(i % c.contValues), RawInteger(i % c.ordValues), RawInteger(i), RawInteger(c.checkFeature ? i : i % c.contValues), RawText("a")});
        RunPass(*list, rows);
        ASSERT_TRUE(RunHandler(ADPCheckTypeHandler(ADPOperationInfo(kCheckType, kUnknownAction), *list, nullptr)).IsOK());
        EXPECT_EQ(Appended(*list, 0), c.fields) << c.contValues << " " << c.ordValues;
        // The recast fields start at index 5, behind the five sources.
        for (int i = 5; i < list->Size(); ++i) {
            const ADPVariableHandleInfo* f = list->GetVar(i);
            const Action action = f->GetTransformRule()->GetOperationInfo().GetAction();
            EXPECT_EQ(f->GetMeasureLevel(), action == kTypeScaleToOrdinal ? ADPVariableHandleInfo::MeasureOrdinal
                                                                          : ADPVariableHandleInfo::MeasureScale);
            // The source is excluded by the very action that made its replacement, so the reason
            // recorded on the one leads to the rule of the other.
            EXPECT_EQ(list->GetVar(f->GetTransformRule()->GetRefVarIndex(0))->GetExcludedOperation().GetAction(), action);
            // The recast field takes over the role of its source: among the names here only those
            // of the target and its replacement begin with t.
            EXPECT_EQ(f->IsTargetVariable(), f->GetVariableName()[0] == 't');
            // No pass follows the handler, so the statistics must already be filled when it
            // returns.
            EXPECT_TRUE(f->GetUnivariateStatistics()->IsInfoCollected());
        }
    }
}

TEST(ADPFieldHandlersTest, OutliersBandAndConstantFields) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    dictionary.AddContVar("k", "K", IAkVariable::InputRole);
    dictionary.AddCatVar("c", "C", std::vector<double>{1, 2}, IAkVariable::InputRole);
    dictionary.AddContVar("t", "T", IAkVariable::TargetRole);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    // x runs through 0 to 9 and ends with 9 + 1000 = 1009, the one outlier; k is 5 throughout; t
    // takes the 40 values 0 to 39.
    for (int i = 0; i < 40; ++i) rows.push_back({RawReal(i % 10 + (i == 39 ? 1000 : 0)), RawReal(5), RawReal(1 + i % 2), RawReal(i)});
    RunPass(*list, rows);
    // Two passes are needed: the first gathers the univariate statistics, and the outlier
    // statistics created here are filled by the second. The call is made for the categorical c as
    // well and must not fail there.
    for (int i = 0; i < list->Size(); ++i) ASSERT_FALSE(list->GetVar(i)->CreateOutlierStatistics(i).IsError());
    RunPass(*list, rows);
    ASSERT_TRUE(RunHandler(ADPOutlierHandler(ADPOperationInfo(kOutlierIdentification, kTrimOutliersToExtreme), *list, nullptr)).IsOK());
    // The target is not treated (outliers of targets are off by default); the constant k is
    // replaced and its replacement excluded at once.
    EXPECT_EQ(Appended(*list, 0), (std::vector<std::string>{"x!", "k!", "c", "t", "x_Outlier", "k_Outlier!"}));
    const ADPTransformRule* rule = list->GetVar(4)->GetTransformRule();
    const auto* outlier = dynamic_cast<const ADPStatistic_8_0_0::ADPOutlier*>(list->GetVar(0)->GetOutlierStatistics());
    // The rule carries its own numbers, so it can be applied without the statistics: the robust
    // mean and SD in slots 2 and 3, and in slot 4 how many SDs the band reaches to either side.
    ASSERT_EQ(rule->GetDoubleParametersCount(), 5);
    EXPECT_EQ(rule->GetDoubleParameter(0), -1);
    EXPECT_EQ(rule->GetDoubleParameter(1), -1);
    EXPECT_EQ(rule->GetDoubleParameter(2), outlier->GetRobustMean());
    EXPECT_EQ(rule->GetDoubleParameter(3), outlier->GetRobustSD());
    EXPECT_EQ(rule->GetDoubleParameter(4), 3);
    // The upper edge of the band. 1009 lies beyond it and is expected to be pulled back to exactly
    // this value.
    const double upper = outlier->GetRobustMean() + 3 * outlier->GetRobustSD();
    EXPECT_EQ(list->GetVar(4)->GetTransformRule()->TransformData(adptest::RecordOf({RawReal(1009)}))->realValue, upper);
    // The replacement of k stays in the list although it is excluded, and its statistics are
    // filled all the same: minimum and maximum are both 5.
    EXPECT_EQ(list->GetVar(5)->GetExcludedOperation(), ADPOperationInfo(kOutlierIdentification, kExcludeConstantAfterOutlier));
    const auto* constant = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(list->GetVar(5)->GetUnivariateStatistics());
    EXPECT_EQ(constant->GetMin(), 5);
    EXPECT_EQ(constant->GetMax(), 5);
    // A continuous field without outlier statistics is an error.
    AkXML_820::AkVarList plain;
    plain.AddContVar("x", "X", IAkVariable::InputRole);
    const auto bare = ListOf(settings, plain);
    // This list had no pass and no outlier statistics created, so the handler has no robust mean
    // or SD from which to form a band.
    EXPECT_EQ(RunHandler(ADPOutlierHandler(ADPOperationInfo(kOutlierIdentification, kSetOutliersToMissing), *bare, nullptr)),
              Status::Error(Status::kUnivariateStatsUnfit));
}

}  // namespace adp_field_handlers_test

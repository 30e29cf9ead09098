// Screening, post screening and the selections: the screen's table of cases, the post screen of
// merged, binned and constructed fields, the categorical selection by its p-value against the
// fixed level 0.05, and the continuous selection against R's cor.test
// (tests/data/selection_r.csv, written by tools/refgen/prepfit_selection.R).
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"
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
#include <string>
#include <vector>

namespace adp_selection_handlers_test {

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

// The answer is the number of the excluding action as text, or "-" for a field that is kept. The
// expected strings in the tests are therefore enumerator values, and renumbering the actions means
// changing them.
std::string Exclusion(const ADPVariableHandleInfo* field) {
    return field->IsExcluded() ? std::to_string(field->GetExcludedOperation().GetAction()) : "-";
}

// Each case builds a list with a single field, gathers its statistics in one pass and runs the
// screen. The screen is called with kUnknownAction and picks the action it records by itself,
// which is what the cases compare.
TEST(ADPSelectionHandlersTest, Screen) {
    // Each field over 10 records, as (value or missing) per record.
    struct Case {
        const char* what;
        IAkVariable::MeasureLevel level;
        // Used only for the numeric categorical level; the other two branches below do not read
        // it.
        bool ordinal;
        std::vector<RawData> values;
        bool screenCats;
        const char* expected;
        unsigned long nominalLimit = 100;  // "maxNOfUniqueCategories" as read (-1 widens to the largest count)
    };
    // The first values are missing and the rest are all different: many(10, 5) gives five missing
    // values and then 5 to 9. The number of categories is thus n less the missing ones.
    const auto many = [](int n, int missing) {
        std::vector<RawData> v;
        for (int i = 0; i < n; ++i) v.push_back(i < missing ? RawMissing(1) : RawInteger(i));
        return v;
    };
    // The missing values keep the storage type of the repeated value, so the field does not mix
    // types.
    const auto repeat = [](RawData value, int n, int missing) {
        std::vector<RawData> v(static_cast<size_t>(n), value);
        for (int i = 0; i < missing; ++i) v[static_cast<size_t>(i)] = RawMissing(value.storageType);
        return v;
    };
    // The order of the checks shows in the results. Too many missing values (18) wins over
    // constant (19), and so does too many categories (21): one category under a limit of 0 gives
    // 21. Both limits are strict: 5 missing of 10 is kept and 6 is excluded, and 2 categories
    // exceed a limit of 1. With the category screen on, a single category is reported as dominant
    // (20) instead of constant. The category limit does not apply to ordinal fields.
    const Case cases[] = {
        {"constant", IAkVariable::ContinuousLevel, false, repeat(RawReal(4), 10, 0), false, "19"},
        {"constant, mostly missing", IAkVariable::ContinuousLevel, false, repeat(RawReal(4), 10, 6), false, "18"},
        {"half missing", IAkVariable::ContinuousLevel, false, many(10, 5), false, "-"},
        {"more than half missing", IAkVariable::ContinuousLevel, false, many(10, 6), false, "18"},
        {"no valid value", IAkVariable::ContinuousLevel, false, repeat(RawReal(4), 10, 10), false, "18"},
        {"one category", IAkVariable::NumericCategoricalLevel, false, repeat(RawInteger(2), 10, 0), false, "19"},
        {"one category, dominant", IAkVariable::NumericCategoricalLevel, false, repeat(RawInteger(2), 10, 0), true, "20"},
        {"101 nominal categories", IAkVariable::NumericCategoricalLevel, false, many(101, 0), false, "21"},
        {"101 ordinal categories", IAkVariable::NumericCategoricalLevel, true, many(101, 0), false, "-"},
        {"101 nominal categories, limit -1", IAkVariable::NumericCategoricalLevel, false, many(101, 0), false, "-",
         static_cast<unsigned long>(-1L)},
        {"2 nominal categories, limit 1", IAkVariable::NumericCategoricalLevel, false, many(2, 0), false, "21", 1},
        {"1 nominal category, limit 0", IAkVariable::StringCategoricalLevel, false, repeat(RawText("a"), 10, 0), false,
         "21", 0},
        {"one text", IAkVariable::StringCategoricalLevel, false, repeat(RawText("a"), 10, 0), false, "19"},
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        settings.SetScreeningCatFeature(c.screenCats);
        settings.SetScreeningThresholdForNominal(c.nominalLimit);
        AkXML_820::AkVarList dictionary;
        if (c.level == IAkVariable::ContinuousLevel) {
            dictionary.AddContVar("f", "F", IAkVariable::InputRole);
        } else if (c.level == IAkVariable::StringCategoricalLevel) {
            dictionary.AddCatVar("f", "F", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        } else {
            // The ordinal flag is passed to the constructor, so this field is built directly and
            // then added, unlike the fields of the other two branches.
            const AkXML_820::AkCatVar cat("f", "F", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, c.ordinal);
            dictionary.AddNewVar(&cat);
        }
        const auto list = ListOf(settings, dictionary);
        Rows rows;
        // Each value becomes a record of its own with one field, so the number of records is the
        // number of values in the case.
        for (const RawData& v : c.values) rows.push_back({v});
        RunPass(*list, rows);
        // The screen decides on the statistics that the pass has left in the list, so RunPass has
        // to come first.
        ASSERT_TRUE(RunHandler(ADPFeatureScreenHandler(ADPOperationInfo(kFeatureScreening, kUnknownAction), *list, nullptr)).IsOK());
        EXPECT_EQ(Exclusion(list->GetVar(0)), c.expected) << c.what;
        if (list->GetVar(0)->IsExcluded()) {
            EXPECT_EQ(list->GetVar(0)->GetExcludedOperation().GetStep(), kFeatureScreening);
        }
    }
}

// Three derived fields are added to a two-field dictionary, one each for merging, binning and
// construction. Each is constant in the records, and the post screen is then run once for each of
// its three actions.
TEST(ADPSelectionHandlersTest, PostScreen) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("c", "C", std::vector<double>{1}, IAkVariable::InputRole);
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    const auto list = ListOf(settings, dictionary);
    // Appends a derived field, makes its rule refer to the source field and returns the new index.
    // The source must already be in the list, because its name is read from there.
    const auto add = [&list](const char* name, ADPVariableHandleInfo::ADPMeasureLevel level, ADPOperationInfo op, int source) {
        const int i = list->AddVar(name, name, level, false, IAkVariable::IntegerStorage, op);
        list->GetVar(i)->GetTransformRule()->AddFieldRef(list->GetVar(source)->GetVariableName(), source);
        return i;
    };
    const int merged = add("c_merged", ADPVariableHandleInfo::MeasureNominal, ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso), 0);
    // The merge maps the one category to group 0.
    dynamic_cast<ADPSupervisedMergeMappingRule&>(*list->GetVar(merged)->GetTransformRule()).SetMapInfos(std::map<double, double>{{1, 0}});
    const int binned = add("x_bin", ADPVariableHandleInfo::MeasureOrdinal, ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), 0);
    const int built = add("feature_1", ADPVariableHandleInfo::MeasureScale, ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), 1);
    Rows rows;
    // Each record has five values, two for the dictionary's fields and one for each derived field.
    // x runs from 0 to 5, while the last three values stay the same in all six records.
    for (int i = 0; i < 6; ++i) rows.push_back({RawInteger(1), RawReal(i), RawInteger(1), RawInteger(2), RawReal(7)});
    RunPass(*list, rows);
    for (Action action : {kExcludeConstantAfterMerge}) {
        ASSERT_TRUE(RunHandler(ADPPostFeatureScreenHandler(ADPOperationInfo(kHandleCategoricalFeatures, action), *list, nullptr)).IsOK());
    }
    // The step has to fit the action: binning and construction are screened under the continuous
    // step, merging under the categorical one above.
    for (Action action : {kExcludeConstantAfterBinning, kExcludeAfterConstruct}) {
        ASSERT_TRUE(RunHandler(ADPPostFeatureScreenHandler(ADPOperationInfo(kHandleContinuousFeatures, action), *list, nullptr)).IsOK());
    }
    // The original one-category field is not the post screen's business.
    EXPECT_EQ(Exclusion(list->GetVar(0)), "-");
    // The three different numbers show that each derived field was excluded by its own action and
    // not by whichever run came first.
    EXPECT_EQ(Exclusion(list->GetVar(merged)), "48");
    EXPECT_EQ(Exclusion(list->GetVar(binned)), "49");
    EXPECT_EQ(Exclusion(list->GetVar(built)), "50");
    // The action is a valid one, but it comes with the step kCheckType. The handler refuses the
    // pair as a whole.
    EXPECT_EQ(RunHandler(ADPPostFeatureScreenHandler(ADPOperationInfo(kCheckType, kExcludeAfterConstruct), *list, nullptr)),
              Status::Error(Status::kWrongOperation));
}

// A categorical feature against a categorical target whose association has the given
// one-degree-of-freedom Pearson statistic: a 2 x 2 table with counts a, b / b, a. The level is the
// fixed 0.05 whatever the settings' selection level says.
TEST(ADPSelectionHandlersTest, CategoricalSelectionAtTheFixedLevel) {
    // 2 x 2 tables n11 n12 / n21 n22: X2 = N (ad - bc)^2 / (row and column totals).
    struct Case {
        // a is the count on the diagonal of the table and b the count off it. The level goes into
        // the settings, where it must have no effect on the outcome.
        int a, b;
        double level;
        bool excluded;
    };
    // With a, b / b, a every row and column total is a + b, and the statistic reduces to 2(a -
    // b)^2 / (a + b). For 30 and 10 that is 2 * 400 / 40 = 20, and for 14 and 6 it is 2 * 64 / 20
    // = 6.4.
    const Case cases[] = {
        {30, 10, 0.05, false},   // X2 = 20, p = 7.7e-6
        {11, 9, 0.05, true},     // X2 = 0.4, p = 0.53
        {11, 9, 0.6, true},      // a looser level of the settings keeps nothing more
        {30, 10, 1e-30, false},  // a stricter one drops nothing more
        {14, 6, 0.01, false},    // X2 = 6.4, p = 0.0114: between the setting and 0.05
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        settings.SetFeatureSelectionPvalue(c.level);
        AkXML_820::AkVarList dictionary;
        dictionary.AddCatVar("f", "F", std::vector<double>{1, 2}, IAkVariable::InputRole);
        dictionary.AddCatVar("e", "E", std::vector<double>{1, 2, 3}, IAkVariable::InputRole);
        dictionary.AddCatVar("t", "T", std::vector<double>{1, 2}, IAkVariable::TargetRole);
        const auto list = ListOf(settings, dictionary);
        Rows rows;
        const auto put = [&rows](int f, int t, int count) {
            // The second feature takes 3 at i = 0, 5, 10 and so on, and 1 otherwise, so its
            // declared category 2 does not occur. The index starts again with each call. Only the
            // first feature is checked below.
            for (int i = 0; i < count; ++i) rows.push_back({RawInteger(f), RawInteger(i % 5 == 0 ? 3 : 1), RawInteger(t)});
        };
        // The four calls fill the cells in the order n11, n12, n21, n22. Swapping a and b in just
        // one row would break the equal totals and with them the statistics noted in the table.
        put(1, 1, c.a);
        put(1, 2, c.b);
        put(2, 1, c.b);
        put(2, 2, c.a);
        // The selection needs the counts of feature against target, which exist only after the
        // second pass. A single RunPass would leave the handler without them.
        adptest::GatherAgainstTarget(*list, rows);
        ADPWarning warnings;
        ASSERT_TRUE(RunHandler(ADPCatFeatureSelectionHandler(ADPOperationInfo(kHandleCategoricalFeatures, kExcludeCatFeature), *list, &warnings)).IsOK());
        EXPECT_EQ(list->GetVar(0)->IsExcluded(), c.excluded) << c.a << " " << c.b << " " << c.level;
        // Excluding a field is a normal result and leaves no warning.
        EXPECT_TRUE(warnings.GetWarning().empty());
    }
}

// The comparison itself: a p-value of exactly 0.05 keeps the field, 0.0500001 excludes it, even
// at the settings' level 0.1; a failed test (-1) answers false and excludes nothing.
TEST(ADPSelectionHandlersTest, CategoricalSelectionComparison) {
    struct Case {
        double p;
        // The answer says whether the p-value could be judged, not whether the field stays: 1.0
        // answers true and excludes the field, while -1 answers false and leaves it in.
        bool answer, excluded;
    };
    const Case cases[] = {{0.05, true, false}, {0.0500001, true, true}, {0.0, true, false}, {1.0, true, true},
                          {-1.0, false, false}};
    for (const Case& c : cases) {
        ADPSettings settings;
        settings.SetFeatureSelection(true);
        settings.SetFeatureSelectionPvalue(0.1);
        AkXML_820::AkVarList dictionary;
        dictionary.AddCatVar("f", "F", std::vector<double>{1, 2}, IAkVariable::InputRole);
        dictionary.AddCatVar("t", "T", std::vector<double>{1, 2}, IAkVariable::TargetRole);
        // The list is built anew for each case because CheckPValue excludes the field as a side
        // effect, which would carry over to the next case. No pass is run, since the p-value is
        // given directly.
        const auto list = ListOf(settings, dictionary);
        ADPWarning warnings;
        ADPCatFeatureSelectionHandler handler(ADPOperationInfo(kHandleCategoricalFeatures, kExcludeCatFeature), *list, &warnings);
        EXPECT_EQ(handler.CheckPValue(c.p, list->GetVar(0)), c.answer) << c.p;
        EXPECT_EQ(list->GetVar(0)->IsExcluded(), c.excluded) << c.p;
    }
}

TEST(ADPSelectionHandlersTest, CorrelationTest) {
    // r = 0.5 over 12 records: t = 1.826 with 10 degrees of freedom, one-sided p about 0.049.
    EXPECT_TRUE(Near(CorrelationSignificance(0.5, 12, false), 0.049, 5e-4));
    // The statistic is t = r * sqrt((n - 2) / (1 - r^2)), here 0.5 * sqrt(10 / 0.75) = 1.826. The
    // two functions return the two sides of the same distribution, so together they give 1.
    EXPECT_TRUE(Near(1 - CorrelationPValueComplement(0.5, 12, false), CorrelationSignificance(0.5, 12, false), 1e-14));
    EXPECT_EQ(CorrelationSignificance(1, 12, false), 0.0);
    // A perfect correlation would divide by zero in the formula for t, so it is answered directly
    // with 0, whatever its sign. This comes before the check on the number of records: with the
    // same 3 and true, 0.9 gives 1.
    EXPECT_EQ(CorrelationSignificance(-1, 3, true), 0.0);
    // Two records leave no degree of freedom, so nothing can be significant and the answer is 1.
    // With the last argument true, three records are already too few.
    EXPECT_EQ(CorrelationSignificance(0.9, 2, false), 1.0);
    EXPECT_EQ(CorrelationSignificance(0.9, 3, true), 1.0);
    // The complement follows the same special cases from the other side: 1 for a perfect
    // correlation and 0 for too few records.
    EXPECT_EQ(CorrelationPValueComplement(1, 12, false), 1.0);
    EXPECT_EQ(CorrelationPValueComplement(0.9, 2, false), 0.0);
    // The upper tail keeps its digits where 1 minus the distribution function has none left.
    EXPECT_GT(CorrelationSignificance(0.6, 1000, false), 0.0);
    // Here t is about 23.7, and the tail is so small that the complement rounds to exactly 1.
    // Taking the p-value as 1 minus the complement would lose it, which is why the two functions
    // are separate.
    EXPECT_EQ(1 - CorrelationPValueComplement(0.6, 1000, false), 0.0);
}

TEST(ADPSelectionHandlersTest, ContinuousSelectionEqualsRCorTest) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/selection_r.csv");
    Rows rows;
    std::map<std::string, std::vector<double>> golden;
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<RawData> values;
        // Column 1 is the target and columns 2 to 6 are the five features. An empty cell is a
        // missing value. The golden lines pass through this loop as well, so their column 1 must
        // be empty or a number, because std::stod throws on other text.
        for (int c = 1; c <= 6; ++c) values.push_back(row[c].text.empty() ? RawMissing(2) : RawReal(std::stod(row[c].text)));
        if (row[0].text == "row") {
            rows.push_back(values);
        } else {
            // Lines not tagged "row" hold expected values under their tag: r, n or p. Column 1 is
            // skipped, so the value for feature j is at position j - 1.
            for (int c = 2; c <= 6; ++c) golden[row[0].text].push_back(std::stod(row[c].text));
        }
    }
    // Stops the test if the file was not found or is incomplete, before the comparisons below run
    // on too little data.
    ASSERT_EQ(rows.size(), 40u);
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    // The target is added first and gets index 0, so feature xj has index j in the list and in the
    // matrices below.
    dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
    for (int i = 1; i <= 5; ++i) dictionary.AddContVar("x" + std::to_string(i), "X", IAkVariable::InputRole);
    const auto list = ListOf(settings, dictionary);
    adptest::GatherAgainstTarget(*list, rows);
    const auto* pairs = dynamic_cast<const ADPStatistic_8_0_0::ADPBivarContCont*>(list->GetBivariateStatisticsContCont());
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->GetVariableIndex(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int j = 1; j <= 5; ++j) {
        // Row j against column 0 is the feature against the target. The number of valid records is
        // read for the same pair, since missing values can make it differ from one feature to the
        // next.
        const double r = pairs->GetCorrelationSymMatrix().GetElem(j, 0);
        const double n = pairs->GetNumberOfValidSymMatrix().GetElem(j, 0);
        EXPECT_TRUE(Near(r, golden["r"][j - 1], 1e-12)) << j;
        EXPECT_EQ(n, golden["n"][j - 1]) << j;
        // The p column has to hold the one-sided value, because that is what
        // CorrelationSignificance returns: 0.049 for r = 0.5 over 12 records, where the two-sided
        // value would be 0.098.
        EXPECT_TRUE(Near(CorrelationSignificance(r, n, false), golden["p"][j - 1], 1e-10)) << j;
    }
    ADPWarning warnings;
    ASSERT_TRUE(RunHandler(ADPContFeatureSelectionHandler(ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature), *list, &warnings)).IsOK());
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(list->GetVar(j)->IsExcluded(), golden["p"][j - 1] > 0.05) << j;
    // This needs x3 to be one of the features without a significant correlation. New data in the
    // file must keep it so, or this line fails.
    EXPECT_EQ(list->GetVar(3)->GetExcludedOperation(), ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature));
    EXPECT_TRUE(warnings.GetWarning().empty());
    // Excluded fields cannot be excluded again: the second run fails on them.
    EXPECT_EQ(RunHandler(ADPContFeatureSelectionHandler(ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature), *list, &warnings)),
              Status::Error(Status::kPairwiseStatsUnfit));
    // The fields are still excluded here, yet the error is kWrongOperation and not
    // kPairwiseStatsUnfit: the operation is checked before the fields are looked at.
    EXPECT_EQ(RunHandler(ADPContFeatureSelectionHandler(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), *list, &warnings)),
              Status::Error(Status::kWrongOperation));
}

}  // namespace adp_selection_handlers_test

// Supervised merging: the documented cases (the A-C merge, ordinal neighbours, the threshold, a
// single category, empty categories, no merge) on small fields against nominal and continuous
// targets, and the mapping rule.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPPredictivePower.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPSupervisedMerge.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "transformation/ADPHandlerFixture.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace adp_supervised_merge_test {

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
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

// A text feature (nominal) or a numeric ordinal feature, and a nominal numeric target (or a
// continuous one), with the statistics against the target gathered.
struct Field {
    // The member order matters: the list is built from the settings and filled with variables of
    // the dictionary, and being declared last it is destroyed first, while both still exist.
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    std::unique_ptr<ADPVariableHandleList> list;

    // The level goes into the settings before the list is built from them. The dictionary names a
    // single category, "A", for the text feature, yet the tests feed B, C and D as well: the
    // categories that get merged come from the gathered rows, not from this declaration.
    Field(bool ordinal, bool continuousTarget, const Rows& rows, double level = 0.05) {
        settings.SetSupervisedMergePvalue(level);
        if (ordinal) {
            const AkXML_820::AkCatVar cat("f", "F", 4, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, true);
            dictionary.AddNewVar(&cat);
            // The declared storage has to agree with the raw values the rows carry: RawInteger for
            // the ordinal feature here, RawText for the nominal one below.
            dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::IntegerStorage);
        } else {
            dictionary.AddCatVar("f", "F", std::vector<std::string>{"A"}, IAkVariable::InputRole);
            dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
        }
        if (continuousTarget) dictionary.AddContVar("t", "T", IAkVariable::TargetRole);
        else dictionary.AddCatVar("t", "T", std::vector<double>{1, 2}, IAkVariable::TargetRole);
        list = std::make_unique<ADPVariableHandleList>(settings);
        // The feature gets index 0 and the target index 1, so a derived field can be looked up at
        // index 2 in the tests. EXPECT is used because the ASSERT macros return from the function
        // and cannot be used in a constructor.
        for (int i = 0; i < dictionary.Size(); ++i) EXPECT_EQ(list->AddVar(dictionary.GetVarAt(i)), i);
        // The merge works from the gathered statistics rather than from the rows, so this has to
        // come before Merge().
        adptest::GatherAgainstTarget(*list, rows);
    }
    AkCommon_820::AkStatus Merge(ADPWarning* warnings = nullptr) {
        // The handler is a temporary and is gone when this returns; what a test can check
        // afterwards is what the merge left in the list and in the warnings.
        return ADPSupervisedMergeHandler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso), *list, warnings).DoTransformation();
    }
};

// Rows of (feature value, target value) with the given counts.
void Put(Rows& rows, const RawData& feature, const RawData& target, int count) {
    // The feature stands before the target, the order in which Field adds them to the dictionary.
    // A count of zero adds nothing.
    for (int i = 0; i < count; ++i) rows.push_back({feature, target});
}

// A and C split the target almost alike, 20/20 against 19/21, while B is 35/5. By a Pearson
// chi-square A against C gives about 0.05 (p near 0.82), so that pair merges first. The merged
// 39/41 against B gives about 17, far beyond the 0.05 level, and merging stops with two
// categories.
TEST(ADPSupervisedMergeTest, NominalPairWithTheLargestPValue) {
    Rows rows;
    Put(rows, RawText("A"), RawInteger(1), 20);
    Put(rows, RawText("A"), RawInteger(2), 20);
    Put(rows, RawText("B"), RawInteger(1), 35);
    Put(rows, RawText("B"), RawInteger(2), 5);
    Put(rows, RawText("C"), RawInteger(1), 19);
    Put(rows, RawText("C"), RawInteger(2), 21);
    Field f(false, false, rows);
    ADPWarning warnings;
    ASSERT_TRUE(f.Merge(&warnings).IsOK());
    EXPECT_TRUE(warnings.GetWarning().empty());
    // Feature, target and the derived field, which is appended at index 2 and leaves the first two
    // where they were.
    ASSERT_EQ(f.list->Size(), 3);
    EXPECT_EQ(f.list->GetVar(2)->GetVariableName(), "f_MergeNominalHasTarget");
    // The source field stays in the list but is marked as excluded, and it records the merging
    // operation as the reason.
    EXPECT_EQ(f.list->GetVar(0)->GetExcludedOperation(), ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso));
    const auto* rule = dynamic_cast<const ADPSupervisedMergeMappingRule*>(f.list->GetVar(2)->GetTransformRule());
    ASSERT_NE(rule, nullptr);
    // B stays alone and comes first; A and C merged.
    EXPECT_EQ(rule->GetStrMapInfos(), (std::map<std::string, std::string>{{"A", "1"}, {"B", "0"}, {"C", "1"}}));
    const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarStringCat*>(f.list->GetVar(2)->GetUnivariateStatistics());
    // The derived field carries its own statistics, summed from the source: B keeps 40 records, A
    // and C together have 80.
    EXPECT_EQ(stats->GetNumberOfEachCat(), (std::map<std::string, long long>{{"0", 40}, {"1", 80}}));
    const auto* table = dynamic_cast<const ADPStatistic_8_0_0::ADPBivarCatTargetCat*>(f.list->GetVar(2)->GetBivariateStatistics());
    ASSERT_NE(table, nullptr);
    std::vector<double> row;
    ASSERT_TRUE(table->GetStatisticsInfo().GetNIJ(1, row));
    // The row of new category 1 is the sum of the rows of A and C: 20 + 19 = 39 and 20 + 21 = 41.
    EXPECT_EQ(row, (std::vector<double>{39, 41}));
    // The rule maps values and gives a missing value for a category never seen.
    ADPTransformRule* mapping = f.list->GetVar(2)->GetTransformRule();
    EXPECT_EQ(mapping->TransformData(adptest::RecordOf({RawText("C"), RawInteger(1)}))->text, "1");
    EXPECT_TRUE(mapping->TransformData(adptest::RecordOf({RawText("Z"), RawInteger(1)}))->missing);
    // Looking up the unseen "Z" must not add it to the map, which still holds A, B and C.
    EXPECT_EQ(rule->GetStrMapInfos().size(), 3u);
}

TEST(ADPSupervisedMergeTest, ThresholdOrdinalNeighboursAndNoMerge) {
    // 1 and 3 alike, 2 different: ordinal fields never merge 1 with 3; nothing merges, nothing
    // is empty, so no field is derived.
    Rows rows;
    Put(rows, RawInteger(1), RawInteger(1), 20);
    Put(rows, RawInteger(1), RawInteger(2), 20);
    Put(rows, RawInteger(2), RawInteger(1), 36);
    Put(rows, RawInteger(2), RawInteger(2), 4);
    Put(rows, RawInteger(3), RawInteger(1), 20);
    Put(rows, RawInteger(3), RawInteger(2), 20);
    // Categories 1 and 3 have identical rows and would be the best pair of a nominal field. As
    // neighbours, 1 against 2 and 2 against 3 both compare 20/20 with 36/4, a Pearson chi-square
    // of about 15, so neither pair passes the 0.05 level.
    Field ordinal(true, false, rows);
    ASSERT_TRUE(ordinal.Merge().IsOK());
    EXPECT_EQ(ordinal.list->Size(), 2);
    // With no derived field to take its place, the source must stay in use.
    EXPECT_FALSE(ordinal.list->GetVar(0)->IsExcluded());
    // Two alike categories merge only while the p-value is above the level: at exactly the
    // pair's p-value nothing merges.
    Rows pair;
    Put(pair, RawText("A"), RawInteger(1), 22);
    Put(pair, RawText("A"), RawInteger(2), 18);
    Put(pair, RawText("B"), RawInteger(1), 18);
    Put(pair, RawText("B"), RawInteger(2), 22);
    // This field serves twice: its statistics first supply the p-value of the pair, then it is
    // merged itself at the default level.
    Field probe(false, false, pair);
    const auto* table = dynamic_cast<const ADPStatistic_8_0_0::ADPBivarCatTargetCat*>(probe.list->GetVar(0)->GetBivariateStatistics());
    ADPStatistic_8_0_0::ADPPValueCatFeature calculator;
    const double p = calculator.Calculate(table->GetStatisticsInfo(), false);
    // The last part of the test needs this: the pair merges at the default 0.05 only if its
    // p-value lies above it. For 22/18 against 18/22 a Pearson chi-square is 0.8, with p near
    // 0.37.
    ASSERT_GT(p, 0.05);
    // The level equals the p-value to the last bit, so this tells a strict comparison from one
    // that accepts equality. It also relies on the handler computing the same double as the
    // calculator above.
    Field atLevel(false, false, pair, p);
    ASSERT_TRUE(atLevel.Merge().IsOK());
    EXPECT_EQ(atLevel.list->Size(), 2);
    ASSERT_TRUE(probe.Merge().IsOK());
    ASSERT_EQ(probe.list->Size(), 3);
    // Everything merged into one category: mapped to "0".
    EXPECT_EQ(dynamic_cast<const ADPSupervisedMergeMappingRule*>(probe.list->GetVar(2)->GetTransformRule())->GetStrMapInfos(),
              (std::map<std::string, std::string>{{"A", "0"}, {"B", "0"}}));
}

TEST(ADPSupervisedMergeTest, EmptyAndSingleCategories) {
    // D has records only with a missing target: an empty row. A, B, C all differ.
    Rows rows;
    Put(rows, RawText("A"), RawInteger(1), 40);
    Put(rows, RawText("B"), RawInteger(2), 40);
    Put(rows, RawText("C"), RawInteger(1), 10);
    // C, at 10/15, is far enough from both A (40/0) and B (0/40) for neither pair to merge. With
    // 25 records it is also the smallest category that has a known target.
    Put(rows, RawText("C"), RawInteger(2), 15);
    Put(rows, RawText("D"), RawMissing(1), 3);
    Field nominal(false, false, rows);
    ASSERT_TRUE(nominal.Merge().IsOK());
    // Nothing merged by p-value, yet a field is derived, because the empty category D had to be
    // given a place.
    ASSERT_EQ(nominal.list->Size(), 3);
    // D joins the least frequent new category, C.
    EXPECT_EQ(dynamic_cast<const ADPSupervisedMergeMappingRule*>(nominal.list->GetVar(2)->GetTransformRule())->GetStrMapInfos(),
              (std::map<std::string, std::string>{{"A", "0"}, {"B", "1"}, {"C", "2"}, {"D", "2"}}));
    // Ordinal: the empty category 2 joins the block that follows it (3); 5 lies after every
    // block's largest category and joins the last one.
    Rows ordinalRows;
    Put(ordinalRows, RawInteger(1), RawInteger(1), 40);
    Put(ordinalRows, RawInteger(2), RawMissing(1), 3);
    Put(ordinalRows, RawInteger(3), RawInteger(2), 40);
    // Category 4 has the same 40/0 split as category 1, but 3 lies between them, so the two stay
    // apart.
    Put(ordinalRows, RawInteger(4), RawInteger(1), 40);
    Put(ordinalRows, RawInteger(5), RawMissing(1), 2);
    Field ordinal(true, false, ordinalRows);
    ASSERT_TRUE(ordinal.Merge().IsOK());
    ASSERT_EQ(ordinal.list->Size(), 3);
    EXPECT_EQ(ordinal.list->GetVar(2)->GetVariableName(), "f_MergeOrdinalHasTarget");
    const auto* rule = dynamic_cast<const ADPSupervisedMergeMappingRule*>(ordinal.list->GetVar(2)->GetTransformRule());
    EXPECT_EQ(rule->GetNumericMapInfos(), (std::map<double, double>{{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarNumericCat*>(ordinal.list->GetVar(2)->GetUnivariateStatistics());
    // The records with a missing target count here, though they add nothing to the table against
    // the target: 40 + 3 = 43 for categories 2 and 3, and 40 + 2 = 42 for 4 and 5. They decide the
    // mode as well, since the three blocks would otherwise tie at 40.
    EXPECT_EQ(stats->GetNumberOfEachCat(), (std::map<double, long long>{{0, 40}, {1, 43}, {2, 42}}));
    EXPECT_EQ(stats->GetMode(), 1);
    EXPECT_EQ(stats->GetMin(), 0);
    EXPECT_EQ(stats->GetMax(), 2);
    // One non-empty category: everything maps to 0, and a field is still derived.
    Rows single;
    // With B empty there is no pair left to test, so no p-value takes part in this result.
    Put(single, RawText("A"), RawInteger(1), 10);
    Put(single, RawText("B"), RawMissing(1), 4);
    Field one(false, false, single);
    ASSERT_TRUE(one.Merge().IsOK());
    ASSERT_EQ(one.list->Size(), 3);
    EXPECT_EQ(dynamic_cast<const ADPSupervisedMergeMappingRule*>(one.list->GetVar(2)->GetTransformRule())->GetStrMapInfos(),
              (std::map<std::string, std::string>{{"A", "0"}, {"B", "0"}}));
}

TEST(ADPSupervisedMergeTest, ContinuousTarget) {
    // Target means by category: A 10, B 10.2, C 20 (spread 1): A and B merge by the F test.
    Rows rows;
    for (int i = 0; i < 20; ++i) {
        // The offsets run through -2 to 2 four times and sum to zero, so the category means are
        // exactly the constants below. A against B gives an F of about 0.76 on 1 and 38 degrees of
        // freedom, well short of significance, while C lies some ten units away.
        const double e = (i % 5) - 2.0;
        rows.push_back({RawText("A"), RawReal(10 + e * 0.5)});
        rows.push_back({RawText("B"), RawReal(10.2 + e * 0.5)});
        rows.push_back({RawText("C"), RawReal(20 + e * 0.5)});
    }
    Field f(false, true, rows);
    ASSERT_TRUE(f.Merge().IsOK());
    ASSERT_EQ(f.list->Size(), 3);
    // C, with 20 records, gets 0 and the merged pair, with 40, gets 1. New labels do not follow
    // the order of the old names, nor the frequency in general: in the test of empty categories
    // the smallest one is numbered last.
    EXPECT_EQ(dynamic_cast<const ADPSupervisedMergeMappingRule*>(f.list->GetVar(2)->GetTransformRule())->GetStrMapInfos(),
              (std::map<std::string, std::string>{{"A", "1"}, {"B", "1"}, {"C", "0"}}));
    const auto* table = dynamic_cast<const ADPStatistic_8_0_0::ADPBivarContTargetCat*>(f.list->GetVar(2)->GetBivariateStatistics());
    ASSERT_NE(table, nullptr);
    ADPStatistic_8_0_0::MMNWInfo merged;
    ASSERT_TRUE(table->GetStatisticsInfo().GetMMNWInfo(1, merged));
    // Two groups of 20 are pooled, and the mean is (20 * 10 + 20 * 10.2) / 40 = 10.1.
    EXPECT_EQ(merged.N, 40);
    EXPECT_TRUE(adptest::Near(merged.mean, 10.1, 1e-12));
    // Warnings without a target.
    ADPSettings settings;
    ADPVariableHandleList empty(settings);
    ADPWarning warnings;
    // Constructing the handler is enough to raise the warning; DoTransformation() is never called
    // on it. The list holds no variables at all, hence no target.
    ADPSupervisedMergeHandler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso), empty, &warnings);
    ASSERT_EQ(warnings.GetWarning().size(), 1u);
    EXPECT_EQ(warnings.GetWarning()[0], Status::Warning(Status::kNoTargetForMerging));
}

TEST(ADPSupervisedMergeTest, MergesEqualR) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/merging_r.csv");
    std::vector<std::vector<std::string>> data;
    std::map<std::string, std::vector<double>> pValues;
    std::map<std::string, std::map<std::string, std::string>> maps;
    // The first column tells what a row holds: "row" is a data record, a name ending in "_p" is a
    // p-value, and any other name is a map entry whose four-character ending is cut off. P-values
    // keep the order of the file, because they are compared step by step below.
    for (const quotedcsv::CsvRow& row : table.rows) {
        const std::string& name = row[0].text;
        if (name == "row") data.push_back({row[1].text, row[2].text, row[3].text});
        else if (name.size() > 2 && name.substr(name.size() - 2) == "_p") pValues[name.substr(0, name.size() - 2)].push_back(std::stod(row[2].text));
        else maps[name.substr(0, name.size() - 4)][row[1].text] = row[2].text;
    }
    // Stops the test when the file was read short, before results from partial data are compared.
    ASSERT_EQ(data.size(), 150u);
    // The kind describes the target here, unlike the flag of Field, which describes the feature.
    // The feature is the same nominal text field in all three rounds.
    for (const std::string kind : {"nominal", "ordinal", "continuous"}) {
        ADPSettings settings;
        AkXML_820::AkVarList dictionary;
        dictionary.AddCatVar("f", "F", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
        if (kind == "continuous") {
            dictionary.AddContVar("t", "T", IAkVariable::TargetRole);
        } else {
            const AkXML_820::AkCatVar target("t", "T", 3, IAkVariable::NumericCategoricalLevel, IAkVariable::TargetRole, kind == "ordinal");
            dictionary.AddNewVar(&target);
        }
        Rows rows;
        for (const auto& d : data)
            rows.push_back({RawText(d[0]), kind == "continuous" ? RawReal(std::stod(d[2])) : RawInteger(std::stoll(d[1]))});
        ADPVariableHandleList list(settings);
        for (int i = 0; i < dictionary.Size(); ++i) ASSERT_EQ(list.AddVar(dictionary.GetVarAt(i)), i);
        adptest::GatherAgainstTarget(list, rows);
        // The handler is a named object because its last merge is read after the transformation,
        // which the temporary in Field::Merge() would not allow.
        ADPSupervisedMergeHandler handler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso), list, nullptr);
        ASSERT_TRUE(handler.DoTransformation().IsOK()) << kind;
        ASSERT_NE(handler.GetLastMerge(), nullptr);
        const std::vector<double>& best = handler.GetLastMerge()->GetBestPValues();
        // The loop below indexes the expected values by the positions of the computed ones, so
        // unequal lengths must end the test first. Equal lengths also mean the same number of
        // steps was taken.
        ASSERT_EQ(best.size(), pValues[kind].size()) << kind;
        // The row-effects statistic comes from an iterative fit stopped at 0.001.
        const double tolerance = kind == "ordinal" ? 1e-3 : 1e-10;
        for (size_t k = 0; k < best.size(); ++k) EXPECT_TRUE(adptest::Near(best[k], pValues[kind][k], tolerance)) << kind << " " << k;
        ASSERT_EQ(list.Size(), 3) << kind;
        EXPECT_EQ(dynamic_cast<const ADPSupervisedMergeMappingRule*>(list.GetVar(2)->GetTransformRule())->GetStrMapInfos(), maps[kind]) << kind;
    }
}

}  // namespace adp_supervised_merge_test

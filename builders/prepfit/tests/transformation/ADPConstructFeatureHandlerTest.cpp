// Feature construction against R (tests/data/construction_r.csv, written by
// tools/refgen/prepfit_construction.R): the groups, their weights, the values of the constructed
// fields, the partial correlations and p-values of the selection after each construction, and
// the exclusions; then the cases of the groups and the suffixes.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/transformation/ADPConstructFeatureHandler.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "transformation/ADPHandlerFixture.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace adp_construct_feature_handler_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkXML_820::IAkVariable;
using aktest::RawReal;
using adptest::Near;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

// A list of a continuous target and continuous inputs with its pairwise statistics gathered.
std::unique_ptr<ADPVariableHandleList> Gathered(const ADPSettings& settings, int inputs, const Rows& rows, bool target) {
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("y", "Y", target ? IAkVariable::TargetRole : IAkVariable::InputRole);
    for (int i = 1; i <= inputs; ++i) dictionary.AddContVar("x" + std::to_string(i), "X", IAkVariable::InputRole);
    auto list = std::make_unique<ADPVariableHandleList>(settings);
    for (int i = 0; i < dictionary.Size(); ++i) EXPECT_EQ(list->AddVar(dictionary.GetVarAt(i)), i);
    adptest::GatherAgainstTarget(*list, rows);
    return list;
}

TEST(ADPConstructFeatureHandlerTest, ConstructionsAndSelectionEqualR) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/construction_r.csv");
    Rows rows;
    std::vector<std::vector<int>> groups;
    std::vector<std::vector<double>> weights;
    std::vector<std::vector<double>> z;
    std::vector<std::vector<double>> partial;
    std::vector<std::vector<double>> p;
    std::vector<int> excluded;
    const auto numbers = [](const quotedcsv::CsvRow& row) {
        std::vector<double> v;
        for (int c = 1; c <= 7; ++c) v.push_back(row[c].text.empty() ? NAN : std::stod(row[c].text));
        return v;
    };
    for (const quotedcsv::CsvRow& row : table.rows) {
        const std::string& name = row[0].text;
        const std::vector<double> v = numbers(row);
        if (name == "row") {
            std::vector<RawData> values;
            for (double x : v) values.push_back(RawReal(x));
            rows.push_back(values);
        } else if (name == "group") {
            groups.emplace_back();
            for (double x : v) {
                if (!std::isnan(x)) groups.back().push_back(static_cast<int>(x));
            }
            z.emplace_back();
        } else if (name == "weight") {
            weights.emplace_back();
            for (double x : v) {
                if (!std::isnan(x)) weights.back().push_back(x);
            }
        } else if (name == "zrow") {
            z.back().push_back(v[0]);
        } else if (name == "partial") {
            partial.push_back(v);
        } else if (name == "p") {
            p.push_back(v);
        } else if (name == "excluded") {
            for (double x : v) excluded.push_back(static_cast<int>(x));
        }
    }
    ASSERT_EQ(rows.size(), 50u);
    ASSERT_EQ(groups.size(), 2u);
    ADPSettings settings;
    const auto list = Gathered(settings, 6, rows, true);
    ADPWarning warnings;
    ADPConstructFeatureHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list, &warnings);
    // The partial correlations of the selection after the first construction.
    for (int c = 1; c <= 6; ++c) {
        if (std::isnan(partial[0][static_cast<size_t>(c)])) continue;
        const double r = handler.CalculatePartialCorrelation(c, 0, groups[0], weights[0]);
        EXPECT_TRUE(Near(r, partial[0][static_cast<size_t>(c)], 1e-10)) << c;
        EXPECT_TRUE(Near(CorrelationSignificance(r, 50, true), p[0][static_cast<size_t>(c)], 1e-10)) << c;
    }
    ASSERT_TRUE(handler.DoTransformation().IsOK());
    EXPECT_TRUE(warnings.GetWarning().empty());
    // Seven continuous fields counted: one digit.
    ASSERT_EQ(list->Size(), 7 + 2);
    for (size_t g = 0; g < groups.size(); ++g) {
        const ADPVariableHandleInfo* built = list->GetVar(7 + static_cast<int>(g));
        EXPECT_EQ(built->GetVariableName(), "feature" + std::to_string(g + 1));
        const ADPTransformRule* rule = built->GetTransformRule();
        ASSERT_EQ(rule->GetFieldRefsCount(), static_cast<int>(groups[g].size()));
        for (size_t m = 0; m < groups[g].size(); ++m) {
            EXPECT_EQ(rule->GetRefVarIndex(static_cast<int>(m)), groups[g][m]) << g << " " << m;
            EXPECT_TRUE(Near(rule->GetDoubleParameter(static_cast<int>(m)), weights[g][m], 1e-10)) << g << " " << m;
            EXPECT_EQ(list->GetVar(groups[g][m])->GetExcludedOperation(), ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeatureOfConstruct));
        }
        ADPTransformRule* computing = list->GetVar(7 + static_cast<int>(g))->GetTransformRule();
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(Near(computing->TransformData(adptest::RecordOf(rows[i]))->realValue, z[g][i], 1e-10)) << g << " " << i;
    }
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(list->GetVar(c)->IsExcluded(), excluded[static_cast<size_t>(c)] == 1) << c;
    EXPECT_EQ(list->GetVar(5)->GetExcludedOperation(), ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature));
}

// Inputs built from shared components so that their correlations are known closely.
Rows Correlated(int n, const std::vector<std::vector<double>>& loadings) {
    Rows rows;
    for (int i = 0; i < n; ++i) {
        std::vector<RawData> row = {RawReal(std::sin(i * 0.7))};
        // Orthogonal-ish components: cosines of different frequencies.
        for (const auto& l : loadings) {
            double v = 0;
            for (size_t k = 0; k < l.size(); ++k) v += l[k] * std::cos((i + 1) * (k + 1) * 0.37);
            row.push_back(RawReal(v));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ADPConstructFeatureHandlerTest, GroupsAndSuffixes) {
    ADPSettings settings;
    // x1 and x2 correlated strongly (negatively), x3 unrelated: one field from x1 and x2, then
    // fewer than two candidates remain.
    const auto list = Gathered(settings, 3, Correlated(200, {{1, 0.05, 0}, {-1, 0.1, 0}, {0, 0, 1}}), false);
    const auto* pairs = dynamic_cast<const ADPStatistic_8_0_0::ADPBivarContCont*>(list->GetBivariateStatisticsContCont());
    ASSERT_LT(pairs->GetCorrelationSymMatrix().GetElem(2, 1), -0.9);
    ASSERT_TRUE(ADPConstructFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list, nullptr)
                    .DoTransformation()
                    .IsOK());
    // Without a target the first position is y, an input too; y is unrelated.
    ASSERT_EQ(list->Size(), 5);
    const ADPTransformRule* rule = list->GetVar(4)->GetTransformRule();
    EXPECT_EQ(rule->GetRefVarIndex(0), 2);  // the later candidate first
    EXPECT_EQ(rule->GetRefVarIndex(1), 1);
    EXPECT_GE(rule->GetDoubleParameter(0), 0.0);
    EXPECT_EQ(list->GetVar(4)->GetVariableName(), "feature1");
    // Suffixes: padded to the digits of the continuous count.
    ADPVariableHandleList wide(settings);
    AkXML_820::AkVarList many;
    for (int i = 0; i < 12; ++i) many.AddContVar("c" + std::to_string(i), "C", IAkVariable::InputRole);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(wide.AddVar(many.GetVarAt(i)), i);
    ADPConstructFeatureHandler::ADPConstructFeatureSubfix subfix(wide);
    EXPECT_EQ(subfix.AddAndGetNewSubfix(), "01");
    EXPECT_EQ(subfix.AddAndGetNewSubfix(), "02");
    EXPECT_EQ(ADPConstructFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature), wide, nullptr).DoTransformation(),
              Status::Error(Status::kWrongOperation));
    // No pairwise statistics.
    EXPECT_EQ(ADPConstructFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), wide, nullptr).DoTransformation(),
              Status::Error(Status::kPairwiseStatsUnfit));
}

TEST(ADPConstructFeatureHandlerTest, MostCorrelatedPairFirstByAbsoluteValue) {
    // Orthogonal columns of equal norm: a and b correlate at 0.95, c and d at -0.97, the rest at 0.
    const double h[4][8] = {{1, 1, 1, 1, -1, -1, -1, -1}, {1, 1, -1, -1, 1, 1, -1, -1}, {1, -1, 1, -1, 1, -1, 1, -1},
                            {1, -1, -1, 1, 1, -1, -1, 1}};
    Rows rows;
    for (int i = 0; i < 8; ++i) {
        rows.push_back({RawReal(h[0][i]), RawReal(0.95 * h[0][i] + std::sqrt(1 - 0.95 * 0.95) * h[1][i]), RawReal(h[2][i]),
                        RawReal(-(0.97 * h[2][i] + std::sqrt(1 - 0.97 * 0.97) * h[3][i]))});
    }
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    for (const char* name : {"a", "b", "c", "d"}) dictionary.AddContVar(name, name, IAkVariable::InputRole);
    const auto list = ListOf(settings, dictionary);
    adptest::GatherAgainstTarget(*list, rows);
    ASSERT_TRUE(ADPConstructFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list, nullptr)
                    .DoTransformation()
                    .IsOK());
    ASSERT_EQ(list->Size(), 6);
    // The first cycle takes the pair at |r| 0.97 (the later candidate first), the second the pair
    // at 0.95; then no candidate is left.
    const ADPTransformRule* first = list->GetVar(4)->GetTransformRule();
    const ADPTransformRule* second = list->GetVar(5)->GetTransformRule();
    EXPECT_EQ(first->GetRefVarIndex(0), 3);
    EXPECT_EQ(first->GetRefVarIndex(1), 2);
    EXPECT_EQ(second->GetRefVarIndex(0), 1);
    EXPECT_EQ(second->GetRefVarIndex(1), 0);
    // The first member's weight is not negative; the anti-correlated member's is.
    EXPECT_GE(first->GetDoubleParameter(0), 0.0);
    EXPECT_LT(first->GetDoubleParameter(1), 0.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->GetVar(i)->GetExcludedOperation().GetAction(), kExcludeContFeatureOfConstruct);
}

// Groups hold at most five fields: n inputs that all correlate above 0.99 make groups of five
// while at least two candidates are left, one group per threshold.
TEST(ADPConstructFeatureHandlerTest, GroupsHoldAtMostFiveFields) {
    struct Case {
        int inputs;
        std::vector<int> sizes;  // the constructed fields' member counts, in order
    };
    const Case cases[] = {{2, {2}}, {5, {5}}, {6, {5}}, {7, {5, 2}}, {8, {5, 3}}, {11, {5, 5}}, {12, {5, 5, 2}}};
    for (const Case& c : cases) {
        // One shared component with a small component of each field's own.
        std::vector<std::vector<double>> loadings;
        for (int j = 0; j < c.inputs; ++j) {
            std::vector<double> l(static_cast<size_t>(c.inputs + 1), 0.0);
            l[0] = 1;
            l[static_cast<size_t>(j + 1)] = 0.05;
            loadings.push_back(l);
        }
        ADPSettings settings;
        const auto list = Gathered(settings, c.inputs, Correlated(200, loadings), false);
        ASSERT_TRUE(ADPConstructFeatureHandler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list, nullptr)
                        .DoTransformation()
                        .IsOK());
        std::vector<int> sizes;
        for (int i = c.inputs + 1; i < list->Size(); ++i) sizes.push_back(list->GetVar(i)->GetTransformRule()->GetFieldRefsCount());
        EXPECT_EQ(sizes, c.sizes) << c.inputs << " inputs";
    }
}

}  // namespace adp_construct_feature_handler_test

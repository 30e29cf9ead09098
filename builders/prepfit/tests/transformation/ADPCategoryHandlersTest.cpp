// Category reordering and the unsupervised merging of sparse categories: the order and labels,
// the groups of the merge's cases, the merged field and its mapping rule.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPCategoryHandlers.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "transformation/ADPHandlerFixture.h"

#include "VectorRawRecordSource.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace adp_category_handlers_test {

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
using Groups = std::vector<std::vector<size_t>>;

// One numeric categorical field (nominal or ordinal) whose category k (1, 2, ...) holds
// counts[k - 1] records.
std::unique_ptr<ADPVariableHandleList> CountsField(const ADPSettings& settings, AkXML_820::AkVarList& dictionary,
                                                    const std::vector<int>& counts, bool ordinal) {
    const AkXML_820::AkCatVar cat("f", "F", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, ordinal);
    dictionary.AddNewVar(&cat);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::IntegerStorage);
    auto list = ListOf(settings, dictionary);
    Rows rows;
    for (size_t k = 0; k < counts.size(); ++k) {
        for (int i = 0; i < counts[k]; ++i) rows.push_back({RawInteger(static_cast<int64_t>(k + 1))});
    }
    RunPass(*list, rows);
    return list;
}

TEST(ADPCategoryHandlersTest, UnsupervisedGroups) {
    struct Case {
        std::vector<int> counts;  // by category 1, 2, ...
        bool ordinal;
        int64_t minimum;
        Groups groups;            // positions in working order
        std::map<double, double> mapping;  // empty: nothing merged
    };
    const Case cases[] = {
        // Nominal counts 5, 10, 20, 65: {5, 10}, {20}, {65}.
        {{20, 65, 5, 10}, false, 10, {{0, 1}, {2}, {3}}, {{3, 0}, {4, 0}, {1, 1}, {2, 2}}},
        // 3, 4, 93: the first group reaches the minimum only at the last category.
        {{93, 3, 4}, false, 10, {{0, 1}, {2}}, {{2, 0}, {3, 0}, {1, 1}}},
        // 50 and 50: as many groups as categories.
        {{50, 50}, false, 10, {{0}, {1}}, {}},
        // Ordinal 20, 3, 2 (minimum 3 of 25): the small last category joins the second group.
        {{20, 3, 2}, true, 3, {{0}, {1, 2}}, {{1, 0}, {2, 1}, {3, 1}}},
        // Ordinal 20, 1 (minimum 2 of 21): the second group stays alone although small.
        {{20, 1}, true, 2, {{0}, {1}}, {}},
        // Ordinal 1, 1, 1, 1, 20, 2, 2 (28 records, minimum 3): 1..3 together, 4 and 20, then the
        // last two (4 records) complete their own group.
        {{1, 1, 1, 1, 20, 2, 2}, true, 3, {{0, 1, 2}, {3, 4}, {5, 6}}, {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}},
        // Minimum 2 of 24 records (2.4 rounds down); one category merges nothing.
        {{24}, false, 2, {}, {}},
    };
    for (const Case& c : cases) {
        ADPSettings settings;
        AkXML_820::AkVarList dictionary;
        const auto list = CountsField(settings, dictionary, c.counts, c.ordinal);
        ADPWarning warnings;
        ADPUnsupervisedMergeHandler handler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse), *list, &warnings);
        ASSERT_TRUE(handler.DoTransformation().IsOK());
        EXPECT_EQ(handler.GetMinimumCount(), c.minimum) << c.counts.size();
        EXPECT_EQ(handler.GetGroups(), c.groups) << c.counts.size();
        EXPECT_TRUE(warnings.GetWarning().empty());
        if (c.mapping.empty()) {
            EXPECT_EQ(list->Size(), 1);
            continue;
        }
        ASSERT_EQ(list->Size(), 2);
        EXPECT_EQ(list->GetVar(1)->GetVariableName(), "f_MergeNoTarget");
        EXPECT_EQ(list->GetVar(0)->GetExcludedOperation(), ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse));
        const auto* rule = dynamic_cast<const ADPUnsupervisedMergeMappingRule*>(list->GetVar(1)->GetTransformRule());
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->GetNumericValueMappingTable(), c.mapping);
        const auto* stats = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarNumericCat*>(list->GetVar(1)->GetUnivariateStatistics());
        EXPECT_EQ(stats->GetNumberOfCats(), c.groups.size());
    }
    // The rounding of the minimum: 0.1 of 25 records is 3.
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    const auto list = CountsField(settings, dictionary, {20, 5}, false);
    ADPUnsupervisedMergeHandler handler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse), *list, nullptr);
    ASSERT_TRUE(handler.DoTransformation().IsOK());
    EXPECT_EQ(handler.GetMinimumCount(), 3);
}

TEST(ADPCategoryHandlersTest, MergeRuleLooksUpWithoutInserting) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("s", "S", std::vector<std::string>{"a"}, IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    for (int i = 0; i < 20; ++i) rows.push_back({RawText(i < 1 ? "rare" : i < 3 ? "few" : i < 10 ? "mid" : "big")});
    RunPass(*list, rows);
    ASSERT_TRUE(ADPUnsupervisedMergeHandler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse), *list, nullptr)
                    .DoTransformation()
                    .IsOK());
    ASSERT_EQ(list->Size(), 2);
    auto* rule = dynamic_cast<ADPUnsupervisedMergeMappingRule*>(list->GetVar(1)->GetTransformRule());
    ASSERT_NE(rule, nullptr);
    const std::map<std::string, std::string> mapping = {{"rare", "0"}, {"few", "0"}, {"mid", "1"}, {"big", "2"}};
    EXPECT_EQ(rule->GetStringValueMappingTable(), mapping);
    EXPECT_EQ(rule->TransformData(adptest::RecordOf({RawText("few")}))->text, "0");
    EXPECT_FALSE(rule->TransformData(adptest::RecordOf({RawText("few")}))->missing);
    // A category never seen has no group: missing, and the table stays as it was.
    EXPECT_TRUE(rule->TransformData(adptest::RecordOf({RawText("new")}))->missing);
    EXPECT_TRUE(rule->TransformData(adptest::RecordOf({RawMissing(3)}))->missing);
    EXPECT_EQ(rule->GetStringValueMappingTable(), mapping);
    // Numeric tables: an integer value is looked up as a real and stays an integer.
    ADPUnsupervisedMergeMappingRule numeric{ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse)};
    numeric.AddFieldRef("f", 0);
    numeric.SetValueMappingTable(std::map<double, double>{{1, 0}, {2, 1}});
    const RawData* out = numeric.TransformData(adptest::RecordOf({RawInteger(2)}));
    EXPECT_EQ(out->storageType, 1);
    EXPECT_EQ(out->intValue, 1);
    EXPECT_TRUE(numeric.TransformData(adptest::RecordOf({RawReal(7)}))->missing);
    EXPECT_EQ(numeric.GetNumericValueMappingTable().size(), 2u);
}

TEST(ADPCategoryHandlersTest, ReorderAndWarnings) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("s", "S", std::vector<std::string>{"a", "b", "c"}, IAkVariable::InputRole);
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    for (int i = 0; i < 12; ++i) rows.push_back({RawText(i < 5 ? "a" : i < 7 ? "b" : "c"), RawReal(i)});
    RunPass(*list, rows);
    ADPWarning warnings;
    ASSERT_TRUE(ADPReorderHandler(ADPOperationInfo(kHandleCategoricalFeatures, kReorderCatFeature), *list, &warnings).DoTransformation().IsOK());
    ASSERT_EQ(list->Size(), 3);
    EXPECT_EQ(list->GetVar(2)->GetVariableName(), "s_RearrangeNominal");
    EXPECT_TRUE(list->GetVar(0)->IsExcluded());
    const auto* rule = dynamic_cast<const ADPReorderFunctionRule*>(list->GetVar(2)->GetTransformRule());
    ASSERT_NE(rule, nullptr);
    // Counts a:5, b:2, c:5: b, then a and c in category order.
    EXPECT_EQ(rule->GetOrderedStringValues(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list->GetVar(2)->GetTransformRule()->TransformData(adptest::RecordOf({RawText("c"), RawReal(0)}))->text, "c");
    EXPECT_TRUE(warnings.GetWarning().empty());
    // Labels follow the new order; a category without a label adds none.
    std::vector<double> values;
    std::vector<std::string> labels;
    GetOrderedValueAndLabel(std::map<double, long long>{{1, 5}, {2, 2}, {3, 5}}, {"one", "two"}, values, labels);
    EXPECT_EQ(values, (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(labels, (std::vector<std::string>{"two", "one"}));
    // Reordering the target without a nominal target, reordering features without a nominal
    // one, merging with a target: warnings, nothing done.
    settings.SetReorderCatsOfNominalTarget(true);
    list->GetVar(2)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    ADPReorderHandler(ADPOperationInfo(kHandleTarget, kReorderCatTarget), *list, &warnings).DoTransformation();
    ADPReorderHandler(ADPOperationInfo(kHandleCategoricalFeatures, kReorderCatFeature), *list, &warnings).DoTransformation();
    AkXML_820::AkVarList targeted;
    targeted.AddContVar("y", "Y", IAkVariable::TargetRole);
    const auto withTarget = ListOf(settings, targeted);
    EXPECT_TRUE(ADPUnsupervisedMergeHandler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse), *withTarget, &warnings)
                    .DoTransformation()
                    .IsOK());
    std::vector<long> codes;
    for (const auto& w : warnings.GetWarning()) codes.push_back(w.GetErrorCode());
    EXPECT_EQ(codes, (std::vector<long>{Status::kNoNominalTargetToReorder, Status::kNoNominalFeatureToReorder,
                                        Status::kUnsupervisedWithTarget, Status::kNoCatFeatureForUnsupervised}));
    EXPECT_EQ(list->Size(), 3);
}

}  // namespace adp_category_handlers_test

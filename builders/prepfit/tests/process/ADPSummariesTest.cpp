// The summaries of a build: step counts, one action record per action with its parameters,
// the counts per action, and the chains of derived fields back to their originals.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/process/ADPSummaries.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adp_summaries_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPSummary_8_0_0;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

// Checks how a build's field list is condensed into summaries. Fields supplies a small dictionary
// already loaded into a handle list; the tests add derived fields and exclusions to that list,
// then hand it to ADPStepSummary for counts and action records, or to ADPVarSummary for the
// ancestry of fields. Both summaries read their facts from the operations, rules and exclusions on
// the list, so a test must finish setting these up before it calls FillInActionsInfo or
// GenerateVarSumInfo.
struct Fields {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    // Must stay below settings: members are initialised in declaration order, and this initialiser
    // uses it.
    ADPVariableHandleList list{settings};

    // Text fields take the first indices, then x, then y. With texts = 10, x is 10 and y is 11;
    // with texts = 0, x is 0. The tests hard-code these positions, and the expectation on AddVar
    // guards that list and dictionary indices agree.
    explicit Fields(int texts) {
        for (int i = 0; i < texts; ++i) dictionary.AddCatVar("s" + std::to_string(i), "S", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        dictionary.AddContVar("x", "X", IAkVariable::InputRole);
        dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
        for (int i = 0; i < dictionary.Size(); ++i) EXPECT_EQ(list.AddVar(dictionary.GetVarAt(i)), i);
    }
    // Each source is referenced by both name and index in the new field's rule. Those references
    // are the links that the ancestry summary follows, so sources must already be in the list.
    int Add(const std::string& name, ADPOperationInfo operation, std::vector<int> sources, bool target = false) {
        const int index = list.AddVar(name, name, ADPVariableHandleInfo::MeasureScale, target, IAkVariable::RealStorage, operation);
        EXPECT_GE(index, 0) << name;
        for (int s : sources) list.GetVar(index)->GetTransformRule()->AddFieldRef(list.GetVar(s)->GetVariableName(), s);
        return index;
    }
    void Exclude(int index, ADPOperationInfo operation) { list.GetVar(index)->ExcludeThisVariable(operation, true); }
};

TEST(ADPSummariesTest, StepCounts) {
    Fields f(1);
    ADPStepSummary steps(f.list);
    EXPECT_TRUE(steps.AddFieldNumToStep(kFeatureScreening, 9, 8).IsOK());
    // Repeated calls for one step merge: 9 to 8 followed by 8 to 5 reads as 9 in, 5 out, keeping
    // the first input and the last output.
    EXPECT_TRUE(steps.AddFieldNumToStep(kFeatureScreening, 8, 5).IsOK());
    EXPECT_EQ(steps.AddFieldNumToStep(static_cast<Step>(11), 1, 1), Status::Error(Status::kInvalidStepSummary));
    const ADPStepSummaryInfo* screening = steps.GetStepSumInfos()[kFeatureScreening];
    ASSERT_NE(screening, nullptr);
    EXPECT_EQ(screening->GetNumOfInputFeatures(), 9);
    EXPECT_EQ(screening->GetNumOfOutputFeatures(), 5);
    // A step for which nothing was recorded keeps a null slot, so callers have to test the pointer
    // before use.
    EXPECT_EQ(steps.GetStepSumInfos()[kCheckPoint], nullptr);
}

TEST(ADPSummariesTest, ActionRecordsAndCounts) {
    Fields f(10);
    const int x = 10;
    const int y = 11;
    // Ten fields share one action without parameters, so they must collapse into a single record
    // while the count reaches 10. Excluding each source under the same action must not count it
    // again.
    for (int i = 0; i < 10; ++i) {
        f.Add("s" + std::to_string(i) + "_trim", ADPOperationInfo(kHandleStringFeature, kTrimTrailing), {i});
        f.Exclude(i, ADPOperationInfo(kHandleStringFeature, kTrimTrailing));
    }
    // A twin dropped by the choice, a duration dropped by the best unit: neither is counted.
    const int twin = f.Add("s0_twin", ADPOperationInfo(kHandleStringFeature, kTrimTrailing), {0});
    f.Exclude(twin, ADPOperationInfo(kHandleStringFeature, kExcludeTrimTrailFeature));
    const int years = f.Add("x_years", ADPOperationInfo(kDateTimeHandle, kDateDurationsYear), {x});
    f.list.GetVar(years)->GetTransformRule()->AddDoubleParameter(10957);
    f.Exclude(years, ADPOperationInfo(kDateTimeHandle, kSelectDateBestDuration));
    const int months = f.Add("x_months", ADPOperationInfo(kDateTimeHandle, kDateDurationsMonth), {x});
    f.list.GetVar(months)->GetTransformRule()->AddDoubleParameter(10957);
    // Screening for missing values: one record with the largest missing share.
    f.Exclude(x, ADPOperationInfo(kFeatureScreening, kScreenMissingFeature));
    // The Box-Cox target: the requested mean and SD, then lambda.
    const int boxCox = f.Add("y_bc", ADPOperationInfo(kHandleTarget, kRescaleScaleTarget), {y}, true);
    // SetLambda is reached through the concrete rule type, so this relies on the rescaling
    // operation having given the field a Box-Cox rule.
    dynamic_cast<ADPTransformation_8_0_0::ADPBoxCoxFunctionRule*>(f.list.GetVar(boxCox)->GetTransformRule())->SetLambda(0.5);
    ADPStepSummary steps(f.list);
    ASSERT_TRUE(steps.FillInActionsInfo().IsOK());
    // Flattens a step's records into action and parameter pairs, so one comparison also catches
    // extra records or a changed order. It dereferences the step's slot and so suits only steps
    // that have records.
    const auto records = [&steps](Step step) {
        std::vector<std::pair<int, std::vector<double>>> out;
        for (const ActionInfo* a : steps.GetStepSumInfos()[step]->GetActionInfos()) out.emplace_back(a->GetActionStep(), a->GetNumericParam());
        return out;
    };
    using Records = std::vector<std::pair<int, std::vector<double>>>;
    EXPECT_EQ(records(kHandleStringFeature), (Records{{kTrimTrailing, {}}}));
    EXPECT_EQ(records(kDateTimeHandle), (Records{{kDateDurationsMonth, {10957}}}));
    // The test sets no screening value itself; this 0.5 is unrelated to the lambda of the same
    // size.
    EXPECT_EQ(records(kFeatureScreening), (Records{{kScreenMissingFeature, {0.5}}}));
    EXPECT_EQ(records(kHandleTarget), (Records{{kRescaleScaleTarget, {0, 1, 0.5}}}));
    // Indexed by action, not by step.
    const std::vector<int>& counts = steps.GetNumOfEachAction();
    EXPECT_EQ(counts[kTrimTrailing], 10);
    EXPECT_EQ(counts[kExcludeTrimTrailFeature], 0);
    EXPECT_EQ(counts[kDateDurationsYear], 0);
    EXPECT_EQ(counts[kSelectDateBestDuration], 0);
    EXPECT_EQ(counts[kDateDurationsMonth], 1);
    EXPECT_EQ(counts[kScreenMissingFeature], 1);
    EXPECT_EQ(counts[kRescaleScaleTarget], 1);

    // A rule whose action derives nothing stops the summary.
    Fields bad(0);
    bad.Add("x_mv", ADPOperationInfo(kHandleMissingValue, kUnknownAction), {0});
    ADPStepSummary badSteps(bad.list);
    EXPECT_EQ(badSteps.FillInActionsInfo(), Status::Error(Status::kInvalidStepSummary));
}

TEST(ADPSummariesTest, ChainsBackToTheOriginals) {
    Fields f(0);
    const int x = 0;
    const int mv = f.Add("x_mv", ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature), {x});
    f.list.GetVar(mv)->GetTransformRule()->AddDoubleParameter(2.5);
    const int z = f.Add("x_mv_z", ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), {mv});
    f.Exclude(mv, ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature));
    const int pc = f.Add("feature_1", ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), {z, x});
    ADPVarSummary chains(f.list);
    ASSERT_TRUE(chains.GenerateVarSumInfo().IsOK());
    const auto& infos = chains.GetVarSumInfos();
    // Slots follow list indices: x, y, mv, z and pc make five, excluded fields included. The
    // excluded mv has a null slot, yet its operation still appears in the chain of z.
    ASSERT_EQ(infos.size(), 5u);
    EXPECT_EQ(infos[mv], nullptr);
    const auto ops = [&infos](int i) {
        std::vector<ADPOperationInfo> out;
        for (const VarActionSum* a : infos[i]->GetVarActionSum()) out.push_back(a->GetOperation());
        return out;
    };
    // The rescaled field: its own operation, the replacement with its value, then x. It was
    // met twice (itself and as a member of the constructed field).
    EXPECT_EQ(ops(z)[0], ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature));
    EXPECT_EQ(ops(z)[1], ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature));
    EXPECT_EQ(infos[z]->GetVarActionSum()[1]->GetNumericParam(), std::vector<double>{2.5});
    EXPECT_EQ(infos[z]->GetOriginalField(), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(ops(pc), std::vector<ADPOperationInfo>{ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature)});
    // The constructed field stops at its direct members: z is named as it stands rather than
    // traced on to x.
    EXPECT_EQ(infos[pc]->GetOriginalField(), (std::vector<std::string>{"x_mv_z", "x"}));
    // Index 9 lies beyond the five slots, 0 to 4.
    EXPECT_EQ(chains.AddVarActionsList(9, f.list.GetVar(z), {}, {}), Status::Error(Status::kFieldSummaryIndex));
    const int broken = f.Add("broken", ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), {});
    // No field has index 42, so the walk back cannot resolve this source. The field joins after
    // chains was created, which means the second call has to see the list as it is now.
    f.list.GetVar(broken)->GetTransformRule()->AddFieldRef("gone", 42);
    EXPECT_EQ(chains.GenerateVarSumInfo(), Status::Error(Status::kMissingItem));
}

}  // namespace adp_summaries_test

// The field list: entries of each kind from a dictionary of the statistics fixture, weights,
// exclusion, the need for data, a whole data pass through the list, the statistics created on
// entries, predictive power, and the class of a field.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"
#include "prepfit/statistics/ADPPredictivePower.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "fields/ADPFieldListFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace adp_variable_handle_list_test {

using namespace AkADP_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkXML_820::IAkVariable;
using ADPOperation_8_0_0::ADPOperationInfo;
using adptest::FixtureDictionary;
using adptest::FixtureList;
using adptest::Near;
using adptest::Pass;
namespace Status = AkADP_8_0_0::ADPStatus;

// Checks the list right after it is filled, before any record is read: level and statistics type
// follow from the dictionary entry, while weights and target come from the settings and the role.
TEST(ADPVariableHandleListTest, EntriesOfEachKind) {
    auto settings = adptest::FixtureSettings(true);
    const auto fields = FixtureDictionary(true);
    const auto list = FixtureList(*settings, fields);
    struct Case {
        int index;
        ADPVariableHandleInfo::ADPMeasureLevel level;
        ADPStatistics::StatisticsType univariate;
    };
    // Nominal and ordinal numeric fields differ in level but share one statistics type, whereas s
    // and nom share the level and differ in type because one holds strings. The frequency weight
    // is described like a continuous field.
    const Case cases[] = {
        {adptest::kFw, ADPVariableHandleInfo::MeasureScale, ADPStatistics::UnivariateCont},
        {adptest::kS, ADPVariableHandleInfo::MeasureNominal, ADPStatistics::UnivariateStringCat},
        {adptest::kNom, ADPVariableHandleInfo::MeasureNominal, ADPStatistics::UnivariateNumericCat},
        {adptest::kOrd, ADPVariableHandleInfo::MeasureOrdinal, ADPStatistics::UnivariateNumericCat},
        {adptest::kX1, ADPVariableHandleInfo::MeasureScale, ADPStatistics::UnivariateCont},
    };
    for (const Case& c : cases) {
        const ADPVariableHandleInfo* e = list->GetVar(c.index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetMeasureLevel(), c.level) << c.index;
        ASSERT_NE(e->GetUnivariateStatistics(), nullptr);
        EXPECT_EQ(e->GetUnivariateStatistics()->GetStatisticsType(), c.univariate) << c.index;
    }
    // Positions just outside both ends of the list give null, so a caller can test the pointer
    // instead of the range.
    EXPECT_EQ(list->GetVar(-1), nullptr);
    EXPECT_EQ(list->GetVar(list->Size()), nullptr);
    // An original field has no source to go back to, which is answered with -1 and not with its
    // own position.
    EXPECT_EQ(list->GetOriginalVarIndexOfDerivedVar(adptest::kX1), -1);
    EXPECT_TRUE(list->GetVar(adptest::kFw)->IsFrequencyWeight());
    EXPECT_TRUE(list->GetVar(adptest::kAw)->IsAnalysisWeight());
    EXPECT_EQ(list->GetValidTargetVarIndex(), adptest::kTcat);
    // Weight fields count as continuous features but not as valid fields.
    EXPECT_EQ(list->GetValidScaleFeatureIndex(), (std::vector<unsigned long>{0, 1, 5, 6, 8}));
    // tcat at position 7 is categorical but missing here because it is the target; ord at 4
    // appears both here and in the ordinal list.
    EXPECT_EQ(list->GetValidCatFeatureIndex(), (std::vector<unsigned long>{2, 3, 4}));
    EXPECT_EQ(list->GetValidOrdinalFeatureIndex(), (std::vector<unsigned long>{4}));
    // Nine fields less the two weights leave seven; the target is counted.
    EXPECT_EQ(list->GetValidVarCount(), 7);
    EXPECT_EQ(ADPVariableHandleInfo::GetVariableStorageString(IAkVariable::TimestampStorage), "Timestamp");
    // The cast makes a storage value that has no name, to show that the lookup answers with a
    // fixed text.
    EXPECT_EQ(ADPVariableHandleInfo::GetVariableStorageString(static_cast<IAkVariable::VariableStorage>(7)), "unrecognized");

    struct ClassCase {
        int index;
        ADPClassOfField expected;
    };
    for (const ClassCase& c : {ClassCase{adptest::kTcat, kClassTarget}, ClassCase{adptest::kAw, kClassAnalysisWeight},
                               ClassCase{adptest::kFw, kClassFrequencyWeight}, ClassCase{adptest::kX1, kClassOriginalPredictor}})
        EXPECT_EQ(list->GetClassOfField(c.index), c.expected) << c.index;

    // An equal frequency and analysis weight index marks the frequency weight only.
    settings->SetAnalysisWeightFeatureIndex(adptest::kFw);
    // The changed index is tested on a new list filled after the change. fw is its only entry and
    // kFw is 0, so the field keeps the position that both weight settings now name.
    ADPVariableHandleList same(*settings);
    same.AddVar(fields.GetVarAt(adptest::kFw));
    EXPECT_TRUE(same.GetVar(0)->IsFrequencyWeight());
    EXPECT_FALSE(same.GetVar(0)->IsAnalysisWeight());
}

// Appends fields by operation, then checks how class and origin are found by following the field
// references from rule to rule.
TEST(ADPVariableHandleListTest, DerivedFieldsCarryTheRuleOfTheirOperation) {
    using namespace ADPOperation_8_0_0;
    const auto settings = adptest::FixtureSettings(false);
    const auto fields = FixtureDictionary(true);
    const auto list = FixtureList(*settings, fields);
    // With nine original fields n is 9, so entry i of the table below lands at position 9 + i,
    // provided that the refused calls before it append nothing.
    const int n = fields.Size();
    // An operation that derives nothing is refused and appends nothing.
    EXPECT_EQ(list->AddVar("x1_screened", fields.GetVarAt(adptest::kX1), ADPOperationInfo(kFeatureScreening, kScreenMissingFeature)), -1);
    EXPECT_EQ(list->GetStatus().GetErrorCode(), Status::kWrongOperation);
    // The overload that takes a plain description instead of a dictionary field refuses such an
    // operation too.
    EXPECT_EQ(list->AddVar("x1_bad", "X1", ADPVariableHandleInfo::MeasureScale, false, IAkVariable::RealStorage,
                           ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeature)), -1);
    EXPECT_EQ(list->Size(), n);
    // A chain: recast x1, replace its missing values, rescale that; a date duration; a
    // constructed field; a derived target.
    struct Add {
        std::string name;
        ADPVariableHandleInfo::ADPMeasureLevel level;
        bool target;
        ADPOperationInfo operation;
        // Position of the field that the rule reads, either an original one or a derived one added
        // earlier in the table.
        int source;
        ADPClassOfField expected;
    };
    // The order of the rows matters, since n, n + 2 and n + 3 point to earlier rows. x2_days_z
    // keeps the date class although its own operation is a rescaling, because it reads x2_days. pc
    // reads x2_days_z in turn, yet its own construct operation decides its class.
    const Add adds[] = {
        {"x1_ord", ADPVariableHandleInfo::MeasureOrdinal, false, ADPOperationInfo(kCheckType, kTypeScaleToOrdinal), adptest::kX1,
         kClassTransformedFeature},
        {"x1_ord_mv", ADPVariableHandleInfo::MeasureOrdinal, false, ADPOperationInfo(kHandleMissingValue, kReplaceMissingOrdinalFeature),
         n, kClassTransformedFeature},
        {"x2_days", ADPVariableHandleInfo::MeasureScale, false, ADPOperationInfo(kDateTimeHandle, kDateDurationsDay), adptest::kX2,
         kClassDerivedFromDateTime},
        {"x2_days_z", ADPVariableHandleInfo::MeasureScale, false, ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature),
         n + 2, kClassDerivedFromDateTime},
        {"pc", ADPVariableHandleInfo::MeasureScale, false, ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature),
         n + 3, kClassConstructedFeature},
        {"tcat_mv", ADPVariableHandleInfo::MeasureNominal, true, ADPOperationInfo(kHandleMissingValue, kReplaceMissingNominalTarget),
         adptest::kTcat, kClassTransformedTarget},
    };
    for (const Add& a : adds) {
        const int index = list->AddVar(a.name, a.name, a.level, a.target,
                                       a.level == ADPVariableHandleInfo::MeasureScale ? IAkVariable::RealStorage : IAkVariable::IntegerStorage,
                                       a.operation);
        ASSERT_EQ(index, list->Size() - 1) << a.name;
        ADPVariableHandleInfo* e = list->GetVar(index);
        ASSERT_NE(e->GetTransformRule(), nullptr);
        // AddVar was given no source here, so the reference is added by hand. Without it there
        // would be no path from the derived field back to an original one.
        e->GetTransformRule()->AddFieldRef(list->GetVar(a.source)->GetVariableName(), a.source);
        EXPECT_TRUE(e->IsDerived());
        EXPECT_EQ(e->GetVariableName(), a.name);
        EXPECT_EQ(e->GetMeasureLevel(), a.level);
        EXPECT_EQ(e->GetTransformRule()->GetOperationInfo(), a.operation);
        ASSERT_NE(e->GetUnivariateStatistics(), nullptr) << a.name;
        // The new entry already owns univariate statistics that have seen no data, so it asks for
        // the next pass.
        EXPECT_TRUE(e->IsNeedDoStatistics());
    }
    for (int i = 0; i < static_cast<int>(std::size(adds)); ++i)
        EXPECT_EQ(list->GetClassOfField(n + i), adds[i].expected) << adds[i].name;
    // The search goes through all steps, not just one: 10 leads to 9 and on to x1 at 5, and 13
    // leads through 12 and 11 to x2 at 6.
    EXPECT_EQ(list->GetOriginalVarIndexOfDerivedVar(n + 1), adptest::kX1);
    EXPECT_EQ(list->GetOriginalVarIndexOfDerivedVar(n + 4), adptest::kX2);
    // The derived target is the first valid target only once the original is excluded.
    EXPECT_EQ(list->GetValidTargetVarIndex(), adptest::kTcat);
    // Until here both tcat at 7 and tcat_mv at 14 are targets and the lower position wins;
    // excluding tcat leaves 14.
    list->GetVar(adptest::kTcat)->ExcludeThisVariable(ADPOperationInfo(kHandleMissingValue, kReplaceMissingNominalTarget), true);
    EXPECT_EQ(list->GetValidTargetVarIndex(), n + 5);
    // A twin keeping the source's description: same storage and level, its own name.
    const int twin = list->AddVar("s_trim", fields.GetVarAt(adptest::kS), ADPOperationInfo(kHandleStringFeature, kTrimTrailing));
    ASSERT_EQ(twin, n + 6);
    EXPECT_EQ(list->GetVar(twin)->GetVariableName(), "s_trim");
    EXPECT_EQ(list->GetVar(twin)->GetVariableStorage(), fields.GetVarAt(adptest::kS)->GetVariableStorage());
    EXPECT_EQ(list->GetVar(twin)->GetUnivariateStatistics()->GetStatisticsType(), ADPStatistics::UnivariateStringCat);
}

// Shows which statistics make a field ask for another pass, for ordinary, excluded and weight
// fields.
TEST(ADPVariableHandleListTest, NeedForData) {
    const auto settings = adptest::FixtureSettings(true);
    const auto fields = FixtureDictionary(true);
    const auto list = FixtureList(*settings, fields);
    const auto records = adptest::FixtureRecords();
    Pass(*list, records);
    EXPECT_FALSE(list->GetVar(adptest::kX1)->IsNeedDoStatistics());

    // A second list that has read no records, so its univariate statistics are all still open,
    // unlike those of the list above.
    ADPVariableHandleList fresh(*settings);
    for (int i = 0; i < fields.Size(); ++i) fresh.AddVar(fields.GetVarAt(i));
    ADPVariableHandleInfo* x2 = fresh.GetVar(adptest::kX2);
    x2->ExcludeThisVariable(ADPOperationInfo(ADPOperation_8_0_0::kFeatureScreening, ADPOperation_8_0_0::Action(16)), true);
    EXPECT_FALSE(x2->IsNeedDoStatistics());  // excluded: its univariate statistics no longer count
    EXPECT_TRUE(fresh.GetVar(adptest::kFw)->IsNeedDoStatistics());
    // A weight asks by its univariate statistics only.
    ADPVariableHandleInfo* aw = fresh.GetVar(adptest::kAw);
    // Collecting without any record closes the univariate statistics. The outlier statistics
    // created next are then the only open ones, and they do not count for a weight.
    aw->GetUnivariateStatistics()->CollectStatisticInfo();
    ASSERT_TRUE(aw->CreateOutlierStatistics(adptest::kAw).IsOK());
    EXPECT_FALSE(aw->IsNeedDoStatistics());
    // An excluded field with a histogram that needs data still asks.
    x2->GetUnivariateStatistics()->CollectStatisticInfo();
    // With the univariate statistics closed as well, the histogram alone can be the reason for the
    // true answer below.
    ASSERT_TRUE(x2->CreateHistogramStatistics(adptest::kX2).IsOK());
    EXPECT_TRUE(x2->IsNeedDoStatistics());
    // The index list is worked out by this call, so it must come after the changes to x2 and aw
    // for both to show in it.
    fresh.PrepareNeedStatisticsVarIndexs();
    const std::vector<int>& need = fresh.GetNeedStatisticsVarIndexs();
    EXPECT_NE(std::find(need.begin(), need.end(), adptest::kX2), need.end());
    EXPECT_EQ(std::find(need.begin(), need.end(), adptest::kAw), need.end());

    std::vector<int> into = {1, 2};
    // The 2 is dropped because the target already holds it, and the second 3 because the first was
    // just appended; the existing order stays.
    MergeVectorNoDuplicate(into, std::vector<int>{2, 3, 3});
    EXPECT_EQ(into, (std::vector<int>{1, 2, 3}));
}

// Runs two passes: the first fills the univariate statistics, and the second fills the statistics
// that are created from them in between.
TEST(ADPVariableHandleListTest, PassesFillEveryStatisticAgainstACategoricalTarget) {
    const auto settings = adptest::FixtureSettings(false);
    const auto fields = FixtureDictionary(true);
    const auto list = FixtureList(*settings, fields);
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    Pass(*list, records);
    // The cast gives null if the entry holds another kind of statistics, so the ASSERT checks the
    // type before the mean is read.
    const auto* x1 = dynamic_cast<const ADPUnivarCont*>(list->GetVar(adptest::kX1)->GetUnivariateStatistics());
    ASSERT_NE(x1, nullptr);
    EXPECT_TRUE(Near(x1->GetMean(), golden("unit.x1.mean"), 1e-12));

    ADPVariableHandleInfo* target = list->GetVar(adptest::kTcat);
    // One string, one nominal, one ordinal and one continuous field. The last argument of the
    // predictive power call is null because pairwise continuous statistics are needed only when
    // feature and target are both continuous.
    for (int i : {adptest::kS, adptest::kNom, adptest::kOrd, adptest::kX1}) {
        ASSERT_TRUE(list->GetVar(i)->CreateOutlierStatistics(i).IsOK());
        ASSERT_TRUE(list->GetVar(i)->CreateBivariateStatistics(i, adptest::kTcat, target).IsOK()) << i;
        ASSERT_TRUE(list->GetVar(i)->CreatePredictivePowerStatistics(i, adptest::kTcat, target, nullptr).IsOK()) << i;
    }
    // The call for nom returned OK all the same, so a caller must test the pointer and not rely on
    // the status alone.
    EXPECT_EQ(list->GetVar(adptest::kNom)->GetOutlierStatistics(), nullptr);  // only continuous fields
    target->CreateBoxCoxStatistics(adptest::kTcat);
    EXPECT_EQ(target->GetBoxCoxStatistics(), nullptr);  // only for a continuous target
    // Prepares the index list again, which is how the statistics created above come to receive the
    // records.
    Pass(*list, records);

    const auto* outlier = dynamic_cast<const ADPOutlier*>(list->GetVar(adptest::kX1)->GetOutlierStatistics());
    ASSERT_NE(outlier, nullptr);
    EXPECT_TRUE(Near(outlier->GetRobustMean(), golden("unit.x1.outlier.mean"), 1e-12));
    const auto* table = dynamic_cast<const ADPBivarCatTargetCat*>(list->GetVar(adptest::kNom)->GetBivariateStatistics());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsNominalTarget());
    double n = 0;
    table->GetStatisticsInfo().GetNIJ(0, 0, n);
    EXPECT_EQ(n, golden("unit.nom.tcat.N.0.0"));
    // Starts outside the range 0 to 1, so a call that returned OK without writing a value would
    // fail the comparison.
    double power = -1;
    ASSERT_TRUE(list->GetVar(adptest::kNom)->GetPredictivePowerValue(power).IsOK());
    EXPECT_TRUE(Near(power, golden("unit.nom.tcat.V"), 1e-10));
    ASSERT_TRUE(list->GetVar(adptest::kX1)->GetPredictivePowerValue(power).IsOK());
    EXPECT_GE(power, 0.0);
    EXPECT_LE(power, 1.0);
    // A target has no statistics against itself; the error stays with the entry.
    EXPECT_EQ(target->CreateBivariateStatistics(adptest::kTcat, adptest::kTcat, target).GetErrorCode(), Status::kUnivariateStatsUnfit);
    EXPECT_EQ(target->GetStatus().GetErrorCode(), Status::kUnivariateStatsUnfit);
}

// Needs three passes: univariate first, then Box-Cox and the statistics against the target, then
// the predictive power of ord.
TEST(ADPVariableHandleListTest, ContinuousTarget) {
    const auto settings = adptest::FixtureSettings(false);
    const auto fields = FixtureDictionary(false);
    const auto list = FixtureList(*settings, fields);
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    Pass(*list, records);
    ADPVariableHandleInfo* target = list->GetVar(adptest::kTcont);
    ADPVariableHandleInfo* x1 = list->GetVar(adptest::kX1);
    ASSERT_TRUE(target->CreateBoxCoxStatistics(adptest::kTcont).IsOK());
    ASSERT_NE(target->GetBoxCoxStatistics(), nullptr);
    // Pairs of continuous fields share one object held by the list, not one per entry. Its order
    // is the order given here, so in the golden covariances 0 is tcont and 1 is x1.
    ASSERT_TRUE(list->CreateBivariateStatisticsContCont({adptest::kTcont, adptest::kX1, adptest::kX2}).IsOK());
    ADPVariableHandleInfo* ord = list->GetVar(adptest::kOrd);
    ASSERT_TRUE(ord->CreateBivariateStatistics(adptest::kOrd, adptest::kTcont, target).IsOK());
    Pass(*list, records);
    EXPECT_EQ(target->GetBoxCoxStatistics()->GetLambda(), golden("boxcox.lambda"));
    // Created after the covariances are complete, so the value can be read at once without another
    // pass.
    ASSERT_TRUE(x1->CreatePredictivePowerStatistics(adptest::kX1, adptest::kTcont, target, list->GetBivariateStatisticsContCont()).IsOK());
    double power = -1;
    ASSERT_TRUE(x1->GetPredictivePowerValue(power).IsOK());
    // The expected power is the squared correlation. With a covariance of 3 and variances of 4 and
    // 9, r is 3 / 6 = 0.5 and the power 0.25.
    const double r = golden("unit.cov.1.0") / std::sqrt(golden("unit.cov.0.0") * golden("unit.cov.1.1"));
    EXPECT_TRUE(Near(power, r * r, 1e-12));
    ASSERT_TRUE(ord->CreatePredictivePowerStatistics(adptest::kOrd, adptest::kTcont, target, nullptr).IsOK());
    // Unlike x1, ord gets one more pass between creating its predictive power and reading it.
    Pass(*list, records);
    ASSERT_TRUE(ord->GetPredictivePowerValue(power).IsOK());
    double within = 0;
    // Adds up the variation of the target within the four categories of ord. If that sum were 6
    // and the total 10, the power would be 1 - 6 / 10 = 0.4.
    for (int k = 0; k < 4; ++k) within += golden("unit.tcont_ord." + std::to_string(k) + ".M2");
    EXPECT_TRUE(Near(power, 1.0 - within / golden("unit.tcont_ord.MX2"), 1e-12));
    // A continuous feature has no statistics of its own against a continuous target, and
    // without pairwise statistics its predictive power has nothing to start from.
    EXPECT_EQ(x1->CreateBivariateStatistics(adptest::kX1, adptest::kTcont, target).GetErrorCode(), Status::kStatisticMismatch);
    EXPECT_EQ(x1->GetBivariateStatistics(), nullptr);
    EXPECT_EQ(x1->CreatePredictivePowerStatistics(adptest::kX1, adptest::kTcont, target, nullptr).GetErrorCode(), Status::kMissingItem);
    // The target cannot predict itself: this is a mismatch, not the missing item reported for x1
    // just above.
    EXPECT_EQ(target->CreatePredictivePowerStatistics(adptest::kTcont, adptest::kTcont, target, nullptr).GetErrorCode(),
              Status::kStatisticMismatch);

    target->ExcludeThisVariable(ADPOperationInfo(ADPOperation_8_0_0::kHandleTarget, ADPOperation_8_0_0::Action(34)), true);
    // tcat is a plain input in this dictionary, so no other target can take over and the answer is
    // -1.
    EXPECT_EQ(list->GetValidTargetVarIndex(), -1);
    std::ostringstream out;
    target->Display(out, false);
    // The text starts with a line break and ends without one. Storage and operation names are
    // taken from the entry itself, so the test fixes the layout and not their wording.
    EXPECT_EQ(out.str(), "\nName = [tcont] [" + ADPVariableHandleInfo::GetVariableStorageString(target->GetVariableStorage()) +
                             "][Target][Excluded - " + target->GetExcludedOperation().ToString() + "]");
}

}  // namespace adp_variable_handle_list_test

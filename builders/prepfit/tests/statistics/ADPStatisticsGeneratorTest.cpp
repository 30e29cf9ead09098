// The statistics generator: which statistics each action creates between two passes, with and
// without a valid target, and the passes that fill them.
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "fields/ADPFieldListFixture.h"

#include <gtest/gtest.h>

namespace adp_statistics_generator_test {

using namespace AkADP_8_0_0;
using namespace ADPStatistic_8_0_0;
using ADPOperation_8_0_0::ADPOperationInfo;
using adptest::FixtureDictionary;
using adptest::FixtureList;
using adptest::Pass;

// An unknown action, or a number that belongs to no action, is skipped without an error. Generate
// still answers OK, and neither the continuous pairs nor any outlier statistic appears.
TEST(ADPStatisticsGeneratorTest, ActionsOutsideTheTableDoNothing) {
    const auto settings = adptest::FixtureSettings(false);
    const auto fields = FixtureDictionary(false);
    const auto list = FixtureList(*settings, fields);
    Pass(*list, adptest::FixtureRecords());
    const std::vector<StatisticsAction> actions = {UnKnown_Action, static_cast<StatisticsAction>(6)};
    ADPStatisticsGenerator generator(*list, actions);
    EXPECT_TRUE(generator.Generate().IsOK());
    EXPECT_EQ(list->GetBivariateStatisticsContCont(), nullptr);
    for (int i = 0; i < list->Size(); ++i) EXPECT_EQ(list->GetVar(i)->GetOutlierStatistics(), nullptr);
}

TEST(ADPStatisticsGeneratorTest, WithoutAValidTarget) {
    const auto settings = adptest::FixtureSettings(true);
    const auto fields = FixtureDictionary(false);
    const auto list = FixtureList(*settings, fields);
    Pass(*list, adptest::FixtureRecords());
    // Built with false, the dictionary makes tcont the target. Excluding it after the first pass
    // leaves the list with no valid target, although its univariate statistics were already
    // gathered.
    list->GetVar(adptest::kTcont)->ExcludeThisVariable(ADPOperationInfo(ADPOperation_8_0_0::kFeatureScreening, ADPOperation_8_0_0::Action(16)), true);
    const std::vector<StatisticsAction> actions = {CreateBoxCox, CreateBivariate, CreateBivariatePredictivePower};
    ADPStatisticsGenerator generator(*list, actions);
    // A missing target is not an error: Generate succeeds and leaves out what depends on one.
    ASSERT_TRUE(generator.Generate().IsOK());
    const auto* pairs = dynamic_cast<const ADPBivarContCont*>(list->GetBivariateStatisticsContCont());
    ASSERT_NE(pairs, nullptr);
    // Pairs among the continuous features need no target, so they are still created.
    EXPECT_EQ(pairs->GetVariableIndex(), (std::vector<int>{adptest::kX1, adptest::kX2}));  // no weights, no excluded field
    // The bivariate and predictive power statistics of a single field relate it to the target, so
    // no field gets either of them here.
    for (int i = 0; i < list->Size(); ++i) {
        EXPECT_EQ(list->GetVar(i)->GetBivariateStatistics(), nullptr) << i;
        EXPECT_EQ(list->GetVar(i)->GetPredictivePowerStatistics(), nullptr) << i;
    }
    EXPECT_EQ(list->GetVar(adptest::kTcont)->GetBoxCoxStatistics(), nullptr);
}

// Statistics created by Generate are empty until the next pass over the records. The order is
// therefore pass, generate, pass, generate, pass, with each round building on what the one before
// collected.
TEST(ADPStatisticsGeneratorTest, PassesOfAContinuousTarget) {
    const auto settings = adptest::FixtureSettings(true);
    const auto fields = FixtureDictionary(false);
    const auto list = FixtureList(*settings, fields);
    const auto records = adptest::FixtureRecords();
    Pass(*list, records);
    const std::vector<StatisticsAction> first = {CreateOutlier, CreateBoxCox, CreateBivariate, CreateUnivarContHistogram};
    ADPStatisticsGenerator generator(*list, first);
    ASSERT_TRUE(generator.Generate().IsOK());
    const auto* pairs = dynamic_cast<const ADPBivarContCont*>(list->GetBivariateStatisticsContCont());
    ASSERT_NE(pairs, nullptr);
    // The continuous target joins the pairs and stands first, ahead of the features. Its relation
    // to x1 is already held there, so x1 gets no bivariate statistic of its own, while the ordinal
    // field does.
    EXPECT_EQ(pairs->GetVariableIndex(), (std::vector<int>{adptest::kTcont, adptest::kX1, adptest::kX2}));
    EXPECT_EQ(list->GetVar(adptest::kX1)->GetBivariateStatistics(), nullptr);
    EXPECT_NE(list->GetVar(adptest::kOrd)->GetBivariateStatistics(), nullptr);
    EXPECT_NE(list->GetVar(adptest::kTcont)->GetBoxCoxStatistics(), nullptr);
    EXPECT_NE(list->GetVar(adptest::kX2)->GetOutlierStatistics(), nullptr);
    EXPECT_EQ(list->GetVar(adptest::kAw)->GetOutlierStatistics(), nullptr);  // a weight
    // A valid categorical field is marked but gets no histogram; weights get neither.
    EXPECT_TRUE(list->GetVar(adptest::kNom)->HasHistogramInfo());
    EXPECT_EQ(list->GetVar(adptest::kNom)->GetHistogramStatistics(), nullptr);
    EXPECT_NE(list->GetVar(adptest::kX1)->GetHistogramStatistics(), nullptr);
    EXPECT_FALSE(list->GetVar(adptest::kFw)->HasHistogramInfo());
    // This pass fills the statistics just created. It must come before the predictive power step,
    // which uses the finished continuous pairs.
    Pass(*list, records);
    EXPECT_TRUE(list->GetBivariateStatisticsContCont()->IsInfoCollected());
    EXPECT_TRUE(list->GetVar(adptest::kX1)->GetHistogramStatistics()->IsInfoCollected());

    const std::vector<StatisticsAction> second = {CreateBivariatePredictivePower};
    ADPStatisticsGenerator powers(*list, second);
    ASSERT_TRUE(powers.Generate().IsOK());
    // The weights and the target tcont are left out. The categorical tcat is an ordinary feature
    // in this dictionary, so it is listed.
    EXPECT_EQ(powers.GetPredictivePowerIndexes(), (std::vector<int>{adptest::kS, adptest::kNom, adptest::kOrd, adptest::kX1, adptest::kX2, adptest::kTcat}));
    EXPECT_TRUE(list->GetVar(adptest::kX1)->HasPredictivePowerInfo());
    // The continuous pairs complete the continuous features at once; the others read a pass.
    EXPECT_TRUE(list->GetVar(adptest::kX1)->GetPredictivePowerStatistics()->IsInfoCollected());
    EXPECT_FALSE(list->GetVar(adptest::kOrd)->GetPredictivePowerStatistics()->IsInfoCollected());
    Pass(*list, records);
    for (int i : powers.GetPredictivePowerIndexes()) {
        // Starting at -1, outside the valid range of 0 to 1, makes the check below fail if the
        // call answers OK without setting a value.
        double power = -1;
        ASSERT_TRUE(list->GetVar(i)->GetPredictivePowerValue(power).IsOK()) << i;
        EXPECT_GE(power, 0.0) << i;
        EXPECT_LE(power, 1.0) << i;
    }
}

// Predictive power and histograms reach back from derived fields: through every derived step to
// the original, but only to the recast (step 5) or date/time (step 2) field they come from.
TEST(ADPStatisticsGeneratorTest, DerivedFieldsReachTheirOriginOrRecast) {
    using namespace ADPOperation_8_0_0;
    // Without weight fields the two weight columns are plain continuous features.
    const auto settings = adptest::FixtureSettings(false);
    // Built with true, the dictionary makes tcat the target, so tcont counts as a feature in the
    // lists below.
    const auto fields = FixtureDictionary(true);
    const auto list = FixtureList(*settings, fields);
    // Adds a field, points its rule at the source and excludes the source under the same
    // operation. The rule's field reference is the link followed backwards later, and the
    // exclusion leaves only the last field of each chain valid.
    const auto derive = [&list](const char* name, ADPVariableHandleInfo::ADPMeasureLevel level, ADPOperationInfo operation, int source) {
        const int index = list->AddVar(name, name, level, false, AkXML_820::IAkVariable::RealStorage, operation);
        list->GetVar(index)->GetTransformRule()->AddFieldRef(list->GetVar(source)->GetVariableName(), source);
        list->GetVar(source)->ExcludeThisVariable(operation, true);
        return index;
    };
    // Two chains are built: x1 to x1_mv to x1_mv_z, and x2 to x2_ord to x2_ord_mv. Each call needs
    // the index returned by the one before, so their order is fixed.
    const int mv = derive("x1_mv", ADPVariableHandleInfo::MeasureScale, ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature), adptest::kX1);
    const int z = derive("x1_mv_z", ADPVariableHandleInfo::MeasureScale, ADPOperationInfo(kHandleContinuousFeatures, kZscoreContFeature), mv);
    const int ord = derive("x2_ord", ADPVariableHandleInfo::MeasureOrdinal, ADPOperationInfo(kCheckType, kTypeScaleToOrdinal), adptest::kX2);
    const int ordMv = derive("x2_ord_mv", ADPVariableHandleInfo::MeasureOrdinal, ADPOperationInfo(kHandleMissingValue, kReplaceMissingOrdinalFeature), ord);
    const std::vector<StatisticsAction> none;
    // No actions are given because the two searches are called directly, without Generate and
    // without a pass over the records.
    ADPStatisticsGenerator generator(*list, none);
    generator.FindFeaturesNeedPredictivePower();
    // Each derived field is followed at once by the field it reaches. z leads past x1_mv to x1,
    // and ordMv leads to the recast x2_ord and stops there, so neither x1_mv nor x2 is listed. The
    // target tcat is missing as well.
    EXPECT_EQ(generator.GetPredictivePowerIndexes(),
              (std::vector<int>{adptest::kFw, adptest::kAw, adptest::kS, adptest::kNom, adptest::kOrd, adptest::kTcont, z, adptest::kX1, ordMv, ord}));
    generator.FindVarsNeedHistogram();
    // Histograms also cover the target, so tcat is listed. Here the fields reached backwards come
    // after all the valid ones: z and ordMv first, then x1 and ord, unlike the interleaved order
    // of the predictive power list.
    EXPECT_EQ(generator.GetHistogramIndexes(), (std::vector<unsigned long>{adptest::kFw, adptest::kAw, adptest::kS, adptest::kNom, adptest::kOrd, adptest::kTcat,
                                                                            adptest::kTcont, static_cast<unsigned long>(z),
                                                                            static_cast<unsigned long>(ordMv), adptest::kX1,
                                                                            static_cast<unsigned long>(ord)}));
}

}  // namespace adp_statistics_generator_test

// The transform rules: the factory's table, references and parameters, and the value each leaf
// rule computes for a record, with the examples of the rules' edge cases.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace adp_transform_rule_test {

using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using AkADP_8_0_0::ADPTransformRuleFactory;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;

// A value's position in the list is its index in the record, the number a rule is given through
// AddFieldRef().
RawRecord Row(const std::vector<RawData>& values) {
    RawRecord record(static_cast<int>(values.size()));
    for (int i = 0; i < record.Size(); ++i) record[i] = values[static_cast<size_t>(i)];
    return record;
}

// Takes ownership of the raw pointer the factory returns. The check on the status does not stop
// the test, so a refused operation still returns here; the tests of refused operations therefore
// call the factory directly.
std::unique_ptr<ADPTransformRule> Make(Step step, Action action) {
    ADPTransformRuleFactory factory;
    std::unique_ptr<ADPTransformRule> rule(factory.CreateTransformRule(ADPOperationInfo(step, action)));
    EXPECT_FALSE(factory.GetStatus().IsError());
    return rule;
}

TEST(ADPTransformRuleTest, FactoryTable) {
    struct Case {
        Step step;
        Action action;
        // A reference, because std::type_info cannot be copied; the objects behind typeid live as
        // long as the program.
        const std::type_info& type;
        ADPTransformRule::TransformType kind;
        // The operation the finished rule reports is listed apart from the one requested, because
        // the two can differ: the trimming rule is requested with kExcludeTrimTrailFeature and
        // reports kTrimTrailing.
        Step carriedStep;
        Action carriedAction;
    };
    const Case cases[] = {
        {kHandleStringFeature, kExcludeTrimTrailFeature, typeid(ADPTrimEndFunctionRule), ADPTransformRule::Functions,
         kHandleStringFeature, kTrimTrailing},
        {kDateTimeHandle, kUnknownAction, typeid(ADPDateTimeFunctionRule), ADPTransformRule::Functions, kDateTimeHandle,
         kUnknownAction},
        {kCheckType, kTypeScaleToOrdinal, typeid(ADPCheckTypeFunctionRule), ADPTransformRule::Functions, kCheckType,
         kTypeScaleToOrdinal},
        {kOutlierIdentification, kTrimOutliersToExtreme, typeid(ADPOutlierFunctionRule), ADPTransformRule::Functions,
         kOutlierIdentification, kTrimOutliersToExtreme},
        {kHandleMissingValue, kUnknownAction, typeid(ADPMissingValueMappingRule), ADPTransformRule::ValueMapping,
         kHandleMissingValue, kUnknownAction},
        {kHandleTarget, kReorderCatTarget, typeid(ADPReorderFunctionRule), ADPTransformRule::Functions, kHandleTarget,
         kReorderCatTarget},
        {kHandleTarget, kRescaleScaleTarget, typeid(ADPBoxCoxFunctionRule), ADPTransformRule::Functions, kHandleTarget,
         kRescaleScaleTarget},
        {kHandleCategoricalFeatures, kMergeCatFeatureForSparse, typeid(ADPUnsupervisedMergeMappingRule),
         ADPTransformRule::ValueMapping, kHandleCategoricalFeatures, kMergeCatFeatureForSparse},
        {kHandleCategoricalFeatures, kReorderCatFeature, typeid(ADPReorderFunctionRule), ADPTransformRule::Functions,
         kHandleCategoricalFeatures, kReorderCatFeature},
        {kHandleCategoricalFeatures, kMergeCatFeatureForAsso, typeid(ADPSupervisedMergeMappingRule),
         ADPTransformRule::ValueMapping, kHandleCategoricalFeatures, kMergeCatFeatureForAsso},
        {kHandleContinuousFeatures, kZscoreContFeature, typeid(ADPRescaleContFeatureFunctionRule), ADPTransformRule::Functions,
         kHandleContinuousFeatures, kZscoreContFeature},
        {kHandleContinuousFeatures, kMinMaxContFeature, typeid(ADPRescaleContFeatureFunctionRule), ADPTransformRule::Functions,
         kHandleContinuousFeatures, kMinMaxContFeature},
        {kHandleContinuousFeatures, kBinContFeature, typeid(ADPSupervisedBinningDiscretizationRule),
         ADPTransformRule::Discretization, kHandleContinuousFeatures, kBinContFeature},
        {kHandleContinuousFeatures, kConstructContFeature, typeid(ADPConstructTransformRule),
         ADPTransformRule::ConstructFeature, kHandleContinuousFeatures, kConstructContFeature},
    };
    for (const Case& c : cases) {
        const auto rule = Make(c.step, c.action);
        ASSERT_NE(rule, nullptr) << c.step << "," << c.action;
        // Applied to a reference to a polymorphic type, typeid yields the class of the object
        // itself, which is what the table lists; applied to the pointer it would yield the
        // pointer's type.
        const ADPTransformRule& r = *rule;
        EXPECT_EQ(typeid(r), c.type) << c.step << "," << c.action;
        EXPECT_EQ(rule->GetTransformType(), c.kind);
        EXPECT_EQ(rule->GetOperationInfo(), ADPOperationInfo(c.carriedStep, c.carriedAction));
    }
    // A trimming rule made for (1, 2) carries (1, 1) and computes with function 1.
    const auto trim = Make(kHandleStringFeature, kExcludeTrimTrailFeature);
    // The cast to a reference throws when the class is wrong, so a wrong rule fails the test
    // instead of giving a null pointer to read through.
    EXPECT_EQ(dynamic_cast<const ADPFunctionTransformRule&>(*trim).GetDefineFun(), kDefineTrimTrailing);

    // Steps and actions that screen, exclude or stop have no value to compute and so get no rule.
    // An unknown action is not refused as such: the table above accepts it for dates and for
    // missing values, while the target step rejects it.
    const std::pair<Step, Action> refused[] = {
        {kFeatureScreening, kScreenMissingFeature}, {kCheckPoint, kCheckTerminated}, {kHandleTarget, kUnknownAction},
        {kHandleCategoricalFeatures, kExcludeCatFeature}, {kHandleContinuousFeatures, kExcludeContFeature},
        {kHandleContinuousFeatures, kExcludeContFeatureOfConstruct}, {kUnknownStep, kUnknownAction},
    };
    for (const auto& [step, action] : refused) {
        // A new factory for each case, so that the status checked belongs to this request and not
        // to the one before.
        ADPTransformRuleFactory factory;
        EXPECT_EQ(factory.CreateTransformRule(ADPOperationInfo(step, action)), nullptr);
        EXPECT_EQ(factory.GetStatus(), AkADP_8_0_0::ADPStatus::Error(AkADP_8_0_0::ADPStatus::kWrongOperation));
    }
}

TEST(ADPTransformRuleTest, DefineFunctionsAndMappingTypes) {
    struct Case {
        Step step;
        Action action;
        // Zero means that the operation has no function number, which is not the same as having no
        // rule: kRescaleScaleTarget gives 0 here, although the factory builds a Functions rule for
        // it. For the string step the step alone is enough, as kUnknownAction still gives 1.
        int function;
    };
    const Case cases[] = {
        {kHandleStringFeature, kUnknownAction, 1}, {kDateTimeHandle, kDateDurationsYear, 2},
        {kDateTimeHandle, kTimeElementSecond, 13}, {kDateTimeHandle, kSelectDateBestDuration, 0},
        {kCheckType, kTypeScaleToOrdinal, 14}, {kCheckType, kTypeOrdinalToScale, 15},
        {kOutlierIdentification, kTrimOutliersToExtreme, 16}, {kOutlierIdentification, kSetOutliersToMissing, 17},
        {kHandleMissingValue, kReplaceMissingScaleTarget, 20}, {kHandleMissingValue, kReplaceMissingOrdinalFeature, 25},
        {kHandleMissingValue, kReplaceMissing, 0}, {kHandleTarget, kReorderCatTarget, 26},
        {kHandleTarget, kRescaleScaleTarget, 0}, {kHandleCategoricalFeatures, kReorderCatFeature, 27},
        {kHandleContinuousFeatures, kZscoreContFeature, 28}, {kHandleContinuousFeatures, kMinMaxContFeature, 29},
        {kHandleContinuousFeatures, kBinContFeature, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDefineFunctionByAction(ADPOperationInfo(c.step, c.action)), c.function) << c.step << "," << c.action;
    EXPECT_EQ(GetValueMappingTypeByAction(ADPOperationInfo(kHandleMissingValue, kUnknownAction)), 1);
    EXPECT_EQ(GetValueMappingTypeByAction(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse)), 3);
    EXPECT_EQ(GetValueMappingTypeByAction(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso)), 2);
    // Reordering belongs to the same step as the two merges but is computed by a function, so it
    // has no mapping type.
    EXPECT_EQ(GetValueMappingTypeByAction(ADPOperationInfo(kHandleCategoricalFeatures, kReorderCatFeature)), 0);
    EXPECT_EQ(GetDiscretizationTypeByAction(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature)), 1);
    EXPECT_EQ(GetDiscretizationTypeByAction(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature)), 0);
    EXPECT_EQ(ADPTransformRule::GetTransformTypeString(ADPTransformRule::Normalization), "Normalization");
    // A number outside the named kinds gives a text and no failure, so it can still be printed.
    EXPECT_EQ(ADPTransformRule::GetTransformTypeString(static_cast<ADPTransformRule::TransformType>(5)), "unrecognized");
}

TEST(ADPTransformRuleTest, ReferencesParametersAndDump) {
    auto rule = Make(kCheckType, kTypeOrdinalToScale);
    // The number is the position in the record, not the order of the references: the first
    // reference, 0, points to record position 3.
    rule->AddFieldRef("age", 3);
    EXPECT_EQ(rule->GetRefVarIndex(0), 3);
    // Positions past the end and negative ones are answered with -1 or an empty name, so callers
    // can probe without checking the count first.
    EXPECT_EQ(rule->GetRefVarIndex(1), -1);
    EXPECT_EQ(rule->GetFieldRef(-1), "");
    EXPECT_EQ(rule->GetFieldRef(0), "age");
    rule->AddDoubleParameter(2.5);
    rule->AddStringParameter("x");
    // Numbers and texts are kept in separate lists, each counted from 0: the text added second is
    // string parameter 0, and it does not raise the count of numbers.
    EXPECT_EQ(rule->GetDoubleParametersCount(), 1);
    EXPECT_EQ(rule->GetStringParameter(0), "x");
    std::ostringstream out;
    rule->Display(out);
    // References are printed as index, dash, name.
    EXPECT_EQ(out.str(), "\nDisplay ADPTransformRule, TransformType=[Functions]; RefVar is [3-age] \n"
                         "Operation = " + ADPOperationInfo(kCheckType, kTypeOrdinalToScale).ToString());
}

// Blanks and tabs are cut from the end alone; leading blanks and an inner line break stay. The
// flag tells whether something was cut, so the empty text, which has nothing to lose, leaves it
// false.
TEST(ADPTransformRuleTest, TrimmingAndRecast) {
    struct Case {
        RawData value;
        const char* expected;
        bool flag;
    };
    const Case cases[] = {
        {RawText("ab \t "), "ab", true},  {RawText("  ab"), "  ab", false}, {RawText("   "), "", true},
        {RawText(""), "", false},         {RawText("a\nb\t"), "a\nb", true},
    };
    for (const Case& c : cases) {
        // The flag is never reset between records, so each case needs a rule of its own; a shared
        // one would carry true over from the first case.
        ADPTrimEndFunctionRule rule;
        rule.AddFieldRef("s", 0);
        const RawData* out = rule.TransformData(Row({c.value}));
        EXPECT_EQ(out->text, c.expected);
        EXPECT_EQ(out->storageType, 3);
        // A text of nothing but blanks becomes empty, which is still a value and not a missing
        // one.
        EXPECT_FALSE(out->missing);
        EXPECT_EQ(rule.GetHasTrailingInCases(), c.flag) << c.value.text;
    }
    ADPTrimEndFunctionRule rule;
    rule.AddFieldRef("s", 0);
    EXPECT_TRUE(rule.TransformData(Row({RawMissing(3)}))->missing);
    EXPECT_FALSE(rule.GetHasTrailingInCases());
    rule.TransformData(Row({RawText("a ")}));
    rule.TransformData(Row({RawText("b")}));
    EXPECT_TRUE(rule.GetHasTrailingInCases());  // sticky

    auto recast = Make(kCheckType, kTypeScaleToOrdinal);
    // The reference picks the second value of the record, so the text in front of it must not
    // matter.
    recast->AddFieldRef("x", 1);
    // The record is a temporary that is gone after this statement, while the result is read in the
    // lines that follow. The tests rely on the rule handing back storage of its own, not a pointer
    // into the record.
    const RawData* copied = recast->TransformData(Row({RawText("no"), RawInteger(-7)}));
    EXPECT_EQ(copied->storageType, 1);
    EXPECT_EQ(copied->intValue, -7);
    EXPECT_FALSE(copied->missing);
}

TEST(ADPTransformRuleTest, MissingValueReplacement) {
    struct Case {
        Action action;
        RawData value;
        double parameter;
        int type;
        bool missing;
        double number;
    };
    // The cut is towards zero: 2.9 becomes 2 and -2.9 becomes -2, where rounding down would give
    // -3. A present value, such as the real 4, passes through and the parameter is not used.
    // Missing values of storage 0 and 4 are not replaced and keep their type.
    const Case cases[] = {
        // Categorical replacements of integer values are category codes, cut to integers.
        {kReplaceMissingOrdinalFeature, RawMissing(1), 2.9, 1, false, 2},
        {kReplaceMissingNominalTarget, RawMissing(1), -2.9, 1, false, -2},
        // A continuous field keeps its exact mean, as a real.
        {kReplaceMissingScaleFeature, RawMissing(1), 2.9, 2, false, 2.9},
        {kReplaceMissingScaleTarget, RawMissing(1), -2.9, 2, false, -2.9},
        {kReplaceMissingScaleFeature, RawMissing(2), 1.25, 2, false, 1.25},
        {kReplaceMissingScaleFeature, RawReal(4), 1.25, 2, false, 4},
        {kReplaceMissingScaleFeature, RawMissing(0), 1.25, 0, true, 0},
        {kReplaceMissingScaleFeature, RawMissing(4), 1.25, 4, true, 0},
    };
    for (const Case& c : cases) {
        auto rule = Make(kHandleMissingValue, c.action);
        rule->AddFieldRef("x", 0);
        rule->AddDoubleParameter(c.parameter);
        const RawData* out = rule->TransformData(Row({c.value}));
        EXPECT_EQ(out->storageType, c.type) << c.action << " " << c.parameter;
        EXPECT_EQ(out->missing, c.missing) << c.action << " " << c.parameter;
        // A missing result has no number to compare; the 0 in those cases only fills the column.
        if (c.missing) continue;
        // Storage 1 holds its value in intValue and storage 2 in realValue, so the expected type
        // decides which member is read.
        EXPECT_EQ(c.type == 1 ? static_cast<double>(out->intValue) : out->realValue, c.number) << c.action;
    }
    auto text = Make(kHandleMissingValue, kReplaceMissingNominalFeature);
    text->AddFieldRef("s", 0);
    // A text field takes its replacement from the string parameters, not from the numbers used
    // above.
    text->AddStringParameter("mode");
    const RawData* out = text->TransformData(Row({RawMissing(3)}));
    EXPECT_EQ(out->text, "mode");
    EXPECT_FALSE(out->missing);
}

TEST(ADPTransformRuleTest, ConstructedFeature) {
    auto rule = Make(kHandleContinuousFeatures, kConstructContFeature);
    rule->AddFieldRef("a", 0);
    rule->AddFieldRef("b", 1);
    rule->AddDoubleParameter(0.5);
    rule->AddDoubleParameter(-0.5);
    // Each parameter is the weight of the reference at the same position: 0.5 * 4 - 0.5 * 2 = 1.
    // The integer member is used as a number, and the text at index 2 plays no part because
    // nothing refers to it yet.
    const RawData* out = rule->TransformData(Row({RawReal(4), RawInteger(2), RawText("t")}));
    EXPECT_EQ(out->storageType, 2);
    EXPECT_FALSE(out->missing);
    EXPECT_EQ(out->realValue, 1.0);
    // One missing member is enough to make the whole combination missing.
    EXPECT_TRUE(rule->TransformData(Row({RawReal(4), RawMissing(2), RawText("t")}))->missing);
    rule->AddFieldRef("c", 2);  // three members, two weights
    out = rule->TransformData(Row({RawReal(4), RawMissing(2), RawText("t")}));
    EXPECT_FALSE(out->missing);
    // When the numbers of members and weights differ the result is a plain 0. The missing second
    // member no longer makes it missing, as it did two calls earlier with matching counts.
    EXPECT_EQ(out->realValue, 0.0);
}

struct DateCase {
    Action action;
    RawData value;
    // The starting point from which durations are measured, handed to the rule as its first number
    // parameter.
    double reference;
    int type;
    double expected;
};

// Lets one column of doubles serve both kinds of result: elements such as the year come back as
// integers, durations as reals.
double NumberOf(const RawData& d) { return d.storageType == 1 ? static_cast<double>(d.intValue) : d.realValue; }

TEST(ADPTransformRuleTest, DateAndTimeValues) {
    // Storage 4 counts days from 1 January 1970: 11016 is 29 February 2000 and -1 is 31 December
    // 1969. Storage 5 counts seconds: 3725 is 1:02:05, and -1 wraps back to 23:59:59. A duration
    // subtracts the reference first, so 90 - 30 = 60 seconds is one minute or 60 / 3600 hours.
    // Years are taken as 365.25 days, and months as a twelfth of that.
    const DateCase cases[] = {
        {kDateElementYear, RawReal(11016, 4), 0, 1, 2000}, {kDateElementMonth, RawReal(11016, 4), 0, 1, 2},
        {kDateElementDay, RawReal(11016, 4), 0, 1, 29},    {kDateElementYear, RawReal(-1, 4), 0, 1, 1969},
        {kDateElementMonth, RawReal(-1, 4), 0, 1, 12},     {kDateElementDay, RawReal(-1, 4), 0, 1, 31},
        {kDateDurationsYear, RawReal(365.25, 4), 0, 2, 1}, {kDateDurationsMonth, RawReal(365.25, 4), 0, 2, 12},
        {kDateDurationsDay, RawReal(365.25, 4), 0, 2, 365.25},
        {kTimeElementHour, RawReal(-1, 5), 0, 1, 23},      {kTimeElementMinute, RawReal(-1, 5), 0, 1, 59},
        {kTimeElementSecond, RawReal(-1, 5), 0, 1, 59},    {kTimeElementHour, RawReal(3725, 5), 0, 1, 1},
        {kTimeElementMinute, RawReal(3725, 5), 0, 1, 2},   {kTimeElementSecond, RawReal(3725, 5), 0, 1, 5},
        {kTimeDurationsMinute, RawReal(90, 5), 30, 2, 1},  {kTimeDurationsHour, RawReal(90, 5), 30, 2, 60.0 / 3600},
        {kTimeDurationsSecond, RawReal(90, 5), 30, 2, 60},
    };
    for (const DateCase& c : cases) {
        auto rule = Make(kDateTimeHandle, c.action);
        rule->AddFieldRef("d", 0);
        rule->AddDoubleParameter(c.reference);
        const RawData* out = rule->TransformData(Row({c.value}));
        EXPECT_EQ(out->storageType, c.type) << c.action;
        EXPECT_FALSE(out->missing);
        EXPECT_EQ(NumberOf(*out), c.expected) << c.action << " " << c.value.realValue;
    }
    // A missing value is missing; the type stays what the previous record left.
    auto rule = Make(kDateTimeHandle, kDateElementYear);
    rule->AddFieldRef("d", 0);
    // This first call leaves an integer result behind. The missing date that follows has storage 4
    // itself, so the 1 expected afterwards can only come from here.
    rule->TransformData(Row({RawReal(0, 4)}));
    const RawData* out = rule->TransformData(Row({RawMissing(4)}));
    EXPECT_TRUE(out->missing);
    EXPECT_EQ(out->storageType, 1);
    // A reference outside the record gives a missing value.
    auto outside = Make(kDateTimeHandle, kDateElementYear);
    outside->AddFieldRef("d", 4);
    EXPECT_TRUE(outside->TransformData(Row({RawReal(0, 4)}))->missing);
    // The concrete class is needed for the two calls below. Ownership leaves the temporary pointer
    // from Make() and is taken up by the next line.
    auto* dt = dynamic_cast<ADPDateTimeFunctionRule*>(Make(kDateTimeHandle, kDateDurationsDay).release());
    std::unique_ptr<ADPDateTimeFunctionRule> owned(dt);
    dt->AddDoubleParameter(10);
    // Called directly, without a record: 15 - 10 = 5 days, with the reference taken from the
    // parameter just added.
    EXPECT_EQ(dt->DateDurationDays(15), 5);
    EXPECT_EQ(dt->GetLastReference(), 10);
}

TEST(ADPTransformRuleTest, OutlierBand) {
    struct Case {
        Action action;
        double value;
        bool missing;
        double expected;
        int64_t outliers;
    };
    // Robust mean 50, SD 10, cutoff 3, analysis weight 4: the band is 35 to 65.
    const Case cases[] = {
        {kTrimOutliersToExtreme, 70, false, 65, 2}, {kSetOutliersToMissing, 70, true, 0, 2},
        {kTrimOutliersToExtreme, 65, false, 65, 0}, {kTrimOutliersToExtreme, 35, false, 35, 0},
        {kTrimOutliersToExtreme, 34, false, 35, 2}, {kSetOutliersToMissing, 20, true, 0, 2},
    };
    for (const Case& c : cases) {
        auto rule = Make(kOutlierIdentification, c.action);
        rule->AddFieldRef("x", 0);
        // The order is fixed: record index of the analysis weight, record index of the frequency
        // weight, then mean, SD and cutoff. Here the weights are at 1 and 2, holding 4 and 2.
        for (double p : {1.0, 2.0, 50.0, 10.0, 3.0}) rule->AddDoubleParameter(p);
        const RawData* out = rule->TransformData(Row({RawReal(c.value), RawReal(4), RawReal(2)}));
        EXPECT_EQ(out->missing, c.missing) << c.value;
        if (!c.missing) {
            EXPECT_EQ(out->realValue, c.expected) << c.value;
        }
        // One outlying record counts as 2, because the count adds up the frequency weight and not
        // the number of records.
        EXPECT_EQ(dynamic_cast<ADPOutlierFunctionRule&>(*rule).GetNumberOfOutlier(), c.outliers) << c.value;
    }
    // Without weights a value on the lower bound (20) is kept; a missing value is not counted.
    auto rule = Make(kOutlierIdentification, kSetOutliersToMissing);
    rule->AddFieldRef("x", 0);
    // An index of -1 stands for no weight. The band is then 50 - 30 = 20 to 80.
    for (double p : {-1.0, -1.0, 50.0, 10.0, 3.0}) rule->AddDoubleParameter(p);
    // A value that is kept also keeps its integer storage, so it is read from intValue.
    EXPECT_EQ(rule->TransformData(Row({RawInteger(20)}))->intValue, 20);
    EXPECT_TRUE(rule->TransformData(Row({RawMissing(2)}))->missing);
    EXPECT_EQ(dynamic_cast<ADPOutlierFunctionRule&>(*rule).GetNumberOfOutlier(), 0);
}

TEST(ADPTransformRuleTest, BoxCoxAndRescaling) {
    ADPBoxCoxFunctionRule boxCox;
    boxCox.AddFieldRef("y", 0);
    boxCox.SetLambda(0.5);
    // The shift is subtracted, so -1 adds one to the target before the power or the logarithm is
    // taken.
    boxCox.SetC(-1);
    boxCox.SetMean(2);
    boxCox.SetSD(4);
    boxCox.SetSDUser(2);
    boxCox.SetMeanUser(10);
    // An integer target becomes a real: y = (sqrt(8 + 1) - 1) / 0.5 = 4; (4 - 2) * 2 / 4 + 10 = 11.
    const RawData* out = boxCox.TransformData(Row({RawInteger(8)}));
    EXPECT_EQ(out->storageType, 2);
    EXPECT_DOUBLE_EQ(out->realValue, 11.0);
    // At zero the power formula would divide by lambda, so the logarithm takes its place: ln(e^3 -
    // 1 + 1) = 3, then (3 - 2) * 2 / 4 + 10 = 10.5. The parameters are read for each record, so
    // changing one between calls takes effect at once.
    boxCox.SetLambda(0);
    EXPECT_DOUBLE_EQ(boxCox.TransformData(Row({RawReal(std::exp(3.0) - 1)}))->realValue, (3.0 - 2) * 0.5 + 10);
    EXPECT_TRUE(boxCox.TransformData(Row({RawMissing(2)}))->missing);

    auto z = Make(kHandleContinuousFeatures, kZscoreContFeature);
    // The setters belong to the concrete class, so the rule is reached through a reference that
    // stays valid as long as the pointer above owns it.
    auto& zr = dynamic_cast<ADPRescaleContFeatureFunctionRule&>(*z);
    zr.AddFieldRef("x", 0);
    zr.SetMean(5);
    zr.SetSD(2);
    zr.SetUserMean(0);
    zr.SetUserSD(1);
    EXPECT_EQ(zr.TransformData(Row({RawReal(5)}))->realValue, 0.0);
    // (9 - 5) / 2 = 2, scaled to the requested SD of 1 and mean of 0.
    EXPECT_EQ(zr.TransformData(Row({RawInteger(9)}))->realValue, 2.0);
    // Without this case the formula would divide by zero.
    zr.SetSD(0);  // no spread: the requested mean
    EXPECT_EQ(zr.TransformData(Row({RawReal(7)}))->realValue, 0.0);

    auto mm = Make(kHandleContinuousFeatures, kMinMaxContFeature);
    auto& mr = dynamic_cast<ADPRescaleContFeatureFunctionRule&>(*mm);
    mr.AddFieldRef("x", 0);
    // The requested range is not set here, so the results show its defaults, 0 and 100. For an
    // input of 0 the rule gives (0 + 2) / 8 * 100 = 25.
    mr.SetMin(-2);
    mr.SetMax(6);
    EXPECT_EQ(mr.TransformData(Row({RawReal(-2)}))->realValue, 0.0);
    EXPECT_EQ(mr.TransformData(Row({RawReal(6)}))->realValue, 100.0);
    EXPECT_EQ(mr.TransformData(Row({RawReal(0)}))->realValue, 25.0);
    mr.SetMax(-2);  // no range: the requested minimum
    EXPECT_EQ(mr.TransformData(Row({RawReal(0)}))->realValue, 0.0);
    EXPECT_TRUE(mr.TransformData(Row({RawMissing(2)}))->missing);
}

}  // namespace adp_transform_rule_test

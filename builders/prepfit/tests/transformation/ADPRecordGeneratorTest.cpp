// The record generator and the rule generator: which fields a pass copies and computes, the
// weights, user-missing marking, the faults of the host's records, and the dispatch of
// operations with the step counts they leave in the summaries.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/process/ADPSummaries.h"
#include "prepfit/transformation/ADPFieldHandlers.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRuleGenerator.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "process/ADPProcessFixture.h"
#include "transformation/ADPHandlerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace adp_record_generator_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using ADPTransformation_8_0_0::ADPRecordGenerator;
using ADPTransformation_8_0_0::ADPTransformRuleGenerator;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;

// The record is made exactly as wide as the values given, so a test that drops a value from the
// row gets a narrower record. RecordNarrowerThanTheDictionary relies on this.
RawRecord Row(const aktest::VectorRawRecordSource::Row& values) {
    RawRecord record(static_cast<int>(values.size()));
    for (int i = 0; i < record.Size(); ++i) record[i] = values[static_cast<size_t>(i)];
    return record;
}

// Each case puts its two weights into the first fixture row and sends that row through a
// generator. The frequency weight is checked in its stored, rounded form, the analysis weight as
// it was given.
TEST(ADPRecordGeneratorTest, Weights) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    const auto list = ListOf(*settings, dictionary);
    list->PrepareNeedStatisticsVarIndexs();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // fwStored is the count after rounding, and awStored is compared only where that count is
    // positive. In the cases with a rejected frequency weight, the 1 in awStored is therefore just
    // a filler.
    struct Case {
        RawData fw;
        RawData aw;
        bool usable;
        double fwStored;
        double awStored;
    };
    // A half rounds up, so 2.5 is stored as 3, while 0.4 rounds to 0 and makes the record
    // unusable. Negative, missing and text frequency weights are stored as 0 too. An unusable
    // analysis weight leaves the frequency weight of 1 as it is and still rejects the record.
    const Case cases[] = {
        {RawReal(2.5), RawReal(1), true, 3, 1},
        {RawReal(0.4), RawReal(1), false, 0, 1},
        {RawReal(-1.6), RawReal(1), false, 0, 1},
        {RawInteger(7), RawReal(0.001), true, 7, 0.001},
        {RawMissing(2), RawReal(1), false, 0, 1},
        {RawText("2"), RawReal(1), false, 0, 1},
        {RawReal(1), RawReal(0), false, 1, 0},
        {RawReal(1), RawMissing(2), false, 1, 0},
        // Weights that are not finite, or counts beyond 2^53, are unusable, never converted.
        {RawReal(nan), RawReal(1), false, 0, 1},
        {RawReal(inf), RawReal(1), false, 0, 1},
        {RawReal(1e300), RawReal(1), false, 0, 1},
        {RawReal(9007199254740992.0), RawReal(1), true, 9007199254740992.0, 1},
        {RawReal(1), RawReal(nan), false, 1, 0},
        {RawReal(1), RawReal(inf), false, 1, 0},
    };
    auto rows = adptest::BuildRows();
    for (const Case& c : cases) {
        // A new generator for each case keeps the usable flag, the status and the stored values of
        // one case from reaching the next.
        ADPRecordGenerator generator(*list);
        auto row = rows[0];
        row[adptest::kBFw] = c.fw;
        row[adptest::kBAw] = c.aw;
        const RawRecord raw = Row(row);
        const RawRecord* out = generator.TransformData(&raw);
        EXPECT_EQ(generator.IsUsable(), c.usable) << c.fw.realValue << " " << c.aw.realValue;
        // The stored frequency weight has storage type 2 whatever came in: the integer 7 is held
        // as the real 7, and a missing weight becomes a real 0 that is not flagged missing.
        EXPECT_EQ((*out)[adptest::kBFw].storageType, 2);
        EXPECT_FALSE((*out)[adptest::kBFw].missing);
        EXPECT_EQ((*out)[adptest::kBFw].realValue, c.fwStored) << c.fw.realValue;
        if (c.fwStored > 0) {
            EXPECT_EQ((*out)[adptest::kBAw].realValue, c.awStored) << c.aw.realValue;
        }
        // A bad weight rejects the record without raising an error, so a pass can skip it and go
        // on. A record that is too narrow does set an error status, as
        // RecordNarrowerThanTheDictionary shows.
        EXPECT_FALSE(generator.GetStatus().IsError());
    }
}

TEST(ADPRecordGeneratorTest, UserMissingValues) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    const auto list = ListOf(*settings, dictionary);
    list->PrepareNeedStatisticsVarIndexs();
    ADPRecordGenerator generator(*list);
    struct Case {
        int index;
        RawData value;
        bool missing;
    };
    // The values 90 and 99 are themselves missing, while 89.5 and 99.5 just outside them are not.
    // An integer is tested like a real. Texts must match exactly: "n/a" is missing, but "n/a "
    // with its trailing blank is not.
    const Case cases[] = {
        {adptest::kBX, RawReal(99), true},      {adptest::kBX, RawReal(90), true},   {adptest::kBX, RawReal(89.5), false},
        {adptest::kBX, RawInteger(95), true},   {adptest::kBX, RawReal(99.5), false},
        // A text is compared with the missing texts only, never with the numeric range.
        {adptest::kBX, RawText("95"), false},   {adptest::kBName, RawText("n/a"), true},
        {adptest::kBName, RawText("n/a "), false}, {adptest::kBName, RawReal(0, 0), true},
        {adptest::kBName, RawReal(1, 7), false},
    };
    for (const Case& c : cases) {
        // SetMissingFlag writes the flag into the value it is given, so it works on a copy and the
        // case table stays constant.
        RawData value = c.value;
        generator.SetMissingFlag(value, c.index);
        EXPECT_EQ(value.missing, c.missing) << c.index << " " << c.value.realValue << c.value.text;
    }
}

// A field can be needed without having statistics of its own. The generator must follow the field
// references back from x_mv_z through x_mv to x, although both of those are excluded here.
TEST(ADPRecordGeneratorTest, UsefulFieldsThroughAncestors) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    const auto list = ListOf(*settings, dictionary);
    // x -> x_mv (missing values) -> x_mv_z (rescaled); only the last needs statistics.
    const int mv = list->AddVar("x_mv", "X", ADPVariableHandleInfo::MeasureScale, false, AkXML_820::IAkVariable::RealStorage,
                                ADPOperationInfo(kHandleMissingValue, kReplaceMissingScaleFeature));
    // The rule refers to its source by name and index. The parameter 3.25 is the value that
    // replaces a missing x.
    list->GetVar(mv)->GetTransformRule()->AddFieldRef("x", adptest::kBX);
    list->GetVar(mv)->GetTransformRule()->AddDoubleParameter(3.25);
    const int z = list->AddVar("x_mv_z", "X", ADPVariableHandleInfo::MeasureScale, false, AkXML_820::IAkVariable::RealStorage,
                               ADPOperationInfo(kHandleContinuousFeatures, kMinMaxContFeature));
    // SetMin and SetMax are called through the rescaling rule's own type, hence the cast. The
    // assertion below stops the test before a null rule could be used.
    auto* rule = dynamic_cast<ADPTransformation_8_0_0::ADPRescaleContFeatureFunctionRule*>(list->GetVar(z)->GetTransformRule());
    ASSERT_NE(rule, nullptr);
    rule->AddFieldRef("x_mv", mv);
    rule->SetMin(0);
    rule->SetMax(10);
    // The weights go through this exclusion as well, yet the list expected below still holds them:
    // a pass needs them to judge each record.
    for (int i = 0; i < list->Size(); ++i) {
        if (i != z && i != adptest::kBT) list->GetVar(i)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    }
    list->GetVar(adptest::kBT)->ExcludeThisVariable(ADPOperationInfo(kFeatureScreening, kScreenConstantFeature), true);
    list->PrepareNeedStatisticsVarIndexs();
    ASSERT_EQ(list->GetNeedStatisticsVarIndexs(), (std::vector<int>{adptest::kBFw, adptest::kBAw, z}));
    ADPRecordGenerator generator(*list);
    // x is copied from the host's record because x_mv reads it, although x is excluded.
    EXPECT_EQ(generator.GetOriginalIndexes(), (std::vector<int>{adptest::kBFw, adptest::kBAw, adptest::kBX}));
    // The order matters: x_mv has to be computed before x_mv_z, which reads it from the same
    // record.
    EXPECT_EQ(generator.GetDerivedIndexes(), (std::vector<int>{mv, z}));
    auto row = adptest::BuildRows()[7];  // x = 99 is user-missing
    const RawRecord raw = Row(row);
    const RawRecord* out = generator.TransformData(&raw);
    ASSERT_TRUE(generator.IsUsable());
    EXPECT_TRUE((*out)[adptest::kBX].missing);
    EXPECT_EQ((*out)[mv].realValue, 3.25);
    // The whole chain is traced here: x = 99 is flagged missing, x_mv takes the replacement 3.25,
    // and rescaling with the limits 0 and 10 turns that into 32.5.
    EXPECT_EQ((*out)[z].realValue, 32.5);
    // Fields the pass does not need are not copied.
    EXPECT_EQ((*out)[adptest::kBName].storageType, 0);
    std::ostringstream dump;
    generator.Display(dump);
    // The 23 characters cover the newline and the first three fields. A missing value is shown as
    // a tag instead of its number.
    EXPECT_EQ(dump.str().substr(0, 23), "\n[0]1,[1]1,[2][MISSING]");
    // A missing frequency weight: nothing derived is computed.
    row[adptest::kBFw] = RawMissing(2);
    // x is valid now, so computing the derived fields would move x_mv_z away from 32.5. The old
    // value found below shows that they were left alone.
    row[adptest::kBX] = RawReal(5);
    const RawRecord bad = Row(row);
    out = generator.TransformData(&bad);
    EXPECT_FALSE(generator.IsUsable());
    EXPECT_EQ((*out)[z].realValue, 32.5);
    // An absent record leaves everything as it was.
    EXPECT_EQ(generator.TransformData(nullptr), out);
    EXPECT_FALSE(generator.IsUsable());
}

// The row loses its last value, so the record ends before the dictionary does. The generator has
// to report this through its status as well as through the usable flag.
TEST(ADPRecordGeneratorTest, RecordNarrowerThanTheDictionary) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    const auto list = ListOf(*settings, dictionary);
    list->PrepareNeedStatisticsVarIndexs();
    ADPRecordGenerator generator(*list);
    auto row = adptest::BuildRows()[0];
    row.pop_back();
    const RawRecord raw = Row(row);
    generator.TransformData(&raw);
    EXPECT_FALSE(generator.IsUsable());
    EXPECT_EQ(generator.GetStatus(), Status::Error(Status::kUnusableValueType));
}

TEST(ADPTransformRuleGeneratorTest, DispatchAndStepCounts) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    ADPVariableHandleList empty(*settings);
    ADPSummary_8_0_0::ADPSummaries emptySummaries(empty);
    const std::vector<ADPOperationInfo> none;
    // A list without fields gives kNoRecords even though there is no operation to carry out.
    ADPTransformRuleGenerator onEmpty(empty, none, emptySummaries, nullptr);
    EXPECT_EQ(onEmpty.Generate(), Status::Error(Status::kNoRecords));

    const auto list = ListOf(*settings, dictionary);
    ADPSummary_8_0_0::ADPSummaries summaries(*list);
    // Operations without a handler change nothing and record no step.
    const std::vector<ADPOperationInfo> unhandled = {ADPOperationInfo(kHandleCategoricalFeatures, kExcludeConstantAfterOutlier),
                                                     ADPOperationInfo(kHandleTarget, kUnknownAction)};
    ADPTransformRuleGenerator generator(*list, unhandled, summaries, nullptr);
    EXPECT_TRUE(generator.Generate().IsOK());
    // The summary has a slot for each step, indexed by the step's number, and a slot stays null
    // until its step is recorded.
    for (const auto* step : summaries.GetStepSum().GetStepSumInfos()) EXPECT_EQ(step, nullptr);
    // Trimming makes twins of the two text fields: 7 valid fields less the target, then 9.
    const std::vector<ADPOperationInfo> trim = {ADPOperationInfo(kHandleStringFeature, kTrimTrailing)};
    ADPTransformRuleGenerator trimming(*list, trim, summaries, nullptr);
    EXPECT_TRUE(trimming.Generate().IsOK());
    // The twins are appended behind the dictionary's fields, so the indexes of the originals do
    // not move. The twin of "name" comes first, at index kBFieldCount.
    ASSERT_EQ(list->Size(), adptest::kBFieldCount + 2);
    EXPECT_EQ(list->GetVar(adptest::kBFieldCount)->GetVariableName(), "name_TrimString");
    const auto* step = summaries.GetStepSum().GetStepSumInfos()[kHandleStringFeature];
    ASSERT_NE(step, nullptr);
    // Both counts leave out the target: 7 - 1 = 6 fields go in and 9 - 1 = 8 come out. The
    // originals stay valid beside their twins.
    EXPECT_EQ(step->GetNumOfInputFeatures(), 6);
    EXPECT_EQ(step->GetNumOfOutputFeatures(), 8);
    // A handler given an operation of another step: the error is returned, the counts recorded.
    ADPTransformation_8_0_0::ADPCheckTypeHandler wrongStep(ADPOperationInfo(kOutlierIdentification, kUnknownAction), *list, nullptr);
    EXPECT_EQ(wrongStep.DoTransformation(), Status::Error(Status::kWrongOperation));
    // MakeHandler answers null for an operation it has no handler for, so a caller must test the
    // result before using it.
    EXPECT_EQ(ADPTransformRuleGenerator::MakeHandler(ADPOperationInfo(kHandleContinuousFeatures, kExcludeContFeatureOfConstruct),
                                                     *list, nullptr),
              nullptr);
}

TEST(ADPTransformRuleGeneratorTest, HandlerWalkSkipsFieldsAppendedOnTheWay) {
    const auto settings = adptest::BuildSettings();
    const auto dictionary = adptest::BuildDictionary();
    const auto list = ListOf(*settings, dictionary);
    ADPSummary_8_0_0::ADPSummaries summaries(*list);
    const std::vector<ADPOperationInfo> trim = {ADPOperationInfo(kHandleStringFeature, kTrimTrailing)};
    ADPTransformRuleGenerator twice(*list, trim, summaries, nullptr);
    EXPECT_TRUE(twice.Generate().IsOK());
    // A second run makes twins of the originals only: the twins are derived.
    EXPECT_TRUE(twice.Generate().IsOK());
    // Each run adds two twins, which gives 2 + 2 = 4. Had the second run also trimmed the first
    // run's twins, it would have added four and the total would be 6 more than the dictionary.
    ASSERT_EQ(list->Size(), adptest::kBFieldCount + 4);
    EXPECT_EQ(list->GetVar(adptest::kBFieldCount + 3)->GetVariableName(), "code_TrimString");
}

}  // namespace adp_record_generator_test

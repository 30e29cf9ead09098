// The scorer base, the transformation-only scorer, output fields and the fixed reporter.
#include "scorehub/ScoringStatus.h"
#include "scorehub/scorer/ScoringBaseScorer.h"
#include "scorehub/scorer/ScoringOutputField.h"
#include "scorehub/scorer/ScoringReporter.h"
#include "scorehub/vocab/AkScoreTags.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/IAkVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scorer_base_test {

using namespace AkScoring_820;
using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// A scorer that provides neither Score nor Scorable and calls the base bodies.
class BareScorer : public ScoringBaseScorer {
public:
    using ScoringBaseScorer::ScoringBaseScorer;
    // The qualified name calls the base body directly; an unqualified call would come back to this
    // override and recurse without end.
    AkStatus Score(const ValueRecord& input, ValueRecord& output) override {
        return ScoringBaseScorer::Score(input, output);
    }
    AkStatus Scorable(ValueRecord& output) override { return ScoringBaseScorer::Scorable(output); }
};

TEST(ScoringBaseScorerTest, DefaultsAndTheCallersSettings) {
    // The scorer refers to this very object, as the address check further down shows, so it is
    // declared first and destroyed after the scorer.
    AkXML_820::AkSettings settings;
    settings.AddSetting("encoding", std::string("UTF-8"), true);
    AkXML_820::AkVarList variables;
    variables.AddContVar("x", "x", AkXML_820::IAkVariable::InputRole);
    BareScorer scorer(settings, variables);
    EXPECT_FALSE(scorer.IsReady());
    EXPECT_EQ(scorer.GetType(), "UNKNOWN");
    EXPECT_EQ(scorer.GetMaxLenFromAllCons(), 0);
    ValueRecord input, output;
    // Both calls are made while the list is built, before the loop body runs, so the loop only
    // compares the two stored statuses.
    for (const AkStatus& status : {scorer.Score(input, output), scorer.Scorable(output)}) {
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), ScoringStatus::kNotProvided);
    }
    // The caller owns the returned record, hence the unique_ptr. The argument 5 creates no
    // entries: the size is still 0.
    std::unique_ptr<ValueRecord> record(scorer.GetValueRecord(5));
    EXPECT_EQ(record->Size(), 0);

    // SetSettings writes the caller's object; SetVarList only the scorer's copy.
    AkXML_820::AkSettings replacement;
    // The replacement holds no "encoding". That key is gone from the caller's settings afterwards,
    // so SetSettings replaces the content and does not merge it.
    replacement.AddSetting("isPropensity", std::string("true"), true);
    scorer.SetSettings(replacement);
    std::string text;
    EXPECT_TRUE(settings.GetSettingValByName("isPropensity", text));
    EXPECT_FALSE(settings.GetSettingValByName("encoding", text));
    EXPECT_EQ(&scorer.GetSettings(), &settings);
    AkXML_820::AkVarList other;
    // The scorer's list becomes empty while the caller's list still holds x, which shows that the
    // two are separate.
    scorer.SetVarList(other);
    EXPECT_EQ(scorer.GetVarList().Size(), 0);
    EXPECT_EQ(variables.Size(), 1);
}

// The names given to the constructor end up as the keys of one structured value under
// "transformations", each with an empty value. Being ready does not mean that the scorer can
// score: Score still answers kNotProvided.
TEST(ScoringTransformationsScorerTest, DeclaresTheDerivedFieldsAndScoresNothing) {
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList variables;
    ScoringTransformationsScorer scorer(settings, variables, {"a", "b"});
    EXPECT_TRUE(scorer.IsReady());
    EXPECT_EQ(scorer.GetType(), "TRANSFORMATION");
    ValueRecord output;
    EXPECT_TRUE(scorer.Scorable(output).IsOK());
    ASSERT_EQ(output.Size(), 1);
    EXPECT_EQ(output.GetName(0), "transformations");
    const Value fields = output.Get(AkScoreTags::AkSCORE_TRANSFORMATIONS);
    EXPECT_EQ(fields.GetType(), 6);
    Value expected;
    expected["a"] = Value();
    expected["b"] = Value();
    EXPECT_TRUE(fields == expected);
    ValueRecord input;
    EXPECT_EQ(scorer.Score(input, output).GetErrorCode(), ScoringStatus::kNotProvided);
}

// Setting a real text first and then an empty one tells "ignored" from "cleared": the feature must
// still read "probability". The copy must carry both the name and the feature.
TEST(ScoringOutputFieldTest, DefaultsAndSettersIgnoringEmptyTexts) {
    ScoringOutputField field;
    EXPECT_EQ(field.GetRuleFeature(), "consequent");
    EXPECT_EQ(field.GetAlgorithm(), "exclusiveRecommendation");
    EXPECT_EQ(field.GetRank(), 1);
    EXPECT_EQ(field.GetRankBasis(), "confidence");
    EXPECT_EQ(field.GetRankOrder(), "descending");
    EXPECT_FALSE(field.IsMultiValued());
    field.SetFeature("probability");
    field.SetFeature("");
    EXPECT_EQ(field.GetFeature(), "probability");
    field.SetName("P");
    const ScoringOutputField copy(field);
    EXPECT_EQ(copy.GetName(), "P");
    EXPECT_EQ(copy.GetFeature(), "probability");
}

// The name passed to either measure does not matter here: the discrete one gives 1, the scale one
// a missing value. The step number is the one answer that a setter changes.
TEST(ScoringReporterTest, FixedAnswers) {
    ScoringReporter reporter;
    EXPECT_EQ(reporter.DiscreteMeasure("anything"), 1);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(reporter.ScaleMeasure("anything")));
    EXPECT_EQ(reporter.GetCurrentStepNum(), 0);
    reporter.SetCurrentStepNum(3);
    EXPECT_EQ(reporter.GetCurrentStepNum(), 3);
}

}  // namespace scorer_base_test

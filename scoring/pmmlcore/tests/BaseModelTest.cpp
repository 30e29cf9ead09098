// The model base: ownership of dictionaries and version, field roles looked up in the data and
// transformation dictionaries, the target, the fallback on priors or a default value for a
// record that cannot be scored, deep copies, and the version holder.
#include "ArmedAllocationCounter.h"
#include "ScoreTestEncoder.h"
#include "TestScoreModel.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"
#include "pmmlcore/VersionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace base_model_test {

using namespace AkVelmoraScore_820;

// Expected wherever neither a prior nor a default value can stand in for the score. The tests
// compare it as a bare code and inside a status.
constexpr long k90027 = ScoreStatus::kNoMissingValueFallback;

// A categorical string target "y" whose priors are the categories "c0", "c1", ... with the
// given probabilities, in that order.
DictVar* CategoricalTarget(const std::vector<double>& probabilities) {
    // Returned as a raw pointer that the caller must hand to an owner; in these tests the data
    // dictionary takes it and deletes it with itself.
    auto* y = new DictVar("y", ScoreDictVar::STRING_VAR);
    y->SetMLevel(ScoreDictVar::NOMINAL);
    auto* priors = new ValueProbabilitySet();
    for (size_t i = 0; i < probabilities.size(); ++i) {
        // The category name comes from the position, so {0.3, 0.7} gives c0 with 0.3 and c1 with
        // 0.7. Expected winners can therefore be given as plain indexes.
        priors->Add(new ValueProbability(new StringValue("c" + std::to_string(i)), probabilities[i]));
    }
    y->SetValueProbabilities(priors);
    return y;
}

// A data dictionary holding "a" (numeric predictor) and the given target.
BaseDictionary* DataDictionary(ScoreDictVar* target) {
    auto* data = new BaseDictionary();
    data->AddVar("a", new DictVar("a", ScoreDictVar::kNUMERIC_VAR));
    // With a null target the dictionary holds "a" alone. Otherwise the variable is filed under its
    // own name, which must be "y" for ModelWithTarget to find it again.
    if (target != nullptr) data->AddVar(target->GetName(), target);
    return data;
}

// A model over DataDictionary(target) whose target is "y".
std::unique_ptr<TestScoreModel> ModelWithTarget(ScoreDictVar* target) {
    auto model = std::make_unique<TestScoreModel>();
    model->SetScoreDictionary(DataDictionary(target));
    // ASSERT cannot be used in a function that returns a value, so a refused role is recorded as a
    // failure and the model is still returned.
    EXPECT_TRUE(model->SetVarRole("y", ScoreModel::kRoleTarget));
    return model;
}

// Fixes the starting state the other tests build on: no dictionaries, no target, policy 1, and
// role -1 for unknown names, the empty name and a null variable.
TEST(BaseModel, NewModelHasNothing) {
    const TestScoreModel model;
    EXPECT_EQ(model.GetMissingValuePolicy(), 1);
    EXPECT_EQ(model.GetDictionary(), nullptr);
    EXPECT_EQ(model.GetTransformationDictionary(), nullptr);
    EXPECT_EQ(model.GetResultDictionary(), nullptr);
    EXPECT_EQ(model.GetVersionInfo(), nullptr);
    EXPECT_EQ(model.GetTargetVar(), nullptr);
    EXPECT_EQ(model.GetVarRole("a"), -1);
    EXPECT_EQ(model.GetVarRole(""), -1);
    EXPECT_EQ(model.GetVarRole(static_cast<const ScoreDictVar*>(nullptr)), -1);
}

TEST(BaseModel, RolesNeedADataDictionaryAndAKnownName) {
    TestScoreModel model;
    EXPECT_FALSE(model.SetVarRole("a", 2));  // no data dictionary yet
    EXPECT_EQ(model.GetVarRole("a"), -1);
    model.SetScoreDictionary(DataDictionary(nullptr));
    EXPECT_FALSE(model.SetVarRole("", 2));
    EXPECT_FALSE(model.SetVarRole(static_cast<const ScoreDictVar*>(nullptr), 2));
    // Without derived fields any name is taken.
    EXPECT_TRUE(model.SetVarRole("elsewhere", 2));
    EXPECT_EQ(model.GetVarRole("elsewhere"), 2);

    // From here on a name must be in one of the two dictionaries: "d" is found among the derived
    // fields, "a" among the data fields, and "nowhere" in neither, so it is refused.
    auto* derived = new TransformationDictionary();
    derived->AddVar("d", new TransformVar("d", ScoreDictVar::kNUMERIC_VAR));
    model.SetTransformationScoreDictionary(derived);
    EXPECT_TRUE(model.SetVarRole("d", 2));
    EXPECT_TRUE(model.SetVarRole("a", 4));
    EXPECT_FALSE(model.SetVarRole("nowhere", 2));
    // A refused call leaves no trace; the name still reads as having no role.
    EXPECT_EQ(model.GetVarRole("nowhere"), -1);
    EXPECT_EQ(model.GetVarRole("d"), 2);

    // This variable stands outside the model's dictionaries. Role calls that take a variable use
    // its name, so it reaches the same entry as "a" in the data dictionary.
    const DictVar a("a", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_TRUE(model.SetVarRole(&a, 3));  // through the name
    EXPECT_EQ(model.GetVarRole(&a), 3);
    EXPECT_EQ(model.GetVarRole("a"), 3);  // the last role set wins
}

// The target's name is remembered apart from the role table, so the two can disagree. The calls
// build on each other and their order matters.
TEST(BaseModel, TargetIsTheLastNameGivenRoleOne) {
    TestScoreModel model;
    EXPECT_EQ(model.GetTargetVar(), nullptr);
    auto* y = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    model.SetScoreDictionary(DataDictionary(y));
    // Having "y" in the dictionary does not make it the target; a role call must name it first.
    EXPECT_EQ(model.GetTargetVar(), nullptr);
    EXPECT_TRUE(model.SetVarRole("y", 1));
    EXPECT_EQ(model.GetTargetVar(), y);
    // Giving the target another role changes its table entry but does not clear the remembered
    // name.
    EXPECT_TRUE(model.SetVarRole("y", 2));
    EXPECT_EQ(model.GetTargetVar(), y);  // the name stays the target's
    EXPECT_TRUE(model.SetVarRole("a", 1));
    EXPECT_EQ(model.GetTargetVar(), model.GetDictionary()->GetVar("a"));
    EXPECT_TRUE(model.SetVarRole("y", 1));
    // Both "a" and "y" now hold role 1, while GetTargetVar gives "y". Code looking for the target
    // must not search the roles for a 1.
    EXPECT_EQ(model.GetVarRole("a"), 1);  // a former target keeps its role until set again
    // A target outside the data dictionary (accepted without derived fields) has no variable.
    EXPECT_TRUE(model.SetVarRole("ghost", 1));
    // The name was accepted, but the variable is looked up in the data dictionary when asked for,
    // and "ghost" is not there. A successful role call is thus no promise of a non-null target.
    EXPECT_EQ(model.GetTargetVar(), nullptr);
}

TEST(BaseModel, VarsOfRoleAreClones) {
    auto model = ModelWithTarget(new DictVar("y", ScoreDictVar::kNUMERIC_VAR));
    EXPECT_TRUE(model->SetVarRole("a", 2));
    // The caller owns the returned dictionary and its cloned variables, so it goes straight into a
    // smart pointer.
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(2));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames(), std::vector<std::string>{"a"});
    EXPECT_NE(predictors->GetVar("a"), model->GetDictionary()->GetVar("a"));
    // A role that no field holds gives null, not an empty dictionary, so callers must test the
    // pointer before using it.
    EXPECT_EQ(model->GetVarsOfRole(5), nullptr);
}

TEST(BaseModel, SettersTakeOwnershipAndDeleteWhatTheyReplace) {
    // The encoder hangs on a variable, which belongs to a dictionary, so the live count reveals
    // when a dictionary is really deleted. Comparing with a starting value keeps the test
    // independent of encoders alive elsewhere.
    const int before = CountingEncoder::Live();
    {
        TestScoreModel model;
        auto* first = new BaseDictionary();
        auto* var = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
        var->SetEncoder(new CountingEncoder(1));
        first->AddVar("x", var);
        model.SetScoreDictionary(first);
        // A setter that deleted the old object without comparing addresses would keep a dangling
        // pointer here, and the three checks below would read freed memory.
        model.SetScoreDictionary(first);  // the same object again: kept
        EXPECT_EQ(model.GetDictionary(), first);
        EXPECT_EQ(model.GetDictionary()->GetVar("x"), var);
        EXPECT_EQ(CountingEncoder::Live(), before + 1);
        model.SetScoreDictionary(new BaseDictionary());
        EXPECT_EQ(CountingEncoder::Live(), before);  // the replaced dictionary is gone

        auto* results = new BaseDictionary();
        auto* output = new ResultVar("$R-y", ScoreDictVar::STRING_VAR);
        output->SetEncoder(new CountingEncoder(2));
        results->AddVar("$R-y", output);
        model.SetResultScoreDictionary(results);
        model.SetTransformationScoreDictionary(new TransformationDictionary());
        // Replacing the transformation dictionary, and likewise the version below, must delete the
        // first object; neither carries an encoder, so the counter does not see them.
        model.SetTransformationScoreDictionary(new TransformationDictionary());
        model.SetVersionInfo(new VersionInfo("4.1"));
        model.SetVersionInfo(new VersionInfo("4.2"));
        EXPECT_EQ(model.GetVersionInfo()->GetVersionInfo(), "4.2");
        model.SetMissingValuePolicy(0);
        EXPECT_EQ(model.GetMissingValuePolicy(), 0);
        // The one live encoder belongs to the result variable; the one on "x" went with the first
        // data dictionary.
        EXPECT_EQ(CountingEncoder::Live(), before + 1);
    }
    // The destructor deleted the result dictionary and everything else it held (LeakSanitizer
    // checks the rest).
    EXPECT_EQ(CountingEncoder::Live(), before);
}

// A nested model shares its parent's dictionaries and is given null for them before it is
// deleted: null detaches without deleting, so the parent's dictionaries survive the member.
TEST(BaseModel, NullDetachesDictionariesWithoutDeletingThem) {
    const int before = CountingEncoder::Live();
    auto* data = new BaseDictionary();
    auto* var = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
    var->SetEncoder(new CountingEncoder(1));
    data->AddVar("x", var);
    auto* derived = new TransformationDictionary();
    auto* results = new BaseDictionary();
    {
        TestScoreModel member;
        member.SetScoreDictionary(data);
        member.SetTransformationScoreDictionary(derived);
        member.SetResultScoreDictionary(results);
        // After these three calls the member owns nothing, so its destructor at the end of the
        // block must leave all three dictionaries alone.
        member.SetScoreDictionary(nullptr);
        member.SetTransformationScoreDictionary(nullptr);
        member.SetResultScoreDictionary(nullptr);
        EXPECT_EQ(member.GetDictionary(), nullptr);
        EXPECT_EQ(member.GetTransformationDictionary(), nullptr);
        EXPECT_EQ(member.GetResultDictionary(), nullptr);
    }
    // The encoder on "x" is still alive, which shows that neither the null call nor the destructor
    // deleted the data dictionary.
    EXPECT_EQ(CountingEncoder::Live(), before + 1);
    EXPECT_EQ(data->GetVar("x"), var);
    // Ownership returned to the test when the member let go of the dictionaries, so they are
    // deleted here by hand.
    delete data;
    delete derived;
    delete results;
    EXPECT_EQ(CountingEncoder::Live(), before);
}

TEST(BaseModel, CopiesOwnTheirDictionaries) {
    const int before = CountingEncoder::Live();
    auto source = ModelWithTarget(CategoricalTarget({0.3, 0.7}));
    // One encoder sits inside the data dictionary, so the live count tells a deep copy (two
    // encoders) from a shared one (one encoder).
    source->GetDictionary()->GetVar("a")->SetEncoder(new CountingEncoder(3));
    auto* derived = new TransformationDictionary();
    derived->AddVar("d", new TransformVar("d", ScoreDictVar::kNUMERIC_VAR));
    // The derived name is registered by a call of its own besides AddVar, and the copy must bring
    // this list along as well.
    derived->AddDerievedVarName("d");
    source->SetTransformationScoreDictionary(derived);
    ASSERT_TRUE(source->SetVarRole("d", 2));
    auto* results = new BaseDictionary();
    results->AddVar("p", new ResultVar("p", ScoreDictVar::kNUMERIC_VAR));
    source->SetResultScoreDictionary(results);
    source->SetVersionInfo(new VersionInfo("4.1"));
    source->SetMissingValuePolicy(0);

    const TestScoreModel copy(*source);
    EXPECT_EQ(CountingEncoder::Live(), before + 2);
    // The source is destroyed before the copy is examined, so anything still shared between them
    // would be read after it was freed.
    source.reset();
    EXPECT_EQ(CountingEncoder::Live(), before + 1);
    ASSERT_NE(copy.GetTargetVar(), nullptr);
    EXPECT_EQ(copy.GetTargetVar()->GetName(), "y");
    EXPECT_EQ(copy.GetVarRole("d"), 2);
    EXPECT_EQ(copy.GetMissingValuePolicy(), 0);
    ASSERT_NE(copy.GetTransformationDictionary(), nullptr);
    EXPECT_EQ(copy.GetTransformationDictionary()->GetDerivedVarNames(), std::vector<std::string>{"d"});
    ASSERT_NE(copy.GetResultDictionary(), nullptr);
    // The clone must keep its concrete type. A copy made as a plain base variable would have the
    // right name but fail this cast.
    EXPECT_NE(dynamic_cast<const ResultVar*>(copy.GetResultDictionary()->GetVar("p")), nullptr);
    EXPECT_EQ(copy.GetVersionInfo()->GetVersionInfo(), "4.1");
    TestClsResult result(copy.GetTargetVar());
    EXPECT_TRUE(copy.HandleMissingValue(&result).IsOK());
    // The fallback runs on the copy's own target and priors: 0.7 for c1 beats 0.3 for c0.
    EXPECT_EQ(result.GetPrediction()->GetString(), "c1");
}

// HandleMissingValue on a categorical target: the winner, the confidence and the pairs.
TEST(BaseModel, MissingValueFallsBackOnTheGreatestPrior) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> priors;
        int winner;  // -1: no prediction
        double confidence;
    } cases[] = {
        {{0.2, 0.5, 0.5}, 1, 0.5},           // ties keep the earlier
        {{0.5, 0.2, 0.3}, 0, 0.5},
        {{0.1, 0.2, 0.7}, 2, 0.7},
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 0, 1.0 / 3},
        {{0.0, 0.0}, -1, 0.0},               // 0 never wins
        {{-0.5, 0.0, 1e-300}, 2, 1e-300},    // nor a negative probability
        {{nan, 0.4}, 1, 0.4},                // nor NaN
        {{}, -1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priors.size());
        auto model = ModelWithTarget(CategoricalTarget(c.priors));
        const ScoreDictVar* y = model->GetTargetVar();
        TestClsResult result(y);
        // A value no prior can produce, so an untouched confidence can be told from one that was
        // set to 0.
        result.SetConfidence(-9.0);
        const AkScore::AkStatus status = model->HandleMissingValue(&result);
        // The status is OK even when no category wins and even for an empty set of priors. The
        // error status is for a categorical target that has no set at all.
        EXPECT_TRUE(status.IsOK());
        const auto& priors = y->GetValueProbabilities()->GetAllValueProbabilities();
        if (c.winner < 0) {
            EXPECT_EQ(result.GetPrediction(), nullptr);
            EXPECT_EQ(result.GetConfidence(), -9.0);
        } else {
            // The target's own value object, not a copy.
            EXPECT_EQ(result.GetPrediction(), priors[static_cast<size_t>(c.winner)]->GetValue());
            // Exact comparison is right because the probability is handed over unchanged, with no
            // arithmetic on the way.
            EXPECT_EQ(result.GetConfidence(), c.confidence);
        }
        // Pairs are filled in for each category in prior order, including those that cannot win
        // and those in cases without a winner.
        ASSERT_EQ(result.GetAllValuePercent().size(), c.priors.size());
        for (size_t i = 0; i < c.priors.size(); ++i) {
            EXPECT_EQ(result.GetAllValuePercent()[i].first, priors[i]->GetValue());
            // NaN is unequal to itself, so EXPECT_EQ would fail even for a correctly copied value;
            // for such a prior the category pointer alone is checked.
            if (!std::isnan(c.priors[i])) {
                EXPECT_EQ(result.GetAllValuePercent()[i].second, c.priors[i]);
            }
        }
    }
}

TEST(BaseModel, PairsGoOnlyToListedClassificationKinds) {
    auto model = ModelWithTarget(CategoricalTarget({0.2, 0.5, 0.3}));
    const ScoreDictVar* y = model->GetTargetVar();
    const ScoreValue* c1 = y->GetValueProbabilities()->GetAllValueProbabilities()[1]->GetValue();
    // Kinds that receive the value and probability pairs. A kind outside this list still gets its
    // prediction.
    const int listed[] = {0, 2, 3, 4, 6, 10, 15, 18, 20, 21, 24, 26};
    // The range runs past 26, the highest listed kind, so the unlisted numbers between and just
    // above are checked as well.
    for (int kind = 0; kind <= 28; ++kind) {
        SCOPED_TRACE(kind);
        const bool takesPairs = std::find(std::begin(listed), std::end(listed), kind) != std::end(listed);
        TestClsResult classification(y, kind);
        EXPECT_TRUE(model->HandleMissingValue(&classification).IsOK());
        EXPECT_EQ(classification.GetPrediction(), c1);
        EXPECT_EQ(classification.GetAllValuePercent().size(), takesPairs ? 3u : 0u);
        // A regression result of any kind, kind 4 included, gets the prediction and no pairs.
        TestRegResult regression(y, kind);
        EXPECT_TRUE(model->HandleMissingValue(&regression).IsOK());
        EXPECT_EQ(regression.GetPrediction(), c1);
        EXPECT_EQ(regression.GetConfidence(), 0.5);
    }
    // The result below has the default kind, which did receive pairs in the previous test, so
    // their absence comes from this setting.
    model->SetPredictionOnly(true);
    TestClsResult predictionOnly(y);
    EXPECT_TRUE(model->HandleMissingValue(&predictionOnly).IsOK());
    EXPECT_EQ(predictionOnly.GetPrediction(), c1);
    EXPECT_TRUE(predictionOnly.GetAllValuePercent().empty());
}

TEST(BaseModel, MissingValueWithoutAFallbackIs90027) {
    // Categorical target without priors: a null prediction replaces the one held.
    auto* noPriors = new DictVar("y", ScoreDictVar::STRING_VAR);
    // An ordinal target takes the same path as the nominal ones above: it looks for priors and
    // ignores default values.
    noPriors->SetMLevel(ScoreDictVar::ORDINAL);
    auto categorical = ModelWithTarget(noPriors);
    TestClsResult result(noPriors);
    // A stack object can serve as a prediction because a result points at its value without owning
    // it.
    StringValue earlier("earlier");
    result.SetPrediction(&earlier);
    AkScore::AkStatus status = categorical->HandleMissingValue(&result);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), k90027);
    EXPECT_EQ(status, ScoreStatus::Error(k90027));
    EXPECT_EQ(result.GetPrediction(), nullptr);

    // Continuous target without a default value: the result stays as it was.
    auto* continuous = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    auto regression = ModelWithTarget(continuous);
    TestRegResult number(continuous);
    number.SetPrediction(&earlier);
    number.SetConfidence(0.25);
    status = regression->HandleMissingValue(&number);
    EXPECT_EQ(status, ScoreStatus::Error(k90027));
    // Unlike the categorical case, which cleared the prediction, a failed fallback for a
    // continuous target leaves the earlier one in place. Callers must go by the status, not by the
    // pointer.
    EXPECT_EQ(number.GetPrediction(), &earlier);

    // With a default value: the variable's own value, the confidence untouched.
    continuous->SetDefValue(new NumericValue(12.5));
    EXPECT_TRUE(regression->HandleMissingValue(&number).IsOK());
    EXPECT_EQ(number.GetPrediction(), continuous->GetDefValue());
    EXPECT_EQ(number.GetConfidence(), 0.25);

    // No target, no data dictionary, no result.
    TestScoreModel bare;
    EXPECT_EQ(bare.HandleMissingValue(&number), ScoreStatus::Error(k90027));
    // Now there is a data dictionary, but still no target was named, and the answer stays the same
    // error.
    bare.SetScoreDictionary(DataDictionary(nullptr));
    EXPECT_EQ(bare.HandleMissingValue(&number), ScoreStatus::Error(k90027));
    EXPECT_EQ(number.GetPrediction(), continuous->GetDefValue());
    // A null result is accepted as nothing to do, even by models that would report an error for a
    // real result.
    EXPECT_TRUE(bare.HandleMissingValue(nullptr).IsOK());
    EXPECT_TRUE(categorical->HandleMissingValue(nullptr).IsOK());
}

TEST(BaseModel, GetScoreReusesItsOwnResultKind) {
    auto model = ModelWithTarget(CategoricalTarget({0.25, 0.75}));
    ScoreResult* result = nullptr;
    // A null record is refused before any result is created, so the caller's pointer stays null
    // and there is nothing to delete.
    EXPECT_EQ(model->GetScore(nullptr, result, false), ScoreStatus::Error(ScoreStatus::kInvalidRecord));
    EXPECT_EQ(result, nullptr);

    CaseRecord record;
    record.Add("a", new NumericValue(1.0));
    // A result of another kind is deleted and replaced (LeakSanitizer sees a leak otherwise).
    result = new TestRegResult(model->GetTargetVar());
    EXPECT_TRUE(model->GetScore(&record, result, false).IsOK());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetScoreResultType(), ScoreResult::RT_TREE_CLS);
    EXPECT_EQ(result->GetTarget(), model->GetTargetVar());
    ScoreResult* const first = result;
    EXPECT_TRUE(model->GetScore(&record, result, true).IsOK());
    // The kind now matches, so the same object is filled again; a stable address is what allows
    // reuse over many records.
    EXPECT_EQ(result, first);
    auto* cls = dynamic_cast<ScoreClsResult*>(result);
    ASSERT_NE(cls, nullptr);
    // Two categories give two pairs. Without clearing, the second record would have left four.
    EXPECT_EQ(cls->GetAllValuePercent().size(), 2u);  // reset between records, not appended
    EXPECT_EQ(cls->GetPrediction()->GetString(), "c1");
    const StringValue c0("c0");
    const StringValue absent("c9");
    // The lookup compares values, not addresses: this c0 is a separate object from the target's
    // own. An unknown category gives -1, which no real share can equal.
    EXPECT_EQ(cls->GetPercent(&c0), 0.25);
    EXPECT_EQ(cls->GetPercent(&absent), -1.0);
    // The result created by GetScore belongs to the caller.
    delete result;
}

TEST(BaseModel, RefillingOneResultForManyRecordsAllocatesOnlyForTheFirst) {
    constexpr int kRecords = 1000;
    auto model = ModelWithTarget(CategoricalTarget({0.2, 0.5, 0.3}));
    CaseRecord record(1);
    // The field is added once before the loop; SetValue then overwrites it in place for each
    // record, so no new value object is needed.
    record.Add("a", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    long firstRecord = 0;
    long laterRecords = 0;
    for (int r = 0; r < kRecords; ++r) {
        // A fresh counter per pass covers the whole loop body, so the field writes and the passing
        // checks must be free of allocations too.
        AllocationCounting::ArmedCounter counter;
        record.SetValue(0, static_cast<double>(r));
        EXPECT_TRUE(model->GetScore(&record, result, true).IsOK());
        auto* fields = dynamic_cast<ScoreResultField*>(result);
        EXPECT_TRUE(fields->SetResultValue("$RC-y", result->GetConfidence()));
        EXPECT_TRUE(fields->SetResultValue("$R-y", result->GetPrediction()));
        (r == 0 ? firstRecord : laterRecords) += counter.Count();
    }
    // Proves that the counter works. If it counted nothing, the zero expected for the later
    // records would mean nothing.
    EXPECT_GT(firstRecord, 0);
    EXPECT_EQ(laterRecords, 0);
    EXPECT_EQ(dynamic_cast<ScoreResultField*>(result)->GetResultValue("$R-y")->GetString(), "c1");
    delete result;
}

TEST(VersionInfo, DefaultTextEqualityAndClones) {
    const VersionInfo plain;
    EXPECT_EQ(plain.GetVersionInfo(), "2.1");
    const VersionInfo a("4.1");
    VersionInfo b("4.1");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == plain);
    // One trailing blank is enough to make the versions differ; the text is not trimmed or read as
    // a number.
    b.SetVersionInfo("4.1 ");
    EXPECT_FALSE(a == b);  // byte for byte
    std::unique_ptr<ScoreVersionInfo> clone(a.Clone());
    // The clone is held through the base type, so both orders are tried: base on the left and the
    // concrete type on the left.
    EXPECT_TRUE(*clone == a);
    EXPECT_TRUE(a == *clone);
    VersionInfo assigned;
    assigned = a;
    EXPECT_EQ(assigned.GetVersionInfo(), "4.1");
    VersionInfo& same = assigned;
    // Assigning an object to itself must keep the text, so an assignment that emptied the target
    // before copying would fail here.
    assigned = same;
    EXPECT_EQ(assigned.GetVersionInfo(), "4.1");
}

}  // namespace base_model_test

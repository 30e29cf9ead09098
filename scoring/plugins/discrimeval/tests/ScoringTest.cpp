// Scoring the small document of DiscrimDocument.h: f1 = x1 + 0.5 x2 - 1, centroids a: 0 and
// b: 2, identity covariances, so that s_a - s_b = -2 f1 + 2 + ln(prior_a / prior_b). Expected
// probabilities are written from that formula.
#include "DiscrimDocument.h"
#include "ComparisonCountingValue.h"

#include "discrimeval/DAResult.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmMessageIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scoring_test {

using namespace AkVelmoraScore_820;
using DiscrimTest::DocParts;
using DiscrimTest::ReadModel;

// Relative: the model's shifted score carries the rounding of the function value (24.9 - 1 is
// not exact), which the exponential turns into a relative error of some 50 ulp.
constexpr double kProbabilityTolerance = 1e-13;

// Builds a prior-vector element that takes the place of the small document's own. The numbers go
// in as given and nothing makes them add up to 1, so a case can pass 0 and 0 as well as 0.2 and
// 0.8.
std::string Priors(double a, double b) {
    std::ostringstream text;
    text << R"(<prior-vector><prior-value target-category="a" value=")" << a
         << R"("/><prior-value target-category="b" value=")" << b << R"("/></prior-vector>)";
    return text.str();
}

// A record of x1 and x2; a missing value is the system-missing number.
std::unique_ptr<CaseRecord> Record(double x1, double x2) {
    // x1 stands at position 0 and x2 at position 1 in each record built here. A model fixes its
    // positions on the first record, and several tests score many fresh records with one model, so
    // the order of the two Add calls has to stay the same.
    auto record = std::make_unique<CaseRecord>();
    record->Add("x1", new NumericValue(x1));
    record->Add("x2", new NumericValue(x2));
    return record;
}

const double kMissing = NumericValue::GetSysmisValue();

class DAModelScoring : public DiscrimTest::PluginFolderTest {
protected:
    // The check is an EXPECT because ASSERT_NE returns without a value and so cannot stand in a
    // function that returns one. A failed read therefore comes back as null, and the tests repeat
    // the check with ASSERT_NE before they use the model.
    std::unique_ptr<DAModel> Model(const DocParts& parts = DocParts()) {
        std::unique_ptr<DAModel> model = ReadModel(parts.Render());
        EXPECT_NE(model, nullptr);
        return model;
    }
};

// Each case reads its own model, as the priors are part of the document. At x1 = 2, x2 = 2 the
// function gives 2 + 1 - 1 = 2, which is b's centroid, so s_a - s_b = -4 + 2 = -2 and a's
// probability is e^-2 / (1 + e^-2), about 0.119.
TEST_F(DAModelScoring, ProbabilitiesAndPredictedCategory) {
    const double e2 = std::exp(-2.0);
    // x1 = 24.9 gives f1 = 23.9 and s_a - s_b = -47.8 + 2 = -45.8; x1 = 25 gives f1 = 24 and -46.
    // The two cases stand on either side of the point where the model writes 0 in place of a tiny
    // exponential.
    const double e458 = std::exp(-45.8);
    const struct {
        const char* what;
        // At f1 = 1 both centroids are equally far, so priors of 0.2 and 0.8 come out as the
        // probabilities. A prior of 0 rules its category out even when the record lies right on
        // its centroid, as x1 = 1, x2 = 0 does with f1 = 0.
        double priorA, priorB, x1, x2;
        double pA, pB;
        const char* predicted;
    } cases[] = {
        {"closer to b", 0.5, 0.5, 2, 2, e2 / (1 + e2), 1 / (1 + e2), "b"},
        {"equal probabilities: the first category", 0.5, 0.5, 2, 0, 0.5, 0.5, "a"},
        {"priors weigh in", 0.2, 0.8, 2, 0, 0.2, 0.8, "b"},
        {"shifted score -45.8 keeps its probability", 0.5, 0.5, 24.9, 0, e458 / (1 + e458), 1 / (1 + e458), "b"},
        {"shifted score -46 gives exactly 0", 0.5, 0.5, 25, 0, 0.0, 1.0, "b"},
        {"prior 0 on the nearest centroid", 0.0, 1.0, 1, 0, 0.0, 1.0, "b"},
        {"every prior 0: all 0, the first category", 0.0, 0.0, 1, 0, 0.0, 0.0, "a"},
    };
    for (const auto& c : cases) {
        DocParts parts;
        parts.priors = Priors(c.priorA, c.priorB);
        std::unique_ptr<DAModel> model = Model(parts);
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        // The temporary record is gone at the end of this statement, while the result is read
        // after it, so the result must not point into the record.
        ASSERT_TRUE(model->GetScore(Record(c.x1, c.x2).get(), result, false).IsOK()) << c.what;
        std::unique_ptr<ScoreResult> owned(result);
        auto* da = dynamic_cast<DAResult*>(result);
        ASSERT_NE(da, nullptr) << c.what;
        EXPECT_EQ(da->GetPrediction()->GetString(), c.predicted) << c.what;
        ASSERT_EQ(da->GetAllValuePercent().size(), 2u) << c.what;
        const double pA = da->GetAllValuePercent()[0].second;
        const double pB = da->GetAllValuePercent()[1].second;
        // A zero is compared exactly. An absolute tolerance of 1e-13 would also accept e^-46,
        // about 1e-20, and so could not tell the cut-off from a small remainder.
        if (c.pA == 0.0) {
            EXPECT_EQ(pA, 0.0) << c.what;
        } else {
            // The tolerance is scaled by the expected value: for e^-45.8, about 1.3e-20, the
            // allowed error is about 1.3e-33. Unscaled, it would let 0 pass as well.
            EXPECT_NEAR(pA, c.pA, kProbabilityTolerance * c.pA) << c.what;
        }
        EXPECT_NEAR(pB, c.pB, kProbabilityTolerance) << c.what;
        EXPECT_EQ(da->GetConfidence(), -1.0) << c.what;
    }
}

// An accepted case is compared with a second scoring, of the complete record that the policy
// amounts to. Policy 0 puts in the mean, so (missing, 2) scores as (2, 2) with f1 = 2, and refuses
// x2, which has no mean. Policy 3 puts in 0, so (2, missing) scores as (2, 0) with f1 = 1.
// Policies 1 and 2 refuse the record.
TEST_F(DAModelScoring, MissingPredictorUnderEachPolicy) {
    // x1 has statistics with mean 2, x2 none.
    const struct {
        const char* what;
        ScoreModel::MVPolicy policy;
        double x1, x2;
        bool ok;
        double asX1, asX2; // the complete record the case scores as
    } cases[] = {
        {"default policy", 1, 2, kMissing, false, 0, 0},
        {"policy 2", 2, kMissing, 2, false, 0, 0},
        {"policy 0: the mean", 0, kMissing, 2, true, 2, 2},
        {"policy 0 without statistics", 0, 2, kMissing, false, 0, 0},
        {"another policy: 0", 3, 2, kMissing, true, 2, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<DAModel> model = Model();
        ASSERT_NE(model, nullptr);
        model->SetMissingValuePolicy(c.policy);
        ScoreResult* result = nullptr;
        const AkScore::AkStatus status = model->GetScore(Record(c.x1, c.x2).get(), result, false);
        // Ownership is taken before the status is looked at, because a refused record also comes
        // back with a result that has to be deleted.
        std::unique_ptr<ScoreResult> owned(result);
        auto* da = dynamic_cast<DAResult*>(result);
        ASSERT_NE(da, nullptr) << c.what;
        if (!c.ok) {
            EXPECT_TRUE(status.IsError()) << c.what;
            EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kInvalidRecord) << c.what;
            // A refused record still has a prediction object, holding the system-missing number,
            // so a caller who reads it without checking the status finds a missing value and not a
            // null pointer.
            ASSERT_NE(da->GetPrediction(), nullptr) << c.what;
            EXPECT_TRUE(da->GetPrediction()->IsSystemMissingValue()) << c.what;
            EXPECT_TRUE(da->GetAllValuePercent().empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(status.IsOK()) << c.what;
        ScoreResult* reference = nullptr;
        ASSERT_TRUE(model->GetScore(Record(c.asX1, c.asX2).get(), reference, false).IsOK());
        std::unique_ptr<ScoreResult> ownedReference(reference);
        auto* expected = dynamic_cast<DAResult*>(reference);
        EXPECT_EQ(da->GetPrediction()->GetString(), expected->GetPrediction()->GetString()) << c.what;
        for (size_t k = 0; k < 2; ++k) {
            // Both sides come from the same arithmetic on the same numbers, so they can be
            // compared exactly.
            EXPECT_EQ(da->GetAllValuePercent()[k].second, expected->GetAllValuePercent()[k].second) << c.what;
        }
    }
}

// Takes one result through the records (2, 2), (2, missing), (2, 0) and (2, 2) to pin down what is
// kept and what is replaced at each step. The checks build on each other, so the order of the
// scorings matters.
TEST_F(DAModelScoring, ReusedResultAcrossAMissingRecord) {
    std::unique_ptr<DAModel> model = Model();
    ASSERT_NE(model, nullptr);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(Record(2, 2).get(), result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    auto* da = dynamic_cast<DAResult*>(result);
    ASSERT_NE(da, nullptr);
    const std::vector<ScoreClsResult::ValuePercent> before = da->GetAllValuePercent();

    // A missing predictor: the prediction is the missing number and the probabilities of the
    // earlier record stay.
    EXPECT_EQ(model->GetScore(Record(2, kMissing).get(), result, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    EXPECT_EQ(result, da);
    EXPECT_EQ(da->GetPrediction()->GetType(), ScoreValue::NUMERIC);
    EXPECT_TRUE(da->GetPrediction()->IsSystemMissingValue());
    // After a refused record the pairs belong to an earlier one. A caller who reuses a result has
    // to look at the status or the prediction before reading the probabilities.
    EXPECT_EQ(da->GetAllValuePercent(), before);

    // The next record's category replaces the number: a text target gets a text prediction,
    // not a number written through the wrong kind.
    ASSERT_TRUE(model->GetScore(Record(2, 0).get(), result, false).IsOK());
    ASSERT_EQ(da->GetPrediction()->GetType(), ScoreValue::STRING);
    EXPECT_EQ(da->GetPrediction()->GetString(), "a");
    // Pairs were replaced in place: the same value objects, the new probabilities.
    ASSERT_EQ(da->GetAllValuePercent().size(), 2u);
    // Compares the addresses of the value objects, not their texts; a refill that made new values
    // would show here although the texts are equal.
    EXPECT_EQ(da->GetAllValuePercent()[0].first, before[0].first);
    EXPECT_EQ(da->GetAllValuePercent()[0].second, 0.5);

    // An in-place update of a prediction of the right kind keeps the object.
    const ScoreValue* prediction = da->GetPrediction();
    ASSERT_TRUE(model->GetScore(Record(2, 2).get(), result, false).IsOK());
    EXPECT_EQ(da->GetPrediction(), prediction);
    // Reads through the pointer taken before the scoring: the text changed from a to b inside the
    // kept object.
    EXPECT_EQ(prediction->GetString(), "b");
}

// A predictor that is no finite number is missing, as the builders treat it: with the default
// policy the record is refused like one with a missing value; with mean replacement x1 takes
// its mean 2.
TEST_F(DAModelScoring, NonFinitePredictorsAreMissing) {
    std::unique_ptr<DAModel> model = Model();
    ASSERT_NE(model, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ScoreResult* result = nullptr;
    // One result serves all six refused records: the first call creates it, as the pointer is
    // null, and the later ones fill it again. Each bad number is tried in x2 and in x1, so x1 is
    // refused under this policy although it has a mean.
    for (double bad : {nan, inf, -inf}) {
        EXPECT_EQ(model->GetScore(Record(2, bad).get(), result, false).GetErrorCode(), ScoreStatus::kInvalidRecord)
            << bad;
        EXPECT_EQ(model->GetScore(Record(bad, 0).get(), result, false).GetErrorCode(), ScoreStatus::kInvalidRecord)
            << bad;
    }
    delete result;
    // The pointer goes back to null so that the next call makes a new result and does not write
    // into freed memory.
    result = nullptr;

    // The bad numbers below stand in x1, since x2 has no mean to take. Each such record becomes
    // (2, 2), the reference record, and must match it exactly.
    model->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
    ASSERT_TRUE(model->GetScore(Record(2, 2).get(), result, false).IsOK());
    std::unique_ptr<ScoreResult> expected(result);
    const auto* reference = dynamic_cast<DAResult*>(result);
    ASSERT_NE(reference, nullptr);
    for (double bad : {nan, inf, -inf}) {
        ScoreResult* replaced = nullptr;
        ASSERT_TRUE(model->GetScore(Record(bad, 2).get(), replaced, false).IsOK()) << bad;
        std::unique_ptr<ScoreResult> owned(replaced);
        const auto* da = dynamic_cast<DAResult*>(replaced);
        ASSERT_NE(da, nullptr);
        EXPECT_EQ(da->GetPrediction()->GetString(), "b") << bad;
        ASSERT_EQ(da->GetAllValuePercent().size(), reference->GetAllValuePercent().size());
        for (size_t k = 0; k < da->GetAllValuePercent().size(); ++k) {
            EXPECT_EQ(da->GetAllValuePercent()[k].second, reference->GetAllValuePercent()[k].second) << bad;
        }
    }
}

TEST_F(DAModelScoring, ResultsGivenByTheCaller) {
    std::unique_ptr<DAModel> model = Model();
    ASSERT_NE(model, nullptr);

    // A result of the model's kind with no pairs gets them appended.
    ScoreResult* result = new DAResult(model->GetTargetVar());
    ASSERT_TRUE(model->GetScore(Record(2, 0).get(), result, false).IsOK());
    auto* da = dynamic_cast<DAResult*>(result);
    ASSERT_NE(da, nullptr);
    ASSERT_EQ(da->GetAllValuePercent().size(), 2u);
    EXPECT_EQ(da->GetAllValuePercent()[1].first->GetString(), "b");
    delete result;

    // A result of another kind is replaced by a new one, which the caller then owns.
    struct ForeignResult : DAResult {
        // The class differs from DAResult in its reported type alone, so a dynamic_cast would
        // still accept it. That it is replaced below shows that the model goes by
        // GetScoreResultType.
        ForeignResult() : DAResult(nullptr) {}
        int GetScoreResultType() const override { return RT_TREE_CLS; }
    };
    ScoreResult* foreign = new ForeignResult();
    ASSERT_TRUE(model->GetScore(Record(2, 0).get(), foreign, false).IsOK());
    EXPECT_EQ(foreign->GetScoreResultType(), ScoreResult::RT_DA);
    delete foreign;

    // Prediction only: no pairs.
    model->SetPredictionOnly(true);
    EXPECT_TRUE(model->GetPredictionOnly());
    ScoreResult* bare = nullptr;
    ASSERT_TRUE(model->GetScore(Record(2, 2).get(), bare, false).IsOK());
    std::unique_ptr<ScoreResult> ownedBare(bare);
    EXPECT_EQ(bare->GetPrediction()->GetString(), "b");
    EXPECT_TRUE(dynamic_cast<DAResult*>(bare)->GetAllValuePercent().empty());

    // No record.
    EXPECT_EQ(model->GetScore(nullptr, bare, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
}

TEST_F(DAModelScoring, RolesPriorsAndDisplay) {
    std::unique_ptr<DAModel> model = Model();
    ASSERT_NE(model, nullptr);
    // The caller owns the dictionary that GetVarsOfRole returns. For a role without variables it
    // returns null, not an empty dictionary, as the factor role shows below.
    std::unique_ptr<ScoreDictionary> targets(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->GetVarNames(), (std::vector<std::string>{"g"}));
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames(), (std::vector<std::string>{"x1", "x2"}));
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleFactor), nullptr);

    const StringValue b("b");
    const StringValue unknown("z");
    EXPECT_EQ(model->GetPriorProb(&b), 0.5);
    EXPECT_EQ(model->GetPriorProb(&unknown), -1.0);
    EXPECT_TRUE(model->SetPriorProb(&b, 0.75));
    EXPECT_FALSE(model->SetPriorProb(&unknown, 0.75));
    // Setting one prior neither changes nor rescales the others: 0.5 and 0.75 add up to 1.25. The
    // display below prints these changed priors, so it has to come after.
    EXPECT_EQ(model->GetPriorProbs(), (std::vector<double>{0.5, 0.75}));

    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // Searching backwards from position 0 tests for a prefix and gives 0 on a match. The
    // comparison is by character, so the spelling and the trailing blanks of the literal are part
    // of the expected output.
    EXPECT_EQ(text.rfind("Start Display Discriminant Model\n\nNumber of Canonical discriminant functions: 1\n"
                         "Canonical Discriminant Function Names:\nf1; \n\nNumber of prodictors: 2\n"
                         "Predictor Names:\nx1;  x2;  \n\nResult Categories: 2\n\nCofficients Matrix: \n\n1   \n0.5   \n\n"
                         "Discriminant Function Constants Matrix:\n-1   \n\n\nfBar Matrix:\n0   \n\n2   \n\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\nAbsolute Dinv: \n1;   1;   \n\nPrior probabilities:\n0.5;  0.75;  \n\nTarget Variable Display: \n"),
              std::string::npos)
        << text;
    const std::string end = "\nEnd Display Discriminant Model\n\n";
    // Without this guard a shorter text would make the unsigned subtraction below wrap round to a
    // huge start position, and substr would throw.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// A model filled by hand, as a host could: a text target and one predictor.
std::unique_ptr<DAModel> HandModel(const std::vector<std::string>& categories, const std::vector<std::string>& functions) {
    auto model = std::make_unique<DAModel>();
    // The dictionary goes in before the target is named, and the names of predictors, functions
    // and categories go in before Setup runs.
    auto* dictionary = new BaseDictionary();
    dictionary->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    dictionary->AddVar("g", new DictVar("g", ScoreDictVar::STRING_VAR));
    model->SetScoreDictionary(dictionary);
    EXPECT_TRUE(model->SetTargetVar("g"));
    model->SetPredictorNames({"x"});
    model->SetFunctionNames(functions);
    model->SetCategoryNames(categories);
    model->Setup();
    return model;
}

// Turns a thrown VlmException into its code; 0 means that nothing was thrown. An exception of
// another type passes through to the test framework and fails the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VlmException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

// With one predictor, one function and two categories the accepted shapes are 1 × 1 for the
// coefficients, the constants and each of the two inverse covariances, and 2 × 1 for the
// centroids.
TEST(DAModelSetters, ShapesAreChecked) {
    namespace Msg = VlmMessageId;
    std::unique_ptr<DAModel> model = HandModel({"a", "b"}, {"f1"});
    EXPECT_FALSE(model->SetTargetVar("nothing"));
    const struct {
        const char* what;
        // The calls hold the model by reference and run in the loop below, in the order listed.
        // The accepted case stands last and leaves the matrices that the checks after the loop
        // rely on.
        std::function<void()> call;
        int code;
    } cases[] = {
        {"coefficients with two rows", [&] { model->SetFunctionCoefficients(DMatrix(2, 1)); }, Msg::kWrongPredictorCount},
        {"coefficients with two columns", [&] { model->SetFunctionCoefficients(DMatrix(1, 2)); },
         Msg::kUniqueValueCountMismatch},
        {"constants with two rows", [&] { model->SetFunctionConstants(DMatrix(2, 1)); }, Msg::kUnexpectedError},
        {"constants with two columns", [&] { model->SetFunctionConstants(DMatrix(1, 2)); }, Msg::kUniqueValueCountMismatch},
        {"centroids of three categories", [&] { model->SetFGCs(DMatrix(3, 1)); }, Msg::kUnexpectedError},
        {"inverse covariances 2 × 2", [&] { model->SetInvCovs({DMatrix(2, 2), DMatrix(2, 2)}); },
         Msg::kUniqueValueCountMismatch},
        {"one inverse covariance for two categories", [&] { model->SetInvCovs({DMatrix(1, 1)}); }, Msg::kUnexpectedError},
        {"right shapes", [&] {
             model->SetFunctionCoefficients(DMatrix(1, 1));
             model->SetFunctionConstants(DMatrix(1, 1));
             model->SetFGCs(DMatrix(2, 1));
             // The determinants are 2 and -4; the model keeps their absolute values, 2 and 4, in
             // category order.
             model->SetInvCovs({DMatrix(1, 1, {{2}}), DMatrix(1, 1, {{-4}})});
         }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_EQ(model->GetAbsoluteDinv(), (std::vector<double>{2.0, 4.0}));

    const StringValue b("b");
    const StringValue z("z");
    // The setters for a single category answer a wrong shape or an unknown category with false,
    // where the matrix setters above throw.
    EXPECT_FALSE(model->SetFGC(&b, DMatrix(1, 2)));
    EXPECT_FALSE(model->SetFGC(&z, DMatrix(1, 1)));
    EXPECT_TRUE(model->SetFGC(&b, DMatrix(1, 1, {{3}})));
    EXPECT_EQ(model->GetFGCs()[1].GetElement(0, 0), 3.0);
    EXPECT_FALSE(model->SetInvCov(&b, DMatrix(1, 2)));
    // Replacing one matrix also renews its absolute determinant, here |-0.5| = 0.5, so the two
    // stay in step.
    EXPECT_TRUE(model->SetInvCov(&b, DMatrix(1, 1, {{-0.5}})));
    EXPECT_EQ(model->GetAbsoluteDinv()[1], 0.5);
    EXPECT_FALSE(model->SetPriorProbs({1.0}));
    EXPECT_TRUE(model->SetPriorProbs({0.25, 0.75}));
}

TEST(DAModelSetters, CatindexAndPercentTakeTheirDocumentedMatch) {
    std::unique_ptr<DAModel> model = HandModel({"a", "b", "a"}, {"f1"});
    const StringValue a("a");
    const NumericValue one(1.0);
    EXPECT_EQ(model->Catindex(&a), 2); // the last match
    EXPECT_EQ(model->Catindex(&one), -1);
    EXPECT_EQ(model->Catindex(nullptr), -1);

    DAResult result(nullptr);
    // Two pairs share a text, and the two methods pick different ones: after SetPercent has
    // written 0.3 into the first pair, the last one still holds 0.2.
    result.AddValuePercent(new StringValue("a"), 0.1);
    result.AddValuePercent(new StringValue("a"), 0.2);
    EXPECT_EQ(result.GetPercent(&a), 0.2); // the last pair
    EXPECT_TRUE(result.SetPercent(&a, 0.3)); // the first pair
    EXPECT_EQ(result.GetAllValuePercent()[0].second, 0.3);
    EXPECT_EQ(result.GetAllValuePercent()[1].second, 0.2);
    EXPECT_FALSE(result.SetPercent(&one, 0.3));
    EXPECT_EQ(result.GetPercent(nullptr), -1.0);
}

using CountedCategory = aktest::ComparisonCountingValue;

// The small document with categories c0 .. c(n-1), centroid of c_k at 0.01 k, equal priors.
DocParts ManyCategories(int n) {
    DocParts parts;
    std::ostringstream dictionary, fgc, priors;
    dictionary << R"(<dictionary><variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>)"
               << R"(<variable name="g" storage-type="STRING" measurement-level="NOMINAL"><categories>)";
    fgc << "<fgc-matrix>";
    priors << "<prior-vector>";
    for (int k = 0; k < n; ++k) {
        dictionary << R"(<category value="c)" << k << R"("/>)";
        fgc << R"(<cell row="c)" << k << R"(" column="f1" value=")" << 0.01 * k << R"("/>)";
        priors << R"(<prior-value target-category="c)" << k << R"(" value=")" << 1.0 / n << R"("/>)";
    }
    dictionary << R"(</categories></variable><variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>)"
               << "</dictionary>";
    parts.dictionary = dictionary.str();
    parts.fgc = fgc.str() + "</fgc-matrix>";
    parts.priors = priors.str() + "</prior-vector>";
    return parts;
}

TEST_F(DAModelScoring, ReusedResultOfManyCategoriesIsRefilledWithoutASearchPerCategory) {
    // A result holding one pair per category in the model's order gets each probability
    // written into its own pair: the comparisons grow with the category count, not its square.
    long counts[2] = {0, 0};
    // With four times the categories, work that grows with the count needs about 4 times the
    // comparisons, and work that grows with its square about 16 times. The factor 5 allowed below
    // lies just above the first.
    const int sizes[2] = {50, 200};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        std::unique_ptr<DAModel> model = Model(ManyCategories(n));
        ASSERT_NE(model, nullptr);
        long comparisons = 0;
        auto* reused = new DAResult(model->GetTargetVar());
        // The values count their comparisons into this round's counter and stand in the model's
        // category order. No probability can be -1, so a pair left unfilled would fail the checks
        // below.
        for (int k = 0; k < n; ++k) reused->AddValuePercent(new CountedCategory("c" + std::to_string(k), comparisons), -1.0);
        ScoreResult* result = reused;
        // f1 = 1 + 0 - 1 = 0: category k scores -0.5 (0.01 k)^2 beside equal priors.
        ASSERT_TRUE(model->GetScore(Record(1, 0).get(), result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        // Had the model made a new result, the counting values would have been bypassed and the
        // count would say nothing.
        ASSERT_EQ(result, reused);
        counts[s] = comparisons;
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += std::exp(-0.5 * (0.01 * k) * (0.01 * k));
        const std::vector<ScoreClsResult::ValuePercent>& pairs = reused->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), static_cast<size_t>(n));
        // Takes five samples: k = 0, 10, 20, 30, 40 for 50 categories and 0, 40, 80, 120, 160 for
        // 200.
        for (int k = 0; k < n; k += n / 5) {
            const double expected = std::exp(-0.5 * (0.01 * k) * (0.01 * k)) / sum;
            EXPECT_NEAR(pairs[static_cast<size_t>(k)].second, expected, expected * kProbabilityTolerance) << k;
        }
        EXPECT_EQ(result->GetPrediction()->GetString(), "c0");
    }
    // At least one comparison per category shows that the counter is in use; if both counts were
    // 0, the upper limit would hold without proving anything.
    EXPECT_GE(counts[0], sizes[0]);
    EXPECT_LE(counts[1], 5 * counts[0]) << counts[0] << " comparisons for " << sizes[0] << " categories, " << counts[1]
                                        << " for " << sizes[1];
}

}  // namespace scoring_test

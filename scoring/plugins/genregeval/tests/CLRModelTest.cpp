// The conditional logistic model: Setup's two category rows and its refusals, the result
// class, the event share of a record against R's clogit (tests/data/genreg_clogit_r.txt), and
// a table of records through GetScore with their exact statuses and predictions.
#include "ArmedAllocationCounter.h"
#include "ClogitGolden.h"

#include "genregeval/CLRModel.h"
#include "genregeval/CLRResult.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace clr_model_test {

using namespace AkVelmoraScore_820;

// The tests assemble conditional logistic models in stages: MakeModel supplies the dictionaries
// and the target, AddPredictors the predictors with their roles, and ScoringModel the parameters
// of one fixed formula. Scoring compares an event row with a dummy row whose linear predictor is
// 0, and the result holds a single number, the event's share, which Share recomputes for the
// expected values. The system-missing number plays two parts: as an input it is a missing value,
// and as a prediction it is what a failed record receives under policy 1.
constexpr double kSysmis = NumericValue::gSysmisValue;

// The 1.0 is exp(0) of the dummy row. Share(0) is 0.5 and Share(2) about 0.881. The formula
// overflows for eta above roughly 709.78, so the cases with 800 state their results as literals.
double Share(double eta) { return std::exp(eta) / (std::exp(eta) + 1.0); }

// A dictionary with target "case" (event value labels given), factor a (levels 1, 2, 3),
// covariate x (statistics given when mean or replacement is not system-missing) and
// covariate z; a derived field d in the transformation dictionary.
std::unique_ptr<CLRModel> MakeModel(const std::vector<std::string>& eventLabels, double xMean = kSysmis,
                                    double xReplacement = kSysmis) {
    auto model = std::make_unique<CLRModel>();
    auto* data = new BaseDictionary();
    auto* target = new DictVar("case", ScoreDictVar::STRING_VAR);
    // The order of the labels counts: Setup takes the first one as the event category.
    for (const std::string& label : eventLabels) target->AddScoreValueLabel(new StringValue(label), label);
    data->AddVar("case", target);
    auto* a = new DictVar("a", ScoreDictVar::kNUMERIC_VAR);
    // The labelled levels are what the record check compares with: a = 7 fails it although it is a
    // valid number.
    a->SetMLevel(ScoreDictVar::NOMINAL);
    for (double level : {1.0, 2.0, 3.0}) a->AddScoreValueLabel(new NumericValue(level), std::to_string(level));
    data->AddVar("a", a);
    auto* x = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
    // Without any statistics, policy 0 has nothing to put in place of a missing x, and the record
    // fails as under policy 1. When only one of the two numbers is given, the other stays
    // system-missing or unset.
    if (xMean != kSysmis || xReplacement != kSysmis) {
        auto* stats = new VarStats(-10.0, 10.0, xMean, 1.0);
        if (xReplacement != kSysmis) {
            const NumericValue replacement(xReplacement);
            stats->SetMissingReplacement(&replacement);
        }
        x->SetVarStats(stats);
    }
    data->AddVar("x", x);
    data->AddVar("z", new DictVar("z", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    auto* derived = new TransformationDictionary();
    // Declared without an expression; the test that scores d adds one.
    derived->AddVar("d", new TransformVar("d", ScoreDictVar::kNUMERIC_VAR));
    derived->AddDerievedVarName("d");
    model->SetTransformationScoreDictionary(derived);
    // Comes after the dictionaries are in place, since the name refers to a variable in them.
    EXPECT_TRUE(model->SetTargetVar("case"));
    return model;
}

// Only the name "a" gets the factor role. The order of the names fixes the positions of the
// predictors in the model.
void AddPredictors(CLRModel& model, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        EXPECT_TRUE(model.AddPredictor(name));
        model.SetVarRole(name, name == "a" ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate);
    }
}

// eta = 0.5 [a = 2] - 1.25 [a = 3] + 2 x, predictors a (position 0) and x (position 1).
std::unique_ptr<CLRModel> ScoringModel(double xMean = kSysmis, double xReplacement = kSysmis) {
    auto model = MakeModel({"yes"}, xMean, xReplacement);
    AddPredictors(*model, {"a", "x"});
    // Level 1 of a has no parameter, so it adds nothing and acts as the baseline: a = 1 and x = 0
    // give eta 0.
    model->AddParameter("p1", "a=2");
    model->AddParameter("p2", "a=3");
    model->AddParameter("p3", "x");
    EXPECT_TRUE(model->Setup());
    // The table is there only after a successful Setup. Row 0 is the event category, and the
    // columns follow the order of the AddParameter calls.
    model->GetParamTable()->GetCell(0, 0)->SetBeta(0.5);
    model->GetParamTable()->GetCell(0, 1)->SetBeta(-1.25);
    model->GetParamTable()->GetCell(0, 2)->SetBeta(2.0);
    // For the factor a cell holds the level that switches the parameter on; for the covariate it
    // holds the exponent, here 1, so p3 contributes 2 * x.
    model->GetPPCMatrix()->SetCell("p1", "a", new NumericValue(2.0));
    model->GetPPCMatrix()->SetCell("p2", "a", new NumericValue(3.0));
    model->GetPPCMatrix()->SetCell("p3", "x", new NumericValue(1.0));
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

// A system-missing number is stored under its name here, so "present but missing" and "not in the
// record" stay two separate cases. The second is made by leaving the pair out.
std::unique_ptr<CaseRecord> Record(const std::vector<std::pair<std::string, double>>& values) {
    auto record = std::make_unique<CaseRecord>();
    for (const auto& [name, x] : values) record->Add(name, new NumericValue(x));
    return record;
}

TEST(CLRModel, ConstructionDefaults) {
    CLRModel model;
    EXPECT_EQ(model.GetModelType(), 2);
    EXPECT_EQ(model.GetMissingValuePolicy(), 1);
    EXPECT_EQ(model.GetDummyCategory(), "CLRdummy");
}

// The target has two labels, but only the first becomes a category. The second label, "no", does
// not appear at all: its place is taken by the dummy.
TEST(CLRModel, SetupPutsTheEventCategoryAgainstTheDummy) {
    auto model = MakeModel({"yes", "no"});
    AddPredictors(*model, {"x", "d"});
    model->AddParameter("p1", "x");
    ASSERT_TRUE(model->Setup());
    // The list is ordered by name while the numbers are the rows, so "CLRdummy" stands first with
    // row 1 and the event "yes" second with row 0.
    EXPECT_EQ(model->GetCategoryVector(), (RegressionModel::NameIndexVector{{"CLRdummy", 1}, {"yes", 0}}));
    ASSERT_NE(model->GetParamTable(), nullptr);
    ASSERT_NE(model->GetPPCMatrix(), nullptr);
    ASSERT_EQ(model->GetPredictorVars().size(), 2u);
    EXPECT_EQ(model->GetPredictorVars()[0]->GetName(), "x");
    // d is found in the transformation dictionary, not in the data dictionary, and is marked as
    // derived.
    EXPECT_TRUE(model->GetPredictorVars()[1]->IsDerivedVariable());
    EXPECT_EQ(model->GetPredictorRoles()[0], ScoreModel::kRoleCovariate);
}

TEST(CLRModel, SetupRefusesWithoutTables) {
    // Each case breaks one condition and keeps the others intact, so a refusal can be traced to
    // that condition.
    const struct {
        const char* name;
        std::vector<std::string> labels;
        std::vector<std::string> predictors;
        bool parameter;
    } cases[] = {
        {"no value labels", {}, {"x"}, true},
        {"event named like the dummy", {"CLRdummy", "other"}, {"x"}, true},
        {"no parameter", {"yes"}, {"x"}, false},
        {"no predictor", {"yes"}, {}, true},
        {"predictor in neither dictionary", {"yes"}, {"x", "nowhere"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel(c.labels);
        // The unknown name is accepted at this point; only Setup looks for it in the dictionaries.
        for (const std::string& name : c.predictors) EXPECT_TRUE(model->AddPredictor(name));
        if (c.parameter) model->AddParameter("p1", "x");
        EXPECT_FALSE(model->Setup());
        // A refused Setup leaves no half-built tables behind, so a null table tells that the model
        // was not set up.
        EXPECT_EQ(model->GetParamTable(), nullptr);
        EXPECT_EQ(model->GetPPCMatrix(), nullptr);
    }
}

TEST(CLRResult, HoldsANumberWithoutConfidenceOrDeviation) {
    DictVar target("case", ScoreDictVar::STRING_VAR);
    CLRResult result(&target);
    EXPECT_EQ(result.GetScoreResultType(), ScoreResult::RT_CLR);
    EXPECT_EQ(result.GetTarget(), &target);
    EXPECT_EQ(result.GetPrediction(), nullptr);
    // Both setters have no visible effect on this class: the getters go on returning the fixed 1.0
    // and -1.0.
    result.SetConfidence(0.3);
    result.SetStdDev(0.2);
    EXPECT_EQ(result.GetConfidence(), 1.0);
    EXPECT_EQ(result.GetStdDev(), -1.0);

    result.SetPrediction(new NumericValue(0.25));
    CLRResult copy(result);
    ASSERT_NE(copy.GetPrediction(), nullptr);
    // The copy has a prediction object of its own, while the target is shared as a plain pointer.
    EXPECT_NE(copy.GetPrediction(), result.GetPrediction());
    EXPECT_EQ(copy.GetPrediction()->GetDouble(), 0.25);
    EXPECT_EQ(copy.GetTarget(), &target);

    CLRResult other(nullptr);
    other.SetPrediction(new NumericValue(0.75));
    // Assignment replaces the old target and the old prediction of 0.75, again with a separate
    // prediction object.
    other = result;
    EXPECT_EQ(other.GetTarget(), &target);
    EXPECT_NE(other.GetPrediction(), result.GetPrediction());
    EXPECT_EQ(other.GetPrediction()->GetDouble(), 0.25);
    other = *&other;  // self-assignment (through *& so that clang does not take it for a slip)
    // An assignment that dropped its old prediction before copying would have lost the value here.
    EXPECT_EQ(other.GetPrediction()->GetDouble(), 0.25);
}

// How the caller's result object looks before the call.
enum class Start { kNone, kReused, kOther };

TEST(CLRModel, RecordsThroughGetScore) {
    // After the shift the event row is exp(0) = 1 and the dummy row exp(-800), which underflows to
    // 0, so the share is 1 / (1 + 0), exactly 1.
    const double e800 = 1.0;  // both rows shifted by 800: the dummy row falls below the bound
    // Expected values follow from the formula. a = 3 with x = 0.5 gives -1.25 + 1 = -0.25. Under
    // policy 0 the replacement -0.5 goes before the mean 9 and gives -1; without a replacement the
    // mean 0.75 gives 1.5. x = 354.5 gives 709, where exp is about 8.2e307 and still fits a
    // double. With the check off, an unknown or absent level switches on neither factor parameter,
    // and an absent x counts as 0.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, double>> record;
        int policy;  // set after FinishSetup; -1 keeps the model's
        bool validation;
        double xMean;
        double xReplacement;
        Start start;
        long code;          // 0 for OK
        double prediction;  // kSysmis for missing, 42 for left as it was
    } cases[] = {
        {"eta 0", {{"a", 1}, {"x", 0}}, -1, true, kSysmis, kSysmis, Start::kNone, 0, 0.5},
        {"eta 2", {{"a", 1}, {"x", 1}}, -1, true, kSysmis, kSysmis, Start::kNone, 0, Share(2.0)},
        {"factor level and covariate", {{"a", 3}, {"x", 0.5}}, -1, true, kSysmis, kSysmis, Start::kReused, 0, Share(-0.25)},
        {"eta 800 gives exactly 1", {{"a", 1}, {"x", 400}}, -1, true, kSysmis, kSysmis, Start::kNone, 0, e800},
        {"eta -800 gives exactly 0", {{"a", 1}, {"x", -400}}, -1, true, kSysmis, kSysmis, Start::kNone, 0, 0.0},
        {"eta 709 is not shifted", {{"a", 1}, {"x", 354.5}}, -1, true, kSysmis, kSysmis, Start::kNone, 0, Share(709.0)},
        {"result of another type is replaced", {{"a", 2}, {"x", 0}}, -1, true, kSysmis, kSysmis, Start::kOther, 0, Share(0.5)},
        {"missing x, policy 1", {{"a", 2}, {"x", kSysmis}}, -1, true, kSysmis, kSysmis, Start::kReused, 90029, kSysmis},
        {"absent x, new result", {{"a", 2}}, -1, true, kSysmis, kSysmis, Start::kNone, 90029, kSysmis},
        {"missing x, other type", {{"a", 2}, {"x", kSysmis}}, -1, true, kSysmis, kSysmis, Start::kOther, 90029, kSysmis},
        {"missing x, policy 2 leaves the prediction", {{"a", 2}, {"x", kSysmis}}, 2, true, kSysmis, kSysmis, Start::kReused, 90029, 42.0},
        {"policy 0 takes the replacement", {{"a", 1}, {"x", kSysmis}}, 0, true, 9.0, -0.5, Start::kReused, 0, Share(-1.0)},
        {"policy 0 takes the mean without a replacement", {{"a", 1}, {"x", kSysmis}}, 0, true, 0.75, kSysmis, Start::kReused, 0, Share(1.5)},
        {"policy 0 without statistics acts as 1", {{"a", 1}, {"x", kSysmis}}, 0, true, kSysmis, kSysmis, Start::kReused, 90029, kSysmis},
        {"policy 0, a factor has no substitute", {{"a", kSysmis}, {"x", 1}}, 0, true, 0.75, kSysmis, Start::kReused, 90029, kSysmis},
        {"unknown level fails the check", {{"a", 7}, {"x", 1}}, -1, true, kSysmis, kSysmis, Start::kReused, 90029, kSysmis},
        {"unknown level unchecked matches no level", {{"a", 7}, {"x", 1}}, -1, false, kSysmis, kSysmis, Start::kReused, 0, Share(2.0)},
        {"absent x unchecked counts 0", {{"a", 2}}, -1, false, kSysmis, kSysmis, Start::kReused, 0, Share(0.5)},
        {"absent a unchecked matches no level", {{"x", -0.25}}, -1, false, kSysmis, kSysmis, Start::kNone, 0, Share(-0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per case, because the statistics belong to the dictionary and have to be
        // there before Setup.
        auto model = ScoringModel(c.xMean, c.xReplacement);
        // Set on a finished model, which shows that the policy and the check below are consulted
        // while scoring and are not fixed by FinishSetup.
        if (c.policy >= 0) model->SetMissingValuePolicy(c.policy);
        model->SetScoreCaseValidationCheck(c.validation);
        ScoreResult* result = nullptr;
        ScoreValue* reused = nullptr;
        if (c.start == Start::kReused) {
            auto* clr = new CLRResult(nullptr);
            // 42 can't be a share, so finding it afterwards proves that the prediction was left
            // untouched. The pointer is kept to see whether the same object is still in use.
            reused = new NumericValue(42.0);
            clr->SetPrediction(reused);
            result = clr;
        } else if (c.start == Start::kOther) {
            result = new LRResult(nullptr);
            result->SetPrediction(new NumericValue(42.0));
        }
        auto record = Record(c.record);
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        if (c.code == 0) {
            EXPECT_TRUE(status.IsOK());
        } else {
            // The failing predictor's position is not recorded.
            EXPECT_EQ(status, GenRegStatus::Error(c.code));
        }
        // These checks apply to failed records as well: whatever the result pointer held before,
        // the caller ends up with a CLRResult that has a numeric prediction.
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_CLR);
        ASSERT_NE(result->GetPrediction(), nullptr);
        ASSERT_EQ(result->GetPrediction()->GetType(), ScoreValue::NUMERIC);
        // Values that are exact by construction are compared exactly. The computed shares may
        // differ by rounding, which EXPECT_DOUBLE_EQ allows up to 4 units in the last place.
        if (c.prediction == kSysmis || c.prediction == 42.0 || c.prediction == 1.0 || c.prediction == 0.0) {
            EXPECT_EQ(result->GetPrediction()->GetDouble(), c.prediction);
        } else {
            EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), c.prediction);
        }
        if (reused != nullptr) {
            // The number is overwritten inside the existing object, for good and failed records
            // alike.
            EXPECT_EQ(result->GetPrediction(), reused);
        }
        delete result;
    }
}

TEST(CLRModel, NullRecordLeavesTheResultAlone) {
    auto model = ScoringModel();
    ScoreResult* result = nullptr;
    EXPECT_EQ(model->GetScore(nullptr, result, false), GenRegStatus::Error(GenRegStatus::kInvalidRecord));
    // Unlike a record with a missing value, a null record does not even get a result object.
    EXPECT_EQ(result, nullptr);
}

// A derived predictor is not in the case record: its value comes from the record of derived
// values, and the check looks at that value.
TEST(CLRModel, DerivedPredictorIsCheckedAsFound) {
    auto model = MakeModel({"yes"});
    auto* d = dynamic_cast<TransformVar*>(model->GetTransformationDictionary()->GetVar("d"));
    ASSERT_NE(d, nullptr);
    d->AddFieldNameAndTransExpression("z", TransformationDictionary::TE_NORM_CONTINUOUS);  // d = 2 z + 1
    // The two points lie on the line: 2 * (-1e9) + 1 = -2e9 + 1, and likewise at 1e9. They are set
    // far apart so that the z values used here fall well between them.
    d->AddLinearNorm(-1e9, -2e9 + 1);
    d->AddLinearNorm(1e9, 2e9 + 1);
    d->AddNormInfo(2, 1);
    model->SetNeedDerivedPredictor(true);
    // Only d is a predictor; z reaches the model solely as the source of d.
    AddPredictors(*model, {"d"});
    model->AddParameter("p1", "d");
    ASSERT_TRUE(model->Setup());
    model->GetParamTable()->GetCell(0, 0)->SetBeta(0.5);
    model->GetPPCMatrix()->SetCell("p1", "d", new NumericValue(1.0));
    ASSERT_TRUE(model->FinishSetup());
    // Makes sure the check is on without being asked for. With it off, the second half of this
    // test would not exercise the check.
    ASSERT_TRUE(model->GetScoreCaseValidationCheck());

    ScoreResult* result = nullptr;
    auto record = Record({{"z", 0.75}});
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // z = 0.75 gives d = 2.5, and the beta of 0.5 makes eta 1.25.
    EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), Share(0.5 * 2.5));

    // A missing source makes the derived value missing: that fails the check.
    record = Record({{"z", kSysmis}});
    EXPECT_EQ(model->GetScore(record.get(), result, false), GenRegStatus::Error(GenRegStatus::kInvalidRecord));
    // The result still held the first record's share, so this also shows that it was overwritten.
    EXPECT_EQ(result->GetPrediction()->GetDouble(), kSysmis);
    delete result;
}

TEST(CLRModel, LaterRecordsAllocateNothing) {
    auto model = ScoringModel();
    auto first = Record({{"a", 2}, {"x", 0.25}});
    auto second = Record({{"a", 3}, {"x", -1.5}});
    ScoreResult* result = nullptr;
    // Creates the result and warms up the model before counting starts.
    ASSERT_TRUE(model->GetScore(first.get(), result, false).IsOK());
    long allocations = 0;
    bool ok = false;
    {
        AllocationCounting::ArmedCounter counter;
        // The outcome is kept in a local and asserted after the counter is gone, so the assertions
        // themselves stay out of the count.
        ok = model->GetScore(second.get(), result, false).IsOK() && model->GetScore(first.get(), result, false).IsOK();
        allocations = counter.Count();
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(allocations, 0);
    // The last record scored is the first one again: 0.5 for a = 2 plus 2 * 0.25 gives eta 1.
    EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), Share(1.0));
    delete result;
}

TEST(CLRModel, DisplayFramesTheBase) {
    auto model = ScoringModel();
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    const size_t begin = text.find("Begin display of CLRModel");
    const size_t base = text.find("Begin display of RegressionModel");
    const size_t end = text.find("End display of CLRModel");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(base, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The base class's text has to lie between this class's markers, not before or after them.
    EXPECT_LT(begin, base);
    EXPECT_LT(base, end);
}

// ---- The model rebuilt from R's clogit fit ----

TEST(CLRModelGolden, MatchesRsClogitShares) {
    const GoldenClogit golden = ReadClogitGolden();
    ASSERT_EQ(golden.params.size(), 3u);
    // An empty list would let the loop at the end pass without comparing anything.
    ASSERT_FALSE(golden.rows.empty());
    auto model = MakeModel({golden.event});
    for (const std::string& name : {std::string("a"), std::string("x")}) {
        EXPECT_TRUE(model->AddPredictor(name));
        // The role comes from the file's list of factors here, not from the name as in
        // AddPredictors.
        const bool factor = std::find(golden.factors.begin(), golden.factors.end(), name) != golden.factors.end();
        EXPECT_TRUE(model->SetVarRole(name, factor ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate));
    }
    // Only the names are used in this pass, as the table for the betas does not exist before
    // Setup.
    for (const auto& [name, beta] : golden.params) EXPECT_TRUE(model->AddParameter(name, name));
    ASSERT_TRUE(model->Setup());
    for (const auto& [name, beta] : golden.params) {
        // The column is looked up by name, so the betas land correctly whatever order the model
        // gives its parameters.
        model->GetParamTable()->GetCell(0, model->GetParameterIndex(name))->SetBeta(beta);
    }
    for (const GoldenClogit::Cell& cell : golden.cells) {
        EXPECT_TRUE(model->GetPPCMatrix()->SetCell(cell.param, cell.predictor, new NumericValue(cell.value)));
    }
    ASSERT_TRUE(model->FinishSetup());

    ScoreResult* result = nullptr;
    for (const ClogitGoldenRow& row : golden.rows) {
        SCOPED_TRACE("a " + std::to_string(row.a) + " x " + std::to_string(row.x));
        auto record = Record({{"a", row.a}, {"x", row.x}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        // The tolerance is relative: a share of 0.001 must agree within 1e-15, so small shares are
        // tested as strictly as large ones.
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), row.share, 1e-12 * row.share);
    }
    delete result;
}

}  // namespace clr_model_test

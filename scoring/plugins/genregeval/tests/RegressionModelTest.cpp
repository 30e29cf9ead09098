// The regression model base through a minimal concrete model: names and indexes, Setup's
// resolution of predictors, FinishSetup, record positions and both ways of reading a record
// (with the later, shorter record), validation under the missing-value policies, the missing
// prediction, the design value of a parameter, the variables of a role and the display text.
#include "TestRegressionModel.h"

#include "genregeval/GenRegStatus.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace regression_model_test {

using namespace AkVelmoraScore_820;

// The number that stands for a missing value. The tests also fill the numeric parameter matrix
// with it, where it means that a parameter has no cell for that predictor.
constexpr double kSysmis = NumericValue::gSysmisValue;
// The error code expected wherever a record is refused, whether for a missing value, an unknown
// category or a null record.
constexpr long kInvalid = GenRegStatus::kInvalidRecord;

// Statistics are attached when a replacement or a mean is given. Covariate("x1") therefore has
// none at all, while Covariate("x2", kSysmis, 4.0) has a mean but no replacement, which lets a
// test tell the two substitutes apart.
DictVar* Covariate(const std::string& name, double replacement = kSysmis, double mean = kSysmis) {
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    if (replacement != kSysmis || mean != kSysmis) {
        auto* stats = new VarStats(0.0, 10.0, mean, 1.0);
        if (replacement != kSysmis) {
            const NumericValue value(replacement);
            stats->SetMissingReplacement(&value);
        }
        var->SetVarStats(stats);
    }
    return var;
}

// A string factor with categories a, b, c (codes 0, 1, 2).
DictVar* StringFactor(const std::string& name) {
    auto* var = new DictVar(name, ScoreDictVar::STRING_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    auto* encoder = new ScoreCatStringEncoder(3);
    // The order of this list fixes the codes that later tests rely on: b must be 1 and c must be
    // 2. Each category is given both to the encoder and to the variable's own list of values.
    for (const char* text : {"a", "b", "c"}) {
        encoder->Encode(text);
        var->AddScoreValueLabel(new StringValue(text), text);
    }
    var->SetEncoder(encoder);
    return var;
}

// A numeric factor with categories 1 and 2.
DictVar* NumericFactor(const std::string& name) {
    // There is no encoder here, so the category's number is itself the predictor value: g = 1 is
    // read as 1.0, not as a code counted from 0.
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    var->AddScoreValueLabel(new NumericValue(1.0), "one");
    var->AddScoreValueLabel(new NumericValue(2.0), "two");
    return var;
}

// Data fields y (target), f (string factor), x1 (covariate), x2 (covariate replaced by 5 when
// missing, mean 4), g (numeric factor); derived field d. Predictors in the order f, x1, x2, g
// unless given.
std::unique_ptr<TestRegressionModel> MakeModel(const std::vector<std::string>& predictors = {"f", "x1", "x2", "g"},
                                               bool x2Replacement = true) {
    // Stops short of Setup, so that a test can still add parameters and categories, name an
    // offset, or change the policy. Those choices have to be in place before Setup or FinishSetup
    // uses them.
    auto model = std::make_unique<TestRegressionModel>();
    auto* data = new BaseDictionary();
    data->AddVar("y", new DictVar("y", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("f", StringFactor("f"));
    data->AddVar("x1", Covariate("x1"));
    // Without the replacement x2 still keeps its mean of 4, so a result built on 4 shows that the
    // mean was used and one built on 5 that the replacement was.
    data->AddVar("x2", x2Replacement ? Covariate("x2", 5.0, 4.0) : Covariate("x2", kSysmis, 4.0));
    data->AddVar("g", NumericFactor("g"));
    model->SetScoreDictionary(data);
    auto* derived = new TransformationDictionary();
    // d starts with no expression. A test that needs computed values must add one before Setup.
    derived->AddVar("d", new TransformVar("d", ScoreDictVar::kNUMERIC_VAR));
    derived->AddDerievedVarName("d");
    model->SetTransformationScoreDictionary(derived);
    EXPECT_TRUE(model->SetTargetVar("y"));
    for (const std::string& name : predictors) {
        // A name found in neither dictionary is accepted at this point too; such a name makes
        // Setup fail later.
        EXPECT_TRUE(model->AddPredictor(name));
        // Any name other than f and g becomes a covariate, and that includes the derived field d.
        const int role = (name == "f" || name == "g") ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate;
        model->SetVarRole(name, role);  // refused for a name in neither dictionary
    }
    return model;
}

// A record with the named numeric values (sysmis for "missing") and string values, in order.
struct Slot {
    std::string name;
    std::string text;  // a string value when numeric is false
    double number = 0.0;
    // Selects which of the two values is used; the other one is ignored when the record is built.
    bool numeric = true;
};

Slot Num(const std::string& name, double x) { return Slot{name, "", x, true}; }
Slot Str(const std::string& name, const std::string& text) { return Slot{name, text, 0.0, false}; }

// The order of the slots is the order of the record's positions, which the tests on cached
// positions depend on. A slot holding kSysmis is a value that is present but missing; leaving the
// slot out makes the field absent.
std::unique_ptr<CaseRecord> Record(const std::vector<Slot>& slots) {
    auto record = std::make_unique<CaseRecord>();
    for (const Slot& s : slots) {
        // The casts give both branches the common base pointer type, since the conditional
        // operator cannot join two different derived pointer types by itself.
        record->Add(s.name, s.numeric ? static_cast<ScoreValue*>(new NumericValue(s.number))
                                      : static_cast<ScoreValue*>(new StringValue(s.text)));
    }
    return record;
}

// The parameter table and both matrices are null until they are created, so code that runs before
// Setup must not use them unchecked.
TEST(RegressionModel, ConstructionSetsPolicyZeroAndEmptyState) {
    TestRegressionModel model;
    EXPECT_EQ(model.GetMissingValuePolicy(), 0);
    EXPECT_EQ(model.GetTargetVar(), nullptr);
    EXPECT_EQ(model.GetDF(), 0.0);
    EXPECT_FALSE(model.GetPredictionOnly());
    EXPECT_TRUE(model.GetScoreCaseValidationCheck());
    EXPECT_FALSE(model.GetAllowMissingFactors());
    EXPECT_FALSE(model.NeedDerivedPredictor());
    EXPECT_EQ(model.GetParamTable(), nullptr);
    EXPECT_EQ(model.GetPPCMatrix(), nullptr);
    EXPECT_EQ(model.GetPCovMatrix(), nullptr);
    EXPECT_FALSE(model.SetTargetVar("y"));  // no data dictionary
}

// An index is the order of arrival and never changes: b is added first and keeps 0 even after its
// second, refused addition. The vectors are sorted by name but still carry those indexes.
TEST(RegressionModel, NamesGetIndexesInOrderAddedAndVectorsInByteOrder) {
    TestRegressionModel model;
    EXPECT_TRUE(model.AddPredictor("b"));
    EXPECT_TRUE(model.AddPredictor("a"));
    EXPECT_FALSE(model.AddPredictor("b"));
    EXPECT_EQ(model.GetPredictorIndex("b"), 0);
    EXPECT_EQ(model.GetPredictorIndex("a"), 1);
    EXPECT_EQ(model.GetPredictorIndex("c"), -1);
    const RegressionModel::NameIndexVector expected{{"a", 1}, {"b", 0}};
    EXPECT_EQ(model.GetPredictorVector(), expected);

    EXPECT_TRUE(model.AddParameter("p9", "Intercept"));
    EXPECT_TRUE(model.AddParameter("p10", "[f=a]"));
    // The label of a refused duplicate is dropped as well, so the labels stay in step with the
    // parameter indexes.
    EXPECT_FALSE(model.AddParameter("p9", "again"));
    EXPECT_EQ(model.GetParameterIndex("p10"), 1);
    EXPECT_EQ(model.GetParamLabels(), (std::vector<std::string>{"Intercept", "[f=a]"}));
    // Byte order compares characters, not numbers: '1' sorts before '9', so p10 comes ahead of p9
    // although its index is higher.
    EXPECT_EQ(model.GetParameterVector(), (RegressionModel::NameIndexVector{{"p10", 1}, {"p9", 0}}));

    model.AddCategory("z");
    model.AddCategory("m");
    EXPECT_EQ(model.GetCategoryVector(), (RegressionModel::NameIndexVector{{"m", 1}, {"z", 0}}));
}

TEST(RegressionModel, TargetRoleMovesWithTheTarget) {
    auto model = MakeModel();
    EXPECT_EQ(model->GetTargetVar()->GetName(), "y");
    EXPECT_EQ(model->GetVarRole("y"), ScoreModel::kRoleTarget);
    // A failed lookup must leave the earlier target in place, not clear it.
    EXPECT_FALSE(model->SetTargetVar("nope"));
    EXPECT_EQ(model->GetTargetVar()->GetName(), "y");
    EXPECT_TRUE(model->SetTargetVar("x1"));
    // The old target gives up its role when the new one takes it, so two variables never hold the
    // target role after a change.
    EXPECT_EQ(model->GetVarRole("y"), ScoreModel::kRoleNone);
    EXPECT_EQ(model->GetVarRole("x1"), ScoreModel::kRoleTarget);
    // The cast names the overload that takes a variable. A null variable is refused and x1 stays
    // the target.
    EXPECT_FALSE(model->SetTargetVar(static_cast<const ScoreDictVar*>(nullptr)));
    EXPECT_EQ(model->GetTargetVar()->GetName(), "x1");
}

// Covers where Setup looks for each name, what it appends, and the tables it creates. The
// predictors are given in an order unlike that of the dictionaries to show that the order of
// addition wins.
TEST(RegressionModel, SetupResolvesInTheDataThenTheTransformationDictionary) {
    auto model = MakeModel({"x1", "d", "f"});
    // The offset is not added as a predictor. Setup appends it behind the predictors, which is why
    // x2 turns up at position 3 below.
    model->fOffsetName = "x2";
    ASSERT_TRUE(model->SetVarRole("x2", RegressionModel::kRoleOffset));
    model->AddParameter("p0", "");
    ASSERT_TRUE(model->Setup());
    const auto& vars = model->GetPredictorVars();
    ASSERT_EQ(vars.size(), 4u);  // three predictors and the offset
    EXPECT_EQ(vars[0]->GetName(), "x1");
    EXPECT_FALSE(vars[0]->IsDerivedVariable());
    EXPECT_EQ(vars[1]->GetName(), "d");
    EXPECT_TRUE(vars[1]->IsDerivedVariable());
    EXPECT_EQ(vars[2]->GetName(), "f");
    EXPECT_EQ(vars[3]->GetName(), "x2");
    EXPECT_EQ(model->GetPredictorRoles(),
              (std::vector<int>{ScoreModel::kRoleCovariate, ScoreModel::kRoleCovariate, ScoreModel::kRoleFactor,
                                RegressionModel::kRoleOffset}));
    ASSERT_NE(model->GetParamTable(), nullptr);
    ASSERT_NE(model->GetPPCMatrix(), nullptr);
    // Four variables but three columns: code that walks the matrix must not take its width from
    // the list of predictor variables.
    EXPECT_EQ(model->GetPPCMatrix()->GetNumOfColumns(), 3);  // the offset has no column
    // No category was added, yet the table has one row, so a model without named categories still
    // has a place for its betas.
    EXPECT_EQ(model->GetParamTable()->GetNumOfRows(), 1);

    // AddPredictor took the unknown name without complaint; the failure comes from Setup, which
    // cannot resolve it.
    auto missing = MakeModel({"x1", "nowhere"});
    EXPECT_FALSE(missing->Setup());
    // A data field shadows a derived field of the same name.
    auto shadow = MakeModel({"x1"});
    shadow->GetTransformationDictionary()->AddVar("x1", new TransformVar("x1", ScoreDictVar::kNUMERIC_VAR));
    ASSERT_TRUE(shadow->Setup());
    EXPECT_FALSE(shadow->GetPredictorVars()[0]->IsDerivedVariable());
}

// Parameters over predictors f (0), x1 (1), x2 (2), g (3): p0 intercept, p1 x1, p2 [f=b],
// p3 x1^2 * [g=2]; betas in two category rows.
std::unique_ptr<TestRegressionModel> MakeFinishedModel(bool x2Replacement = true) {
    // The order of steps matters. Parameters and categories come before Setup, which sizes the
    // tables by them; the cells are filled after Setup, because the table does not exist earlier;
    // and FinishSetup comes last, because it derives its vectors from those cells.
    auto model = MakeModel({"f", "x1", "x2", "g"}, x2Replacement);
    model->fvCategories = {"r0", "r1"};
    for (const char* p : {"p0", "p1", "p2", "p3", "p4"}) model->AddParameter(p, "");
    EXPECT_TRUE(model->Setup());
    ParamTable* table = model->GetParamTable();
    // The fifth parameter, p4, belongs to x2 and has beta 0 in the first row, so x2 adds nothing
    // to the predictions made from that row. In the second row its beta is 7.
    const double row0[] = {1.0, 2.0, 3.0, 0.5, 0.0};
    const double row1[] = {-1.0, 0.0, 4.0, 0.25, 7.0};
    for (int j = 0; j < 5; ++j) {
        const std::string p = "p" + std::to_string(j);
        // The second argument is the degrees of freedom, shown as df in the display text.
        table->SetCell("r0", p, ParamTableCell(row0[j], 1));
        table->SetCell("r1", p, ParamTableCell(row1[j], 1));
    }
    auto& numeric = model->GetNumericPPMatrix();
    // Five parameters by four predictors. For a covariate a cell holds the exponent, for a factor
    // the category: the code for the string factor f, the number itself for g.
    numeric.assign(5, std::vector<double>(4, kSysmis));
    numeric[1][1] = 1.0;  // x1
    numeric[2][0] = 1.0;  // f = b (code 1)
    numeric[3][1] = 2.0;  // x1^2
    numeric[3][3] = 2.0;  // g = 2
    numeric[4][2] = 1.0;  // x2
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

// Checks each vector that FinishSetup derives from the filled tables, so a change to one
// derivation shows up here before it reaches the scoring tests.
TEST(RegressionModel, FinishSetupDerivesBetasActivePredictorsAndSubstitutes) {
    auto model = MakeFinishedModel();
    EXPECT_EQ(model->GetParamCount(), 5);
    EXPECT_EQ(model->GetPredictorCount(), 4);
    // The plain betas are the row of the first category, r0; the rows of both categories are held
    // separately below.
    EXPECT_EQ(model->GetBetas(), (std::vector<double>{1.0, 2.0, 3.0, 0.5, 0.0}));
    EXPECT_EQ(model->GetCategoryBetas(),
              (std::vector<std::vector<double>>{{1.0, 2.0, 3.0, 0.5, 0.0}, {-1.0, 0.0, 4.0, 0.25, 7.0}}));
    // For each parameter, the columns whose cell is not system-missing. p3 has cells for x1 and g
    // and gives {1, 3}; the intercept has no cells and gives an empty list.
    EXPECT_EQ(model->GetActivePredictors(), (std::vector<std::vector<int>>{{}, {1}, {0}, {1, 3}, {2}}));
    // Only x2 has a replacement; factors get none unless missing factors are allowed.
    EXPECT_EQ(model->GetSubstitutes(), (std::vector<double>{kSysmis, kSysmis, 5.0, kSysmis}));
    EXPECT_EQ(model->GetMissingValuePolicy(), 0);
}

// Policy 0 means replacing missing values, so it has a meaning only where at least one predictor
// has something to put in their place. Each block below takes one way of having or lacking that.
TEST(RegressionModel, FinishSetupSwitchesPolicyZeroToOneWithoutSubstitutes) {
    auto none = MakeFinishedModel(false);
    EXPECT_EQ(none->GetMissingValuePolicy(), 1);
    // When there is nothing to substitute the vector is emptied, not filled with missing marks, so
    // its length cannot be assumed to equal the number of predictors.
    EXPECT_TRUE(none->GetSubstitutes().empty());

    // A replacement that is itself system-missing is no substitute.
    auto sysmis = MakeModel({"f", "x1", "x2"}, false);
    auto* stats = new VarStats(0.0, 10.0, 4.0, 1.0);
    const NumericValue missing(kSysmis);
    stats->SetMissingReplacement(&missing);
    // Takes the place of the statistics set by MakeModel. The mean of 4 is still there, which
    // shows that a mean alone does not keep policy 0.
    sysmis->GetDictionary()->GetVar("x2")->SetVarStats(stats);
    sysmis->AddParameter("p0", "");
    ASSERT_TRUE(sysmis->Setup());
    sysmis->FinishSetup();
    EXPECT_EQ(sysmis->GetMissingValuePolicy(), 1);

    // Allowed missing factors are substitutes (code -1) and keep policy 0.
    auto factors = MakeModel({"f", "x1"}, false);
    // Has to be set before FinishSetup, which decides then and there about the substitutes and the
    // policy.
    factors->SetAllowMissingFactors(true);
    factors->AddParameter("p0", "");
    ASSERT_TRUE(factors->Setup());
    factors->FinishSetup();
    EXPECT_EQ(factors->GetMissingValuePolicy(), 0);
    // One usable substitute is enough to keep the whole vector: f gets -1, while x1, which has
    // none, keeps its place with a missing mark.
    EXPECT_EQ(factors->GetSubstitutes(), (std::vector<double>{-1.0, kSysmis}));

    // No predictors at all: policy 1. Another policy is left alone.
    auto empty = MakeModel({});
    empty->AddParameter("p0", "");
    ASSERT_TRUE(empty->Setup());
    empty->FinishSetup();
    EXPECT_EQ(empty->GetMissingValuePolicy(), 1);
    auto two = MakeModel({"x1"});
    two->SetMissingValuePolicy(2);
    ASSERT_TRUE(two->Setup());
    two->FinishSetup();
    EXPECT_EQ(two->GetMissingValuePolicy(), 2);
    // x2 is not a predictor here and the policy is 2, so no substitutes are gathered.
    EXPECT_TRUE(two->GetSubstitutes().empty());
}

// Positions are found with the first record and kept for the later ones. The second record differs
// in length and order to show what is taken from the cache and what is looked up again.
TEST(RegressionModel, RecordPositionsAreCachedOnceAndCheckedAgainstLaterRecords) {
    auto model = MakeFinishedModel();
    // The extra field pushes x2 and g one place back, so that record positions 3 and 4 differ from
    // predictor indexes 2 and 3 and a mix-up of the two would be noticed.
    auto first = Record({Str("f", "b"), Num("x1", 2.0), Num("pad", 0.0), Num("x2", 3.0), Num("g", 2.0)});
    ScoreResult* result = nullptr;
    AkScore::AkStatus status = model->GetScore(first.get(), result, false);
    ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
    EXPECT_TRUE(model->IndexesReady());
    EXPECT_EQ(model->GetRecordIndex(), (std::vector<int>{0, 1, 3, 4}));
    // The position is also stored on the dictionary variable itself. The target y does not occur
    // in the record and keeps -1.
    EXPECT_EQ(model->GetDictionary()->GetVar("x2")->GetValueIndex(), 3);
    EXPECT_EQ(model->GetDictionary()->GetVar("y")->GetValueIndex(), -1);
    // eta = 1 + 2*2 + 3*[f=b] + 0.5*2^2*[g=2] + 0 = 10
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 10.0);

    // A later, shorter record: g's cached position 4 is past its end, so g is looked up by name
    // (position 3 holds x2 here too).
    auto shorter = Record({Str("f", "a"), Num("x1", 1.0), Num("g", 1.0), Num("x2", 6.0)});
    status = model->GetScore(shorter.get(), result, false);
    ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
    EXPECT_EQ(model->GetRecordIndex(), (std::vector<int>{0, 1, 3, 4}));  // not recomputed
    // Read as f = a (code 0), x1 = 1, x2 = 6 and g = 1. The value of g comes from position 2,
    // found by name.
    EXPECT_EQ(model->fvPredictorValues, (std::vector<double>{0.0, 1.0, 6.0, 1.0}));
    // The intercept 1 plus 2 * x1 = 2. The terms for [f=b] and [g=2] drop out because neither
    // category matches, and x2 has beta 0.
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1.0 + 2.0);
    delete result;
}

// A derived predictor can be read from the scored record or from a separate derived record, and
// the two have different positions. The flag tells which one the record index and the derived
// index must describe.
TEST(RegressionModel, DerivedPredictorsTakeTheirPositionFromTheSourceInUse) {
    for (bool derivedGiven : {false, true}) {
        SCOPED_TRACE(derivedGiven);
        auto model = MakeModel({"x1", "d"});
        model->SetNeedDerivedPredictor(true);
        model->AddParameter("p0", "");
        ASSERT_TRUE(model->Setup());
        model->FinishSetup();  // prepares the derived record: d's slot is 0
        auto record = Record({Num("pad", 0.0), Num("x1", 1.0), Num("d", 2.0)});
        model->SetUpDictVarIndex(record.get(), derivedGiven);
        // x1 sits at 1 behind the extra field in both runs. d is found at 2 when the record
        // supplies it, and is marked -1 when it must come from elsewhere, even though the record
        // happens to hold a field of that name.
        EXPECT_EQ(model->GetRecordIndex(), (std::vector<int>{1, derivedGiven ? 2 : -1}));
        // The derived index of d is its slot 0 in the derived record, or its position 2 in the
        // scored record. x1 is not derived and stays -1 in both runs.
        EXPECT_EQ(model->GetDerivedIndex(), (std::vector<int>{-1, derivedGiven ? 2 : 0}));
    }
}

// d = 2 * x1 + 1, read from the derived record, by evaluation, or from the record itself when
// the record holds the derived values.
TEST(RegressionModel, DerivedPredictorsComeFromTheDerivedSource) {
    using Source = TestRegressionModel::DerivedSource;
    // The values first and second are those expected for d in the two records. Computed and given
    // values are kept far apart, 7 against 20, so the source that was read can be told from the
    // result.
    struct Case { const char* name; Source source; bool derivedGiven; double first, second; };
    const Case cases[] = {
        {"derived record", Source::kDerivedRecord, false, 7.0, 11.0},
        {"evaluated", Source::kEvaluate, false, 7.0, 11.0},
        {"given in the record", Source::kDerivedRecord, true, 20.0, 30.0},
        {"given, evaluation not used", Source::kEvaluate, true, 20.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel({"x1", "d"});
        auto* d = dynamic_cast<TransformVar*>(model->GetTransformationDictionary()->GetVar("d"));
        ASSERT_NE(d, nullptr);
        d->AddFieldNameAndTransExpression("x1", TransformationDictionary::TE_NORM_CONTINUOUS);
        // Two far-apart points define the line: the slope is 4e9 / 2e9 = 2 and the value at 0 is
        // 1, so x1 = 3 gives 7 and x1 = 5 gives 11.
        d->AddLinearNorm(-1e9, -2e9 + 1);
        d->AddLinearNorm(1e9, 2e9 + 1);
        d->AddNormInfo(2, 1);
        model->SetNeedDerivedPredictor(true);
        model->AddParameter("p0", "");
        ASSERT_TRUE(model->Setup());
        model->FinishSetup();
        auto first = Record({Num("x1", 3.0), Num("d", 20.0)});
        auto second = Record({Num("x1", 5.0), Num("d", 30.0)});
        // The reading methods are called directly here, without GetScore, so the test sets up the
        // positions itself for the source under test.
        model->SetUpDictVarIndex(first.get(), c.derivedGiven);
        bool predictionMissing = false;
        ASSERT_TRUE(model->ReadPredictorsCached(first.get(), c.derivedGiven, c.source, true, predictionMissing).IsOK());
        EXPECT_EQ(model->fvPredictorValues, (std::vector<double>{3.0, c.first}));
        // The second record is read with the positions of the first. Expecting 11 here shows that
        // d is computed again for each record and not kept from the one before.
        ASSERT_TRUE(model->ReadPredictorsCached(second.get(), c.derivedGiven, c.source, true, predictionMissing).IsOK());
        EXPECT_EQ(model->fvPredictorValues, (std::vector<double>{5.0, c.second}));
        // The variable-index pattern reads the same sources.
        ASSERT_TRUE(model->ReadPredictorsByVarIndex(second.get(), c.derivedGiven,
                                                    TestRegressionModel::SubstituteSource::kReplacementOnly,
                                                    predictionMissing).IsOK());
        // This way of reading keeps pointers to value objects and leaves them in the held values,
        // not in fvPredictorValues.
        EXPECT_EQ(model->GetHeldValues()[1]->GetDouble(), c.second);
    }
}

// The policy table: predictors f, x1, x2, g; x1 (position 1) is missing in the failing record.
TEST(RegressionModel, ValidationFollowsTheMissingValuePolicy) {
    // Each row is scored three times: into a new result, into a reused result of the model's own
    // type, and into a reused result of another type. The outcome for the result object depends on
    // the policy and on which of the three it is.
    struct Case {
        const char* name;
        int policy;            // set before FinishSetup; -1 keeps the default 0
        bool x2Replacement;
        bool validation;
        bool missingX2;        // x2 missing instead of x1
        long code;             // 0 for OK
        int policyAfter;
        double prediction;     // of a new result; kNone for no prediction
        double reusedPrediction;
    };
    // A mark inside the table for "no prediction object". It must differ from the system-missing
    // number, which is a prediction that exists and holds a missing value.
    const double kNone = 1e300;
    const double none = kNone;
    // NaN does not compare equal to itself, so a plain comparison would fail the row with
    // validation off even when the outcome is the expected one.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    // The last column of the row with validation off is not used; that row compares the reused
    // result with its ordinary prediction. Under policy 2 a new result has no prediction and a
    // reused one keeps its 42.
    const Case cases[] = {
        // x2 missing is replaced by 5: eta = 1 + 2*2 + 3 + 0.5*4*1 = 10.
        {"policy 0, replaced", -1, true, true, true, 0, 0, 10.0, 10.0},
        {"policy 0, no substitute for x1", -1, true, true, false, kInvalid, 0, kSysmis, kSysmis},
        {"policy 0 without replacements becomes 1", -1, false, true, true, kInvalid, 1, kSysmis, kSysmis},
        {"policy 1", 1, true, true, false, kInvalid, 1, kSysmis, kSysmis},
        {"policy 2 leaves the prediction", 2, true, true, false, kInvalid, 2, none, 42.0},
        // x1 enters as the system-missing number itself: 2*S is -inf and S^2 +inf, so the sum
        // is not a number.
        {"validation off", 1, true, false, false, 0, 1, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel({"f", "x1", "x2", "g"}, c.x2Replacement);
        // Must come before FinishSetup, which may turn policy 0 into 1 but leaves a policy of 1 or
        // 2 as it is.
        if (c.policy >= 0) model->SetMissingValuePolicy(c.policy);
        model->SetScoreCaseValidationCheck(c.validation);
        model->fvCategories = {"r0"};
        for (const char* p : {"p0", "p1", "p2", "p3"}) model->AddParameter(p, "");
        ASSERT_TRUE(model->Setup());
        const double betas[] = {1.0, 2.0, 3.0, 0.5};
        for (int j = 0; j < 4; ++j) model->GetParamTable()->SetCell("r0", "p" + std::to_string(j), ParamTableCell(betas[j], 1));
        auto& numeric = model->GetNumericPPMatrix();
        numeric.assign(4, std::vector<double>(4, kSysmis));
        numeric[1][1] = 1.0;
        numeric[2][0] = 1.0;
        numeric[3][1] = 2.0;
        numeric[3][3] = 2.0;
        model->FinishSetup();
        EXPECT_EQ(model->GetMissingValuePolicy(), c.policyAfter);

        // One covariate is missing in either record and the other values are valid, so a refusal
        // can be traced to a single predictor.
        auto record = c.missingX2 ? Record({Str("f", "b"), Num("x1", 2.0), Num("x2", kSysmis), Num("g", 2.0)})
                                  : Record({Str("f", "b"), Num("x1", kSysmis), Num("x2", 1.0), Num("g", 2.0)});
        // A new result, a reused result of the model's type and a reused result of another type.
        ScoreResult* fresh = nullptr;
        AkScore::AkStatus status = model->GetScore(record.get(), fresh, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        if (!status.IsOK()) {
            // The status carries the index of the predictor that failed, 2 for x2 and 1 for x1,
            // not its position in the record.
            EXPECT_EQ(status.GetDiscreteDatum(0), c.missingX2 ? 2 : 1);
        }
        // A result is handed back even when the record is refused, so a caller has to release it
        // in that case too.
        ASSERT_NE(fresh, nullptr);
        if (c.prediction == kNone) {
            EXPECT_EQ(fresh->GetPrediction(), nullptr);
        } else {
            ASSERT_NE(fresh->GetPrediction(), nullptr);
            EXPECT_TRUE(same(fresh->GetPrediction()->GetDouble(), c.prediction));
        }
        if (!c.validation) {
            // With validation off the missing number goes into the calculation unchanged, although
            // x1 was never valid.
            EXPECT_EQ(model->fvPredictorValues[1], kSysmis);
        }
        delete fresh;

        ScoreResult* reused = new TestRegResult();
        reused->SetPrediction(new NumericValue(42.0));
        // Kept to compare addresses later: on a refused record the caller's value object must
        // still be the one in the result, with at most its content changed.
        const ScoreValue* held = reused->GetPrediction();
        status = model->GetScore(record.get(), reused, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        if (!c.validation) {
            EXPECT_TRUE(same(reused->GetPrediction()->GetDouble(), c.prediction));
        } else {
            // Under policy 1 the 42 is overwritten by the missing number; under policy 2 it stays
            // 42.
            EXPECT_EQ(reused->GetPrediction()->GetDouble(), c.reusedPrediction);
            if (!status.IsOK()) {
                EXPECT_EQ(reused->GetPrediction(), held);
            }  // the same value object
        }
        delete reused;

        // A result of another type cannot be filled in place. The type seen afterwards is the
        // model's own, and the prediction is what a new result would hold: the 42 does not carry
        // over, not even under policy 2.
        ScoreResult* other = new TestRegResult(ScoreResult::RT_MLR);
        other->SetPrediction(new NumericValue(42.0));
        status = model->GetScore(record.get(), other, false);
        EXPECT_EQ(other->GetScoreResultType(), ScoreResult::RT_LR);
        if (c.prediction == kNone) {
            EXPECT_EQ(other->GetPrediction(), nullptr);
        } else {
            EXPECT_TRUE(same(other->GetPrediction()->GetDouble(), c.prediction));
        }
        // The pointer may refer to a different object than the one created above, so it is the
        // pointer after the call that gets deleted.
        delete other;
    }
}

// Unlike a record with missing values, a null record does not touch the prediction, although the
// model runs under policy 0 and both cases share one error code.
TEST(RegressionModel, NullRecordFailsAndLeavesTheResultAlone) {
    auto model = MakeFinishedModel();
    ScoreResult* result = new TestRegResult();
    result->SetPrediction(new NumericValue(4.0));
    const ScoreValue* held = result->GetPrediction();
    const AkScore::AkStatus status = model->GetScore(nullptr, result, false);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), kInvalid);
    EXPECT_EQ(result->GetPrediction(), held);
    EXPECT_EQ(held->GetDouble(), 4.0);
    // A null record must not count as the first one. If it did, later records would be read with
    // positions that were never found.
    EXPECT_FALSE(model->IndexesReady());
    delete result;
}

TEST(RegressionModel, CachedReadingRefusesAbsentUnknownAndInvalidValues) {
    // The last member is the index of the predictor expected to fail, or -1 for a record that must
    // be accepted.
    struct Case { const char* name; std::vector<Slot> slots; int failing; };
    const std::vector<Case> cases = {
        {"unknown category", {Str("f", "zz"), Num("x1", 1.0), Num("x2", 1.0), Num("g", 1.0)}, 0},
        {"absent factor", {Num("x1", 1.0), Num("x2", 1.0), Num("g", 1.0)}, 0},
        {"numeric factor value not a category", {Str("f", "a"), Num("x1", 1.0), Num("x2", 1.0), Num("g", 3.0)}, 3},
        {"all valid", {Str("f", "c"), Num("x1", 1.0), Num("x2", 1.0), Num("g", 1.0)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without replacements the policy becomes 1 and there are no substitutes, so nothing can
        // hide a bad value.
        auto model = MakeFinishedModel(false);  // policy 1
        auto record = Record(c.slots);
        bool predictionMissing = false;
        const AkScore::AkStatus status = model->ReadPredictorsCached(
            record.get(), false, TestRegressionModel::DerivedSource::kDerivedRecord, true, predictionMissing);
        if (c.failing < 0) {
            EXPECT_TRUE(status.IsOK());
            EXPECT_FALSE(predictionMissing);
            EXPECT_EQ(model->fvPredictorValues[0], 2.0);  // "c" has code 2
        } else {
            EXPECT_EQ(status.GetErrorCode(), kInvalid);
            // The absent factor reports 0 and the unlisted number 3 for g reports index 3; an
            // absent value and an unknown category are refused in the same way.
            EXPECT_EQ(status.GetDiscreteDatum(0), c.failing);
            EXPECT_TRUE(predictionMissing);
        }
    }
}

// The allowance gives a missing factor the code -1. No category has that code, so the factor's
// terms drop out while the record is still scored.
TEST(RegressionModel, AllowedMissingFactorMatchesNoCategory) {
    auto model = MakeModel({"f", "x1"}, false);
    model->SetAllowMissingFactors(true);
    for (const char* p : {"p0", "p1", "p2"}) model->AddParameter(p, "");
    ASSERT_TRUE(model->Setup());
    // No categories were added, so the cells go into the single row that Setup provides, addressed
    // by the name placeholder. Each beta is 1, which makes the prediction the plain sum of the
    // design values.
    for (int j = 0; j < 3; ++j) model->GetParamTable()->SetCell("placeholder", "p" + std::to_string(j), ParamTableCell(1.0, 1));
    auto& numeric = model->GetNumericPPMatrix();
    numeric.assign(3, std::vector<double>(2, kSysmis));
    // Code 0 is a real category, which is why the missing factor must be given -1 and not 0; with
    // 0 the record would count as f = a.
    numeric[1][0] = 0.0;  // f = a
    numeric[2][1] = 1.0;  // x1
    model->FinishSetup();
    // The record leaves f out altogether, so an absent factor is covered by the allowance as well
    // as one that is present but missing.
    auto record = Record({Num("x1", 3.0)});
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
    ASSERT_TRUE(status.IsOK());
    EXPECT_EQ(model->fvPredictorValues[0], -1.0);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1.0 + 3.0);  // [f=a] contributes nothing
    delete result;
}

// Runs both substitute sources against a usable replacement, no replacement, and a replacement
// that is itself missing. The mean is used by just one of the sources, and only after the
// replacement has been ruled out.
TEST(RegressionModel, VariableIndexReadingSubstitutesWithoutChangingTheRecord) {
    struct Case {
        TestRegressionModel::SubstituteSource source;
        bool replacement;
        double expected;
        bool ok;
        bool sysmisReplacement = false;  // x2's replacement is itself system-missing
    };
    using Source = TestRegressionModel::SubstituteSource;
    const Case cases[] = {
        {Source::kReplacementOrMean, true, 5.0, true},
        {Source::kReplacementOnly, true, 5.0, true},
        {Source::kReplacementOrMean, false, 4.0, true},  // the mean
        {Source::kReplacementOnly, false, 0.0, false},
        // A system-missing replacement stands in for nothing: the mean, or a failed record.
        {Source::kReplacementOrMean, false, 4.0, true, true},
        {Source::kReplacementOnly, false, 0.0, false, true},
    };
    for (const Case& c : cases) {
        auto model = MakeModel({"x1", "x2"}, c.replacement);
        if (c.sysmisReplacement) {
            auto* stats = new VarStats(0.0, 10.0, 4.0, 1.0);
            const NumericValue missing(kSysmis);
            stats->SetMissingReplacement(&missing);
            // Replaces the statistics from MakeModel but keeps the mean of 4, so the outcome
            // should match the rows without a replacement.
            model->GetDictionary()->GetVar("x2")->SetVarStats(stats);
        }
        model->AddParameter("p0", "");
        ASSERT_TRUE(model->Setup());
        model->FinishSetup();
        // Must follow FinishSetup, which has turned policy 0 into 1 in the rows where x2 has no
        // usable replacement.
        model->SetMissingValuePolicy(0);  // the variable-index models apply their own sources
        auto record = Record({Num("x1", 1.5), Num("x2", kSysmis)});
        model->SetUpDictVarIndex(record.get(), false);
        bool predictionMissing = false;
        const AkScore::AkStatus status = model->ReadPredictorsByVarIndex(record.get(), false, c.source, predictionMissing);
        EXPECT_EQ(status.IsOK(), c.ok);
        EXPECT_EQ(predictionMissing, !c.ok);
        const auto& held = model->GetHeldValues();
        ASSERT_EQ(held.size(), 2u);
        // A valid value is held as a pointer to the record's own object, not as a copy, so the
        // record has to outlive any use of the held values.
        EXPECT_EQ(held[0], record->Get("x1"));
        if (c.ok) {
            // A substitute is a different object from the one in the record, so replacing x2 for
            // one model does not show up for other readers of the same record.
            EXPECT_NE(held[1], record->Get("x2"));
            EXPECT_EQ(held[1]->GetDouble(), c.expected);
        }
        EXPECT_EQ(record->Get("x2")->GetDouble(), kSysmis);
        if (!c.ok) {
            EXPECT_EQ(status.GetErrorCode(), kInvalid);
        }
    }
}

// The first record puts x1 and x2 at positions 2 and 3, both past the end of the two-field record
// that follows, so each has to be found by name.
TEST(RegressionModel, VariableIndexReadingFallsBackToNamesForAShorterRecord) {
    auto model = MakeModel({"x1", "x2"});
    model->AddParameter("p0", "");
    ASSERT_TRUE(model->Setup());
    model->FinishSetup();
    auto first = Record({Num("pad", 0.0), Num("pad2", 0.0), Num("x1", 1.0), Num("x2", 2.0)});
    model->SetUpDictVarIndex(first.get(), false);
    // The order is reversed on purpose: reading by predictor index would give 7 for x1, while
    // reading by name gives 8.
    auto shorter = Record({Num("x2", 7.0), Num("x1", 8.0)});
    bool predictionMissing = false;
    ASSERT_TRUE(model->ReadPredictorsByVarIndex(shorter.get(), false, TestRegressionModel::SubstituteSource::kReplacementOnly,
                                                predictionMissing).IsOK());
    EXPECT_EQ(model->GetHeldValues()[0]->GetDouble(), 8.0);
    EXPECT_EQ(model->GetHeldValues()[1]->GetDouble(), 7.0);
}

// The first flag says whether the result was newly created, the second whether the prediction is
// text. The second counts for a new result; for a reused one the type of the value already there
// decides.
TEST(RegressionModel, MissingPredictionIsNewOrWrittenIntoTheReusedValue) {
    TestRegResult fresh;
    TestRegressionModel::WriteMissingPrediction(&fresh, true, false);
    EXPECT_EQ(fresh.GetPrediction()->GetType(), ScoreValue::NUMERIC);
    EXPECT_TRUE(fresh.GetPrediction()->IsSystemMissingValue());

    TestRegResult freshText;
    freshText.SetPrediction(new StringValue("old"));
    TestRegressionModel::WriteMissingPrediction(&freshText, true, true);  // created: a new value
    EXPECT_EQ(freshText.GetPrediction()->GetType(), ScoreValue::STRING);
    EXPECT_EQ(freshText.GetPrediction()->GetString(), "");

    TestRegResult reusedNumber;
    reusedNumber.SetPrediction(new NumericValue(3.0));
    const ScoreValue* number = reusedNumber.GetPrediction();
    // The text flag is set, yet the number stays a number and the same object, now holding the
    // missing number.
    TestRegressionModel::WriteMissingPrediction(&reusedNumber, false, true);
    EXPECT_EQ(reusedNumber.GetPrediction(), number);
    EXPECT_EQ(number->GetDouble(), kSysmis);

    TestRegResult reusedText;
    reusedText.SetPrediction(new StringValue("b"));
    const ScoreValue* text = reusedText.GetPrediction();
    // A reused text value is marked with the word NULL, while a new one above gets an empty
    // string. Code that tests for a missing text prediction has to know both forms.
    TestRegressionModel::WriteMissingPrediction(&reusedText, false, false);
    EXPECT_EQ(reusedText.GetPrediction(), text);
    EXPECT_EQ(text->GetString(), "NULL");

    TestRegResult reusedEmpty;
    // A reused result with no prediction has nothing to write into, so it receives a new numeric
    // missing value.
    TestRegressionModel::WriteMissingPrediction(&reusedEmpty, false, false);
    EXPECT_TRUE(reusedEmpty.GetPrediction()->IsSystemMissingValue());
}

// One parameter over x1 (covariate, exponent e) and g (numeric factor, category 2).
TEST(RegressionModel, DesignValueOfNumericCells) {
    using Rule = TestRegressionModel::DesignRule;
    // The two last members are the design values under the two rules. They differ in one row,
    // where the rules compare a numeric category in different ways.
    struct Case {
        const char* name;
        double beta, exponent, x1, gCell, g;
        double generalLinear, multinomial;
    };
    // Roughly 2.000000000000008. The general linear rule takes it as category 2 and returns 3; the
    // multinomial rule compares exactly and returns 0.
    const double tiny = 2.0 * (1.0 + 4e-15);  // equal within IsEqual's tolerance, not exactly
    // A covariate of 0 gives 0 whatever the exponent, even for 0 and -1, where a power would give
    // 1 or infinity. For other covariate values an exponent of 0 or below leaves the term at 1, so
    // 7 with exponent -2 gives 1 and not 1/49.
    const Case cases[] = {
        {"beta 0", 0.0, 1.0, 3.0, 2.0, 2.0, 0.0, 0.0},
        {"plain covariate", 1.5, 1.0, 3.0, 2.0, 2.0, 3.0, 3.0},
        {"square", 1.0, 2.0, 3.0, 2.0, 2.0, 9.0, 9.0},
        {"exponent 2.5 is a power", 1.0, 2.5, 2.0, 2.0, 2.0, std::pow(2.0, 2.5), std::pow(2.0, 2.5)},
        {"exponent 0.5", 1.0, 0.5, 4.0, 2.0, 2.0, 2.0, 2.0},
        {"value 0, exponent 2", 1.0, 2.0, 0.0, 2.0, 2.0, 0.0, 0.0},
        {"value 0, exponent 0", 1.0, 0.0, 0.0, 2.0, 2.0, 0.0, 0.0},
        {"value 0, exponent -1", 1.0, -1.0, 0.0, 2.0, 2.0, 0.0, 0.0},
        {"exponent 0 leaves the term", 1.0, 0.0, 7.0, 2.0, 2.0, 1.0, 1.0},
        {"exponent -2 leaves the term", 1.0, -2.0, 7.0, 2.0, 2.0, 1.0, 1.0},
        {"value 1", 1.0, 3.5, 1.0, 2.0, 2.0, 1.0, 1.0},
        {"negative value", 1.0, 3.0, -2.0, 2.0, 2.0, -8.0, -8.0},
        {"other category", 1.0, 1.0, 3.0, 2.0, 1.0, 0.0, 0.0},
        {"nearly equal category", 1.0, 1.0, 3.0, 2.0, tiny, 3.0, 0.0},
        {"missing factor code", 1.0, 1.0, 3.0, 2.0, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel({"x1", "g"});
        model->AddParameter("p0", "");
        model->AddParameter("p1", "");
        ASSERT_TRUE(model->Setup());
        auto& numeric = model->GetNumericPPMatrix();
        // The intercept has no cells, and p1 has an exponent for x1 and a category for g. This
        // must be filled before FinishSetup, which lists the active predictors from it.
        numeric = {{kSysmis, kSysmis}, {c.exponent, c.gCell}};
        model->FinishSetup();
        // The values are put in directly, with no record or validation in between, so a code such
        // as -1 can be tried as it stands.
        model->fvPredictorValues = {c.x1, c.g};
        EXPECT_EQ(model->DesignValue(0, 1.0, Rule::kMultinomial), 1.0);  // the intercept
        // A beta of 0 ends the calculation with 0, even for the intercept, whose design value is
        // otherwise 1.
        EXPECT_EQ(model->DesignValue(0, 0.0, Rule::kMultinomial), 0.0);
        // The result is the design value alone, not multiplied by beta: in the plain covariate row
        // beta is 1.5 and the answer is still 3.
        EXPECT_EQ(model->DesignValue(1, c.beta, Rule::kGeneralLinear), c.generalLinear);
        EXPECT_EQ(model->DesignValue(1, c.beta, Rule::kMultinomial), c.multinomial);
    }
}

// The generalized rule reads the PPC cell objects and the values held by the variable-index
// pattern; factors compare value objects.
TEST(RegressionModel, DesignValueOfCellObjects) {
    using Rule = TestRegressionModel::DesignRule;
    // The slots leave out the offset, which is added to each record in the loop. The expected
    // value is that of p1, the product over its three cells.
    struct Case { const char* name; std::vector<Slot> slots; double expected; };
    const std::vector<Case> cases = {
        {"match", {Str("f", "b"), Num("x1", 2.0), Num("g", 2.0)}, std::pow(2.0, 2.5)},
        {"string factor differs", {Str("f", "c"), Num("x1", 2.0), Num("g", 2.0)}, 0.0},
        {"numeric factor within tolerance", {Str("f", "b"), Num("x1", 2.0), Num("g", 2.0 * (1.0 + 4e-15))}, std::pow(2.0, 2.5)},
        {"numeric factor differs", {Str("f", "b"), Num("x1", 2.0), Num("g", 1.0)}, 0.0},
        {"covariate 0", {Str("f", "b"), Num("x1", 0.0), Num("g", 2.0)}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = MakeModel({"f", "x1", "g"});
        model->fOffsetName = "x2";
        model->AddParameter("p0", "");
        model->AddParameter("p1", "");
        ASSERT_TRUE(model->Setup());
        PPCMatrix* ppc = model->GetPPCMatrix();
        // The cell holds the category's text, not its code, because this rule compares the cell
        // with the value object from the record.
        ppc->SetCell("p1", "f", new StringValue("b"));
        ppc->SetCell("p1", "x1", new NumericValue(2.5));
        ppc->SetCell("p1", "g", new NumericValue(2.0));
        model->FinishSetup();
        std::vector<Slot> slots = c.slots;
        slots.push_back(Num("x2", 0.0));  // the offset has no cell: its 0 does not zero the term
        auto record = Record(slots);
        bool predictionMissing = false;
        // The check is turned off and the reading status is not looked at; the test is about the
        // design value, including that of a number just beside its category.
        model->SetScoreCaseValidationCheck(false);
        model->ReadPredictorsByVarIndex(record.get(), false, TestRegressionModel::SubstituteSource::kReplacementOnly,
                                        predictionMissing);
        EXPECT_EQ(model->DesignValue(0, 1.0, Rule::kGeneralized), 1.0);
        EXPECT_EQ(model->DesignValue(1, 0.0, Rule::kGeneralized), 0.0);
        // A full match gives 2^2.5, about 5.66, without the beta of 2. One factor that differs, or
        // a covariate of 0, brings the whole product to 0.
        EXPECT_EQ(model->DesignValue(1, 2.0, Rule::kGeneralized), c.expected);
    }
}

// Role 2 is treated as a collective role and the others are matched exactly. Which roles it takes
// in depends on the dictionary: more of them count for data fields than for derived fields.
TEST(RegressionModel, VarsOfRoleTwoCollectEveryInputRole) {
    TestRegressionModel model;
    auto* data = new BaseDictionary();
    // The role -1 is a mark of this test for a field that is never given a role, as opposed to one
    // that is given role 0.
    const std::vector<std::pair<std::string, int>> dataRoles = {
        {"target", 1}, {"active", 2}, {"factor", 3}, {"covariate", 4}, {"time", 5},
        {"stratum", 6}, {"subject", 7}, {"offset", 9}, {"none", 0}, {"norole", -1}};
    for (const auto& [name, role] : dataRoles) data->AddVar(name, new DictVar(name, ScoreDictVar::kNUMERIC_VAR));
    model.SetScoreDictionary(data);
    auto* derived = new TransformationDictionary();
    // Listed out of role order, so that the result shows whether the order of the dictionary or
    // that of the roles is followed.
    const std::vector<std::pair<std::string, int>> derivedRoles = {
        {"dTime", 5}, {"dCovariate", 4}, {"dActive", 2}, {"dFactor", 3}, {"dOffset", 9}};
    for (const auto& [name, role] : derivedRoles) derived->AddVar(name, new TransformVar(name, ScoreDictVar::kNUMERIC_VAR));
    model.SetTransformationScoreDictionary(derived);
    for (const auto& [name, role] : dataRoles) {
        if (role >= 0) model.SetVarRole(name, role);
    }
    for (const auto& [name, role] : derivedRoles) model.SetVarRole(name, role);

    // The caller owns the returned dictionary and has to delete it, hence the smart pointer.
    std::unique_ptr<BaseDictionary> inputs(model.GetVarsOfRole(2));
    // Data fields come first, then derived ones, each group in the order it was added. The target
    // and the fields without a role are left out, and so are dTime and dOffset, although time and
    // offset are taken from the data dictionary.
    EXPECT_EQ(inputs->GetVarNames(),
              (std::vector<std::string>{"active", "factor", "covariate", "time", "stratum", "subject", "offset",
                                        "dCovariate", "dActive", "dFactor"}));
    EXPECT_NE(inputs->GetVar("active"), model.GetDictionary()->GetVar("active"));  // clones
    std::unique_ptr<BaseDictionary> covariates(model.GetVarsOfRole(4));
    EXPECT_EQ(covariates->GetVarNames(), (std::vector<std::string>{"covariate", "dCovariate"}));
    // Asked for by its own role, dOffset is found, so its absence above belongs to the collective
    // role and not to the lookup in the derived dictionary.
    std::unique_ptr<BaseDictionary> offsets(model.GetVarsOfRole(9));
    EXPECT_EQ(offsets->GetVarNames(), (std::vector<std::string>{"offset", "dOffset"}));
}

// Compares the whole text character by character, so a change to a tab, a blank line or the order
// of the sections in Display fails here.
TEST(RegressionModel, DisplayWritesTheModelAndItsTables) {
    auto model = MakeModel({"x1"});
    model->SetDF(3.0);
    model->AddParameter("p0", "");
    model->AddParameter("p1", "");
    std::ostringstream before;
    model->Display(before);
    // Before Setup the lists of names are already filled, while each table is reported as not
    // present instead of being followed through a null pointer.
    EXPECT_EQ(before.str(),
              "\nBegin display of RegressionModel.\n"
              "The target: y\n"
              "df = 3\n"
              "Target categories :  size = 0\n"
              "Parameters :  size = 2\n\tp0\t0\n\tp1\t1\n"
              "Predictors :  size = 1\n\tx1\t0\n"
              "ParamTable not present\n"
              "PCovMatrix not present\n"
              "PPCMatrix not present\n"
              "End display of RegressionModel.\n\n");

    ASSERT_TRUE(model->Setup());
    // One cell is set and the one for p0 is left alone, so the display also shows what an
    // untouched cell looks like: Beta=0 df=0.
    model->GetParamTable()->SetCell("placeholder", "p1", ParamTableCell(0.5, 1));
    model->GetPPCMatrix()->SetCell("p1", "x1", new NumericValue(1.0));
    // The matrix is created on first request and not by Setup. A second call returns the same
    // object, so cells set earlier are not lost.
    PCovMatrix* cov = model->CreatePCovMatrix();
    EXPECT_EQ(model->CreatePCovMatrix(), cov);
    // One call fills both halves of the matrix: 0.25 appears in the text at row 0, column 1 and at
    // row 1, column 0.
    cov->SetCell("p0", "p1", 0.25);
    std::ostringstream after;
    model->Display(after);
    // The category list now has one entry, placeholder, though the test never added a category.
    // The absent cell of the intercept is written as Null in the last matrix.
    EXPECT_EQ(after.str(),
              "\nBegin display of RegressionModel.\n"
              "The target: y\n"
              "df = 3\n"
              "Target categories :  size = 1\n\tplaceholder\t0\n"
              "Parameters :  size = 2\n\tp0\t0\n\tp1\t1\n"
              "Predictors :  size = 1\n\tx1\t0\n"
              "Begin display of ParamTable object.\n"
              "Number of categories = 1, number of parameters = 2\n"
              "\tBeta=0 df=0\tBeta=0.5 df=1\n"
              "\n"
              "End display of ParamTable object.\n"
              "PCovMatrix :  size = 2 by 2\n\t0\t0.25\n\t0.25\t0\n"
              "Begin display of PPCMatrix object.\n"
              "Number of parameters = 2, number of predictors = 1\n"
              " Null\t\n"
              "\t1\n"
              "\n"
              "End display of PPCMatrix object.\n"
              "End display of RegressionModel.\n\n");
}

}  // namespace regression_model_test

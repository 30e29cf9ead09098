// Binary logistic scoring: models built from glm(binomial) fits of the R reference file under
// sum and treatment contrasts (probabilities and the cutoff rule in both modes), and a table of
// edge cases with their exact statuses, pairs and predictions.
#include "ArmedAllocationCounter.h"

#include "genregeval/BLRModel.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRResult.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace blr_model_test {

using namespace AkVelmoraScore_820;

// The tests make small binary models from a Fixture, score records holding a factor f and a
// covariate x, and compare the resulting probabilities, predictions and error codes. Fixtures come
// either from the parsed reference file, read once and shared through Golden, or from short
// hand-written parameter lists, and Build turns both into a finished model. GetScore takes the
// result pointer by reference: a null pointer is filled on the first call, later calls refill the
// same object, and the test deletes it. The system-missing number means "none" in parameters and
// "not in the record" in inputs.
constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr long kInvalid = GenRegStatus::kInvalidRecord;
constexpr long kNoContrast = GenRegStatus::kNoContrastRow;
constexpr long kRefUnknown = GenRegStatus::kReferenceCategoryUnknown;

// ---- The R reference file.

struct GoldenParam {
    // Build registers the parameter under this name and later addresses its beta by the same name,
    // so the two steps can't drift apart.
    std::string name;
    double beta = 0.0;
    double level = kSysmis;    // the factor level of the PP cell, system-missing for none
    double exponent = kSysmis; // the covariate's exponent, system-missing for none
};

// One record with its expected outcome. Only the probability of category 1 is kept; the tests take
// that of category 0 as 1 - p1.
struct GoldenRow {
    double f = 0.0;
    double x = 0.0;
    double p1 = 0.0; // R's probability of y = 1
};

// One fit of the reference file. contrast[i] is the row of levels[i], so the two vectors must keep
// the same order and length.
struct GoldenModel {
    std::vector<double> levels;
    std::vector<std::vector<double>> contrast;
    std::vector<GoldenParam> params;
    std::vector<GoldenRow> rows;
};

// A "-" stands for "none". Any other token has to start with a number, since std::stod throws
// otherwise and the running test then fails with an exception.
double ReadNumber(const std::string& token) { return token == "-" ? kSysmis : std::stod(token); }

// Reads line by line: the first word decides how the rest is parsed, and the data goes to the
// model named by the latest "model" line, which therefore has to come first. Lines with an unknown
// keyword are passed over.
std::map<std::string, GoldenModel> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_binary_r.txt");
    // ASSERT macros need a function returning void, so this check does not stop the read. If the
    // file can't be opened the map stays empty, and the model count asserted by the golden
    // probability test fails as well.
    EXPECT_TRUE(in.good());
    std::map<std::string, GoldenModel> models;
    GoldenModel* model = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream tokens(line);
        std::string keyword;
        tokens >> keyword;
        if (keyword == "model") {
            std::string id;
            tokens >> id;
            // The pointer stays valid while further models are inserted, because std::map never
            // moves its elements. A repeated id would continue the model already there.
            model = &models[id];
        } else if (keyword == "levels") {
            size_t n = 0;
            tokens >> n;
            // The count comes first on this line, unlike on a contrast line, which is read until
            // its numbers run out.
            model->levels.resize(n);
            for (double& level : model->levels) tokens >> level;
        } else if (keyword == "contrast") {
            std::vector<double> row;
            double v = 0.0;
            while (tokens >> v) row.push_back(v);
            // One line is one row, so the order of the lines in the file is the order of the
            // levels.
            model->contrast.push_back(row);
        } else if (keyword == "param") {
            GoldenParam p;
            std::string level;
            std::string exponent;
            // Level and exponent are taken as text first: a "-" can't be extracted as a double and
            // would put the stream into its failed state.
            tokens >> p.name >> p.beta >> level >> exponent;
            p.level = ReadNumber(level);
            p.exponent = ReadNumber(exponent);
            model->params.push_back(p);
        } else if (keyword == "pred") {
            int row = 0;
            GoldenRow r;
            // The leading row number is read only to get past it.
            tokens >> row >> r.f >> r.x >> r.p1;
            model->rows.push_back(r);
        }
    }
    return models;
}

// The function-local static is initialised on the first call and then reused, so the file is
// parsed once for the whole test program. A failure to open it is reported in whichever test calls
// this first.
const std::map<std::string, GoldenModel>& Golden() {
    static const std::map<std::string, GoldenModel> golden = ReadGolden();
    return golden;
}

// ---- Building models as the translator does.

DictVar* Target(bool numeric, const std::vector<std::string>& labels) {
    auto* var = new DictVar("y", numeric ? ScoreDictVar::kNUMERIC_VAR : ScoreDictVar::STRING_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    for (const std::string& text : labels) {
        // The casts give both branches of the conditional one common type. The text serves twice,
        // as the source of the value and as its label: "10" gives the number 10 labelled "10" for
        // a numeric target, or the string "10" otherwise.
        ScoreValue* value = numeric ? static_cast<ScoreValue*>(new NumericValue(std::stod(text)))
                                    : static_cast<ScoreValue*>(new StringValue(text));
        var->AddScoreValueLabel(value, text);
    }
    return var;
}

// The defaults already describe a complete model: numeric target 0/1, reference category 1, factor
// levels 1 to 3 under sum contrasts, no cutoff. A test sets only what it wants to differ, so
// changing a default shifts the expected numbers of many cases.
struct Fixture {
    bool numericTarget = true;
    std::vector<std::string> labels{"0", "1"};
    std::string refCategory = "1";   // empty: none set
    std::vector<double> levels{1, 2, 3};
    // Sum contrasts: the last level has -1 in both columns, so its effect is minus the sum of the
    // other two. With betas 0.5 and -1.3, level 3 contributes -0.5 + 1.3 = 0.8.
    std::vector<std::vector<double>> contrast{{1, 0}, {0, 1}, {-1, -1}};
    std::vector<GoldenParam> params; // over predictors f (factor) and x (covariate)
    // 0 means no cutoff: the category with the larger linear predictor is then predicted, and a
    // tie goes to index 0.
    double cutoff = 0.0;
    // Text of the category whose probability is held against the cutoff. If it names no category,
    // the last key is predicted, whatever its probability.
    std::string targetRef;
    // A negative value keeps the policy the model starts with.
    int policy = -1;
    bool validation = true;
    bool predictionOnly = false;
};

// The order matters. The dictionary comes before the names that refer to it, predictors come
// before their roles and contrasts, and Setup comes before the betas and PP cells, which are
// written into the model's tables. FinishSetup closes the sequence. With expectSetup false the
// model is returned straight after the refusal, without betas.
std::unique_ptr<BLRModel> Build(const Fixture& s, bool expectSetup = true) {
    auto model = std::make_unique<BLRModel>();
    auto* data = new BaseDictionary();
    data->AddVar("y", Target(s.numericTarget, s.labels));
    data->AddVar("f", new DictVar("f", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("y"));
    EXPECT_TRUE(model->AddPredictor("f"));
    EXPECT_TRUE(model->AddPredictor("x"));
    model->SetVarRole("f", ScoreModel::kRoleFactor);
    model->SetVarRole("x", ScoreModel::kRoleCovariate);
    for (const GoldenParam& p : s.params) EXPECT_TRUE(model->AddParameter(p.name, p.name));
    EXPECT_TRUE(model->SetContrastMatrix("f", s.contrast, s.levels));
    // An empty text leaves the reference unset, which is a different case from setting a category
    // the target doesn't have: the first scores normally, the second fails when a record is
    // scored.
    if (!s.refCategory.empty()) {
        model->SetReferencedTargetCate(s.numericTarget
                                           ? static_cast<ScoreValue*>(new NumericValue(std::stod(s.refCategory)))
                                           : static_cast<ScoreValue*>(new StringValue(s.refCategory)));
    }
    model->SetCutoff(s.cutoff);
    model->SetTargetReferenceCategory(s.targetRef);
    EXPECT_EQ(model->Setup(), expectSetup);
    if (!expectSetup) return model;
    // An unknown referenced category has no row; its betas go to the second category's.
    const bool known = std::find(s.labels.begin(), s.labels.end(), s.refCategory) != s.labels.end();
    // With labels a and b and no reference this picks "b", the row that holds the linear predictor
    // in that case.
    const std::string row = known ? s.refCategory : s.labels.at(1);
    // Taken by reference so that the writes below reach the model. Rows follow the order of the
    // AddParameter calls and columns the order of the predictors: column 0 is f, column 1 is x.
    auto& pp = model->GetNumericPPMatrix();
    for (size_t i = 0; i < s.params.size(); ++i) {
        const GoldenParam& p = s.params[i];
        EXPECT_TRUE(model->GetParamTable()->SetCell(row, p.name, ParamTableCell(p.beta, 1)));
        pp[i][0] = p.level;
        pp[i][1] = p.exponent;
    }
    if (s.policy >= 0) model->SetMissingValuePolicy(s.policy);
    model->SetScoreCaseValidationCheck(s.validation);
    model->SetPredictionOnly(s.predictionOnly);
    model->FinishSetup();
    return model;
}

// Everything not copied keeps its default, which fits the file: its probabilities are those of y =
// 1, and the default reference category, whose row receives the betas, is also 1.
Fixture FromGolden(const GoldenModel& g) {
    Fixture s;
    s.levels = g.levels;
    s.contrast = g.contrast;
    s.params = g.params;
    return s;
}

// A record with f and x; a system-missing entry is left out of the record (filed under another
// name, so the record's layout stays the same).
std::unique_ptr<CaseRecord> Record(double f, double x) {
    auto record = std::make_unique<CaseRecord>();
    // Exact comparison is right here, because callers pass the very constant and not a computed
    // number.
    record->Add(f == kSysmis ? "unused_f" : "f", new NumericValue(f == kSysmis ? 0.0 : f));
    record->Add(x == kSysmis ? "unused_x" : "x", new NumericValue(x == kSysmis ? 0.0 : x));
    return record;
}

// The cast fails for a result of another class, so a wrong result type shows up as a failed
// expectation. The returned pointer is borrowed; the caller still owns the result.
const MLRResult* Mlr(const ScoreResult* result) {
    const auto* mlr = dynamic_cast<const MLRResult*>(result);
    EXPECT_NE(mlr, nullptr);
    return mlr;
}

// The lookup goes by the category's value, not by object identity, as the key is a local made just
// for the call. Despite the name, the number is a fraction between 0 and 1.
double Percent(const ScoreResult* result, double category) {
    const NumericValue value(category);
    return Mlr(result)->GetPercent(&value);
}

// ---- R reference.

TEST(BLRModelGolden, ProbabilitiesEqualRUnderSumAndTreatmentContrasts) {
    // Pins the number of models, since the loop below would pass without checking anything on an
    // empty map. The row count inside the loop does the same for each model.
    ASSERT_EQ(Golden().size(), 2u);
    for (const auto& entry : Golden()) {
        SCOPED_TRACE(entry.first);
        const GoldenModel& g = entry.second;
        ASSERT_EQ(g.rows.size(), 18u);
        auto model = Build(FromGolden(g));
        // Declared outside the row loop, so from the second row on the same object is refilled and
        // a number left over from the previous row would be noticed.
        ScoreResult* result = nullptr;
        for (const GoldenRow& r : g.rows) {
            auto record = Record(r.f, r.x);
            ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
            ASSERT_EQ(Mlr(result)->GetAllValuePercent().size(), 2u);
            EXPECT_NEAR(Percent(result, 1.0), r.p1, 1e-12) << "f " << r.f << " x " << r.x;
            EXPECT_NEAR(Percent(result, 0.0), 1.0 - r.p1, 1e-12);
            // Without a cutoff the larger linear predictor, i.e. the likelier category, wins.
            EXPECT_EQ(result->GetPrediction()->GetDouble(), r.p1 > 0.5 ? 1.0 : 0.0);
        }
        // Category "1" is the second of the keys "0" and "1".
        EXPECT_EQ(model->GetRefCategoryIndex(), 1);
        delete result;
    }
}

// A row with p1 = 0.6 shows the point: the larger linear predictor would choose 1, but 0.6 is not
// above 0.7, so 0 is expected. Running both modes shows that leaving out the probabilities does
// not change the prediction.
TEST(BLRModelGolden, CutoffDecidesRowsOnBothSidesInBothModes) {
    for (const auto& entry : Golden()) {
        for (const bool predictionOnly : {false, true}) {
            SCOPED_TRACE(entry.first + (predictionOnly ? " prediction only" : ""));
            Fixture s = FromGolden(entry.second);
            s.cutoff = 0.7;
            s.targetRef = "1";
            s.predictionOnly = predictionOnly;
            auto model = Build(s);
            ScoreResult* result = nullptr;
            int above = 0;
            int belowButLikelier = 0;
            for (const GoldenRow& r : entry.second.rows) {
                auto record = Record(r.f, r.x);
                ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
                // Prediction-only scoring still yields an MLRResult, just without category pairs.
                EXPECT_EQ(Mlr(result)->GetAllValuePercent().size(), predictionOnly ? 0u : 2u);
                EXPECT_EQ(result->GetPrediction()->GetDouble(), r.p1 > 0.7 ? 1.0 : 0.0) << "p1 " << r.p1;
                above += r.p1 > 0.7 ? 1 : 0;
                // Counts the rows between 0.5 and 0.7, where the cutoff rule and the larger linear
                // predictor disagree.
                belowButLikelier += r.p1 > 0.5 && r.p1 <= 0.7 ? 1 : 0;
            }
            // The fixture puts rows on both sides, including rows that the larger linear
            // predictor alone would give to category 1.
            EXPECT_GT(above, 0);
            EXPECT_GT(belowButLikelier, 0);
            delete result;
        }
    }
}

TEST(BLRModelGolden, LaterRecordsAllocateNothing) {
    auto model = Build(FromGolden(Golden().at("sum")));
    ScoreResult* result = nullptr;
    std::vector<std::unique_ptr<CaseRecord>> records;
    // The records are made up front, so that their own allocations fall outside the counted
    // section.
    for (const GoldenRow& r : Golden().at("sum").rows) records.push_back(Record(r.f, r.x));
    // The first call creates the result and whatever the model sets up on first use; only the
    // calls after it are held to zero allocations.
    ASSERT_TRUE(model->GetScore(records[0].get(), result, false).IsOK());
    {
        // Counting is tied to this object's scope. All rows are scored again inside it, so
        // different factor levels and both predicted categories are covered.
        AllocationCounting::ArmedCounter counter;
        for (const auto& record : records) ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        EXPECT_EQ(counter.Count(), 0);
    }
    delete result;
}

// ---- Edge cases.

GoldenParam Intercept(double beta) { return {"p0", beta, kSysmis, kSysmis}; }
// The name is a parameter because a factor can need several of these in one model, while Intercept
// and Covariate use the fixed names p0 and px and so fit once per model.
GoldenParam Level(const std::string& name, double beta, double level) { return {name, beta, level, kSysmis}; }
GoldenParam Covariate(double beta, double exponent) { return {"px", beta, kSysmis, exponent}; }

// What the caller's result pointer holds before scoring: null, an MLRResult with the text
// prediction "a", or a result of a different class.
enum class Prior { kNone, kStringPrediction, kOtherType };

// Rows of the table are filled by position, so a field inserted in the middle shifts the meaning
// of all the values after it. A system-missing f or x means that the record lacks that variable.
struct EdgeCase {
    const char* name;
    Fixture spec;
    double f;
    double x;
    Prior prior;
    long code;      // 0 for OK
    long datum;     // discrete datum 0 of an error, -1 when not checked
    std::vector<std::pair<std::string, double>> pairs; // in output order; empty: none written
    std::string prediction; // text of the prediction, "-" for none
};

// The tweak is a plain function pointer, so only lambdas without captures can be passed. It runs
// after the parameters are stored and may therefore change them too.
Fixture With(std::vector<GoldenParam> params, void (*tweak)(Fixture&) = nullptr) {
    Fixture s;
    s.params = std::move(params);
    if (tweak != nullptr) tweak(s);
    return s;
}

// Brings predictions of both types to one comparable text. The system-missing number becomes
// "sysmis", which keeps it apart from "-" for no prediction at all and from the text "NULL" that a
// string prediction receives.
std::string PredictionText(const ScoreResult* result) {
    const ScoreValue* prediction = result != nullptr ? result->GetPrediction() : nullptr;
    if (prediction == nullptr) return "-";
    if (prediction->GetType() == ScoreValue::NUMERIC) {
        return prediction->GetDouble() == kSysmis ? "sysmis" : NumericValue(prediction->GetDouble()).GetString();
    }
    return prediction->GetString();
}

TEST(BLRModelEdges, TableOfCases) {
    // About 0.690, chosen to lie between the cutoffs 0.5 and 0.7: the same model predicts 1 under
    // the first and 0 under the second.
    const double p08 = 1.0 / (1.0 + std::exp(-0.8)); // logistic of 0.8
    // Many rows reach a linear predictor of 0.8 by different routes: 0.2 * 2^2 for exponent 2, 0.8
    // * 7^0 for exponent 0, and -0.5 + 1.3 for the last level under sum contrasts. The covariate
    // with beta 50 adds nothing at x = 0. The rows with 800 need the shift because exp(800)
    // exceeds the range of a double. In the row with the short contrast, p2 needs the second
    // column while level 3 has only one number.
    const std::vector<EdgeCase> cases = {
        {"all betas zero: 0.5 each, index 0 predicted", With({Intercept(0.0), Covariate(0.0, 1)}), 1, 2,
         Prior::kNone, 0, -1, {{"0", 0.5}, {"1", 0.5}}, "0"},
        {"linear predictor 800 is shifted: 1 and 0", With({Intercept(800.0)}), 1, 2, Prior::kNone, 0, -1,
         {{"0", 0.0}, {"1", 1.0}}, "1"},
        {"linear predictor -800 of the reference: 0 and 1", With({Intercept(-800.0)}), 1, 2, Prior::kNone, 0, -1,
         {{"0", 1.0}, {"1", 0.0}}, "0"},
        {"covariate 0 drops its parameter", With({Intercept(0.8), Covariate(50.0, 2)}), 1, 0.0, Prior::kNone, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"covariate 1 keeps the product", With({Covariate(0.8, 3)}), 1, 1.0, Prior::kNone, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"exponent 0 leaves the product", With({Covariate(0.8, 0)}), 1, 7.0, Prior::kNone, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"exponent 2 squares the covariate", With({Covariate(0.2, 2)}), 1, 2.0, Prior::kNone, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"sum contrast of the last level", With({Level("p1", 0.5, 1), Level("p2", -1.3, 2)}), 3, 1,
         Prior::kNone, 0, -1, {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"cutoff equal to the probability: not predicted",
         With({Intercept(0.0)}, [](Fixture& s) { s.cutoff = 0.5; s.targetRef = "1"; }), 1, 2, Prior::kNone, 0, -1,
         {{"0", 0.5}, {"1", 0.5}}, "0"},
        {"cutoff just below the probability: predicted",
         With({Intercept(0.0)}, [](Fixture& s) { s.cutoff = 0.4999; s.targetRef = "1"; }), 1, 2, Prior::kNone, 0, -1,
         {{"0", 0.5}, {"1", 0.5}}, "1"},
        {"cutoff overrides the larger linear predictor",
         With({Intercept(0.8)}, [](Fixture& s) { s.cutoff = 0.7; s.targetRef = "1"; }), 1, 2, Prior::kNone, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "0"},
        {"cutoff reference naming no category: the last key",
         With({Intercept(-5.0)}, [](Fixture& s) { s.cutoff = 0.1; s.targetRef = "7"; }), 1, 2, Prior::kNone, 0, -1,
         {{"0", 1 / (1 + std::exp(-5.0))}, {"1", 1 / (1 + std::exp(5.0))}}, "1"},
        {"prediction only still applies the cutoff, writes no pairs",
         With({Intercept(0.8)}, [](Fixture& s) { s.cutoff = 0.5; s.targetRef = "1"; s.predictionOnly = true; }), 1, 2,
         Prior::kNone, 0, -1, {}, "1"},
        {"pairs in byte order: 10 before 9",
         With({Intercept(0.8)}, [](Fixture& s) { s.labels = {"9", "10"}; s.refCategory = "9"; }), 1, 2, Prior::kNone,
         0, -1, {{"10", 1 - p08}, {"9", p08}}, "9"},
        {"no referenced category: row 1 holds the predictor",
         With({Intercept(0.8)}, [](Fixture& s) { s.labels = {"a", "b"}; s.numericTarget = false; s.refCategory = ""; }),
         1, 2, Prior::kNone, 0, -1, {{"a", 1 - p08}, {"b", p08}}, "b"},
        {"referenced category 0", With({Intercept(0.8)}, [](Fixture& s) { s.refCategory = "0"; }), 1, 2, Prior::kNone,
         0, -1, {{"0", p08}, {"1", 1 - p08}}, "0"},
        {"referenced category not a target category", With({Intercept(0.8)}, [](Fixture& s) { s.refCategory = "2"; }),
         1, 2, Prior::kNone, kRefUnknown, -1, {}, "-"},
        {"unknown level of the record", With({Level("p1", 0.5, 1)}), 4, 2, Prior::kNone, kNoContrast, -1, {}, "-"},
        {"unknown level of a PP cell", With({Level("p1", 0.5, 5)}), 1, 2, Prior::kNone, kNoContrast, -1, {}, "-"},
        {"contrast row too short", With({Level("p2", 0.5, 2)}, [](Fixture& s) { s.contrast[2] = {-1}; }), 3, 2,
         Prior::kNone, kNoContrast, -1, {}, "-"},
        {"contrast row missing", With({Level("p2", 0.5, 2)}, [](Fixture& s) { s.contrast.pop_back(); }), 3, 2,
         Prior::kNone, kNoContrast, -1, {}, "-"},
        {"policy 1, string target, reused text prediction: NULL",
         With({Intercept(0.8), Covariate(1.0, 1)},
              [](Fixture& s) { s.labels = {"a", "b"}; s.numericTarget = false; s.refCategory = "b"; s.policy = 1; }),
         1, kSysmis, Prior::kStringPrediction, kInvalid, 1, {}, "NULL"},
        {"policy 1, numeric target, new result: system-missing",
         With({Intercept(0.8)}, [](Fixture& s) { s.policy = 1; }), kSysmis, 2, Prior::kNone, kInvalid, 0, {}, "sysmis"},
        {"policy 2 leaves the prediction alone",
         With({Intercept(0.8), Covariate(1.0, 1)},
              [](Fixture& s) { s.labels = {"a", "b"}; s.numericTarget = false; s.refCategory = "b"; s.policy = 2; }),
         1, kSysmis, Prior::kStringPrediction, kInvalid, 1, {}, "a"},
        {"validation off: an absent covariate is 0",
         With({Intercept(0.8), Covariate(9.0, 1)}, [](Fixture& s) { s.validation = false; }), 1, kSysmis,
         Prior::kNone, 0, -1, {{"0", 1 - p08}, {"1", p08}}, "1"},
        {"validation off: an absent factor matches no level",
         With({Level("p1", 0.5, 1)}, [](Fixture& s) { s.validation = false; s.levels = {0, 1, 2}; }), kSysmis, 2,
         Prior::kNone, kNoContrast, -1, {}, "-"},
        {"a result of another type is replaced", With({Intercept(0.8)}), 1, 2, Prior::kOtherType, 0, -1,
         {{"0", 1 - p08}, {"1", p08}}, "1"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Build(c.spec);
        ScoreResult* result = nullptr;
        if (c.prior == Prior::kStringPrediction) {
            auto* reused = new MLRResult(model->GetTargetVar());
            // The "a" is a marker: policy 1 must turn it into "NULL", while policy 2 must leave it
            // as it is.
            reused->SetPrediction(new StringValue("a"));
            result = reused;
        } else if (c.prior == Prior::kOtherType) {
            result = new LRResult(model->GetTargetVar());
        }
        const ScoreResult* before = result;
        auto record = Record(c.f, c.x);
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        // The table writes success as 0, so an OK status is mapped to 0 before comparing.
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        if (c.datum >= 0) {
            // The datum is the position of the predictor that failed the check: 0 for f, 1 for x.
            EXPECT_EQ(status.GetDiscreteDatum(0), c.datum);
        }
        // Holds for failed records too: the caller gets an MLRResult either way, though without
        // pairs.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR);
        if (c.prior == Prior::kStringPrediction) {
            // A result of the right class has to be refilled, not exchanged. This is left out for
            // the other class, where a new object is expected.
            EXPECT_EQ(result, before);
        }
        const auto& pairs = Mlr(result)->GetAllValuePercent();
        // Has to stop the test on a mismatch, as the loop indexes both lists with the same k.
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(pairs[k].first->GetType() == ScoreValue::NUMERIC
                          ? NumericValue(pairs[k].first->GetDouble()).GetString()
                          : pairs[k].first->GetString(),
                      c.pairs[k].first);
            EXPECT_NEAR(pairs[k].second, c.pairs[k].second, 1e-15);
        }
        EXPECT_EQ(PredictionText(result), c.prediction);
        delete result;
    }
}

// The index is looked up when the first record is scored, not in Setup, so it reads -1 until then.
// Reference "0" is used because its index 0 must not be confused with "not resolved". The second
// pass checks that a repeated call gives the same answer.
TEST(BLRModelEdges, ReferenceIndexIsResolvedOnceAndUnknownReferenceFailsEveryRecord) {
    Fixture s;
    s.params = {Intercept(0.8)};
    s.refCategory = "0";
    auto model = Build(s);
    EXPECT_EQ(model->GetRefCategoryIndex(), -1);
    ScoreResult* result = nullptr;
    auto record = Record(1, 2);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        EXPECT_EQ(model->GetRefCategoryIndex(), 0);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), 0.0);
    }
    delete result;
    // Cleared so that the next model starts without a result.
    result = nullptr;

    s.refCategory = "5";
    auto unknown = Build(s);
    // The failed lookup is no one-time report: the second record gets the same error, and the
    // index stays at -1.
    for (int pass = 0; pass < 2; ++pass) {
        const AkScore::AkStatus status = unknown->GetScore(record.get(), result, false);
        EXPECT_EQ(status.GetErrorCode(), kRefUnknown);
        EXPECT_EQ(unknown->GetRefCategoryIndex(), -1);
    }
    delete result;
    EXPECT_EQ(unknown->GetScore(nullptr, result, false).GetErrorCode(), kInvalid);
}

TEST(BLRModelEdges, ValidationOffNeverCarriesAPreviousNumber) {
    Fixture s;
    s.params = {Covariate(0.8, 1)};
    s.validation = false;
    auto model = Build(s);
    ScoreResult* result = nullptr;
    auto present = Record(1, 5.0);
    ASSERT_TRUE(model->GetScore(present.get(), result, false).IsOK());
    // 0.8 * 5 = 4, in the row of reference category "1".
    EXPECT_DOUBLE_EQ(model->GetLinearPredictors()[1], 4.0);
    auto absent = Record(1, kSysmis);
    ASSERT_TRUE(model->GetScore(absent.get(), result, false).IsOK());
    // The second record has no x, so the product must be exactly 0 and both categories get 0.5. A
    // 5 carried over from the first record would give 4 again, and a probability of about 0.98.
    EXPECT_EQ(model->GetLinearPredictors()[1], 0.0);
    EXPECT_EQ(Percent(result, 1.0), 0.5);
    delete result;
}

TEST(BLRModelSetup, RefusesWrongCategoryCountsAndFactorsWithoutContrasts) {
    Fixture three;
    three.labels = {"0", "1", "2"};
    // Build itself checks that Setup refuses, so the returned model can be dropped.
    Build(three, false);
    Fixture one;
    one.labels = {"1"};
    Build(one, false);

    BLRModel model;
    auto* data = new BaseDictionary();
    data->AddVar("y", Target(true, {"0", "1"}));
    data->AddVar("f", new DictVar("f", ScoreDictVar::kNUMERIC_VAR));
    model.SetScoreDictionary(data);
    ASSERT_TRUE(model.SetTargetVar("y"));
    // f is in the dictionary but not yet a predictor, and contrasts are accepted only for
    // predictors.
    EXPECT_FALSE(model.SetContrastMatrix("f", {{1}}, {1}));
    ASSERT_TRUE(model.AddPredictor("f"));
    model.SetVarRole("f", ScoreModel::kRoleFactor);
    // f now has the factor role, but the contrast matrix was turned down above and has not been
    // set again.
    EXPECT_FALSE(model.Setup());
    EXPECT_NE(model.GetParamTable(), nullptr);
    EXPECT_EQ(model.GetModelType(), 4);

    BLRModel unknown;
    unknown.SetScoreDictionary(new BaseDictionary());
    // AddPredictor takes a name the dictionary doesn't know; the refusal comes from Setup.
    ASSERT_TRUE(unknown.AddPredictor("nowhere"));
    EXPECT_FALSE(unknown.Setup());
}

TEST(BLRModelDisplay, WritesContrastsBetweenItsMarkers) {
    Fixture s;
    s.params = {Intercept(0.8)};
    auto model = Build(s);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // text starts with these lines.
    EXPECT_EQ(text.rfind("Begin display of BLRModel\nContrast matrices:\nFor factor f", 0), 0u);
    EXPECT_NE(text.find("End display of BLRModel\n"), std::string::npos);
}

}  // namespace blr_model_test

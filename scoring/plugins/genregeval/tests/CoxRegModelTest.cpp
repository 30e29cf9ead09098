// Cox regression scoring: the model built from survival::coxph fits (tools/refgen/genregeval_cox.R)
// against R's expected cumulative hazards, and a small hand-made model for the lookup, strata,
// contrasts and the failures.

#include "ArmedAllocationCounter.h"
#include "TestRegressionModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/CoxRegResult.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "genregeval/ParamTableCell.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cox_reg_model_test {

using namespace AkVelmoraScore_820;

// The system-missing marker is an ordinary number, not NaN, so the checks below can compare it
// exactly with ==.
constexpr double kSysmis = NumericValue::gSysmisValue;

// One fit of the reference file.
struct CoxFit {
    // Each parameter is tied to a single predictor here: cell is what BuildFromFit writes into the
    // PPC matrix at (name, predictor), and beta goes into the parameter table.
    struct Param {
        std::string name;
        double beta;
        std::string predictor;
        double cell;
    };
    // expected is the cumulative hazard at time. The survival checked beside it is derived as
    // exp(-expected).
    struct Case {
        double a, x;
        std::string stratum;
        double time, expected;
    };
    std::string name;
    bool stratified = false;
    std::vector<Param> params;
    // Base points by parameter name. When the map is empty, BuildFromFit sets no base points at
    // all.
    std::map<std::string, double> base;
    std::map<std::string, CoxRegModel::HazardTable> tables; // by stratum text, "-" unstratified
    // Upper time bounds under the same stratum texts as tables. BuildFromFit reads them with at(),
    // so a stratum that has a table but no maximum throws.
    std::map<std::string, double> maxTimes;
    // Kept apart from tables because a std::map sorts its keys by text. This order is what aligns
    // tables, categories and bounds in BuildFromFit.
    std::vector<std::string> strata; // in order of appearance
    std::vector<Case> cases;
};

// A "model" line opens a new fit, and the lines after it fill that fit until the next "model"
// line. The order of the fits matters, since tests pick them by index.
std::vector<CoxFit> ReadFits() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_cox_r.txt");
    // EXPECT_TRUE does not leave the function, so an unopened file yields an empty vector. The
    // callers' ASSERT_EQ on the size then ends their test before any index is used.
    EXPECT_TRUE(in.good());
    std::vector<CoxFit> fits;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string kind;
        is >> kind;
        if (kind == "model") {
            fits.emplace_back();
            int stratified = 0;
            int centered = 0;
            is >> fits.back().name >> stratified >> centered;
            fits.back().stratified = stratified != 0;
            continue;
        }
        // Lines ahead of the first "model" line have no fit to go to, and back() on an empty
        // vector would be undefined.
        if (fits.empty()) continue;
        CoxFit& fit = fits.back();
        if (kind == "param") {
            CoxFit::Param p;
            is >> p.name >> p.beta >> p.predictor >> p.cell;
            fit.params.push_back(p);
        } else if (kind == "base") {
            std::string name;
            double value = 0.0;
            is >> name >> value;
            fit.base[name] = value;
        } else if (kind == "table") {
            std::string stratum;
            double time = 0.0;
            double hazard = 0.0;
            is >> stratum >> time >> hazard;
            // This must come before the assignment below: operator[] creates the table entry,
            // after which the stratum would no longer look new and would be left out of strata.
            if (fit.tables.find(stratum) == fit.tables.end()) fit.strata.push_back(stratum);
            fit.tables[stratum][time] = hazard;
        } else if (kind == "max") {
            std::string stratum;
            double time = 0.0;
            is >> stratum >> time;
            fit.maxTimes[stratum] = time;
        } else if (kind == "case") {
            CoxFit::Case c;
            is >> c.a >> c.x >> c.stratum >> c.time >> c.expected;
            fit.cases.push_back(c);
        }
    }
    return fits;
}

// Returns a newly allocated dictionary that callers pass straight to SetScoreDictionary. No test
// deletes it.
BaseDictionary* MakeDictionary() {
    auto* data = new BaseDictionary();
    data->AddVar("status", new DictVar("status", ScoreDictVar::kNUMERIC_VAR));
    auto* a = new DictVar("a", ScoreDictVar::kNUMERIC_VAR);
    // Variable "a" is nominal because BuildFromFit uses it as a factor. The others keep the
    // default measurement level.
    a->SetMLevel(ScoreDictVar::NOMINAL);
    data->AddVar("a", a);
    for (const char* name : {"x", "time", "g"}) data->AddVar(name, new DictVar(name, ScoreDictVar::kNUMERIC_VAR));
    return data;
}

// Builds a ready model from one fit. The order counts: variables, roles, parameters, tables,
// bounds and base points go in first, then Setup, then the cells of the parameter table and the
// PPC matrix, and FinishSetup last.
std::unique_ptr<CoxRegModel> BuildFromFit(const CoxFit& fit) {
    auto model = std::make_unique<CoxRegModel>(26);
    model->SetScoreDictionary(MakeDictionary());
    EXPECT_TRUE(model->SetTargetVar("status"));
    model->SetTargetString("1,");
    model->SetEndTimeVariableName("time");
    EXPECT_TRUE(model->AddPredictor("a"));
    EXPECT_TRUE(model->AddPredictor("x"));
    EXPECT_TRUE(model->SetVarRole("a", ScoreModel::kRoleFactor));
    EXPECT_TRUE(model->SetVarRole("x", ScoreModel::kRoleCovariate));
    for (const CoxFit::Param& p : fit.params) EXPECT_TRUE(model->AddParameter(p.name, p.name));

    std::vector<CoxRegModel::HazardTable> tables;
    std::vector<std::string> categories;
    std::vector<double> minTimes;
    std::vector<double> maxTimes;
    std::map<std::string, double> maxMap;
    // The vectors are parallel: index i of tables, minTimes, maxTimes and, when stratified,
    // categories belongs to the same stratum. All of them must be filled in this one pass over
    // strata.
    for (const std::string& s : fit.strata) {
        tables.push_back(fit.tables.at(s));
        minTimes.push_back(fit.tables.at(s).begin()->first);
        maxTimes.push_back(fit.maxTimes.at(s));
        // The single table of an unstratified fit is filed under "-" in the reference file. That
        // text must not become a category, and its maximum goes under kNoStratumKey instead.
        if (fit.stratified) categories.push_back(s);
        maxMap[fit.stratified ? s : CoxRegModel::kNoStratumKey] = fit.maxTimes.at(s);
    }
    model->SetCumHazardTable(tables, categories, fit.stratified ? "g" : "");
    model->SetMinMaxTime(minTimes, maxTimes);
    model->SetStratumCatValMaxMap(maxMap);
    if (!fit.base.empty()) {
        std::vector<double> base;
        // The base point table is a plain vector with one value per parameter, in the order of the
        // AddParameter calls. A parameter without a base point makes at() throw.
        for (const CoxFit::Param& p : fit.params) base.push_back(fit.base.at(p.name));
        model->SetBasePointTable(base);
    }
    EXPECT_TRUE(model->Setup());
    for (const CoxFit::Param& p : fit.params) {
        EXPECT_TRUE(model->GetParamTable()->SetCell(CoxRegModel::kDummyCategory, p.name, ParamTableCell(p.beta, 0)));
        // For a covariate the cell holds the power of the value, for a factor the level that
        // switches the parameter on.
        EXPECT_TRUE(model->GetPPCMatrix()->SetCell(p.name, p.predictor, new NumericValue(p.cell)));
    }
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

TEST(CoxRegModelTest, GoldenFitsMatchExpectedHazardsOfR) {
    const std::vector<CoxFit> fits = ReadFits();
    // Pinning the number of fits keeps the loop from passing on an empty or shortened list.
    ASSERT_EQ(fits.size(), 4u);
    for (const CoxFit& fit : fits) {
        SCOPED_TRACE(fit.name);
        ASSERT_FALSE(fit.cases.empty());
        std::unique_ptr<CoxRegModel> model = BuildFromFit(fit);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetEndTimeVariableName(), "time");
        EXPECT_EQ(model->GetStratumVariableName(), fit.stratified ? "g" : "");
        const std::map<std::string, double> maxMap = model->GetStratumCatValMaxMap();
        EXPECT_EQ(maxMap.size(), fit.strata.size());
        if (!fit.stratified) {
            EXPECT_EQ(maxMap.count(CoxRegModel::kNoStratumKey), 1u);
        }
        // GetScore takes the pointer by reference: it creates the result for the first case and
        // refills it for later ones. That is why it starts as null and is deleted once, after the
        // loop.
        ScoreResult* result = nullptr;
        for (const CoxFit::Case& c : fit.cases) {
            CaseRecord record;
            record.Add("a", new NumericValue(c.a));
            record.Add("x", new NumericValue(c.x));
            record.Add("time", new NumericValue(c.time));
            // The stratum goes in as a number although the categories are texts, so these cases
            // exercise the numeric match of the stratum lookup.
            if (fit.stratified) record.Add("g", new NumericValue(std::stod(c.stratum)));
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
            auto* cox = dynamic_cast<CoxRegResult*>(result);
            ASSERT_NE(cox, nullptr);
            // The tolerance is relative above 1 and absolute below: an expected hazard of 5 allows
            // 5e-10, one of 0.2 allows 1e-10.
            const double tol = 1e-10 * std::max(1.0, std::fabs(c.expected));
            EXPECT_NEAR(cox->GetCumHazardValue(), c.expected, tol) << "t=" << c.time << " a=" << c.a << " x=" << c.x;
            // The prediction is the survival exp(-H), so a hazard of 0.3 gives about 0.741. It
            // stays within 0 and 1 for hazards from 0 up, and an absolute tolerance is enough.
            EXPECT_NEAR(cox->GetPrediction()->GetDouble(), std::exp(-c.expected), 1e-10) << "t=" << c.time;
            EXPECT_EQ(cox->GetDeadString(), "1,");
        }
        delete result;
    }
}

// Centering only moves a constant between the baseline and the linear predictor:
// H0(t)*exp(b*(x-m)) equals (H0(t)*exp(-b*m))*exp(b*x). With b = 0.5 and m = 3 the tables differ
// by the factor exp(-1.5), yet the hazards must agree.
TEST(CoxRegModelTest, CenteredAndUncenteredFitsGiveTheSameHazards) {
    const std::vector<CoxFit> fits = ReadFits();
    ASSERT_EQ(fits.size(), 4u);
    // The fits are taken in pairs, 0 with 1 and 2 with 3, so the reference file must keep the two
    // forms of a model next to each other. The size check above keeps f + 1 in range.
    for (size_t f = 0; f < fits.size(); f += 2) {
        std::unique_ptr<CoxRegModel> centered = BuildFromFit(fits[f]);
        std::unique_ptr<CoxRegModel> plain = BuildFromFit(fits[f + 1]);
        ScoreResult* r1 = nullptr;
        ScoreResult* r2 = nullptr;
        for (const CoxFit::Case& c : fits[f].cases) {
            CaseRecord record;
            record.Add("a", new NumericValue(c.a));
            record.Add("x", new NumericValue(c.x));
            record.Add("time", new NumericValue(c.time));
            // An unstratified model names no stratum variable, so the constant 1 is only a filler
            // there.
            record.Add("g", new NumericValue(fits[f].stratified ? std::stod(c.stratum) : 1.0));
            ASSERT_TRUE(centered->GetScore(&record, r1, false).IsOK());
            ASSERT_TRUE(plain->GetScore(&record, r2, false).IsOK());
            // The two models are compared with each other rather than with R, whose values the
            // previous test covers. The static_cast relies on that test's dynamic_cast having
            // shown the result type.
            EXPECT_NEAR(static_cast<CoxRegResult*>(r1)->GetCumHazardValue(),
                        static_cast<CoxRegResult*>(r2)->GetCumHazardValue(), 1e-10);
        }
        delete r1;
        delete r2;
    }
}

// The first call may allocate, since it has to create the result. From the second record on,
// scoring into the same result must not touch the heap.
TEST(CoxRegModelTest, LaterRecordsAllocateNothing) {
    const std::vector<CoxFit> fits = ReadFits();
    ASSERT_EQ(fits.size(), 4u);
    const CoxFit& fit = fits[2]; // stratified, with base points
    std::unique_ptr<CoxRegModel> model = BuildFromFit(fit);
    // Records are built ahead of the counted call because each value is allocated with new and
    // would otherwise be counted.
    auto makeRecord = [](const CoxFit::Case& c) {
        auto record = std::make_unique<CaseRecord>();
        record->Add("a", new NumericValue(c.a));
        record->Add("x", new NumericValue(c.x));
        record->Add("time", new NumericValue(c.time));
        record->Add("g", new NumericValue(std::stod(c.stratum)));
        return record;
    };
    auto first = makeRecord(fit.cases.front());
    const CoxFit::Case& c = fit.cases.back();
    auto later = makeRecord(c);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(first.get(), result, false).IsOK());
    {
        // The counter lives only in this block and its count is read right after the one call it
        // is meant to measure.
        AllocationCounting::ArmedCounter counter;
        ASSERT_TRUE(model->GetScore(later.get(), result, false).IsOK());
        EXPECT_EQ(counter.Count(), 0);
    }
    // The hazard must belong to the second record. Without this check, a call that left the first
    // record's value in place could pass on the count alone.
    EXPECT_NEAR(static_cast<CoxRegResult*>(result)->GetCumHazardValue(), c.expected, 1e-10);
    delete result;
}

// The hand-made model: covariate x (predictor 0, parameter "px", beta 0.5 unless given),
// factor f (predictor 1, levels 1..3, parameter "pf" for level 2 with beta ln 2), table
// {1: 0.1, 2: 0.3, 5: 0.6} with bounds 1 and 6 in each stratum.
struct Small {
    double betaX = 0.5;
    std::vector<double> base;   // base points of px and pf, or none
    bool stratified = false;    // strata "1" and "2.0" on variable g
    double minTime = 1.0;       // the lower bound given with the table
    bool contrasts = false;     // f coded by a contrast matrix of 2 rows (level 3 has none)
    // With this default a missing predictor gives an error and a system-missing prediction.
    // EdgeCases also runs the replacing policy and policy 2, which gives the error but leaves the
    // prediction as it was.
    int policy = ScoreModel::kMVPolicyMissing;
    // When this is off, missing predictors are not refused: an absent x counts as 0 and an absent
    // f matches no level.
    bool validation = true;
};

// Builds the hand-made model in the same order as BuildFromFit, with the switches of Small applied
// on the way. The expected numbers in EdgeCases are worked out from the constants here, so a
// change to one needs a change to the other.
std::unique_ptr<CoxRegModel> BuildSmall(const Small& s) {
    auto model = std::make_unique<CoxRegModel>(27);
    auto* data = new BaseDictionary();
    data->AddVar("status", new DictVar("status", ScoreDictVar::kNUMERIC_VAR));
    auto* x = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
    auto* stats = new VarStats(-1e6, 1e6, 100.0, 1.0);
    // Under the replacing policy a missing x is scored as 4, which gives 0.5 * 4 = 2 in the linear
    // predictor and a hazard of 0.3 * exp(2) at time 2.
    const NumericValue replacement(4.0);
    stats->SetMissingReplacement(&replacement);
    x->SetVarStats(stats);
    data->AddVar("x", x);
    auto* f = new DictVar("f", ScoreDictVar::kNUMERIC_VAR);
    f->SetMLevel(ScoreDictVar::NOMINAL);
    data->AddVar("f", f);
    data->AddVar("t", new DictVar("t", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("g", new DictVar("g", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("status"));
    model->SetTargetString("1,2,");
    model->SetEndTimeVariableName("t");
    model->SetMissingValuePolicy(s.policy);
    model->SetScoreCaseValidationCheck(s.validation);
    EXPECT_TRUE(model->AddPredictor("x"));
    EXPECT_TRUE(model->AddPredictor("f"));
    EXPECT_TRUE(model->SetVarRole("x", ScoreModel::kRoleCovariate));
    EXPECT_TRUE(model->SetVarRole("f", ScoreModel::kRoleFactor));
    EXPECT_TRUE(model->AddParameter("px", "x"));
    EXPECT_TRUE(model->AddParameter("pf", "f=2"));
    // The table is read as a step function: time 3 takes 0.3 from the row at 2, and 5.5 takes 0.6
    // from the row at 5. The upper bound 6 still scores, while 7 gives a system-missing result.
    const CoxRegModel::HazardTable table{{1.0, 0.1}, {2.0, 0.3}, {5.0, 0.6}};
    if (s.stratified) {
        // The second stratum has its own hazards, so a wrong pick shows: at time 2 the first gives
        // 0.3 and the second 2.0. The category text "2.0" lets the cases tell a numeric match from
        // a text match.
        model->SetCumHazardTable({table, {{1.0, 1.0}, {2.0, 2.0}}}, {"1", "2.0"}, "g");
        // The minTime of Small applies to the first stratum only.
        model->SetMinMaxTime({s.minTime, 1.0}, {6.0, 6.0});
    } else {
        model->SetCumHazardTable({table}, {}, "");
        model->SetMinMaxTime({s.minTime}, {6.0});
    }
    // An empty vector means no base points, and x then enters the linear predictor as it stands.
    model->SetBasePointTable(s.base);
    if (s.contrasts) {
        // The matrix has a row per level and a column per contrast. Level 2 uses the second row,
        // and the PPC cell 2 of "pf" selects its second column, so the parameter is weighted by
        // 0.5 and the hazard grows by exp(0.5 * ln 2), about 1.414.
        EXPECT_TRUE(model->SetContrastMatrix("f", {{-1.0, -1.0}, {1.0, 0.5}},
                                             {new NumericValue(1.0), new NumericValue(2.0), new NumericValue(3.0)}));
    }
    EXPECT_TRUE(model->Setup());
    EXPECT_TRUE(model->GetParamTable()->SetCell(CoxRegModel::kDummyCategory, "px", ParamTableCell(s.betaX, 0)));
    EXPECT_TRUE(model->GetParamTable()->SetCell(CoxRegModel::kDummyCategory, "pf", ParamTableCell(std::log(2.0), 0)));
    EXPECT_TRUE(model->GetPPCMatrix()->SetCell("px", "x", new NumericValue(1.0)));
    // Without contrasts this 2 is the level that f must equal for "pf" to count. With contrasts it
    // is the column of the matrix.
    EXPECT_TRUE(model->GetPPCMatrix()->SetCell("pf", "f", new NumericValue(2.0)));
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

// A value of a record column: a number, a text, missing (system-missing number) or absent.
struct Cell {
    enum Kind { kNumber, kText, kMissing, kAbsent } kind = kNumber;
    double number = 0.0;
    std::string text;
};
Cell N(double v) { return Cell{Cell::kNumber, v, ""}; }
Cell T(const std::string& s) { return Cell{Cell::kText, 0.0, s}; }
const Cell kMissingCell{Cell::kMissing, 0.0, ""};
const Cell kAbsentCell{Cell::kAbsent, 0.0, ""};

// The two kinds of missing differ in the record: an absent cell adds no entry at all, while a
// missing one adds an entry that holds the system-missing number.
void Put(CaseRecord& record, const std::string& name, const Cell& cell) {
    if (cell.kind == Cell::kAbsent) return;
    if (cell.kind == Cell::kText) {
        record.Add(name, new StringValue(cell.text));
    } else {
        record.Add(name, new NumericValue(cell.kind == Cell::kMissing ? kSysmis : cell.number));
    }
}

// Each case gets a fresh model and a result that already holds marker values, so the test sees
// what GetScore writes and also what it leaves alone on failure.
TEST(CoxRegModelTest, EdgeCases) {
    const double ln2 = std::log(2.0);
    struct Case {
        const char* what;
        Small model;
        Cell x, f, t, g;
        long code;      // 0 for OK
        long datum;     // discrete datum 0 of a predictor failure, else -1
        double cumHazard; // expected Lambda (kSysmis: missing; NaN: the result keeps its old one)
        double survival;  // expected prediction (NaN: the prediction is untouched, 42)
    };
    // NaN can stand for "unchanged" because it is never an expected value. It equals nothing,
    // itself included, so the checks below have to use std::isnan.
    const double kKeep = std::nan("");
    const Small plain;
    Small centred;
    // The base point 3 belongs to px and 0 to pf. With x = 5 the linear predictor is 0.5 * (5 - 3)
    // = 1 and the hazard 0.3 * e, and with x = 3 it is 0 and the hazard stays 0.3.
    centred.base = {3.0, 0.0};
    Small late;
    // The table still starts at time 1, so time 3 must score 0.3. If the given bound 5 were used,
    // time 3 would lie before it and give hazard 0 and survival 1.
    late.minTime = 5.0; // the first time of a document listing time 5 before time 1
    Small strata;
    strata.stratified = true;
    Small contrast;
    contrast.contrasts = true;
    Small replace;
    replace.policy = ScoreModel::kMVPolicyReplace;
    Small errorOnly;
    errorOnly.policy = 2;
    Small unchecked;
    unchecked.validation = false;
    // Copied from centred so that the base point 3 stays set while the beta becomes 0. Any x must
    // then leave the hazard at the baseline 0.3.
    Small zeroBeta = centred;
    zeroBeta.betaX = 0.0;
    // Columns follow the fields of Case. The expected hazard is table(t) * exp(eta) with eta = 0.5
    // * x, plus ln 2 when f is 2: at time 2, f = 2 gives 0.3 * 2 = 0.6, and x = 2 gives 0.3 * e,
    // about 0.815. A stratum given as number 2 matches "2.0" by value, while the text "2" does
    // not. Failures of stratum or end time keep both old values, whereas a missing predictor under
    // policies 0 and 1 still sets the prediction to missing.
    const Case cases[] = {
        {"at a table time", plain, N(0), N(1), N(2), kAbsentCell, 0, -1, 0.3, std::exp(-0.3)},
        {"between table times", plain, N(0), N(1), N(3), kAbsentCell, 0, -1, 0.3, std::exp(-0.3)},
        {"after the last time", plain, N(0), N(1), N(5.5), kAbsentCell, 0, -1, 0.6, std::exp(-0.6)},
        {"at the upper bound", plain, N(0), N(1), N(6), kAbsentCell, 0, -1, 0.6, std::exp(-0.6)},
        {"before the lower bound", plain, N(0), N(1), N(0.5), kAbsentCell, 0, -1, 0.0, 1.0},
        {"past the upper bound", plain, N(0), N(1), N(7), kAbsentCell, 0, -1, kSysmis, kSysmis},
        {"eta ln 2 by the factor", plain, N(0), N(2), N(2), kAbsentCell, 0, -1, 0.6, std::exp(-0.6)},
        {"covariate at its base point", centred, N(3), N(1), N(2), kAbsentCell, 0, -1, 0.3, std::exp(-0.3)},
        {"covariate above its base point", centred, N(5), N(1), N(2), kAbsentCell, 0, -1, 0.3 * std::exp(1.0),
         std::exp(-0.3 * std::exp(1.0))},
        {"zero beta skips its base point", zeroBeta, N(5), N(1), N(2), kAbsentCell, 0, -1, 0.3, std::exp(-0.3)},
        {"covariate power 1", plain, N(2), N(1), N(2), kAbsentCell, 0, -1, 0.3 * std::exp(1.0),
         std::exp(-0.3 * std::exp(1.0))},
        {"lower bound is the smallest time", late, N(0), N(1), N(3), kAbsentCell, 0, -1, 0.3, std::exp(-0.3)},
        {"numeric stratum matches 2.0", strata, N(0), N(1), N(2), N(2), 0, -1, 2.0, std::exp(-2.0)},
        {"first stratum", strata, N(0), N(1), N(2), N(1), 0, -1, 0.3, std::exp(-0.3)},
        {"text stratum 2.0 matches byte for byte", strata, N(0), N(1), N(2), T("2.0"), 0, -1, 2.0, std::exp(-2.0)},
        {"text stratum 2 does not match 2.0", strata, N(0), N(1), N(2), T("2"), 90029, -1, kKeep, kKeep},
        {"unmatched stratum", strata, N(0), N(1), N(2), N(3), 90029, -1, kKeep, kKeep},
        {"absent stratum", strata, N(0), N(1), N(2), kAbsentCell, 90029, -1, kKeep, kKeep},
        {"missing stratum", strata, N(0), N(1), N(2), kMissingCell, 90029, -1, kKeep, kKeep},
        {"absent end time", plain, N(0), N(1), kAbsentCell, kAbsentCell, 90029, -1, kKeep, kKeep},
        {"missing end time", plain, N(0), N(1), kMissingCell, kAbsentCell, 90029, -1, kKeep, kKeep},
        {"contrast cell", contrast, N(0), N(2), N(2), kAbsentCell, 0, -1, 0.3 * std::exp(0.5 * ln2),
         std::exp(-0.3 * std::exp(0.5 * ln2))},
        {"contrast row missing", contrast, N(0), N(3), N(2), kAbsentCell, 90017, -1, kKeep, kKeep},
        {"contrast level unknown", contrast, N(0), N(7), N(2), kAbsentCell, 90017, -1, kKeep, kKeep},
        {"missing covariate, policy 1", plain, kMissingCell, N(1), N(2), kAbsentCell, 90029, 0, kKeep, kSysmis},
        {"absent factor, policy 1", plain, N(0), kAbsentCell, N(2), kAbsentCell, 90029, 1, kKeep, kSysmis},
        {"missing covariate, policy 2", errorOnly, kMissingCell, N(1), N(2), kAbsentCell, 90029, 0, kKeep, kKeep},
        {"missing covariate replaced, policy 0", replace, kMissingCell, N(1), N(2), kAbsentCell, 0, -1,
         0.3 * std::exp(2.0), std::exp(-0.3 * std::exp(2.0))},
        {"absent covariate unchecked is 0", unchecked, kAbsentCell, N(2), N(2), kAbsentCell, 0, -1, 0.6, std::exp(-0.6)},
        {"absent factor unchecked matches no level", unchecked, N(2), kAbsentCell, N(2), kAbsentCell, 0, -1,
         0.3 * std::exp(1.0), std::exp(-0.3 * std::exp(1.0))},
        {"absent factor, policy 0", replace, N(0), kAbsentCell, N(2), kAbsentCell, 90029, 1, kKeep, kSysmis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CoxRegModel> model = BuildSmall(c.model);
        ASSERT_NE(model, nullptr);
        // A reused result holding survival 42 and cumulative hazard 42.
        auto* reused = new CoxRegResult(nullptr);
        // 42 cannot be a survival, and none of the cases expects it as a hazard, so finding it
        // afterwards shows that the value was not written.
        reused->SetPrediction(new NumericValue(42.0));
        reused->SetCumHazardValue(42.0);
        reused->SetDeadString("kept");
        ScoreResult* result = reused;
        CaseRecord record;
        Put(record, "x", c.x);
        Put(record, "f", c.f);
        Put(record, "t", c.t);
        Put(record, "g", c.g);
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        // A result that already has the right type must be filled in place, on success and on
        // failure alike. The reads through reused below depend on it.
        ASSERT_EQ(result, reused);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        // The datum is the index of the failing predictor in AddPredictor order: 0 for x, 1 for f.
        if (c.datum >= 0) {
            EXPECT_EQ(status.GetDiscreteDatum(0), c.datum);
        }
        const double survival = reused->GetPrediction()->GetDouble();
        const double cumHazard = reused->GetCumHazardValue();
        if (std::isnan(c.survival)) {
            EXPECT_EQ(survival, 42.0);
        } else if (c.survival == kSysmis) {
            EXPECT_EQ(survival, kSysmis);
        } else {
            // Computed values may differ by rounding in the last digits, while the 42 and the
            // missing marker above are compared exactly because they are stored, not computed.
            EXPECT_NEAR(survival, c.survival, 1e-14);
        }
        if (std::isnan(c.cumHazard)) {
            EXPECT_EQ(cumHazard, 42.0);
        } else if (c.cumHazard == kSysmis) {
            EXPECT_EQ(cumHazard, kSysmis);
        } else {
            EXPECT_NEAR(cumHazard, c.cumHazard, 1e-14);
        }
        // The event text is not refreshed in a reused result. Only a result that GetScore creates
        // itself receives the model's target string, as the next test shows.
        EXPECT_EQ(reused->GetDeadString(), "kept");
        delete result;
    }
}

TEST(CoxRegModelTest, ResultOfAnotherTypeIsReplacedAndGetsTheEventValues) {
    std::unique_ptr<CoxRegModel> model = BuildSmall(Small());
    // This result has another type, so GetScore must put a new object into the pointer. The test
    // keeps no second pointer to the old one and deletes only what result holds at the end.
    ScoreResult* result = new TestRegResult(ScoreResult::RT_LR);
    CaseRecord record;
    Put(record, "x", N(0));
    Put(record, "f", N(1));
    Put(record, "t", N(2));
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    auto* cox = dynamic_cast<CoxRegResult*>(result);
    ASSERT_NE(cox, nullptr);
    EXPECT_EQ(cox->GetScoreResultType(), 17);
    // The whole target string is carried over, with both event values and the trailing comma.
    EXPECT_EQ(cox->GetDeadString(), "1,2,");
    EXPECT_NEAR(cox->GetPrediction()->GetDouble(), std::exp(-0.3), 1e-15);
    EXPECT_EQ(model->GetModelType(), 27);
    // A null record is reported as an error, not dereferenced. The result must survive the failed
    // call, since it is deleted right after.
    EXPECT_EQ(model->GetScore(nullptr, result, false).GetErrorCode(), 90029);
    delete result;
}

// Setup accepts a layout only when the tables, minimums and maximums are equal in number and match
// the strata: one table without categories, otherwise one per category. Nothing given at all also
// passes, but a stratum variable without categories does not.
TEST(CoxRegModelTest, SetupRefusesTablesThatDoNotLineUpWithTheStrata) {
    struct Layout {
        const char* what;
        size_t tables;
        std::vector<std::string> categories;
        size_t minTimes, maxTimes;
        std::string stratumVariable;
        bool ok;
    };
    const Layout layouts[] = {
        {"unstratified", 1, {}, 1, 1, "", true},
        {"two strata", 2, {"a", "b"}, 2, 2, "g", true},
        {"unstratified with two tables", 2, {}, 2, 2, "", false},
        {"no baseline given yet", 0, {}, 0, 0, "", true},
        {"bounds without a table", 0, {}, 1, 1, "", false},
        {"a maximum missing", 2, {"a", "b"}, 2, 1, "g", false},
        {"a minimum missing", 2, {"a", "b"}, 1, 2, "g", false},
        {"a table missing", 1, {"a", "b"}, 2, 2, "g", false},
        {"stratum variable without strata", 1, {}, 1, 1, "g", false},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        CoxRegModel model(26);
        model.SetScoreDictionary(MakeDictionary());
        ASSERT_TRUE(model.AddPredictor("x"));
        ASSERT_TRUE(model.SetVarRole("x", ScoreModel::kRoleCovariate));
        // Only the counts vary between layouts, so each table is the same single row. The
        // parentheses matter: with braces, std::vector<double> would take the count below as an
        // element.
        model.SetCumHazardTable(std::vector<CoxRegModel::HazardTable>(l.tables, {{1.0, 0.5}}), l.categories,
                                l.stratumVariable);
        model.SetMinMaxTime(std::vector<double>(l.minTimes, 1.0), std::vector<double>(l.maxTimes, 2.0));
        EXPECT_EQ(model.Setup(), l.ok);
    }
}

// Factors may all go without contrasts, as in BuildFromFit, but once one factor has a matrix the
// other needs one too.
TEST(CoxRegModelTest, SetupRefusesAFactorWithoutItsContrastMatrix) {
    CoxRegModel model(26);
    model.SetScoreDictionary(MakeDictionary());
    ASSERT_TRUE(model.AddPredictor("a"));
    ASSERT_TRUE(model.AddPredictor("g"));
    ASSERT_TRUE(model.SetVarRole("a", ScoreModel::kRoleFactor));
    ASSERT_TRUE(model.SetVarRole("g", ScoreModel::kRoleFactor));
    // A name that was not added as a predictor is refused at once, before Setup runs.
    EXPECT_FALSE(model.SetContrastMatrix("nope", {{1.0}}, {new NumericValue(1.0)}));
    ASSERT_TRUE(model.SetContrastMatrix("a", {{1.0}}, {new NumericValue(1.0)}));
    model.SetCumHazardTable({{{1.0, 0.5}}}, {}, "");
    model.SetMinMaxTime({1.0}, {2.0});
    // Only "a" has its matrix at this point, so "g" makes Setup fail. The same model must accept
    // the missing matrix afterwards and pass a second Setup.
    EXPECT_FALSE(model.Setup());
    ASSERT_TRUE(model.SetContrastMatrix("g", {{1.0}}, {new NumericValue(1.0)}));
    EXPECT_TRUE(model.Setup());
}

// Copying and assigning carry over different parts of a result, and neither takes the cumulative
// hazard. Code that needs the hazard in the target has to set it there itself.
TEST(CoxRegResultTest, CopyTakesTheEventTextAssignmentOnlyThePrediction) {
    CoxRegResult source(nullptr);
    source.SetPrediction(new NumericValue(0.25));
    source.SetDeadString("1,");
    source.SetCumHazardValue(1.5);
    EXPECT_EQ(source.GetConfidence(), -1.0);

    const CoxRegResult copy(source);
    // The copy must own a separate prediction object. A shared pointer would let a change to one
    // result show up in the other.
    ASSERT_NE(copy.GetPrediction(), source.GetPrediction());
    EXPECT_EQ(copy.GetPrediction()->GetDouble(), 0.25);
    EXPECT_EQ(copy.GetDeadString(), "1,");
    // The source holds 1.5, but a copy starts with the hazard system-missing.
    EXPECT_EQ(copy.GetCumHazardValue(), kSysmis);

    CoxRegResult assigned(nullptr);
    // The target gets values that differ from the source beforehand, so the checks can tell "kept"
    // from "copied".
    assigned.SetDeadString("2,");
    assigned.SetCumHazardValue(3.0);
    // Only the prediction changes to 0.25. The text "2," and the hazard 3.0 stay those of the
    // target.
    assigned = source;
    EXPECT_EQ(assigned.GetPrediction()->GetDouble(), 0.25);
    EXPECT_EQ(assigned.GetDeadString(), "2,");
    EXPECT_EQ(assigned.GetCumHazardValue(), 3.0);
}

// The stratified model with base points is used because it makes Display print the stratum and
// base point sections as well as the tables.
TEST(CoxRegModelTest, DisplayShowsTheStrataAndTables) {
    std::unique_ptr<CoxRegModel> model = BuildSmall([] {
        Small s;
        s.stratified = true;
        s.base = {3.0, 0.0};
        return s;
    }());
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // Each text is searched for on its own, so their order in the output is not checked, but
    // spaces and line ends must match exactly. "value=2.0" shows that the category is printed as
    // given, and the row at time 5 can come only from the first stratum, as the second ends at
    // time 2.
    for (const char* expected : {"Begin display of CoxRegModel", "endTimeVariable: t\n", "X-BasePoint: \n3\n",
                                 "X-Stratum varName=g\n", "value=2.0\n", "  X-BaseCumHazardTable: \n",
                                 "     time=5; cumHazard= 0.6\n", "End display of CoxRegModel"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

}  // namespace cox_reg_model_test

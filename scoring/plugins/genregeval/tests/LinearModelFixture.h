#ifndef GENREGEVAL_TESTS_LINEARMODELFIXTURE_H
#define GENREGEVAL_TESTS_LINEARMODELFIXTURE_H

// Builds general linear and linear regression models from a fit of the reference file the way
// a translator would (AddPredictor, AddParameter, Setup, table cells, FinishSetup), and case
// records from the file's new rows.

#include "GoldenFits.h"
#include "TestRegressionModel.h"
#include "genregeval/LRResult.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace LinearModelFixture {

using namespace AkVelmoraScore_820;

constexpr double kSysmis = NumericValue::gSysmisValue;

struct Options {
    /// Statistics of a covariate: its missing replacement and mean (system-missing for none).
    std::map<std::string, std::pair<double, double>> stats;
    /// Betas that replace the fitted ones, by parameter index.
    std::map<int, double> betas;
    /// PP cell values that replace the fitted ones, by parameter index (parameters with one
    /// cell only).
    std::map<int, double> cells;
    /// Whether the covariance cells are given (the general linear model has no covariance
    /// matrix without them).
    bool covariance = true;
    /// x2 as a derived field: the identity of the data field x2raw (the records then carry
    /// x2raw in place of x2).
    bool derivedX2 = false;
    /// Called after the tables are filled, before FinishSetup.
    std::function<void(RegressionModel&)> beforeFinish;
};

// The fixture's fields: target y, factor a with levels 1 to 3, the other columns covariates.
inline BaseDictionary* MakeDictionary(const Options& options) {
    auto* data = new BaseDictionary();
    data->AddVar("y", new DictVar("y", ScoreDictVar::kNUMERIC_VAR));
    auto* a = new DictVar("a", ScoreDictVar::kNUMERIC_VAR);
    a->SetMLevel(ScoreDictVar::NOMINAL);
    for (int level = 1; level <= 3; ++level) a->AddScoreValueLabel(new NumericValue(level), std::to_string(level));
    data->AddVar("a", a);
    for (const char* name : {"x1", options.derivedX2 ? "x2raw" : "x2", "x2sq", "n", "lexp"}) {
        auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
        const auto it = options.stats.find(name);
        if (it != options.stats.end()) {
            auto* stats = new VarStats(-1e6, 1e6, it->second.second, 1.0);
            if (it->second.first != kSysmis) {
                const NumericValue replacement(it->second.first);
                stats->SetMissingReplacement(&replacement);
            }
            var->SetVarStats(stats);
        }
        data->AddVar(name, var);
    }
    return data;
}

/// A model of class M filled from fit g; nullptr (with a test failure) when Setup fails.
template <class M>
std::unique_ptr<M> Build(const GoldenFits::Model& g, const Options& options = Options()) {
    auto model = std::make_unique<M>();
    model->SetScoreDictionary(MakeDictionary(options));
    if (options.derivedX2) {
        auto* derived = new TransformationDictionary();
        auto* x2 = new TransformVar("x2", ScoreDictVar::kNUMERIC_VAR);
        x2->AddFieldNameAndTransExpression("x2raw", TransformationDictionary::TE_NORM_CONTINUOUS);
        x2->AddLinearNorm(-10.0, -10.0);
        x2->AddLinearNorm(10.0, 10.0);
        x2->AddNormInfo(1.0, 0.0); // slope and intercept of the segment
        derived->AddVar("x2", x2);
        derived->AddDerievedVarName("x2");
        model->SetTransformationScoreDictionary(derived);
        model->SetNeedDerivedPredictor(true);
    }
    EXPECT_TRUE(model->SetTargetVar(g.target));
    for (const GoldenFits::Predictor& p : g.predictors) {
        EXPECT_TRUE(model->AddPredictor(p.name));
        EXPECT_TRUE(model->SetVarRole(p.name, p.factor ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate));
    }
    for (const GoldenFits::Parameter& p : g.parameters) EXPECT_TRUE(model->AddParameter(p.name, p.rName));
    if (!model->Setup()) {
        ADD_FAILURE() << "Setup failed";
        return nullptr;
    }
    const std::string category = model->GetCategoryVector().at(0).first;
    for (const GoldenFits::Parameter& p : g.parameters) {
        const auto it = options.betas.find(p.index);
        const double beta = it != options.betas.end() ? it->second : g.betas.at(static_cast<size_t>(p.index));
        EXPECT_TRUE(model->GetParamTable()->SetCell(category, p.name, ParamTableCell(beta, 0)));
    }
    auto& numeric = model->GetNumericPPMatrix();
    for (const GoldenFits::PPCell& c : g.ppCells) {
        const std::string& parameter = g.parameters.at(static_cast<size_t>(c.parameter)).name;
        const auto it = options.cells.find(c.parameter);
        const double value = it != options.cells.end() ? it->second : c.value;
        EXPECT_TRUE(model->GetPPCMatrix()->SetCell(parameter, c.predictor, new NumericValue(value)));
        const int k = model->GetPredictorIndex(c.predictor);
        if (!numeric.empty()) numeric.at(static_cast<size_t>(c.parameter)).at(static_cast<size_t>(k)) = value;
    }
    if (options.covariance) {
        PCovMatrix* cov = model->CreatePCovMatrix();
        for (size_t i = 0; i < g.cov.size(); ++i) {
            for (size_t j = 0; j < g.cov[i].size(); ++j) {
                EXPECT_TRUE(cov->SetCell(g.parameters.at(j).name, g.parameters.at(i).name, g.cov[i][j]));
            }
        }
    }
    model->SetDF(g.df);
    if (options.beforeFinish) options.beforeFinish(*model);
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

/// A record of new row r of the reference file. A column named in missing holds the
/// system-missing number; a column named in absent is left out; with derivedX2 the column x2
/// is named x2raw.
inline std::unique_ptr<CaseRecord> Record(size_t r, const std::string& missing = "", const std::string& absent = "",
                                          bool derivedX2 = false) {
    const GoldenFits::File& file = GoldenFits::Scoring();
    auto record = std::make_unique<CaseRecord>();
    for (const std::string& column : file.columns) {
        if (column == absent) continue;
        const std::string name = derivedX2 && column == "x2" ? "x2raw" : column;
        record->Add(name, new NumericValue(column == missing ? kSysmis : file.Value(r, column)));
    }
    return record;
}

/// The relative tolerance tol scaled by the magnitude of x (taken as at least 0.1).
inline double Tol(double x, double tol) { return tol * std::max(0.1, std::fabs(x)); }

// The result a policy case starts from: none, a reused LRResult holding the prediction 42 (its
// value object handed back in reusedValue) and standard error 7, or a result of another type.
enum class Reuse { kNone, kLR, kOther };

inline AkVelmoraScore_820::ScoreResult* StartingResult(Reuse reuse, AkVelmoraScore_820::ScoreValue*& reusedValue) {
    using namespace AkVelmoraScore_820;
    reusedValue = nullptr;
    if (reuse == Reuse::kLR) {
        auto* lr = new LRResult(nullptr);
        reusedValue = new NumericValue(42.0);
        lr->SetPrediction(reusedValue);
        lr->SetStdDev(7.0);
        return lr;
    }
    if (reuse == Reuse::kOther) {
        ScoreResult* other = new TestRegResult(ScoreResult::RT_MLR);
        other->SetPrediction(new NumericValue(42.0));
        return other;
    }
    return nullptr;
}

/// The prediction's number; -1 without a prediction.
inline double Prediction(const AkVelmoraScore_820::ScoreResult* result) {
    return result->GetPrediction() == nullptr ? -1.0 : result->GetPrediction()->GetDouble();
}

/// One row of a missing-value policy table: row 5 of the file scored with x2 system-missing (or
/// absent), under the case's covariate statistics, policy and validation switch.
struct PolicyCase {
    const char* name;
    std::map<std::string, std::pair<double, double>> stats; // covariate -> (replacement, mean)
    int policy;        // set before FinishSetup; -1 leaves the constructed policy
    bool validation;
    bool absent;       // x2 left out rather than system-missing
    Reuse reuse;
    int policyAfter;
    long code;         // 0 for OK
    double prediction; // expected; kSysmis for missing; 42 for "left as it was"
};

/// How a model writes a missing prediction into a reused result: into the reused value object
/// (kept), or as a new number.
enum class MissingInReused { kKeepsValue, kNewNumber };

/// Builds ModelClass from g for the case, scores the row and checks the status code, the policy
/// after FinishSetup, the prediction (a number always), what became of a reused prediction and
/// that a failed record computes nothing else.
template <typename ModelClass>
void ExpectPolicyCase(const GoldenFits::Model& g, size_t row, const PolicyCase& c, MissingInReused missingInReused) {
    using namespace AkVelmoraScore_820;
    SCOPED_TRACE(c.name);
    Options options;
    options.stats = c.stats;
    if (c.policy >= 0) {
        const int policy = c.policy;
        options.beforeFinish = [policy](RegressionModel& m) { m.SetMissingValuePolicy(policy); };
    }
    auto model = Build<ModelClass>(g, options);
    ASSERT_TRUE(model);
    model->SetScoreCaseValidationCheck(c.validation);
    EXPECT_EQ(model->GetMissingValuePolicy(), c.policyAfter);

    ScoreValue* reusedValue = nullptr;
    ScoreResult* result = StartingResult(c.reuse, reusedValue);
    auto record = c.absent ? Record(row, "", "x2") : Record(row, "x2");
    const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
    EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), c.code);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR);
    ASSERT_NE(result->GetPrediction(), nullptr);
    EXPECT_EQ(result->GetPrediction()->GetType(), ScoreValue::NUMERIC);
    const bool missing = c.prediction == kSysmis;
    if (missing) {
        EXPECT_EQ(Prediction(result), kSysmis);
    } else {
        EXPECT_NEAR(Prediction(result), c.prediction, Tol(c.prediction, 1e-12));
    }
    if (c.reuse == Reuse::kLR) {
        if (missing && missingInReused == MissingInReused::kNewNumber) {
            EXPECT_NE(result->GetPrediction(), reusedValue);
        } else {
            EXPECT_EQ(result->GetPrediction(), reusedValue);
        }
    }
    auto* lr = static_cast<LRResult*>(result);
    if (c.code != 0) {
        // A failed record computes nothing else.
        EXPECT_EQ(lr->GetStdDev(), c.reuse == Reuse::kLR ? 7.0 : -1.0);
        EXPECT_EQ(lr->GetCIBottom(), kSysmis);
    } else {
        EXPECT_GT(lr->GetStdDev(), 0.0);
    }
    delete result;
}

/// With degrees of freedom of 0 or below (or missing) the model scores row r of the fit g with
/// its standard error but no interval: a reused result's earlier interval is cleared.
template <typename ModelClass>
void ExpectNoIntervalWithoutDF(const GoldenFits::Model& g, size_t r, std::initializer_list<double> dfs) {
    using namespace AkVelmoraScore_820;
    for (double df : dfs) {
        SCOPED_TRACE("df " + std::to_string(df));
        auto model = Build<ModelClass>(g);
        ASSERT_TRUE(model);
        model->SetDF(df);
        auto* reused = new LRResult(nullptr);
        reused->SetCIBottom(1.0);
        reused->SetCITop(2.0);
        ScoreResult* result = reused;
        auto record = Record(r);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        EXPECT_EQ(result, reused);
        EXPECT_NEAR(reused->GetStdDev(), g.lmPreds[r].se, 1e-9);
        EXPECT_EQ(reused->GetCIBottom(), kSysmis);
        EXPECT_EQ(reused->GetCITop(), kSysmis);
        delete result;
    }
}

/// Scores every new row of the lm fit g with a model built from it: the prediction and its
/// standard error equal R's (1e-12 relative, 1e-9), the interval is fit -/+ se * t05(df) (1e-12
/// relative) and within 5e-7 se of R's qt interval.
template <typename ModelClass>
void ExpectMatchesLm(const GoldenFits::Model& g) {
    using namespace AkVelmoraScore_820;
    auto model = Build<ModelClass>(g);
    ASSERT_TRUE(model);
    const double t = ModelClass::t05(g.df);
    ScoreResult* result = nullptr;
    for (const GoldenFits::LmPred& p : g.lmPreds) {
        SCOPED_TRACE("row " + std::to_string(p.row));
        auto record = Record(static_cast<size_t>(p.row));
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        auto* lr = dynamic_cast<LRResult*>(result);
        ASSERT_NE(lr, nullptr);
        EXPECT_NEAR(Prediction(lr), p.fit, Tol(p.fit, 1e-12));
        EXPECT_NEAR(lr->GetStdDev(), p.se, 1e-9);
        EXPECT_NEAR(lr->GetCIBottom(), p.fit - p.se * t, Tol(p.fit - p.se * t, 1e-12));
        EXPECT_NEAR(lr->GetCITop(), p.fit + p.se * t, Tol(p.fit + p.se * t, 1e-12));
        // The tabled quantile is close to R's qt.
        EXPECT_NEAR(lr->GetCIBottom(), p.lower, 5e-7 * p.se);
        EXPECT_NEAR(lr->GetCITop(), p.upper, 5e-7 * p.se);
    }
    delete result;
}

/// The same fit with x2 computed from x2raw by the transformation dictionary for every record:
/// the prediction and its standard error equal R's.
template <typename ModelClass>
void ExpectDerivedPredictorMatches(const GoldenFits::Model& g) {
    using namespace AkVelmoraScore_820;
    Options options;
    options.derivedX2 = true;
    auto model = Build<ModelClass>(g, options);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->GetPredictorVars()[static_cast<size_t>(model->GetPredictorIndex("x2"))]->IsDerivedVariable());
    ScoreResult* result = nullptr;
    for (const GoldenFits::LmPred& p : g.lmPreds) {
        SCOPED_TRACE("row " + std::to_string(p.row));
        auto record = Record(static_cast<size_t>(p.row), "", "", true);
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        EXPECT_NEAR(Prediction(result), p.fit, Tol(p.fit, 1e-12));
        EXPECT_NEAR(static_cast<LRResult*>(result)->GetStdDev(), p.se, 1e-9);
    }
    delete result;
}

} // namespace LinearModelFixture

#endif

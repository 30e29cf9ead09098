// The inference statistics and the record scorer of whole fits through the model builder.
//
// sleepstudy and Orthodont (REML, Satterthwaite df) fitted from the data against lmerTest and
// numDeriv at lme4's optimum (tests/data/lmer_inference_r.csv, tools/refgen/glmmfit_lmertest.R)
// and against lme4's predictions, the dense inverse of the coefficient matrix and contest1D
// (tests/data/glmm_scoring_r.csv, tools/refgen/glmmfit_scoring.R). The fit stops short of lme4's
// optimum: its objective within 1e-8 relative, its thetas a few units of 1e-6 relative off (the
// builder's fit tests hold 1e-4). The statistics move to first order with the thetas, so each
// tolerance is the thetas' error times the statistic's sensitivity, with room of about ten:
//   fixed-effect standard errors and t 1e-6 relative (seen: 1e-7); Type III F 1e-6 relative
//   (2e-7); Satterthwaite df and the tests' denominator df 1e-3 relative, lmerTest's own limit
//   (it differentiates vcov numerically); theta standard errors 5e-5 relative (6e-6: they carry
//   the Hessian's third derivatives times the thetas' error); -2 log L and the criteria 1e-10
//   relative (flat at the optimum: second order in the thetas' error); linear predictors, means
//   and standard errors 1e-6 of max(1, |value|) (1e-7), residuals and Pearson residuals the
//   absolute error that allows in eta; interval bounds 1e-6 of max(1, |bound|) (2e-8).

#include "DerivFixture.h"
#include "ArmedAllocationCounter.h"
#include "LmerOptimumFixture.h"
#include "ModelBuilderFixture.h"
#include "OuterLoopFixture.h"
#include "QuotedCsv.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace glmm_model_builder_inference_test {

using namespace buildertest;
using glmmestimationtest::LmerOptimumOf;
using scorertest::ExpectClose;
using scorertest::IsMissing;
using scorertest::MakeRecord;
using scorertest::ReadScoringReference;
using scorertest::ScoringReference;
using scorertest::Values;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;
using AkGLMM_800::GLMMInference;
using AkGLMM_800::GLMMScoreStats;

constexpr double kSeTolerance = 1e-6;
constexpr double kDfTolerance = 1e-3;
constexpr double kFTolerance = 1e-6;
constexpr double kThetaSeTolerance = 5e-5;
constexpr double kCriterionTolerance = 1e-10;
constexpr double kScoreTolerance = 1e-6;
constexpr double kBoundTolerance = 1e-6;

// quantity -> row -> value of one model.
using InferenceReference = std::map<std::string, std::map<int, double>>;

InferenceReference ReadInferenceReference(const std::string& model) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/lmer_inference_r.csv");
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cRow = t.Column("row");
    const int cValue = t.Column("value");
    InferenceReference out;
    for (const quotedcsv::CsvRow& r : t.rows) {
        if (r[cModel].text != model) continue;
        out[r[cQuantity].text][glmmestimationtest::ParseIndex(r[cRow].text)] = quotedcsv::ParseNumber(r[cValue].text);
    }
    EXPECT_FALSE(out.empty()) << "no reference for " << model;
    return out;
}

void ExpectRel(double actual, double expected, double tol, const std::string& what) {
    EXPECT_FALSE(IsMissing(actual)) << what;
    EXPECT_NEAR(actual, expected, tol * std::fabs(expected)) << what;
}

// The REML models of the references, thetas left to the fit.
derivtest::Case ModelCase(const std::string& model, C::DegreesFreedomType df) {
    derivtest::Case c = model == "sleepstudy" ? derivtest::Sleepstudy({})
                                              : derivtest::OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, {});
    c.settings.SetThetaEstType(C::THETA_REPL);
    c.settings.SetDegreesFreedomType(df);
    return c;
}

TEST(GLMMModelBuilderInference, FullFitsGiveLmerTestsTablesTestsAndCriteria) {
    struct Subject {
        std::string model;
        std::vector<int> typeIIIOfRow;  // the library's test of each of R's anova rows
    };
    for (const Subject& sub : {Subject{"sleepstudy", {1}}, Subject{"Orthodont", {1, 2, 3}}}) {
        SCOPED_TRACE(sub.model);
        const derivtest::Case c = ModelCase(sub.model, C::DF_SATTERTHWAITE);
        Fit f;
        RunFit(f, c.settings, c.rows, c.nCats);
        ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
        ASSERT_TRUE(f.builder->IsModelBuilt());
        const GLMMInference* inf = f.builder->GetInference();
        ASSERT_NE(inf, nullptr);
        ASSERT_NE(f.builder->GetSatterthwaite(), nullptr);
        EXPECT_EQ(inf->GetSatterthwaite(), f.builder->GetSatterthwaite());
        EXPECT_EQ(f.builder->GetBeta(), inf->GetBeta());
        const InferenceReference ref = ReadInferenceReference(sub.model);

        const double rank = static_cast<double>(ref.at("se").size());
        EXPECT_EQ(inf->GetDF(), static_cast<double>(c.rows.size()) - rank);

        const auto& beta = inf->GetBetaParamStats();
        ASSERT_EQ(beta.size(), static_cast<std::size_t>(f.builder->GetDesignMatrix()->GetNFixedParameters()));
        std::vector<double> dfs;
        ReVero_820::AkRectMatrix identity(static_cast<int>(beta.size()), static_cast<int>(beta.size()), true);
        for (std::size_t j = 0; j < beta.size(); ++j) identity.SetElem(static_cast<int>(j), static_cast<int>(j), 1.0);
        f.builder->GetSatterthwaite()->ComputeDF4FixedOverallNIndiv(identity, inf->GetBeta(), dfs);
        for (std::size_t j = 0; j < beta.size(); ++j) {
            const int col = static_cast<int>(j);
            const std::string what = "beta " + std::to_string(j);
            if (!ref.at("se").count(col)) {
                EXPECT_TRUE(beta[j].redundant) << what;
                continue;
            }
            ExpectRel(beta[j].stdError, ref.at("se").at(col), kSeTolerance, what + " se");
            ExpectRel(beta[j].waldChiSquare, ref.at("t").at(col), kSeTolerance, what + " t");
            ExpectRel(dfs[j], ref.at("df").at(col), kDfTolerance, what + " df");
        }

        const ReVero_820::AkModelTestStats* typeIII = inf->GetTypeIIITestStats();
        ASSERT_NE(typeIII, nullptr);
        for (std::size_t r = 0; r < sub.typeIIIOfRow.size(); ++r) {
            const ReVero_820::AkTestStats* t = typeIII->GetTestStats(sub.typeIIIOfRow[r]);
            ASSERT_NE(t, nullptr);
            const int row = static_cast<int>(r);
            ExpectRel(t->GetWald(), ref.at("F").at(row), kFTolerance, "F " + std::to_string(r));
            EXPECT_EQ(t->GetDF(), ref.at("numdf").at(row));
            ExpectRel(t->GetDF2(), ref.at("dendf").at(row), kDfTolerance, "dendf " + std::to_string(r));
        }
        EXPECT_NE(inf->GetCorrectedModelTest(), nullptr);

        const auto& theta = inf->GetThetaParamStats();
        ASSERT_EQ(theta.size(), ref.at("theta_se").size());
        for (std::size_t k = 0; k < theta.size(); ++k) {
            EXPECT_EQ(theta[k].estimate, f.builder->GetTheta()[k]) << k;
            ExpectRel(theta[k].stdError, ref.at("theta_se").at(static_cast<int>(k)), kThetaSeTolerance,
                      "theta se " + std::to_string(k));
        }

        const AkGLMM_800::GLMMGoodnessOfFit& gof = inf->GetGoodnessOfFit();
        ExpectRel(gof.GetLL(), ref.at("minus2ll").at(0), kCriterionTolerance, "-2LL");
        ExpectRel(gof.GetAICValue(), ref.at("aic").at(0), kCriterionTolerance, "AIC");
        ExpectRel(gof.GetAICCValue(), ref.at("aicc").at(0), kCriterionTolerance, "AICC");
        ExpectRel(gof.GetBICValue(), ref.at("bic").at(0), kCriterionTolerance, "BIC");
        ExpectRel(gof.GetCAICValue(), ref.at("caic").at(0), kCriterionTolerance, "CAIC");
    }
}

const std::vector<C::ScoreType> kGeneralTypes = {
    C::SCORE_XBPRED,         C::SCORE_XBSTDERROR,      C::SCORE_MEANPRED,         C::SCORE_CIMEAN_LOWER,
    C::SCORE_RESID_LINK,     C::SCORE_PEARSON_LINK,    C::SCORE_MQL_XBPRED,       C::SCORE_MQL_XBSTDERROR,
    C::SCORE_MQL_MEANPRED,   C::SCORE_MQL_CIMEAN_UPPER, C::SCORE_MQL_RESID_LINK, C::SCORE_MQL_PEARSON_LINK};

// Scores through the builder after a full fit against lme4's predictions and R's dense inverse;
// the mean intervals at the residual df, or with Satterthwaite's method the marginal ones at the
// df of the record's fixed row (contest1D): the scorer has the calculator, not the residual df.
TEST(GLMMModelBuilderInference, ScoresAfterAFullFitEqualR) {
    const ScoringReference ref = ReadScoringReference();
    for (const std::string model : {"sleepstudy", "Orthodont"}) {
        for (C::DegreesFreedomType dfType : {C::DF_RESIDUAL, C::DF_SATTERTHWAITE}) {
            const bool satterthwaite = dfType == C::DF_SATTERTHWAITE;
            SCOPED_TRACE(model + (satterthwaite ? " Satterthwaite" : " residual"));
            derivtest::Case c = ModelCase(model, dfType);
            c.settings.SetScoringTypes(kGeneralTypes);
            Fit f;
            RunFit(f, c.settings, c.rows, c.nCats);
            ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
            EXPECT_EQ(f.builder->GetSatterthwaite() != nullptr, satterthwaite);
            EXPECT_EQ(f.builder->GetScoringTypes(), kGeneralTypes);
            ASSERT_EQ(f.builder->GetInference()->GetDF(), Values(ref, model, "df_residual").at(0));
            const auto v = [&](const char* q, std::size_t i) { return Values(ref, model, q).at(i); };
            GLMMScoreStats s;
            for (std::size_t i = 0; i < c.rows.size(); ++i) {
                s.predCategory = 7;  // Score resets the record first
                ASSERT_TRUE(f.builder->Score(MakeRecord(c.rows[i]), s).IsOK()) << i;
                const std::string at = "record " + std::to_string(i) + " ";
                EXPECT_EQ(s.predCategory, -1) << at;
                ExpectClose(s.xbPred, v("eta_pql", i), kScoreTolerance, at + "PQL eta");
                ExpectClose(s.mqlXbPred, v("eta_mql", i), kScoreTolerance, at + "MQL eta");
                ExpectClose(s.xbStdError, v("se_pql", i), kScoreTolerance, at + "PQL se");
                ExpectClose(s.mqlXbStdError, v("se_mql", i), kScoreTolerance, at + "MQL se");
                ExpectClose(s.predValue, v("eta_pql", i), kScoreTolerance, at + "PQL mean");
                ExpectClose(s.mqlPredValue, v("eta_mql", i), kScoreTolerance, at + "MQL mean");
                // y - eta carries the absolute error of eta; the Pearson residuals that over
                // sigma (about 25 here).
                const double absPql = kScoreTolerance * std::max(1.0, std::fabs(v("eta_pql", i)));
                const double absMql = kScoreTolerance * std::max(1.0, std::fabs(v("eta_mql", i)));
                EXPECT_NEAR(s.xbResid, v("resid_pql", i), absPql) << at + "PQL residual";
                EXPECT_NEAR(s.mqlXbResid, v("resid_mql", i), absMql) << at + "MQL residual";
                EXPECT_NEAR(s.xbPearsonResid, v("pearson_pql", i), absPql) << at + "PQL Pearson";
                EXPECT_NEAR(s.mqlXbPearsonResid, v("pearson_link_mql", i), absMql) << at + "MQL Pearson";
                if (satterthwaite) {
                    ExpectClose(s.mqlLbCIMeanPred, v("ci_mql_satt_lower", i), kBoundTolerance, at + "MQL lower");
                    ExpectClose(s.mqlUbCIMeanPred, v("ci_mql_satt_upper", i), kBoundTolerance, at + "MQL upper");
                } else {
                    ExpectClose(s.lbCIMeanPred, v("ci_pql_lower", i), kBoundTolerance, at + "PQL lower");
                    ExpectClose(s.ubCIMeanPred, v("ci_pql_upper", i), kBoundTolerance, at + "PQL upper");
                    ExpectClose(s.mqlLbCIMeanPred, v("ci_mql_lower", i), kBoundTolerance, at + "MQL lower");
                    ExpectClose(s.mqlUbCIMeanPred, v("ci_mql_upper", i), kBoundTolerance, at + "MQL upper");
                }
            }
        }
    }
}

// With the settings' transform switch on, the design is centred and scaled for the fit (and the
// target centred); the inference carries beta and its covariance back, so the tables and the
// scores are those of the plain fit.
TEST(GLMMModelBuilderInference, TransformedFitScoresAndTablesOnThePredictorsScale) {
    const ScoringReference ref = ReadScoringReference();
    const InferenceReference inferenceRef = ReadInferenceReference("sleepstudy");
    derivtest::Case c = ModelCase("sleepstudy", C::DF_RESIDUAL);
    c.settings.SetTransformEffects(true);
    c.settings.SetScoringTypes(kGeneralTypes);
    Fit f;
    RunFit(f, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
    ASSERT_TRUE(f.builder->IsFixedEffectsTransformed());
    ASSERT_TRUE(f.builder->IsDependentTransformed());
    const auto& beta = f.builder->GetInference()->GetBetaParamStats();
    for (const auto& [col, se] : inferenceRef.at("se"))
        ExpectRel(beta[static_cast<std::size_t>(col)].stdError, se, kSeTolerance, "se " + std::to_string(col));
    GLMMScoreStats s;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        ASSERT_TRUE(f.builder->Score(MakeRecord(c.rows[i]), s).IsOK()) << i;
        const std::string at = "record " + std::to_string(i) + " ";
        ExpectClose(s.xbPred, Values(ref, "sleepstudy", "eta_pql").at(i), kScoreTolerance, at + "PQL eta");
        ExpectClose(s.mqlXbPred, Values(ref, "sleepstudy", "eta_mql").at(i), kScoreTolerance, at + "MQL eta");
        ExpectClose(s.xbStdError, Values(ref, "sleepstudy", "se_pql").at(i), kScoreTolerance, at + "PQL se");
        ExpectClose(s.mqlXbStdError, Values(ref, "sleepstudy", "se_mql").at(i), kScoreTolerance, at + "MQL se");
    }
}

// Score types set before the build are the scorer's; without them the settings' are; types set
// after the build reach the scorer.
TEST(GLMMModelBuilderInference, ScoreTypesSetBeforeTheBuildAreUsed) {
    const derivtest::Case c = derivtest::Dyestuff({});
    GLMMSettings s = c.settings;
    s.SetScoringTypes({C::SCORE_XBPRED});
    const std::vector<C::ScoreType> own = {C::SCORE_MQL_XBPRED, C::SCORE_XBSTDERROR};
    for (bool setBefore : {false, true}) {
        SCOPED_TRACE(setBefore);
        Fit f;
        f.settings = s;
        f.vars = VarListOf(2, c.nCats);
        f.source = std::make_unique<aktest::VectorRecordSource>(c.rows);
        f.builder = std::make_unique<GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel, f.warnings);
        EXPECT_TRUE(f.builder->GetScoringTypes().empty());
        EXPECT_EQ(f.builder->GetScorer(), nullptr);
        if (setBefore) f.builder->SetScoringTypes(own);
        ASSERT_TRUE(f.builder->BuildModel(*f.source).IsOK());
        ASSERT_NE(f.builder->GetScorer(), nullptr);
        const std::vector<C::ScoreType>& expected = setBefore ? own : s.GetScoringTypes();
        EXPECT_EQ(f.builder->GetScoringTypes(), expected);
        EXPECT_EQ(f.builder->GetScorer()->GetScoreTypes(), expected);
        GLMMScoreStats stats;
        ASSERT_TRUE(f.builder->Score(MakeRecord(c.rows.front()), stats).IsOK());
        EXPECT_EQ(IsMissing(stats.xbPred), setBefore);
        EXPECT_EQ(IsMissing(stats.mqlXbPred), !setBefore);
        EXPECT_EQ(IsMissing(stats.xbStdError), !setBefore);

        f.builder->SetScoringTypes({C::SCORE_MQL_XBSTDERROR});
        EXPECT_EQ(f.builder->GetScorer()->GetScoreTypes(), std::vector<C::ScoreType>{C::SCORE_MQL_XBSTDERROR});
        ASSERT_TRUE(f.builder->Score(MakeRecord(c.rows.front()), stats).IsOK());
        EXPECT_TRUE(IsMissing(stats.xbPred) && IsMissing(stats.mqlXbPred));
        EXPECT_FALSE(IsMissing(stats.mqlXbStdError));
    }
}

// Scoring needs a finished fit: before the build 6, after a failed build its error; the
// record is left as it was.
TEST(GLMMModelBuilderInference, ScoringBeforeASuccessfulBuildIsRefused) {
    const derivtest::Case c = derivtest::Dyestuff({});
    Fit f;
    f.settings = c.settings;
    f.vars = VarListOf(2, c.nCats);
    f.builder = std::make_unique<GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel, f.warnings);
    GLMMScoreStats stats;
    stats.xbPred = 5.0;
    const AkCommon_820::AkStatus early = f.builder->Score(MakeRecord(c.rows.front()), stats);
    EXPECT_TRUE(early.IsError());
    EXPECT_EQ(early.GetErrorCode(), AkGLMM_800::GLMMStatus::kModelNotBuilt);
    EXPECT_EQ(stats.xbPred, 5.0);
    EXPECT_EQ(f.builder->GetScorer(), nullptr);

    Fit failed;
    RunFit(failed, c.settings, c.rows, c.nCats, [](aktest::VectorRecordSource& s) { s.FailNewPassWith(3); });
    ASSERT_TRUE(failed.status.IsError());
    EXPECT_EQ(failed.builder->Score(MakeRecord(c.rows.front()), stats), failed.status);
    EXPECT_EQ(failed.builder->GetScorer(), nullptr);
}

// A model with no fixed parameter (Dyestuff without intercept) has the theta table and neither
// the fixed table nor the tests.
TEST(GLMMModelBuilderInference, NoFixedParametersSkipTheFixedStatistics) {
    {
        SCOPED_TRACE("no fixed parameters");
        derivtest::Case c = derivtest::Dyestuff({});
        c.settings.SetInterceptUse(false);
        Fit f;
        RunFit(f, c.settings, c.rows, c.nCats);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        ASSERT_TRUE(f.builder->IsModelBuilt());
        EXPECT_TRUE(f.builder->GetBeta().empty());
        const GLMMInference* inf = f.builder->GetInference();
        ASSERT_NE(inf, nullptr);
        EXPECT_EQ(inf->GetThetaParamStats().size(), 2u);
        EXPECT_TRUE(inf->GetBetaParamStats().empty());
        EXPECT_EQ(inf->GetTypeIIITestStats(), nullptr);
        EXPECT_EQ(inf->GetCorrectedModelTest(), nullptr);
    }
}

// Cancels from the given pass of its source on, after half of that pass's records.
class CancelInPass : public AkCommon_820::AkQueryCancel {
public:
    CancelInPass(const aktest::VectorRecordSource& source, int pass) : frSource(source), fPass(pass) {}
    bool GetCancel() override { return Look(); }
    bool CheckCancel() const override { return Look(); }

private:
    bool Look() const {
        return frSource.PassCount() > fPass ||
               (frSource.PassCount() == fPass && 2 * frSource.Position() > static_cast<long>(frSource.Rows().size()));
    }
    const aktest::VectorRecordSource& frSource;
    int fPass;
};

// A source whose restart fails from the given pass on.
class FailFromPass : public aktest::VectorRecordSource {
public:
    FailFromPass(std::vector<std::vector<double>> rows, int pass, int reason)
        : aktest::VectorRecordSource(std::move(rows)), fPass(pass), fReason(reason) {}
    int NewPass() override { return PassCount() + 1 >= fPass ? fReason : aktest::VectorRecordSource::NewPass(); }

private:
    int fPass;
    int fReason;
};

// The X'X pass, the last data pass of the build, answers for itself: a cancel inside it (1) or a
// source that cannot restart for it (307) ends the build unbuilt, with no scorer.
TEST(GLMMModelBuilderInference, AFailedCrossProductPassEndsTheBuild) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    Fit whole;
    RunFit(whole, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(whole.status.IsOK());
    const int lastPass = whole.source->PassCount();

    {
        SCOPED_TRACE("cancel");
        Fit f;
        f.settings = c.settings;
        f.vars = VarListOf(3, c.nCats);
        f.source = std::make_unique<aktest::VectorRecordSource>(c.rows);
        CancelInPass cancel(*f.source, lastPass);
        f.cancel.SetCancelPtr(&cancel);
        f.builder = std::make_unique<GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel, f.warnings);
        const AkCommon_820::AkStatus status = f.builder->BuildModel(*f.source);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), ReVero_820::AkLsqStatus::kCancelled);
        EXPECT_EQ(f.source->PassCount(), lastPass);
        EXPECT_EQ(f.builder->GetStatus(), status);
        EXPECT_FALSE(f.builder->IsModelBuilt());
        EXPECT_EQ(f.builder->GetScorer(), nullptr);
        EXPECT_EQ(f.builder->GetInference()->GetTypeIIITestStats(), nullptr);
    }
    {
        SCOPED_TRACE("restart");
        Fit f;
        f.settings = c.settings;
        f.vars = VarListOf(3, c.nCats);
        f.source = std::make_unique<FailFromPass>(c.rows, lastPass, 5);
        f.builder = std::make_unique<GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel, f.warnings);
        const AkCommon_820::AkStatus status = f.builder->BuildModel(*f.source);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), ReVero_820::AkLsqStatus::kNoValidRecord);
        EXPECT_EQ(f.source->PassCount(), lastPass - 1);
        EXPECT_FALSE(f.builder->IsModelBuilt());
        EXPECT_EQ(f.builder->GetScorer(), nullptr);
    }
}

// With Satterthwaite's method each record's intervals take the df of its own rows; after the
// first record nothing is allocated per record.
TEST(GLMMModelBuilderInference, SatterthwaiteScoringAllocatesNothingPerRecord) {
    derivtest::Case c = ModelCase("sleepstudy", C::DF_SATTERTHWAITE);
    c.settings.SetScoringTypes(kGeneralTypes);
    Fit f;
    RunFit(f, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK());
    ASSERT_NE(f.builder->GetSatterthwaite(), nullptr);
    std::vector<AkCommon_820::Record> records;
    for (const auto& r : c.rows) records.push_back(MakeRecord(r));
    GLMMScoreStats s;
    ASSERT_TRUE(f.builder->Score(records.front(), s).IsOK());
    long allocations = 0;
    {
        AllocationCounting::ArmedCounter counter;
        for (const AkCommon_820::Record& record : records) {
            if (!f.builder->Score(record, s).IsOK()) break;
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(IsMissing(s.lbCIMeanPred) || IsMissing(s.mqlUbCIMeanPred) || IsMissing(s.xbStdError));
}

}  // namespace glmm_model_builder_inference_test

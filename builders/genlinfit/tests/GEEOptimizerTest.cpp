#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEELLGradHessian.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include "GEEFitFixture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gee_optimizer_test {


using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GEEDesignMatrix;
using GZLM_NAMESPACE_800::GEELLGradHessian;
using GZLM_NAMESPACE_800::GEEOptimizer;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using namespace geefit;


bool HasWarning(const GEEOptimizer& opt, long code) {
    for (const AkStatus& w : opt.GetWarnings())
        if (w.GetErrorCode() == code)
            return true;
    return false;
}

// Whether a Cholesky factorization of the matrix runs through with positive pivots.
bool PositiveDefinite(const AkSymMatrix& m) {
    const int n = m.GetNRows();
    std::vector<double> l(static_cast<std::size_t>(n * n), 0.0);
    for (int j = 0; j < n; ++j) {
        double d = m.GetElem(j, j);
        for (int k = 0; k < j; ++k)
            d -= l[j * n + k] * l[j * n + k];
        if (!(d > 0.0))
            return false;
        l[j * n + j] = std::sqrt(d);
        for (int i = j + 1; i < n; ++i) {
            double v = m.GetElem(i, j);
            for (int k = 0; k < j; ++k)
                v -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = v / l[j * n + j];
        }
    }
    return true;
}

// The fitted working correlation's lower triangle, rows (1,0), (2,0), (2,1), ...
void ExpectCorrelations(const AkSymMatrix& r, const GZLGoldenTable& t, std::size_t row, double tol,
                        const std::string& what) {
    ASSERT_EQ(r.GetNRows(), 4) << what;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j)
            ExpectRel(r.GetElem(i, j), t.Get(row, "r" + std::to_string(i) + std::to_string(j)), tol,
                      what + " R(" + std::to_string(i) + "," + std::to_string(j) + ")");
}

// Independence and the fixed structure have no correlation estimate, so coefficients, the naive
// covariance (geeglm's divided by its own scale) and the robust covariance equal geeglm's, and
// the independence coefficients equal glm's.
TEST(GEEOptimizerTest, IndependenceAndFixedEqualGeeglm) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_geeglm_r.csv");
    ASSERT_FALSE(ref.rows.empty());
    int checked = 0;
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const GeeCase c = CaseOf(ref, row);
        if (c.corr != GZLConst_800::CORR_INDEPENDENT && c.corr != GZLConst_800::CORR_FIXED)
            continue;
        if (c.dist == AkConst::DIST_NORMAL)
            continue;
        const std::string what = Describe(c);
        SCOPED_TRACE(what);
        GeeFit fit(Settings(c), Rows(c.data));
        const AkStatus st = fit.Run();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        const int p = ParamCount(c.data);
        const std::vector<double> b = fit.opt->GetParameters(true);
        ASSERT_EQ(static_cast<int>(b.size()), p);
        for (int i = 0; i < p; ++i) {
            ExpectRel(b[i], ref.Get(row, "b" + std::to_string(i)), 1e-8, "b" + std::to_string(i));
            if (c.corr == GZLConst_800::CORR_INDEPENDENT)
                ExpectRel(b[i], ref.Get(row, "g" + std::to_string(i)), 1e-8, "glm b" + std::to_string(i));
        }
        const double phi = ref.Get(row, "phi");
        const std::vector<double> robust = fit.Robust();
        const AkSymMatrix& hi = fit.opt->GetHessianInvMatrix();
        std::size_t k = 0;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j, ++k) {
                const std::string ij = std::to_string(i) + std::to_string(j);
                ExpectRel(robust[k], ref.Get(row, "v" + ij), 1e-8, "robust " + ij);
                // The inverse Hessian is negated at the end of the fit; at scale 1 it is the naive
                // covariance without geeglm's scale.
                ExpectRel(-hi.GetElem(i, j), ref.Get(row, "n" + ij) / phi, 1e-8, "naive " + ij);
            }
        if (c.corr == GZLConst_800::CORR_FIXED)
            ExpectCorrelations(fit.opt->GetWorkCorrelation(), ref, row, 1e-15, what);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// The moment structures: alpha, phi, coefficients and both covariances equal the plain numpy
// transcription of the iteration to 1e-8.
TEST(GEEOptimizerTest, MomentStructuresEqualTheTranscription) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_numpy.csv");
    ASSERT_FALSE(ref.rows.empty());
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const GeeCase c = CaseOf(ref, row);
        const std::string what = Describe(c);
        SCOPED_TRACE(what);
        GeeFit fit(Settings(c), Rows(c.data));
        const AkStatus st = fit.Run();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        const int p = ParamCount(c.data);
        const std::vector<double> b = fit.opt->GetParameters(true);
        ASSERT_EQ(static_cast<int>(b.size()), p);
        for (int i = 0; i < p; ++i)
            ExpectRel(b[i], ref.Get(row, "b" + std::to_string(i)), 1e-8, "b" + std::to_string(i));
        ExpectRel(fit.opt->GetScale(), ref.Get(row, "phi"), 1e-8, "phi");
        ExpectCorrelations(fit.opt->GetWorkCorrelation(), ref, row, 1e-8, what);
        const std::vector<double> robust = fit.Robust();
        const AkSymMatrix& hi = fit.opt->GetHessianInvMatrix();
        std::size_t k = 0;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j, ++k) {
                const std::string ij = std::to_string(i) + std::to_string(j);
                ExpectRel(robust[k], ref.Get(row, "v" + ij), 1e-8, "robust " + ij);
                ExpectRel(-hi.GetElem(i, j), ref.Get(row, "n" + ij), 1e-8, "naive " + ij);
            }
    }
}

// The estimated structures agree with geeglm and statsmodels only to about 1e-2 relative on the
// coefficient vector: their moment estimators differ in form and denominators. Left out: geeglm's
// AR(1), whose alpha is not the adjacent-pairs moment estimate (up to 5e-2 apart), and
// statsmodels' unstructured structure, which normalises each pair by its own position variances,
// and its AR(1) where positions are missing (3e-2 to 4e-2 apart).
TEST(GEEOptimizerTest, MomentStructuresAgreeWithGeeglmAndStatsmodels) {
    for (const char* file : {"gee_geeglm_r.csv", "gee_statsmodels.csv"}) {
        const GZLGoldenTable ref = ReadGoldenTable(file);
        ASSERT_FALSE(ref.rows.empty()) << file;
        for (std::size_t row = 0; row < ref.rows.size(); ++row) {
            const GeeCase c = CaseOf(ref, row);
            const bool geeglm = std::string(file) == "gee_geeglm_r.csv";
            if (c.corr == GZLConst_800::CORR_INDEPENDENT || c.corr == GZLConst_800::CORR_FIXED)
                continue;
            if (geeglm ? c.corr == GZLConst_800::CORR_AR1
                       : c.corr == GZLConst_800::CORR_UNSTRUCTURED || (c.corr == GZLConst_800::CORR_AR1 && c.data == 2))
                continue;
            const std::string what = std::string(file) + " " + Describe(c);
            SCOPED_TRACE(what);
            GeeFit fit(Settings(c), Rows(c.data));
            const AkStatus st = fit.Run();
            ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
            const int p = ParamCount(c.data);
            const std::vector<double> b = fit.opt->GetParameters(true);
            double diff = 0.0, norm = 0.0;
            for (int i = 0; i < p; ++i) {
                const double e = ref.Get(row, "b" + std::to_string(i));
                diff += (b[i] - e) * (b[i] - e);
                norm += e * e;
            }
            EXPECT_LT(std::sqrt(diff / norm), 2e-2);
        }
    }
}

// The ordinal model under independence is the maximum-likelihood fit: thresholds and slopes equal
// MASS::polr, and with the covariances the numpy transcription of the ordinal record evaluation.
TEST(GEEOptimizerTest, OrdinalIndependenceEqualsPolr) {
    const GeeCase c{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_INDEPENDENT, 0.0,
                    false};
    GeeFit fit(Settings(c), Rows(0));
    const AkStatus st = fit.Run();
    ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
    EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
    const std::vector<double> b = fit.opt->GetParameters(true);
    ASSERT_EQ(b.size(), 7u);
    const GZLGoldenTable polr = ReadGoldenTable("gee_polr_r.csv");
    const GZLGoldenTable numpy = ReadGoldenTable("gee_ordinal_numpy.csv");
    const char* names[] = {"t0", "t1", "b0", "b1", "b2", "b3", "b4"};
    for (int i = 0; i < 7; ++i) {
        ExpectRel(b[i], polr.Get(0, names[i]), 1e-6, std::string("polr ") + names[i]);
        ExpectRel(b[i], numpy.Get(0, names[i]), 1e-8, std::string("numpy ") + names[i]);
    }
    const std::vector<double> robust = fit.Robust();
    const AkSymMatrix& hi = fit.opt->GetHessianInvMatrix();
    std::size_t k = 0;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j <= i; ++j, ++k) {
            const std::string ij = std::to_string(i) + std::to_string(j);
            ExpectRel(robust[k], numpy.Get(0, "v" + ij), 1e-7, "robust " + ij);
            ExpectRel(-hi.GetElem(i, j), numpy.Get(0, "n" + ij), 1e-7, "naive " + ij);
        }
    // No quasi-likelihood for the multinomial.
    EXPECT_TRUE(AkMV::IsMissing(fit.opt->GetQuasiLikelihood()));
}

// A three-category ordinal model with the exchangeable structure converges with a positive
// definite working correlation, on generated clustered data (80 subjects of 4 records, a latent
// logistic response with a moderate subject effect; columns as epil's: subject, period, ..., the
// ordinal response in column 10 and the covariate in lbase's column 6; the other covariates 0).
TEST(GEEOptimizerTest, OrdinalExchangeableConverges) {
    std::mt19937_64 rng(31);
    auto uniform = [&rng]() { return (static_cast<double>(rng() >> 11) + 0.5) / 9007199254740992.0; };
    std::vector<std::vector<double>> rows;
    for (int subject = 1; subject <= 80; ++subject) {
        const double u = 0.5 * std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
        for (int period = 0; period < 4; ++period) {
            const double x = 2.0 * uniform() - 1.0;
            const double e = uniform();
            const double latent = 0.8 * x + u + std::log(e / (1.0 - e));
            std::vector<double> r(12, 0.0);
            r[0] = subject;
            r[1] = period;
            r[6] = x;
            r[10] = latent < -0.5 ? 0.0 : latent < 0.7 ? 1.0 : 2.0;
            r[11] = 1.0;
            rows.push_back(r);
        }
    }
    GZLSettings s;
    const std::vector<int> covariate = {6};
    ASSERT_TRUE(s.SetDependent(10));
    s.SetDependentSize(3);
    s.SetDistType(AkConst::DIST_ORDINAL_MULTINOMIAL);
    s.SetLinkType(AkConst::LINK_CUM_LOGIT);
    ASSERT_GT(s.AddCovariate(6), 0);
    AkModelEffect e(0, 1, &covariate);
    e.AddCovariate(6);
    ASSERT_TRUE(s.AddModelEffect(e));
    s.SetInterceptUse(true);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    ASSERT_TRUE(s.AddGEESubjectVar(0, 81));
    ASSERT_TRUE(s.AddGEEWSVar(1, 4));
    s.SetGEECorrType(GZLConst_800::CORR_EXCHANGEABLE);
    s.SetAdjustCorr(false);
    ASSERT_TRUE(s.SetGEEPConverge(1e-10));
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-12));
    GeeFit fit(s, rows);
    const AkStatus st = fit.Run();
    ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
    EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
    const AkSymMatrix& r = fit.opt->GetWorkCorrelation();
    ASSERT_EQ(r.GetNRows(), 8);
    EXPECT_TRUE(PositiveDefinite(r));
    // Exchangeable blocks: every off-diagonal block the same, and a positive correlation between
    // the records of a subject.
    EXPECT_EQ(r.GetElem(2, 0), r.GetElem(6, 4));
    EXPECT_GT(r.GetElem(3, 1), 0.0);
    EXPECT_EQ(fit.opt->GetPartRobCovMatrix().GetNRows(), 3);
    const std::vector<double> b = fit.opt->GetParameters(true);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_LT(b[0], b[1]);
    EXPECT_NEAR(b[2], 0.8, 0.4);
}

// Ordinal models with an estimated working correlation on epil, where records with a rare
// category have nearly collinear indicators that the common between-record blocks do not fit, so
// that many subjects' copies of the working correlation need the ridge repair; it makes every one
// of them positive definite, and no subject's between-record blocks are scaled. The fits equal the
// numpy transcription of the iteration (estimates, naive and robust covariances, the iteration
// count): AR(1) converges in 17 iterations (the estimates differed by up to 0.123 when every
// subject whose blocks did not keep half its own variance was scaled); exchangeable and
// unstructured do not converge and are compared after as many iterations as the transcription
// stops at, where the two still agree (further on the iteration amplifies rounding). With the
// default limit of 100 iterations the exchangeable fit, which never settles, answers the
// iteration limit, and the unstructured one runs away (thresholds near 7,000 after 7 iterations,
// as in the transcription) until no subject's statistics can be formed, which is an error.
// geepack::ordgee estimates the same marginal thresholds and slopes (its thresholds with the sign
// turned) under another working covariance: log odds ratios of the cumulative indicators, within
// a record as well, so that even its independence fit is not the maximum-likelihood one (trt
// -2.92 against polr's -1.21). Only the estimand is shared: the independence estimates must lie
// within one of ordgee's robust standard errors of ordgee's independence estimates, and the AR(1)
// estimates within one of those of ordgee's exchangeable ones (ordgee has no AR(1)).
TEST(GEEOptimizerTest, OrdinalEstimatedStructuresOnEpil) {
    const GZLGoldenTable numpy = ReadGoldenTable("gee_ordinal_structures_numpy.csv");
    const GZLGoldenTable ordgee = ReadGoldenTable("gee_ordgee_r.csv");
    ASSERT_EQ(numpy.rows.size(), 3u);
    ASSERT_EQ(ordgee.rows.size(), 3u);
    const char* names[] = {"t0", "t1", "b0", "b1", "b2", "b3", "b4"};
    auto nearOrdgee = [&](int corr, const std::vector<double>& b) {
        for (std::size_t row = 0; row < ordgee.rows.size(); ++row) {
            if (static_cast<int>(ordgee.Get(row, "corr")) != corr)
                continue;
            for (int i = 0; i < 7; ++i)
                EXPECT_NEAR(b[i], ordgee.Get(row, names[i]), ordgee.Get(row, std::string("se_") + names[i]))
                    << "ordgee " << names[i];
            return true;
        }
        return false;
    };
    {
        const GeeCase c{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_INDEPENDENT,
                        0.0, false};
        GeeFit fit(Settings(c), Rows(0));
        ASSERT_FALSE(fit.Run().IsError());
        EXPECT_TRUE(nearOrdgee(GZLConst_800::CORR_INDEPENDENT, fit.opt->GetParameters(true)));
    }
    for (std::size_t row = 0; row < numpy.rows.size(); ++row) {
        const int corr = static_cast<int>(numpy.Get(row, "corr"));
        const int cap = static_cast<int>(numpy.Get(row, "cap"));
        const bool converged = numpy.Get(row, "converged") != 0.0;
        SCOPED_TRACE("corr " + std::to_string(corr) + ", at most " + std::to_string(cap) + " iterations");
        const GeeCase c{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, corr, 0.0, false};
        GZLSettings s = Settings(c);
        ASSERT_TRUE(s.SetGEEMaxIterations(cap));
        GeeFit fit(s, Rows(0));
        const AkStatus st = fit.Run();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        EXPECT_EQ(fit.opt->GetNIterations(), static_cast<int>(numpy.Get(row, "iter")));
        if (converged) {
            EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
            EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        } else {
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kLoopIterLargeMaxIter);
            EXPECT_TRUE(st.IsWarning());
            EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_MAX_ITERATIONS);
        }
        ASSERT_EQ(numpy.Get(row, "limited"), 0.0);
        ASSERT_GT(numpy.Get(row, "ridged"), 0.0);
        EXPECT_TRUE(fit.opt->GetRTransformedIndicator());
        const std::vector<double> b = fit.opt->GetParameters(true);
        ASSERT_EQ(b.size(), 7u);
        for (int i = 0; i < 7; ++i)
            ExpectRel(b[i], numpy.Get(row, names[i]), 1e-7, std::string("numpy ") + names[i]);
        if (corr == GZLConst_800::CORR_AR1) {
            EXPECT_TRUE(nearOrdgee(GZLConst_800::CORR_EXCHANGEABLE, b));
        }
        const std::vector<double> robust = fit.Robust();
        const AkSymMatrix& hi = fit.opt->GetHessianInvMatrix();
        std::size_t k = 0;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j <= i; ++j, ++k) {
                const std::string ij = std::to_string(i) + std::to_string(j);
                ExpectRel(robust[k], numpy.Get(row, "v" + ij), 1e-6, "robust " + ij);
                ExpectRel(-hi.GetElem(i, j), numpy.Get(row, "n" + ij), 1e-6, "naive " + ij);
            }
    }
    {
        SCOPED_TRACE("exchangeable, at most 100 iterations");
        const GeeCase c{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT,
                        GZLConst_800::CORR_EXCHANGEABLE, 0.0, false};
        GeeFit fit(Settings(c), Rows(0));
        const AkStatus st = fit.Run();
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kLoopIterLargeMaxIter);
        EXPECT_EQ(fit.opt->GetNIterations(), 100);
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_MAX_ITERATIONS);
    }
    {
        SCOPED_TRACE("unstructured, at most 100 iterations");
        const GeeCase c{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT,
                        GZLConst_800::CORR_UNSTRUCTURED, 0.0, false};
        GeeFit fit(Settings(c), Rows(0));
        const AkStatus st = fit.Run();
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kCantBuildModel);
        EXPECT_LT(fit.opt->GetNIterations(), 100);
        EXPECT_GT(std::fabs(fit.opt->GetParameters(true)[0]), 1000.0);
    }
}

// The GEE evaluator at parameters away from the fit: gradient and negated H equal the numpy
// transcription (the working correlation re-estimated there, the scale given), and two calls
// agree exactly.
TEST(GEEOptimizerTest, EvaluatorEqualsTheTranscription) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_evaluator_numpy.csv");
    ASSERT_EQ(ref.rows.size(), 3u);
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const GeeCase c = CaseOf(ref, row);
        SCOPED_TRACE(Describe(c));
        GeeFit fit(Settings(c), Rows(c.data));
        ASSERT_TRUE(fit.Start());
        GEELLGradHessian eval(fit.opt.get());
        eval.SetScale(ref.Get(row, "phi"));
        const int p = ParamCount(c.data);
        std::vector<double> x;
        for (int i = 0; i < p; ++i)
            x.push_back(ref.Get(row, "x" + std::to_string(i)));
        std::vector<double> g(static_cast<std::size_t>(p));
        AkSymMatrix h(p, true);
        double ll = 7.0;
        ASSERT_TRUE(eval.ComputeLLGradHessian(x, 0.0, 0.0, ll, g, h, false).IsOK());
        EXPECT_EQ(ll, 7.0);
        for (int i = 0; i < p; ++i) {
            ExpectRel(g[i], ref.Get(row, "g" + std::to_string(i)), 1e-10, "g" + std::to_string(i));
            for (int j = 0; j <= i; ++j)
                ExpectRel(-h.GetElem(i, j), ref.Get(row, "h" + std::to_string(i) + std::to_string(j)), 1e-10,
                          "h" + std::to_string(i) + std::to_string(j));
        }
        ExpectCorrelations(eval.GetWorkCorrelation(), ref, row, 1e-10, "R");
        std::vector<double> g2(static_cast<std::size_t>(p));
        AkSymMatrix h2(p, true);
        ASSERT_TRUE(eval.ComputeLLGradHessian(x, 0.0, 0.0, ll, g2, h2, false).IsOK());
        EXPECT_EQ(g2, g);
        EXPECT_EQ(h2.AsVectorConst(), h.AsVectorConst());
        EXPECT_EQ(eval.GetOptimizerPtr(), fit.opt.get());
        EXPECT_EQ(eval.GetNBadRecords(), 0);
        // Outputs of the wrong size: nothing computed, nothing touched.
        std::vector<double> shortG(static_cast<std::size_t>(p - 1), 3.0);
        AkSymMatrix smallH(p - 1, true);
        smallH.SetElem(0, 0, 5.0);
        EXPECT_EQ(eval.ComputeLLGradHessian(x, 0.0, 0.0, ll, shortG, h2, false).GetErrorCode(),
                  GZLStatus::kInternalError);
        EXPECT_EQ(eval.ComputeLLGradHessian(x, 0.0, 0.0, ll, g2, smallH, false).GetErrorCode(),
                  GZLStatus::kInternalError);
        EXPECT_EQ(shortG, std::vector<double>(static_cast<std::size_t>(p - 1), 3.0));
        EXPECT_EQ(smallH.GetElem(0, 0), 5.0);
        EXPECT_EQ(h2.AsVectorConst(), h.AsVectorConst());
    }
}

// Limits of the iteration: no iterations keeps the starting values and the criterion; both
// convergence criteria 0 stop after one iteration, with 130088 while g'H^-1 g is still large.
TEST(GEEOptimizerTest, IterationLimitsAndCriteria) {
    const GeeCase c{0, AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE, 0.0, false};
    {
        GZLSettings s = Settings(c);
        ASSERT_TRUE(s.SetGEEMaxIterations(0));
        GeeFit fit(s, Rows(0));
        ASSERT_TRUE(fit.Start());
        const std::vector<double> start = fit.opt->GetParameters(true);
        const AkStatus st = fit.opt->BuildModel();
        EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_NONE);
        EXPECT_EQ(fit.opt->GetNIterations(), 0);
        EXPECT_EQ(fit.opt->GetParameters(true), start);
        EXPECT_TRUE(fit.opt->IsModelBuilt());
    }
    {
        GZLSettings s = Settings(c);
        ASSERT_TRUE(s.SetGEEPConverge(0.0));
        ASSERT_TRUE(s.SetGEEHConverge(0.0));
        GeeFit fit(s, Rows(0));
        ASSERT_TRUE(fit.Start());
        // A start far from the solution, so that one step leaves a large Newton decrement.
        std::vector<double> start = fit.opt->GetParameters(true);
        for (double& v : start)
            v += 0.3;
        start.push_back(1.0);
        ASSERT_TRUE(fit.opt->SetInitialParameters(start, 6));
        const AkStatus st = fit.opt->BuildModel();
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        EXPECT_EQ(fit.opt->GetNIterations(), 1);
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE);
        EXPECT_TRUE(HasWarning(*fit.opt, GZLStatus::kLargeHessianConvergence));
    }
    {
        // The iteration limit: warning 130051 returned, not kept in the list; criterion 7.
        GZLSettings s = Settings(c);
        ASSERT_TRUE(s.SetGEEMaxIterations(2));
        GeeFit fit(s, Rows(0));
        ASSERT_TRUE(fit.Start());
        const AkStatus st = fit.opt->BuildModel();
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kLoopIterLargeMaxIter);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(fit.opt->GetStoppingCrit(), GZLConst_800::STOP_MAX_ITERATIONS);
        EXPECT_FALSE(HasWarning(*fit.opt, GZLStatus::kLoopIterLargeMaxIter));
    }
    {
        // Starting values of the wrong length are refused.
        GeeFit fit(Settings(c), Rows(0));
        ASSERT_TRUE(fit.Start());
        EXPECT_FALSE(fit.opt->SetInitialParameters(std::vector<double>(6, 0.0), 6));
    }
}

// Fractional frequency weights can make N - p negative: a re-estimated scale then cannot be
// formed and the fit ends with 130018 instead of a negative scale.
TEST(GEEOptimizerTest, ScaleWithNoDegreesOfFreedomIsAnError) {
    GeeCase c{0, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, GZLConst_800::CORR_EXCHANGEABLE, 0.0, true};
    std::vector<std::vector<double>> rows = Rows(0);
    for (auto& r : rows)
        r.push_back(0.01);
    GZLSettings s = Settings(c);
    ASSERT_TRUE(s.SetFrequencyWeightVar(12));
    GeeFit fit(s, rows);
    GEEOptimizer opt(fit.dm);
    std::vector<double> start(6, 0.1);
    start.push_back(20.0);
    ASSERT_TRUE(opt.SetInitialParameters(start, 6));
    const AkStatus st = opt.BuildModel();
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kCantBuildModel);
    EXPECT_TRUE(st.IsError());
    EXPECT_TRUE(HasWarning(opt, GZLStatus::kCantBuildModel));
    EXPECT_FALSE(opt.IsModelBuilt());
    EXPECT_GT(opt.GetScale(), 0.0);
}

// A first subject whose records cannot be evaluated (a negative mean under the identity link of
// a Poisson model) adds nothing: the fit equals the fit without it, with warning 130072.
TEST(GEEOptimizerTest, UnusableFirstSubjectIsSkipped) {
    GeeCase c{0, AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, GZLConst_800::CORR_EXCHANGEABLE, 0.0, false};
    // Columns as epil's; the model y ~ lbase + trt + lage + V4 + lbase_trt under the identity
    // link, started from the maximum-likelihood fit of the good subjects.
    std::vector<std::vector<double>> good = Rows(0);
    std::vector<std::vector<double>> withBad;
    for (int period = 0; period < 4; ++period) {
        std::vector<double> r = good[0];
        r[0] = 0.0;   // a subject code of its own, ahead of the others
        r[1] = period;
        r[6] = -50.0;  // lbase: a mean far below 0
        r[9] = 0.0;
        withBad.push_back(r);
    }
    withBad.insert(withBad.end(), good.begin(), good.end());
    GeeFit reference(Settings(c), good);
    ASSERT_TRUE(reference.Start());
    std::vector<double> start = reference.opt->GetParameters(true);
    start.push_back(1.0);
    ASSERT_FALSE(reference.opt->BuildModel().IsError());

    GeeFit fit(Settings(c), withBad);
    GEEOptimizer opt(fit.dm);
    ASSERT_TRUE(opt.SetInitialParameters(start, 6));
    const AkStatus st = opt.BuildModel();
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecordsForLinkFunction);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_TRUE(opt.HasBadCases());
    const std::vector<double> b = opt.GetParameters(true);
    const std::vector<double> e = reference.opt->GetParameters(true);
    for (int i = 0; i < 6; ++i)
        ExpectRel(b[i], e[i], 1e-12, "b" + std::to_string(i));
    EXPECT_FALSE(opt.ComputePostStats().IsError());
}



}  // namespace gee_optimizer_test

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEELLGradHessian.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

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

// The clustered fixtures (tools/refgen/genlinfit_gee_data.R):
//   data 0 epil: subject period y trt base age lbase lage V4 lbase_trt ord keep; subjects 1 .. 59,
//     periods 0 .. 3; y ~ lbase + trt + lage + V4 + lbase_trt (coefficients in that order after
//     the intercept);
//   data 1 ohio: id age smoke resp time; ids 0 .. 536, times 0 .. 3; resp ~ age + smoke;
//   data 2: epil without the records whose keep is 0 (unbalanced subjects).
constexpr int kEpilSubjects = 60;
constexpr int kOhioSubjects = 537;
const std::vector<int> kEpilCovariates = {6, 3, 7, 8, 9};
const std::vector<int> kOhioCovariates = {1, 2};
const std::vector<double> kFixedValues = {0.5, 0.3, 0.45, 0.2, 0.35, 0.6};

struct GeeCase {
    int data;
    int dist;
    int link;
    int corr;
    double mdep;
    bool adjust;
};

GeeCase CaseOf(const GZLGoldenTable& t, std::size_t row) {
    const bool hasAdjust = t.columns.count("adjust") > 0;
    return GeeCase{static_cast<int>(t.Get(row, "data")), static_cast<int>(t.Get(row, "dist")),
                   static_cast<int>(t.Get(row, "link")), static_cast<int>(t.Get(row, "corr")), t.Get(row, "mdep"),
                   hasAdjust && t.Get(row, "adjust") != 0.0};
}

std::string Describe(const GeeCase& c) {
    return "data " + std::to_string(c.data) + " dist " + std::to_string(c.dist) + " corr " + std::to_string(c.corr) +
           " mdep " + std::to_string(c.mdep) + (c.adjust ? " adjusted" : "");
}

std::vector<std::vector<double>> Rows(int data) {
    const GZLGoldenTable t = ReadGoldenTable(data == 1 ? "gee_ohio_r.csv" : "gee_epil_r.csv");
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        if (data == 2 && t.Get(i, "keep") == 0.0)
            continue;
        rows.push_back(t.rows[i]);
    }
    return rows;
}

GZLSettings Settings(const GeeCase& c) {
    GZLSettings s;
    const bool epil = c.data != 1;
    const std::vector<int>& covariates = epil ? kEpilCovariates : kOhioCovariates;
    EXPECT_TRUE(s.SetDependent(epil ? 2 : 3));
    s.SetDistType(static_cast<AkConst::DistType>(c.dist));
    s.SetLinkType(static_cast<AkConst::LinkType>(c.link));
    if (c.dist == AkConst::DIST_BINOMIAL) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    for (int v : covariates) {
        EXPECT_GT(s.AddCovariate(v), 0);
        AkModelEffect e(0, static_cast<int>(covariates.size()), &covariates);
        e.AddCovariate(v);
        EXPECT_TRUE(s.AddModelEffect(e));
    }
    s.SetInterceptUse(true);
    s.SetScaleType(c.dist == AkConst::DIST_NORMAL ? GZLConst_800::SCALE_MLE : GZLConst_800::SCALE_FIXED);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(0, epil ? kEpilSubjects : kOhioSubjects));
    EXPECT_TRUE(s.AddGEEWSVar(epil ? 1 : 4, 4));
    s.SetGEECorrType(static_cast<GZLConst_800::CorrType>(c.corr));
    s.SetGEEMDependentPar(c.mdep);
    s.SetAdjustCorr(c.adjust);
    s.SetWorkCorrMatrix(kFixedValues);
    EXPECT_TRUE(s.SetGEEPConverge(1e-12));
    EXPECT_TRUE(s.SetGEEMaxIterations(100));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    return s;
}

// A GEE fit as the algorithms drive one: the design matrix's first pass, a maximum-likelihood
// fit for the starting values, then the GEE fit and its post-estimation pass.
struct GeeFit {
    GeeFit(const GZLSettings& s, std::vector<std::vector<double>> rows) : settings(s), src(std::move(rows)), dm(settings) {
        const AkStatus first = dm.InputData(src);
        EXPECT_FALSE(first.IsError()) << first.GetErrorCode();
        dm.SetMultiPassData(src);
    }

    // Starting values from the maximum-likelihood fit; false when it failed.
    bool Start() {
        GZLOptimizerForGZLM ml(dm);
        const AkStatus st = ml.BuildModel();
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        if (st.IsError())
            return false;
        std::vector<double> values = ml.GetParameters(true);
        values.push_back(ml.GetScale());
        opt = std::make_unique<GEEOptimizer>(dm);
        const AkBitSet& kept = ml.GetRedundancyInfo(true);
        opt->SetRedundancyInfo(kept, true);
        opt->SetRedunInitHess(ml.GetRedunInitHess());
        return opt->SetInitialParameters(values, kept.InSet());
    }

    AkStatus Run() {
        if (!Start())
            return GZLStatus::Error(GZLStatus::kInternalError);
        AkStatus st = opt->BuildModel();
        if (!st.IsError() && opt->GetScale() > 0.0) {
            const AkStatus post = opt->ComputePostStats();
            if (post.IsError())
                st = post;
        }
        return st;
    }

    // H^-1 B H^-1 (the signs of the negated inverse cancel), packed row by row.
    std::vector<double> Robust() const {
        const AkSymMatrix& hi = opt->GetHessianInvMatrix();
        const AkSymMatrix& b = opt->GetPartRobCovMatrix();
        const int n = hi.GetNRows();
        std::vector<double> out;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double s = 0.0;
                for (int k = 0; k < n; ++k)
                    for (int l = 0; l < n; ++l)
                        s += hi.GetElem(i, k) * b.GetElem(k, l) * hi.GetElem(l, j);
                out.push_back(s);
            }
        return out;
    }

    GZLSettings settings;
    aktest::VectorRecordSource src;
    GEEDesignMatrix dm;
    std::unique_ptr<GEEOptimizer> opt;
};

void ExpectRel(double actual, double expected, double tol, const std::string& what) {
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

int ParamCount(int data) {
    return data == 1 ? 3 : 6;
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

} // namespace

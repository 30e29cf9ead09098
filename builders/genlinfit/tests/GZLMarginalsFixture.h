// A Poisson log fit of y ~ a + b + a:b + x (factor a with 2 levels, b with 3, covariate x) on a
// fixture from tools/refgen/, for the marginal-means tests.
#ifndef GENLINFIT_TESTS_GZLMARGINALSFIXTURE_H
#define GENLINFIT_TESTS_GZLMARGINALSFIXTURE_H

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gzlemm {

// Columns of the fixtures; kC, a factor with 2 levels, only where a test adds it.
enum Col { kA = 0, kB, kX, kY, kC };

// The model's settings with the given requests; chi-square tests unless told otherwise. With
// withC the factor c (column kC) and its main effect follow a x b; b declares bLevels categories
// (more than the data holds leave some unobserved).
inline GZLM_NAMESPACE_800::GZLSettings PoissonSettings(const std::vector<ReVero_820::AkEmmeansSpec>& specs,
                                                       AkConst::AkTestType testType = AkConst::TEST_CHI_SQUARE,
                                                       bool withC = false, int bLevels = 3) {
    static const std::vector<int> vars = {kA, kB, kX};
    static const std::vector<int> varsC = {kA, kB, kC, kX};
    const std::vector<int>& v = withC ? varsC : vars;
    const int nFactors = withC ? 3 : 2;
    GZLM_NAMESPACE_800::GZLSettings s;
    s.SetInterceptUse(true);
    s.SetTestType(testType);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_GT(s.AddFactor(kA, 2), 0);
    EXPECT_GT(s.AddFactor(kB, bLevels), 0);
    if (withC) {
        EXPECT_GT(s.AddFactor(kC, 2), 0);
    }
    EXPECT_GT(s.AddCovariate(kX), 0);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(v, nFactors, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(v, nFactors, {kB})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(v, nFactors, {kA, kB})));
    if (withC) {
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(v, nFactors, {kC})));
    }
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(v, nFactors, {}, kX)));
    s.SetEmmeans(specs);
    return s;
}

// The requests of a reference grid, in its order: x at its mean, then at listedX; the response
// scale, then the linear predictor; within each, nRequests requests: 0 cells of a, 1 of b,
// 2 of a x b, 3 no factors.
inline std::vector<ReVero_820::AkEmmeansSpec> GridRequests(int nRequests, double listedX) {
    std::vector<ReVero_820::AkEmmeansSpec> specs;
    for (int xat = 0; xat < 2; ++xat)
        for (int scale = 0; scale < 2; ++scale)
            for (int req = 0; req < nRequests; ++req) {
                ReVero_820::AkEmmeansSpec s;
                if (req == 0 || req == 2)
                    s.AddFactor(kA);
                if (req == 1 || req == 2)
                    s.AddFactor(kB);
                if (xat == 1)
                    s.AddCovariate(kX, listedX);
                s.SetEmmScaleType(scale == 0 ? AkConst::EMM_SCALE_ORIGINAL : AkConst::EMM_SCALE_TRANSFORMED);
                specs.push_back(s);
            }
    return specs;
}

// The fit of the settings on the golden table `fixture` (columns a b x y).
struct Fit {
    Fit(const GZLM_NAMESPACE_800::GZLSettings& s, const std::string& fixture)
        : Fit(s, ReadGoldenTable(fixture).rows) {}
    // The same on the given rows (columns a b x y).
    Fit(const GZLM_NAMESPACE_800::GZLSettings& s, std::vector<std::vector<double>> rows) : settings(s) {
        src = aktest::VectorRecordSource(std::move(rows));
        algorithm.reset(GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
        if (algorithm)
            status = algorithm->BuildModel(src);
    }
    const ReVero_820::AkSymMatrix* Covariance() const {
        return static_cast<const GZLM_NAMESPACE_800::GZLAlgorithm*>(algorithm.get())->GetInference()->GetPEMatrix();
    }
    GZLM_NAMESPACE_800::GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> algorithm;
    AkCommon_820::AkStatus status;
};

// A cell mean against row r of a reference grid (columns eta seeta mu semu lower upper): on the
// linear-predictor scale the bounds are eta -+ z seeta, on the response scale they are read.
inline void ExpectCellMatches(const ReVero_820::AkEmmeansStats& got, const GZLGoldenTable& ref, std::size_t r,
                              bool linearScale, double z, double tol, int request) {
    const double eta = ref.Get(r, "eta");
    const double seEta = ref.Get(r, "seeta");
    if (linearScale) {
        EXPECT_NEAR(got.mean, eta, tol) << request;
        EXPECT_NEAR(got.standardError, seEta, tol) << request;
        EXPECT_NEAR(got.lower, eta - z * seEta, tol) << request;
        EXPECT_NEAR(got.upper, eta + z * seEta, tol) << request;
    } else {
        EXPECT_NEAR(got.mean, ref.Get(r, "mu"), tol) << request;
        EXPECT_NEAR(got.standardError, ref.Get(r, "semu"), tol) << request;
        EXPECT_NEAR(got.lower, ref.Get(r, "lower"), tol) << request;
        EXPECT_NEAR(got.upper, ref.Get(r, "upper"), tol) << request;
    }
}

// Request s answers error 1 (cancelled) with no means and no L matrix, and so does request
// `other` afterwards: the object stays cancelled.
inline void ExpectCancelledWithoutMeans(GZLM_NAMESPACE_800::GZLMarginals& m, int s, int other) {
    const ReVero_820::AkEmmeansSpec* spec = nullptr;
    const ReVero_820::AkRectMatrix* l = nullptr;
    std::vector<ReVero_820::AkEmmeansStats> stats;
    const AkCommon_820::AkStatus status = m.GetEmmeansStats(s, spec, l, stats);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    EXPECT_TRUE(stats.empty());
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(m.GetEmmeansStats(other, spec, l, stats).GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
}

// A cancel source that answers true from the (polls + 1)-th poll on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int polls) : fPolls(polls) {}
    bool GetCancel() override { return --fPolls < 0; }
    bool CheckCancel() const override { return fPolls <= 0; }

private:
    int fPolls;
};

} // namespace gzlemm

#endif

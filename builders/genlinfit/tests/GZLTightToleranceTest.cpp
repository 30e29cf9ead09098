// Fits whose parameter tolerance is tighter than the log-likelihood can resolve (gamma 1e-8,
// negative binomial 1e-10, binomial 1e-12; tools/refgen/genlinfit_tight_tolerance.R): at the
// optimum a step changes the log-likelihood by roundoff only, which is convergence, not a failed
// step halving (130024). The estimates are R's, polished to convergence.
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace gzl_tight_tolerance_test {

using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

struct TightCase {
    const char* name;
    int fit;                 // the fit number of the reference table
    const char* data;        // the records
    double tolerance;        // the parameter tolerance
};

// The records' columns, in order, become the variables: all but the response columns are
// factors with their observed number of levels, except the gamma fit's covariate x.
GZLSettings Settings(const TightCase& c, const GZLGoldenTable& t) {
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(c.tolerance));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
    std::vector<int> factors;
    int covariate = -1;
    if (c.fit == 0) {
        factors = {0};
        covariate = 1;
        EXPECT_TRUE(s.SetDependent(2));
        s.SetDistType(AkConst::DIST_GAMMA);
        s.SetScaleType(GZLConst_800::SCALE_MLE);
    } else if (c.fit == 1) {
        factors = {0, 1, 2, 3};
        EXPECT_TRUE(s.SetDependent(4));
        s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
        s.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
        EXPECT_TRUE(s.SetDistParam(0.5));
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
    } else {
        factors = {0, 1, 2};
        EXPECT_TRUE(s.SetEventsTrials(3, 4));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
    }
    s.SetLinkType(c.fit == 2 ? AkConst::LINK_LOGIT : AkConst::LINK_LOG);
    std::vector<int> vars = factors;
    if (covariate >= 0)
        vars.push_back(covariate);
    static std::deque<std::vector<int>> keep;   // the effects point at their variable lists
    keep.push_back(vars);
    const std::vector<int>& held = keep.back();
    for (int f : factors) {
        double largest = 0.0;
        for (const std::vector<double>& row : t.rows)
            largest = std::max(largest, row[static_cast<std::size_t>(f)]);
        EXPECT_GT(s.AddFactor(f, static_cast<int>(largest) + 1), 0);
    }
    if (covariate >= 0) {
        EXPECT_GT(s.AddCovariate(covariate), 0);
    }
    const int nFactors = static_cast<int>(factors.size());
    for (int f : factors)
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(held, nFactors, {f})));
    if (covariate >= 0) {
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(held, nFactors, {}, covariate)));
    }
    return s;
}

TEST(GZLTightToleranceTest, ConvergedFitsDoNotReportFailedStepHalving) {
    const GZLGoldenTable ref = ReadGoldenTable("gzltight_expected_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    const TightCase cases[] = {
        {"gamma log, ML scale", 0, "gzltight_gamma_r.txt", 1e-8},
        {"negative binomial log, k 0.5", 1, "gzltight_quine_r.txt", 1e-10},
        {"binomial logit, events/trials", 2, "gzltight_esoph_r.txt", 1e-12},
    };
    for (const TightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GZLGoldenTable data = ReadGoldenTable(c.data);
        ASSERT_FALSE(data.rows.empty());
        gzle2e::Build b(Settings(c, data), data.rows);
        ASSERT_NE(b.algorithm, nullptr);
        EXPECT_TRUE(b.status.IsOK()) << b.status.GetErrorCode();
        for (const AkStatus& w : *b.algorithm->GetBuildModelWarnings())
            EXPECT_NE(w.GetErrorCode(), GZLStatus::kStepHalvingProblem);
        ASSERT_TRUE(b.algorithm->IsModelBuilt());
        const auto& opt = static_cast<const GZLM_NAMESPACE_800::GZLOptimizerForGZLM&>(*b.Algorithm().GetOptimizer());
        EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        const std::vector<double> estimates = opt.GetParameters(false);
        int checked = 0;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != c.fit)
                continue;
            const int param = static_cast<int>(ref.Get(r, "param"));
            const double want = ref.Get(r, "estimate");
            if (param < 0) {
                // The log-likelihood, where R's density gives the full one.
                if (!std::isnan(want)) {
                    EXPECT_NEAR(opt.GetFullLikelihoodValue(), want, 1e-10 * std::fabs(want));
                }
                continue;
            }
            ASSERT_LT(static_cast<std::size_t>(param), estimates.size());
            // At the optimum to the gradient's rounding: a few 1e-9 from the polished values.
            EXPECT_NEAR(estimates[static_cast<std::size_t>(param)], want, 2e-8 * std::max(1.0, std::fabs(want)))
                << "parameter " << param;
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

}  // namespace gzl_tight_tolerance_test

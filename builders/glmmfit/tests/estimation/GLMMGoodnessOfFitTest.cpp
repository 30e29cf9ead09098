// The information criteria of the goodness of fit and the Wald intervals of the interval
// estimator, on hand-made inputs: the counts each estimation method uses, AICC's missing value,
// the scale of each kind of covariance parameter, and the failures. Expected values are written
// out from the formulas with the normal and t quantiles of R (qnorm, qt); tolerances 1e-12
// relative (a few operations on exact inputs).

#include "glmmfit/estimation/GLMMConfIntEstimator.h"
#include "glmmfit/estimation/GLMMGoodnessOfFit.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace glmm_goodness_of_fit_test {

using AkCommon_820::AkMV;
using AkGLMM_800::GLMMConfIntEstimator;
using AkGLMM_800::GLMMGoodnessOfFit;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkSymMatrix;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

const double kMissing = AkMV::Missing();
constexpr double kZ975 = 1.9599639845400536;  // qnorm(0.975)
constexpr double kZ95 = 1.6448536269514715;   // qnorm(0.95)
constexpr double kT975Df10 = 2.2281388519862739; // qt(0.975, 10)

void ExpectValue(double actual, double expected, const std::string& what) {
    if (AkMV::IsMissing(expected)) {
        EXPECT_TRUE(AkMV::IsMissing(actual)) << what << ": " << actual;
        return;
    }
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// ---- goodness of fit ----

struct CriteriaCase {
    const char* label;
    double minus2LL, nCases;
    int nFixed, nTheta;
    C::ThetaEstType type;
    double n, d;  // the sample size and the parameter count the criteria use
    double aic, aicc, bic, caic;
};

TEST(GLMMGoodnessOfFit, CriteriaCountTheSampleAndParametersOfTheMethod) {
    const CriteriaCase cases[] = {
        // REPL: the fixed parameters leave the sample and are not counted.
        {"REPL", 250, 100, 3, 2, C::THETA_REPL, 97, 2, 254, 250 + 4.0 * 97 / 94, 250 + 2 * std::log(97.0),
         250 + 2 * (std::log(97.0) + 1)},
        // PL: all cases, fixed and covariance parameters counted.
        {"PL", 250, 100, 3, 2, C::THETA_PL, 100, 5, 260, 250 + 10.0 * 100 / 94, 250 + 5 * std::log(100.0),
         250 + 5 * (std::log(100.0) + 1)},
        // N - d - 1 = 0 and -1: AICC has no value; the others still do.
        {"PL N - d - 1 = 0", 12.5, 5, 2, 2, C::THETA_PL, 5, 4, 20.5, kMissing, 12.5 + 4 * std::log(5.0),
         12.5 + 4 * (std::log(5.0) + 1)},
        {"REPL N - d - 1 < 0", 12.5, 5, 2, 2, C::THETA_REPL, 3, 2, 16.5, kMissing, 12.5 + 2 * std::log(3.0),
         12.5 + 2 * (std::log(3.0) + 1)},
        // N - d - 1 = 1, the smallest sample with a value.
        {"PL N - d - 1 = 1", 10, 6, 2, 2, C::THETA_PL, 6, 4, 18, 10 + 8.0 * 6, 10 + 4 * std::log(6.0),
         10 + 4 * (std::log(6.0) + 1)},
        // Weighted cases need not be whole numbers.
        {"REPL weighted", -3.5, 20.5, 1, 1, C::THETA_REPL, 19.5, 1, -1.5, -3.5 + 2 * 19.5 / 17.5,
         -3.5 + std::log(19.5), -3.5 + std::log(19.5) + 1}};
    for (const CriteriaCase& c : cases) {
        SCOPED_TRACE(c.label);
        const GLMMGoodnessOfFit g(7.25, c.minus2LL, c.nCases, c.nFixed, c.nTheta, c.type);
        EXPECT_EQ(g.GetPearsonValue(), 7.25);
        EXPECT_EQ(g.GetLL(), c.minus2LL);
        EXPECT_EQ(g.GetN(), c.n);
        EXPECT_EQ(g.GetD(), c.d);
        ExpectValue(g.GetAICValue(), c.aic, "AIC");
        ExpectValue(g.GetAICCValue(), c.aicc, "AICC");
        ExpectValue(g.GetBICValue(), c.bic, "BIC");
        ExpectValue(g.GetCAICValue(), c.caic, "CAIC");
    }
}

TEST(GLMMGoodnessOfFit, MissingLikelihoodGivesMissingCriteria) {
    const GLMMGoodnessOfFit g(1.0, kMissing, 100, 3, 2, C::THETA_REPL);
    EXPECT_TRUE(AkMV::IsMissing(g.GetAICValue()));
    EXPECT_TRUE(AkMV::IsMissing(g.GetAICCValue()));
    EXPECT_TRUE(AkMV::IsMissing(g.GetBICValue()));
    EXPECT_TRUE(AkMV::IsMissing(g.GetCAICValue()));
}

// ---- theta intervals ----

GLMMThetaDescriptor Descriptor(C::CovarParamType type) {
    GLMMThetaDescriptor d;
    d.paramType = type;
    return d;
}

AkSymMatrix Diagonal(const std::vector<double>& h) {
    AkSymMatrix m(static_cast<int>(h.size()), true);
    for (std::size_t i = 0; i < h.size(); ++i) m.SetElem(static_cast<int>(i), static_cast<int>(i), h[i]);
    return m;
}

struct ThetaCase {
    const char* label;
    double theta;
    C::CovarParamType type;
    double se;     // the Hessian is 2 / se^2 (se 0: a zero Hessian row of a second theta)
    double level;
    double lower, upper;
};

TEST(GLMMConfIntEstimator, ThetaIntervalsOnTheScaleOfTheirKind) {
    const double w = std::atanh(0.5);
    const ThetaCase cases[] = {
        {"variance on the log scale", 4.0, C::PARAM_VARIANCE, 1.0, 0.95, 4 * std::exp(-kZ975 / 4), 4 * std::exp(kZ975 / 4)},
        {"variance 0", 0.0, C::PARAM_VARIANCE, 1.0, 0.95, kMissing, kMissing},
        {"negative variance", -0.5, C::PARAM_VARIANCE, 1.0, 0.95, kMissing, kMissing},
        // exp(log 1e-10 + z / 1e-10) overflows: the upper bound is missing, the lower underflows.
        {"tiny variance", 1e-10, C::PARAM_VARIANCE, 1.0, 0.95, 0.0, kMissing},
        {"correlation on Fisher's z", 0.5, C::PARAM_CORRELATION, 0.2, 0.95, std::tanh(w - 0.2 * kZ975 / 0.75),
         std::tanh(w + 0.2 * kZ975 / 0.75)},
        {"negative correlation", -0.5, C::PARAM_CORRELATION, 0.2, 0.95, std::tanh(-w - 0.2 * kZ975 / 0.75),
         std::tanh(-w + 0.2 * kZ975 / 0.75)},
        {"correlation 1", 1.0, C::PARAM_CORRELATION, 0.2, 0.95, kMissing, kMissing},
        {"correlation -1", -1.0, C::PARAM_CORRELATION, 0.2, 0.95, kMissing, kMissing},
        {"general, plain scale", -3.0, C::PARAM_GENERAL, 2.0, 0.95, -3 - 2 * kZ975, -3 + 2 * kZ975},
        {"level 0.90", 1.0, C::PARAM_GENERAL, 1.0, 0.90, 1 - kZ95, 1 + kZ95}};
    for (const ThetaCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::pair<double, double>> intervals = {{9, 9}};
        std::vector<double> se = {9};
        const AkCommon_820::AkStatus s = GLMMConfIntEstimator::DoComputeCI(
            {c.theta}, {Descriptor(c.type)}, Diagonal({2.0 / (c.se * c.se)}), c.level, 1e-12, intervals, se);
        EXPECT_TRUE(s.IsOK()) << s.GetErrorCode();
        ASSERT_EQ(intervals.size(), 1u);
        ASSERT_EQ(se.size(), 1u);
        ExpectValue(se[0], c.se, "standard error");
        ExpectValue(intervals[0].first, c.lower, "lower");
        ExpectValue(intervals[0].second, c.upper, "upper");
    }
}

TEST(GLMMConfIntEstimator, ThetaOnABoundGetsStandardErrorZero) {
    // The second theta's row of H is zero (held on its bound): standard error 0, a degenerate
    // interval; the first keeps sqrt(2 / 2) = 1 (the generalized inverse leaves it alone).
    std::vector<std::pair<double, double>> intervals;
    std::vector<double> se;
    AkSymMatrix h = Diagonal({2.0, 0.0});
    const AkCommon_820::AkStatus s = GLMMConfIntEstimator::DoComputeCI(
        {4.0, 0.7}, {Descriptor(C::PARAM_VARIANCE), Descriptor(C::PARAM_GENERAL)}, h, 0.95, 1e-12, intervals, se);
    EXPECT_TRUE(s.IsOK());
    ASSERT_EQ(se.size(), 2u);
    ExpectValue(se[0], 1.0, "se 0");
    ExpectValue(se[1], 0.0, "se 1");
    ExpectValue(intervals[1].first, 0.7, "lower 1");
    ExpectValue(intervals[1].second, 0.7, "upper 1");
}

TEST(GLMMConfIntEstimator, CorrelatedParametersReadTheDiagonalOfTheInverse) {
    // H = [[4, 2], [2, 3]]: H^-1 = [[3, -2], [-2, 4]] / 8, se = sqrt(2 * 3/8), sqrt(2 * 4/8).
    AkSymMatrix h(2, true);
    h.SetElem(0, 0, 4.0);
    h.SetElem(1, 0, 2.0);
    h.SetElem(1, 1, 3.0);
    std::vector<std::pair<double, double>> intervals;
    std::vector<double> se;
    EXPECT_TRUE(GLMMConfIntEstimator::DoComputeCI({1.0, 2.0}, {Descriptor(C::PARAM_GENERAL), Descriptor(C::PARAM_GENERAL)},
                                                  h, 0.95, 1e-12, intervals, se)
                    .IsOK());
    ASSERT_EQ(se.size(), 2u);
    ExpectValue(se[0], std::sqrt(0.75), "se 0");
    ExpectValue(se[1], 1.0, "se 1");
    ExpectValue(intervals[1].first, 2.0 - kZ975, "lower 1");
}

TEST(GLMMConfIntEstimator, FailuresOfTheThetaIntervals) {
    const std::vector<GLMMThetaDescriptor> two = {Descriptor(C::PARAM_VARIANCE), Descriptor(C::PARAM_GENERAL)};
    std::vector<std::pair<double, double>> intervals = {{9, 9}};
    std::vector<double> se = {9};
    // A Hessian without a usable pivot: warning 230038, intervals (theta, theta), errors 0.
    AkCommon_820::AkStatus s = GLMMConfIntEstimator::DoComputeCI({4.0, -1.0}, two, Diagonal({0.0, 0.0}), 0.95,
                                                                 1e-12, intervals, se);
    EXPECT_TRUE(s.IsWarning());
    EXPECT_EQ(s.GetErrorCode(), S::kSingularHessian);
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(intervals[0], std::make_pair(4.0, 4.0));
    EXPECT_EQ(intervals[1], std::make_pair(-1.0, -1.0));
    EXPECT_EQ(se, (std::vector<double>{0.0, 0.0}));

    // Sizes that disagree: 230055, outputs untouched.
    struct Mismatch {
        const char* label;
        std::vector<double> thetas;
        std::vector<GLMMThetaDescriptor> descriptors;
        int hessianSize;
    };
    const Mismatch mismatches[] = {{"descriptors", {1.0, 2.0}, {Descriptor(C::PARAM_GENERAL)}, 2},
                                   {"Hessian", {1.0, 2.0}, two, 3}};
    for (const Mismatch& m : mismatches) {
        SCOPED_TRACE(m.label);
        intervals = {{9, 9}};
        se = {9};
        s = GLMMConfIntEstimator::DoComputeCI(m.thetas, m.descriptors, Diagonal(std::vector<double>(m.hessianSize, 2.0)),
                                              0.95, 1e-12, intervals, se);
        EXPECT_TRUE(s.IsError());
        EXPECT_EQ(s.GetErrorCode(), S::kInternalError);
        EXPECT_EQ(intervals, (std::vector<std::pair<double, double>>{{9, 9}}));
        EXPECT_EQ(se, std::vector<double>{9});
    }

    // No thetas: nothing to do, outputs untouched.
    s = GLMMConfIntEstimator::DoComputeCI({}, {}, AkSymMatrix(), 0.95, 1e-12, intervals, se);
    EXPECT_TRUE(s.IsOK());
    EXPECT_EQ(se, std::vector<double>{9});
}

// ---- fixed-effect intervals ----

TEST(GLMMConfIntEstimator, FixedIntervalsUseTheTQuantileOfEachDf) {
    std::vector<std::pair<double, double>> intervals;
    const AkCommon_820::AkStatus s = GLMMConfIntEstimator::ComputeCI4Effects(
        {1.0, 2.0, kMissing, 3.0, 4.0}, {0.5, kMissing, 1.0, 1.0, 2.0}, {10.0, 5.0, 3.0, kMissing, 1e300}, intervals,
        0.95);
    EXPECT_TRUE(s.IsOK());
    ASSERT_EQ(intervals.size(), 5u);
    ExpectValue(intervals[0].first, 1 - 0.5 * kT975Df10, "lower 0");
    ExpectValue(intervals[0].second, 1 + 0.5 * kT975Df10, "upper 0");
    // A missing standard error, estimate or df (a Satterthwaite df that could not be formed).
    for (int i = 1; i <= 3; ++i) {
        ExpectValue(intervals[i].first, kMissing, "lower " + std::to_string(i));
        ExpectValue(intervals[i].second, kMissing, "upper " + std::to_string(i));
    }
    // Very many df: the normal quantile.
    EXPECT_NEAR(intervals[4].second, 4 + 2 * kZ975, 1e-9);

    EXPECT_EQ(GLMMConfIntEstimator::ComputeConfidenceIntervals(1.0, 2.0, 0.25), std::make_pair(0.5, 1.5));
    intervals = {{9, 9}};
    const AkCommon_820::AkStatus bad =
        GLMMConfIntEstimator::ComputeCI4Effects({1.0, 2.0}, {0.5}, {10.0, 10.0}, intervals, 0.95);
    EXPECT_EQ(bad.GetErrorCode(), S::kInternalError);
    EXPECT_TRUE(bad.IsError());
    EXPECT_EQ(intervals, (std::vector<std::pair<double, double>>{{9, 9}}));
}

}  // namespace glmm_goodness_of_fit_test

// The selection criteria against hand values, every branch that answers a ValueStatus, and
// the utilities' forms (parameter count without the intercept) against the same formulas.

#include "autolinfit/estimation/ALMCriteria.h"

#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AkALM_820 {
namespace alm_criteria_test {

using ALMConst_820::ValueStatus;
constexpr double kMissing = AkCommon_820::AkMV::kMissing;
constexpr double kTol = 1e-8;
// Hand values are exact up to the last bits of a logarithm or an F tail.
constexpr double kRelTol = 1e-14;

void ExpectValue(double expected, double actual, const char* what) {
    if (expected == kMissing || std::fabs(expected) == ALMCriteria::kPosInfinityValue || expected == 0.0)
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(actual, expected, kRelTol * std::fabs(expected)) << what;
}

TEST(ALMCriteria, AdjustedRSquareAndCorrectedAICWithTheirSentinels) {
    struct Case {
        const char* what;
        bool aicc;
        double n, q, r, sst;
        double value;
        ValueStatus status;
    };
    const Case cases[] = {
        // 1 - (n - i) r / (n - q) = 1 - 9 * 0.4 / 7.
        {"adjusted R2", false, 10, 3, 0.4, 0, 1.0 - 3.6 / 7.0, ALMConst_820::kValidValue},
        {"adjusted R2, n = q, perfect fit", false, 10, 10, 1e-9, 0, kMissing, ALMConst_820::kSysmis},
        {"adjusted R2, n = q", false, 10, 10, 0.5, 0, ALMCriteria::kNegInfinityValue, ALMConst_820::kNegInfinity},
        // s = r sst / n = 1, m = n - q - 1 = 6: 10 ln 1 + 2 * 3 * 10 / 6 = 10.
        {"AICC", true, 10, 3, 0.5, 20, 10.0, ALMConst_820::kValidValue},
        // s = 0.5: 10 ln 0.5 + 10.
        {"AICC below one", true, 10, 3, 0.25, 20, 10.0 + 10.0 * std::log(0.5), ALMConst_820::kValidValue},
        {"AICC, |m| < tol and s < tol", true, 10, 9, 0.0, 20, kMissing, ALMConst_820::kSysmis},
        {"AICC, s < tol", true, 10, 3, 1e-12, 20, ALMCriteria::kNegInfinityValue, ALMConst_820::kNegInfinity},
        {"AICC, |m| < tol", true, 10, 9, 0.5, 20, ALMCriteria::kPosInfinityValue, ALMConst_820::kPosInfinity},
    };
    for (const Case& c : cases) {
        const ALMCriteria criteria(c.n, 1, kTol);
        ValueStatus status = ALMConst_820::kSysmis;
        const double v = c.aicc ? criteria.AICC(c.q, c.r, c.sst, status) : criteria.AdjR2(c.q, c.r, status);
        ExpectValue(c.value, v, c.what);
        EXPECT_EQ(status, c.status) << c.what;
    }
}

TEST(ALMCriteria, ResidualFractionAtACorrectedAICValue) {
    const ALMCriteria criteria(10, 1, kTol);
    // The hand case above: AICC(3, 0.5, 20) = 10 and AICC(3, 0.25, 20) = 10 + 10 ln 0.5.
    EXPECT_NEAR(criteria.AICCResidualAt(3, 20, 10.0), 0.5, 1e-15);
    EXPECT_NEAR(criteria.AICCResidualAt(3, 20, 10.0 + 10.0 * std::log(0.5)), 0.25, 1e-15);
    // The round trip over values on both sides of the bound a search compares against.
    ValueStatus status = ALMConst_820::kSysmis;
    for (const double r : {1e-6, 0.01, 0.3, 0.99}) {
        const double v = criteria.AICC(4, r, 37.5, status);
        EXPECT_NEAR(criteria.AICCResidualAt(4, 37.5, v), r, 1e-14 * r) << r;
    }
    // Below the perfect-fit fraction tol n / sst the value is minus infinity: the bound never
    // goes under it.
    EXPECT_DOUBLE_EQ(criteria.AICCResidualAt(3, 20, -1e6), kTol * 10 / 20);
    // No degrees of freedom, or no spread to scale by: no bound.
    EXPECT_EQ(criteria.AICCResidualAt(9, 20, 10.0), HUGE_VAL);
    EXPECT_EQ(criteria.AICCResidualAt(3, 0.0, 10.0), HUGE_VAL);
    EXPECT_EQ(criteria.AICCResidualAt(3, -5.0, 10.0), HUGE_VAL);
    EXPECT_EQ(criteria.AICCResidualAt(3, 20, std::nan("")), HUGE_VAL);
}

TEST(ALMCriteria, ResidualFractionBelowAnAdjustedRSquare) {
    const ALMCriteria criteria(10, 1, kTol);
    // By hand: AdjR2(4, r) = 1 - 9 r / 6, so 0.7 - 0.1 is reached at r = 0.4 * 6 / 9.
    EXPECT_NEAR(criteria.AdjR2ResidualBelow(4, 0.7, 0.1), 0.4 * 6.0 / 9.0, 1e-15);
    // The round trip: the value at the bound is the given value less the margin, and a larger
    // residual gives a smaller value.
    ValueStatus status = ALMConst_820::kSysmis;
    for (const double v : {0.95, 0.2, -3.0}) {
        const double r = criteria.AdjR2ResidualBelow(6, v, 1e-9);
        EXPECT_NEAR(criteria.AdjR2(6, r, status), v - 1e-9, 1e-14) << v;
        EXPECT_LT(criteria.AdjR2(6, r * 1.01, status), v - 1e-9) << v;
    }
    // As many parameters as records or more: the value does not fall with the residual.
    EXPECT_EQ(criteria.AdjR2ResidualBelow(10, 0.5, 0.0), HUGE_VAL);
    EXPECT_EQ(criteria.AdjR2ResidualBelow(12, 0.5, 0.0), HUGE_VAL);
    EXPECT_EQ(ALMCriteria(1, 1, kTol).AdjR2ResidualBelow(0, 0.5, 0.0), HUGE_VAL);
    EXPECT_EQ(criteria.AdjR2ResidualBelow(4, std::nan(""), 0.0), HUGE_VAL);
}

TEST(ALMCriteria, FTestOfOneEffect) {
    // The upper tail of F(2, 6) at 6 is (1 + 2 * 6 / 6)^-3 = 1/27.
    struct Case {
        const char* what;
        double n;
        int a;
        double b, c, d;
        bool enter;
        double sig, f;
        ValueStatus status;
    };
    const Case cases[] = {
        // g = 11 - 2 - 2 - 1 = 6, F = (0.75 - 0.25) * 6 / (2 * 0.25) = 6.
        {"entry", 11, 2, 2, 0.75, 0.25, true, 1.0 / 27.0, 6.0, ALMConst_820::kValidValue},
        // g = 11 - 4 - 1 = 6, F = (0.75 - 0.25) * 6 / (0.25 * 2) = 6.
        {"removal", 11, 4, 2, 0.25, 0.75, false, 1.0 / 27.0, 6.0, ALMConst_820::kValidValue},
        // An effect that changes nothing: F = 0, significance 1.
        {"equal residuals", 11, 2, 2, 0.5, 0.5, true, 1.0, 0.0, ALMConst_820::kValidValue},
        {"perfect entry, g = 6", 11, 2, 2, 0.75, 1e-12, true, 0.0, ALMCriteria::kPosInfinityValue,
         ALMConst_820::kValidValue},
        // g = 5 - 2 - 2 - 1 = 0.
        {"perfect entry, g = 0", 5, 2, 2, 0.75, 1e-12, true, kMissing, kMissing, ALMConst_820::kSysmis},
        // Removal from a model that fits exactly, its residual fraction rounding noise (even
        // negative): an effect the fit needs is never removed, one it does without goes freely.
        {"removal from a perfect fit, needed", 11, 4, 2, -1e-17, 0.75, false, 0.0, ALMCriteria::kPosInfinityValue,
         ALMConst_820::kValidValue},
        {"removal from a perfect fit, not needed", 11, 4, 2, 1e-17, 1e-16, false, 1.0, 0.0,
         ALMConst_820::kValidValue},
    };
    for (const Case& c : cases) {
        const ALMCriteria criteria(c.n, 1, kTol);
        ValueStatus status = ALMConst_820::kSysmis;
        const std::pair<double, double> sf = criteria.OneEffFStats(c.a, c.b, c.c, c.d, c.enter, status);
        ExpectValue(c.sig, sf.first, c.what);
        ExpectValue(c.f, sf.second, c.what);
        EXPECT_EQ(status, c.status) << c.what;
    }
}

TEST(ALMCriteria, FSignificanceKeepsATinyUpperTail) {
    // F = 3 (1 - d) / d = 3e7 on (2, 6) degrees of freedom: the tail (1 + F / 3)^-3 is about
    // 1e-21, which 1 - Cdf would lose entirely.
    const ALMCriteria criteria(11, 1, kTol);
    ValueStatus status = ALMConst_820::kSysmis;
    const double d = 1.0 / (1e7 + 1.0);
    const std::pair<double, double> sf = criteria.OneEffFStats(2, 2, 1.0, d, true, status);
    EXPECT_NEAR(sf.second, 3e7, 1e-6);
    const double expected = std::pow(1.0 + sf.second / 3.0, -3.0);
    EXPECT_GT(sf.first, 0.0);
    EXPECT_NEAR(sf.first, expected, 1e-10 * expected);
}

TEST(ALMCriteria, OneEffectCriterionCountsTheInterceptAndTheDirection) {
    const ALMCriteria criteria(10, 1, kTol);
    ValueStatus status = ALMConst_820::kSysmis;
    // Entering: q = 1 + 1 + 1 = 3 (AICC 10 as above); removing: q = 3 - 1 + 1 = 3 likewise.
    EXPECT_DOUBLE_EQ(criteria.OneEffCriterion(ALMConst_820::kAICC, 1, 1, 0.9, 0.5, 20, true, 0, status).first, 10.0);
    EXPECT_DOUBLE_EQ(criteria.OneEffCriterion(ALMConst_820::kAICC, 3, 1, 0.2, 0.5, 20, false, 0, status).first, 10.0);
    EXPECT_EQ(status, ALMConst_820::kValidValue);
    const std::pair<double, double> ars = criteria.OneEffCriterion(ALMConst_820::kARS, 1, 1, 0.9, 0.4, 20, true, 0, status);
    EXPECT_DOUBLE_EQ(ars.first, 1.0 - 3.6 / 7.0);
    EXPECT_EQ(ars.second, 0.0);
    EXPECT_EQ(criteria.OneEffCriterion(ALMConst_820::kASE, 1, 1, 0.9, 0.4, 20, true, 2.5, status).first, 2.5);
    // The empty model under F: significance 1, F 0 (stepwise's starting value).
    const std::pair<double, double> f0 = criteria.OneEffCriterion(ALMConst_820::kFStats, 0, 1, 1, 1, 20, true, 0, status);
    EXPECT_EQ(f0.first, 1.0);
    EXPECT_EQ(f0.second, 0.0);
    // The empty model under adjusted R-square is 0.
    EXPECT_EQ(criteria.OneEffCriterion(ALMConst_820::kARS, 0, 0, 1, 1, 20, true, 0, status).first, 0.0);
}

TEST(ALMCriteria, AverageSquaredErrorFromTestCrossProducts) {
    // XX = [1 2; 2 5], xy = (3, 7), yy = 20, beta = (1, 2): 20 - 2 (3 + 14) + (1 + 8 + 20) = 15.
    ReVero_820::AkSymMatrix xx(2, true);
    xx.SetElem(0, 0, 1.0);
    xx.SetElem(1, 0, 2.0);
    xx.SetElem(1, 1, 5.0);
    EXPECT_DOUBLE_EQ(ALMCriteria::ASE(&xx, {3.0, 7.0}, 20.0, {1.0, 2.0}), 15.0);
    EXPECT_EQ(ALMCriteria::ASE(nullptr, {3.0, 7.0}, 20.0, {1.0, 2.0}), kMissing);
    EXPECT_EQ(ALMCriteria::ASE(&xx, {3.0}, 20.0, {1.0, 2.0}), kMissing);
}

}  // namespace alm_criteria_test
} // namespace AkALM_820

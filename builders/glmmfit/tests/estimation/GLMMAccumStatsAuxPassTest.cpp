// The passes for the initial covariance parameters and for X'X against sums written out in the
// test (weighted simple regression in closed form). Tolerance 1e-12 relative: a handful of
// additions and one sweep.

#include "AccumStatsFixture.h"

#include "statbase/core/AkMV.h"

#include <cmath>

namespace glmm_accum_stats_aux_pass_test {

using namespace accumtest;
namespace C = GLMMConst_800;

// Variables: 0 y, 1 x, 2 w, 3 f.
const std::vector<std::vector<double>> kRows = {
    {3.1, 0.0, 1.0, 2.0}, {4.9, 1.0, 0.5, 1.0}, {7.2, 2.0, 2.0, 3.0}, {8.8, 3.0, 1.5, 1.0}, {11.3, 4.0, 1.0, 2.0}};

// Intercept plus covariate x, or x alone, so the fitted model is a simple regression that can be
// checked by hand. A negative freqVar leaves the frequency weight out; WeightedSums still
// multiplies by column 3, so its sums match only the default.
GLMMSettings Settings(bool intercept, int freqVar = 3) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(intercept);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    EXPECT_TRUE(s.SetRegrWeightVar(2));
    if (freqVar >= 0) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(freqVar));
    }
    return s;
}

// Raw, uncentred sums; n is the total weight and not the number of rows: the five rows of kRows
// give n = 9 by frequency alone and 12 with the regression weight.
struct Sums {
    double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
};

// Sums with weight f (times w when weighted) over the rows.
Sums WeightedSums(const std::vector<std::vector<double>>& rows, bool weighted) {
    Sums s;
    for (const auto& r : rows) {
        // The third row (f = 3, w = 2) counts 3 times unweighted and 6 times weighted.
        const double b = r[3] * (weighted ? r[2] : 1.0);
        s.n += b;
        s.x += b * r[1];
        s.y += b * r[0];
        s.xx += b * r[1] * r[1];
        s.xy += b * r[1] * r[0];
        s.yy += b * r[0] * r[0];
    }
    return s;
}

TEST(GLMMAccumStatsAuxPass, ResidualSumOfSquaresAndTotalSumOfSquares) {
    for (bool weighted : {false, true}) {
        for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
            aktest::VectorRecordSource source(kRows);
            // Each combination gets its own model, because the accumulated sums would otherwise
            // carry over.
            Model m;
            Make(m, Settings(true), source, {}, type, {1.0});
            m.acc->Reset(AkConst::HESSIAN_NEWTON_RAPHSON, false);
            // Needed before the records wherever GetSSt is read; the REPL test below reads only
            // the residual sum and does without it.
            m.acc->InitSSt();
            for (const auto& r : kRows) ASSERT_TRUE(m.acc->UpdateZPrimeZ(r.data(), weighted).IsOK());
            const Sums s = WeightedSums(kRows, weighted);
            const double sxx = s.xx - s.x * s.x / s.n, sxy = s.xy - s.x * s.y / s.n, syy = s.yy - s.y * s.y / s.n;
            // What the regression on x leaves of syy. It needs sxx > 0, so x must vary over the
            // rows; unweighted, sxx = 54 - 18 * 18 / 9 = 18.
            const double rss = syy - sxy * sxy / sxx;
            EXPECT_NEAR(m.acc->GetSSt(), syy, 1e-12 * syy);
            EXPECT_EQ(m.acc->GetNWCases(), WeightedSums(kRows, false).n);
            // The divisor stays the frequency total even when the sums carry w: PL divides by 9,
            // REPL by 9 - 2 = 7, never by 12 or 10.
            const double fCount = WeightedSums(kRows, false).n;
            const double expected = type == C::THETA_PL ? rss / fCount : rss / (fCount - 2.0);
            EXPECT_NEAR(m.acc->GetResidSumSquares(), expected, 1e-12 * expected) << weighted << type;
        }
    }
}

TEST(GLMMAccumStatsAuxPass, WithoutInterceptTheTotalSumOfSquaresIsUncentred) {
    aktest::VectorRecordSource source(kRows);
    Model m;
    Make(m, Settings(false), source, {}, C::THETA_PL, {1.0});
    m.acc->InitSSt();
    for (const auto& r : kRows) ASSERT_TRUE(m.acc->UpdateZPrimeZ(r.data(), false).IsOK());
    // With no intercept no mean is removed, so the expected value is the plain sum of f * y * y,
    // here 531.57.
    const double yy = WeightedSums(kRows, false).yy;
    EXPECT_NEAR(m.acc->GetSSt(), yy, 1e-12 * yy);
}

TEST(GLMMAccumStatsAuxPass, REPLWithNoMoreWeightThanParametersGivesTheUndividedSum) {
    std::vector<std::vector<double>> rows(kRows.begin(), kRows.begin() + 3);
    for (auto& r : rows) r[3] = 0.5;  // total weight 1.5 for p = 2
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, Settings(true), source, {}, C::THETA_REPL, {1.0});
    for (const auto& r : rows) ASSERT_TRUE(m.acc->UpdateZPrimeZ(r.data(), false).IsOK());
    const Sums s = WeightedSums(rows, false);
    const double sxx = s.xx - s.x * s.x / s.n, sxy = s.xy - s.x * s.y / s.n, syy = s.yy - s.y * s.y / s.n;
    const double rss = syy - sxy * sxy / sxx;
    // 1.5 - 2 = -0.5 is no usable divisor, so the sum is expected as it stands, about 0.0208.
    EXPECT_NEAR(m.acc->GetResidSumSquares(), rss, 1e-12 * rss);
    // Without records the answer is missing.
    Model empty;
    aktest::VectorRecordSource again(rows);
    // The source holds rows, but no UpdateZPrimeZ call follows, so nothing has been accumulated.
    Make(empty, Settings(true), again, {}, C::THETA_REPL, {1.0});
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(empty.acc->GetResidSumSquares()));
}

TEST(GLMMAccumStatsAuxPass, XPrimeXWithFrequencyAndRegressionWeights) {
    for (bool weighted : {false, true}) {
        aktest::VectorRecordSource source(kRows);
        Model m;
        Make(m, Settings(true), source, {}, C::THETA_PL, {1.0});
        for (const auto& r : kRows) ASSERT_TRUE(m.acc->UpdateXPrimeX(r.data(), weighted));
        const Sums s = WeightedSums(kRows, weighted);
        const ReVero_820::AkSymMatrix& xx = m.acc->GetXPrimeX();
        ASSERT_EQ(xx.GetNRows(), 2);
        // Row 0 is the intercept and row 1 is x; unweighted, the lower triangle is 9, 18, 54.
        EXPECT_NEAR(xx.GetElem(0, 0), s.n, 1e-12 * s.n);
        EXPECT_NEAR(xx.GetElem(1, 0), s.x, 1e-12 * s.x);
        EXPECT_NEAR(xx.GetElem(1, 1), s.xx, 1e-12 * s.xx);
    }
}

}  // namespace glmm_accum_stats_aux_pass_test

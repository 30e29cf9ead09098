#include "genlinfit/IGEEQuasiLikeliHoodFunc.h"

#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gee_quasi_likeli_hood_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;

double Term(IGEEQuasiLikeliHoodFunc& q, double phi, double y, double mu, double w, double f, double n) {
    q.Initialize(phi);
    return q.Compute(y, mu, w, f, n);
}

// Q(mu1) - Q(mu2) of the kernel form equals c times scipy's quadrature of (y - t) / V(t) from mu2
// to mu1 (quad to 1e-12). Tolerance 1e-10 relative to the largest of the two kernel values and
// the difference: the kernel values are a few rounded logarithms and powers each, and their
// difference may cancel.
TEST(GEEQuasiLikeliHoodTest, DifferencesEqualQuadrature) {
    const GZLGoldenTable t = ReadGoldenTable("quasi_scipy.csv");
    ASSERT_EQ(t.rows.size(), 210u);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto code = static_cast<AkConst::DistType>(static_cast<int>(t.Get(i, "family")));
        std::unique_ptr<IGEEQuasiLikeliHoodFunc> q(CreateQuasiLogLikeFunction(code, t.Get(i, "param")));
        ASSERT_NE(q, nullptr);
        const double y = t.Get(i, "y"), w = t.Get(i, "w"), f = t.Get(i, "f"), n = t.Get(i, "n");
        const double phi = t.Get(i, "phi"), want = t.Get(i, "diff");
        const double q1 = Term(*q, phi, y, t.Get(i, "mu1"), w, f, n);
        const double q2 = Term(*q, phi, y, t.Get(i, "mu2"), w, f, n);
        ASSERT_FALSE(AkMV::IsMissing(q1) || AkMV::IsMissing(q2)) << i;
        const double scale = std::max({std::fabs(q1), std::fabs(q2), std::fabs(want)});
        EXPECT_NEAR(q1 - q2, want, 1e-10 * scale) << "row " << i;
        if (code == AkConst::DIST_BINOMIAL) {
            // The full form differs from the kernel by a constant in y: the same differences, and
            // 0 at mu = y for a proportion strictly inside (0, 1).
            GEEQuasiLikeliHoodBinomial full;
            full.Initialize(phi);
            const double a = full.ComputeFullQuasiLikeliHood(y, t.Get(i, "mu1"), w, f, n);
            full.Initialize(phi);
            const double b = full.ComputeFullQuasiLikeliHood(y, t.Get(i, "mu2"), w, f, n);
            EXPECT_NEAR(a - b, want, 1e-10 * scale) << "row " << i;
            EXPECT_LE(a, 0.0);
            if (y > 0.0 && y < 1.0) {
                full.Initialize(phi);
                EXPECT_EQ(full.ComputeFullQuasiLikeliHood(y, y, w, f, n), 0.0) << "row " << i;
            }
        }
    }
}

TEST(GEEQuasiLikeliHoodTest, EdgeCases) {
    const double miss = AkMV::Missing();
    GEEQuasiLikeliHoodBinomial bin;
    // The y = 0 branch does not test mu.
    EXPECT_DOUBLE_EQ(Term(bin, 2.0, 0.0, -0.5, 1.0, 4.0, 1.0), 2.0 * std::log(1.5));
    EXPECT_TRUE(AkMV::IsMissing(Term(bin, 1.0, 0.5, 1.0, 1.0, 1.0, 1.0)));
    bin.Initialize(1.0);
    EXPECT_EQ(bin.ComputeFullQuasiLikeliHood(0.25, 0.25, 1.0, 1.0, 4.0), 0.0);
    // A proportion of 2 adds nothing and answers the total; a missing n or mu = 1 is missing.
    EXPECT_EQ(bin.ComputeFullQuasiLikeliHood(2.0, 0.5, 1.0, 1.0, 1.0), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(bin.ComputeFullQuasiLikeliHood(1.0, 0.5, 1.0, 1.0, miss)));
    EXPECT_TRUE(AkMV::IsMissing(bin.ComputeFullQuasiLikeliHood(1.0, 1.0, 1.0, 1.0, 1.0)));
    EXPECT_DOUBLE_EQ(bin.ComputeFullQuasiLikeliHood(1.0, 0.5, 1.0, 1.0, 1.0), std::log(0.5));

    GEEQuasiLikeliHoodGamma gamma;
    EXPECT_TRUE(AkMV::IsMissing(Term(gamma, 1.0, 1.0, -1.0, 1.0, 1.0, 1.0)));
    GEEQuasiLikeliHoodInvGaussian ig;
    EXPECT_DOUBLE_EQ(Term(ig, 1.0, 2.0, -1.0, 1.0, 1.0, 1.0), -2.0);
    EXPECT_TRUE(AkMV::IsMissing(Term(ig, 1.0, 2.0, 0.0, 1.0, 1.0, 1.0)));
    GEEQuasiLikeliHoodPoisson poisson;
    EXPECT_DOUBLE_EQ(Term(poisson, 1.0, 0.0, -3.0, 1.0, 1.0, 1.0), 3.0);
    EXPECT_TRUE(AkMV::IsMissing(Term(poisson, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0)));
    EXPECT_EQ(poisson.ComputeFullQuasiLikeliHood(1.0, 2.0, 1.0, 1.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(poisson.GetValue(), 0.0);

    GEEQuasiLikeliHoodTweedie tw(1.5);
    const double before = Term(tw, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0);
    tw.SetParam(1.2);
    EXPECT_EQ(Term(tw, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0), before);
    GEEQuasiLikeliHoodTweedie outside(2.0);
    EXPECT_TRUE(AkMV::IsMissing(Term(outside, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0)));
    GEEQuasiLikeliHoodNegBinomial nb(0.5);
    const double k05 = Term(nb, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0);
    nb.SetParam(1.0);
    EXPECT_NE(Term(nb, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0), k05);
    nb.SetParam(0.0);
    EXPECT_TRUE(AkMV::IsMissing(Term(nb, 1.0, 2.0, 4.0, 1.0, 1.0, 1.0)));

    for (int code : {6, 8, 9, -1})
        EXPECT_EQ(CreateQuasiLogLikeFunction(static_cast<AkConst::DistType>(code), 1.0), nullptr) << code;
}

TEST(GEEQuasiLikeliHoodTest, ScaleSum) {
    GEEScaleParameter s;
    // |w / V| f (y - mu)^2: |2 / -4| 3 1 + |1 / 2| 1 4.
    EXPECT_DOUBLE_EQ(s.Increment(2.0, 1.0, -4.0, 3.0, 2.0), 1.5);
    EXPECT_DOUBLE_EQ(s.Increment(0.0, 2.0, 2.0, 1.0, 1.0), 3.5);
    // A zero variance has no residual: missing, the sum stays, whatever the residual.
    EXPECT_TRUE(AkMV::IsMissing(s.Increment(1.0, 2.0, 0.0, 1.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(s.Increment(2.0, 2.0, 0.0, 1.0, 1.0)));
    EXPECT_DOUBLE_EQ(s.GetValue(), 3.5);
    const std::string text = displaytest::Captured([&] { s.Display(); });
    EXPECT_NE(text.find("GEEScaleParameter display start"), std::string::npos);
    EXPECT_NE(text.find("The value used to compute phi:"), std::string::npos);
    s.Clear();
    EXPECT_EQ(s.GetValue(), 0.0);
}

}  // namespace gee_quasi_likeli_hood_test

#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkMV.h"

#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace gzl_gradient_hessian_test {

using namespace GZLM_NAMESPACE_800;

// A matrix that overrides SetParam, owned and deleted through the base class: its own members
// are destroyed and its storage freed as allocated (the address sanitizer of the development
// build reports the mismatch, and the leak sanitizer the members, of a base without a virtual
// destructor).
TEST(GZLHessianMatrixTest, DerivedMatrixDeletedThroughTheBase) {
    struct CountingHessian : GZLHessianMatrix {
        CountingHessian(int n, const GZLSettings& s, int* destroyed)
            : GZLHessianMatrix(n, s, nullptr, false), fpDestroyed(destroyed), fvSeen(64, 0.0) {}
        ~CountingHessian() override { ++*fpDestroyed; }
        void SetParam(double k) override {
            fvSeen.push_back(k);
            GZLHessianMatrix::SetParam(k);
        }
        int* fpDestroyed;
        std::vector<double> fvSeen;
    };
    static_assert(std::has_virtual_destructor<GZLHessianMatrix>::value, "deleted through the base class");
    GZLSettings settings;
    int destroyed = 0;
    {
        std::unique_ptr<GZLHessianMatrix> h = std::make_unique<CountingHessian>(3, settings, &destroyed);
        h->SetParam(0.5);
    }
    EXPECT_EQ(destroyed, 1);
}
using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
using ReVero_820::CreateLinkFunction;
using ReVero_820::IAkLinkFunc;

const double kMiss = AkMV::Missing();
using Beta = std::array<double, 3>;

// Richardson-extrapolated central differences (steps h and h / 2): truncation of order h^4,
// rounding about eps |L| / h^2 for second differences; with h = 2e-3 both stay far below the
// 1e-6 relative tolerance of the comparisons.
double FirstDiff(const std::function<double(double)>& g, double h) {
    auto c = [&](double s) { return (g(s) - g(-s)) / (2.0 * s); };
    return (4.0 * c(h / 2.0) - c(h)) / 3.0;
}
double MixedDiff(const std::function<double(double, double)>& g, double h) {
    auto c = [&](double s) { return (g(s, s) - g(s, -s) - g(-s, s) + g(-s, -s)) / (4.0 * s * s); };
    return (4.0 * c(h / 2.0) - c(h)) / 3.0;
}
double SecondDiff(const std::function<double(double)>& g, double h) {
    auto c = [&](double s) { return (g(s) - 2.0 * g(0.0) + g(-s)) / (s * s); };
    return (4.0 * c(h / 2.0) - c(h)) / 3.0;
}

void ExpectRel(double got, double want, double scale, double tol, const std::string& what) {
    EXPECT_NEAR(got, want, tol * std::max({1.0, std::fabs(want), scale})) << what;
}

// One scalar model over the 50-row fixture: distribution, link (with its parameter), the
// distribution parameter, phi and the coefficients of the intercept, x1 and x2.
struct ScalarModel {
    AkConst::DistType dist;
    AkConst::LinkType link;
    double linkParam;
    double param;
    double phi;
    Beta beta;
    bool extra;   // the scale (or k) is an extra parameter
    const double* expected = nullptr;   // R's packed X'WX, when there is one
};

class Fixture {
public:
    Fixture() : fix(ReadGoldenTable("accum_fixture_r.csv")) {}

    std::string YColumn(AkConst::DistType d) const { return "y" + std::to_string(static_cast<int>(d)); }

    void Fill(GZLDesignMatrixRow& row, std::size_t i, AkConst::DistType d) const {
        row.Initialize(3);
        row.effectValues = {1.0, fix.Get(i, "x1"), fix.Get(i, "x2")};
        row.dependent = fix.Get(i, YColumn(d));
        row.frequencyWeight = fix.Get(i, "f");
        row.omegaWeight = fix.Get(i, "w");
    }

    GZLGoldenTable fix;
};

GZLSettings MakeSettings(const ScalarModel& m) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDistType(m.dist);
    if (m.dist == AkConst::DIST_NEGATIVE_BINOMIAL || m.dist == AkConst::DIST_TWEEDIE) {
        EXPECT_TRUE(s.SetDistParam(m.param));
    }
    s.SetLinkType(m.link);
    s.SetLinkParam(m.linkParam);
    if (m.dist == AkConst::DIST_BINOMIAL) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));   // y = 1 is the event
    }
    return s;
}

void CheckScalarModel(const Fixture& fx, const ScalarModel& m) {
    SCOPED_TRACE("dist " + std::to_string(m.dist) + " link " + std::to_string(m.link));
    const GZLSettings settings = MakeSettings(m);
    const int nRows = static_cast<int>(fx.fix.rows.size());
    const bool negBin = m.dist == AkConst::DIST_NEGATIVE_BINOMIAL;
    const bool tweedie = m.dist == AkConst::DIST_TWEEDIE;
    std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(m.link, m.linkParam));
    std::unique_ptr<IGZLVarianceFunc> var(CreateVarianceFunction(m.dist, m.param));
    std::unique_ptr<IGZLLogLikeFunc> ll(CreateLogLikeFunction(m.dist, nRows, m.param, m.link));
    if (tweedie) {
        ASSERT_TRUE(static_cast<GZLLogLikeTweedie&>(*ll).SetBounds(1, 400));
    }
    GZLDesignMatrixRow row;

    // The summed kernel at coefficients b and extra parameter e (ln phi, or ln k for the negative
    // binomial), at fixed linear predictors.
    auto kernel = [&](const Beta& b, double e) {
        double phi = m.phi, k = m.param;
        (negBin ? k : phi) = std::exp(e);
        if (negBin) {
            ll->SetParam(k);
            link->SetParam(k);
        }
        ll->Initialize(phi);
        double total = 0.0;
        for (int i = 0; i < nRows; ++i) {
            fx.Fill(row, static_cast<std::size_t>(i), m.dist);
            const double eta = b[0] + b[1] * row.effectValues[1] + b[2] * row.effectValues[2];
            const double mu = link->GetInverseValue(eta, nullptr);
            total = ll->IncrKernel(row.dependent, mu, row.frequencyWeight, row.omegaWeight, 1.0, kMiss);
            EXPECT_FALSE(AkMV::IsMissing(total)) << i;
        }
        if (negBin) {
            ll->SetParam(m.param);
            link->SetParam(m.param);
        }
        return total;
    };
    const double e0 = std::log(negBin ? m.param : m.phi);

    GZLGradientVector grad(3, settings, m.extra ? ll.get() : nullptr);
    GZLHessianMatrix observed(3, settings, m.extra ? ll.get() : nullptr, false);
    GZLHessianMatrix expected(3, settings, nullptr, false);
    observed.SetParam(m.param);
    AkBitSet all(3);
    all.SetRange(0, 2, true);
    const double phiPass = negBin ? 1.0 : m.phi;
    ll->Initialize(phiPass);
    grad.Initialize(phiPass);
    observed.Initialize(phiPass, false);
    expected.Initialize(phiPass, true);
    if (tweedie) {
        // A zero record's derivatives exist once a positive record has been evaluated; the
        // fixture starts with a zero, so one positive record is evaluated first.
        fx.Fill(row, 1, m.dist);
        ASSERT_GT(row.dependent, 0.0);
        ll->IncrKernel(row.dependent, 1.0, 1.0, 1.0, 1.0, kMiss);
    }
    for (int i = 0; i < nRows; ++i) {
        fx.Fill(row, static_cast<std::size_t>(i), m.dist);
        const double eta = m.beta[0] + m.beta[1] * row.effectValues[1] + m.beta[2] * row.effectValues[2];
        const double mu = link->GetInverseValue(eta, nullptr);
        const double g1 = link->Get1stDerivativeValue(mu, nullptr);
        const double g2 = link->Get2ndDerivativeValue(mu, nullptr);
        const double v = var->Compute(mu), v1 = var->Get1stDerivativeValue(mu);
        // The derivatives of a Tweedie record read what its kernel evaluation stored.
        ll->IncrKernel(row.dependent, mu, row.frequencyWeight, row.omegaWeight, 1.0, kMiss);
        ASSERT_TRUE(grad.IncrementNR(row, mu, v, g1, all)) << i;
        ASSERT_TRUE(observed.IncrementNR(row, mu, v, v1, g1, g2, all)) << i;
        ASSERT_TRUE(expected.Increment(row, mu, v, v1, g1, g2)) << i;
    }

    const std::vector<double> g = grad.GetValue();
    const AkSymMatrix h = observed.GetValue();
    ASSERT_EQ(g.size(), m.extra ? 4u : 3u);
    ASSERT_EQ(h.GetNRows(), m.extra ? 4 : 3);
    const double lScale = std::fabs(kernel(m.beta, e0));
    const double hStep = 2e-3;
    for (int i = 0; i < 3; ++i) {
        auto along = [&](double s) {
            Beta b = m.beta;
            b[static_cast<std::size_t>(i)] += s;
            return kernel(b, e0);
        };
        ExpectRel(g[static_cast<std::size_t>(i)], FirstDiff(along, hStep), 0.0, 1e-6, "gradient " + std::to_string(i));
        for (int j = 0; j <= i; ++j) {
            auto both = [&](double s, double t) {
                Beta b = m.beta;
                b[static_cast<std::size_t>(i)] += s;
                b[static_cast<std::size_t>(j)] += t;
                return kernel(b, e0);
            };
            const double want = i == j ? -SecondDiff(along, hStep) : -MixedDiff(both, hStep);
            ExpectRel(h.GetElem(i, j), want, 0.0, 1e-6, "observed " + std::to_string(i) + "," + std::to_string(j));
        }
        if (m.extra) {
            auto cross = [&](double s, double t) {
                Beta b = m.beta;
                b[static_cast<std::size_t>(i)] += s;
                return kernel(b, e0 + t);
            };
            ExpectRel(h.GetElem(3, i), -MixedDiff(cross, hStep), 0.0, 1e-6, "extra column " + std::to_string(i));
        }
    }
    if (m.extra) {
        auto inExtra = [&](double s) { return kernel(m.beta, e0 + s); };
        ExpectRel(g[3], FirstDiff(inExtra, hStep), lScale * 1e-3, 1e-6, "extra derivative");
        ExpectRel(h.GetElem(3, 3), -SecondDiff(inExtra, hStep), lScale * 1e-3, 1e-6, "extra diagonal");
    }
    if (m.expected != nullptr) {
        // Expected information: R's X'WX, 1e-12 relative to its largest element (50 rounded
        // weights summed per element).
        const AkSymMatrix& e = expected.GetValueWithoutScalePart();
        const double big = std::fabs(m.expected[0]) + std::fabs(m.expected[2]) + std::fabs(m.expected[5]);
        int at = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j, ++at)
                EXPECT_NEAR(e.GetElem(i, j), m.expected[at], 1e-12 * big) << i << "," << j;
    }
}

TEST(GZLGradientHessianTest, ScalarModelsAgainstDifferencesAndR) {
    Fixture fx;
    ASSERT_EQ(fx.fix.rows.size(), 50u);
    const GZLGoldenTable ref = ReadGoldenTable("accum_expected_r.csv");
    ASSERT_EQ(ref.rows.size(), 9u);
    std::vector<std::array<double, 6>> packed(ref.rows.size());
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        for (int k = 0; k < 6; ++k)
            packed[r][static_cast<std::size_t>(k)] = ref.rows[r][ref.columns.at("h00") + static_cast<std::size_t>(k)];
        const auto dist = static_cast<AkConst::DistType>(static_cast<int>(ref.Get(r, "dist")));
        const auto link = static_cast<AkConst::LinkType>(static_cast<int>(ref.Get(r, "link")));
        const double param = ref.Get(r, "param");
        ScalarModel m{dist,
                      link,
                      link == AkConst::LINK_POWER ? param : 0.0,
                      link == AkConst::LINK_POWER ? 0.0 : param,
                      ref.Get(r, "phi"),
                      {ref.Get(r, "b0"), ref.Get(r, "b1"), ref.Get(r, "b2")},
                      dist != AkConst::DIST_BINOMIAL && dist != AkConst::DIST_POISSON,
                      packed[r].data()};
        CheckScalarModel(fx, m);
    }
    // The negative binomial link: mu moves with k at a fixed linear predictor (no R family).
    CheckScalarModel(fx, ScalarModel{AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_NEGATIVE_BINOMIAL, 0.5, 0.5, 1.0,
                                     {-1.5, 0.3, -0.2}, true});
}

TEST(GZLGradientHessianTest, RowAdmissionAndCanonicalLink) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    GZLLogLikePoisson ll;
    GZLGradientVector grad(2, s, nullptr);
    GZLHessianMatrix fisher(2, s, nullptr, false), newton(2, s, nullptr, false);
    grad.Initialize(1.0);
    fisher.Initialize(1.0, true);
    newton.Initialize(1.0, false);
    AkBitSet all(2);
    all.SetRange(0, 1, true);
    GZLDesignMatrixRow row;
    row.Initialize(2);
    row.effectValues = {1.0, 2.0};
    row.dependent = 5.0;
    // V = 0 or g' = 0: nothing changes.
    EXPECT_FALSE(grad.IncrementNR(row, 2.0, 0.0, 0.5, all));
    EXPECT_FALSE(grad.IncrementNR(row, 2.0, 2.0, 0.0, all));
    EXPECT_FALSE(fisher.Increment(row, 2.0, 0.0, 1.0, 0.5, -0.25));
    EXPECT_FALSE(fisher.IncrementNR(row, 2.0, 2.0, 1.0, 0.0, -0.25, all));
    EXPECT_EQ(grad.GetValue(), std::vector<double>(2, 0.0));
    EXPECT_EQ(fisher.GetValue().Trace(), 0.0);
    // The canonical link: observed and expected weights agree (mu = 2, V = 2, g' = 1/2).
    EXPECT_TRUE(fisher.Increment(row, 2.0, 2.0, 1.0, 0.5, -0.25));
    EXPECT_TRUE(newton.Increment(row, 2.0, 2.0, 1.0, 0.5, -0.25));
    EXPECT_EQ(fisher.GetValue().AsVectorConst(), newton.GetValue().AsVectorConst());
    EXPECT_DOUBLE_EQ(fisher.GetValue().GetElem(1, 1), 8.0);
    // Without a log-likelihood function there is no extra part.
    std::vector<double> col{7.0};
    double diag = 7.0;
    EXPECT_FALSE(fisher.GetExtraVectorPart(col));
    EXPECT_FALSE(fisher.GetExtraScaleParaPart(diag));
    EXPECT_EQ(col, std::vector<double>{7.0});
    // An aliased column takes nothing.
    AkBitSet first(2);
    first.Set(0, true);
    EXPECT_TRUE(grad.IncrementNR(row, 2.0, 2.0, 0.5, first));
    EXPECT_DOUBLE_EQ(grad.GetValue()[0], 3.0 / 1.0 * 1.0 / (2.0 * 0.5) * 1.0);
    EXPECT_EQ(grad.GetValue()[1], 0.0);
}

TEST(GZLGradientHessianTest, NegativeBinomialLinkCrossAndExtraOnly) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
    s.SetLinkType(AkConst::LINK_NEGATIVE_BINOMIAL);
    s.SetLinkParam(0.25);
    GZLLogLikeNegBinomial ll(1.0, 0.25, true);
    ll.Initialize(1.0);
    GZLHessianMatrix h(2, s, &ll, false);
    GZLHessianMatrix extraOnly(2, s, &ll, true);
    h.Initialize(2.0, true);
    extraOnly.Initialize(2.0, true);
    GZLDesignMatrixRow row;
    row.Initialize(2);
    row.effectValues = {1.0, 3.0};
    row.frequencyWeight = 2.0;
    row.omegaWeight = 1.5;
    std::vector<double> col;
    // Cross derivative f w mu / phi = 2 1.5 4 / 2 = 6 whatever y is.
    for (double y : {0.0, 4.0, 11.0}) {
        row.dependent = y;
        h.Initialize(2.0, true);
        ASSERT_TRUE(h.Increment(row, 4.0, 8.0, 3.0, 0.1, 0.01));
        ASSERT_TRUE(h.GetExtraVectorPart(col));
        EXPECT_DOUBLE_EQ(col[0], 6.0) << y;
        EXPECT_DOUBLE_EQ(col[1], 18.0) << y;
        // GetValue negates the extra row and gives the same matrix when asked twice.
        const AkSymMatrix a = h.GetValue(), b = h.GetValue();
        EXPECT_EQ(a.GetNRows(), 3);
        EXPECT_DOUBLE_EQ(a.GetElem(2, 1), -18.0);
        EXPECT_EQ(a.AsVectorConst(), b.AsVectorConst());
    }
    // Extra-only: the extra parts accumulate, the block stays empty and the row answers false.
    EXPECT_FALSE(extraOnly.Increment(row, 4.0, 8.0, 3.0, 0.1, 0.01));
    EXPECT_EQ(extraOnly.GetValueWithoutScalePart().GetNRows(), 0);
    ASSERT_TRUE(extraOnly.GetExtraVectorPart(col));
    EXPECT_DOUBLE_EQ(col[1], 18.0);
}

// Rows reach the regression block in blocks: after many more rows than one block holds, read
// part-way and again at the end, the block equals the record-by-record sums, and an aliased
// column's row and column stay exactly zero.
TEST(GZLGradientHessianTest, BlockedRowsEqualRecordByRecordSums) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    constexpr int kColumns = 4;
    GZLHessianMatrix all(kColumns, s, nullptr, false);
    GZLHessianMatrix aliased(kColumns, s, nullptr, false);
    all.Initialize(1.0, true);
    aliased.Initialize(1.0, true);
    AkBitSet kept(kColumns);
    kept.SetRange(0, kColumns - 1, true);
    kept.Set(2, false);
    double expected[kColumns][kColumns] = {};
    GZLDesignMatrixRow row;
    row.Initialize(kColumns);
    for (int r = 0; r < 1000; ++r) {
        row.effectValues = {1.0, std::sin(r * 0.37), (r % 3) - 1.0, std::cos(r * 0.11) * 3.0};
        row.dependent = r % 5;
        const double mu = 1.0 + (r % 7) * 0.25;
        // Poisson and log link: weight = f w / (phi V g'^2) = mu.
        ASSERT_TRUE(all.Increment(row, mu, mu, 1.0, 1.0 / mu, -1.0 / (mu * mu)));
        ASSERT_TRUE(aliased.IncrementNR(row, mu, mu, 1.0, 1.0 / mu, -1.0 / (mu * mu), kept));
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kColumns; ++j)
                expected[i][j] += mu * row.effectValues[i] * row.effectValues[j];
        if (r == 300) {
            const AkSymMatrix partial = all.GetValue();
            for (int i = 0; i < kColumns; ++i)
                for (int j = 0; j <= i; ++j)
                    EXPECT_NEAR(partial.GetElem(i, j), expected[i][j], 1e-12 * (1.0 + std::fabs(expected[i][j])));
        }
    }
    const AkSymMatrix h = all.GetValue();
    const AkSymMatrix a = aliased.GetValueWithoutScalePart();
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j <= i; ++j) {
            EXPECT_NEAR(h.GetElem(i, j), expected[i][j], 1e-12 * (1.0 + std::fabs(expected[i][j])));
            if (i == 2 || j == 2)
                EXPECT_EQ(a.GetElem(i, j), 0.0);
            else
                EXPECT_NEAR(a.GetElem(i, j), expected[i][j], 1e-12 * (1.0 + std::fabs(expected[i][j])));
        }
    }
    // A new pass starts from zero even with rows still waiting.
    for (int r = 0; r < 5; ++r)
        ASSERT_TRUE(all.Increment(row, 2.0, 2.0, 1.0, 0.5, -0.25));
    all.Initialize(1.0, true);
    EXPECT_EQ(all.GetValue().Trace(), 0.0);
}

}  // namespace gzl_gradient_hessian_test

// The reader of the reference derivatives and post-estimation statistics: which models it
// holds, the sizes and the order of the entries, and checks against numbers from elsewhere: the
// objective of two models recomputed here from the data files with the dense reference of
// DenseMixedModel.h (so that the model definitions of the script's header are the ones the
// numbers belong to), a central difference of that objective against the gradient, lme4's
// covariance from lmer_optimum_r.csv, and hand calculations.

#include "DenseMixedModel.h"
#include "LmerOptimumFixture.h"
#include "MixedDerivativesFixture.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace mixed_derivatives_fixture_test {

using glmmestimationtest::LmerOptimum;
using glmmestimationtest::LmerOptimumOf;
using glmmestimationtest::MixedDerivatives;
using glmmestimationtest::MixedDerivativesOf;
using glmmestimationtest::MixedPostEstimation;
using glmmestimationtest::MixedPostEstimationOf;
using glmmestimationtest::ReadMixedDerivatives;
using glmmestimationtest::ReadMixedPostEstimation;

double MaxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST(MixedDerivativesFixture, HoldsEveryModelWithItsThetasAndHessianParts) {
    struct Expected {
        const char* model;
        int nTheta;
        const char* lastTheta;
    };
    const Expected expected[] = {{"sleepstudy_UN_ID", 4, "sigma2"},      {"Orthodont_DIAG_freq", 3, "sigma2"},
                                 {"Orthodont_UN_UN", 13, "R(3,3)"},      {"sleepstudy_UN_CS", 5, "cs_cov"},
                                 {"sleepstudy_UN_AR1", 5, "ar1_rho"},    {"sleepstudy_UN_AR1_w", 5, "ar1_rho"}};
    const std::vector<MixedDerivatives> all = ReadMixedDerivatives();
    ASSERT_EQ(all.size(), 2 * std::size(expected));
    for (std::size_t m = 0; m < std::size(expected); ++m) {
        for (int c = 0; c < 2; ++c) {
            const MixedDerivatives& d = all[2 * m + static_cast<std::size_t>(c)];
            const bool reml = c == 1;
            SCOPED_TRACE(d.model + " " + d.criterion);
            EXPECT_EQ(d.model, expected[m].model);
            EXPECT_EQ(d.criterion, reml ? "REPL" : "PL");
            const int n = expected[m].nTheta;
            ASSERT_EQ(d.NTheta(), n);
            EXPECT_EQ(d.thetaNames.back(), expected[m].lastTheta);
            ASSERT_EQ(d.gradient.size(), static_cast<std::size_t>(n));
            const std::size_t nn = static_cast<std::size_t>(n) * n;
            ASSERT_EQ(d.fisher.size(), nn);
            ASSERT_EQ(d.hessian.size(), nn);
            ASSERT_EQ(d.hessReml.size(), reml ? nn : 0u);
            // The parts add up to the Hessian, and both second-order matrices are symmetric.
            const double scale = MaxAbs(d.hessian);
            for (int k = 0; k < n; ++k) {
                for (int l = 0; l < n; ++l) {
                    const std::size_t e = static_cast<std::size_t>(k) * n + l;
                    const double sum = d.hessCommon[e] + d.hessNewton[e] + (reml ? d.hessReml[e] : 0.0);
                    EXPECT_NEAR(d.Hessian(k, l), sum, 1e-12 * scale) << k << "," << l;
                    EXPECT_NEAR(d.Hessian(k, l), d.Hessian(l, k), 1e-10 * scale) << k << "," << l;
                    EXPECT_NEAR(d.Fisher(k, l), d.Fisher(l, k), 1e-10 * MaxAbs(d.fisher)) << k << "," << l;
                }
            }
        }
    }
    const MixedDerivatives o = MixedDerivativesOf("Orthodont_UN_UN", "REPL");
    EXPECT_EQ(o.fixefColumns, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(o.thetaNames[3], "R(0,0)");
    EXPECT_EQ(o.thetaNames[4], "R(1,0)");
    EXPECT_EQ(MixedDerivativesOf("sleepstudy_UN_ID", "PL").thetas, (std::vector<double>{650, 15, 30, 600}));
}

// The data of one model as the dense reference takes them: records grouped by subject.
struct DenseData {
    std::vector<densemm::Record> records;
};

// sleepstudy_weighted.csv: Reaction, Days, Subject, w, f; fixed (1, Days), random (1, Days),
// repeated measure Days (0 .. 9).
DenseData SleepstudyWeighted() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/sleepstudy_weighted.csv");
    const int cY = t.Column("Reaction"), cDays = t.Column("Days"), cSubject = t.Column("Subject"), cW = t.Column("w");
    DenseData out;
    for (const quotedcsv::CsvRow& r : t.rows) {
        densemm::Record d;
        d.subject = static_cast<int>(quotedcsv::ParseNumber(r[cSubject].text));
        const double days = quotedcsv::ParseNumber(r[cDays].text);
        d.x = {1.0, days};
        d.z = {1.0, days};
        d.y = quotedcsv::ParseNumber(r[cY].text);
        d.measure = static_cast<int>(days);
        d.w = quotedcsv::ParseNumber(r[cW].text);
        out.records.push_back(d);
    }
    return out;
}

// Orthodont_freq.csv: distance, age, Subject, Sex, f; each record repeated f times; fixed the
// non-aliased columns (1, age, SexFemale, age:SexFemale), random (1, age).
DenseData OrthodontFreqExpanded(double* weightedCount) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/Orthodont_freq.csv");
    const int cY = t.Column("distance"), cAge = t.Column("age"), cSubject = t.Column("Subject");
    const int cSex = t.Column("Sex"), cF = t.Column("f");
    DenseData out;
    std::vector<std::string> subjects;
    *weightedCount = 0.0;
    for (const quotedcsv::CsvRow& r : t.rows) {
        const std::string& subject = r[cSubject].text;
        auto it = std::find(subjects.begin(), subjects.end(), subject);
        if (it == subjects.end()) it = subjects.insert(subjects.end(), subject);
        densemm::Record d;
        d.subject = static_cast<int>(it - subjects.begin());
        const double age = quotedcsv::ParseNumber(r[cAge].text);
        const double female = r[cSex].text == "Female" ? 1.0 : 0.0;
        d.x = {1.0, age, female, age * female};
        d.z = {1.0, age};
        d.y = quotedcsv::ParseNumber(r[cY].text);
        d.measure = static_cast<int>((age - 8.0) / 2.0);
        d.w = 1.0;
        const int f = static_cast<int>(quotedcsv::ParseNumber(r[cF].text));
        EXPECT_GE(f, 1);
        EXPECT_LE(f, 3);
        *weightedCount += f;
        for (int c = 0; c < f; ++c) out.records.push_back(d);
    }
    return out;
}

densemm::Matrix Ar1(double sigma2, double rho, int m) {
    densemm::Matrix r(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(m)));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) r[i][j] = sigma2 * std::pow(rho, std::abs(i - j));
    return r;
}

// The weighted AR1 model: G packed row by row, R(i, j) = sigma2 rho^|i - j| over Days, R* = D R D.
// Its objective recomputed from the data file equals the stored one; so do the fixed effects,
// and a central difference in rho (the objective is smooth there; step 1e-5, error of order
// 1e-10 relative) equals the stored gradient entry.
TEST(MixedDerivativesFixture, WeightedAr1ObjectiveAndGradientBelongToTheDataFile) {
    const DenseData data = SleepstudyWeighted();
    ASSERT_EQ(data.records.size(), 180u);
    for (const char* criterion : {"PL", "REPL"}) {
        SCOPED_TRACE(criterion);
        const bool reml = std::string(criterion) == "REPL";
        const MixedDerivatives d = MixedDerivativesOf("sleepstudy_UN_AR1_w", criterion);
        ASSERT_EQ(d.NTheta(), 5);
        const std::vector<double>& t = d.thetas;
        const densemm::Matrix g = {{t[0], t[1]}, {t[1], t[2]}};
        const densemm::Result res = densemm::Objective(data.records, g, Ar1(t[3], t[4], 10), reml);
        EXPECT_NEAR(res.objective, d.objective, 1e-10 * d.objective);
        ASSERT_EQ(d.fixef.size(), 2u);
        EXPECT_NEAR(res.beta[0], d.fixef[0], 1e-9 * std::fabs(d.fixef[0]));
        EXPECT_NEAR(res.beta[1], d.fixef[1], 1e-9 * std::fabs(d.fixef[1]));
        const double h = 1e-5;
        const double up = densemm::Objective(data.records, g, Ar1(t[3], t[4] + h, 10), reml).objective;
        const double down = densemm::Objective(data.records, g, Ar1(t[3], t[4] - h, 10), reml).objective;
        EXPECT_NEAR((up - down) / (2 * h), d.gradient[4], 1e-6 * std::fabs(d.gradient[4]));
    }
}

// Frequency weights as copies: the DIAG model's objective recomputed on the expanded records;
// the REPL count in front of ln 2 pi is the weighted count less the rank 4.
TEST(MixedDerivativesFixture, FrequencyWeightedObjectiveIsThatOfTheExpandedRecords) {
    double weightedCount = 0.0;
    const DenseData data = OrthodontFreqExpanded(&weightedCount);
    EXPECT_EQ(static_cast<double>(data.records.size()), weightedCount);
    for (const char* criterion : {"PL", "REPL"}) {
        SCOPED_TRACE(criterion);
        const MixedDerivatives d = MixedDerivativesOf("Orthodont_DIAG_freq", criterion);
        ASSERT_EQ(d.NTheta(), 3);
        const densemm::Matrix g = {{d.thetas[0], 0.0}, {0.0, d.thetas[1]}};
        densemm::Matrix r(4, std::vector<double>(4, 0.0));
        for (int i = 0; i < 4; ++i) r[i][i] = d.thetas[2];
        const densemm::Result res =
            densemm::Objective(data.records, g, r, std::string(criterion) == "REPL", /*uncorrelated=*/true);
        EXPECT_NEAR(res.objective, d.objective, 1e-10 * d.objective);
    }
}

TEST(MixedDerivativesFixture, PostEstimationSizesAndLayout) {
    struct Expected {
        const char* model;
        int nFixef;
        int nRandom;
        const char* firstRandom;
    };
    const Expected expected[] = {{"sleepstudy", 2, 36, "308:(Intercept)"},
                                 {"Dyestuff", 1, 6, "A:(Intercept)"},
                                 {"Orthodont", 4, 54, "F01:(Intercept)"}};
    const std::vector<MixedPostEstimation> all = ReadMixedPostEstimation();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t m = 0; m < std::size(expected); ++m) {
        const MixedPostEstimation& p = all[m];
        SCOPED_TRACE(p.model);
        EXPECT_EQ(p.model, expected[m].model);
        EXPECT_EQ(p.criterion, "REML");
        ASSERT_EQ(p.NFixef(), expected[m].nFixef);
        ASSERT_EQ(p.NRandom(), expected[m].nRandom);
        EXPECT_EQ(p.randomNames.front(), expected[m].firstRandom);
        const std::size_t k = static_cast<std::size_t>(p.NFixef()), q = static_cast<std::size_t>(p.NRandom());
        EXPECT_EQ(p.c11.size(), k * k);
        EXPECT_EQ(p.c21.size(), q * k);
        EXPECT_EQ(p.c22.size(), q * q);
        EXPECT_EQ(p.robust.size(), k * k);
        EXPECT_EQ(p.satterthwaiteXWX.size(), k * k);
        EXPECT_EQ(p.satterthwaiteZWZ.size(), q * q);
        EXPECT_EQ(p.satterthwaiteZWX.size(), q * k);
        // The thetas are those of the optimum file, and C11 is lme4's vcov there.
        const LmerOptimum o = LmerOptimumOf(p.model, "REML");
        EXPECT_EQ(p.thetas, o.thetas);
        EXPECT_EQ(p.fixefColumns, o.fixefColumns);
        ASSERT_EQ(o.NFixef(), p.NFixef());
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = 0; j < k; ++j)
                EXPECT_NEAR(p.c11[i * k + j], o.Vcov(static_cast<int>(i), static_cast<int>(j)),
                            1e-8 * std::fabs(o.Vcov(static_cast<int>(i), static_cast<int>(i))));
        // At the REML optimum the residual variance is stationary, which makes the Pearson
        // statistic r'V^-1 r equal to N - p (lme4 stops within about 1e-9 of it).
        const double n = p.model == std::string("sleepstudy") ? 180 : p.model == std::string("Dyestuff") ? 30 : 108;
        EXPECT_NEAR(p.pearson, n - k, 1e-7 * n);
    }
    const MixedPostEstimation o = MixedPostEstimationOf("Orthodont");
    EXPECT_EQ(o.fixefColumns, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(o.randomNames[53], "M16:age");
}

// The Satterthwaite matrices of the residual variance s2 are X'X / s2^2, Z'Z / s2^2 and Z'X / s2^2
// (W = R*^-1 R*^-1 with R* = s2 I): sleepstudy's subjects all have Days 0 .. 9 (sum 45, sum of
// squares 285), so every subject's Z'Z block and Z'X rows are [[10, 45], [45, 285]], and
// X'X = 18 times that; Z'Z is zero between subjects.
TEST(MixedDerivativesFixture, SleepstudySatterthwaiteMatricesByHand) {
    const MixedPostEstimation p = MixedPostEstimationOf("sleepstudy");
    ASSERT_EQ(p.NRandom(), 36);
    ASSERT_EQ(p.NFixef(), 2);
    const double s2 = p.thetas.back();
    const double c = 1.0 / (s2 * s2);
    const double block[2][2] = {{10, 45}, {45, 285}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(p.satterthwaiteXWX[i * 2 + j], 18 * block[i][j] * c, 1e-12 * 18 * block[i][j] * c);
    for (int a = 0; a < 36; ++a) {
        for (int b = 0; b < 36; ++b) {
            const double expected = a / 2 == b / 2 ? block[a % 2][b % 2] * c : 0.0;
            EXPECT_NEAR(p.satterthwaiteZWZ[a * 36 + b], expected, 1e-12 * 285 * c) << a << "," << b;
        }
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(p.satterthwaiteZWX[a * 2 + j], block[a % 2][j] * c, 1e-12 * 285 * c) << a << "," << j;
    }
}

}  // namespace mixed_derivatives_fixture_test

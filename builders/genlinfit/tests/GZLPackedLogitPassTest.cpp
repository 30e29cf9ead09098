// The iteration pass of a single 0/1 dependent with the logit link over packed rows (the row step
// of a block in lanes): the log-likelihood, gradient and information equal to the bit the sums of
// the row-by-row step worked out here over the same rows in their order (the inline logit mean,
// the kernel with std::log, rows at the link's limits refused, rows with a variance below the
// lanes' limit on the row-by-row road), and agree with the pass over the records (the link
// objects) to 1e-12 with the same refused rows and separation warning; with frequency and scale
// weights, at ordinary linear predictors, at means rounded to 0 and 1 and at probabilities near
// them, with either category as the event, with the dependent coded 0/1 and coded by other
// values of the same categories, and on separated data; rows refused for a missing linear
// predictor and a cancel after any row are counted as over the records. The goodness-of-fit pass
// of such a dependent, whose every record is its own pattern, gives the deviance and Pearson
// chi-square worked out here from the fitted probabilities, with either category as the event
// and either coding. The second statistics pass counts the packed rows in place when it adds nothing else.

#include "../src/lanes/GZLLanes.h"

#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLPostStatFactory.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/matrix/AkBitSet.h"

#include "GZLFitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace gzl_packed_logit_pass_test {

using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::GZLStatFactory;

enum Col { kA = 0, kX, kF, kW, kY };

enum class Coding { kZeroOne, kOther, kSeparated };

// Generated records (a x f w y): a factor of 3 levels, a normal covariate, a frequency weight of
// 1 or 2, a scale weight that varies and the response: 0/1 drawn from a logit model; or the same
// categories coded -0, 0.3 and 0.45 (category 0) and 0.5, 1.2 and 1 (category 1); or separated
// by x (1 exactly where x > 0, no x within 0.5 of 0).
std::vector<std::vector<double>> Records(int n, Coding coding, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double zeros[] = {-0.0, 0.3, 0.45, 0.0};
    const double ones[] = {0.5, 1.2, 1.0, 1.0};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) {
        const double a = static_cast<double>(i % 3);
        double x = normal(rng);
        if (coding == Coding::kSeparated)
            x += x > 0.0 ? 0.5 : -0.5;
        const double f = uniform(rng) < 0.3 ? 2.0 : 1.0;
        const double w = 0.5 + 0.25 * static_cast<double>(i % 4);
        const double p = 1.0 / (1.0 + std::exp(0.3 - 0.4 * a + 0.8 * x));
        const bool event = coding == Coding::kSeparated ? x > 0.0 : uniform(rng) < p;
        double y = event ? 1.0 : 0.0;
        if (coding == Coding::kOther)
            y = event ? ones[i % 4] : zeros[i % 4];
        rows.push_back({a, x, f, w, y});
    }
    return rows;
}

GZLSettings Settings(int reference) {
    static const std::vector<int> vars = {kA, kX};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_TRUE(s.SetDependentRefCateg(reference));
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
    return s;
}

struct Pass {
    double ll;
    std::vector<double> gradient;
    std::vector<double> information;
    int bad;
    long status;
    long separation;
};

Pass IterationPass(const GZLSettings& s, const std::vector<std::vector<double>>& rows, const std::vector<double>& beta,
         bool expected, bool packed) {
    gzlfit::PackedFitted design(s, rows, packed);
    GZLDesignMatrix& dm = design.dm;
    GZLStatFactory stat(dm);
    const ReVero_820::AkBitSet kept(std::vector<bool>(static_cast<std::size_t>(dm.GetParamSize()), true));
    stat.SetInitRedunInfo(kept);
    const AkCommon_820::AkStatus st = stat.Compute(beta, 1.0, expected, false, false);
    return {stat.GetLogLikeValue(), stat.GradientRef(),   stat.HessianRef().AsVectorConst(),
            stat.GetNBadRecords(),  st.GetErrorCode(), stat.CheckCSOrQCS(beta).GetErrorCode()};
}

// The pass worked out row by row over the packed rows: the linear predictor in column order,
// e^eta as the pass takes it, the logit mean with its limits, the event indicator of the stored
// category (the value plus 0.5 truncated; the event is category 1 unless the reference category
// is 1), the kernel term f w ln p of the observed outcome's probability p (refused at p = 0), and
// for a row whose variance v = (1 - mu) mu is positive with a finite v^-2 (as the power function
// finds it: -2 ln v at most 709), the gradient
// factor f w (y - mu) / (v g1) and the information weight f w / (v g1 g1), g1 = 1 / v; each
// information element sums the weighted values (weight x_i) x_j in row order.
Pass RowByRow(const GZLSettings& s, const std::vector<std::vector<double>>& rows, const std::vector<double>& beta,
              int reference) {
    gzlfit::PackedFitted design(s, rows, true);
    GZLDesignMatrix& dm = design.dm;
    const int p = dm.GetParamSize();
    Pass out{0.0, std::vector<double>(static_cast<std::size_t>(p), 0.0),
             std::vector<double>(static_cast<std::size_t>(p * (p + 1) / 2), 0.0), 0, 0, 0};
    for (int i = 0; i < dm.GetPackedRowCount(); ++i) {
        const GZLM_NAMESPACE_800::GZLDesignMatrixRow& row = *dm.PackedRow(i);
        const std::vector<double>& x = row.effectValues;
        double eta = row.offset;
        for (int j = 0; j < p; ++j)
            eta += x[static_cast<std::size_t>(j)] * beta[static_cast<std::size_t>(j)];
        double e;
        GZLM_NAMESPACE_800::GZLInline::BlockExp(&eta, &e, 1);
        const double mu = eta > 709.0 ? 1.0 : (eta < -708.0 ? 0.0 : e / (1.0 + e));
        const int category = static_cast<int>(row.dependent + 0.5);
        const double y = category == (reference == 0 ? 1 : 0) ? 1.0 : 0.0;
        const double fw = row.frequencyWeight * row.omegaWeight;
        const double observed = y != 0.0 ? mu : 1.0 - mu;
        if (!(observed > 0.0))
            continue;
        out.ll += fw / 1.0 * std::log(observed);
        const double v = (1.0 - mu) * mu;
        if (!(v > 0.0) || std::log(v) * -2.0 > 709.0)
            continue;
        const double g1 = 1.0 / v;
        const double factor = fw * (y - mu) / (v * g1 * 1.0);
        const double weight = fw / (1.0 * v * g1 * g1);
        for (int j = 0; j < p; ++j)
            out.gradient[static_cast<std::size_t>(j)] += x[static_cast<std::size_t>(j)] * factor;
        for (int a = 0; a < p; ++a) {
            for (int b = 0; b <= a; ++b)
                out.information[static_cast<std::size_t>(a * (a + 1) / 2 + b)] +=
                    weight * x[static_cast<std::size_t>(a)] * x[static_cast<std::size_t>(b)];
        }
    }
    return out;
}

void ExpectSameBits(double packed, double records, const std::string& what) {
    EXPECT_EQ(std::memcmp(&packed, &records, sizeof packed), 0) << what << ": " << packed << " vs " << records;
}

void ExpectClose(double packed, double records, const std::string& what) {
    EXPECT_NEAR(packed, records, 1e-12 * std::max(std::fabs(records), 1e-300)) << what;
}

TEST(GZLPackedLogitPassTest, PassOverPackedRowsGivesTheRowByRowSums) {
    struct Case {
        const char* name;
        Coding coding;
        int reference;
        std::vector<double> beta;  // intercept, a = 0, 1, 2, x
    };
    const std::vector<Case> cases = {
        {"0/1, event 1", Coding::kZeroOne, 0, {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"0/1, event 0", Coding::kZeroOne, 1, {0.4, -0.3, 0.2, 0.0, 0.9}},
        {"other codes, event 1", Coding::kOther, 0, {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"other codes, event 0", Coding::kOther, 1, {0.1, 0.0, -0.4, 0.0, 0.6}},
        {"means rounded to 0 and 1", Coding::kZeroOne, 0, {0.0, 0.0, 0.0, 0.0, 500.0}},
        {"probabilities near 0 and 1", Coding::kZeroOne, 0, {0.0, 0.0, 0.0, 0.0, 30.0}},
        {"variances about 1e-100", Coding::kZeroOne, 0, {-229.0, 0.0, 0.0, 0.0, 1.0}},
        {"separated", Coding::kSeparated, 0, {0.0, 0.0, 0.0, 0.0, 40.0}},
        {"separated, ordinary predictors", Coding::kSeparated, 0, {0.1, 0.0, 0.0, 0.0, 3.0}},
    };
    // More rows than one block of the pass, the last block a partial one.
    for (const Case& c : cases) {
        const auto rows = Records(1000, c.coding, 41u);
        for (bool expected : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (expected ? ", expected" : ", observed"));
            const GZLSettings s = Settings(c.reference);
            const Pass p = IterationPass(s, rows, c.beta, expected, true);
            const Pass r = RowByRow(s, rows, c.beta, c.reference);
            EXPECT_EQ(p.status, 0);
            EXPECT_EQ(p.bad, 0);
            ExpectSameBits(p.ll, r.ll, "log-likelihood");
            ASSERT_EQ(p.gradient.size(), r.gradient.size());
            for (std::size_t i = 0; i < p.gradient.size(); ++i)
                ExpectSameBits(p.gradient[i], r.gradient[i], "gradient " + std::to_string(i));
            ASSERT_EQ(p.information.size(), r.information.size());
            for (std::size_t i = 0; i < p.information.size(); ++i)
                ExpectSameBits(p.information[i], r.information[i], "information " + std::to_string(i));
            const Pass records = IterationPass(s, rows, c.beta, expected, false);
            EXPECT_EQ(p.status, records.status);
            EXPECT_EQ(p.bad, records.bad);
            EXPECT_EQ(p.separation, records.separation);
            ExpectClose(p.ll, records.ll, "log-likelihood, records");
            for (std::size_t i = 0; i < p.gradient.size(); ++i)
                ExpectClose(p.gradient[i], records.gradient[i], "gradient, records " + std::to_string(i));
            for (std::size_t i = 0; i < p.information.size(); ++i)
                ExpectClose(p.information[i], records.information[i], "information, records " + std::to_string(i));
        }
    }
}

// Rows the pass refuses (a missing linear predictor: here the rows of a = 0, whose coefficient is
// the missing value) among plain ones, in every block: the same sums to the bit as row by row and
// the same refused count as over the records. A cancel after any row, in the first block, at a
// block's edge, further in and after the last row, ends the pass with the cancelled status once
// the cancel object has been asked exactly as often as over the records (before the first row and
// after every row), with the rows refused up to there counted as over the records.
TEST(GZLPackedLogitPassTest, RefusedRowsAndCancelOverPackedRows) {
    const auto rows = Records(1000, Coding::kZeroOne, 59u);
    const std::vector<double> beta = {-0.2, AkCommon_820::AkMV::Missing(), 0.0, 0.1, -0.8};
    const GZLSettings s = Settings(0);
    const Pass p = IterationPass(s, rows, beta, true, true);
    const Pass r = RowByRow(s, rows, beta, 0);
    const Pass records = IterationPass(s, rows, beta, true, false);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.bad, 334);
    EXPECT_EQ(p.bad, records.bad);
    ExpectSameBits(p.ll, r.ll, "log-likelihood");
    for (std::size_t i = 0; i < p.gradient.size(); ++i)
        ExpectSameBits(p.gradient[i], r.gradient[i], "gradient " + std::to_string(i));
    for (std::size_t i = 0; i < p.information.size(); ++i)
        ExpectSameBits(p.information[i], r.information[i], "information " + std::to_string(i));

    struct Cancelled {
        long status;
        int bad;
        int calls;
    };
    const auto run = [&](bool packed, int cancelAt) {
        gzlfit::PackedFitted design(s, rows, packed);
        gzlfit::CancelAt cancel(cancelAt);
        design.settings.SetCancelPointer(&cancel);
        GZLStatFactory stat(design.dm);
        stat.SetInitRedunInfo(
            ReVero_820::AkBitSet(std::vector<bool>(static_cast<std::size_t>(design.dm.GetParamSize()), true)));
        const AkCommon_820::AkStatus st = stat.Compute(beta, 1.0, true, false, false);
        design.settings.SetCancelPointer(nullptr);
        return Cancelled{st.GetErrorCode(), stat.GetNBadRecords(), cancel.fCalls};
    };
    constexpr int kBlock = GZLM_NAMESPACE_800::GZLHessianMatrix::kPackedBlockRows;
    for (const int at : {1, 2, 3, kBlock, kBlock + 1, kBlock + 2, 700, 1000, 1001, 1002}) {
        SCOPED_TRACE("cancel at the call " + std::to_string(at));
        const Cancelled packed = run(true, at);
        const Cancelled byRecords = run(false, at);
        EXPECT_EQ(packed.status, at <= 1001 ? AkCommon_820::AkStatusCodes::kCancelled : 0);
        EXPECT_EQ(packed.status, byRecords.status);
        EXPECT_EQ(packed.calls, std::min(at, 1001));
        EXPECT_EQ(packed.calls, byRecords.calls);
        EXPECT_EQ(packed.bad, byRecords.bad);
        // The rows of a = 0 (every third, from the first) among the rows before the cancel.
        EXPECT_EQ(packed.bad, (std::min(at, 1001) - 1 + 2) / 3);
    }
}

// A running kernel that comes out missing (the most negative double) at a plain row in the
// middle of a block: that row alone adds no gradient and no information, the rows before and
// after it in its block add their gradient and information, and the next row's term, large
// enough to take the kernel past the most negative double, makes it -inf, which is not missing;
// the same kernel, gradient and information as over the records. The row before it has a term of
// about half the most negative double (its scale weight w1), and the row's own scale weight w2 is
// chosen so that the sum of the two terms w ln p, p every row's fitted probability, rounds to it.
TEST(GZLPackedLogitPassTest, RunningKernelThatComesOutMissingLeavesOutItsRowAlone) {
    auto rows = Records(400, Coding::kZeroOne, 61u);
    const std::vector<double> beta = {-1.0, 0.0, 0.0, 0.0, 0.0};
    constexpr int kBlock = GZLM_NAMESPACE_800::GZLHessianMatrix::kPackedBlockRows;
    const std::size_t missingAt = static_cast<std::size_t>(kBlock + 40);
    // Every row's mean that of eta = -1, as the pass works it out.
    double eta = -1.0, e;
    GZLM_NAMESPACE_800::GZLInline::BlockExp(&eta, &e, 1);
    const double logP = std::log(e / (1.0 + e));
    const double lowest = -std::numeric_limits<double>::max();
    const double w1 = lowest / 2.0 / logP;
    const double before = w1 * logP;
    double w2 = (lowest - before) / logP;
    for (int step = 0; step < 16 && before + w2 * logP != lowest; ++step)
        w2 = std::nextafter(w2, before + w2 * logP > lowest ? std::numeric_limits<double>::infinity() : 0.0);
    ASSERT_TRUE(AkCommon_820::AkMV::IsMissing(before + w2 * logP));
    for (std::size_t i = missingAt - 1; i <= missingAt + 1; ++i) {
        rows[i][kF] = 1.0;
        rows[i][kX] = 0.5;
        rows[i][kY] = 1.0;
    }
    rows[missingAt - 1][kW] = w1;
    rows[missingAt][kW] = w2;
    rows[missingAt + 1][kW] = 1e300;
    const GZLSettings s = Settings(0);
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected ? "expected" : "observed");
        const Pass p = IterationPass(s, rows, beta, expected, true);
        const Pass records = IterationPass(s, rows, beta, expected, false);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.status, records.status);
        // Counted as processed, as a binomial row whose mean is a probability is.
        EXPECT_EQ(p.bad, 0);
        EXPECT_EQ(p.bad, records.bad);
        EXPECT_EQ(p.ll, -std::numeric_limits<double>::infinity());
        EXPECT_EQ(p.ll, records.ll);
        ASSERT_EQ(p.gradient.size(), records.gradient.size());
        for (std::size_t i = 0; i < p.gradient.size(); ++i)
            ExpectClose(p.gradient[i], records.gradient[i], "gradient " + std::to_string(i));
        ASSERT_EQ(p.information.size(), records.information.size());
        for (std::size_t i = 0; i < p.information.size(); ++i)
            ExpectClose(p.information[i], records.information[i], "information " + std::to_string(i));
    }
}

// The separation warnings themselves: complete separation on separated data with a steep slope,
// none on data drawn from the model.
TEST(GZLPackedLogitPassTest, SeparationIsFoundOverPackedRows) {
    const GZLSettings s = Settings(0);
    const Pass separated =
        IterationPass(s, Records(1000, Coding::kSeparated, 43u), {0.0, 0.0, 0.0, 0.0, 40.0}, true, true);
    EXPECT_EQ(separated.separation, 130044);
    const Pass drawn = IterationPass(s, Records(1000, Coding::kZeroOne, 43u), {-0.2, 0.3, 0.0, 0.1, -0.8}, true, true);
    EXPECT_EQ(drawn.separation, 0);
}

// Deviance 2 n (-ln p) and Pearson n (y - mu)^2 / (mu (1 - mu)) of every record, n = f w its
// trials and p the fitted probability of its outcome; the binomial coefficients of one trial add
// nothing to the constant part.
TEST(GZLPackedLogitPassTest, GoodnessOfFitOfOwnPatternsIsTheRecordsSum) {
    struct Case {
        const char* name;
        Coding coding;
        int reference;
    };
    const std::vector<Case> cases = {{"0/1, event 1", Coding::kZeroOne, 0},
                                     {"0/1, event 0", Coding::kZeroOne, 1},
                                     {"other codes, event 1", Coding::kOther, 0},
                                     {"other codes, event 0", Coding::kOther, 1}};
    const std::vector<double> beta = {-0.2, 0.3, 0.0, 0.1, -0.8};
    // Fewer records than the probe (the dictionary's aggregated rows) and more (the records' own).
    constexpr int kProbe = GZLM_NAMESPACE_800::GZLBIDep::kDistinctProbeRecords;
    for (const int count : {700, kProbe + 900}) {
        for (const Case& c : cases) {
            const auto rows = Records(count, c.coding, 47u);
            double deviance = 0.0, pearson = 0.0;
            for (const auto& r : rows) {
                const double a = r[kA];
                const double effect = a == 0.0 ? beta[1] : (a == 1.0 ? beta[2] : beta[3]);
                const double eta = beta[0] + effect + beta[4] * r[kX];
                const double mu = 1.0 / (1.0 + std::exp(-eta));
                const bool category1 = r[kY] >= 0.5;
                const double y = category1 == (c.reference == 0) ? 1.0 : 0.0;
                const double n = r[kF] * r[kW];
                deviance += 2.0 * n * -std::log(y != 0.0 ? mu : 1.0 - mu);
                pearson += n * (y - mu) * (y - mu) / (mu * (1.0 - mu));
            }
            for (bool packed : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (packed ? ", packed rows, " : ", records, ") +
                             std::to_string(count));
                gzlfit::PackedFitted design(Settings(c.reference), rows, packed);
                EXPECT_EQ(design.dm.AggregateRowsAreRecordRows(), count > kProbe);
                GZLM_NAMESPACE_800::GZLPostStatFactory post(design.dm);
                EXPECT_EQ(post.Compute(beta, 1.0).GetErrorCode(), 0);
                EXPECT_NEAR(post.GetDevianceValue(), deviance, 1e-12 * deviance);
                EXPECT_NEAR(post.GetPearsonValue(), pearson, 1e-12 * pearson);
                EXPECT_EQ(post.GetLikeliConstPartValue(), 0.0);
                EXPECT_EQ(post.GetNBadRecords(), 0);
            }
        }
    }
}

// The second statistics pass of a single 0/1 dependent that adds nothing but its row counts
// (fixed scale, model-based covariance, no Hessian, no score test) counts the packed rows where
// they lie: the same status, counts and kernel as over the records, and a cancel ends it on both
// roads; with the robust covariance every row takes the whole step on both roads, to the same
// robust part.
TEST(GZLPackedLogitPassTest, SecondStatisticsPassOverPackedRows) {
    const auto rows = Records(1000, Coding::kZeroOne, 53u);
    const std::vector<double> beta = {-0.2, 0.3, 0.0, 0.1, -0.8};
    struct Out {
        long status;
        int bad;
        double ll;
        std::vector<double> robust;
    };
    for (bool robust : {false, true}) {
        SCOPED_TRACE(robust ? "robust covariance" : "model-based covariance");
        GZLSettings s = Settings(0);
        if (robust)
            s.SetCovbType(AkConst::COVB_ROBUST);
        const auto run = [&](bool packed, int cancelAt) {
            gzlfit::PackedFitted design(s, rows, packed);
            gzlfit::CancelAt cancel(cancelAt);
            if (cancelAt > 0)
                design.settings.SetCancelPointer(&cancel);
            GZLM_NAMESPACE_800::GZLSecondPostStatFactory second(design.dm, nullptr, nullptr);
            const AkCommon_820::AkStatus st = second.Compute(1.0, beta);
            design.settings.SetCancelPointer(nullptr);
            return Out{st.GetErrorCode(), second.GetNBadRecords(), second.GetLogLikeValue(),
                       second.GetPartRobCovValue()->AsVectorConst()};
        };
        const Out p = run(true, 0);
        const Out r = run(false, 0);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.status, r.status);
        EXPECT_EQ(p.bad, r.bad);
        EXPECT_EQ(p.ll, r.ll);
        ASSERT_EQ(p.robust.size(), r.robust.size());
        for (std::size_t i = 0; i < p.robust.size(); ++i)
            ExpectSameBits(p.robust[i], r.robust[i], "robust part " + std::to_string(i));
        if (robust) {
            EXPECT_GT(std::fabs(p.robust[0]), 0.0);
        }
        // The pass asks the cancel object before its first row and after every row.
        EXPECT_EQ(run(true, 10).status, AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_EQ(run(false, 10).status, AkCommon_820::AkStatusCodes::kCancelled);
    }
}

} // namespace gzl_packed_logit_pass_test

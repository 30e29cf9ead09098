// Packed design rows: the same fits with the later passes reading the packed rows (a memory limit set)
// and reading the records (no limit set) agree to 1e-12 in their estimates, standard errors,
// Wald tests, log-likelihood, deviance and Pearson chi-square; and the binomial patterns of a
// single 0/1 dependent are counted right when every record has a pattern of its own (no
// dictionary kept) and when later records repeat earlier patterns (counted again from the
// records), checked against the events/trials fit of the grouped data.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLModelFittingTest.h"
#include "genlinfit/GZLTypeIIILRStats.h"
#include "genlinfit/GZLTypeILRStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "statbase/matrix/AkBitSet.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gzl_packed_rows_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLGoodnessOfFit;
using GZLM_NAMESPACE_800::GZLInference;
using GZLM_NAMESPACE_800::GZLSettings;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRegrParameterStats;

constexpr double kRelative = 1e-12;

// Generated records (a x w y n e): a factor of 3 levels, a continuous covariate, a frequency
// weight of 1 or 2, a 0/1 response, and the trials and events of the same response as one trial.
// The first `distinct` records have covariates of their own; each record after them repeats the
// factor and covariate of record (i - distinct) with a response of its own.
std::vector<std::vector<double>> Records(int distinct, int repeated, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < distinct + repeated; ++i) {
        double a, x;
        if (i < distinct) {
            a = static_cast<double>(i % 3);
            x = normal(rng);
        } else {
            a = rows[static_cast<std::size_t>(i - distinct)][0];
            x = rows[static_cast<std::size_t>(i - distinct)][1];
        }
        const double eta = -0.3 + 0.4 * a - 0.8 * x;
        const double y = uniform(rng) < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0;
        const double w = uniform(rng) < 0.3 ? 2.0 : 1.0;
        rows.push_back({a, x, w, y, 1.0, y});
    }
    return rows;
}

enum Col { kA = 0, kX, kW, kY, kTrials, kEvents };

// Binomial logit of y (or events/trials) on a and x with frequency weights w, Wald Type III tests
// and, when asked, likelihood-ratio Type I tests (nested refits over the leading columns).
GZLSettings BinomialSettings(bool eventsTrials, bool lrTests) {
    static const std::vector<int> vars = {kA, kX};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    if (eventsTrials) {
        EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
    } else {
        EXPECT_TRUE(s.SetDependent(kY));
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    EXPECT_TRUE(s.SetFrequencyWeightVar(kW));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    if (lrTests) {
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    } else {
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    }
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
    return s;
}

void ExpectSame(double packed, double records, const std::string& what) {
    if (AkMV::IsMissing(records) || std::isnan(records)) {
        EXPECT_TRUE(AkMV::IsMissing(packed) || std::isnan(packed)) << what << " = " << packed;
        return;
    }
    EXPECT_NEAR(packed, records, kRelative * std::max(std::fabs(records), 1e-300)) << what;
}

void ExpectSameTests(const AkModelTestStats* packed, const AkModelTestStats* records, const std::string& what) {
    ASSERT_EQ(packed == nullptr, records == nullptr) << what;
    if (packed == nullptr)
        return;
    ASSERT_EQ(packed->GetNTests(), records->GetNTests()) << what;
    for (int i = 0; i < packed->GetNTests(); ++i) {
        const std::string test = what + " " + std::to_string(i);
        ExpectSame(packed->GetTestStats(i)->GetWald(), records->GetTestStats(i)->GetWald(), test + " Wald");
        ExpectSame(packed->GetTestStats(i)->GetSig(), records->GetTestStats(i)->GetSig(), test + " p");
        EXPECT_EQ(packed->GetTestStats(i)->GetDF(), records->GetTestStats(i)->GetDF()) << test;
    }
}

// One GZLStatFactory pass at beta over the rows packed and over the records: the same status,
// rejected rows, log-likelihood, gradient and information.
void ExpectPassSameOnBothRoads(const GZLSettings& s, const std::vector<std::vector<double>>& rows,
                               const std::vector<double>& beta, bool expected) {
    struct Pass {
        double ll;
        std::vector<double> gradient;
        std::vector<double> information;
        int bad;
        long status;
    };
    auto run = [&](bool packed) {
        gzlfit::PackedFitted design(s, rows, packed);
        GZLDesignMatrix& dm = design.dm;
        GZLM_NAMESPACE_800::GZLStatFactory stat(dm);
        const ReVero_820::AkBitSet kept(std::vector<bool>(static_cast<std::size_t>(dm.GetParamSize()), true));
        stat.SetInitRedunInfo(kept);
        const AkCommon_820::AkStatus st = stat.Compute(beta, 1.0, expected, false, false);
        Pass out{stat.GetLogLikeValue(), stat.GradientRef(), stat.HessianRef().AsVectorConst(),
                 stat.GetNBadRecords(), st.GetErrorCode()};
        return out;
    };
    const Pass p = run(true);
    const Pass r = run(false);
    EXPECT_EQ(p.status, r.status);
    EXPECT_EQ(p.bad, r.bad);
    ExpectSame(p.ll, r.ll, "log-likelihood");
    ASSERT_EQ(p.gradient.size(), r.gradient.size());
    for (std::size_t i = 0; i < p.gradient.size(); ++i)
        ExpectSame(p.gradient[i], r.gradient[i], "gradient " + std::to_string(i));
    ASSERT_EQ(p.information.size(), r.information.size());
    for (std::size_t i = 0; i < p.information.size(); ++i)
        ExpectSame(p.information[i], r.information[i], "information " + std::to_string(i));
}

// Builds the settings on the rows both ways and compares everything a fit reports.
void ExpectBothRoadsAgree(const GZLSettings& settings, const std::vector<std::vector<double>>& rows) {
    gzle2e::Build packed(gzlfit::WithPackedRows(settings, true), rows);
    gzle2e::Build records(gzlfit::WithPackedRows(settings, false), rows);
    ASSERT_FALSE(packed.status.IsError()) << packed.status.GetErrorCode();
    ASSERT_FALSE(records.status.IsError()) << records.status.GetErrorCode();
    EXPECT_EQ(packed.status.GetErrorCode(), records.status.GetErrorCode());
    const GZLInference* p = packed.Algorithm().GetInference();
    const GZLInference* r = records.Algorithm().GetInference();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    const std::vector<AkRegrParameterStats>& ps = p->GetParamStats();
    const std::vector<AkRegrParameterStats>& rs = r->GetParamStats();
    ASSERT_EQ(ps.size(), rs.size());
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::string what = "parameter " + std::to_string(i);
        EXPECT_EQ(ps[i].redundant, rs[i].redundant) << what;
        if (rs[i].redundant)
            continue;
        ExpectSame(ps[i].estimate, rs[i].estimate, what + " estimate");
        ExpectSame(ps[i].stdError, rs[i].stdError, what + " standard error");
        ExpectSame(ps[i].waldChiSquare, rs[i].waldChiSquare, what + " Wald");
        ExpectSame(ps[i].sig, rs[i].sig, what + " p");
    }
    const GZLGoodnessOfFit& pg = p->GetGoodnessOfFit();
    const GZLGoodnessOfFit& rg = r->GetGoodnessOfFit();
    ExpectSame(pg.GetLogLikelihood(), rg.GetLogLikelihood(), "log-likelihood");
    ExpectSame(pg.GetDevianceValue(), rg.GetDevianceValue(), "deviance");
    ExpectSame(pg.GetPearsonValue(), rg.GetPearsonValue(), "Pearson chi-square");
    ExpectSame(pg.GetAICValue(), rg.GetAICValue(), "AIC");
    EXPECT_EQ(pg.GetDF(), rg.GetDF());
    ExpectSameTests(p->GetTypeITestStats(), r->GetTypeITestStats(), "Type I");
    ExpectSameTests(p->GetTypeIIITestStats(), r->GetTypeIIITestStats(), "Type III");
    ExpectSameTests(p->GetCorrectedModelTest(), r->GetCorrectedModelTest(), "corrected model");
    // Likelihood-ratio tests: the omnibus test and the Type I and Type III rows.
    const auto* pm = packed.Algorithm().GetModelFittingTest();
    const auto* rm = records.Algorithm().GetModelFittingTest();
    ASSERT_EQ(pm == nullptr, rm == nullptr);
    if (pm != nullptr) {
        ExpectSame(pm->GetOmnibusValue(), rm->GetOmnibusValue(), "omnibus test");
        ExpectSame(pm->GetPValue(), rm->GetPValue(), "omnibus p");
    }
    const auto expectSameRows = [](const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                                   const std::string& what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size()) << what;
            for (std::size_t j = 0; j < a[i].size(); ++j)
                ExpectSame(a[i][j], b[i][j], what + " row " + std::to_string(i) + " value " + std::to_string(j));
        }
    };
    const auto* p1 = packed.Algorithm().GetTypeILRStats();
    const auto* r1 = records.Algorithm().GetTypeILRStats();
    ASSERT_EQ(p1 == nullptr, r1 == nullptr);
    if (p1 != nullptr)
        expectSameRows(p1->GetTypeILRStats(), r1->GetTypeILRStats(), "Type I LR");
    const auto* p3 = packed.Algorithm().GetTypeIIILRStats();
    const auto* r3 = records.Algorithm().GetTypeIIILRStats();
    ASSERT_EQ(p3 == nullptr, r3 == nullptr);
    if (p3 != nullptr)
        expectSameRows(p3->GetTypeIIILRStats(), r3->GetTypeIIILRStats(), "Type III LR");
}

TEST(GZLPackedRowsTest, EndToEndFitsAgreeWithAndWithoutPackedRows) {
    for (int fit = 0; fit < 5; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        ExpectBothRoadsAgree(gzle2e::EndToEndSettings(fit), ReadGoldenTable(gzle2e::FixtureFile(fit)).rows);
    }
}

TEST(GZLPackedRowsTest, MultinomialFitsAgreeWithAndWithoutPackedRows) {
    for (bool ordinal : {true, false}) {
        SCOPED_TRACE(ordinal ? "ordinal" : "nominal");
        GZLSettings s;
        s.SetInterceptUse(true);
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
        EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
        gzle2e::AddMultinomialModel(s, ordinal);
        ExpectBothRoadsAgree(s, ReadGoldenTable("gzlalg_multinomial_fixture_r.txt").rows);
    }
}

// Binomial single dependent, Wald and likelihood-ratio tests: fewer records than the probe
// (dictionary), every pattern distinct (hashes only), and repeated patterns after the probe
// (counted again from the records).
TEST(GZLPackedRowsTest, BinomialFitsAgreeWithAndWithoutPackedRows) {
    const std::vector<std::pair<int, int>> shapes = {{300, 200}, {6000, 0}, {5000, 1000}};
    for (const auto& [distinct, repeated] : shapes) {
        for (bool lr : {false, true}) {
            SCOPED_TRACE(std::to_string(distinct) + " + " + std::to_string(repeated) + (lr ? " LR" : " Wald"));
            ExpectBothRoadsAgree(BinomialSettings(false, lr), Records(distinct, repeated, 20261218u));
        }
    }
}

// The records grouped by pattern (a, x) in order of first occurrence: weighted events and
// weighted trials, one events/trials record per pattern.
std::vector<std::vector<double>> Grouped(const std::vector<std::vector<double>>& rows) {
    std::map<std::pair<double, double>, std::size_t> index;
    std::vector<std::vector<double>> out;
    for (const auto& r : rows) {
        const auto key = std::make_pair(r[kA], r[kX]);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, out.size()).first;
            out.push_back({r[kA], r[kX], 1.0, 0.0, 0.0, 0.0});
        }
        std::vector<double>& g = out[it->second];
        g[kTrials] += r[kW];
        g[kEvents] += r[kW] * r[kY];
    }
    return out;
}

// The deviance and Pearson chi-square of a 0/1 dependent are those of its covariate patterns:
// with every pattern distinct, and with patterns repeated after the records that decide that
// no dictionary is needed, they and the pattern count equal the events/trials fit of the
// grouped records (which aggregates nothing).
TEST(GZLPackedRowsTest, BinomialPatternsEqualGroupedEventsTrialsFit) {
    const std::vector<std::pair<int, int>> shapes = {{6000, 0}, {5000, 1000}, {300, 200}};
    for (const auto& [distinct, repeated] : shapes) {
        SCOPED_TRACE(std::to_string(distinct) + " + " + std::to_string(repeated));
        const auto rows = Records(distinct, repeated, 7u);
        for (bool packed : {true, false}) {
            SCOPED_TRACE(packed ? "packed rows" : "records");
            gzle2e::Build single(gzlfit::WithPackedRows(BinomialSettings(false, false), packed), rows);
            gzle2e::Build grouped(gzlfit::WithPackedRows(BinomialSettings(true, false), packed), Grouped(rows));
            ASSERT_FALSE(single.status.IsError()) << single.status.GetErrorCode();
            ASSERT_FALSE(grouped.status.IsError()) << grouped.status.GetErrorCode();
            const GZLGoodnessOfFit& s = single.Algorithm().GetInference()->GetGoodnessOfFit();
            const GZLGoodnessOfFit& g = grouped.Algorithm().GetInference()->GetGoodnessOfFit();
            EXPECT_EQ(s.GetDF(), g.GetDF());
            EXPECT_EQ(static_cast<int>(Grouped(rows).size()), distinct);
            EXPECT_NEAR(s.GetDevianceValue(), g.GetDevianceValue(), 1e-9 * g.GetDevianceValue());
            EXPECT_NEAR(s.GetPearsonValue(), g.GetPearsonValue(), 1e-9 * g.GetPearsonValue());
            const auto& se = single.Algorithm().GetInference()->GetParamStats();
            const auto& ge = grouped.Algorithm().GetInference()->GetParamStats();
            ASSERT_EQ(se.size(), ge.size());
            for (std::size_t i = 0; i < se.size(); ++i) {
                if (!ge[i].redundant) {
                    EXPECT_NEAR(se[i].estimate, ge[i].estimate, 1e-9 * std::max(1.0, std::fabs(ge[i].estimate)));
                }
            }
        }
    }
}

// The packed rows are kept only under the memory limit: a 1 KB limit keeps none, and neither
// does 0 (the settings' default) nor a negative limit.
TEST(GZLPackedRowsTest, PackedRowsFollowTheMemoryLimit) {
    const auto rows = Records(500, 0, 3u);
    for (int kb : {0, 1, -1, 100000}) {
        SCOPED_TRACE("limit " + std::to_string(kb));
        GZLSettings s = BinomialSettings(false, false);
        s.SetMemCacheKB(kb);
        GZLDesignMatrix dm(s);
        aktest::VectorRecordSource src(rows);
        ASSERT_TRUE(dm.InputData(src).IsOK());
        dm.SetMultiPassData(src);
        ASSERT_TRUE(dm.NewPass());
        const bool expected = kb == 100000;
        // Before the rows are filled, the most they can take: 500 rows of 5 columns and 6
        // values beside them, and a flag each.
        EXPECT_EQ(dm.GetPackedBytes(), expected ? 500.0 * (11 * 8 + 1) : 0.0);
        int n = 0;
        while (dm.Next() != nullptr)
            ++n;
        EXPECT_EQ(n, 500);
        EXPECT_EQ(dm.HasPackedRows(), expected);
        if (expected) {
            // Filled: the response and the frequency weight vary and take a column each; the
            // events, trials, scale weight and offset are the same in every row and are kept once.
            EXPECT_EQ(dm.GetPackedBytes(), 500.0 * (7 * 8 + 1));
            ASSERT_TRUE(dm.NewPass());
            int again = 0;
            while (dm.Next() != nullptr)
                ++again;
            EXPECT_EQ(again, 500);
        }
    }
}

// The weight and the response of every row in turn, as a pass serves them.
std::vector<std::pair<double, double>> ServedWeights(const GZLSettings& settings,
                                                     const std::vector<std::vector<double>>& rows, bool& packed) {
    GZLDesignMatrix dm(settings);
    aktest::VectorRecordSource src(rows);
    EXPECT_TRUE(dm.InputData(src).IsOK());
    dm.SetMultiPassData(src);
    std::vector<std::pair<double, double>> served;
    for (int pass = 0; pass < 2; ++pass) {
        served.clear();
        EXPECT_TRUE(dm.NewPass());
        while (const auto* row = dm.Next())
            served.emplace_back(row->frequencyWeight, row->dependent);
    }
    packed = dm.HasPackedRows();
    return served;
}

// A value beside the design values is kept once while it is the same in every row so far, and
// gets a column of its own, the earlier rows filled in, at the first row that differs: at the
// first row after the first, half way, at the last row, or never. Both roads serve the same rows
// and give the same fit.
TEST(GZLPackedRowsTest, ValuesBesideTheRowsKeptOnceUntilTheyDiffer) {
    const auto base = Records(400, 100, 5u);
    for (std::size_t from : {std::size_t(1), std::size_t(250), std::size_t(499), std::size_t(500)}) {
        SCOPED_TRACE("weights from row " + std::to_string(from));
        auto rows = base;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i][kW] = i < from ? 1.0 : 1.0 + static_cast<double>(i % 3);
        bool packed = false, read = true;
        const auto fromPacked = ServedWeights(gzlfit::WithPackedRows(BinomialSettings(false, false), true), rows, packed);
        const auto fromRecords = ServedWeights(gzlfit::WithPackedRows(BinomialSettings(false, false), false), rows, read);
        EXPECT_TRUE(packed);
        EXPECT_FALSE(read);
        EXPECT_EQ(fromPacked, fromRecords);
        ExpectBothRoadsAgree(BinomialSettings(false, false), rows);
    }
}

// One iteration pass at given parameters (frequency and scale weights varying by row), over
// packed rows and over the records: the same log-likelihood, gradient, information (expected
// and observed) and refused rows, also where the linear predictor leaves the links' range (rows
// refused, means at their limits). Poisson and binomial take the inline link forms, gamma and
// the Poisson identity link the link objects.
TEST(GZLPackedRowsTest, IterationPassAgreesWithAndWithoutPackedRows) {
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        std::vector<double> beta;  // intercept, a = 0, 1, 2, x
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, {0.2, 0.1, -0.3, 0.0, 0.5}},
        {"Poisson log, predictors beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         {0.0, 0.0, 0.0, 0.0, 400.0}},
        {"Poisson log, means underflowing to 0", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         {-300.0, 0.0, 0.0, 0.0, 200.0}},
        {"binomial logit", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"binomial logit, means at 0 and 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
         {0.0, 0.0, 0.0, 0.0, 500.0}},
        {"binomial logit, probabilities near 0 and 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
         {0.0, 0.0, 0.0, 0.0, 120.0}},
        {"gamma log", AkConst::DIST_GAMMA, AkConst::LINK_LOG, {0.5, 0.1, 0.2, 0.0, 0.3}},
        {"Poisson identity", AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, {1.0, 0.2, 0.1, 0.0, 0.3}},
    };
    auto rows = Records(700, 0, 11u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].push_back(std::fabs(rows[i][kX]) + 0.5 + rows[i][kY]);  // a positive response for gamma and Poisson
        rows[i].push_back(0.5 + 0.25 * static_cast<double>(i % 4));      // a scale weight that varies
    }
    constexpr int kPositive = 6;
    constexpr int kScaleWeight = 7;
    static const std::vector<int> vars = {kA, kX};
    for (const Case& c : cases) {
        for (bool expected : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (expected ? ", expected" : ", observed"));
            GZLSettings s;
            s.SetInterceptUse(true);
            EXPECT_GT(s.AddFactor(kA, 3), 0);
            EXPECT_GT(s.AddCovariate(kX), 0);
            if (c.dist == AkConst::DIST_BINOMIAL) {
                EXPECT_TRUE(s.SetDependent(kY));
                EXPECT_TRUE(s.SetDependentRefCateg(0));
            } else {
                EXPECT_TRUE(s.SetDependent(c.dist == AkConst::DIST_POISSON ? kY : kPositive));
            }
            EXPECT_TRUE(s.SetFrequencyWeightVar(kW));
            EXPECT_TRUE(s.SetRegrWeightVar(kScaleWeight));
            s.SetDistType(c.dist);
            s.SetLinkType(c.link);
            s.SetScaleType(GZLConst_800::SCALE_FIXED);
            EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
            EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
            ExpectPassSameOnBothRoads(s, rows, c.beta, expected);
        }
    }
}

// A Poisson log pass whose blocks hold rows with a mean below 1e-100 (a covariate far out, a
// count of 2) among the plain rows: such a row takes the row-by-row step, and its kernel term of
// about -600, its gradient and its information go in between the plain rows' as the records road
// adds them, with a frequency weight per row and with none (the weights kept once).
TEST(GZLPackedRowsTest, PoissonRowsOffThePlainRoadAddTheirTermsInOrder) {
    auto rows = Records(700, 0, 17u);
    for (std::size_t i = 5; i < rows.size(); i += 37) {
        rows[i][kX] = -300.0;
        rows[i][kY] = 2.0;
    }
    static const std::vector<int> vars = {kA, kX};
    const std::vector<double> beta = {0.2, 0.1, -0.3, 0.0, 1.0};
    for (bool weighted : {true, false}) {
        for (bool expected : {true, false}) {
            SCOPED_TRACE(std::string(weighted ? "frequency weights" : "no weights") +
                         (expected ? ", expected" : ", observed"));
            GZLSettings s;
            s.SetInterceptUse(true);
            EXPECT_GT(s.AddFactor(kA, 3), 0);
            EXPECT_GT(s.AddCovariate(kX), 0);
            EXPECT_TRUE(s.SetDependent(kY));
            if (weighted) {
                EXPECT_TRUE(s.SetFrequencyWeightVar(kW));
            }
            s.SetDistType(AkConst::DIST_POISSON);
            s.SetLinkType(AkConst::LINK_LOG);
            s.SetScaleType(GZLConst_800::SCALE_FIXED);
            EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
            EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
            ExpectPassSameOnBothRoads(s, rows, beta, expected);
        }
    }
}

// Records for designs of covariates alone (x1 x2 x3 o f w y g e n): three covariates, an offset,
// a frequency and a scale weight, a count, a positive response, events of n trials; every
// thirteenth record has something the checks reject (a missing count, a NaN covariate, a missing
// or zero frequency weight, a missing offset, events above the trials), and the covariate x3 is
// missing in every seventeenth.
enum CovCol { kX1 = 0, kX2, kX3, kO, kF, kWs, kCount, kPositive, kEv, kN, kCovCols };

std::vector<std::vector<double>> CovariateRecords(int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) {
        std::vector<double> r(kCovCols);
        r[kX1] = normal(rng);
        r[kX2] = normal(rng);
        r[kX3] = i % 17 == 3 ? AkMV::Missing() : normal(rng);
        r[kO] = 0.1 * static_cast<double>(i % 4);
        r[kF] = 1.0 + static_cast<double>(i % 3);
        r[kWs] = 0.5 + 0.25 * static_cast<double>(i % 5);
        const double eta = 0.3 + 0.4 * r[kX1] - 0.5 * r[kX2];
        std::poisson_distribution<int> count(std::exp(eta + r[kO]));
        r[kCount] = count(rng);
        r[kPositive] = std::exp(eta) * (0.5 + uniform(rng));
        r[kN] = 1.0 + static_cast<double>(i % 5);
        r[kEv] = 0.0;
        for (int t = 0; t < static_cast<int>(r[kN]); ++t)
            r[kEv] += uniform(rng) < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0;
        if (i % 13 == 6) {
            switch ((i / 13) % 6) {
            case 0: r[kCount] = AkMV::Missing(); r[kPositive] = AkMV::Missing(); r[kEv] = AkMV::Missing(); break;
            case 1: r[kX2] = std::numeric_limits<double>::quiet_NaN(); break;
            case 2: r[kF] = AkMV::Missing(); break;
            case 3: r[kF] = 0.0; break;
            case 4: r[kO] = AkMV::Missing(); break;
            default: r[kEv] = r[kN] + 1.0; break;
            }
        }
        rows.push_back(r);
    }
    return rows;
}

struct CovariateDesign {
    const char* name;
    AkConst::DistType dist;
    AkConst::LinkType link;
    bool intercept;
    std::vector<int> covariates;  // one effect each; a variable twice makes one effect its square
    bool offset, frequency, scaleWeight, lrTests;
    bool keptByFirstPass;         // every effect one covariate to the power one
};

GZLSettings CovariateSettings(const CovariateDesign& d) {
    static const std::vector<int> vars = {kX1, kX2, kX3};
    GZLSettings s;
    s.SetInterceptUse(d.intercept);
    for (int v : {kX1, kX2, kX3})
        EXPECT_GT(s.AddCovariate(v), 0);
    const bool dependent = d.dist == AkConst::DIST_BINOMIAL
                               ? s.SetEventsTrials(kEv, kN)
                               : s.SetDependent(d.dist == AkConst::DIST_POISSON ? kCount : kPositive);
    EXPECT_TRUE(dependent);
    EXPECT_TRUE(!d.offset || s.SetOffset(kO));
    EXPECT_TRUE(!d.frequency || s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(!d.scaleWeight || s.SetRegrWeightVar(kWs));
    s.SetDistType(d.dist);
    s.SetLinkType(d.link);
    // The Poisson and binomial scale is fixed at 1; the normal and gamma scales are estimated.
    if (d.dist == AkConst::DIST_POISSON || d.dist == AkConst::DIST_BINOMIAL)
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    if (d.lrTests) {
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    } else {
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    }
    for (std::size_t i = 0; i < d.covariates.size(); ++i) {
        ReVero_820::AkModelEffect e = gzlfit::MakeEffect(vars, 0, {}, d.covariates[i]);
        if (i + 1 < d.covariates.size() && d.covariates[i + 1] == d.covariates[i])
            e.AddCovariate(d.covariates[++i]);
        EXPECT_TRUE(s.AddModelEffect(e));
    }
    return s;
}

const std::vector<CovariateDesign>& CovariateDesigns() {
    static const std::vector<CovariateDesign> designs = {
        {"Poisson log, offset and both weights, LR tests", AkConst::DIST_POISSON, AkConst::LINK_LOG, true,
         {kX1, kX2, kX3}, true, true, true, true, true},
        {"normal identity without intercept", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, false, {kX1, kX2}, false,
         true, false, false, true},
        {"gamma log, scale weight", AkConst::DIST_GAMMA, AkConst::LINK_LOG, true, {kX1, kX3}, false, false, true,
         false, true},
        {"binomial events/trials logit", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, true, {kX2, kX1}, true, true,
         false, false, true},
        {"Poisson log with a squared covariate", AkConst::DIST_POISSON, AkConst::LINK_LOG, true, {kX1, kX1, kX2},
         false, true, false, false, false},
    };
    return designs;
}

// Designs of covariates alone: the first pass keeps the rows of the records it accepts when
// every effect is one covariate, and the fits agree with those that read the records, with an
// offset, weights, missing values and rejected records; a squared covariate leaves the rows to
// the first later pass, with the same fits.
TEST(GZLPackedRowsTest, FirstPassKeepsTheRowsOfCovariateDesigns) {
    const auto rows = CovariateRecords(400, 17u);
    for (const CovariateDesign& d : CovariateDesigns()) {
        SCOPED_TRACE(d.name);
        const GZLSettings settings = CovariateSettings(d);
        ExpectBothRoadsAgree(settings, rows);
        // The rows the first pass keeps are those a pass over the records serves, in order.
        // The design matrix keeps its settings by reference.
        const GZLSettings packedSettings = gzlfit::WithPackedRows(settings, true);
        const GZLSettings recordSettings = gzlfit::WithPackedRows(settings, false);
        GZLDesignMatrix packed(packedSettings);
        GZLDesignMatrix records(recordSettings);
        aktest::VectorRecordSource packedSource(rows), recordSource(rows);
        ASSERT_FALSE(packed.InputData(packedSource).IsError());
        ASSERT_FALSE(records.InputData(recordSource).IsError());
        EXPECT_EQ(packed.HasPackedRows(), d.keptByFirstPass);
        EXPECT_LT(packed.GetNumOfRecords(), 400);
        packed.SetMultiPassData(packedSource);
        records.SetMultiPassData(recordSource);
        ASSERT_TRUE(packed.NewPass());
        ASSERT_TRUE(records.NewPass());
        int served = 0;
        while (const auto* expected = records.Next()) {
            const auto* row = packed.Next();
            ASSERT_NE(row, nullptr) << "row " << served;
            EXPECT_EQ(row->effectValues, expected->effectValues) << "row " << served;
            const double got[] = {row->dependent, row->events, row->trials, row->frequencyWeight, row->omegaWeight,
                                  row->offset};
            const double want[] = {expected->dependent, expected->events, expected->trials,
                                   expected->frequencyWeight, expected->omegaWeight, expected->offset};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(double)), 0) << "row " << served << ", value " << k;
            EXPECT_EQ(row->invalid, expected->invalid);
            ++served;
        }
        EXPECT_EQ(packed.Next(), nullptr);
        EXPECT_EQ(served, packed.GetNumOfRecords());
        EXPECT_TRUE(packed.HasPackedRows());
        // Rows kept by the first pass need no pass over the records.
        EXPECT_EQ(packedSource.PassCount(), d.keptByFirstPass ? 0 : 1);
    }
}

// The rows the first pass keeps for designs of covariates alone, read from the packed block,
// are those written out here by hand for the records it accepts (the intercept's 1, each
// effect's covariate, the response, events and trials, the frequency weight, the scale weight
// times the trials of an events/trials response, the offset), and its counts and statistics are
// those of DataStat::Update over the same records: the same bits, with missing values, six kinds
// of rejected records, weights and an offset.
TEST(GZLPackedRowsTest, FirstPassRowsAndStatisticsAsWrittenByHand) {
    using GZLM_NAMESPACE_800::DataStat;
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    const auto sameStat = [&](const DataStat& a, const DataStat& b) {
        return same(a.weightedCount, b.weightedCount) && same(a.unweightedCount, b.unweightedCount) &&
               same(a.minimum, b.minimum) && same(a.maximum, b.maximum) && same(a.mean, b.mean) &&
               same(a.stdDev, b.stdDev) && same(a.sumOfSquares, b.sumOfSquares);
    };
    const auto rows = CovariateRecords(500, 23u);
    int designs = 0;
    for (const CovariateDesign& d : CovariateDesigns()) {
        if (!d.keptByFirstPass)
            continue;
        ++designs;
        SCOPED_TRACE(d.name);
        const GZLSettings settings = gzlfit::WithPackedRows(CovariateSettings(d), true);
        GZLDesignMatrix dm(settings);
        aktest::VectorRecordSource src(rows);
        const AkCommon_820::AkStatus status = dm.InputData(src);
        ASSERT_FALSE(status.IsError());
        ASSERT_TRUE(dm.HasPackedRows());
        const bool binomial = d.dist == AkConst::DIST_BINOMIAL;
        const int response = d.dist == AkConst::DIST_POISSON ? kCount : kPositive;
        const auto usable = [](double v) { return !AkMV::IsMissing(v) && std::isfinite(v); };
        std::vector<DataStat> covariates = {DataStat(kX1), DataStat(kX2), DataStat(kX3)};
        DataStat offset(kO), scaleWeight(kWs), dependent(response);
        std::vector<std::vector<double>> expected;
        double cases = 0.0;
        for (const std::vector<double>& r : rows) {
            bool accepted = usable(r[kX1]) && usable(r[kX2]) && usable(r[kX3]);
            if (binomial)
                accepted = accepted && usable(r[kEv]) && usable(r[kN]) && r[kEv] >= 0.0 && r[kN] > 0.0 &&
                           r[kEv] <= r[kN];
            else
                accepted = accepted && usable(r[response]) && (d.dist == AkConst::DIST_NORMAL || r[response] >= 0.0);
            accepted = accepted && (!d.frequency || (usable(r[kF]) && r[kF] > 0.0)) &&
                       (!d.scaleWeight || (usable(r[kWs]) && r[kWs] > 0.0)) && (!d.offset || usable(r[kO]));
            if (!accepted)
                continue;
            std::vector<double> row;
            if (d.intercept)
                row.push_back(1.0);
            for (int v : d.covariates)
                row.push_back(r[static_cast<std::size_t>(v)]);
            const double trials = binomial ? r[kN] : AkMV::Missing();
            row.push_back(binomial ? r[kEv] / r[kN] : r[static_cast<std::size_t>(response)]);
            row.push_back(binomial ? r[kEv] : AkMV::Missing());
            row.push_back(trials);
            const double w = d.frequency ? r[kF] : 1.0;
            row.push_back(w);
            const double omega = d.scaleWeight ? r[kWs] : 1.0;
            row.push_back(binomial ? trials * omega : omega);
            row.push_back(d.offset ? r[kO] : 0.0);
            expected.push_back(row);
            cases += w;
            const AkCommon_820::Record record = [&] {
                AkCommon_820::Record rec(static_cast<int>(r.size()));
                for (int j = 0; j < rec.Size(); ++j)
                    rec[j] = r[static_cast<std::size_t>(j)];
                return rec;
            }();
            for (DataStat& c : covariates)
                c.Update(record, w);
            offset.Update(record, w);
            scaleWeight.Update(record, w);
            dependent.Update(record, w);
        }
        ASSERT_EQ(dm.GetPackedRowCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(dm.GetNumOfRecords(), static_cast<int>(expected.size()));
        EXPECT_EQ(dm.GetTotalRecords(), 500);
        EXPECT_EQ(status.GetDiscreteDatum(0), 500 - static_cast<long>(expected.size()));
        EXPECT_TRUE(same(dm.GetNumOfCases(), cases));
        const int width = dm.GetPackedWidth();
        ASSERT_EQ(width, (d.intercept ? 1 : 0) + static_cast<int>(d.covariates.size()));
        const double* values = dm.GetPackedValues();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            for (int k = 0; k < width; ++k)
                EXPECT_TRUE(same(values[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)],
                                 expected[i][static_cast<std::size_t>(k)]))
                    << "row " << i << ", column " << k;
            for (int which = 0; which < GZLDesignMatrix::kPackedScalars; ++which) {
                std::size_t stride;
                const double* column = dm.GetPackedScalarColumn(which, stride);
                EXPECT_TRUE(same(column[i * stride], expected[i][static_cast<std::size_t>(width + which)]))
                    << "row " << i << ", value " << which;
            }
            EXPECT_EQ(dm.GetPackedInvalid()[i], 0) << "row " << i;
        }
        const GZLM_NAMESPACE_800::GZLDataStats& stats = dm.GetDataStats();
        for (std::size_t k = 0; k < covariates.size(); ++k)
            EXPECT_TRUE(sameStat(stats.GetCovariateStats()[k], covariates[k])) << "covariate " << k;
        EXPECT_TRUE(!d.offset || sameStat(stats.GetOffsetStat(), offset));
        EXPECT_TRUE(!d.scaleWeight || sameStat(stats.GetWeightStat(), scaleWeight));
        EXPECT_TRUE(binomial || sameStat(stats.GetDependentStat(), dependent));
    }
    EXPECT_EQ(designs, 4);
}

// Designs whose rows are the intercept and one run of adjacent covariates with a single response
// and nothing else read (no weights, no offset): the first pass copies the covariates and stores
// the response of every row after the first. Every packed value, scalar and flag is the one
// written here by hand from the accepted records (missing and NaN covariates, missing responses
// and negative ones but for the normal rejected), each scalar kept once where every row holds the
// same value:
// the response too when it is the same in every accepted record, and its own column, the rows
// before it holding the value kept once, when it changes only after many rows. A design whose
// covariates are not in order (the general road) gives the rows written the same way.
TEST(GZLPackedRowsTest, FirstPassRowsOfAdjacentCovariatesAsWrittenByHand) {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    const std::vector<CovariateDesign> designs = {
        {"Poisson log, intercept, covariates in order", AkConst::DIST_POISSON, AkConst::LINK_LOG, true,
         {kX1, kX2, kX3}, false, false, false, false, true},
        {"normal identity without intercept, two in order", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, false,
         {kX1, kX2}, false, false, false, false, true},
        {"gamma log, covariates in another order", AkConst::DIST_GAMMA, AkConst::LINK_LOG, true, {kX2, kX1}, false,
         false, false, false, true},
    };
    enum Responses { kVarying, kSameThroughout, kChangingLate };
    for (const CovariateDesign& d : designs) {
        for (Responses responses : {kVarying, kSameThroughout, kChangingLate}) {
            SCOPED_TRACE(std::string(d.name) + ", responses " + std::to_string(responses));
            const int response = d.dist == AkConst::DIST_POISSON ? kCount : kPositive;
            auto rows = CovariateRecords(300, 29u);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                std::vector<double>& r = rows[i];
                if (responses == kSameThroughout || (responses == kChangingLate && i < 200))
                    r[static_cast<std::size_t>(response)] = 2.0;
                if (i % 23 == 11)
                    r[static_cast<std::size_t>(response)] = i % 2 == 0 ? -1.0 : AkMV::Missing();
            }
            const GZLSettings settings = gzlfit::WithPackedRows(CovariateSettings(d), true);
            GZLDesignMatrix dm(settings);
            aktest::VectorRecordSource src(rows);
            ASSERT_FALSE(dm.InputData(src).IsError());
            ASSERT_TRUE(dm.HasPackedRows());
            const auto usable = [](double v) { return !AkMV::IsMissing(v) && std::isfinite(v); };
            std::vector<std::vector<double>> expected;
            for (const std::vector<double>& r : rows) {
                const double y = r[static_cast<std::size_t>(response)];
                if (!usable(r[kX1]) || !usable(r[kX2]) || !usable(r[kX3]) || !usable(y) ||
                    (d.dist != AkConst::DIST_NORMAL && y < 0.0))
                    continue;
                std::vector<double> row;
                if (d.intercept)
                    row.push_back(1.0);
                for (int v : d.covariates)
                    row.push_back(r[static_cast<std::size_t>(v)]);
                for (double scalar : {y, AkMV::Missing(), AkMV::Missing(), 1.0, 1.0, 0.0})
                    row.push_back(scalar);
                expected.push_back(row);
            }
            ASSERT_GT(expected.size(), 250u);
            ASSERT_EQ(dm.GetPackedRowCount(), static_cast<int>(expected.size()));
            EXPECT_EQ(dm.GetTotalRecords(), 300);
            const int width = dm.GetPackedWidth();
            ASSERT_EQ(width, (d.intercept ? 1 : 0) + static_cast<int>(d.covariates.size()));
            const double* values = dm.GetPackedValues();
            for (int which = 0; which < GZLDesignMatrix::kPackedScalars; ++which) {
                std::size_t stride;
                dm.GetPackedScalarColumn(which, stride);
                bool differs = false;
                for (const std::vector<double>& row : expected)
                    differs = differs || !same(row[static_cast<std::size_t>(width + which)],
                                               expected[0][static_cast<std::size_t>(width + which)]);
                const bool ownColumn = which == GZLDesignMatrix::kPackedDependent &&
                                       (responses != kSameThroughout || d.dist == AkConst::DIST_NORMAL);
                EXPECT_EQ(ownColumn, differs) << "value " << which;
                EXPECT_EQ(stride, ownColumn ? 1u : 0u) << "value " << which;
            }
            for (std::size_t i = 0; i < expected.size(); ++i) {
                for (int k = 0; k < width; ++k)
                    EXPECT_TRUE(same(values[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)],
                                     expected[i][static_cast<std::size_t>(k)]))
                        << "row " << i << ", column " << k;
                for (int which = 0; which < GZLDesignMatrix::kPackedScalars; ++which) {
                    std::size_t stride;
                    const double* column = dm.GetPackedScalarColumn(which, stride);
                    EXPECT_TRUE(same(column[i * stride], expected[i][static_cast<std::size_t>(width + which)]))
                        << "row " << i << ", value " << which;
                }
                EXPECT_EQ(dm.GetPackedInvalid()[i], 0) << "row " << i;
            }
        }
    }
}

// The first pass's rows of a Poisson model of k adjacent covariates (their values copied into
// the rows by the record check, four or eight at a time, the last group overlapping the one
// before) against the same records' rows packed by a later pass (FillRow's road), bit for bit with
// their values beside them and their flags: 1 to 21 covariates, with and without an intercept,
// the covariates ending the record or followed by a missing value, refused records (a missing
// or NaN covariate at every place, a missing or negative response) between the rows kept, and
// covariates -0, denormal and large.
TEST(GZLPackedRowsTest, FirstPassRowsOfAdjacentCovariatesSameAsALaterPass) {
    // (An infinite covariate fails the whole pass.)
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double bad[] = {AkMV::Missing(), kNaN, -kNaN, AkMV::Missing()};
    const double odd[] = {-0.0, 4.9e-324, -1e150, 2.5e-310};
    for (int k : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 21}) {
        for (bool intercept : {true, false}) {
            for (bool after : {false, true}) {
                SCOPED_TRACE(std::to_string(k) + " covariates, intercept " + std::to_string(intercept) +
                             ", a value after them " + std::to_string(after));
                std::mt19937_64 rng(static_cast<unsigned>(97 * k + (intercept ? 1 : 0) + (after ? 2 : 0)));
                std::normal_distribution<double> normal(0.0, 1.0);
                std::vector<std::vector<double>> rows;
                for (int i = 0; i < 700; ++i) {
                    std::vector<double> r(static_cast<std::size_t>(k + 1 + (after ? 1 : 0)));
                    r[0] = static_cast<double>(i % 5);
                    for (int j = 1; j <= k; ++j)
                        r[static_cast<std::size_t>(j)] = normal(rng);
                    if (after)
                        r.back() = AkMV::Missing();
                    if (i % 9 == 4)
                        r[static_cast<std::size_t>(1 + (i / 9) % k)] = odd[(i / 9) % 4];
                    if (i % 7 == 3)
                        r[static_cast<std::size_t>(1 + (i / 7) % k)] = bad[(i / 7) % 4];
                    if (i % 11 == 5)
                        r[0] = i % 2 == 0 ? -1.0 : AkMV::Missing();
                    rows.push_back(r);
                }
                GZLSettings s;
                s.SetInterceptUse(intercept);
                std::vector<int> vars;
                for (int j = 1; j <= k; ++j) {
                    vars.push_back(j);
                    EXPECT_GT(s.AddCovariate(j), 0);
                }
                EXPECT_TRUE(s.SetDependent(0));
                s.SetDistType(AkConst::DIST_POISSON);
                s.SetLinkType(AkConst::LINK_LOG);
                s.SetScaleType(GZLConst_800::SCALE_FIXED);
                for (int j = 1; j <= k; ++j)
                    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 0, {}, j)));
                const GZLSettings settings = gzlfit::WithPackedRows(s, true);

                GZLDesignMatrix firstPass(settings);
                aktest::VectorRecordSource src(rows);
                ASSERT_FALSE(firstPass.InputData(src).IsError());
                ASSERT_TRUE(firstPass.HasPackedRows());

                // The same records and a null record, then one more: the first pass ends before
                // its source's end and keeps no rows; the first later pass packs them.
                GZLDesignMatrix laterPass(settings);
                aktest::VectorRecordSource first(rows);
                first.Add(rows.back());
                first.Add(rows.back());
                first.NullRecordAt(static_cast<long>(rows.size()));
                ASSERT_FALSE(laterPass.InputData(first).IsError());
                ASSERT_FALSE(laterPass.HasPackedRows());
                aktest::VectorRecordSource again(rows);
                laterPass.SetMultiPassData(again);
                ASSERT_TRUE(laterPass.NewPass());
                while (laterPass.Next() != nullptr) {
                }
                ASSERT_TRUE(laterPass.HasPackedRows());

                ASSERT_EQ(firstPass.GetPackedRowCount(), laterPass.GetPackedRowCount());
                ASSERT_GT(firstPass.GetPackedRowCount(), 400);
                ASSERT_LT(firstPass.GetPackedRowCount(), 600);
                const std::size_t width = static_cast<std::size_t>(laterPass.GetPackedWidth());
                ASSERT_EQ(firstPass.GetPackedWidth(), laterPass.GetPackedWidth());
                ASSERT_EQ(width, static_cast<std::size_t>(k + (intercept ? 1 : 0)));
                for (std::size_t r = 0; r < static_cast<std::size_t>(laterPass.GetPackedRowCount()); ++r) {
                    ASSERT_EQ(std::memcmp(firstPass.GetPackedValues() + r * width,
                                          laterPass.GetPackedValues() + r * width, width * sizeof(double)),
                              0)
                        << "design values of row " << r;
                    ASSERT_EQ(firstPass.GetPackedInvalid()[r], 0) << "row " << r;
                    ASSERT_EQ(laterPass.GetPackedInvalid()[r], 0) << "row " << r;
                    for (int which = 0; which < GZLDesignMatrix::kPackedScalars; ++which) {
                        std::size_t firstStride, laterStride;
                        const double a = firstPass.GetPackedScalarColumn(which, firstStride)[r * firstStride];
                        const double b = laterPass.GetPackedScalarColumn(which, laterStride)[r * laterStride];
                        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "value " << which << " of row " << r;
                    }
                }
            }
        }
    }
}

// The first pass keeps no rows when a null record ends it before the source's end (a later pass
// reads past it and serves more rows than the first pass counted, as without packed rows), when
// the memory limit is too small for them, or when the records fail the pass; the fits agree with
// those that read the records.
TEST(GZLPackedRowsTest, FirstPassKeepsNoRowsWhenItCannot) {
    const CovariateDesign& design = CovariateDesigns()[0];
    const GZLSettings settings = gzlfit::WithPackedRows(CovariateSettings(design), true);
    const auto rows = CovariateRecords(300, 19u);
    {
        SCOPED_TRACE("a null record");
        GZLDesignMatrix dm(settings);
        aktest::VectorRecordSource src(rows);
        src.NullRecordAt(150);
        ASSERT_FALSE(dm.InputData(src).IsError());
        EXPECT_FALSE(dm.HasPackedRows());
        dm.SetMultiPassData(src);
        ASSERT_TRUE(dm.NewPass());
        int n = 0;
        while (dm.Next() != nullptr)
            ++n;
        EXPECT_GT(n, dm.GetNumOfRecords());
        EXPECT_FALSE(dm.HasPackedRows());
    }
    for (int kb : {1, 20}) {
        SCOPED_TRACE("limit " + std::to_string(kb) + " KB");
        GZLSettings s = settings;
        s.SetMemCacheKB(kb);
        GZLDesignMatrix dm(s);
        aktest::VectorRecordSource src(rows);
        ASSERT_FALSE(dm.InputData(src).IsError());
        EXPECT_FALSE(dm.HasPackedRows());
        EXPECT_EQ(dm.GetPackedBytes(), 0.0);
        dm.SetMultiPassData(src);
        ASSERT_TRUE(dm.NewPass());
        while (dm.Next() != nullptr) {
        }
        EXPECT_FALSE(dm.HasPackedRows());
    }
    {
        SCOPED_TRACE("an infinite covariate");
        auto bad = rows;
        bad[200][kX1] = std::numeric_limits<double>::infinity();
        GZLDesignMatrix dm(settings);
        aktest::VectorRecordSource src(bad);
        EXPECT_TRUE(dm.InputData(src).IsError());
        EXPECT_FALSE(dm.HasPackedRows());
        EXPECT_EQ(dm.GetPackedBytes(), 0.0);
    }
}

} // namespace gzl_packed_rows_test

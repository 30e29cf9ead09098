// GEE passes over packed design rows: the same GEE data fitted with the rows packed (a memory
// limit that holds them) and read from the records (no limit, or one too small for the rows)
// give the same bits in every result: estimates, robust and model-based covariances, working
// correlation, quasi-likelihood criteria, goodness of fit and effect tests (Wald and generalized
// score). And the design matrix hands out the same subjects, rows and within-subject indices
// from packed rows as from the records, pass after pass.

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"

#include "GZLFitFixture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gee_packed_rows_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

// Records: subject, time, factor a (3 levels), covariates x1 x2, frequency weight (one per
// subject), scale weight, then the responses: normal, count, 0/1, ordinal of 3 categories.
constexpr int kSubject = 0;
constexpr int kTime = 1;
constexpr int kA = 2;
constexpr int kX1 = 3;
constexpr int kX2 = 4;
constexpr int kFreq = 5;
constexpr int kRegr = 6;
constexpr int kYNormal = 7;
constexpr int kYCount = 8;
constexpr int kYBinary = 9;
constexpr int kYOrdinal = 10;
constexpr int kSubjects = 120;
constexpr int kTimes = 5;

// Subjects of 1 to kTimes records with their times in shuffled order (so the first records do
// not meet the times in key order), a subject effect that correlates a subject's responses, and
// with `missing` about one record in twenty-five rejected (a missing covariate, subject or time)
// and a subject whose records are all rejected.
std::vector<std::vector<double>> Records(bool missing, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    std::vector<int> times(kTimes);
    for (int s = 0; s < kSubjects; ++s) {
        const int size = 1 + static_cast<int>(uniform(rng) * kTimes) % kTimes;
        for (int t = 0; t < kTimes; ++t)
            times[static_cast<std::size_t>(t)] = t;
        std::shuffle(times.begin(), times.end(), rng);
        const double u = 0.6 * normal(rng);
        const double freq = uniform(rng) < 0.3 ? 2.0 : 1.0;
        for (int k = 0; k < size; ++k) {
            const double a = static_cast<double>(static_cast<int>(uniform(rng) * 3) % 3);
            const double x1 = normal(rng);
            const double x2 = uniform(rng);
            const double time = times[static_cast<std::size_t>(k)];
            const double eta = 0.2 + 0.4 * x1 - 0.5 * x2 + 0.3 * (a == 1.0) - 0.2 * (a == 2.0) + 0.1 * time + u;
            std::poisson_distribution<int> count(std::exp(0.5 * eta));
            const double y01 = uniform(rng) < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0;
            const double latent = eta + normal(rng);
            const double ordinal = latent < 0.0 ? 0.0 : latent < 0.8 ? 1.0 : 2.0;
            rows.push_back({static_cast<double>(s), time, a, x1, x2, freq, 0.5 + 1.5 * uniform(rng),
                            eta + normal(rng), static_cast<double>(count(rng)), y01, ordinal});
            if (!missing)
                continue;
            const double draw = uniform(rng);
            if (draw < 0.02 || s == 7)
                rows.back()[kX1] = AkMV::Missing();
            else if (draw < 0.03)
                rows.back()[kSubject] = AkMV::Missing();
            else if (draw < 0.04)
                rows.back()[kTime] = AkMV::Missing();
        }
    }
    return rows;
}

struct Case {
    const char* name;
    AkConst::DistType dist;
    AkConst::LinkType link;
    GZLConst_800::CorrType corr;
    bool withinSubject;
    bool factor;
    bool weights;
    bool missing;
    // Generalized score tests of the effects (Type I and III) rather than Wald tests of Type III.
    bool scoreTests = false;
};

GZLSettings Settings(const Case& c, int kb) {
    GZLSettings s;
    const bool ordinal = c.dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const int dependent = c.dist == AkConst::DIST_NORMAL    ? kYNormal
                          : c.dist == AkConst::DIST_POISSON ? kYCount
                          : ordinal                         ? kYOrdinal
                                                            : kYBinary;
    EXPECT_TRUE(s.SetDependent(dependent));
    if (ordinal)
        s.SetDependentSize(3);
    s.SetDistType(c.dist);
    s.SetLinkType(c.link);
    if (c.dist == AkConst::DIST_BINOMIAL) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    const std::vector<int> vars = c.factor ? std::vector<int>{kA, kX1, kX2} : std::vector<int>{kX1, kX2};
    const int nFactors = c.factor ? 1 : 0;
    if (c.factor) {
        EXPECT_GT(s.AddFactor(kA, 3), 0);
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, nFactors, {kA})));
    }
    for (int v : {kX1, kX2}) {
        EXPECT_GT(s.AddCovariate(v), 0);
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, nFactors, {}, v)));
    }
    s.SetInterceptUse(true);
    s.SetScaleType(c.dist == AkConst::DIST_NORMAL ? GZLConst_800::SCALE_MLE : GZLConst_800::SCALE_FIXED);
    if (c.weights) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(kFreq));
        EXPECT_TRUE(s.SetRegrWeightVar(kRegr));
    }
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(kSubject, kSubjects));
    if (c.withinSubject) {
        EXPECT_TRUE(s.AddGEEWSVar(kTime, kTimes));
    }
    s.SetGEECorrType(c.corr);
    s.SetCovbType(AkConst::COVB_ROBUST);
    s.SetEffectAnalysisType(c.scoreTests ? AkConst::ANALYSIS_TYPE_I_AND_III : AkConst::ANALYSIS_TYPE_III);
    s.SetEffectAnalysisStat(c.scoreTests ? GZLConst_800::EFFECT_STAT_LR : GZLConst_800::EFFECT_STAT_WALD);
    EXPECT_TRUE(s.SetGEEPConverge(1e-10));
    EXPECT_TRUE(s.SetGEEMaxIterations(50));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-10));
    // The GEE iterations start from given values rather than from a maximum-likelihood fit: that
    // fit reads rows of its own design matrix, packed under the same memory limit.
    EXPECT_TRUE(s.SetMaxIterations(0));
    // The ordinal model's two thresholds take the intercept's place.
    std::vector<double> initial = ordinal ? std::vector<double>{-0.5, 0.5} : std::vector<double>{0.0};
    initial.resize(initial.size() + (c.factor ? 3 : 0) + 2, 0.0);
    if (c.dist == AkConst::DIST_NORMAL)
        initial.push_back(1.0);
    s.SetInitParams(initial);
    s.SetMemCacheKB(kb);
    return s;
}

// A GEE fit built through the factory, as a host builds one.
struct Built {
    Built(const GZLSettings& s, std::vector<std::vector<double>> rows) : settings(s), src(std::move(rows)) {
        algorithm.reset(GZLFactory().CreateAlgorithm(settings, true));
        gee = dynamic_cast<GEEAlgorithm*>(algorithm.get());
        if (gee != nullptr)
            status = gee->BuildModel(src);
    }
    bool Packed() const { return gee->GetModel()->GetGEEDesignMatrix().HasPackedRows(); }

    GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    GEEAlgorithm* gee = nullptr;
    AkStatus status;
};

void AddMatrix(const ReVero_820::AkSymMatrix* m, std::vector<double>& out) {
    if (m == nullptr) {
        out.push_back(-1.0);
        return;
    }
    out.push_back(m->GetNRows());
    for (int i = 0; i < m->GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            out.push_back(m->GetElem(i, j));
}

// Every result of the fit, one after another.
std::vector<double> Results(Built& fit) {
    std::vector<double> out;
    const GEEOptimizer& opt = *fit.gee->GetModel();
    for (double b : opt.GetParameters(false))
        out.push_back(b);
    out.push_back(opt.GetScale());
    out.push_back(opt.GetNIterations());
    out.push_back(opt.GetQuasiLikelihood());
    out.push_back(opt.GetPearsonSum());
    AddMatrix(&opt.GetHessianInvMatrix(), out);
    AddMatrix(&opt.GetPartRobCovMatrix(), out);
    AddMatrix(&opt.GetWorkCorrelation(), out);
    GZLOutputStats* view = nullptr;
    EXPECT_TRUE(fit.gee->GetOutputStats(view).IsOK());
    if (view == nullptr)
        return out;
    for (const ReVero_820::AkRegrParameterStats& p : *view->GetParamStats()) {
        for (double v : {p.estimate, p.stdError, p.confLower, p.confUpper, p.sig, p.waldChiSquare, p.expLower,
                         p.expUpper, p.zStat})
            out.push_back(v);
    }
    AddMatrix(view->GetCovarianceMatrix(), out);
    AddMatrix(view->GetWorkCorrelationMatrix(), out);
    out.push_back(view->GetNumOfRecords());
    for (double v : {view->GetDevianceValue(), view->GetScaledDevianceValue(), view->GetPearsonChiSquareValue(),
                     view->GetScaledPearsonChiSquareValue(), view->GetQBetaIValue(), view->GetQICValue(),
                     view->GetQICUValue()})
        out.push_back(v);
    for (const ReVero_820::AkModelTestStats* tests : {view->GetTypeITestStats(), view->GetTypeIIITestStats()}) {
        for (int i = 0; tests != nullptr && i < tests->GetNTests(); ++i) {
            out.push_back(tests->GetTestStats(i)->GetWald());
            out.push_back(tests->GetTestStats(i)->GetSig());
        }
    }
    return out;
}

void ExpectSameBits(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(double)), 0)
            << "result " << i << ": " << actual[i] << " against " << expected[i];
}

const Case kCases[] = {
    {"poisson exchangeable", AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE, true, false,
     false, false},
    {"poisson exchangeable, no within-subject variable", AkConst::DIST_POISSON, AkConst::LINK_LOG,
     GZLConst_800::CORR_EXCHANGEABLE, false, false, false, true},
    {"poisson ar1, weights, missing values", AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_AR1, true,
     false, true, true},
    {"poisson unstructured, factor", AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_UNSTRUCTURED, true,
     true, false, true},
    {"poisson exchangeable, factor, score tests", AkConst::DIST_POISSON, AkConst::LINK_LOG,
     GZLConst_800::CORR_EXCHANGEABLE, true, true, false, false, true},
    {"normal exchangeable, factor, weights", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY,
     GZLConst_800::CORR_EXCHANGEABLE, true, true, true, true},
    {"normal ar1, no within-subject variable", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, GZLConst_800::CORR_AR1,
     false, false, false, false},
    {"normal unstructured, missing values", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY,
     GZLConst_800::CORR_UNSTRUCTURED, true, false, false, true},
    {"binomial exchangeable, factor, missing values", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
     GZLConst_800::CORR_EXCHANGEABLE, true, true, false, true},
    {"binomial ar1, weights", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, GZLConst_800::CORR_AR1, true, false, true,
     false},
    {"binomial exchangeable, weights, score tests", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
     GZLConst_800::CORR_EXCHANGEABLE, true, false, true, true, true},
    {"binomial unstructured, no factor", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
     GZLConst_800::CORR_UNSTRUCTURED, true, false, false, false},
    {"ordinal cumulative logit exchangeable, missing values", AkConst::DIST_ORDINAL_MULTINOMIAL,
     AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_EXCHANGEABLE, true, false, false, true},
    {"ordinal cumulative logit independent, factor, weights", AkConst::DIST_ORDINAL_MULTINOMIAL,
     AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_INDEPENDENT, true, true, true, false},
};

// Packed rows (whether the first pass or a later one packs them) against the records, with no
// memory limit and with one too small for the rows.
TEST(GEEPackedRowsTest, FitsGiveTheSameBitsAsFromTheRecords) {
    unsigned seed = 11;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<double>> rows = Records(c.missing, seed++);
        Built records(Settings(c, 0), rows);
        ASSERT_NE(records.gee, nullptr);
        ASSERT_FALSE(records.status.IsError()) << records.status.GetErrorCode();
        ASSERT_TRUE(records.gee->IsModelBuilt());
        EXPECT_FALSE(records.Packed());
        const std::vector<double> expected = Results(records);
        for (const int kb : {GZLDesignMatrix::kSuggestedRowCacheKB, 1}) {
            SCOPED_TRACE("memory limit " + std::to_string(kb) + " KB");
            Built fit(Settings(c, kb), rows);
            ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
            ASSERT_TRUE(fit.gee->IsModelBuilt());
            EXPECT_EQ(fit.Packed(), kb > 1);
            ExpectSameBits(Results(fit), expected);
        }
    }
}

// Per subject of a pass: (within-subject index, x1, dependent, frequency weight, invalid) of its rows.
using Row = std::vector<double>;
std::vector<std::vector<Row>> Groups(GEEDesignMatrix& dm) {
    std::vector<std::vector<Row>> out;
    EXPECT_TRUE(dm.NewPass());
    while (GEEDesignMatrixRowGroup* g = dm.NextGroup()) {
        out.emplace_back();
        for (const auto& [index, row] : g->rows)
            out.back().push_back({static_cast<double>(index), row.effectValues[1], row.dependent,
                                  row.frequencyWeight, row.invalid ? 1.0 : 0.0});
    }
    return out;
}

// The subjects of three passes: the first packs the rows, unless the first data pass did (a
// design of covariates alone); with a factor the rows are packed by the first later pass. A
// pass left unfinished before the packed rows are complete packs them again from the start.
TEST(GEEPackedRowsTest, PackedRowsGiveTheSubjectsOfTheRecords) {
    for (const bool factor : {false, true}) {
        for (const bool withinSubject : {false, true}) {
            for (const unsigned seed : {5u, 6u, 7u}) {
                SCOPED_TRACE(std::string(factor ? "factor" : "covariates") + (withinSubject ? ", times" : "") +
                             ", seed " + std::to_string(seed));
                const Case c{"", AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE,
                             withinSubject, factor, true, true};
                const std::vector<std::vector<double>> rows = Records(true, seed);
                const GZLSettings fromRecords = Settings(c, 0);
                const GZLSettings packed = Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB);
                aktest::VectorRecordSource src1(rows), src2(rows);
                GEEDesignMatrix expected(fromRecords), actual(packed);
                ASSERT_FALSE(expected.InputData(src1).IsError());
                ASSERT_FALSE(actual.InputData(src2).IsError());
                EXPECT_EQ(actual.HasPackedRows(), !factor);
                expected.SetMultiPassData(src1);
                actual.SetMultiPassData(src2);
                const std::vector<std::vector<Row>> groups = Groups(expected);
                ASSERT_GT(groups.size(), 100u);
                // A pass left after a few subjects.
                ASSERT_TRUE(actual.NewPass());
                for (int i = 0; i < 3; ++i)
                    ASSERT_NE(actual.NextGroup(), nullptr);
                for (int pass = 0; pass < 3; ++pass) {
                    SCOPED_TRACE("pass " + std::to_string(pass));
                    EXPECT_EQ(Groups(actual), groups);
                    EXPECT_TRUE(actual.HasPackedRows());
                }
                EXPECT_EQ(actual.NextGroup(), nullptr);
            }
        }
    }
}

// The memory limit counts, beside each packed row's values, scalars and invalid flag, its subject
// start (one byte) and within-subject index (an int): a limit that holds the rows but not these
// keeps no packed rows.
TEST(GEEPackedRowsTest, MemoryLimitCountsWhatIsKeptBesideTheRows) {
    const Case c{"", AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE, true, true, false,
                 false};
    const std::vector<std::vector<double>> rows = Records(false, 3);
    aktest::VectorRecordSource probeSource(rows);
    const GZLSettings probeSettings = Settings(c, GZLDesignMatrix::kSuggestedRowCacheKB);
    GEEDesignMatrix probe(probeSettings);
    ASSERT_FALSE(probe.InputData(probeSource).IsError());
    const double records = probe.GetNumOfRecords();
    const double rowBytes = (probe.GetPackedWidth() + GZLDesignMatrix::kPackedScalars) * 8.0 + 1.0;
    const double withKeys = records * (rowBytes + 1.0 + 4.0);
    const int rowsOnlyKB = static_cast<int>(std::ceil(records * rowBytes / 1024.0));
    ASSERT_LT(rowsOnlyKB * 1024.0, withKeys);
    for (const int kb : {rowsOnlyKB, static_cast<int>(std::ceil(withKeys / 1024.0))}) {
        SCOPED_TRACE(kb);
        const GZLSettings s = Settings(c, kb);
        aktest::VectorRecordSource src(rows);
        GEEDesignMatrix dm(s);
        ASSERT_FALSE(dm.InputData(src).IsError());
        dm.SetMultiPassData(src);
        EXPECT_FALSE(Groups(dm).empty());
        EXPECT_EQ(dm.HasPackedRows(), kb > rowsOnlyKB);
    }
}

} // namespace gee_packed_rows_test

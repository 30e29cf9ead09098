// The multinomial logistic component end to end, against statsmodels' MNLogit
// (tools/refgen/lsqcore_mnlogit.py), on the record road and on the pattern road.
#include "lsqcore/AkLogAlgorithm.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogOutputStats.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkPatternTabulator.h"
#include "lsqcore/AkRecordExtractor.h"
#include "lsqcore/AkRecordIterHandler.h"
#include "lsqcore/IAkAccumStats.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/core/RecordIterator.h"

#include "RecordHelpers.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_log_component_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::Record;
using lsqtest::Rec;

using aktest::VectorRecordSource;

// The values of records, as the rows of an in-memory source.
std::vector<std::vector<double>> Rows(const std::vector<Record>& records) {
    std::vector<std::vector<double>> rows;
    rows.reserve(records.size());
    for (const Record& r : records)
        rows.emplace_back(r.GetAll(), r.GetAll() + r.Size());
    return rows;
}

// Record layout: 0 Y (3 categories), 1 A (factor, 3 levels), 2 X (covariate), 3 F (frequency
// weight), 4 R (regression weight, only in some fixtures).
const std::vector<int> kSlots = {1, 2};

// Settings over that layout: the factor A of `levels` categories (left out when 0), the covariate X,
// the frequency weight F and the dependent Y of `categories` categories, the last the reference;
// the model effects A (when there) and, when withX, X.
AkLogRegSettings MakeSettings(bool tabulator, int levels = 3, bool withX = true, int categories = 3) {
    AkLogRegSettings s;
    s.SetDependent(0);
    if (levels > 0)
        s.AddFactor(1, levels);
    s.AddCovariate(2);
    s.SetFrequencyWeightVar(3);
    s.SetDependentRefCat(-1, categories);
    if (levels > 0) {
        AkModelEffect a(1, 1, &kSlots);
        a.AddNewFactor(1, false);
        s.AddModelEffect(a);
    }
    if (withX) {
        AkModelEffect x(1, 1, &kSlots);
        x.AddCovariate(2);
        s.AddModelEffect(x);
    }
    s.SetUsePatternTabulator(tabulator);
    return s;
}

std::vector<Record> ReadData() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/mnlogit_data.csv");
    std::vector<Record> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        Record r(4);
        char comma;
        ls >> r[0] >> comma >> r[1] >> comma >> r[2] >> comma >> r[3];
        rows.push_back(r);
    }
    return rows;
}

std::map<std::string, std::vector<double>> ReadGolden() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/mnlogit_golden.txt");
    std::map<std::string, std::vector<double>> g;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        std::string name;
        ls >> name;
        double v;
        while (ls >> v)
            g[name].push_back(v);
    }
    return g;
}

// Our parameters per category: intercept, A0, A1, A2 (aliased), X; statsmodels': const, A0, A1, X.
int OurIndex(int golden) {
    static const int kMap[4] = {0, 1, 2, 4};
    return (golden / 4) * 5 + kMap[golden % 4];
}

struct Fit {
    explicit Fit(bool tabulator) : settings(MakeSettings(tabulator)), source(Rows(ReadData())), component(settings) {}
    AkLogRegSettings settings;
    VectorRecordSource source;
    AkLogComponent component;
};

class AkLogComponentRoads : public ::testing::TestWithParam<bool> {};

// Tolerances: estimates 1e-7 and covariance 1e-6 (both fits stop on their own convergence
// tests), log-likelihoods 1e-10 and the pseudo R-squares, formed from them, 1e-10.
TEST_P(AkLogComponentRoads, MatchesStatsmodels) {
    const auto golden = ReadGolden();
    ASSERT_EQ(golden.at("params").size(), 8u);
    Fit f(GetParam());
    const AkStatus st = f.component.BuildModel(f.source);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    ASSERT_TRUE(f.component.IsModelBuilt());
    IAkRegOutputStats* out = nullptr;
    ASSERT_TRUE(f.component.GetOutputStats(out).IsOK());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetModelType(), 1);

    const std::vector<double>& b = out->GetParamEstimates();
    ASSERT_EQ(b.size(), 10u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(b[OurIndex(i)], golden.at("params")[i], 1e-7) << i;
    EXPECT_EQ(b[3], 0.0);
    EXPECT_EQ(b[8], 0.0);

    const AkSymMatrix* cov = out->GetCovarianceMatrix();
    ASSERT_NE(cov, nullptr);
    ASSERT_EQ(cov->GetNRows(), 10);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(cov->GetElem(OurIndex(i), OurIndex(j)), golden.at("cov")[i * 8 + j], 1e-6) << i << "," << j;
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(cov->GetElem(3, j), 0.0);
        EXPECT_EQ(cov->GetElem(8, j), 0.0);
    }

    const AkRegOptimizer* opt = f.component.GetAlgorithm()->GetOptimizer();
    ASSERT_NE(opt, nullptr);
    EXPECT_GE(opt->GetConverCrit(), 1);
    EXPECT_LE(opt->GetConverCrit(), 3);
    int it;
    double L0, L, dl, dp;
    opt->GetEstStats(it, L0, L, dl, dp);
    EXPECT_NEAR(L, golden.at("llf")[0], 1e-10);
    EXPECT_NEAR(L0, golden.at("llnull")[0], 1e-10);
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_COX_SNELL), golden.at("coxsnell")[0], 1e-10);
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_NAGELKERKE), golden.at("nagelkerke")[0], 1e-10);
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_MCFADDEN), golden.at("mcfadden")[0], 1e-10);
    EXPECT_TRUE(AkMV::IsMissing(out->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE)));

    EXPECT_DOUBLE_EQ(out->GetTotalFreqWeight(), golden.at("nobs")[0]);
    // Cases less the rank: 124 - 8.
    EXPECT_DOUBLE_EQ(out->GetNDegFreedom(), golden.at("nobs")[0] - 8.0);
    const auto& stats = out->GetParamStats();
    ASSERT_EQ(stats.size(), 10u);
    EXPECT_TRUE(stats[3].redundant);
    EXPECT_FALSE(stats[4].redundant);
    EXPECT_EQ(stats[4].modelEffectIndex, 1);
    EXPECT_EQ(stats[6].estimate, b[6]);

    // Scoring: statsmodels' predicted probabilities of the first rows; they sum to 1.
    const std::vector<Record> rows = ReadData();
    for (int i = 0; i < 5; ++i) {
        double predicted = -7;
        std::vector<double> p;
        ASSERT_TRUE(f.component.Score(rows[i], predicted, p).IsOK());
        ASSERT_EQ(p.size(), 3u);
        const std::vector<double>& g = golden.at("prob" + std::to_string(i));
        double sum = 0.0;
        int best = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], g[k], 1e-7) << i << " " << k;
            sum += p[k];
            if (g[k] > g[best])
                best = k;
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_EQ(predicted, best);
    }
}

INSTANTIATE_TEST_SUITE_P(RecordAndPatternRoads, AkLogComponentRoads, ::testing::Values(false, true));

// The two roads sum in different orders; they agree to 1e-10.
TEST(AkLogComponentTest, RoadsAgree) {
    Fit r(false), t(true);
    ASSERT_TRUE(r.component.BuildModel(r.source).IsOK());
    ASSERT_TRUE(t.component.BuildModel(t.source).IsOK());
    IAkRegOutputStats* a = nullptr;
    IAkRegOutputStats* b = nullptr;
    r.component.GetOutputStats(a);
    t.component.GetOutputStats(b);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(a->GetParamEstimates()[i], b->GetParamEstimates()[i], 1e-10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(a->GetCovarianceMatrix()->GetElem(i, j), b->GetCovarianceMatrix()->GetElem(i, j), 1e-10);
    // The pattern road reads the source twice; the record road once per pass.
    EXPECT_EQ(t.source.PassCount(), 1);
    EXPECT_GT(r.source.PassCount(), 4);
}

TEST(AkLogComponentTest, CallOrder) {
    Fit f(true);
    double predicted = 42.0;
    std::vector<double> p = {7.0};
    AkStatus st = f.component.Score(ReadData()[0], predicted, p);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 311);
    EXPECT_EQ(predicted, 42.0);
    EXPECT_EQ(p, std::vector<double>{7.0});
    IAkRegOutputStats* out = reinterpret_cast<IAkRegOutputStats*>(&f);
    st = f.component.GetOutputStats(out);
    EXPECT_EQ(st.GetErrorCode(), 310);
    EXPECT_EQ(out, nullptr);

    ASSERT_TRUE(f.component.BuildModel(f.source).IsOK());
    EXPECT_EQ(f.component.BuildModel(f.source).GetErrorCode(), 310);
    EXPECT_TRUE(f.component.GetStatus().IsOK());
    IAkRegOutputStats* first = nullptr;
    IAkRegOutputStats* second = nullptr;
    f.component.GetOutputStats(first);
    f.component.GetOutputStats(second);
    EXPECT_EQ(first, second);
}

TEST(AkLogComponentTest, InvalidSettings) {
    AkLogRegSettings s;
    AkLogComponent c(s);
    VectorRecordSource src(Rows(ReadData()));
    EXPECT_EQ(c.GetStatus().GetErrorCode(), 301);
    EXPECT_EQ(c.BuildModel(src).GetErrorCode(), 301);
    std::vector<AkRegrParameter> params;
    EXPECT_EQ(c.CreateParameters(src, params).GetErrorCode(), 301);
    double predicted = 0;
    std::vector<double> p;
    EXPECT_EQ(c.Score(ReadData()[0], predicted, p).GetErrorCode(), 301);
    EXPECT_FALSE(c.IsModelBuilt());
    EXPECT_EQ(src.Position(), 0);
}

// Intercept only: no iteration; the estimates are the log ratios of the weighted counts to the
// reference; all three pseudo R-squares are 0.
TEST(AkLogComponentTest, InterceptOnly) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetFrequencyWeightVar(3);
    s.AddCovariate(2);
    s.SetDependentRefCat(-1, 3);
    AkLogComponent c(s);
    VectorRecordSource src(Rows({Rec({0, 0, 1, 2}), Rec({1, 0, 1, 3}), Rec({2, 0, 1, 5}), Rec({0, 0, 1, 1})}));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = nullptr;
    ASSERT_TRUE(c.GetOutputStats(out).IsOK());
    EXPECT_NEAR(out->GetParamEstimates()[0], std::log(3.0 / 5.0), 1e-15);
    EXPECT_NEAR(out->GetParamEstimates()[1], std::log(3.0 / 5.0), 1e-15);
    EXPECT_EQ(c.GetAlgorithm()->GetOptimizer()->GetConverCrit(), 9);
    EXPECT_EQ(out->GetModelFitStat(AkConst::FIT_COX_SNELL), 0.0);
    EXPECT_EQ(out->GetModelFitStat(AkConst::FIT_NAGELKERKE), 0.0);
    EXPECT_EQ(out->GetModelFitStat(AkConst::FIT_MCFADDEN), 0.0);
    // Variance of a log odds ratio of counts: 1/n_k + 1/n_ref.
    EXPECT_NEAR(out->GetCovarianceMatrix()->GetElem(0, 0), 1.0 / 3 + 1.0 / 5, 1e-12);
}

TEST(AkLogComponentTest, ComputeEstimatesSwitchOff) {
    compute_estimates.store(false);
    Fit f(true);
    const AkStatus st = f.component.BuildModel(f.source);
    compute_estimates.store(true);
    ASSERT_TRUE(st.IsOK());
    IAkRegOutputStats* out = nullptr;
    ASSERT_TRUE(f.component.GetOutputStats(out).IsOK());
    for (double v : out->GetParamEstimates())
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(out->GetCovarianceMatrix(), nullptr);
}

// A reference category absent from the data: warning 319 is the final status of the build.
TEST(AkLogComponentTest, AbsentReferenceWarns) {
    AkLogRegSettings s = MakeSettings(true);
    s.SetDependentRefCat(1, 3);
    AkLogComponent c(s);
    std::vector<Record> rows;
    for (const Record& r : ReadData()) {
        if (r[0] != 1.0)
            rows.push_back(r);
    }
    VectorRecordSource src(Rows(rows));
    const AkStatus st = c.BuildModel(src);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), 319);
    EXPECT_TRUE(c.IsModelBuilt());
}

// Completely separated data: the optimizer's separation end reaches the caller as warning 317
// carrying the convergence code.
TEST(AkLogComponentTest, SeparationWarning) {
    for (bool tabulator : {false, true}) {
        AkLogRegSettings s = MakeSettings(tabulator, 0, true, 2);
        s.SetStartingIteration(2);
        AkLogComponent c(s);
        std::vector<Record> rows;
        for (int i = 0; i < 12; ++i) {
            const double xv = -3.0 + 0.5 * i + 0.25;
            rows.push_back(Rec({xv < 0 ? 0.0 : 1.0, 0, xv, 1}));
        }
        VectorRecordSource src(Rows(rows));
        const AkStatus st = c.BuildModel(src);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), 317);
        const long code = st.GetDiscreteDatum(0);
        EXPECT_TRUE(code == 7 || code == 8) << code;
        ASSERT_EQ(c.GetWarnings().size(), 1u);
        EXPECT_EQ(c.GetWarnings()[0], st);
    }
}

// The pattern road over records: the algorithm makes the parameters and the counts from a first
// pass, then a tabulator (reading X and F) groups a second pass into row patterns.
struct Tabulated {
    Tabulated(const AkLogRegSettings& s, const std::vector<Record>& records)
        : settings(s), source(Rows(records)), alg(s) {}

    ::testing::AssertionResult Tabulate() {
        std::vector<AkRegrParameter> params;
        const AkStatus created = alg.CreateParameters(source, params);
        if (!created.IsOK())
            return ::testing::AssertionFailure() << "CreateParameters: " << created.GetErrorCode();
        tab = std::make_unique<AkPatternTabulator>(settings, ex, cancel, true);
        source.NewPass();
        const AkStatus patterns = tab->CreateRowPatterns(source, alg.GetFactorCounts(), alg.GetModel());
        if (!patterns.IsOK())
            return ::testing::AssertionFailure() << "CreateRowPatterns: " << patterns.GetErrorCode();
        return ::testing::AssertionSuccess();
    }

    const AkLogRegSettings& settings;
    VectorRecordSource source;
    AkLogAlgorithm alg;
    AkRecordExtractor ex{0, {}, {2}, 3, -1};
    AkCancelInfo cancel;
    std::unique_ptr<AkPatternTabulator> tab;
};

// Records are grouped by level combination; the rows keep their own covariates, the dependent
// becomes its local category index.
TEST(AkPatternTabulatorTest, PatternsAndSecondCall) {
    const AkLogRegSettings s = MakeSettings(true);
    Tabulated t(s, {Rec({0, 1, 0.5, 1}), Rec({2, 1, 1.5, 2}), Rec({1, 0, 2.5, 1}), Rec({2, 2, 0.1, 1})});
    ASSERT_TRUE(t.Tabulate());
    AkPatternTabulator& tab = *t.tab;
    EXPECT_EQ(tab.GetNPatterns(), 3);
    const AkRowPatterns* p = tab.GetRowPatternsPtr({1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAllRecords(), (std::vector<double>{0, 0.5, 1, 2, 1.5, 2}));
    EXPECT_EQ(tab.GetRowPatternsPtr({5}), nullptr);
    t.source.NewPass();
    EXPECT_EQ(tab.CreateRowPatterns(t.source, t.alg.GetFactorCounts(), t.alg.GetModel()).GetErrorCode(), 313);

    AkPatternTabulator fresh(s, t.ex, t.cancel, true);
    EXPECT_EQ(fresh.ComputeStatsForOptimizer(false).GetErrorCode(), 313);
    EXPECT_EQ(fresh.FillDesignMatrix(t.alg.GetModel()).GetErrorCode(), 303);
}

// Every record refused by the validator (weights 0): 307 on either road.
TEST(AkLogComponentTest, NoValidRecord) {
    for (bool tabulator : {false, true}) {
        Fit f(tabulator);
        VectorRecordSource src(Rows({Rec({0, 1, 0.5, 0}), Rec({1, 1, 0.5, 0})}));
        EXPECT_EQ(f.component.BuildModel(src).GetErrorCode(), 307) << tabulator;
    }
}

// 67 distinct patterns force the first growth of the table (89 to 179 buckets); every earlier
// pattern is still found.
TEST(AkPatternTabulatorTest, GrowthKeepsPatterns) {
    const AkLogRegSettings s = MakeSettings(true, 70, false, 2);
    std::vector<Record> rows;
    for (int i = 0; i < 67; ++i)
        rows.push_back(Rec({static_cast<double>(i % 2), static_cast<double>(i), 0.5, 1}));
    Tabulated t(s, rows);
    ASSERT_TRUE(t.Tabulate());
    EXPECT_EQ(t.tab->GetNPatterns(), 67);
    for (int i = 0; i < 67; ++i) {
        const AkRowPatterns* p = t.tab->GetRowPatternsPtr({i});
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->GetAllRecords()[0], static_cast<double>(i % 2));
    }
}


// Keeps what the fit reported.
class RecordingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        iterations.push_back(report->DiscreteMeasure("iterNum"));
        lls.push_back(report->ScaleMeasure("loglik"));
        auto* v = dynamic_cast<AkCommon_820::ProgressReportVect*>(report);
        sizes.push_back(v && v->VectorMeasure("paramEstim") ? static_cast<int>(v->VectorMeasure("paramEstim")->size())
                                                          : -1);
        return 0;
    }
    std::vector<int> iterations;
    std::vector<double> lls;
    std::vector<int> sizes;
};

TEST(AkLogComponentTest, ProgressEveryIteration) {
    AkLogRegSettings s = MakeSettings(true);
    RecordingListener listener;
    s.SetProgressListener(&listener);
    AkLogComponent c(s);
    VectorRecordSource src(Rows(ReadData()));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    int it;
    double L0, L, dl, dp;
    c.GetAlgorithm()->GetOptimizer()->GetEstStats(it, L0, L, dl, dp);
    ASSERT_EQ(static_cast<int>(listener.iterations.size()), it + 1);
    for (int i = 0; i <= it; ++i) {
        EXPECT_EQ(listener.iterations[i], i);
        EXPECT_EQ(listener.sizes[i], 8);
    }
    EXPECT_EQ(listener.lls.front(), L0);
    EXPECT_EQ(listener.lls.back(), L);
    // Non-decreasing log-likelihood.
    for (std::size_t i = 1; i < listener.lls.size(); ++i)
        EXPECT_GE(listener.lls[i], listener.lls[i - 1]);
}

// A host cancel that answers true from its n-th question on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int n) : fN(n) {}
    bool GetCancel() override { return ++fCalls >= fN; }
    bool CheckCancel() const override { return fCalls + 1 >= fN; }

private:
    int fN;
    mutable int fCalls = 0;
};

TEST(AkLogComponentTest, HostCancelEndsWithStatusOne) {
    for (bool tabulator : {false, true}) {
        AkLogRegSettings s = MakeSettings(tabulator);
        CancelAfter cancel(1);
        s.SetCancelPointer(&cancel);
        AkLogComponent c(s);
        VectorRecordSource src(Rows(ReadData()));
        const AkStatus st = c.BuildModel(src);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), 1);
        EXPECT_FALSE(c.IsModelBuilt());
    }
}

// The residual degrees of freedom count cases, not regression weight: sum of frequency weights
// (10) less the rank (2 intercepts), whatever the regression weights.
TEST(AkLogComponentTest, DegreesOfFreedomCountCases) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetFrequencyWeightVar(3);
    s.SetRegrWeightVar(4);
    s.SetDependentRefCat(-1, 3);
    AkLogComponent c(s);
    VectorRecordSource src(Rows({Rec({0, 0, 1, 2, 0.5}), Rec({1, 0, 1, 3, 4}), Rec({2, 0, 1, 5, 0.25})}));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = nullptr;
    ASSERT_TRUE(c.GetOutputStats(out).IsOK());
    EXPECT_EQ(out->GetTotalFreqWeight(), 10.0);
    EXPECT_EQ(out->GetTotalRegrWeight(), 1.0 + 12.0 + 1.25);
    EXPECT_EQ(out->GetNDegFreedom(), 8.0);
    // The intercepts are the log ratios of the case weights (frequency times regression weight)
    // 1, 12 and 1.25: the fit iterates from the frequency-weighted start.
    EXPECT_NEAR(out->GetParamEstimates()[0], std::log(1.0 / 1.25), 1e-9);
    EXPECT_NEAR(out->GetParamEstimates()[1], std::log(12.0 / 1.25), 1e-9);
}

// A dependent code equal to the category count is malformed: 316 on either road, with the
// position and the value.
TEST(AkLogComponentTest, DependentCodeAtCategoryCount) {
    for (bool tabulator : {false, true}) {
        std::vector<Record> rows = ReadData();
        rows.push_back(Rec({3, 1, 0.5, 1}));
        Fit f(tabulator);
        VectorRecordSource src(Rows(rows));
        const AkStatus st = f.component.BuildModel(src);
        EXPECT_EQ(st.GetErrorCode(), 316) << tabulator;
        EXPECT_EQ(st.GetDiscreteDatum(1), 0);
        EXPECT_EQ(st.GetScaleDatum(1), 3.0);
    }
}

// ---------------------------------------------------------------------------------------------
// The record-iterator handler, over an accumulator that keeps what it is given.

class KeepingAccum : public IAkAccumStats {
public:
    void Reset(AkConst::AkHessianCompMethod, bool) override { rows.clear(); }
    bool CheckConstraints() override { return true; }
    int UpdateForRow(const std::vector<int>& idx, const std::vector<double>&, int category, double weight,
                     bool) override {
        rows.push_back({static_cast<double>(category), weight, static_cast<double>(idx.size())});
        return refuse ? -1 : 0;
    }
    double GetLL() const override { return 0; }
    const std::vector<double>& GetScores() const override { return scores; }
    int GetHessian(AkSymMatrix&) const override { return 0; }
    void GetCounts(int&, int&, double&) const override {}
    void GetMinMaxProbabilities(double&, double&, double&) const override {}
    double GetStepAdjustmentFactor() const override { return 1; }
    void Display(bool) const override {}
    std::vector<std::vector<double>> rows;
    std::vector<double> scores;
    bool refuse = false;
};

TEST(AkRecordIterHandlerTest, PassWeightsCategoriesAndErrors) {
    // A model over categories {0, 2} with reference 0: local indices 2 -> 0, 0 -> 1.
    AkLogRegSettings s = MakeSettings(false);
    s.SetRegrWeightVar(4);
    s.SetDependentRefCat(0, 3);
    AkLogAlgorithm alg(s);
    VectorRecordSource fit(Rows({Rec({0, 0, 1, 1, 1}), Rec({2, 1, 2, 1, 1}), Rec({0, 1, 3, 1, 1}), Rec({2, 0, 4, 1, 1})}));
    std::vector<AkRegrParameter> params;
    ASSERT_TRUE(alg.CreateParameters(fit, params).IsOK());
    ASSERT_TRUE(alg.BuildModel(fit).IsOK());
    AkCancelInfo cancel;
    // Frequency weight 2 times regression weight 0.5; a zero weight is skipped; category 1 has no
    // local index and is skipped like a combination the tables do not know (level 2).
    VectorRecordSource src(Rows({Rec({2, 0, 1, 2, 0.5}), Rec({0, 1, 1, 0, 1}), Rec({1, 1, 1, 1, 1}), Rec({0, 2, 1, 1, 1}),
                   Rec({0, 1, 2, 1, 3})}));
    AkRecordIterHandler h(src, cancel, alg.GetRecordValidator(), 0, 3, 4);
    KeepingAccum acc;
    h.SetStatsModel(&acc, &alg.GetModel());
    h.ResetAccumStats(AkConst::HESSIAN_FISHER_SCORING, false);
    ASSERT_TRUE(h.ComputeStatsForOptimizer(false).IsOK());
    ASSERT_EQ(acc.rows.size(), 2u);
    EXPECT_EQ(acc.rows[0][0], 0.0);
    EXPECT_EQ(acc.rows[0][1], 1.0);
    EXPECT_EQ(acc.rows[1][0], 1.0);
    EXPECT_EQ(acc.rows[1][1], 3.0);
    EXPECT_EQ(src.PassCount(), 1);
    EXPECT_TRUE(h.GetWarnings().empty());

    // A refused row is error 303 and is kept: the next pass answers it at once.
    acc.refuse = true;
    EXPECT_EQ(h.ComputeStatsForOptimizer(false).GetErrorCode(), 303);
    acc.refuse = false;
    acc.rows.clear();
    EXPECT_EQ(h.ComputeStatsForOptimizer(false).GetErrorCode(), 303);
    EXPECT_TRUE(acc.rows.empty());

    VectorRecordSource bad(Rows({Rec({0, 0, 1, 1, 1})}));
    bad.FailNewPassWith(3);
    AkRecordIterHandler hb(bad, cancel, alg.GetRecordValidator(), 0, 3, 4);
    hb.SetStatsModel(&acc, &alg.GetModel());
    EXPECT_EQ(hb.ComputeStatsForOptimizer(true).GetErrorCode(), 307);
}

// Residuals of one record: design_j (y_k - p_k) w per non-reference category; the record adds w
// to its classification cell; FinishErrors marks the model built once a weighted row was seen.
TEST(AkLogModelResidualsTest, ResidualsAndClassification) {
    AkLogRegSettings s = MakeSettings(true);
    AkLogAlgorithm alg(s);
    VectorRecordSource src(Rows(ReadData()));
    std::vector<AkRegrParameter> params;
    ASSERT_TRUE(alg.CreateParameters(src, params).IsOK());
    ASSERT_TRUE(alg.BuildModel(src).IsOK());
    AkLogModel& m = alg.GetModel();
    const Record r = Rec({1, 0, 0.5, 2});
    std::vector<double> p(3);
    int predicted = -1;
    ASSERT_TRUE(m.Score(r.GetAll(), p, predicted).IsOK());
    std::vector<double> out(10, -1.0);
    m.GetDResiduals(out, r.GetAll());
    const double design[5] = {1, 1, 0, 0, 0.5};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(out[k * 5 + j], design[j] * ((k == 1 ? 1.0 : 0.0) - p[k]) * 2.0, 1e-15) << k << j;
    ASSERT_NE(m.GetClassificationTable(), nullptr);
    EXPECT_EQ(m.GetClassificationTable()->GetElem(1, m.GetDepCatLocalInds()[predicted]), 2.0);
    EXPECT_TRUE(m.FinishErrors().IsOK());
    EXPECT_TRUE(m.IsModelBuilt());

    // Without a residual pass there is no weighted row: 308, and the model stays unbuilt.
    AkLogAlgorithm other(s);
    VectorRecordSource src2(Rows(ReadData()));
    ASSERT_TRUE(other.CreateParameters(src2, params).IsOK());
    ASSERT_TRUE(other.BuildModel(src2).IsOK());
    EXPECT_EQ(other.GetModel().FinishErrors().GetErrorCode(), 308);
    EXPECT_FALSE(other.GetModel().IsModelBuilt());
}

}  // namespace ak_log_component_test
} // namespace ReVero_820

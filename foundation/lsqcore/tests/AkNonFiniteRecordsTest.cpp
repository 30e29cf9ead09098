// Records holding a NaN or an infinity: a fit skips them as it skips records with missing values,
// so that it equals the fit on the remaining records, and scoring such a record answers missing.
// A fit whose numbers still overflow fails instead of reporting a model.
#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkLogAlgorithm.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkPatternTabulator.h"
#include "lsqcore/AkRecordExtractor.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkCancelInfo.h"

#include "RecordHelpers.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ReVero_820 {
namespace ak_non_finite_records_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using aktest::VectorRecordSource;

using Rows = std::vector<std::vector<double>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNonFinite[] = {kNaN, kInf, -kInf};

// Estimates from the same sums in the same order agree to the last bits; 1e-12 leaves room for
// nothing but rounding.
constexpr double kTolerance = 1e-12;

// One non-finite value in one position of a valid template row, for every position and value
// given; each goes after every `stride` clean rows, so the skipped rows are spread over the source.
struct Mixed {
    Rows all;
    int added = 0;
};

Mixed MixIn(const Rows& clean, const std::vector<double>& templ, const std::vector<int>& positions,
            int stride) {
    Rows bad;
    for (int pos : positions) {
        for (double v : kNonFinite) {
            std::vector<double> row = templ;
            row[static_cast<std::size_t>(pos)] = v;
            bad.push_back(row);
        }
    }
    Mixed m;
    std::size_t b = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i % static_cast<std::size_t>(stride) == 0 && b < bad.size())
            m.all.push_back(bad[b++]);
        m.all.push_back(clean[i]);
    }
    while (b < bad.size())
        m.all.push_back(bad[b++]);
    m.added = static_cast<int>(bad.size());
    return m;
}

void ExpectSameFit(const IAkRegOutputStats& got, const IAkRegOutputStats& want) {
    ASSERT_EQ(got.GetParamEstimates().size(), want.GetParamEstimates().size());
    for (std::size_t j = 0; j < want.GetParamEstimates().size(); ++j)
        EXPECT_NEAR(got.GetParamEstimates()[j], want.GetParamEstimates()[j], kTolerance) << j;
    EXPECT_EQ(got.GetTotalFreqWeight(), want.GetTotalFreqWeight());
    EXPECT_EQ(got.GetTotalRegrWeight(), want.GetTotalRegrWeight());
    EXPECT_EQ(got.GetNDegFreedom(), want.GetNDegFreedom());
    ASSERT_EQ(got.GetMeanValues().size(), want.GetMeanValues().size());
    for (std::size_t j = 0; j < want.GetMeanValues().size(); ++j)
        EXPECT_NEAR(got.GetMeanValues()[j], want.GetMeanValues()[j], kTolerance) << j;
}

// The warning list holds the skipped-records warning 338 once, with their count.
void ExpectSkippedWarning(const std::vector<AkStatus>& warnings, int count) {
    int found = 0;
    for (const AkStatus& w : warnings) {
        if (w.GetErrorCode() != AkLsqStatus::kRecordsSkipped)
            continue;
        ++found;
        EXPECT_TRUE(w.IsWarning());
        EXPECT_EQ(w.GetDiscreteDatum(0), count);
    }
    EXPECT_EQ(found, 1);
}

// ---- General linear model. Layout: 0 A (2 levels), 1 x, 2 f (frequency weight),
// 3 r (regression weight), 4 y. Model: intercept + A + x.

const std::vector<int> kGlmSlots = {0, 1};

AkRegSettings GlmSettings() {
    AkRegSettings s;
    EXPECT_TRUE(s.SetDependent(4));
    EXPECT_GT(s.AddFactor(0, 2), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.SetFrequencyWeightVar(2));
    EXPECT_TRUE(s.SetRegrWeightVar(3));
    s.SetInterceptUse(true);
    AkModelEffect a(1, 1, &kGlmSlots);
    a.AddNewFactor(0, false);
    AkModelEffect x(1, 1, &kGlmSlots);
    x.AddCovariate(1);
    EXPECT_TRUE(s.AddModelEffect(a));
    EXPECT_TRUE(s.AddModelEffect(x));
    return s;
}

Rows GlmCleanRows() {
    Rows rows;
    for (int i = 0; i < 20; ++i) {
        const double a = i % 2;
        const double x = 0.5 * i - 3.0 + 0.1 * (i % 3);
        const double f = 1 + i % 3;
        const double r = 0.5 + 0.25 * (i % 4);
        const double y = 2.0 + 1.5 * x - a + 0.3 * std::sin(1.7 * i);
        rows.push_back({a, x, f, r, y});
    }
    return rows;
}

struct GlmFit {
    explicit GlmFit(const Rows& rows) : settings(GlmSettings()), source(rows), component(settings) {}
    IAkRegOutputStats* Stats() {
        IAkRegOutputStats* out = nullptr;
        EXPECT_TRUE(component.GetOutputStats(out).IsOK());
        return out;
    }
    AkRegSettings settings;
    VectorRecordSource source;
    AkGLMComponent component;
};

TEST(AkNonFiniteRecordsTest, GeneralLinearFitSkipsNonFiniteRecords) {
    const Rows clean = GlmCleanRows();
    // Covariate, frequency weight, regression weight and dependent, each NaN, +Inf and -Inf.
    const Mixed mixed = MixIn(clean, {1, 2, 2, 1, 5}, {1, 2, 3, 4}, 2);
    ASSERT_EQ(mixed.added, 12);

    GlmFit want(clean), got(mixed.all);
    ASSERT_TRUE(want.component.BuildModel(want.source).IsOK());
    const AkStatus st = got.component.BuildModel(got.source);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    IAkRegOutputStats* w = want.Stats();
    IAkRegOutputStats* g = got.Stats();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(g, nullptr);
    ExpectSameFit(*g, *w);
    for (AkConst::AkModelFitStat stat : {AkConst::FIT_MULTIPLE_R_SQUARE, AkConst::FIT_ROOT_MEAN_SQUARE_ERROR})
        EXPECT_NEAR(g->GetModelFitStat(stat), w->GetModelFitStat(stat), kTolerance);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(g->GetCovarianceMatrix()->GetElem(i, j), w->GetCovarianceMatrix()->GetElem(i, j),
                        kTolerance);

    // Every record is read; the skipped ones are left out of the valid count, as records with a
    // missing value are, and the host hears how many through the warnings.
    EXPECT_EQ(got.component.GetAlgorithm()->GetRecordCount(), static_cast<int>(mixed.all.size()));
    EXPECT_EQ(got.component.GetAlgorithm()->GetValidCount(), static_cast<int>(clean.size()));
    EXPECT_TRUE(want.component.GetWarnings().empty());
    ExpectSkippedWarning(got.component.GetWarnings(), mixed.added);
    Rows missing = mixed.all;
    for (auto& row : missing) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (!std::isfinite(row[k]))
                row[k] = k == 2 || k == 3 ? 0.0 : AkMV::Missing();
        }
    }
    GlmFit withMissing(missing);
    ASSERT_TRUE(withMissing.component.BuildModel(withMissing.source).IsOK());
    EXPECT_EQ(withMissing.component.GetAlgorithm()->GetValidCount(),
              got.component.GetAlgorithm()->GetValidCount());

    // Scoring a record with a non-finite covariate answers what a missing covariate answers.
    double predicted = 0.0;
    std::vector<double> unused;
    const AkStatus missingSt = got.component.Score(lsqtest::Rec({1, AkMV::Missing(), 1, 1, 0}), predicted, unused);
    EXPECT_TRUE(AkMV::IsMissing(predicted));
    for (double v : kNonFinite) {
        predicted = 0.0;
        const AkStatus scored = got.component.Score(lsqtest::Rec({1, v, 1, 1, 0}), predicted, unused);
        EXPECT_EQ(scored, missingSt) << v;
        EXPECT_TRUE(scored.IsOK()) << v;
        EXPECT_TRUE(AkMV::IsMissing(predicted)) << v;
    }
    // The weights and the dependent play no part in scoring.
    ASSERT_TRUE(got.component.Score(lsqtest::Rec({1, 2, kNaN, kInf, kNaN}), predicted, unused).IsOK());
    const std::vector<double>& b = g->GetParamEstimates();
    EXPECT_NEAR(predicted, b[0] + b[2] + 2.0 * b[3], kTolerance);
}

// A finite dependent so large that its squares overflow: the estimates are finite, but the
// residual sum of squares is not, and the fit fails rather than reporting an infinite error.
TEST(AkNonFiniteRecordsTest, GeneralLinearFitWithOverflowingSumsFails) {
    Rows rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back({static_cast<double>(i % 2), static_cast<double>(i), 1, 1, 1e200 * i * i});
    GlmFit fit(rows);
    const AkStatus st = fit.component.BuildModel(fit.source);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), AkLsqStatus::kNonFiniteEstimates);
    EXPECT_FALSE(fit.component.IsModelBuilt());
    IAkRegOutputStats* out = nullptr;
    EXPECT_TRUE(fit.component.GetOutputStats(out).IsError());
    EXPECT_EQ(out, nullptr);
    double predicted = 42.0;
    std::vector<double> unused;
    EXPECT_TRUE(fit.component.Score(lsqtest::Rec({1, 1, 1, 1, 0}), predicted, unused).IsError());
}

// ---- Multinomial logistic model. Layout: 0 Y (3 categories), 1 A (3 levels), 2 X,
// 3 F (frequency weight), 4 R (regression weight). Model: intercepts + A + X.

const std::vector<int> kLogSlots = {1, 2};

AkLogRegSettings LogSettings(bool tabulator) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.AddFactor(1, 3);
    s.AddCovariate(2);
    s.SetFrequencyWeightVar(3);
    s.SetRegrWeightVar(4);
    s.SetDependentRefCat(-1, 3);
    AkModelEffect a(1, 1, &kLogSlots);
    a.AddNewFactor(1, false);
    AkModelEffect x(1, 1, &kLogSlots);
    x.AddCovariate(2);
    EXPECT_TRUE(s.AddModelEffect(a));
    EXPECT_TRUE(s.AddModelEffect(x));
    s.SetUsePatternTabulator(tabulator);
    return s;
}

Rows LogCleanRows() {
    Rows rows;
    // A linear congruential sequence gives the categories, unrelated to A and X.
    unsigned long state = 12345;
    for (int i = 0; i < 36; ++i) {
        state = (state * 1103515245UL + 12345UL) % 2147483648UL;
        const double y = static_cast<double>((state >> 16) % 3);
        const double a = (i / 2) % 3;
        const double x = ((37 * i) % 17) / 4.0 - 2.0;
        const double f = 1 + i % 2;
        const double r = 0.5 + 0.5 * (i % 3);
        rows.push_back({y, a, x, f, r});
    }
    return rows;
}

struct LogFit {
    LogFit(bool tabulator, const Rows& rows) : settings(LogSettings(tabulator)), source(rows), component(settings) {}
    // A fit that skipped records answers with its warning.
    IAkRegOutputStats* Stats() {
        IAkRegOutputStats* out = nullptr;
        EXPECT_FALSE(component.GetOutputStats(out).IsError());
        return out;
    }
    AkLogRegSettings settings;
    VectorRecordSource source;
    AkLogComponent component;
};

class AkNonFiniteLogRoads : public ::testing::TestWithParam<bool> {};

TEST_P(AkNonFiniteLogRoads, LogisticFitSkipsNonFiniteRecords) {
    const bool tabulator = GetParam();
    const Rows clean = LogCleanRows();
    // Covariate, frequency weight and regression weight, each NaN, +Inf and -Inf.
    const Mixed mixed = MixIn(clean, {1, 2, 0.5, 1, 1}, {2, 3, 4}, 3);
    ASSERT_EQ(mixed.added, 9);

    LogFit want(tabulator, clean), got(tabulator, mixed.all);
    const AkStatus wantSt = want.component.BuildModel(want.source);
    ASSERT_TRUE(wantSt.IsOK()) << wantSt.GetErrorCode();
    // The fit's status is its last warning: the records it skipped, with their count.
    const AkStatus st = got.component.BuildModel(got.source);
    ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
    EXPECT_EQ(st.GetErrorCode(), AkLsqStatus::kRecordsSkipped);
    EXPECT_EQ(st.GetDiscreteDatum(0), mixed.added);
    EXPECT_TRUE(want.component.GetWarnings().empty());
    ExpectSkippedWarning(got.component.GetWarnings(), mixed.added);
    IAkRegOutputStats* w = want.Stats();
    IAkRegOutputStats* g = got.Stats();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(g, nullptr);
    ExpectSameFit(*g, *w);
    for (AkConst::AkModelFitStat stat : {AkConst::FIT_COX_SNELL, AkConst::FIT_NAGELKERKE, AkConst::FIT_MCFADDEN})
        EXPECT_NEAR(g->GetModelFitStat(stat), w->GetModelFitStat(stat), kTolerance);
    // The valid records counted by the first pass are the clean ones.
    EXPECT_EQ(got.component.GetAlgorithm()->GetFactorCounts().GetSampleSize(), static_cast<double>(clean.size()));

    // Scoring a record with a non-finite covariate answers what a missing covariate answers: no
    // category and no probabilities.
    double predicted = 0.0;
    std::vector<double> probabilities;
    const AkStatus missingSt = got.component.Score(lsqtest::Rec({0, 1, AkMV::Missing(), 1, 1}), predicted,
                                                   probabilities);
    EXPECT_EQ(predicted, -1.0);
    EXPECT_TRUE(probabilities.empty());
    for (double v : kNonFinite) {
        predicted = 0.0;
        const AkStatus scored = got.component.Score(lsqtest::Rec({0, 1, v, 1, 1}), predicted, probabilities);
        EXPECT_EQ(scored, missingSt) << v;
        EXPECT_FALSE(scored.IsError()) << v;
        EXPECT_EQ(predicted, -1.0) << v;
        EXPECT_TRUE(probabilities.empty()) << v;
    }
    ASSERT_FALSE(got.component.Score(lsqtest::Rec({0, 1, 0.5, kNaN, kInf}), predicted, probabilities).IsError());
    EXPECT_EQ(probabilities.size(), 3u);
}

// The categorical dependent is checked as a category code: below -0.5 it is skipped like a missing
// code; a NaN or +Inf is no category code at all, a malformed record, as a fraction is.
TEST_P(AkNonFiniteLogRoads, NonFiniteDependentCode) {
    const bool tabulator = GetParam();
    const Rows clean = LogCleanRows();
    Rows rows = clean;
    rows.insert(rows.begin() + 5, {-kInf, 1, 0.5, 1, 1});
    LogFit want(tabulator, clean), got(tabulator, rows);
    ASSERT_TRUE(want.component.BuildModel(want.source).IsOK());
    ASSERT_FALSE(got.component.BuildModel(got.source).IsError());
    ExpectSkippedWarning(got.component.GetWarnings(), 1);
    ExpectSameFit(*got.Stats(), *want.Stats());

    for (double v : {kNaN, kInf}) {
        rows = clean;
        rows.insert(rows.begin() + 5, {v, 1, 0.5, 1, 1});
        LogFit bad(tabulator, rows);
        const AkStatus st = bad.component.BuildModel(bad.source);
        EXPECT_EQ(st.GetErrorCode(), AkLsqStatus::kBadCategory) << v;
        EXPECT_EQ(st.GetDiscreteDatum(1), 0) << v;
        EXPECT_FALSE(bad.component.IsModelBuilt()) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(RecordAndPatternRoads, AkNonFiniteLogRoads, ::testing::Values(false, true));

// The pattern road's own counters: every record of the pass is read, only the clean ones stored.
TEST(AkNonFiniteRecordsTest, PatternTabulatorCountsSkippedRecords) {
    const Rows clean = LogCleanRows();
    const Mixed mixed = MixIn(clean, {1, 2, 0.5, 1, 1}, {2, 3, 4}, 3);
    const AkLogRegSettings s = LogSettings(true);
    VectorRecordSource source(mixed.all);
    AkLogAlgorithm alg(s);
    std::vector<AkRegrParameter> params;
    ASSERT_TRUE(alg.CreateParameters(source, params).IsOK());
    const AkRecordExtractor ex(0, {}, {2}, 3, 4);
    AkCancelInfo cancel;
    AkPatternTabulator tab(s, ex, cancel, true);
    source.NewPass();
    ASSERT_TRUE(tab.CreateRowPatterns(source, alg.GetFactorCounts(), alg.GetModel()).IsOK());
    EXPECT_EQ(tab.GetRecordCount(), static_cast<int>(mixed.all.size()));
    EXPECT_EQ(tab.GetValidCount(), static_cast<int>(clean.size()));
}

}  // namespace ak_non_finite_records_test
} // namespace ReVero_820

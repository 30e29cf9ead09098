// Marginal means of a design with an empty cell: a Poisson log fit of y ~ a + b + a:b + x where
// the combination a = 1, b = 2 never occurs (tools/refgen/genlinfit_marginals_incomplete.R). The
// means are checked against R's glm over the observed combinations, the L rows against the
// parameter counts worked out by hand, and the test groups of a compare factor, their statuses
// and cancellation.

#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLGoldenTable.h"
#include "GZLMarginalsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// Test selection of the current request, which the contrast and pairwise getters run first.
class GZLMarginalsTestAccess {
public:
    static AkCommon_820::AkStatus SelectTest(GZLMarginals& m, int t) { return m.SetEmmeansTest(t); }
    static const std::vector<int>& TestCategories(const GZLMarginals& m) { return m.fvTestCategories; }
};

} // namespace GZLM_NAMESPACE_800

namespace gzl_marginals_incomplete_test {

using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLCancelInfo;
using GZLM_NAMESPACE_800::GZLMarginals;
using GZLM_NAMESPACE_800::GZLMarginalsTestAccess;
using GZLM_NAMESPACE_800::GZLSettings;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkRectMatrix;
namespace st = GZLM_NAMESPACE_800::GZLStatus;

using gzlemm::kA;
using gzlemm::kB;
using gzlemm::kX;

constexpr const char* kFixture = "gzlemm_incomplete_r.txt";
constexpr double kListedX = 0.75;
constexpr double kZ975 = 1.959963984540054;
// Parameters: intercept, a0 a1, b0 b1 b2, the five observed a x b combinations
// (00 01 02 10 11), x.
constexpr int kNParams = 12;
// The fit converges to 1e-12 and R's to 1e-14; the means agree far below this.
constexpr double kMeanTol = 1e-7;

// Requests in the order of the reference grid: x at its mean, then at 0.75; the response scale,
// then the linear predictor; cells of a, of b, of a x b, and no factors.
constexpr int kNGridRequests = 4;

int GridIndex(int xat, int scale, int req) { return (xat * 2 + scale) * kNGridRequests + req; }

std::vector<AkEmmeansSpec> GridRequests() { return gzlemm::GridRequests(kNGridRequests, kListedX); }

// A request on a x b comparing the levels of `compare`.
AkEmmeansSpec CompareRequest(int compare, AkConst::AkContrastType type) {
    AkEmmeansSpec s;
    s.AddFactor(kA);
    s.AddFactor(kB);
    s.AddCompareFactor(compare);
    s.SetContrastType(type);
    return s;
}

struct GridFit : gzlemm::Fit {
    GridFit() : gzlemm::Fit(gzlemm::PoissonSettings(GridRequests()), kFixture) {}
};

// Requests 0: compare b (simple), 1: compare a (simple), 2: compare a (pairwise).
struct CompareFit : gzlemm::Fit {
    CompareFit()
        : gzlemm::Fit(gzlemm::PoissonSettings({CompareRequest(kB, AkConst::CONTRAST_SIMPLE),
                                               CompareRequest(kA, AkConst::CONTRAST_SIMPLE),
                                               CompareRequest(kA, AkConst::CONTRAST_PAIRWISE)}),
                      kFixture) {}
};

// The marginal means of a fit, computed and given the fit's covariance; the cancel source (if
// any) is polled throughout.
template <class FitT>
struct Prepared {
    template <class... FitArgs>
    explicit Prepared(AkCommon_820::AkQueryCancel* query = nullptr, FitArgs&&... fitArgs)
        : fit(std::forward<FitArgs>(fitArgs)...), cancel(query), m(fit.settings, *fit.algorithm, cancel) {
        EXPECT_FALSE(fit.status.IsError());
        computed = m.ComputeEmmeans();
        testing = m.SetEmmeansTesting(fit.Covariance(), kResidualDF);
    }
    static constexpr double kResidualDF = 38.0;
    FitT fit;
    GZLCancelInfo cancel;
    GZLMarginals m;
    AkStatus computed;
    AkStatus testing;
};

// The expected L rows of one request.
struct LCase {
    int req;
    std::vector<std::vector<double>> rows;
};
constexpr double kThird = 1.0 / 3.0;

// The L matrix of request s equals `want` row by row (to 4 ulps: a weight is a count times the
// covariate value over the cell's count).
void ExpectLRows(GZLMarginals& m, int s, const std::vector<std::vector<double>>& want) {
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(m.GetEmmeansStats(s, spec, l, stats).IsOK()) << s;
    ASSERT_EQ(l->GetNRows(), static_cast<int>(want.size())) << s;
    for (int i = 0; i < l->GetNRows(); ++i) {
        const std::vector<double>& row = want[static_cast<std::size_t>(i)];
        ASSERT_EQ(l->GetNCols(), static_cast<int>(row.size())) << s;
        for (int j = 0; j < l->GetNCols(); ++j)
            EXPECT_DOUBLE_EQ(l->GetElem(i, j), row[static_cast<std::size_t>(j)])
                << "request " << s << " row " << i << " col " << j;
    }
}

// Never cancels until armed; then answers true from the (polls + 1)-th poll on.
class ArmedCancel : public AkCommon_820::AkQueryCancel {
public:
    void Arm(int polls) {
        fbArmed = true;
        fPolls = polls;
    }
    bool GetCancel() override { return fbArmed && --fPolls < 0; }
    bool CheckCancel() const override { return fbArmed && fPolls <= 0; }

private:
    bool fbArmed = false;
    int fPolls = 0;
};

TEST(GZLMarginalsIncomplete, CellMeansEqualRGridOverObservedCombinations) {
    Prepared<GridFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    EXPECT_FALSE(m.IsCompleteDesign());

    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_incomplete_means_r.txt");
    for (int xat = 0; xat < 2; ++xat)
        for (int scale = 0; scale < 2; ++scale)
            for (int req = 0; req < kNGridRequests; ++req) {
                const int s = GridIndex(xat, scale, req);
                const AkEmmeansSpec* spec = nullptr;
                const AkRectMatrix* l = nullptr;
                std::vector<AkEmmeansStats> stats;
                ASSERT_TRUE(m.GetEmmeansStats(s, spec, l, stats).IsOK()) << s;
                ASSERT_NE(l, nullptr);
                EXPECT_EQ(l->GetNCols(), kNParams);
                std::size_t cell = 0;
                for (std::size_t r = 0; r < ref.rows.size(); ++r) {
                    if (ref.Get(r, "request") != req || ref.Get(r, "xat") != xat)
                        continue;
                    ASSERT_LT(cell, stats.size()) << s;
                    const AkEmmeansStats& got = stats[cell++];
                    std::vector<int> cats;
                    if (req == 0 || req == 2)
                        cats.push_back(static_cast<int>(ref.Get(r, "a")));
                    if (req == 1 || req == 2)
                        cats.push_back(static_cast<int>(ref.Get(r, "b")));
                    EXPECT_EQ(got.categories, cats) << s;
                    gzlemm::ExpectCellMatches(got, ref, r, scale == 1, kZ975, kMeanTol, s);
                }
                EXPECT_EQ(cell, stats.size()) << s;
            }
}

// b declares a fourth category that never occurs: its main effect is then the first incomplete
// effect, and the crossing of its observed levels with a produces (a = 1, b = 2), which a x b
// lacks. That combination is no design row and is not filed, so the means are those of the
// observed combinations, as with three categories.
struct FourLevelFit : gzlemm::Fit {
    FourLevelFit()
        : gzlemm::Fit(gzlemm::PoissonSettings(GridRequests(), AkConst::TEST_CHI_SQUARE, false, 4), kFixture) {}
};

TEST(GZLMarginalsIncomplete, CombinationsAnotherIncompleteEffectLacksAreNotFiled) {
    Prepared<FourLevelFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_incomplete_means_r.txt");
    for (int req = 0; req < kNGridRequests; ++req) {
        const int s = GridIndex(0, 1, req);
        const AkEmmeansSpec* spec = nullptr;
        const AkRectMatrix* l = nullptr;
        std::vector<AkEmmeansStats> stats;
        ASSERT_TRUE(p.m.GetEmmeansStats(s, spec, l, stats).IsOK()) << s;
        std::size_t cell = 0;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (ref.Get(r, "request") != req || ref.Get(r, "xat") != 0)
                continue;
            ASSERT_LT(cell, stats.size()) << s;
            gzlemm::ExpectCellMatches(stats[cell++], ref, r, true, kZ975, kMeanTol, s);
        }
        EXPECT_EQ(cell, stats.size()) << s;
    }
}

// Each cell's L row averages the design rows of its full combinations: a parameter weighs by the
// share of those rows that use it, the covariate column carries its value.
TEST(GZLMarginalsIncomplete, LRowsWeighParametersByTheirShareOfTheCellsRows) {
    Prepared<GridFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    const double t = kThird;
    const double v = kListedX;
    const std::vector<LCase> cases = {
        // Cells of a: a = 1 has the rows (1, 0) and (1, 1) only.
        {0,
         {{1, 1, 0, t, t, t, t, t, t, 0, 0, v},
          {1, 0, 1, 0.5, 0.5, 0, 0, 0, 0, 0.5, 0.5, v}}},
        // Cells of b: b = 2 exists only with a = 0.
        {1,
         {{1, 0.5, 0.5, 1, 0, 0, 0.5, 0, 0, 0.5, 0, v},
          {1, 0.5, 0.5, 0, 1, 0, 0, 0.5, 0, 0, 0.5, v},
          {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, v}}},
        // Cells of a x b: the observed combinations, each its own design row.
        {2,
         {{1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, v},
          {1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, v},
          {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, v},
          {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, v},
          {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, v}}},
        // No factors: one cell over all five combinations.
        {3, {{1, 0.6, 0.4, 0.4, 0.4, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, v}}},
    };
    for (const LCase& c : cases)
        ExpectLRows(m, GridIndex(1, 0, c.req), c.rows);
    // The second a row exactly as counted: 1 for the intercept and a1, 1/2 for b0, b1 and the two
    // observed a1 x b parameters.
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(m.GetEmmeansStats(GridIndex(1, 0, 0), spec, l, stats).IsOK());
    const std::vector<double> want = {1, 0, 1, 0.5, 0.5, 0, 0, 0, 0, 0.5, 0.5, kListedX};
    for (int j = 0; j < kNParams; ++j)
        EXPECT_EQ(l->GetElem(1, j), want[static_cast<std::size_t>(j)]) << j;

    // The cell table of the request without factors holds one cell counting all five rows.
    const GZLMarginals::CellTable* table = m.GetCellTable(GridIndex(0, 0, 3));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetSize(), 1);
    ASSERT_NE(m.GetCellTable(GridIndex(0, 0, 2)), nullptr);
    EXPECT_EQ(m.GetCellTable(GridIndex(0, 0, 2))->GetSize(), 5);
}

// With a factor c outside the incomplete effect, every observed (a, b) combination is crossed
// with both c levels: ten design rows, filed under the cells of each request.
TEST(GZLMarginalsIncomplete, FactorsOutsideTheIncompleteEffectAreCrossedWithItsCombinations) {
    std::vector<std::vector<double>> rows = ReadGoldenTable(kFixture).rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].push_back(static_cast<double>(r % 2));
    std::vector<AkEmmeansSpec> specs(3);
    specs[0].AddFactor(kA);
    specs[1].AddFactor(gzlemm::kC);
    specs[2].AddFactor(kA);
    specs[2].AddFactor(gzlemm::kC);
    for (AkEmmeansSpec& spec : specs)
        spec.AddCovariate(kX, kListedX);
    Prepared<gzlemm::Fit> p(nullptr, gzlemm::PoissonSettings(specs, AkConst::TEST_CHI_SQUARE, true), rows);
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    ASSERT_FALSE(m.IsCompleteDesign());
    // Parameters: intercept, a0 a1, b0 b1 b2, a x b 00 01 02 10 11, c0 c1, x.
    const double t = kThird;
    const double v = kListedX;
    const std::vector<LCase> cases = {
        {0,
         {{1, 1, 0, t, t, t, t, t, t, 0, 0, 0.5, 0.5, v},
          {1, 0, 1, 0.5, 0.5, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, v}}},
        {1,
         {{1, 0.6, 0.4, 0.4, 0.4, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 1, 0, v},
          {1, 0.6, 0.4, 0.4, 0.4, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0, 1, v}}},
        {2,
         {{1, 1, 0, t, t, t, t, t, t, 0, 0, 1, 0, v},
          {1, 1, 0, t, t, t, t, t, t, 0, 0, 0, 1, v},
          {1, 0, 1, 0.5, 0.5, 0, 0, 0, 0, 0.5, 0.5, 1, 0, v},
          {1, 0, 1, 0.5, 0.5, 0, 0, 0, 0, 0.5, 0.5, 0, 1, v}}},
    };
    for (const LCase& c : cases) {
        ExpectLRows(m, c.req, c.rows);
        EXPECT_EQ(m.GetCellTable(c.req)->GetSize(), static_cast<int>(c.rows.size())) << c.req;
    }
}

// Compare b within a: the group a = 1 lacks b = 2 and warns 130043.
TEST(GZLMarginalsIncomplete, GroupLackingACompareLevelWarns) {
    Prepared<CompareFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    AkStatus status;
    ASSERT_EQ(m.GetNEmmeansTests(0, status), 2);
    EXPECT_TRUE(status.IsOK());
    const std::vector<std::vector<int>> cells = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    EXPECT_EQ(m.GetCellCategories(), cells);

    EXPECT_TRUE(GZLMarginalsTestAccess::SelectTest(m, 0).IsOK());
    EXPECT_EQ(m.GetTestStartRow(), 0);
    EXPECT_EQ(GZLMarginalsTestAccess::TestCategories(m), (std::vector<int>{0, 1, 2}));
    GZLMarginals::TableFactors table;
    ASSERT_TRUE(m.GetTableFactors(0, table).IsOK());
    EXPECT_EQ(table, (GZLMarginals::TableFactors{{kA, 0}}));

    const AkStatus second = GZLMarginalsTestAccess::SelectTest(m, 1);
    EXPECT_TRUE(second.IsWarning());
    EXPECT_EQ(second.GetErrorCode(), st::kIncompleteCompareFactor);
    EXPECT_EQ(second.GetDiscreteDatum(0), 1);
    EXPECT_EQ(m.GetTestStartRow(), 3);
    EXPECT_EQ(GZLMarginalsTestAccess::TestCategories(m), (std::vector<int>{0, 1}));
    ASSERT_TRUE(m.GetTableFactors(0, table).IsOK());
    EXPECT_EQ(table, (GZLMarginals::TableFactors{{kA, 1}}));
}

// Compare a within b: the group b = 2 has a single cell, 130041, an error unless the contrast
// is pairwise.
TEST(GZLMarginalsIncomplete, GroupWithOneCellIsAWarningOnlyForPairwise) {
    Prepared<CompareFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    for (int s = 1; s <= 2; ++s) {
        AkStatus status;
        ASSERT_EQ(m.GetNEmmeansTests(s, status), 3) << s;
        EXPECT_TRUE(status.IsOK()) << s;
        // Rows follow the key (b, a); categories are reported in the request's order (a, b).
        const std::vector<std::vector<int>> cells = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
        EXPECT_EQ(m.GetCellCategories(), cells) << s;
        for (int t = 0; t < 2; ++t) {
            EXPECT_TRUE(GZLMarginalsTestAccess::SelectTest(m, t).IsOK()) << s << " " << t;
            EXPECT_EQ(GZLMarginalsTestAccess::TestCategories(m), (std::vector<int>{0, 1})) << s << " " << t;
        }
        const AkStatus single = GZLMarginalsTestAccess::SelectTest(m, 2);
        EXPECT_EQ(m.GetTestStartRow(), 4);
        EXPECT_EQ(GZLMarginalsTestAccess::TestCategories(m), std::vector<int>{0});
        if (s == 2) {
            EXPECT_TRUE(single.IsWarning());
            EXPECT_EQ(single.GetErrorCode(), st::kOneCategCompareCombination);
        } else {
            EXPECT_TRUE(single.IsError());
            EXPECT_EQ(single.GetErrorCode(), st::kOneCategCompareCombination);
        }
        EXPECT_EQ(single.GetDiscreteDatum(0), 2) << s;
        EXPECT_EQ(GZLMarginalsTestAccess::SelectTest(m, 3).GetErrorCode(), st::kInvalidEmmeansTestIndex);
    }
    // The means of the compare-a request follow the same row order.
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(m.GetEmmeansStats(1, spec, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 5u);
    EXPECT_EQ(stats[1].categories, (std::vector<int>{1, 0}));
    EXPECT_EQ(stats[4].categories, (std::vector<int>{0, 2}));
}

// With only the combinations (0, 0), (0, 2) and (1, 1) of a and b, every b is seen with one a:
// no group of a within b has two cells, the request cannot compare anything.
TEST(GZLMarginalsIncomplete, RequestWithoutAGroupOfTwoCellsIsAnError) {
    std::vector<std::vector<double>> rows;
    for (const std::vector<double>& row : ReadGoldenTable(kFixture).rows)
        if ((row[kA] == 0 && row[kB] != 1) || (row[kA] == 1 && row[kB] == 1))
            rows.push_back(row);
    Prepared<gzlemm::Fit> p(nullptr, gzlemm::PoissonSettings({CompareRequest(kA, AkConst::CONTRAST_PAIRWISE)}), rows);
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    ASSERT_FALSE(m.IsCompleteDesign());
    AkStatus status;
    EXPECT_EQ(m.GetNEmmeansTests(0, status), 3);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), st::kOneCategCompareFactor);
    EXPECT_EQ(status.GetDiscreteDatum(0), 0);
    EXPECT_EQ(m.GetSpecStatus(0).GetErrorCode(), st::kOneCategCompareFactor);
    // The means themselves are still there: the three observed cells, b slowest.
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(m.GetEmmeansStats(0, spec, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].categories, (std::vector<int>{0, 0}));
    EXPECT_EQ(stats[1].categories, (std::vector<int>{1, 1}));
    EXPECT_EQ(stats[2].categories, (std::vector<int>{0, 2}));
}

TEST(GZLMarginalsIncomplete, CancelWhileIndexingCellsGivesErrorOneAndNoMeans) {
    for (int polls : {0, 3}) {
        gzlemm::CancelAfter query(polls);
        Prepared<GridFit> p(&query);
        GZLMarginals& m = p.m;
        const AkStatus status = p.computed;
        EXPECT_TRUE(status.IsError()) << polls;
        EXPECT_EQ(status.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled) << polls;
        ASSERT_NE(m.GetCellTable(GridIndex(0, 0, 2)), nullptr);
        EXPECT_LT(m.GetCellTable(GridIndex(0, 0, 2))->GetSize(), 5) << polls;
        gzlemm::ExpectCancelledWithoutMeans(m, 2, 3);
    }
}

TEST(GZLMarginalsIncomplete, CancelWhileBuildingLGivesErrorOneAndNoMeans) {
    ArmedCancel query;
    Prepared<GridFit> p(&query);
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    GZLMarginals& m = p.m;
    // Two cells of the a x b request are built, the third poll cancels.
    query.Arm(2);
    gzlemm::ExpectCancelledWithoutMeans(m, 2, 0);
}

// Two compare factors in the incomplete design: the one test holds the five observed (a, b)
// combinations, fewer than the six of a full crossing (warning 130043); every comparison and the
// pairwise combinations report category codes in compare-list order (a, then b).
struct TwoCompareFit : gzlemm::Fit {
    static AkEmmeansSpec Request() {
        AkEmmeansSpec s;
        s.AddFactor(kA);
        s.AddFactor(kB);
        s.AddCompareFactor(kA);
        s.AddCompareFactor(kB);
        s.SetContrastType(AkConst::CONTRAST_PAIRWISE);
        s.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
        return s;
    }
    TwoCompareFit() : gzlemm::Fit(gzlemm::PoissonSettings({Request()}), kFixture) {}
};

TEST(GZLMarginalsIncomplete, TwoCompareFactorsReportCategoryCodes) {
    Prepared<TwoCompareFit> p;
    ASSERT_TRUE(p.computed.IsOK());
    ASSERT_TRUE(p.testing.IsOK());
    const std::vector<std::vector<int>> observed = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    std::vector<std::vector<int>> combinations;
    ASSERT_TRUE(p.m.GetPWCombinations(0, combinations));
    EXPECT_EQ(combinations, observed);

    AkStatus status;
    ASSERT_EQ(p.m.GetNEmmeansTests(0, status), 1);
    ASSERT_EQ(p.m.GetNPairwiseEmmeansTests(0, 0), 20);
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> means;
    ASSERT_TRUE(p.m.GetEmmeansStats(0, spec, l, means).IsOK());
    ASSERT_EQ(means.size(), 5u);
    for (int j = 0; j < 20; ++j) {
        GZLMarginals::TableFactors factors;
        std::vector<int> first;
        AkEmmeansStats pair;
        const AkStatus st = p.m.GetPairwiseEmmeansTests(0, 0, j, factors, first, pair);
        EXPECT_EQ(st.GetErrorCode(), GZLM_NAMESPACE_800::GZLStatus::kIncompleteCompareFactor) << j;
        EXPECT_TRUE(st.IsWarning()) << j;
        EXPECT_TRUE(factors.empty()) << j;
        // Pair j compares cell a = j div 4 with cell b, the others in ascending order.
        const int a = j / 4;
        const int r = j % 4;
        const int b = r >= a ? r + 1 : r;
        EXPECT_EQ(first, observed[static_cast<std::size_t>(a)]) << j;
        EXPECT_EQ(pair.categories, observed[static_cast<std::size_t>(b)]) << j;
        EXPECT_NEAR(pair.mean, means[static_cast<std::size_t>(a)].mean - means[static_cast<std::size_t>(b)].mean, 1e-12)
            << j;
    }
}

} // namespace

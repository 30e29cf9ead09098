// Contrast tests of estimated marginal means: the contrasts of b within each level of a of the
// Poisson log fit y ~ a + b + a:b + x, checked against R computed with the same contrast matrices
// (tools/refgen/genlinfit_marginals_contrasts.R) on the linear-predictor and the response scale,
// with chi-square and Wald F tests; the reference category, the request and test statuses, the
// table factors of each test and the diagnostic dump.

#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include "GZLMarginalsFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace gzl_marginals_contrast_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLCancelInfo;
using GZLM_NAMESPACE_800::GZLMarginals;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkTestStats;
using namespace GZLM_NAMESPACE_800::GZLStatus;

using gzlemm::kA;
using gzlemm::kB;

// The reference was computed in double precision from the same fit; the fit itself converges to
// 1e-12, so the statistics agree to far better than this.
constexpr double kTol = 1e-7;
// Two-sided 95% Bonferroni critical value for two tests: qnorm(1 - 0.05 / 4) (R).
constexpr double kBonferroniZ2 = 2.2414027276049473;

// Cases of the reference file, in its order: simple with reference level 0, simple with the last
// level as reference, deviation, Helmert, difference, repeated, polynomial over 1, 2, 4.
constexpr int kNCases = 7;
constexpr int kMetricCase = 6;

AkEmmeansSpec Request(AkConst::AkContrastType type, AkConst::AkEmmScaleType scale, int compare = kB) {
    AkEmmeansSpec s;
    s.AddFactor(kA);
    s.AddFactor(kB);
    s.AddCompareFactor(compare);
    s.SetContrastType(type);
    s.SetEmmScaleType(scale);
    return s;
}

// Request index of a reference case on a scale (0 the response, 1 the linear predictor).
int CaseSpec(int c, int scale) { return 2 * c + scale; }

// Further requests after the reference cases.
enum Extra {
    kRefNotCategory = 2 * kNCases, // simple, reference code 5 (not a category), linear predictor
    kShortMetric,                  // polynomial over 1, 2: too few values
    kLongMetric,                   // polynomial over 1, 2, 4, 8 on the linear predictor
    kNoCompare,                    // cells of a x b without a compare factor
    kPairwise,                     // pairwise type
    kTwoCompare,                   // compare factors a and b
    kCompareA,                     // simple contrast of a (the first factor) within b
    kBonferroni,                   // Helmert on the response scale, Bonferroni adjustment
    kFlatMetric,                   // polynomial over 1, 1, 1: no polynomial can be formed
    kNSpecs
};

std::vector<AkEmmeansSpec> Requests() {
    static const AkConst::AkContrastType types[kNCases] = {
        AkConst::CONTRAST_SIMPLE,     AkConst::CONTRAST_SIMPLE,   AkConst::CONTRAST_DEVIATION,
        AkConst::CONTRAST_HELMERT,    AkConst::CONTRAST_DIFFERENCE, AkConst::CONTRAST_REPEATED,
        AkConst::CONTRAST_POLYNOMIAL};
    std::vector<AkEmmeansSpec> specs;
    for (int c = 0; c < kNCases; ++c)
        for (int scale = 0; scale < 2; ++scale) {
            AkEmmeansSpec s =
                Request(types[c], scale == 0 ? AkConst::EMM_SCALE_ORIGINAL : AkConst::EMM_SCALE_TRANSFORMED);
            if (c == 0)
                s.SetRefCateg(0);
            if (c == kMetricCase) {
                EXPECT_TRUE(s.SetMetricValueList({1.0, 2.0, 4.0}));
            }
            specs.push_back(s);
        }
    AkEmmeansSpec s = Request(AkConst::CONTRAST_SIMPLE, AkConst::EMM_SCALE_TRANSFORMED);
    s.SetRefCateg(5);
    specs.push_back(s);
    s = Request(AkConst::CONTRAST_POLYNOMIAL, AkConst::EMM_SCALE_TRANSFORMED);
    EXPECT_TRUE(s.SetMetricValueList({1.0, 2.0}));
    specs.push_back(s);
    s = Request(AkConst::CONTRAST_POLYNOMIAL, AkConst::EMM_SCALE_TRANSFORMED);
    EXPECT_TRUE(s.SetMetricValueList({1.0, 2.0, 4.0, 8.0}));
    specs.push_back(s);
    s = AkEmmeansSpec();
    s.AddFactor(kA);
    s.AddFactor(kB);
    specs.push_back(s);
    specs.push_back(Request(AkConst::CONTRAST_PAIRWISE, AkConst::EMM_SCALE_TRANSFORMED));
    s = Request(AkConst::CONTRAST_SIMPLE, AkConst::EMM_SCALE_TRANSFORMED, kA);
    s.AddCompareFactor(kB);
    specs.push_back(s);
    specs.push_back(Request(AkConst::CONTRAST_SIMPLE, AkConst::EMM_SCALE_TRANSFORMED, kA));
    s = Request(AkConst::CONTRAST_HELMERT, AkConst::EMM_SCALE_ORIGINAL);
    s.SetPAdjust(AkConst::PADJ_BONFERRONI);
    specs.push_back(s);
    // The setter refuses values that do not increase; the list is written directly to reach the
    // contrast routine's own refusal.
    s = Request(AkConst::CONTRAST_POLYNOMIAL, AkConst::EMM_SCALE_TRANSFORMED);
    s.GetMetricValueList() = {1.0, 1.0, 1.0};
    specs.push_back(s);
    return specs;
}

// The fit, the marginal-means object and its testing set-up with the reference's residual df.
struct Marginals {
    explicit Marginals(AkConst::AkTestType testType)
        : fit(gzlemm::PoissonSettings(Requests(), testType), "gzlemm_fixture_r.txt"),
          ref(ReadGoldenTable("gzlemm_contrasts_r.txt")) {
        EXPECT_FALSE(fit.status.IsError());
        means = std::make_unique<GZLMarginals>(fit.settings, *fit.algorithm, cancel);
        EXPECT_TRUE(means->ComputeEmmeans().IsOK());
        resDF = ref.Get(0, "resdf");
        EXPECT_TRUE(means->SetEmmeansTesting(fit.Covariance(), resDF).IsOK());
    }
    // The reference rows of a case, scale and test: the individual tests, then the overall one.
    std::vector<std::size_t> Rows(int c, int scale, int t) const {
        std::vector<std::size_t> rows;
        for (std::size_t r = 0; r < ref.rows.size(); ++r)
            if (ref.Get(r, "case") == c && ref.Get(r, "scale") == scale && ref.Get(r, "test") == t)
                rows.push_back(r);
        return rows;
    }

    gzlemm::Fit fit;
    GZLCancelInfo cancel;
    std::unique_ptr<GZLMarginals> means;
    GZLGoldenTable ref;
    double resDF = 0.0;
};

// One call of GetEmmeansTests with its outputs.
struct Tests {
    AkStatus Get(GZLMarginals& m, int s, int t) {
        return m.GetEmmeansTests(s, t, tableFactors, categories, contrastL, tests, overall);
    }
    GZLMarginals::TableFactors tableFactors;
    std::vector<int> categories;
    AkRectMatrix* contrastL = nullptr;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
};

// The individual and overall tests of one call against the reference rows of (c, scale, t).
void ExpectTestsEqualReference(const Marginals& m, const Tests& got, int c, int scale, int t,
                               AkConst::AkTestType type, const std::string& where) {
    const bool chi = type == AkConst::TEST_CHI_SQUARE;
    const std::vector<std::size_t> rows = m.Rows(c, scale, t);
    ASSERT_GE(rows.size(), 2u) << where;
    const std::size_t nRows = rows.size() - 1;
    ASSERT_EQ(got.tests.size(), nRows) << where;
    ASSERT_NE(got.contrastL, nullptr) << where;
    EXPECT_EQ(got.contrastL->GetNRows(), static_cast<int>(nRows)) << where;
    const GZLGoldenTable& ref = m.ref;
    for (std::size_t i = 0; i < nRows; ++i) {
        const std::size_t r = rows[i];
        const AkTestStats& st = got.tests[i];
        const std::string at = where + " row " + std::to_string(i);
        EXPECT_NEAR(st.GetContrastEstimate(), ref.Get(r, "est"), kTol) << at;
        EXPECT_NEAR(st.GetStandardError(), ref.Get(r, "se"), kTol) << at;
        EXPECT_NEAR(st.GetWald(), ref.Get(r, chi ? "chisq" : "tval"), kTol) << at;
        EXPECT_NEAR(st.GetSig(), ref.Get(r, chi ? "pchi" : "pt"), kTol) << at;
        // No adjustment: the adjusted significance is the significance.
        EXPECT_EQ(st.GetAdjSig(), st.GetSig()) << at;
        EXPECT_EQ(st.GetDF(), 1.0) << at;
        if (!chi) {
            EXPECT_EQ(st.GetDF2(), m.resDF) << at;
        }
        // Bounds: the response-scale tests always give them; the linear-predictor tests give
        // them only where the test object computes them.
        const double lower = ref.Get(r, chi ? "lowz" : "lowt");
        const double upper = ref.Get(r, chi ? "upz" : "upt");
        if (scale == 0 || !AkMV::IsMissing(st.GetLowerConfidenceInterval())) {
            EXPECT_NEAR(st.GetLowerConfidenceInterval(), lower, kTol) << at;
            EXPECT_NEAR(st.GetUpperConfidenceInterval(), upper, kTol) << at;
        }
    }
    const std::size_t o = rows.back();
    ASSERT_EQ(ref.Get(o, "row"), -1.0) << where;
    EXPECT_EQ(got.overall.GetDF(), ref.Get(o, "df")) << where;
    EXPECT_NEAR(got.overall.GetWald(), ref.Get(o, chi ? "chisq" : "tval"), kTol) << where;
    EXPECT_NEAR(got.overall.GetSig(), ref.Get(o, chi ? "pchi" : "pt"), kTol) << where;
    if (!chi) {
        EXPECT_EQ(got.overall.GetDF2(), m.resDF) << where;
    }
}

class GZLMarginalsContrastsByTestType : public ::testing::TestWithParam<AkConst::AkTestType> {};

INSTANTIATE_TEST_SUITE_P(TestTypes, GZLMarginalsContrastsByTestType,
                         ::testing::Values(AkConst::TEST_CHI_SQUARE, AkConst::TEST_WALD_F));

TEST_P(GZLMarginalsContrastsByTestType, EveryContrastTypeEqualsRWithTheSameK) {
    Marginals m(GetParam());
    for (int c = 0; c < kNCases; ++c)
        for (int scale = 0; scale < 2; ++scale) {
            const int s = CaseSpec(c, scale);
            AkStatus status;
            ASSERT_EQ(m.means->GetNEmmeansTests(s, status), 2) << s;
            EXPECT_TRUE(status.IsOK()) << s;
            for (int t = 0; t < 2; ++t) {
                Tests got;
                const std::string where = "case " + std::to_string(c) + " scale " + std::to_string(scale) +
                                          " test " + std::to_string(t);
                ASSERT_TRUE(got.Get(*m.means, s, t).IsOK()) << where;
                // The level of a is the test's table factor; the simple contrast's found
                // reference comes last.
                EXPECT_EQ(got.tableFactors, (GZLMarginals::TableFactors{{kA, t}})) << where;
                EXPECT_EQ(got.categories, c == 0 ? (std::vector<int>{1, 2, 0}) : (std::vector<int>{0, 1, 2})) << where;
                ExpectTestsEqualReference(m, got, c, scale, t, GetParam(), where);
            }
        }
}

TEST_P(GZLMarginalsContrastsByTestType, ReferenceCodeNotACategoryWarnsAndUsesTheLastLevel) {
    Marginals m(GetParam());
    AkStatus stored;
    ASSERT_EQ(m.means->GetNEmmeansTests(kRefNotCategory, stored), 2);
    EXPECT_TRUE(stored.IsWarning());
    EXPECT_EQ(stored.GetErrorCode(), kInvalidContrastCateg);
    for (int t = 0; t < 2; ++t) {
        Tests got;
        const AkStatus status = got.Get(*m.means, kRefNotCategory, t);
        AkStatus want = Warning(kInvalidContrastCateg);
        want.SetDiscreteDatum(0, kRefNotCategory);
        EXPECT_EQ(status, want) << t;
        EXPECT_EQ(got.categories, (std::vector<int>{0, 1, 2})) << t;
        ExpectTestsEqualReference(m, got, 1, 1, t, GetParam(), "test " + std::to_string(t));
    }
}

TEST(GZLMarginalsContrasts, MetricListChecksStopOnlyTheirRequest) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    // Too few metric values: an error that leaves the request without tests.
    AkStatus stored;
    EXPECT_EQ(m.means->GetNEmmeansTests(kShortMetric, stored), 0);
    EXPECT_EQ(stored, Error(kPolynShortMetric));
    Tests got;
    EXPECT_EQ(got.Get(*m.means, kShortMetric, 0), Error(kPolynShortMetric));
    EXPECT_EQ(got.contrastL, nullptr);
    EXPECT_TRUE(got.tests.empty());
    // Too many: a warning answered with the tests over the first values.
    for (int t = 0; t < 2; ++t) {
        Tests longer;
        EXPECT_EQ(longer.Get(*m.means, kLongMetric, t), Warning(kPolynLongMetric)) << t;
        ExpectTestsEqualReference(m, longer, kMetricCase, 1, t, AkConst::TEST_CHI_SQUARE, "long " + std::to_string(t));
    }
    // Metric values without spread: the contrast routine's refusal is the request's error.
    Tests flat;
    EXPECT_EQ(flat.Get(*m.means, kFlatMetric, 0), AkStatus(ReVero_820::AkLsqStatus::kBadContrast, false));
    EXPECT_EQ(flat.contrastL, nullptr);
    EXPECT_EQ(m.means->GetSpecStatus(kFlatMetric), AkStatus(ReVero_820::AkLsqStatus::kBadContrast, false));
    // The other requests are untouched, before and after the failing ones.
    Tests before;
    Tests after;
    EXPECT_TRUE(before.Get(*m.means, CaseSpec(kMetricCase, 1), 1).IsOK());
    ExpectTestsEqualReference(m, before, kMetricCase, 1, 1, AkConst::TEST_CHI_SQUARE, "before");
    EXPECT_TRUE(after.Get(*m.means, kBonferroni, 0).IsOK());
}

// Outputs pre-filled so that a call that must not touch them can be seen not to.
struct Untouched : Tests {
    Untouched() {
        tableFactors = {{7, 7}};
        categories = {7};
        tests.resize(1);
        tests[0].SetWald(7.0);
        overall.SetWald(7.0);
    }
    void ExpectUntouched(const std::string& where) const {
        EXPECT_EQ(tableFactors, (GZLMarginals::TableFactors{{7, 7}})) << where;
        EXPECT_EQ(categories, std::vector<int>{7}) << where;
        ASSERT_EQ(tests.size(), 1u) << where;
        EXPECT_EQ(tests[0].GetWald(), 7.0) << where;
        EXPECT_EQ(overall.GetWald(), 7.0) << where;
        EXPECT_EQ(contrastL, nullptr) << where;
    }
};

TEST(GZLMarginalsContrasts, RequestsWithoutContrastTestsAnswerInternalError) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    AkStatus stored;
    EXPECT_EQ(m.means->GetNEmmeansTests(kNoCompare, stored), 0);
    EXPECT_TRUE(stored.IsOK());
    // No compare factor, the pairwise type, two compare factors: no contrast tests.
    for (int s : {kNoCompare, kPairwise, kTwoCompare}) {
        Untouched got;
        EXPECT_EQ(got.Get(*m.means, s, 0), Error(kInternalError)) << s;
        got.ExpectUntouched("request " + std::to_string(s));
    }
}

TEST(GZLMarginalsContrasts, IndexOutOfRangeAnswersItsStatusWithData) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    struct Case {
        int s;
        int t;
        long code;
        long d0;
        long d1;
    };
    const Case cases[] = {
        {0, 2, kInvalidEmmeansTestIndex, 2, 1},
        {0, -1, kInvalidEmmeansTestIndex, -1, 1},
        {kCompareA, 3, kInvalidEmmeansTestIndex, 3, 2},
        {kNSpecs, 0, kInvalidEmmeansIndex, kNSpecs, kNSpecs - 1},
        {-1, 0, kInvalidEmmeansIndex, -1, kNSpecs - 1},
    };
    for (const Case& c : cases) {
        Untouched got;
        AkStatus want = Error(c.code);
        want.SetDiscreteDatum(0, c.d0);
        want.SetDiscreteDatum(1, c.d1);
        const std::string where = std::to_string(c.s) + " " + std::to_string(c.t);
        EXPECT_EQ(got.Get(*m.means, c.s, c.t), want) << where;
        got.ExpectUntouched(where);
    }
}

// The compare factor first in the request: each level of b is a test whose table factor is b,
// and the simple contrast (last level the reference) is the difference of the cell means of a,
// which the means reference (genlinfit_marginals.R, cells of a x b with x at its mean) gives.
TEST(GZLMarginalsContrasts, TableFactorsOfEachTestWithTheCompareFactorFirst) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    AkStatus stored;
    ASSERT_EQ(m.means->GetNEmmeansTests(kCompareA, stored), 3);
    const GZLGoldenTable means = ReadGoldenTable("gzlemm_means_r.txt");
    auto eta = [&means](int a, int b) {
        for (std::size_t r = 0; r < means.rows.size(); ++r)
            if (means.Get(r, "request") == 2 && means.Get(r, "xat") == 0 && means.Get(r, "a") == a &&
                means.Get(r, "b") == b)
                return means.Get(r, "eta");
        return AkMV::Missing();
    };
    for (int t = 0; t < 3; ++t) {
        Tests got;
        ASSERT_TRUE(got.Get(*m.means, kCompareA, t).IsOK()) << t;
        const GZLMarginals::TableFactors want{{kB, t}};
        EXPECT_EQ(got.tableFactors, want) << t;
        EXPECT_EQ(got.categories, (std::vector<int>{0, 1})) << t;
        ASSERT_EQ(got.tests.size(), 1u) << t;
        EXPECT_NEAR(got.tests[0].GetContrastEstimate(), eta(0, t) - eta(1, t), kTol) << t;
        GZLMarginals::TableFactors current;
        EXPECT_TRUE(m.means->GetTableFactors(kCompareA, current).IsOK());
        EXPECT_EQ(current, want) << t;
    }
}

// The request's own adjustment reaches the tests: Bonferroni over the two Helmert rows doubles
// the significance (at most 1) and widens the response-scale bounds to its critical value.
TEST(GZLMarginalsContrasts, RequestAdjustmentAppliesToTheIndividualTests) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    constexpr int kHelmert = 3;
    for (int t = 0; t < 2; ++t) {
        Tests got;
        ASSERT_TRUE(got.Get(*m.means, kBonferroni, t).IsOK()) << t;
        const std::vector<std::size_t> rows = m.Rows(kHelmert, 0, t);
        ASSERT_EQ(got.tests.size(), 2u);
        double smallest = 1.0;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::size_t r = rows[i];
            const AkTestStats& st = got.tests[i];
            const double est = m.ref.Get(r, "est");
            const double se = m.ref.Get(r, "se");
            const double adj = std::min(1.0, 2.0 * m.ref.Get(r, "pchi"));
            EXPECT_NEAR(st.GetSig(), m.ref.Get(r, "pchi"), kTol) << t << i;
            EXPECT_NEAR(st.GetAdjSig(), adj, kTol) << t << i;
            EXPECT_NEAR(st.GetLowerConfidenceInterval(), est - kBonferroniZ2 * se, kTol) << t << i;
            EXPECT_NEAR(st.GetUpperConfidenceInterval(), est + kBonferroniZ2 * se, kTol) << t << i;
            smallest = std::min(smallest, adj);
        }
        EXPECT_NEAR(got.overall.GetAdjSig(), smallest, kTol) << t;
    }
    // The next request is tested without adjustment again.
    Tests plain;
    ASSERT_TRUE(plain.Get(*m.means, CaseSpec(kHelmert, 0), 0).IsOK());
    EXPECT_EQ(plain.tests[0].GetAdjSig(), plain.tests[0].GetSig());
}

// A request selected before the testing set-up keeps the contrast matrix built with its L matrix.
TEST(GZLMarginalsContrasts, RequestSelectedBeforeTheTestingSetUpKeepsItsContrast) {
    gzlemm::Fit fit(gzlemm::PoissonSettings(Requests()), "gzlemm_fixture_r.txt");
    ASSERT_FALSE(fit.status.IsError());
    GZLCancelInfo cancel;
    GZLMarginals means(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(means.ComputeEmmeans().IsOK());
    const int s = CaseSpec(3, 1);
    AkStatus stored;
    ASSERT_EQ(means.GetNEmmeansTests(s, stored), 2);
    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_contrasts_r.txt");
    ASSERT_TRUE(means.SetEmmeansTesting(fit.Covariance(), ref.Get(0, "resdf")).IsOK());
    Tests got;
    ASSERT_TRUE(got.Get(means, s, 1).IsOK());
    ASSERT_EQ(got.tests.size(), 2u);
    int checked = 0;
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        if (ref.Get(r, "case") != 3 || ref.Get(r, "scale") != 1 || ref.Get(r, "test") != 1 || ref.Get(r, "row") < 0)
            continue;
        const std::size_t row = static_cast<std::size_t>(ref.Get(r, "row"));
        EXPECT_NEAR(got.tests[row].GetContrastEstimate(), ref.Get(r, "est"), kTol) << row;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

TEST(GZLMarginalsContrasts, DisplayDumpsTheStateBetweenItsMarkers) {
    Marginals m(AkConst::TEST_CHI_SQUARE);
    Tests got;
    ASSERT_TRUE(got.Get(*m.means, CaseSpec(1, 1), 1).IsOK());
    std::ostringstream out;
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    m.means->Display();
    AkDisplay_820::SetOutStream(*saved);
    const std::string text = out.str();
    const std::vector<std::string> lines = {
        "\nGZLMarginals display start",
        "\nNumber of emmeans specifications = " + std::to_string(kNSpecs),
        "\nTrue if model design is complete = true",
        "\nCurrent emmeans specification index = " + std::to_string(CaseSpec(1, 1)),
        "\nL matrix pointer for the current specification",
        "\nThe number of tests = 2",
        "\nRow of the L matrix where the current test begins = 3",
        "\nTest factor index in the factor list = 1",
        "\nTest factor index in the emmeans specification = 1",
        "\nVector of current categories for the test factor",
        "\nFactor indices",
        "\nNumber of factors = 2",
        "\nCategories for each factor",
        "\nLocal factor and covariate indices",
        "\nCovariance matrix of parameter estimates:",
        "\nPercentile of t-distribution = 1.959963984540",
        "\nNumber of degrees of freedom = 41",
        "\nStatistical test type = 2",
        "\np-Adjustment method type = 0",
        "\nModel effects from the settings",
        "\nPointer for the model testing object",
        "\nGZLMarginals display end",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
}

}  // namespace gzl_marginals_contrast_test

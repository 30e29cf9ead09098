// Pairwise comparisons of marginal means and their overall test, checked against R's glm
// (tools/refgen/genlinfit_marginals_pairwise.R: differences of cell rows, the delta method,
// p.adjust) and statsmodels' multipletests (genlinfit_marginals_pairwise_sidak.py), on the
// Poisson fit of the marginal-means fixture; the step-down adjustment on its own; the pairwise
// cache and its index checks.

#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLMultiCompareMarginals.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "lsqcore/AkPairwiseStepDown.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include "GZLGoldenTable.h"
#include "GZLMarginalsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLCancelInfo;
using GZLM_NAMESPACE_800::GZLMarginals;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkTestStats;
using namespace GZLM_NAMESPACE_800::GZLStatus;

using gzlemm::kA;
using gzlemm::kB;
constexpr double kDF = 40.0;
const std::vector<AkConst::AkPAdjustMethod> kMethods = {AkConst::PADJ_LSD, AkConst::PADJ_BONFERRONI,
                                                        AkConst::PADJ_SEQ_BONFERRONI, AkConst::PADJ_SIDAK,
                                                        AkConst::PADJ_SEQ_SIDAK};

// The compare factors of the reference's cases: 0 b within a, 1 a within b, 2 and 3 a and b
// together (3 on the fixture without b = 1).
std::vector<int> CompareFactors(int refCase) {
    switch (refCase) {
    case 0:
        return {kB};
    case 1:
        return {kA};
    default:
        return {kA, kB};
    }
}

// Requests on a x b for one case: every p adjustment on the response scale, then on the linear
// predictor (request index = scale * 5 + method position).
std::vector<AkEmmeansSpec> Requests(int refCase) {
    std::vector<AkEmmeansSpec> specs;
    for (int scale = 0; scale < 2; ++scale)
        for (AkConst::AkPAdjustMethod method : kMethods) {
            AkEmmeansSpec s;
            s.AddFactor(kA);
            s.AddFactor(kB);
            for (int f : CompareFactors(refCase))
                s.AddCompareFactor(f);
            s.SetContrastType(AkConst::CONTRAST_PAIRWISE);
            s.SetPAdjust(method);
            s.SetEmmScaleType(scale == 0 ? AkConst::EMM_SCALE_ORIGINAL : AkConst::EMM_SCALE_TRANSFORMED);
            specs.push_back(s);
        }
    return specs;
}

const char* Fixture(int refCase) { return refCase == 3 ? "gzlemm_nob1_fixture_r.txt" : "gzlemm_fixture_r.txt"; }

// The compare levels (category codes) of cell i of a test of the case.
std::vector<int> CellLevels(int refCase, int i) {
    switch (refCase) {
    case 0:
    case 1:
        return {i};
    case 2:
        return {i / 3, i % 3};
    default:
        return {i / 2, i % 2 == 0 ? 0 : 2};
    }
}

GZLMarginals::TableFactors TableOf(int refCase, int t) {
    if (refCase == 0)
        return {{kA, t}};
    if (refCase == 1)
        return {{kB, t}};
    return {};
}

// Reference rows keyed by (case, scale, tt, test, i, j).
using Key = std::tuple<int, int, int, int, int, int>;
std::map<Key, std::size_t> Index(const GZLGoldenTable& table) {
    std::map<Key, std::size_t> index;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        index[Key(static_cast<int>(table.Get(r, "case")), static_cast<int>(table.Get(r, "scale")),
                  static_cast<int>(table.Get(r, "tt")), static_cast<int>(table.Get(r, "test")),
                  static_cast<int>(table.Get(r, "i")), static_cast<int>(table.Get(r, "j")))] = r;
    return index;
}

struct PairwiseCase {
    int refCase;
    AkConst::AkTestType testType;
};

class GZLMarginalsPairwiseRef : public ::testing::TestWithParam<PairwiseCase> {};

// Every pair of every test of every request of the case against the references: differences,
// standard errors, statistics, adjusted significances, first- and second-cell categories, table
// factors, bounds of the single-step methods at their adjusted level, mirrored pairs, and the
// overall test of equal means.
TEST_P(GZLMarginalsPairwiseRef, PairsAndOverallTestEqualReferences) {
    const int refCase = GetParam().refCase;
    const int tt = GetParam().testType;
    gzlemm::Fit fit(gzlemm::PoissonSettings(Requests(refCase), GetParam().testType), Fixture(refCase));
    ASSERT_FALSE(fit.status.IsError());
    GZLCancelInfo cancel;
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(m.ComputeEmmeans().IsOK());
    ASSERT_TRUE(m.SetEmmeansTesting(fit.Covariance(), kDF).IsOK());

    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_pairwise_r.txt");
    const GZLGoldenTable sidak = ReadGoldenTable("gzlemm_pairwise_sidak_statsmodels.txt");
    const GZLGoldenTable overallRef = ReadGoldenTable("gzlemm_pairwise_overall_r.txt");
    const std::map<Key, std::size_t> refIndex = Index(ref);
    const std::map<Key, std::size_t> sidakIndex = Index(sidak);
    const bool multi = refCase >= 2;
    const int nTests = refCase == 0 ? 2 : refCase == 1 ? 3 : 1;
    const int k = refCase == 0 ? 3 : refCase == 1 ? 2 : refCase == 2 ? 6 : 4;

    for (int scale = 0; scale < 2; ++scale)
        for (std::size_t mi = 0; mi < kMethods.size(); ++mi) {
            const int s = scale * 5 + static_cast<int>(mi);
            const AkConst::AkPAdjustMethod method = kMethods[mi];
            const bool stepDown = method == AkConst::PADJ_SEQ_BONFERRONI || method == AkConst::PADJ_SEQ_SIDAK;
            AkStatus status;
            ASSERT_EQ(m.GetNEmmeansTests(s, status), nTests) << s;
            for (int t = 0; t < nTests; ++t) {
                const int n = m.GetNPairwiseEmmeansTests(s, t);
                ASSERT_EQ(n, k * (k - 1)) << s;
                std::vector<AkEmmeansStats> all(static_cast<std::size_t>(n));
                double smallestP = 2.0;
                int smallest = -1;
                for (int j = 0; j < n; ++j) {
                    GZLMarginals::TableFactors factors;
                    std::vector<int> first;
                    AkEmmeansStats& st = all[static_cast<std::size_t>(j)];
                    ASSERT_TRUE(m.GetPairwiseEmmeansTests(s, t, j, factors, first, st).IsOK()) << s << " " << j;
                    std::vector<int> pair;
                    ReVero_820::AkMultiCompareMarginals::ComputePairIndices(j, k, pair);
                    const Key key(refCase, scale, tt, t, pair[0], pair[1]);
                    const std::size_t r = refIndex.at(key);
                    const std::size_t q = sidakIndex.at(key);
                    EXPECT_EQ(first, CellLevels(refCase, pair[0]));
                    EXPECT_EQ(st.categories, CellLevels(refCase, pair[1]));
                    EXPECT_EQ(factors, TableOf(refCase, t));
                    EXPECT_NEAR(st.mean, ref.Get(r, "est"), 1e-7) << s << " " << j;
                    EXPECT_NEAR(st.standardError, ref.Get(r, "se"), 1e-7) << s << " " << j;
                    const double p = ref.Get(r, "p");
                    const double want[] = {p, ref.Get(r, "pbonf"), ref.Get(r, "pholm"), sidak.Get(q, "psidak"),
                                           sidak.Get(q, "pholmsidak")};
                    EXPECT_NEAR(st.significance, want[mi], 1e-10) << s << " " << j;
                    if (multi) {
                        EXPECT_EQ(st.df, 1.0);
                        EXPECT_TRUE(AkMV::IsMissing(st.t));
                    } else {
                        EXPECT_NEAR(st.t, ref.Get(r, "stat"), 1e-6 * std::max(1.0, std::fabs(ref.Get(r, "stat"))));
                        if (tt == AkConst::TEST_CHI_SQUARE)
                            EXPECT_TRUE(AkMV::IsMissing(st.df));
                        else
                            EXPECT_EQ(st.df, kDF);
                    }
                    const char* critical[] = {"qlsd", "qbonf", nullptr, "qsidak", nullptr};
                    if (critical[mi] != nullptr) {
                        const double c = ref.Get(r, critical[mi]);
                        EXPECT_NEAR(st.lower, ref.Get(r, "est") - c * ref.Get(r, "se"), 1e-7) << s << " " << j;
                        EXPECT_NEAR(st.upper, ref.Get(r, "est") + c * ref.Get(r, "se"), 1e-7) << s << " " << j;
                    }
                    if (pair[0] < pair[1] && p < smallestP) {
                        smallestP = p;
                        smallest = j;
                    }
                }
                // Mirrors: negated difference, same significance, negated and swapped bounds.
                for (int j = 0; j < n; ++j) {
                    std::vector<int> pair;
                    ReVero_820::AkMultiCompareMarginals::ComputePairIndices(j, k, pair);
                    const int mirror = (pair[1]) * (k - 1) + (pair[0] < pair[1] ? pair[0] : pair[0] - 1);
                    const AkEmmeansStats& a = all[static_cast<std::size_t>(j)];
                    const AkEmmeansStats& b = all[static_cast<std::size_t>(mirror)];
                    EXPECT_NEAR(a.mean, -b.mean, 1e-12);
                    EXPECT_EQ(a.significance, b.significance);
                    EXPECT_NEAR(a.lower, -b.upper, 1e-12) << s << " " << j;
                    EXPECT_NEAR(a.upper, -b.lower, 1e-12) << s << " " << j;
                }
                // The smallest p of a step-down list takes the full multiplier: its bounds are the
                // single-step method's.
                if (stepDown) {
                    ASSERT_GE(smallest, 0);
                    std::vector<int> pair;
                    ReVero_820::AkMultiCompareMarginals::ComputePairIndices(smallest, k, pair);
                    const std::size_t r = refIndex.at(Key(refCase, scale, tt, t, pair[0], pair[1]));
                    const double c = ref.Get(r, method == AkConst::PADJ_SEQ_BONFERRONI ? "qbonf" : "qsidak");
                    EXPECT_NEAR(all[static_cast<std::size_t>(smallest)].lower, ref.Get(r, "est") - c * ref.Get(r, "se"),
                                1e-7);
                }

                GZLMarginals::TableFactors factors;
                AkTestStats overall;
                ASSERT_TRUE(m.GetPairwiseOverallTest(s, t, factors, overall).IsOK()) << s;
                EXPECT_EQ(factors, TableOf(refCase, t));
                for (std::size_t r = 0; r < overallRef.rows.size(); ++r) {
                    if (overallRef.Get(r, "case") != refCase || overallRef.Get(r, "scale") != scale ||
                        overallRef.Get(r, "tt") != tt || overallRef.Get(r, "test") != t)
                        continue;
                    EXPECT_NEAR(overall.GetWald(), overallRef.Get(r, "wald"), 1e-7 * std::max(1.0, overallRef.Get(r, "wald")));
                    EXPECT_EQ(overall.GetDF(), overallRef.Get(r, "df"));
                    EXPECT_NEAR(overall.GetSig(), overallRef.Get(r, "p"), 1e-10);
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, GZLMarginalsPairwiseRef,
                         ::testing::Values(PairwiseCase{0, AkConst::TEST_CHI_SQUARE}, PairwiseCase{0, AkConst::TEST_WALD_F},
                                           PairwiseCase{1, AkConst::TEST_CHI_SQUARE}, PairwiseCase{1, AkConst::TEST_WALD_F},
                                           PairwiseCase{2, AkConst::TEST_CHI_SQUARE}, PairwiseCase{2, AkConst::TEST_WALD_F},
                                           PairwiseCase{3, AkConst::TEST_CHI_SQUARE}));

} // namespace

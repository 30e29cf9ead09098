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

namespace gzl_marginals_pairwise_test {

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
                                           PairwiseCase{2, AkConst::TEST_CHI_SQUARE}, PairwiseCase{2, AkConst::TEST_WALD_F}));

// The fixture without b = 1 declares a category without cases, which makes the design incomplete:
// the compare levels are the codes 0 and 2.
INSTANTIATE_TEST_SUITE_P(IncompleteDesign, GZLMarginalsPairwiseRef,
                         ::testing::Values(PairwiseCase{3, AkConst::TEST_CHI_SQUARE}));

// One fit, the requests of one case, ready for the getters.
struct Marginals {
    explicit Marginals(int refCase, AkCommon_820::AkQueryCancel* query = nullptr)
        : Marginals(Requests(refCase), Fixture(refCase), query) {}
    Marginals(const std::vector<AkEmmeansSpec>& specs, const char* fixture, AkCommon_820::AkQueryCancel* query = nullptr)
        : fit(gzlemm::PoissonSettings(specs), fixture), cancel(query), m(fit.settings, *fit.algorithm, cancel) {
        EXPECT_FALSE(fit.status.IsError());
        EXPECT_TRUE(m.ComputeEmmeans().IsOK());
        EXPECT_TRUE(m.SetEmmeansTesting(fit.Covariance(), kDF).IsOK());
    }
    gzlemm::Fit fit;
    GZLCancelInfo cancel;
    GZLMarginals m;
};

struct Pair {
    AkStatus status;
    GZLMarginals::TableFactors factors;
    std::vector<int> first;
    AkEmmeansStats stats;
};

Pair Get(GZLMarginals& m, int s, int t, int j) {
    Pair p;
    p.status = m.GetPairwiseEmmeansTests(s, t, j, p.factors, p.first, p.stats);
    return p;
}

void ExpectSamePair(const Pair& a, const Pair& b) {
    EXPECT_EQ(a.status.GetErrorCode(), b.status.GetErrorCode());
    EXPECT_EQ(a.factors, b.factors);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.stats.categories, b.stats.categories);
    EXPECT_EQ(a.stats.mean, b.stats.mean);
    EXPECT_EQ(a.stats.standardError, b.stats.standardError);
    EXPECT_EQ(a.stats.significance, b.stats.significance);
    EXPECT_EQ(a.stats.lower, b.stats.lower);
    EXPECT_EQ(a.stats.upper, b.stats.upper);
}

// Request 7 is b within a on the linear predictor with sequential Bonferroni: a pair's values
// depend on every pair of its test.
constexpr int kSeqBonferroni = 7;

TEST(GZLMarginalsPairwise, FirstCallForATestFillsTheCacheWhateverThePair) {
    Marginals fresh(0);
    Marginals ordered(0);
    AkStatus status;
    ASSERT_EQ(fresh.m.GetNEmmeansTests(kSeqBonferroni, status), 2);
    ASSERT_EQ(ordered.m.GetNEmmeansTests(kSeqBonferroni, status), 2);
    std::vector<Pair> want;
    for (int j = 0; j < 6; ++j)
        want.push_back(Get(ordered.m, kSeqBonferroni, 1, j));
    // Test 0 first, then test 1 starting at pair 3: test 1's values, not test 0's.
    Get(fresh.m, kSeqBonferroni, 0, 0);
    ExpectSamePair(Get(fresh.m, kSeqBonferroni, 1, 3), want[3]);
    for (int j : {5, 0, 4})
        ExpectSamePair(Get(fresh.m, kSeqBonferroni, 1, j), want[static_cast<std::size_t>(j)]);
    EXPECT_EQ(want[3].factors, (GZLMarginals::TableFactors{{kA, 1}}));
}

TEST(GZLMarginalsPairwise, CacheIsKeptApartByRequest) {
    Marginals fresh(0);
    Marginals direct(0);
    AkStatus status;
    // Request 2 (sequential Bonferroni on the response) and 7 (on the linear predictor) have the
    // same tests and pairs but different values; asking for a pair of 7 selects it.
    ASSERT_EQ(direct.m.GetNEmmeansTests(kSeqBonferroni, status), 2);
    const Pair want = Get(direct.m, kSeqBonferroni, 0, 2);
    ASSERT_EQ(fresh.m.GetNEmmeansTests(2, status), 2);
    const Pair response = Get(fresh.m, 2, 0, 2);
    ExpectSamePair(Get(fresh.m, kSeqBonferroni, 0, 2), want);
    EXPECT_NE(response.stats.mean, want.stats.mean);
}

TEST(GZLMarginalsPairwise, PairIndexOutOfRangeIsAnErrorAndLeavesTheOutputs) {
    Marginals x(0);
    AkStatus status;
    ASSERT_EQ(x.m.GetNEmmeansTests(0, status), 2);
    ASSERT_EQ(x.m.GetNPairwiseEmmeansTests(0, 0), 6);
    for (int j : {-1, 6, 100}) {
        Pair p;
        p.factors = {{9, 9}};
        p.first = {7};
        p.stats.mean = 42.0;
        p.stats.categories = {5};
        p.status = x.m.GetPairwiseEmmeansTests(0, 0, j, p.factors, p.first, p.stats);
        EXPECT_TRUE(p.status.IsError()) << j;
        EXPECT_EQ(p.status.GetErrorCode(), kInternalError) << j;
        EXPECT_EQ(p.factors, (GZLMarginals::TableFactors{{9, 9}}));
        EXPECT_EQ(p.first, std::vector<int>{7});
        EXPECT_EQ(p.stats.mean, 42.0);
        EXPECT_EQ(p.stats.categories, std::vector<int>{5});
    }
    // The object is not spoiled.
    EXPECT_TRUE(Get(x.m, 0, 0, 5).status.IsOK());
}

TEST(GZLMarginalsPairwise, WithoutComparableCellsTheAnswerIsWarning330) {
    AkEmmeansSpec noCompare;
    noCompare.AddFactor(kA);
    noCompare.AddFactor(kB);
    Marginals x({noCompare}, "gzlemm_fixture_r.txt");
    GZLMarginals& m = x.m;
    AkStatus status;
    EXPECT_EQ(m.GetNEmmeansTests(0, status), 0);
    EXPECT_EQ(m.GetNPairwiseEmmeansTests(0, 0), -1);
    const Pair p = Get(m, 0, 0, 0);
    EXPECT_TRUE(p.status.IsWarning());
    EXPECT_EQ(p.status.GetErrorCode(), ReVero_820::AkLsqStatus::kSingleRowTest);
    std::vector<std::vector<int>> combinations = {{1}};
    EXPECT_TRUE(m.GetPWCombinations(0, combinations));
    EXPECT_TRUE(combinations.empty());
}

TEST(GZLMarginalsPairwise, RequestIndexOutsideTheRequests) {
    Marginals x(0);
    GZLMarginals::TableFactors factors;
    AkTestStats overall;
    const AkStatus status = x.m.GetPairwiseOverallTest(10, 0, factors, overall);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), kInvalidEmmeansIndex);
    EXPECT_EQ(status.GetDiscreteDatum(0), 10);
    EXPECT_EQ(status.GetDiscreteDatum(1), 9);
    std::vector<std::vector<int>> combinations;
    EXPECT_FALSE(x.m.GetPWCombinations(-1, combinations));
}

TEST(GZLMarginalsPairwise, CombinationsAreCategoryCodesLastFactorFastest) {
    Marginals one(0);
    std::vector<std::vector<int>> combinations;
    ASSERT_TRUE(one.m.GetPWCombinations(0, combinations));
    EXPECT_EQ(combinations, (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    Marginals two(2);
    ASSERT_TRUE(two.m.GetPWCombinations(0, combinations));
    EXPECT_EQ(combinations, (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
}

TEST(GZLMarginalsPairwise, CancelWhileFillingTheCacheIsErrorOne) {
    // Building the L matrix of a x b polls six times; the fill stops at its third pair.
    gzlemm::CancelAfter query(8);
    Marginals x(0, &query);
    AkStatus status;
    ASSERT_EQ(x.m.GetNEmmeansTests(0, status), 2);
    const Pair p = Get(x.m, 0, 0, 0);
    EXPECT_TRUE(p.status.IsError());
    EXPECT_EQ(p.status.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    EXPECT_EQ(x.m.GetStatus().GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
}

// A request on a x b comparing b and a, in that order.
AkEmmeansSpec CompareBThenA() {
    AkEmmeansSpec spec;
    spec.AddFactor(kA);
    spec.AddFactor(kB);
    spec.AddCompareFactor(kB);
    spec.AddCompareFactor(kA);
    spec.SetContrastType(AkConst::CONTRAST_PAIRWISE);
    spec.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    return spec;
}

// Compare factors listed b before a: the cells of the test run over b slowest, the compare levels
// come in the compare list's order, the cell categories in the request's.
TEST(GZLMarginalsPairwise, CompareListOrderGivesTheCellOrder) {
    Marginals x({CompareBThenA()}, "gzlemm_fixture_r.txt");
    GZLMarginals& m = x.m;
    std::vector<std::vector<int>> combinations;
    ASSERT_TRUE(m.GetPWCombinations(0, combinations));
    const std::vector<std::vector<int>> want = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    EXPECT_EQ(combinations, want);
    AkStatus status;
    ASSERT_EQ(m.GetNEmmeansTests(0, status), 1);
    const ReVero_820::AkEmmeansSpec* used = nullptr;
    const ReVero_820::AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> means;
    ASSERT_TRUE(m.GetEmmeansStats(0, used, l, means).IsOK());
    ASSERT_EQ(means.size(), 6u);
    EXPECT_EQ(means[1].categories, (std::vector<int>{1, 0}));
    // Pair 1 compares cell (b 0, a 0) with cell (b 1, a 0).
    const Pair p = Get(m, 0, 0, 1);
    ASSERT_TRUE(p.status.IsOK());
    EXPECT_EQ(p.first, (std::vector<int>{0, 0}));
    EXPECT_EQ(p.stats.categories, (std::vector<int>{1, 0}));
    EXPECT_NEAR(p.stats.mean, means[0].mean - means[2].mean, 1e-12);
}

// The cell categories of incomplete-design rows from their keys (other factors first, then the
// compare levels in the compare list's order), on a multi-compare object over a fitted owner.
TEST(GZLMarginalsPairwise, IncompleteRowCategoriesComeFromTheKey) {
    Marginals x({CompareBThenA()}, "gzlemm_fixture_r.txt");
    GZLMarginals& m = x.m;
    GZLM_NAMESPACE_800::GZLMultiCompareMarginals multi(m);
    std::vector<int> factors;
    ASSERT_TRUE(multi.GetEmmeansFactorIndices(0, factors, true));
    EXPECT_EQ(factors, (std::vector<int>{1, 0}));
    EXPECT_EQ(multi.GetEMTestFactors(), (std::vector<int>{1, 0}));
    GZLM_NAMESPACE_800::GZLKey<int> first(2);
    first[0] = 2;
    first[1] = 1;
    GZLM_NAMESPACE_800::GZLKey<int> second(2);
    second[0] = 0;
    second[1] = 1;
    GZLMarginals::CellNode nodes[2];
    nodes[0].pair.key = &first;
    nodes[1].pair.key = &second;
    const GZLMarginals::CellList list = {&nodes[0], &nodes[1]};
    multi.ProcessIncompleteTestFactors(0, 2, first, list);
    multi.ProcessIncompleteTestFactors(1, 2, second, list);
    ASSERT_EQ(m.GetCellCategories().size(), 2u);
    EXPECT_EQ(m.GetCellCategories()[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(m.GetCellCategories()[1], (std::vector<int>{1, 0}));
}

// ---- the step-down adjustment shared with the linear-model library

// Six ordered pairs of three cells, with the given p of the upper pairs (0, 1), (0, 2), (1, 2)
// copied to their mirrors; difference 1 and standard error 0.5 everywhere.
std::vector<AkEmmeansStats> ThreeCells(double p01, double p02, double p12) {
    std::vector<AkEmmeansStats> stats(6);
    const double p[] = {p01, p02, p01, p12, p02, p12};
    for (std::size_t j = 0; j < 6; ++j) {
        stats[j].mean = j == 0 || j == 1 || j == 3 ? 1.0 : -1.0;
        stats[j].standardError = 0.5;
        stats[j].significance = p[j];
        stats[j].df = 40.0;
    }
    return stats;
}

// The step-down adjustment with the critical value 2, recording the levels asked for.
std::vector<double> StepDown(std::vector<AkEmmeansStats>& stats, AkConst::AkPAdjustMethod method,
                             AkConst::AkTestType type) {
    std::vector<double> levels;
    ReVero_820::AkPairwiseStepDown(stats, 3, 3, method, type, 0.95, [&levels](double level, double) {
        levels.push_back(level);
        return 2.0;
    });
    return levels;
}

TEST(GZLMarginalsStepDown, SequentialBonferroniRaisesToThePreviousValue) {
    std::vector<AkEmmeansStats> stats = ThreeCells(0.01, 0.04, 0.03);
    const std::vector<double> levels = StepDown(stats, AkConst::PADJ_SEQ_BONFERRONI, AkConst::TEST_CHI_SQUARE);
    // Sorted 0.01, 0.03, 0.04: 3 x 0.01, 2 x 0.03, and 1 x 0.04 raised to 0.06.
    const double want[] = {0.03, 0.06, 0.03, 0.06, 0.06, 0.06};
    for (std::size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(stats[j].significance, want[j], 1e-15) << j;
    // Levels: 1 - 0.05/6, 1 - 0.05/4, and for the raised one 1 - 0.05 x 0.04 / (2 x 0.06).
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0], 1.0 - 0.05 / 6.0, 1e-15);
    EXPECT_NEAR(levels[1], 1.0 - 0.05 / 4.0, 1e-15);
    EXPECT_NEAR(levels[2], 1.0 - 0.05 * 0.04 / 0.12, 1e-15);
    // Bounds from the critical value; mirrors negated and swapped.
    EXPECT_EQ(stats[0].lower, 0.0);
    EXPECT_EQ(stats[0].upper, 2.0);
    EXPECT_EQ(stats[2].lower, -2.0);
    EXPECT_EQ(stats[2].upper, 0.0);
}

TEST(GZLMarginalsStepDown, TiesKeepPairOrderAndMissingTakesNoPart) {
    std::vector<AkEmmeansStats> stats = ThreeCells(0.02, 0.02, AkMV::Missing());
    const std::vector<double> levels = StepDown(stats, AkConst::PADJ_SEQ_BONFERRONI, AkConst::TEST_CHI_SQUARE);
    // Pair (0, 1) first with multiplier 3, then (0, 2) with 2, raised to 0.06.
    EXPECT_NEAR(stats[0].significance, 0.06, 1e-15);
    EXPECT_NEAR(stats[1].significance, 0.06, 1e-15);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 1.0 - 0.05 / 6.0, 1e-15);
    EXPECT_NEAR(levels[1], 1.0 - 0.05 * 0.02 / 0.12, 1e-15);
    // The pair without a significance keeps its own bounds (none here).
    EXPECT_TRUE(AkMV::IsMissing(stats[3].significance));
    EXPECT_TRUE(AkMV::IsMissing(stats[3].lower));
}

TEST(GZLMarginalsStepDown, SequentialSidakCapsAtOneAndRecomputesTheLevelByTestType) {
    const double conf = 0.95;
    for (AkConst::AkTestType type : {AkConst::TEST_WALD_F, AkConst::TEST_CHI_SQUARE, AkConst::TEST_T}) {
        std::vector<AkEmmeansStats> stats = ThreeCells(0.01, 0.9, 0.6);
        const std::vector<double> levels = StepDown(stats, AkConst::PADJ_SEQ_SIDAK, type);
        const double a0 = 1.0 - std::pow(0.99, 3.0);
        const double a1 = 1.0 - std::pow(0.4, 2.0);
        EXPECT_NEAR(stats[0].significance, a0, 1e-15);
        EXPECT_NEAR(stats[3].significance, a1, 1e-15);
        // Sorted 0.01, 0.6, 0.9: the last, with multiplier 1, stays above 0.84 and is kept.
        EXPECT_NEAR(stats[1].significance, 0.9, 1e-15);
        ASSERT_EQ(levels.size(), 3u);
        EXPECT_NEAR(levels[0], 0.5 + 0.5 * std::pow(conf, 1.0 / 3.0), 1e-15);
        EXPECT_NEAR(levels[1], 0.5 + 0.5 * std::pow(conf, 0.5), 1e-15);
    }
    // Raised values: p 0.01, 0.011 -> 1 - 0.99^3 and, raised over 1 - 0.989^2, the same, with
    // e = ln(1 - p) / ln(1 - adj) setting the level by test type.
    for (AkConst::AkTestType type : {AkConst::TEST_WALD_F, AkConst::TEST_CHI_SQUARE, AkConst::TEST_T}) {
        std::vector<AkEmmeansStats> stats = ThreeCells(0.01, 0.011, 0.5);
        const std::vector<double> levels = StepDown(stats, AkConst::PADJ_SEQ_SIDAK, type);
        const double prev = 1.0 - std::pow(0.99, 3.0);
        ASSERT_GT(prev, 1.0 - std::pow(0.989, 2.0));
        EXPECT_NEAR(stats[1].significance, prev, 1e-15);
        const double e = std::log(1.0 - 0.011) / std::log(1.0 - prev);
        const double want = type == AkConst::TEST_WALD_F      ? 0.5 + 0.5 * std::pow(conf, e)
                            : type == AkConst::TEST_CHI_SQUARE ? 1.0 - 0.5 * e * (1.0 - conf)
                                                               : 0.5 + 0.5 * std::pow(conf, 0.5);
        ASSERT_EQ(levels.size(), 3u);
        EXPECT_NEAR(levels[1], want, 1e-14) << type;
    }
    // Adjusted values never exceed 1.
    std::vector<AkEmmeansStats> stats = ThreeCells(0.7, 0.8, 0.9);
    StepDown(stats, AkConst::PADJ_SEQ_BONFERRONI, AkConst::TEST_CHI_SQUARE);
    for (const AkEmmeansStats& s : stats)
        EXPECT_EQ(s.significance, 1.0);
}

}  // namespace gzl_marginals_pairwise_test

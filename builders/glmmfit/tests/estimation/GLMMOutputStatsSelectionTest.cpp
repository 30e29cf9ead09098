// The selection of the most significant factor effects whose marginal means the output
// statistics prepare: three-way effects first, then two-way, then main effects, each by
// ascending Type III significance, at most N; effects with a covariate or more than three
// factors, missing significances and significances not below 1 - the confidence level are
// never selected.

#include "../design/DesignFixture.h"

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace glmm_output_stats_selection_test {

using AkCommon_820::AkMV;
using AkGLMM_800::GLMMOutputStats;
using ReVero_820::AkModelEffect;
using ReVero_820::AkModelTestStats;
using Selected = std::vector<std::pair<int, int>>;

// Factor variables 10 .. 13, covariate 20.
const std::vector<int> kVars = {10, 11, 12, 13, 20};
constexpr int kFactorSlots = 4;
constexpr double kConfidence = 0.95;

AkModelEffect Factors(int ways) {
    std::vector<int> factors;
    for (int k = 0; k < ways; ++k) factors.push_back(10 + k);
    return glmmdesigntest::Effect(kVars, kFactorSlots, factors);
}

AkModelEffect FactorByCovariate() { return glmmdesigntest::Effect(kVars, kFactorSlots, {10}, {20}); }

// One effect with its Type III significance.
struct Term {
    AkModelEffect effect;
    double sig;
};

struct Model {
    std::vector<AkModelEffect> effects;
    AkModelTestStats tests;
};

// The tests in model order, after an intercept test of significance 0 when interceptUsed.
void MakeModel(Model& m, const std::vector<Term>& terms, bool interceptUsed) {
    ReVero_820::AkTestStats t;
    if (interceptUsed) {
        t.SetSig(0.0);
        m.tests.AddTestStats(t);
    }
    for (const Term& term : terms) {
        m.effects.push_back(term.effect);
        t.SetSig(term.sig);
        m.tests.AddTestStats(t);
    }
}

Selected Select(const std::vector<Term>& terms, int n, bool interceptUsed = true) {
    Model m;
    MakeModel(m, terms, interceptUsed);
    Selected out = {{99, 99}};
    const AkCommon_820::AkStatus status =
        GLMMOutputStats::SelectTopNSignificantEffects(&m.tests, m.effects, interceptUsed, kConfidence, out, n);
    EXPECT_TRUE(status.IsOK());
    return out;
}

TEST(GLMMOutputStatsSelection, ThreeWayThenTwoWayThenMainEffectsUpToTen) {
    // Model order mixes the kinds; significances make each kind's order differ from model order.
    const std::vector<Term> terms = {
        {Factors(1), 0.040}, {Factors(2), 0.030}, {Factors(3), 0.020}, {Factors(1), 0.001},  // 0 .. 3
        {Factors(2), 0.010}, {Factors(3), 0.0001}, {Factors(1), 0.020}, {Factors(2), 0.002}, // 4 .. 7
        {Factors(3), 0.030}, {Factors(1), 0.030}, {Factors(2), 0.040}, {Factors(3), 0.004}, // 8 .. 11
        {Factors(1), 0.010}, {Factors(2), 0.001}};                                           // 12, 13
    const Selected expected = {{5, 3},  {11, 3}, {2, 3}, {8, 3},  // three-way by significance
                               {13, 2}, {7, 2},  {4, 2}, {1, 2}, {10, 2},
                               {3, 1}};                           // the most significant main effect
    EXPECT_EQ(Select(terms, 10), expected);
}

TEST(GLMMOutputStatsSelection, TwelveThreeWayInteractionsKeepTheTenSmallest) {
    std::vector<Term> terms;
    for (int k = 0; k < 12; ++k) terms.push_back({Factors(3), 0.001 * (12 - k)});  // 0.012 ... 0.001
    Selected expected;
    for (int e = 11; e >= 2; --e) expected.emplace_back(e, 3);
    EXPECT_EQ(Select(terms, 10), expected);
}

TEST(GLMMOutputStatsSelection, EffectsThatAreNeverSelected) {
    const double alpha = 1.0 - kConfidence;
    struct Case {
        std::string what;
        Term term;
    };
    const std::vector<Case> cases = {
        {"significance equal to 1 - confidence", {Factors(1), alpha}},
        {"significance above 1 - confidence", {Factors(2), 0.2}},
        {"missing significance", {Factors(1), AkMV::Missing()}},
        {"not a number", {Factors(1), std::numeric_limits<double>::quiet_NaN()}},
        {"factor by covariate", {FactorByCovariate(), 1e-9}},
        {"four-way interaction", {Factors(4), 1e-9}},
        {"covariate only", {glmmdesigntest::Effect(kVars, kFactorSlots, {}, {20}), 1e-9}},
    };
    for (const Case& c : cases) {
        // A selectable main effect after the case shows the test positions are kept.
        const Selected out = Select({c.term, {Factors(1), 0.01}}, 10);
        EXPECT_EQ(out, Selected({{1, 1}})) << c.what;
    }
}

TEST(GLMMOutputStatsSelection, TestsLineUpWithEffectsWithAndWithoutIntercept) {
    const std::vector<Term> terms = {{Factors(1), 0.3}, {Factors(2), 0.01}};
    EXPECT_EQ(Select(terms, 10, true), Selected({{1, 2}}));
    EXPECT_EQ(Select(terms, 10, false), Selected({{1, 2}}));
}

TEST(GLMMOutputStatsSelection, SizeIsTheSmallerOfNAndTheListedEffects) {
    const std::vector<Term> terms = {{Factors(1), 0.01}, {Factors(1), 0.02}, {Factors(2), 0.03}};
    EXPECT_EQ(Select(terms, 2), Selected({{2, 2}, {0, 1}}));
    EXPECT_EQ(Select(terms, 0), Selected());
    EXPECT_EQ(Select({{Factors(1), 0.5}}, 10), Selected());
}

TEST(GLMMOutputStatsSelection, WithoutTestsTheOutputIsLeftAlone) {
    const std::vector<AkModelEffect> effects = {Factors(1)};
    Selected out = {{7, 1}};
    EXPECT_TRUE(GLMMOutputStats::SelectTopNSignificantEffects(nullptr, effects, true, kConfidence, out, 10).IsOK());
    EXPECT_EQ(out, Selected({{7, 1}}));
    const AkModelTestStats none;
    EXPECT_TRUE(GLMMOutputStats::SelectTopNSignificantEffects(&none, effects, true, kConfidence, out, 10).IsOK());
    EXPECT_EQ(out, Selected({{7, 1}}));
}

TEST(GLMMOutputStatsSelection, AddCurrentWaysStopsAtTheLimit) {
    const std::vector<std::pair<int, double>> list = {{4, 0.01}, {6, 0.02}, {9, 0.03}};
    Selected out(3, {-1, 0});
    int position = 1;
    GLMMOutputStats::AddCurrentWaysSignificantEffects(list, out, position, 3, 2);
    EXPECT_EQ(out, Selected({{-1, 0}, {4, 2}, {6, 2}}));
    EXPECT_EQ(position, 3);
    GLMMOutputStats::AddCurrentWaysSignificantEffects(list, out, position, 3, 1);
    EXPECT_EQ(out, Selected({{-1, 0}, {4, 2}, {6, 2}}));
    EXPECT_EQ(position, 3);
}

TEST(GLMMOutputStatsSelection, CompareAscOrdersBySignificance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        bool less;
    };
    const Case cases[] = {{0.01, 0.02, true}, {0.02, 0.01, false}, {0.01, 0.01, false},
                          {nan, 0.01, false}, {0.01, nan, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AkGLMM_800::GLMM::compareAsc({1, c.a}, {2, c.b}), c.less) << c.a << " < " << c.b;
}

}  // namespace glmm_output_stats_selection_test

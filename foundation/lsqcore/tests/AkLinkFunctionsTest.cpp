/*
 * Checks link functions through their common interface of value, inverse and two derivatives,
 * where each call returns a number and reports a status code through an optional pointer.
 * Reference files cover ordinary arguments, for which the code must be 0, while a hand-written
 * table covers domain limits, overflow guards and missing input. Other tests compare links with
 * one another, with their own inverses and before and after a parameter change. Links are created
 * by type number and parameter for each case, so a changed parameter cannot leak into another
 * test.
 */
#include "lsqcore/AkLinkFunctions.h"

#include "statbase/core/AkMV.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_link_functions_test {

using AkCommon_820::AkMV;

// Takes a plain int so that numbers outside the enumeration, such as 15 and -1, can be passed to
// the factory as well. The result may be null, and the caller has to check it before use.
std::unique_ptr<IAkLinkFunc> Make(int type, double param = 0.0) {
    return std::unique_ptr<IAkLinkFunc>(CreateLinkFunction(static_cast<AkConst::LinkType>(type), param));
}

struct GoldenCase {
    int type;
    double param;
    std::string op;
    double x;
    double expected;
};

// Fields are read in the order type, param, op, x, expected. A line on which any of them fails to
// parse is dropped silently, so the caller has to check how many cases came back.
std::vector<GoldenCase> ReadGolden(const std::string& name) {
    std::vector<GoldenCase> cases;
    lsqtest::ForEachCsvLine(name, [&cases](std::istringstream& s) {
        GoldenCase g;
        s >> g.type >> g.param >> g.op >> g.x >> g.expected;
        if (s) cases.push_back(g);
    });
    return cases;
}

// Relative 1e-12; expected values at (or within rounding of) zero, where the formulas cancel
// terms of order 10, are compared with an absolute 1e-14.
void CheckGolden(const std::string& file, std::size_t minCases) {
    const std::vector<GoldenCase> cases = ReadGolden(file);
    // Without a minimum count, a file that is absent or unreadable would yield no cases and the
    // loop would pass without testing anything.
    ASSERT_GE(cases.size(), minCases) << file;
    for (const GoldenCase& g : cases) {
        std::unique_ptr<IAkLinkFunc> link = Make(g.type, g.param);
        ASSERT_NE(link, nullptr);
        // No successful call reports -1, so a link that leaves the code unwritten fails the check
        // for 0.
        int code = -1;
        double got;
        // Any op other than value, inverse or d1 is taken as the second derivative, so a new kind
        // of row in the reference file needs its own branch here.
        if (g.op == "value")
            got = link->Compute(g.x, &code);
        else if (g.op == "inverse")
            got = link->GetInverseValue(g.x, &code);
        else if (g.op == "d1")
            got = link->Get1stDerivativeValue(g.x, &code);
        else
            got = link->Get2ndDerivativeValue(g.x, &code);
        // The two bounds meet at an expected value of 0.01. For 2.0 the tolerance is 2e-12; for
        // 0.001 the relative bound would be 1e-15, so the absolute 1e-14 applies.
        const double tol = std::max(1e-12 * std::fabs(g.expected), 1e-14);
        EXPECT_EQ(code, 0) << file << ": type " << g.type << " param " << g.param << " " << g.op << " at " << g.x;
        EXPECT_NEAR(got, g.expected, tol)
            << file << ": type " << g.type << " param " << g.param << " " << g.op << " at " << g.x;
    }
}

TEST(AkLinkFunctionsTest, AgreesWithStatsmodelsLinks) { CheckGolden("links_statsmodels.csv", 400); }

TEST(AkLinkFunctionsTest, OddsPowerAndNegativeLogLogAgreeWithSymbolicDerivatives) {
    CheckGolden("links_deriv3.csv", 180);
}

// The numbers 0 to 14 are written out because the reference files and the tables below select
// links by them. Renumbering the enumeration would make those rows test a different link.
TEST(AkLinkFunctionsTest, FactoryMakesTheFifteenLinksAndNothingElse) {
    EXPECT_EQ(Make(15), nullptr);
    EXPECT_EQ(Make(-1), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCompLog2*>(Make(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkIdentity*>(Make(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkLog*>(Make(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkLogComp*>(Make(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkLogit*>(Make(4).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkNegBinomial*>(Make(5).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkNegLog2*>(Make(6).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkOddsPower*>(Make(7).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkPower*>(Make(8).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkProbit*>(Make(9).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCumCauchit*>(Make(10).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCumCompLog2*>(Make(11).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCumLogit*>(Make(12).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCumNegLog2*>(Make(13).get()), nullptr);
    EXPECT_NE(dynamic_cast<AkLinkCumProbit*>(Make(14).get()), nullptr);
    // The parameter getter is reached through the concrete class, and the static_cast relies on
    // the type checks above for the same numbers.
    auto nb = Make(5, 2.5);
    EXPECT_EQ(static_cast<AkLinkNegBinomial*>(nb.get())->GetParam(), 2.5);
    auto op = Make(7, -0.5);
    EXPECT_EQ(static_cast<AkLinkOddsPower*>(op.get())->GetParam(), -0.5);
    auto pw = Make(8, 3.0);
    EXPECT_EQ(static_cast<AkLinkPower*>(pw.get())->GetParam(), 3.0);
}

TEST(AkLinkFunctionsTest, OddsPowerWithAlphaZeroIsTheLogitExceptAboveTheOverflowBound) {
    auto odds = Make(7, 0.0);
    auto logit = Make(4);
    // Equality is exact here, so with alpha 0 the odds power link has to give the same bits as the
    // logit, not merely a close result.
    for (double mu : {0.01, 0.3, 0.5, 0.77, 0.99}) {
        EXPECT_EQ(odds->Compute(mu, nullptr), logit->Compute(mu, nullptr)) << mu;
        EXPECT_EQ(odds->Get1stDerivativeValue(mu, nullptr), logit->Get1stDerivativeValue(mu, nullptr)) << mu;
        EXPECT_EQ(odds->Get2ndDerivativeValue(mu, nullptr), logit->Get2ndDerivativeValue(mu, nullptr)) << mu;
    }
    int code = -1;
    // The exponential overflows a double only above about 709.78, so 709.5 would still be
    // computable; the guard already applies there. The odds power link reports missing with code
    // 1, while the logit returns its limit 1 with code 0.
    EXPECT_TRUE(AkMV::IsMissing(odds->GetInverseValue(709.5, &code)));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(logit->GetInverseValue(709.5, &code), 1.0);
    EXPECT_EQ(code, 0);
}

// Value and code are checked separately because neither follows from the other. Probit's first
// derivative at 1 expects 0.0 with code 1, and the identity inverse of a missing value expects
// missing with code 0.
struct Expect {
    const char* what;
    int type;
    double param;
    char op; // v value, i inverse, 1 first derivative, 2 second derivative
    double x;
    double value; // missing allowed
    int code;
};

// Any op other than v, i or 1 selects the second derivative, so a mistyped letter in the table is
// not reported as such.
double Eval(const IAkLinkFunc& link, char op, double x, int* code) {
    switch (op) {
    case 'v': return link.Compute(x, code);
    case 'i': return link.GetInverseValue(x, code);
    case '1': return link.Get1stDerivativeValue(x, code);
    default: return link.Get2ndDerivativeValue(x, code);
    }
}

// Serves both as an argument and as an expected result. Results are compared with it through
// IsMissing and not by equality.
const double kMiss = AkMV::Missing();

TEST(AkLinkFunctionsTest, GuardsDomainsAndCodes) {
    // Some expected values, worked out. The complementary log-log inverse at 7 needs exp(-exp(7));
    // exp(7) is about 1097, beyond 708, so the result is 1. For odds power with alpha 0.5 at -4
    // the base is 1 - 2 = -1, its square is 1 and the mean is 1 / (1 + 1); with alpha 2 at -1 the
    // base is again -1 but needs a square root, hence missing. The log link's second derivative at
    // 1e-200 squares the mean to 0 and cannot divide. The cumulative probit's first derivative at
    // 0.5, 0.3989, is the reciprocal of the plain probit's 2.5066.
    const Expect cases[] = {
        // Overflow guards of the inverses.
        {"logit above 709", 4, 0, 'i', 710.0, 1.0, 0},
        {"logit below -708", 4, 0, 'i', -709.0, 0.0, 0},
        {"logit at 709 is computed", 4, 0, 'i', 709.0, 1.0, 0},
        {"log above 709", 2, 0, 'i', 709.5, kMiss, 2},
        {"log far below", 2, 0, 'i', -1e300, 0.0, 0},
        {"log just below -708", 2, 0, 'i', -708.5, 0.0, 0},
        {"log at -708 is computed", 2, 0, 'i', -708.0, std::exp(-708.0), 0},
        {"log complement below -708", 3, 0, 'i', -708.5, 1.0, 0},
        {"log complement above 709", 3, 0, 'i', 709.5, kMiss, 2},
        {"log complement at 0.5", 3, 0, 'i', 0.5, 1.0 - std::exp(0.5), 0},
        {"cloglog exp above 708", 0, 0, 'i', 7.0, 1.0, 0},
        {"cloglog above 709", 0, 0, 'i', 800.0, 1.0, 0},
        {"cloglog below -708", 0, 0, 'i', -708.5, 0.0, 0},
        {"negative log-log exp above 708", 6, 0, 'i', -7.0, 0.0, 0},
        {"negative log-log above 708", 6, 0, 'i', 708.5, 1.0, 0},
        {"negative log-log below -709", 6, 0, 'i', -709.5, 0.0, 0},
        {"negative log-log between -709 and -708 is computed", 6, 0, 'i', -708.5, 0.0, 0},
        {"negative binomial at 0", 5, 1.0, 'i', 0.0, kMiss, 1},
        {"negative binomial above 0", 5, 1.0, 'i', 0.1, kMiss, 3},
        {"negative binomial above 709", 5, 1.0, 'i', 710.0, kMiss, 3},
        {"negative binomial below -708", 5, 1.0, 'i', -709.0, 0.0, 0},
        {"negative binomial at -1", 5, 2.0, 'i', -1.0, std::exp(-1.0) / (1.0 - std::exp(-1.0)) / 2.0, 0},
        {"odds power alpha 0 below -708.39", 7, 0.0, 'i', -708.5, 0.0, 0},
        {"odds power at -2 with alpha 1", 7, 1.0, 'i', -2.0, kMiss, 3},
        {"odds power even power of a negative base", 7, 0.5, 'i', -4.0, 1.0 / 2.0, 0},
        {"odds power power missing", 7, 2.0, 'i', -1.0, kMiss, 2},
        // Power link.
        {"power 3 inverse of -8", 8, 3.0, 'i', -8.0, -2.0, 0},
        {"power 2 inverse of -4", 8, 2.0, 'i', -4.0, kMiss, 2},
        {"power 2 inverse of 9", 8, 2.0, 'i', 9.0, 3.0, 0},
        {"power 0 inverse", 8, 0.0, 'i', 1.0, std::exp(1.0), 0},
        {"power 0 inverse above 709", 8, 0.0, 'i', 709.5, kMiss, 2},
        {"power 0 inverse below -708.39", 8, 0.0, 'i', -708.5, 0.0, 0},
        {"power 0 value at 0", 8, 0.0, 'v', 0.0, kMiss, 2},
        {"power 0.5 value at -1", 8, 0.5, 'v', -1.0, kMiss, 2},
        {"power 0 first derivative at -2", 8, 0.0, '1', -2.0, -0.5, 0},
        {"power 0 first derivative at 0", 8, 0.0, '1', 0.0, kMiss, 2},
        {"power 0 second derivative at 0", 8, 0.0, '2', 0.0, kMiss, 2},
        {"power 0 second derivative at 2", 8, 0.0, '2', 2.0, -0.25, 0},
        {"power 1 second derivative", 8, 1.0, '2', 3.0, 0.0, 0},
        {"power 1 second derivative at 0", 8, 1.0, '2', 0.0, kMiss, 2},
        {"power -1 first derivative at 0", 8, -1.0, '1', 0.0, kMiss, 2},
        // Domains of the plain links.
        {"logit value at 0", 4, 0, 'v', 0.0, kMiss, 1},
        {"logit value at 1", 4, 0, 'v', 1.0, kMiss, 1},
        {"logit first derivative at 1.5", 4, 0, '1', 1.5, kMiss, 1},
        {"cloglog value at 1", 0, 0, 'v', 1.0, kMiss, 1},
        {"cloglog second derivative at -0.1", 0, 0, '2', -0.1, kMiss, 1},
        {"log value at 0", 2, 0, 'v', 0.0, kMiss, 1},
        {"log second derivative underflowing mu", 2, 0, '2', 1e-200, kMiss, 2},
        {"log complement value at 1", 3, 0, 'v', 1.0, kMiss, 1},
        {"log complement first derivative at -1", 3, 0, '1', -1.0, -0.5, 0},
        {"negative binomial value at 0", 5, 1.0, 'v', 0.0, kMiss, 1},
        {"negative binomial value with negative ratio", 5, -0.5, 'v', 1.0, kMiss, 1},
        {"negative log-log value at 0", 6, 0, 'v', 0.0, kMiss, 1},
        {"odds power value at 1", 7, 0.5, 'v', 1.0, kMiss, 1},
        {"odds power derivative at 0", 7, 0.5, '1', 0.0, kMiss, 1},
        {"identity keeps anything", 1, 0, 'v', -5.0, -5.0, 0},
        {"identity first derivative", 1, 0, '1', 1e300, 1.0, 0},
        {"identity second derivative", 1, 0, '2', -3.0, 0.0, 0},
        // Probit.
        {"probit first derivative at 0.5", 9, 0, '1', 0.5, 2.5066282746310002, 0},
        {"probit first derivative at 1", 9, 0, '1', 1.0, 0.0, 1},
        {"probit first derivative at 0", 9, 0, '1', 0.0, 0.0, 1},
        {"probit first derivative at 1.5", 9, 0, '1', 1.5, kMiss, 1},
        {"probit second derivative at 0.5", 9, 0, '2', 0.5, 0.0, 0},
        {"probit second derivative at 0", 9, 0, '2', 0.0, 0.0, 1},
        {"probit second derivative at -1", 9, 0, '2', -1.0, kMiss, 1},
        {"probit value at 1", 9, 0, 'v', 1.0, kMiss, 1},
        // Cumulative links at and beyond the boundary.
        {"cauchit d1 at 0", 10, 0, '1', 0.0, 0.0, 1},
        {"cauchit d2 at 1", 10, 0, '2', 1.0, 0.0, 1},
        {"cauchit d1 at 2", 10, 0, '1', 2.0, kMiss, 1},
        {"cauchit value at 0", 10, 0, 'v', 0.0, kMiss, 1},
        {"cum cloglog d1 at 1", 11, 0, '1', 1.0, 0.0, 1},
        {"cum cloglog d2 at 0", 11, 0, '2', 0.0, 0.0, 1},
        {"cum logit d1 at 0", 12, 0, '1', 0.0, 0.0, 1},
        {"cum logit d2 at 1", 12, 0, '2', 1.0, 0.0, 1},
        {"cum logit d2 at -0.5", 12, 0, '2', -0.5, kMiss, 1},
        {"cum negative log-log d1 at 1", 13, 0, '1', 1.0, 0.0, 1},
        {"cum negative log-log d2 at 0", 13, 0, '2', 0.0, 0.0, 1},
        {"cum negative log-log d2 at 1", 13, 0, '2', 1.0, 0.0, 1},
        {"cum probit d1 at 0", 14, 0, '1', 0.0, 0.0, 1},
        {"cum probit d2 at 1", 14, 0, '2', 1.0, 0.0, 1},
        {"cum probit d1 at 1.2", 14, 0, '1', 1.2, kMiss, 1},
        {"cum probit d1 at 0.5", 14, 0, '1', 0.5, 0.3989422804014327, 0},
        {"cum probit d2 at 0.5", 14, 0, '2', 0.5, 0.0, 0},
        {"cum logit inverse is the logit's", 12, 0, 'i', 710.0, 1.0, 0},
        // A missing eta is no argument, whatever the link's value at minus infinity.
        {"cloglog inverse of missing", 0, 0, 'i', kMiss, kMiss, 1},
        {"log inverse of missing", 2, 0, 'i', kMiss, kMiss, 1},
        {"log complement inverse of missing", 3, 0, 'i', kMiss, kMiss, 1},
        {"logit inverse of missing", 4, 0, 'i', kMiss, kMiss, 1},
        {"negative binomial inverse of missing", 5, 1.0, 'i', kMiss, kMiss, 1},
        {"negative log-log inverse of missing", 6, 0, 'i', kMiss, kMiss, 1},
        {"odds power 0 inverse of missing", 7, 0.0, 'i', kMiss, kMiss, 1},
        {"odds power 1 inverse of missing", 7, 1.0, 'i', kMiss, kMiss, 1},
        {"power 0 inverse of missing", 8, 0.0, 'i', kMiss, kMiss, 1},
        {"power 3 inverse of missing", 8, 3.0, 'i', kMiss, kMiss, 1},
        {"probit inverse of missing", 9, 0, 'i', kMiss, kMiss, 1},
        {"cauchit inverse of missing", 10, 0, 'i', kMiss, kMiss, 1},
        {"cum logit inverse of missing", 12, 0, 'i', kMiss, kMiss, 1},
        {"identity inverse of missing", 1, 0, 'i', kMiss, kMiss, 0},
        // The missing value as a mean is an ordinary argument outside every domain.
        {"logit value of missing", 4, 0, 'v', kMiss, kMiss, 1},
        {"log first derivative of missing", 2, 0, '1', kMiss, kMiss, 1},
    };
    // Each row gets a new link and is evaluated twice, first with a code pointer and then with
    // null. The row's text is attached to every check, since a failure would otherwise not show
    // which row it came from.
    for (const Expect& e : cases) {
        auto link = Make(e.type, e.param);
        ASSERT_NE(link, nullptr) << e.what;
        // The table expects codes 0 to 3, so a start value of -7 exposes a path that returns
        // without setting the code.
        int code = -7;
        const double got = Eval(*link, e.op, e.x, &code);
        EXPECT_EQ(code, e.code) << e.what;
        // A missing result has no meaningful distance to an expected number, so it is tested
        // separately. The tolerance for the others is absolute up to magnitude 1 and relative
        // above it.
        if (AkMV::IsMissing(e.value))
            EXPECT_TRUE(AkMV::IsMissing(got)) << e.what << ": " << got;
        else
            EXPECT_NEAR(got, e.value, 1e-15 * std::max(1.0, std::fabs(e.value))) << e.what;
        // A null code pointer gives the same value.
        const double again = Eval(*link, e.op, e.x, nullptr);
        // NaN does not compare equal to itself, so two NaN results are accepted explicitly as the
        // same value.
        EXPECT_TRUE(again == got || (std::isnan(again) && std::isnan(got))) << e.what;
    }
}

// SetParam can be called on every link through the interface, but the power and odds power links
// keep the parameter they were created with. Code that needs another exponent has to create a new
// link.
TEST(AkLinkFunctionsTest, SetParamChangesOnlyTheNegativeBinomialParameter) {
    auto power = Make(8, 3.0);
    power->SetParam(2.0);
    // Still the cube root (a square root of -8 would be missing).
    EXPECT_NEAR(power->GetInverseValue(-8.0, nullptr), -2.0, 1e-15);
    auto odds = Make(7, 0.5);
    const double before = odds->Compute(0.3, nullptr);
    odds->SetParam(2.0);
    // The same call with unchanged state must repeat its result exactly, so no tolerance is used.
    EXPECT_EQ(odds->Compute(0.3, nullptr), before);

    // The value is log(k mu / (1 + k mu)) for parameter k. With mu 0.8, k = 1 gives log(0.8 / 1.8)
    // and k = 2 gives log(1.6 / 2.6).
    auto nb = Make(5, 1.0);
    const double mu = 0.8;
    EXPECT_NEAR(nb->Compute(mu, nullptr), std::log(0.8 / 1.8), 1e-15);
    nb->SetParam(2.0);
    EXPECT_NEAR(nb->Compute(mu, nullptr), std::log(1.6 / 2.6), 1e-15);
    // Derivative and inverse must use the new parameter too. The inverse of log(1.6 / 2.6) is the
    // ratio 0.6154 / 0.3846 = 1.6, divided by the parameter 2, which returns 0.8; with the old
    // parameter it would be 1.6.
    EXPECT_NEAR(nb->Get1stDerivativeValue(mu, nullptr), 1.0 / (2.6 * 0.8), 1e-15);
    EXPECT_NEAR(nb->GetInverseValue(std::log(1.6 / 2.6), nullptr), mu, 1e-14);
}

// Derivatives are left out on purpose: plain and cumulative links define them differently, as the
// two probit rows at 0.5 in the table above show. The cumulative Cauchit has no plain partner
// among the fifteen types and so is not in the list.
TEST(AkLinkFunctionsTest, CumulativeLinksShareValueAndInverseWithTheirPlainLinks) {
    const int pairs[][2] = {{0, 11}, {4, 12}, {6, 13}, {9, 14}};
    for (const auto& p : pairs) {
        auto plain = Make(p[0]);
        auto cum = Make(p[1]);
        for (double g : {0.05, 0.5, 0.9}) EXPECT_EQ(plain->Compute(g, nullptr), cum->Compute(g, nullptr));
        for (double e : {-3.0, 0.0, 1.7}) EXPECT_EQ(plain->GetInverseValue(e, nullptr), cum->GetInverseValue(e, nullptr));
    }
}

// Types 11 to 14 are not listed because the preceding test ties their value and inverse to types
// 0, 4, 6 and 9, which are.
TEST(AkLinkFunctionsTest, InversesUndoTheLinks) {
    // Relative 1e-13: one link and one inverse, each a few correctly rounded operations.
    const struct {
        // The means must lie inside each link's domain, or the code would not be 0. The log
        // complement takes -4 because 1 - mu is 5, and the power link with exponent 3 takes -2,
        // which maps to -8 and back through the cube root.
        int type;
        double param;
        std::vector<double> mus;
    } links[] = {{0, 0, {0.05, 0.5, 0.9}},        {2, 0, {0.1, 3.0, 50.0}},   {3, 0, {-4.0, 0.2, 0.9}},
                 {4, 0, {0.05, 0.5, 0.9}},        {5, 0.8, {0.1, 3.0, 50.0}}, {6, 0, {0.05, 0.5, 0.9}},
                 {7, 0.6, {0.05, 0.5, 0.9}},      {7, -1.4, {0.2, 0.5}},      {8, 3.0, {-2.0, 0.5, 4.0}},
                 {8, 0.0, {0.1, 3.0, 50.0}},      {9, 0, {0.05, 0.5, 0.9}},   {10, 0, {0.05, 0.5, 0.9}}};
    for (const auto& l : links) {
        auto link = Make(l.type, l.param);
        for (double mu : l.mus) {
            // Separate codes show which direction failed; with a shared one the inverse would
            // overwrite the link's result.
            int c1 = -1, c2 = -1;
            const double eta = link->Compute(mu, &c1);
            const double back = link->GetInverseValue(eta, &c2);
            EXPECT_EQ(c1, 0) << l.type << " " << mu;
            EXPECT_EQ(c2, 0) << l.type << " " << mu;
            // For a mean of 50 the allowed error is 5e-12. Below 1 it stays at 1e-13, so a mean of
            // 0.05 is held to an absolute bound.
            EXPECT_NEAR(back, mu, 1e-13 * std::max(1.0, std::fabs(mu))) << l.type << " " << mu;
        }
    }
}

}  // namespace ak_link_functions_test
} // namespace ReVero_820

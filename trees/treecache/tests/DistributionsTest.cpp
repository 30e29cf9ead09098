/*
 * Checks the chi-square, gamma, normal, beta, F and t routines against values computed in R, then
 * at their limits and with arguments they must refuse. Each golden row names a routine, which
 * Evaluate calls, and a kind, which selects the tolerance. Refusal usually shows as the
 * system-missing value, together with fault = 1 where the routine has that argument; GetPValue
 * answers 1 instead and betinv -1. The edge tests reuse one fault variable, so a check of it
 * concerns the latest call that received it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "treecache/ChiSquareTable.h"
#include "treecache/TreeDistributions.h"
#include "treecommon/SystemMissing.h"

namespace distributions_test {

using namespace statcom_800;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A row carries four arguments whatever the routine needs; Evaluate ignores the surplus ones.
struct GoldenRow {
    std::string fn;
    double a[4];
    double value;
    std::string kind;
};

std::vector<GoldenRow> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/tree_distributions_r.csv");
    std::vector<GoldenRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // With blanks for commas, >> can split the line. A field must not be empty, or the next
        // one would slide into its place.
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream s(line);
        // Keeps the point as decimal sign whatever the global locale is.
        s.imbue(std::locale::classic());
        GoldenRow r;
        s >> r.fn >> r.a[0] >> r.a[1] >> r.a[2] >> r.a[3] >> r.value >> r.kind;
        // A row that does not parse completely is dropped without a message; the minimum row count
        // in AgreeWithR catches a file that is largely unreadable.
        if (s) rows.push_back(r);
    }
    return rows;
}

// The tested routine for one golden row.
double Evaluate(const GoldenRow& r, long& fault) {
    const double* a = r.a;
    // Routines without a fault argument leave this 0, so the caller can check fault for every row.
    fault = 0;
    if (r.fn == "pchisq_upper") return ChiSquareTable::GetPValue(a[0], a[1]);
    if (r.fn == "pgamma_lower") return ChiSquareTable::gammad(a[0], a[1], true, fault);
    if (r.fn == "pgamma_upper") return ChiSquareTable::gammad(a[0], a[1], false, fault);
    if (r.fn == "lgamma") return ChiSquareTable::dnlgam(a[0]);
    if (r.fn == "pnorm") return ChiSquareTable::prbnrm(a[0]);
    if (r.fn == "qnorm") return probit(a[0]);
    if (r.fn == "erf") return ChiSquareTable::derf(a[0]);
    if (r.fn == "erfc") return ChiSquareTable::derfc(a[0]);
    if (r.fn == "pbeta") return cdfbet(a[0], a[1], a[2], fault);
    if (r.fn == "qbeta") return betinv(a[0], a[1], a[2]);
    if (r.fn == "pf_lower") return cdff(a[0], a[1], a[2], fault);
    if (r.fn == "pf_upper") return sigf(a[0], a[1], a[2]);
    if (r.fn == "pt_two_sided") return dsigt(a[0], a[1]);
    if (r.fn == "qt") return idft(a[0], a[1], fault);
    if (r.fn == "dnorm") return DDFNormal(a[0], a[1], a[2], a[3]);
    // ADD_FAILURE records the failure but does not leave the function, hence the return after it.
    ADD_FAILURE() << "unknown function " << r.fn;
    return 0;
}

// Every branch against R: 1e-12 relative where a tail is computed directly, 1e-12 absolute where
// it is taken as 1 - e, 1e-9 for the inverses (absolute below 1:
// the inverse beta stops once its squared step is below 1e-20), 1e-3 and inside [0, 1] for the normal
// approximations.
TEST(TreeDistributions, AgreeWithR) {
    const std::vector<GoldenRow> rows = ReadGolden();
    ASSERT_GT(rows.size(), 150u);
    for (const GoldenRow& r : rows) {
        long fault = -1;
        const double got = Evaluate(r, fault);
        SCOPED_TRACE(r.fn + "(" + std::to_string(r.a[0]) + ", " + std::to_string(r.a[1]) + ", " +
                     std::to_string(r.a[2]) + ")");
        EXPECT_EQ(fault, 0);
        const double d = std::fabs(got - r.value);
        if (r.kind == "rel") {
            // A golden value of 0 makes this tolerance 0 and so demands an exact match.
            EXPECT_LE(d, 1e-12 * std::fabs(r.value)) << got << " vs " << r.value;
        } else if (r.kind == "abs") {
            EXPECT_LE(d, 1e-12) << got << " vs " << r.value;
        } else if (r.kind == "inv") {
            // A quantile of 0.01 is allowed 1e-9, one of 50 is allowed 5e-8.
            EXPECT_LE(d, 1e-9 * std::max(std::fabs(r.value), 1.0)) << got << " vs " << r.value;
        } else {
            // Any kind not named above ends here, so a misspelt kind would be held only to this
            // loose limit.
            EXPECT_LE(d, 1e-3) << got << " vs " << r.value;
            EXPECT_GE(got, 0.0);
            EXPECT_LE(got, 1.0);
        }
    }
    // The log gamma of the beta functions follows the same regions.
    for (const GoldenRow& r : rows) {
        if (r.fn == "lgamma") {
            EXPECT_LE(std::fabs(dlgama(r.a[0]) - r.value), 1e-12 * std::fabs(r.value)) << r.a[0];
        }
    }
}

TEST(ChiSquareTable, EdgeValues) {
    // The missing value compares equal to itself, which NaN does not, so EXPECT_EQ works on it.
    const double miss = systemMissingValue();
    long fault = -1;
    for (double df : {0.5, 1.0, 7.0}) EXPECT_EQ(ChiSquareTable::GetPValue(0, df), 1.0);
    // Degrees of freedom of zero or less give 1, the least significant answer, rather than a
    // missing value.
    EXPECT_EQ(ChiSquareTable::GetPValue(3, 0), 1.0);
    EXPECT_EQ(ChiSquareTable::GetPValue(3, -2), 1.0);
    EXPECT_NEAR(ChiSquareTable::GetPValue(3.841458820694124, 1), 0.05, 1e-14);
    // With 2 degrees of freedom the upper tail is exactly exp(-x / 2), for instance exp(-2) =
    // 0.1353 at x = 4.
    for (double x : {0.3, 4.0, 17.5, 100.0}) EXPECT_EQ(ChiSquareTable::GetPValue(x, 2), std::exp(-x / 2)) << x;

    for (double x : {0.25, 1.0, 3.0, 700.0}) {
        EXPECT_EQ(ChiSquareTable::gammad(x, 1, false, fault), std::exp(-x));
        EXPECT_EQ(ChiSquareTable::gammad(x, 1, true, fault), 1 - std::exp(-x));
    }
    // exp(-2000) is far below the smallest double and becomes 0.
    EXPECT_EQ(ChiSquareTable::gammad(2000, 1, false, fault), 0.0);
    EXPECT_EQ(ChiSquareTable::gammad(2000, 1, true, fault), 1.0);
    EXPECT_EQ(ChiSquareTable::gammad(0, 3, true, fault), 0.0);
    // A negative x lies below the whole distribution and is no fault; a shape of 0 is one.
    EXPECT_EQ(ChiSquareTable::gammad(-1, 3, false, fault), 1.0);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(ChiSquareTable::gammad(1, 0, true, fault), miss);
    EXPECT_EQ(fault, 1);
    // The exponent guard: far in the tails the direct tail is 0 and the other 1.
    EXPECT_EQ(ChiSquareTable::gammad(3000, 3, false, fault), 0.0);
    EXPECT_EQ(ChiSquareTable::gammad(3000, 3, true, fault), 1.0);
    EXPECT_EQ(ChiSquareTable::gammad(1e-300, 5, true, fault), 0.0);
    EXPECT_EQ(ChiSquareTable::gammad(1e-300, 5, false, fault), 1.0);
    // Very large shapes near the mean stay inside [0, 1].
    for (double x : {999000.0, 1e6, 1001000.0})
        for (bool lower : {true, false}) {
            // A gamma variable of shape 1e6 has mean 1e6 and standard deviation 1000, so these
            // points are the mean and one deviation to either side.
            const double v = ChiSquareTable::gammad(x, 1e6, lower, fault);
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }

    EXPECT_EQ(ChiSquareTable::prbnrm(0), 0.5);
    // prbnrm answers 0.5 for NaN, so the result does not reveal a bad argument.
    EXPECT_EQ(ChiSquareTable::prbnrm(kNaN), 0.5);
    EXPECT_EQ(ChiSquareTable::prbnrm(kInf), 1.0);
    EXPECT_EQ(ChiSquareTable::prbnrm(-kInf), 0.0);
    EXPECT_EQ(ChiSquareTable::derf(0), 0.0);
    EXPECT_EQ(ChiSquareTable::derfc(0), 1.0);
    // erfc(7) is about 4e-23, too small to change 1 in double precision.
    EXPECT_EQ(ChiSquareTable::derf(7), 1.0);
    EXPECT_EQ(ChiSquareTable::derf(-7), -1.0);
    EXPECT_EQ(ChiSquareTable::dnlgam(1), 0.0);
    EXPECT_EQ(ChiSquareTable::dnlgam(2), 0.0);
    EXPECT_EQ(ChiSquareTable::dnlgam(-1), miss);
    EXPECT_EQ(ChiSquareTable::dnlgam(0), miss);
    double v = 3;
    // The argument is taken by reference: the call returns the missing value and also overwrites v
    // with it.
    EXPECT_EQ(ChiSquareTable::pcinms(v), miss);
    EXPECT_EQ(v, miss);
}

// A NaN argument is a fault at once (the continued fraction never sees it); an infinite
// statistic gives its limit.
TEST(ChiSquareTable, NaNAndInfiniteArguments) {
    const double miss = systemMissingValue();
    long fault = 0;
    // 2 is in the list because its tail has a closed form, so NaN and infinity must be handled on
    // that path too.
    for (double df : {1.0, 2.0, 3.0, 10.0}) {
        EXPECT_EQ(ChiSquareTable::GetPValue(kNaN, df), 1.0) << df;
        EXPECT_EQ(ChiSquareTable::GetPValue(kInf, df), 0.0) << df;
    }
    EXPECT_EQ(ChiSquareTable::GetPValue(3, kNaN), 1.0);
    EXPECT_EQ(ChiSquareTable::GetPValue(3, kInf), 1.0);
    struct Case { double x, p; bool lower; double value; long fault; };
    const Case cases[] = {
        {kNaN, 1.5, false, miss, 1}, {kNaN, 1.0, true, miss, 1}, {kNaN, 20, true, miss, 1},
        {2.0, kNaN, true, miss, 1},  {2.0, kInf, false, miss, 1}, {kInf, 3.0, false, 0.0, 0},
        {kInf, 3.0, true, 1.0, 0},   {kInf, 1.0, false, 0.0, 0},  {kInf, 0.2, true, 1.0, 0},
        {-kInf, 3.0, true, 0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChiSquareTable::gammad(c.x, c.p, c.lower, fault), c.value) << c.x << " " << c.p;
        EXPECT_EQ(fault, c.fault) << c.x << " " << c.p;
    }
}

TEST(TreeDistributions, EdgeValues) {
    const double miss = systemMissingValue();
    long fault = -1;
    EXPECT_NEAR(probit(0.975), 1.959963984540054, 1e-15);
    // The quantiles at 0 and 1 would be infinite; probit has no fault argument and answers
    // missing.
    EXPECT_EQ(probit(0), miss);
    EXPECT_EQ(probit(1), miss);
    EXPECT_EQ(probit(0.5), 0.0);
    // One tail beyond the absolute value: about 0.025 at 1.96, whichever the sign.
    EXPECT_EQ(dsignr(-1.96), dsignr(1.96));
    EXPECT_NEAR(dsignr(1.96), 0.024997895148220435, 1e-15);
    EXPECT_EQ(dlgama(1), 0.0);
    EXPECT_EQ(dlgama(2), 0.0);
    EXPECT_EQ(dlgama(0.5), 0.5723649429247001);
    EXPECT_EQ(prbnrm(0), 0.5);
    EXPECT_EQ(derfc(0), 1.0);

    // With both shapes 1 the distribution is uniform, so the result is x itself.
    EXPECT_EQ(cdfbet(0.3, 1, 1, fault), 0.3);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(cdfbet(0.3, 2, 0, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(cdfbet(0, 2, 3, fault), 0.0);
    EXPECT_EQ(cdfbet(1, 2, 3, fault), 1.0);
    EXPECT_EQ(cdfbet(0.5, 1, 1e6, fault), 1.0);  // 1 - exp(b ln(1 - x)) with the exponent guard
    // 1e-5 to the power 300 is 1e-1500, which underflows to 0.
    EXPECT_EQ(cdfbet(1e-5, 300, 1, fault), 0.0);

    EXPECT_EQ(cbtaux(-1), miss);
    EXPECT_EQ(cbtaux(0), 1.0);
    EXPECT_EQ(cbtaux(1), 0.0);
    // The tested points fit (1 - x^2 + 2x ln x) / (1 - x)^2, which tends to -1 for large x. The
    // square of 1e155 is beyond the double range, so the limit has to be given directly.
    EXPECT_EQ(cbtaux(1e155), -1.0);
    EXPECT_NEAR(cbtaux(0.5), (1 - 0.25 + std::log(0.5)) / 0.25, 1e-15);

    for (double f : {0.2, 1.0, 3.7}) EXPECT_NEAR(cdff(f, 3, 8, fault) + sigf(f, 3, 8), 1.0, 1e-15) << f;
    EXPECT_EQ(sigf(0, 1, 1), 1.0);
    EXPECT_EQ(cdff(-1, 1, 1, fault), 0.0);
    EXPECT_EQ(cdff(2, 0, 1, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(sigf(2, 3, -1), miss);
    EXPECT_EQ(dsigf(2.5, 3L, 10.0), sigf(2.5, 3.0, 10.0));

    EXPECT_EQ(dsigt(0, 5), 1.0);
    // With 1 degree of freedom t is a Cauchy variable, and half of its mass lies beyond 1 in
    // absolute value.
    EXPECT_EQ(dsigt(1, 1), 0.5);
    EXPECT_EQ(dsigt(-1, 1), 0.5);
    EXPECT_EQ(dsigt(2, 0), miss);

    EXPECT_EQ(idft(0.5, 10, fault), 0.0);
    // The probability is the lower tail, so 0.975 gives the usual two-sided 5 percent point.
    EXPECT_NEAR(idft(0.975, 10, fault), 2.2281388519649385, 1e-9);
    EXPECT_EQ(idft(1, 10, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(idft(0.3, 0, fault), miss);
    EXPECT_EQ(fault, 1);

    EXPECT_EQ(betinv(0.5, 2, 2), 0.5);
    // For shapes 0.5 and 0.5 the quantile is sin^2(pi p / 2), about 0.206 at p = 0.3.
    EXPECT_NEAR(betinv(0.3, 0.5, 0.5), std::pow(std::sin(0.15 * 3.141592653589793), 2), 1e-16);
    // Probabilities 0 and 1 are answered before the shapes are looked at, so even a shape of -1
    // passes; at 0.2 the same shape gives -1, which no beta quantile can be.
    EXPECT_EQ(betinv(0, -1, 2), 0.0);
    EXPECT_EQ(betinv(1, -1, 2), 1.0);
    EXPECT_EQ(betinv(0.2, -1, 2), -1.0);
    EXPECT_EQ(betinv(1.2, 1, 2), -1.0);
    EXPECT_EQ(betinv(0.3, 5, 5e-21), 1.0);

    // The divisor is the square root of 2 pi, so this is the standard normal density at its mean.
    EXPECT_EQ(DDFNormal(0, 0, 1, 1), 1 / 2.5066282746310002);
    EXPECT_EQ(DDFNormal(0, 0, 0, 1), miss);
    EXPECT_EQ(DDFNormal(miss, 0, 1, 1), miss);
}

// A NaN argument or infinite degrees of freedom are a fault; an infinite F or t keeps its limit.
TEST(TreeDistributions, NaNAndInfiniteArguments) {
    const double miss = systemMissingValue();
    long fault = 0;
    EXPECT_EQ(cdfbet(kNaN, 2, 3, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(cdfbet(0.4, kNaN, 3, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(cdfbet(0.4, 2, kInf, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(cdff(kNaN, 2, 3, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(cdff(2, kInf, 3, fault), miss);
    EXPECT_EQ(fault, 1);
    // An infinite F has the whole distribution below it, giving 1 without a fault, while infinite
    // degrees of freedom are refused.
    EXPECT_EQ(cdff(kInf, 2, 3, fault), 1.0);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(sigf(kNaN, 2, 3), miss);
    EXPECT_EQ(sigf(2, 2, kInf), miss);
    EXPECT_EQ(sigf(kInf, 2, 3), 0.0);
    EXPECT_EQ(dsigt(kNaN, 3), miss);
    EXPECT_EQ(dsigt(2, kInf), miss);
    EXPECT_EQ(dsigt(kInf, 3), 0.0);
    EXPECT_EQ(dsigt(-kInf, 1), 0.0);
    EXPECT_EQ(idft(kNaN, 3, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(idft(0.3, kInf, fault), miss);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(betinv(kNaN, 2, 3), -1.0);
    EXPECT_EQ(betinv(0.3, kInf, 3), -1.0);
    EXPECT_EQ(dsignr(kNaN), miss);
}

}  // namespace distributions_test

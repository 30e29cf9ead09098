/*
 * Checks AkMathFun's strided vector walks, packed-triangle kernels, binary search, digamma and
 * trigamma, and small comparisons, mostly against values worked out by hand. A packed lower
 * triangle is stored row by row, so element (i, j) with j <= i sits at i(i+1)/2 + j. The
 * randomized tests keep a dense copy beside the packed one and recompute the answer with plain
 * loops. Tests share only constants and stateless helpers, so their order does not matter; the
 * comparison with R also needs its golden file under AK_SOURCE_TESTS_DIR.
 */
#include "statbase/dist/AkMathFun.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ak_math_fun_test {

using AkCommon_820::AkMV;
using ReVero_820::AkMathFun;

// Results are compared with this by EXPECT_EQ, which works only because the missing value equals
// itself; a NaN here would fail those checks.
const double kMiss = AkMV::Missing();
const double kInf = std::numeric_limits<double>::infinity();

// Reads hex digits as the bit pattern of a double, so golden values arrive without decimal
// rounding: 3ff0000000000000 gives 1.0. std::stoull throws on an empty field, so a golden row with
// fewer than three fields fails the test instead of being skipped.
double FromBits(const std::string& hex) {
    uint64_t u = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// A random symmetric matrix as a full n x n array and as its packed lower triangle.
void RandomSymmetric(int n, std::mt19937& gen, std::vector<std::vector<double>>& full, std::vector<double>& packed) {
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    full.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    // The loop below appends, so anything the caller's vector already holds has to go first.
    packed.clear();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            // One draw goes to both mirrored cells and to the packed vector. The push order (0,0),
            // (1,0), (1,1), (2,0) is what makes the packed index formula hold.
            double x = u(gen);
            full[i][j] = full[j][i] = x;
            packed.push_back(x);
        }
}

TEST(AkMathFun, DASumSkipsPositionsOutsideTheVector) {
    std::vector<double> x = {1, -2, 3};
    // The increment comes before the offset here, the reverse of Daxpy and DDot. Positions 1, 2
    // and 3 are walked; 3 is past the end, which leaves |-2| + |3| = 5.
    EXPECT_EQ(AkMathFun::DASum(3, x, 1, 1), 5.0);
    EXPECT_EQ(AkMathFun::DASum(2, x, -1, 0), 3.0); // positions 1, 0
    EXPECT_EQ(AkMathFun::DASum(2, x, 2, 0), 4.0);
    EXPECT_EQ(AkMathFun::DASum(0, x, 1, 0), 0.0);
    EXPECT_EQ(AkMathFun::DASum(3, std::vector<double>(), 1, 0), 0.0);
    EXPECT_EQ(AkMathFun::DASum(2, x, 1, -1), 1.0); // position -1 skipped
}

TEST(AkMathFun, StridedWalks) {
    // Daxpy and DDot: equal positive increments share one index; otherwise a negative
    // increment walks from the far end, and an increment of 0 for x reuses x[xoff].
    std::vector<double> x = {1, 2, 3, 4, 5, 6};
    std::vector<double> y(6, 0.0);
    AkMathFun::Daxpy(3, 2.0, x, 1, 2, y, 0, 2); // x[1], x[3], x[5] into y[0], y[2], y[4]
    EXPECT_EQ(y, (std::vector<double>{4, 0, 8, 0, 12, 0}));
    std::fill(y.begin(), y.end(), 0.0);
    AkMathFun::Daxpy(3, 1.0, x, 0, -1, y, 1, 1); // x[2], x[1], x[0] into y[1], y[2], y[3]
    EXPECT_EQ(y, (std::vector<double>{0, 3, 2, 1, 0, 0}));
    AkMathFun::Daxpy(2, -1.0, x, 4, 0, y, 0, 1); // y[0], y[1] -= x[4]
    EXPECT_EQ(y, (std::vector<double>{-5, -2, 2, 1, 0, 0}));
    std::vector<double> nanY = {std::nan("")};
    // A zero factor must not clear y: the NaN has to survive, unlike in DScal below.
    AkMathFun::Daxpy(1, 0.0, x, 0, 1, nanY, 0, 1);
    EXPECT_TRUE(std::isnan(nanY[0]));

    std::vector<double> dx = {1, 2}, dy = {10, 20};
    // x is walked from its far end: 2*10 + 1*20 = 40, against 1*10 + 2*20 = 50 forwards.
    EXPECT_EQ(AkMathFun::DDot(2, dx, 0, -1, dy, 0, 1), 40.0);
    EXPECT_EQ(AkMathFun::DDot(2, dx, 0, 1, dy, 0, 1), 50.0);
    EXPECT_EQ(AkMathFun::DDot(3, x, 1, 2, x, 0, 2), 2 * 1 + 4 * 3 + 6 * 5.0);
    EXPECT_EQ(AkMathFun::DDot(0, x, 0, 1, x, 0, 1), 0.0);
    // Summed in order: 1e16 + 1 + 1 - 1e16 is 0 in that order.
    std::vector<double> big = {1e16, 1, 1, -1e16}, ones(4, 1.0);
    // Doubles near 1e16 are 2 apart, so each added 1 is rounded away. A loop that is unrolled or
    // reordered could keep the ones and return 2, so this pins the summation order.
    EXPECT_EQ(AkMathFun::DDot(4, big, 0, 1, ones, 0, 1), 0.0);
}

TEST(AkMathFun, NormScaleLoadAndSum) {
    std::vector<double> x = {0, 3, 0, 4, -7};
    EXPECT_EQ(AkMathFun::DNrm2(2, x, 1, 2), 5.0);
    // With a single element the negative increment is never stepped, so |-7| is returned; with two
    // elements, as in the next check, the answer is 0.
    EXPECT_EQ(AkMathFun::DNrm2(1, x, 4, -3), 7.0);
    EXPECT_EQ(AkMathFun::DNrm2(2, x, 3, -2), 0.0);
    EXPECT_EQ(AkMathFun::DNrm2(0, x, 0, 1), 0.0);
    std::vector<double> big = {1e300, -1e300};
    // Squaring 1e300 overflows to infinity, so a plain root of the sum of squares would fail here;
    // the norm has to be scaled.
    EXPECT_NEAR(AkMathFun::DNrm2(2, big, 0, 1) / 1e300, std::sqrt(2.0), 1e-15);

    std::vector<double> s = {std::nan(""), 2};
    // A zero factor must store zeros, because multiplying would leave NaN * 0 = NaN.
    AkMathFun::DScal(2, 0.0, s, 0, 1);
    EXPECT_EQ(s, (std::vector<double>{0, 0}));
    std::vector<double> z = {0.0};
    AkMathFun::DScal(1, -1.0, z, 0, 1);
    // EXPECT_EQ treats 0 and -0 as equal, so the sign bit is tested directly.
    EXPECT_TRUE(std::signbit(z[0]));
    std::vector<double> t = {1, 2, 3, 4};
    AkMathFun::DScal(2, 3.0, t, 1, 2);
    EXPECT_EQ(t, (std::vector<double>{1, 6, 3, 12}));
    AkMathFun::DScal(2, 3.0, t, 3, -1); // refused: n >= 2 with a negative increment
    EXPECT_EQ(t, (std::vector<double>{1, 6, 3, 12}));

    AkMathFun::DLoad(2, 9.0, t, 0, 3);
    EXPECT_EQ(t, (std::vector<double>{9, 6, 3, 9}));
    // A negative offset, and on the next line a negative increment with two elements, must both
    // leave the vector untouched.
    AkMathFun::DLoad(2, 7.0, t, -1, 1);
    AkMathFun::DLoad(2, 7.0, t, 2, -1);
    EXPECT_EQ(t, (std::vector<double>{9, 6, 3, 9}));

    std::vector<double> v = {1, 2, 3, 4, 5};
    // Either direction visits positions 0, 2 and 4: 1 + 3 + 5 = 9. An increment of 0 repeats the
    // first element, so four times 2 gives 8.
    EXPECT_EQ(AkMathFun::DSum(3, v, -2), 9.0);
    EXPECT_EQ(AkMathFun::DSum(3, v, 2), 9.0);
    EXPECT_EQ(AkMathFun::DSum(4, {2}, 0), 8.0);
    EXPECT_EQ(AkMathFun::DSum(0, v, 1), 0.0);
    EXPECT_EQ(AkMathFun::DSum(-2, v, 0), 0.0);
}

TEST(AkMathFun, IncreasingIncrementWalksFollowPackedColumns) {
    // Packed 5 x 5 lower triangle with element (i, j) = 10 i + j; column j from row j starts
    // at j(j+1)/2 + j with first step j + 1.
    const int n = 5;
    std::vector<double> p;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            p.push_back(10.0 * i + j);
    for (int j = 0; j < n; ++j) {
        // For j = 1 the start is 1 + 1 = 2, and steps of 2, 3 and 4 lead to positions 4, 7 and 11,
        // which hold 21, 31 and 41. The step grows by one because each packed row is one longer
        // than the row before.
        const int start = j * (j + 1) / 2 + j;
        double want = 0;
        for (int i = j; i < n; ++i)
            want += (10.0 * i + j) * (10.0 * i + j);
        EXPECT_EQ(AkMathFun::IIDot(n - j, p, start, j + 1, p, start, j + 1), want) << "column " << j;
    }
    std::vector<double> q = p;
    AkMathFun::IIScal(4, -1.0, q, 2, 2); // column 1 from (1, 1): (1,1) (2,1) (3,1) (4,1)
    AkMathFun::IIInit(3, 0.5, q, 5, 3);  // column 2 from (2, 2)
    std::vector<double> y(p.size(), 0.0);
    AkMathFun::IIAxpy(4, 2.0, p, 2, 2, y, 2, 2);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            // Every packed position is checked, not just the two columns written, so a walk that
            // strays into a neighbouring column is caught.
            const std::size_t k = static_cast<std::size_t>(i * (i + 1) / 2 + j);
            double want = p[k];
            if (j == 1)
                want = -p[k];
            if (j == 2)
                want = 0.5;
            EXPECT_EQ(q[k], want) << i << "," << j;
            EXPECT_EQ(y[k], j == 1 ? 2.0 * p[k] : 0.0) << i << "," << j;
        }
    EXPECT_EQ(AkMathFun::IIDot(0, p, 0, 1, p, 0, 1), 0.0);

    std::vector<double> r = {1, 2, 3, 4};
    // The last argument acts as a count: two elements from position 1 are cleared, and a count of
    // 0 clears nothing.
    AkMathFun::LRZero(r, 1, 2);
    EXPECT_EQ(r, (std::vector<double>{1, 0, 0, 4}));
    AkMathFun::LRZero(r, 0, 0);
    EXPECT_EQ(r[0], 1.0);
}

TEST(AkMathFun, LTGltlFormsLTransposeL) {
    std::vector<double> l = {2, 1, 3};
    // L has rows (2, 0) and (1, 3), so L'L has 2*2 + 1*1 = 5, then 3*1 = 3, then 3*3 = 9. The
    // product overwrites the factor, which is why the larger case below keeps a dense copy.
    AkMathFun::LTGltl(2, l);
    EXPECT_EQ(l, (std::vector<double>{5, 3, 9}));

    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = 7;
    std::vector<std::vector<double>> L(n, std::vector<double>(n, 0.0));
    std::vector<double> packed;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            L[i][j] = u(gen);
            packed.push_back(L[i][j]);
        }
    AkMathFun::LTGltl(n, packed);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0;
            for (int m = 0; m < n; ++m)
                want += L[m][i] * L[m][j];
            EXPECT_NEAR(packed[static_cast<std::size_t>(i * (i + 1) / 2 + j)], want, 1e-14) << i << "," << j;
        }
}

// Packed symmetric matrices times vectors against a naive dense computation.
TEST(AkMathFun, PackedProductsMatchDenseReference) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int n : {0, 1, 7, 100}) {
        SCOPED_TRACE(n);
        std::vector<std::vector<double>> full;
        std::vector<double> packed;
        RandomSymmetric(n, gen, full, packed);
        std::vector<double> v(static_cast<std::size_t>(n));
        for (double& x : v)
            x = u(gen);
        // v strided by 3: element j at 3j.
        std::vector<double> strided(static_cast<std::size_t>(3 * n + 1), 99.0);
        // The gaps keep the filler 99, so a product that ignores the stride picks up wrong values.
        // The extra element in the size keeps the vector non-empty for n = 0.
        for (int j = 0; j < n; ++j)
            strided[static_cast<std::size_t>(3 * j)] = v[static_cast<std::size_t>(j)];
        double vsv = 0;
        for (int i = 0; i < n; ++i) {
            double row = 0;
            for (int j = 0; j < n; ++j)
                row += full[i][j] * v[j];
            vsv += row * v[i];
            // Only the lower triangle is stored, so the part of row i right of the diagonal has to
            // be read down column i. The 1 in the tolerance keeps it from vanishing when the row
            // product is near zero.
            EXPECT_NEAR(AkMathFun::RVD(packed, n, i, v, 1), row, 1e-12 * (1 + std::fabs(row)));
            EXPECT_NEAR(AkMathFun::RVD(packed, n, i, strided, 3), row, 1e-12 * (1 + std::fabs(row)));
        }
        EXPECT_NEAR(AkMathFun::VSV(packed, n, v), vsv, 1e-12 * (1 + std::fabs(vsv)));
    }
}

TEST(AkMathFun, PackedProductsRefuseBadSizes) {
    std::vector<double> s = {1, 2, 3}, v = {1, 1};
    EXPECT_EQ(AkMathFun::RVD(s, 0, 0, v, 1), kMiss);
    EXPECT_EQ(AkMathFun::RVD(s, 2, 2, v, 1), kMiss);
    EXPECT_EQ(AkMathFun::RVD(s, 2, -1, v, 1), kMiss);
    EXPECT_EQ(AkMathFun::RVD(s, 2, 1, v, 1), 5.0);
    // Order 0 is a valid empty sum for VSV, while RVD refuses it because there is no row to pick.
    EXPECT_EQ(AkMathFun::VSV(s, 0, std::vector<double>()), 0.0);
    EXPECT_EQ(AkMathFun::VSV(s, 2, {1}), kMiss);
    // Order 2 needs three packed values and only two are given.
    EXPECT_EQ(AkMathFun::VSV({1, 2}, 2, v), kMiss);
    EXPECT_EQ(AkMathFun::VSV(s, -1, v), kMiss);
    EXPECT_EQ(AkMathFun::VSV(s, 2, v), 1 + 2 * 2 + 3.0);
}

TEST(AkMathFun, BinSearch) {
    std::vector<double> v = {1, 3, 5, 7};
    // With after false the search wants the first value >= key, with after true the first value >
    // key. The position is the one in the whole vector, and -1 is returned when it falls outside
    // lo..hi: key 3 belongs at 1, so searching 2..3 gives -1, yet with after true it belongs at 2
    // and is found. A range that is reversed or leaves the vector gives -2.
    struct Row {
        int lo, hi;
        double key;
        bool after;
        int want;
    } rows[] = {
        {0, 3, 4, false, 2}, {0, 3, 7, false, 3}, {0, 3, 7, true, -1}, {0, 3, 1, true, 1},
        {0, 3, 8, false, -1}, {0, 4, 4, false, -2}, {2, 1, 4, false, -2}, {0, 3, 0, false, 0},
        {0, 3, 3, false, 1}, {0, 3, 3, true, 2}, {2, 3, 4, false, 2}, {2, 3, 3, false, -1},
        {2, 3, 3, true, 2}, {3, 3, 6, false, 3}, {0, 3, std::nan(""), false, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AkMathFun::BinSearch(v, r.lo, r.hi, r.key, r.after), r.want)
            << r.lo << " " << r.hi << " " << r.key << " " << r.after;
    std::vector<int> iv = {2, 4, 4, 9};
    EXPECT_EQ(AkMathFun::BinSearch(iv, 0, 3, 5, false), 3);
    EXPECT_EQ(AkMathFun::BinSearch(iv, 0, 3, 9, false), 3);
    EXPECT_EQ(AkMathFun::BinSearch(iv, 0, 3, 1, false), 0);
    int found = AkMathFun::BinSearch(iv, 0, 3, 4, false);
    // The key occurs twice and the search may stop on either copy, so callers cannot rely on
    // getting the first.
    EXPECT_TRUE(found == 1 || found == 2);
    EXPECT_EQ(AkMathFun::BinSearch(iv, 0, 4, 4, false), -2);
}

// Against R's digamma() and trigamma() (tools/refgen/gamma_golden.R).
TEST(AkMathFun, DigammaTrigammaMatchR) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/gamma_golden.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        std::string a, b, c;
        ls >> a >> b >> c;
        const double x = FromBits(a), psi = FromBits(b), psi1 = FromBits(c);
        // The tolerance is purely relative, so a golden x close to digamma's root near 1.46 would
        // leave almost no room for rounding.
        EXPECT_NEAR(AkMathFun::Digamma(x), psi, 1e-13 * std::fabs(psi)) << "x = " << x;
        EXPECT_NEAR(AkMathFun::Trigamma(x), psi1, 1e-13 * std::fabs(psi1)) << "x = " << x;
        ++rows;
    }
    // Guards against a golden file that opens but holds too few rows, which would otherwise pass
    // with little or nothing compared.
    EXPECT_GT(rows, 40);
}

TEST(AkMathFun, DigammaTrigammaDomain) {
    EXPECT_NEAR(AkMathFun::Digamma(1.0), -0.5772156649015329, 1e-15);
    // Exact equality requires the small-argument form -1/x - gamma to be evaluated just like this.
    // At 1e-16, still positive, the answer is already missing.
    EXPECT_EQ(AkMathFun::Digamma(1e-6), -1.0 / 1e-6 - 0.5772156649015329);
    EXPECT_EQ(AkMathFun::Digamma(0.0), kMiss);
    EXPECT_EQ(AkMathFun::Digamma(-1.0), kMiss);
    EXPECT_EQ(AkMathFun::Digamma(1e-16), kMiss);
    EXPECT_EQ(AkMathFun::Digamma(std::nan("")), kMiss);
    EXPECT_NEAR(AkMathFun::Trigamma(1.0), M_PI * M_PI / 6.0, 1e-14);
    // Two divisions, not 1 / (x * x), which may round differently and break the exact comparison.
    EXPECT_EQ(AkMathFun::Trigamma(1e-6), 1.0 / 1e-6 / 1e-6);
    EXPECT_EQ(AkMathFun::Trigamma(0.0), kMiss);
    EXPECT_EQ(AkMathFun::Trigamma(std::nan("")), kMiss);
}

TEST(AkMathFun, TwoLargest) {
    double a = 0, b = 0;
    // Equal values count separately, so a tied maximum fills both outputs.
    AkMathFun::FindTwoLargest({5, 3, 5}, a, b);
    EXPECT_EQ(a, 5.0);
    EXPECT_EQ(b, 5.0);
    AkMathFun::FindTwoLargest({1, 2, 7, 4}, a, b);
    EXPECT_EQ(a, 7.0);
    EXPECT_EQ(b, 4.0);
    // The outputs still hold 7 and 4 from the previous call; an empty input has to overwrite both.
    AkMathFun::FindTwoLargest({}, a, b);
    EXPECT_EQ(a, kMiss);
    EXPECT_EQ(b, kMiss);
    AkMathFun::FindTwoLargest({-2}, a, b);
    EXPECT_EQ(a, -2.0);
    EXPECT_EQ(b, kMiss);

    AkMathFun::FindTwoLargestNonMiss({kMiss, 4, kMiss}, a, b);
    EXPECT_EQ(a, 4.0);
    EXPECT_EQ(b, kMiss);
    AkMathFun::FindTwoLargestNonMiss({kMiss}, a, b);
    EXPECT_EQ(a, kMiss);
    AkMathFun::FindTwoLargestNonMiss({kMiss, 2, kMiss, 6, 3}, a, b);
    EXPECT_EQ(a, 6.0);
    EXPECT_EQ(b, 3.0);
    AkMathFun::FindTwoLargestNonMiss({3, kMiss, 3}, a, b);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 3.0);
}

TEST(AkMathFun, Comparisons) {
    EXPECT_TRUE(AkMathFun::IsValidDouble(-1.7976931348623157e308));
    EXPECT_FALSE(AkMathFun::IsValidDouble(kInf));
    EXPECT_FALSE(AkMathFun::IsValidDouble(-kInf));
    EXPECT_FALSE(AkMathFun::IsValidDouble(std::nan("")));
    EXPECT_TRUE(AkMathFun::QLReps(1e-17, 1));
    EXPECT_FALSE(AkMathFun::QLReps(1e-17, 0));
    // This is the machine epsilon for double: a value exactly that large relative to 1 no longer
    // counts as negligible.
    EXPECT_FALSE(AkMathFun::QLReps(2.220446049250313e-16, 1));
    // The replacement keeps the sign of the small value, and zero counts as positive.
    EXPECT_EQ(AkMathFun::ReplaceIfSmall(-1e-9, 1e-6), -1e-6);
    EXPECT_EQ(AkMathFun::ReplaceIfSmall(0, 1e-6), 1e-6);
    EXPECT_EQ(AkMathFun::ReplaceIfSmall(2e-6, 1e-6), 2e-6);
    EXPECT_EQ(AkMathFun::ReplaceIfSmall(-1e-6, 1e-6), -1e-6);
    // The second pair differs by 2 and has reference 0, so a floor replaces the divisor: 2 / 1e-6
    // = 2e6 when 0 is passed, and 2 / 0.5 = 4 for -0.5, whose magnitude is used.
    EXPECT_DOUBLE_EQ(AkMathFun::VMaxRelDiff({1, 2}, {1, 0}, 0), 2e6);
    EXPECT_DOUBLE_EQ(AkMathFun::VMaxRelDiff({1, 2}, {1, 0}, -0.5), 4.0);
    EXPECT_EQ(AkMathFun::VMaxRelDiff({}, {1}, 1), 0.0);
    // The result is the largest single difference, max(1, 4) = 4, not the sum 5. Elements without
    // a partner are ignored, as the next check shows with an empty second vector.
    EXPECT_EQ(AkMathFun::VNrm1Diff({1, 5, 2}, {0, 1}), 4.0);
    EXPECT_EQ(AkMathFun::VNrm1Diff({1}, {}), 0.0);
}

}  // namespace ak_math_fun_test

#include "statbase/matrix/Blas1.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace blas1_test {

using ReVero_820::Blas1;

double FromBits(const std::string& hex) {
    uint64_t u = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Distance in units in the last place, counting +0 and -0 as equal.
int64_t UlpDistance(double a, double b) {
    if (a == b)
        return 0;
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<int64_t>::max();
    auto ordered = [](double x) {
        int64_t i;
        std::memcpy(&i, &x, sizeof i);
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// One line of the golden file written by tools/refgen/blas1_golden.py.
struct GoldenCase {
    std::string routine;
    int n = 0, incx = 0, incy = 0;
    std::map<std::string, std::vector<double>> sections; // P X Y XO YO R
    std::string text;
};

std::vector<GoldenCase> ReadGolden() {
    std::vector<GoldenCase> cases;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/blas1_golden.txt");
    EXPECT_TRUE(in.good()) << "golden file missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        GoldenCase c;
        c.text = line.substr(0, 40);
        ls >> c.routine >> c.n >> c.incx >> c.incy;
        std::string tok, section;
        while (ls >> tok) {
            if (tok == "P" || tok == "X" || tok == "Y" || tok == "XO" || tok == "YO" || tok == "R") {
                section = tok;
                c.sections[section];
            } else {
                c.sections[section].push_back(FromBits(tok));
            }
        }
        cases.push_back(c);
    }
    return cases;
}

void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        uint64_t a, b;
        std::memcpy(&a, &got[i], 8);
        std::memcpy(&b, &want[i], 8);
        EXPECT_EQ(a, b) << what << " element " << i << ": " << got[i] << " vs " << want[i];
    }
}

// Every kernel against the reference BLAS: bit for bit, except the norm and the Givens
// rotation, whose reference algorithms were rewritten (2 ulp).
TEST(Blas1, MatchesReferenceBlas) {
    std::vector<GoldenCase> cases = ReadGolden();
    ASSERT_GT(cases.size(), 300u);
    int seen = 0;
    for (GoldenCase& c : cases) {
        std::vector<double>& p = c.sections["P"];
        std::vector<double> x = c.sections["X"], y = c.sections["Y"];
        const std::vector<double>& r = c.sections["R"];
        // Keep a pointer valid for empty vectors.
        x.reserve(1);
        y.reserve(1);
        SCOPED_TRACE(c.text);
        if (c.routine == "ddot") {
            ExpectSameBits({Blas1::DDot(c.n, x.data(), c.incx, y.data(), c.incy)}, r, "ddot");
        } else if (c.routine == "dasum") {
            ExpectSameBits({Blas1::DASum(c.n, x.data(), c.incx)}, r, "dasum");
        } else if (c.routine == "idamax") {
            EXPECT_EQ(Blas1::IDAMax(c.n, x.data(), c.incx), static_cast<int>(r[0]));
        } else if (c.routine == "dnrm2") {
            EXPECT_LE(UlpDistance(Blas1::DNrm2(c.n, x.data(), c.incx), r[0]), 2);
        } else if (c.routine == "dscal") {
            Blas1::DScal(c.n, p[0], x.data(), c.incx);
            ExpectSameBits(x, c.sections["XO"], "dscal");
        } else if (c.routine == "daxpy") {
            Blas1::Daxpy(c.n, p[0], x.data(), c.incx, y.data(), c.incy);
            ExpectSameBits(y, c.sections["YO"], "daxpy");
        } else if (c.routine == "dcopy") {
            Blas1::DCopy(c.n, x.data(), c.incx, y.data(), c.incy);
            ExpectSameBits(y, c.sections["YO"], "dcopy");
        } else if (c.routine == "dswap") {
            Blas1::DSwap(c.n, x.data(), c.incx, y.data(), c.incy);
            ExpectSameBits(x, c.sections["XO"], "dswap x");
            ExpectSameBits(y, c.sections["YO"], "dswap y");
        } else if (c.routine == "drot") {
            Blas1::DRot(c.n, x.data(), c.incx, y.data(), c.incy, p[0], p[1]);
            ExpectSameBits(x, c.sections["XO"], "drot x");
            ExpectSameBits(y, c.sections["YO"], "drot y");
        } else if (c.routine == "drotg") {
            double a = p[0], b = p[1], cc = 0, s = 0;
            Blas1::DRotG(&a, &b, &cc, &s);
            EXPECT_LE(UlpDistance(a, r[0]), 2) << "r";
            EXPECT_LE(UlpDistance(b, r[1]), 2) << "z";
            EXPECT_LE(UlpDistance(cc, r[2]), 2) << "c";
            EXPECT_LE(UlpDistance(s, r[3]), 2) << "s";
        } else {
            ADD_FAILURE() << "unknown routine " << c.routine;
        }
        ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(cases.size()));
}

TEST(Blas1, DdotAddsEachGroupToTheRunningSum) {
    // With unit increments the first n mod 5 products are summed singly and then each group
    // of five is added to the running sum term by term, left to right. Summing a group on
    // its own first would give 1 here instead of 0.
    std::vector<double> x = {1.0, 1e16, 1.0, 1.0, 1.0, -1e16};
    std::vector<double> y(6, 1.0);
    EXPECT_EQ(Blas1::DDot(6, x.data(), 1, y.data(), 1), 0.0);
    // Increment 2 takes the plain loop: 1 + 1 + 1.
    EXPECT_EQ(Blas1::DDot(3, x.data(), 2, y.data(), 2), 3.0);
}

TEST(Blas1, EdgeCases) {
    // a = 0 leaves y untouched even with NaN in y and infinities in x.
    std::vector<double> x = {std::numeric_limits<double>::infinity(), 1.0};
    std::vector<double> y = {std::nan(""), 2.0};
    Blas1::Daxpy(2, 0.0, x.data(), 1, y.data(), 1);
    EXPECT_TRUE(std::isnan(y[0]));
    EXPECT_EQ(y[1], 2.0);

    std::vector<double> v = {3, -5, 5};
    EXPECT_EQ(Blas1::IDAMax(3, v.data(), 1), 2);
    EXPECT_EQ(Blas1::IDAMax(0, v.data(), 1), 0);
    EXPECT_EQ(Blas1::IDAMax(3, v.data(), 0), 0);
    EXPECT_EQ(Blas1::IDAMax(1, v.data(), 1), 1);

    std::vector<double> n2 = {3, 4};
    EXPECT_EQ(Blas1::DNrm2(2, n2.data(), 1), 5.0);
    std::vector<double> big = {1e300, 1e300};
    EXPECT_NEAR(Blas1::DNrm2(2, big.data(), 1) / 1e300, std::sqrt(2.0), 1e-15);
    std::vector<double> withZeros = {0, 3, 0, 4, 0};
    EXPECT_EQ(Blas1::DNrm2(5, withZeros.data(), 1), 5.0);
    EXPECT_EQ(Blas1::DNrm2(2, n2.data(), 0), 0.0);
    EXPECT_EQ(Blas1::DNrm2(1, v.data() + 1, 1), 5.0);

    // The walk of a negative increment pairs the last element of x with the first of y.
    std::vector<double> dx = {1, 2}, dy = {10, 20};
    EXPECT_EQ(Blas1::DDot(2, dx.data(), -1, dy.data(), 1), 40.0);

    // DScal always multiplies: 0 * NaN stays NaN; a negative increment scales the same
    // elements as its absolute value, and increment 0 multiplies x[0] n times.
    std::vector<double> s = {std::nan(""), 2, 3, 4};
    Blas1::DScal(2, 0.0, s.data(), 1);
    EXPECT_TRUE(std::isnan(s[0]));
    EXPECT_EQ(s[1], 0.0);
    std::vector<double> s2 = {1, 2, 3, 4};
    Blas1::DScal(2, 10.0, s2.data(), -2);
    EXPECT_EQ(s2, (std::vector<double>{10, 2, 30, 4}));
    Blas1::DScal(3, 2.0, s2.data(), 0);
    EXPECT_EQ(s2[0], 80.0);

    EXPECT_EQ(Blas1::DASum(3, v.data(), 1), 13.0);
    EXPECT_EQ(Blas1::DASum(0, v.data(), 1), 0.0);
}

TEST(Blas1, GivensRotation) {
    struct Row {
        double a, b, r, z, c, s;
    } rows[] = {
        {0, 0, 0, 0, 1, 0},
        {0, 2, 2, 1, 0, 1},
        {4, -3, 5, -0.6, 0.8, -0.6},
        {-3, 4, 5, 1 / -0.6, -0.6, 0.8}, // |b| > |a|: r takes b's sign, z = 1/c
    };
    for (const Row& row : rows) {
        double a = row.a, b = row.b, c = -9, s = -9;
        Blas1::DRotG(&a, &b, &c, &s);
        EXPECT_DOUBLE_EQ(a, row.r) << row.a << "," << row.b;
        EXPECT_DOUBLE_EQ(b, row.z) << row.a << "," << row.b;
        EXPECT_DOUBLE_EQ(c, row.c) << row.a << "," << row.b;
        EXPECT_DOUBLE_EQ(s, row.s) << row.a << "," << row.b;
    }
}

TEST(Blas1, MachineConstantsAndReport) {
    EXPECT_EQ(Blas1::DMach(1), 2.220446049250313e-16);
    EXPECT_EQ(Blas1::DMach(2), 8.900295434028806e-306);
    EXPECT_EQ(Blas1::DMach(3), 1.1235582092889475e+305);

    // The report goes to the display stream as it is.
    std::string out = displaytest::Captured([] { Blas1::DMach(4); });
    EXPECT_EQ(out,
              "\nXERBLA - Fatal error!\n  On entry to routine DMACH\n  input parameter number 1 had an illegal value.\n");

    out = displaytest::Captured([] { Blas1::XErBla(nullptr, 12); });
    EXPECT_EQ(out,
              "\nXERBLA - Fatal error!\n  On entry to routine \n  input parameter number 12 had an illegal value.\n");
}

TEST(Blas1, ScalarHelpers) {
    EXPECT_TRUE(Blas1::LSame('a', 'A'));
    EXPECT_TRUE(Blas1::LSame('Z', 'z'));
    EXPECT_TRUE(Blas1::LSame('#', '#'));
    EXPECT_FALSE(Blas1::LSame('a', 'b'));
    EXPECT_FALSE(Blas1::LSame('[', '{')); // differ by 32 but are not letters
    EXPECT_EQ(Blas1::D_Sign(0.0), 1.0);
    EXPECT_EQ(Blas1::D_Sign(-0.0), 1.0);
    EXPECT_EQ(Blas1::D_Sign(std::nan("")), 1.0);
    EXPECT_EQ(Blas1::D_Sign(-2.5), -1.0);
    EXPECT_EQ(Blas1::D_Abs(-2.5), 2.5);
    EXPECT_EQ(Blas1::D_Max(1.0, 2.0), 2.0);
    EXPECT_EQ(Blas1::I_Max(-1, 3), 3);
    EXPECT_EQ(Blas1::I_Min(-1, 3), -1);
}

}  // namespace blas1_test

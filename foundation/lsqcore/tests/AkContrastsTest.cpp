/*
 * Checks the contrast matrices that AkContrasts builds for the levels of a factor. Small cases are
 * compared with tables written out here, polynomial contrasts with reference rows from a CSV file
 * and with their defining properties. Refused arguments must give an error and leave the output
 * matrix alone. The tolerance passed to ExpectRows states how exact each kind must be.
 */
#include "lsqcore/AkContrasts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_contrasts_test {

using AkCommon_820::AkStatus;
using Rows = std::vector<std::vector<double>>;

// The shape is asserted before rows is indexed, so a matrix of the wrong size ends this helper
// instead of reading past the table. ASSERT returns from the helper only; the calling test goes
// on. A tolerance of 0.0 demands equal values.
void ExpectRows(const AkRectMatrix& m, const Rows& rows, double tol, const std::string& what) {
    ASSERT_EQ(m.GetNRows(), static_cast<int>(rows.size())) << what;
    for (int r = 0; r < m.GetNRows(); ++r) {
        ASSERT_EQ(m.GetNCols(), static_cast<int>(rows[r].size())) << what;
        for (int c = 0; c < m.GetNCols(); ++c) EXPECT_NEAR(m.GetElem(r, c), rows[r][c], tol) << what << " (" << r << ", " << c << ")";
    }
}

const double kThird = 1.0 / 3.0;

// The example tables are exact fractions; the matrices are built from the same divisions.
TEST(AkContrastsTest, KindsMatchTheirTables) {
    AkRectMatrix m;
    // The reference level is zero-based: 1 puts the -1 in the second column. The reference gets no
    // row of its own, so four levels give three rows.
    ASSERT_TRUE(AkContrasts::ComputeSimpleContrast(4, 1, m).IsOK());
    ExpectRows(m, {{1, -1, 0, 0}, {0, -1, 1, 0}, {0, -1, 0, 1}}, 0.0, "simple");
    // Every level has a row here, so the matrix is square. The tolerance lies just above the
    // spacing of doubles at 1, about 2.2e-16, and allows a last-digit difference between two ways
    // of forming 2/3.
    ASSERT_TRUE(AkContrasts::ComputeDeviationContrast(3, m).IsOK());
    ExpectRows(m, {{2 * kThird, -kThird, -kThird}, {-kThird, 2 * kThird, -kThird}, {-kThird, -kThird, 2 * kThird}},
               2.3e-16, "deviation");
    ASSERT_TRUE(AkContrasts::ComputeHelmertContrast(4, m).IsOK());
    ExpectRows(m, {{1, -kThird, -kThird, -kThird}, {0, 1, -0.5, -0.5}, {0, 0, 1, -1}}, 0.0, "helmert");
    ASSERT_TRUE(AkContrasts::ComputeDifferenceContrast(4, m).IsOK());
    ExpectRows(m, {{-1, 1, 0, 0}, {-0.5, -0.5, 1, 0}, {-kThird, -kThird, -kThird, 1}}, 0.0, "difference");
    ASSERT_TRUE(AkContrasts::ComputeRepeatedContrast(4, m).IsOK());
    ExpectRows(m, {{1, -1, 0, 0}, {0, 1, -1, 0}, {0, 0, 1, -1}}, 0.0, "repeated");
    // Each pair appears in both directions, so n levels give n(n - 1) rows, 6 for three levels.
    // They are ordered by the level with the 1, then by the level with the -1.
    ASSERT_TRUE(AkContrasts::ComputePairwiseContrast(3, m).IsOK());
    ExpectRows(m, {{1, -1, 0}, {1, 0, -1}, {-1, 1, 0}, {0, 1, -1}, {-1, 0, 1}, {0, -1, 1}}, 0.0, "pairwise");
}

TEST(AkContrastsTest, TwoLevels) {
    AkRectMatrix m;
    ASSERT_TRUE(AkContrasts::ComputeRepeatedContrast(2, m).IsOK());
    ExpectRows(m, {{1, -1}}, 0.0, "repeated");
    ASSERT_TRUE(AkContrasts::ComputeDifferenceContrast(2, m).IsOK());
    ExpectRows(m, {{-1, 1}}, 0.0, "difference");
    ASSERT_TRUE(AkContrasts::ComputeHelmertContrast(2, m).IsOK());
    ExpectRows(m, {{1, -1}}, 0.0, "helmert");
    ASSERT_TRUE(AkContrasts::ComputeDeviationContrast(2, m).IsOK());
    ExpectRows(m, {{0.5, -0.5}, {-0.5, 0.5}}, 0.0, "deviation");
    ASSERT_TRUE(AkContrasts::ComputePairwiseContrast(2, m).IsOK());
    ExpectRows(m, {{1, -1}, {-1, 1}}, 0.0, "pairwise");
    ASSERT_TRUE(AkContrasts::ComputeSimpleContrast(3, 2, m).IsOK());
    ExpectRows(m, {{1, 0, -1}, {0, 1, -1}}, 0.0, "simple against the last");
}

TEST(AkContrastsTest, RefusalsGive320AndLeaveTheMatrix) {
    const struct {
        const char* what;
        AkStatus (*call)(AkRectMatrix&);
    } refused[] = {
        {"simple n 1", [](AkRectMatrix& m) { return AkContrasts::ComputeSimpleContrast(1, 0, m); }},
        {"simple reference n", [](AkRectMatrix& m) { return AkContrasts::ComputeSimpleContrast(3, 3, m); }},
        {"simple reference -1", [](AkRectMatrix& m) { return AkContrasts::ComputeSimpleContrast(3, -1, m); }},
        {"deviation n 1", [](AkRectMatrix& m) { return AkContrasts::ComputeDeviationContrast(1, m); }},
        {"helmert n 0", [](AkRectMatrix& m) { return AkContrasts::ComputeHelmertContrast(0, m); }},
        {"difference n 1", [](AkRectMatrix& m) { return AkContrasts::ComputeDifferenceContrast(1, m); }},
        {"repeated n -3", [](AkRectMatrix& m) { return AkContrasts::ComputeRepeatedContrast(-3, m); }},
        {"pairwise n 1", [](AkRectMatrix& m) { return AkContrasts::ComputePairwiseContrast(1, m); }},
        {"polynomial n 1", [](AkRectMatrix& m) { return AkContrasts::ComputePolynomialContrast(1, {1.0}, m); }},
        {"polynomial too few values",
         [](AkRectMatrix& m) { return AkContrasts::ComputePolynomialContrast(3, {1.0, 2.0}, m); }},
        {"polynomial equal values",
         [](AkRectMatrix& m) { return AkContrasts::ComputePolynomialContrast(3, {2.0, 2.0, 2.0}, m); }},
    };
    // The matrix starts as 2 by 2 with the marker 7 in its last element, so a refused call that
    // resizes it or overwrites that element is caught.
    for (const auto& r : refused) {
        AkRectMatrix m(2, 2, true);
        m.SetElem(1, 1, 7.0);
        const AkStatus s = r.call(m);
        EXPECT_TRUE(s.IsError()) << r.what;
        EXPECT_EQ(s.GetErrorCode(), 320) << r.what;
        EXPECT_EQ(m.GetNRows(), 2) << r.what;
        EXPECT_EQ(m.GetElem(1, 1), 7.0) << r.what;
    }
}

struct PolyCase {
    std::string name;
    int n;
    std::vector<double> scores;
    Rows rows;
};

// Reads one contrast row per line: name, level count, scores separated by semicolons, a field that
// is skipped, then the coefficients. Neighbouring lines with the same name form one case, so they
// must stay together. A file that cannot be opened gives an empty list, which the test's count
// check reports.
std::vector<PolyCase> ReadPoly() {
    std::vector<PolyCase> cases;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/contr_poly.csv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, ',')) f.push_back(item);
        auto num = [](const std::string& t) {
            std::istringstream s(t);
            // The classic locale keeps the point as decimal separator whatever the global locale
            // is.
            s.imbue(std::locale::classic());
            double v = 0;
            s >> v;
            return v;
        };
        if (cases.empty() || cases.back().name != f[0]) {
            PolyCase c;
            c.name = f[0];
            c.n = static_cast<int>(num(f[1]));
            std::stringstream sc(f[2]);
            while (std::getline(sc, item, ';')) c.scores.push_back(num(item));
            cases.push_back(c);
        }
        std::vector<double> row;
        for (std::size_t i = 4; i < f.size(); ++i) row.push_back(num(f[i]));
        cases.back().rows.push_back(row);
    }
    return cases;
}

TEST(AkContrastsTest, PolynomialMatchesRContrPoly) {
    const std::vector<PolyCase> cases = ReadPoly();
    ASSERT_EQ(cases.size(), 5u);
    for (const PolyCase& c : cases) {
        AkRectMatrix m;
        ASSERT_TRUE(AkContrasts::ComputePolynomialContrast(c.n, c.scores, m).IsOK()) << c.name;
        // The recurrence and R's QR decomposition agree to rounding.
        ExpectRows(m, c.rows, 1e-12, c.name);
    }
}

TEST(AkContrastsTest, PolynomialReadsOnlyTheFirstNValuesAndIsOrthonormal) {
    AkRectMatrix three, five;
    // The values 100 and -50 lie beyond n = 3. The two results are compared for equality, so even
    // a slight influence would show.
    ASSERT_TRUE(AkContrasts::ComputePolynomialContrast(3, {1, 2, 4, 100, -50}, five).IsOK());
    ASSERT_TRUE(AkContrasts::ComputePolynomialContrast(3, {1, 2, 4}, three).IsOK());
    EXPECT_EQ(five.AsVectorConst(), three.AsVectorConst());

    // Twelve uneven levels: rows orthonormal and orthogonal to the constant. The three-term
    // recurrence loses about 1e-10 by degree 11.
    const std::vector<double> metric{0, 1, 1.5, 2, 4, 4.5, 7, 8, 10, 13, 14, 20};
    AkRectMatrix m;
    ASSERT_TRUE(AkContrasts::ComputePolynomialContrast(12, metric, m).IsOK());
    // Twelve levels give eleven rows, degrees 1 to 11. Letting b run only up to a covers each pair
    // once, since the dot product is symmetric.
    for (int a = 0; a < 11; ++a) {
        double sum = 0;
        for (int c = 0; c < 12; ++c) sum += m.GetElem(a, c);
        EXPECT_NEAR(sum, 0.0, 1e-9) << a;
        for (int b = 0; b <= a; ++b) {
            double dot = 0;
            for (int c = 0; c < 12; ++c) dot += m.GetElem(a, c) * m.GetElem(b, c);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-9) << a << " " << b;
        }
    }
    // Orthonormality leaves the sign of a row open; requiring the linear row to rise with the
    // metric fixes it.
    for (int c = 1; c < 12; ++c) EXPECT_GT(m.GetElem(0, c), m.GetElem(0, c - 1));
}

}  // namespace ak_contrasts_test
} // namespace ReVero_820

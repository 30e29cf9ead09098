/*
 * Checks the scoring of nominal categories by a discriminant coordinate, together with the
 * singular value decomposition and its small numeric helpers. The decomposition is tested by
 * multiplying its factors back together and by the orthogonality of their columns, on 1-based
 * matrices. The scores have no fixed sign, so the scoring tests mostly look at what does not
 * depend on it: opposite signs, or the between-to-total ratio of a contingency table, which no
 * rival scoring may exceed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "questgrow/NominalToContinuous.h"

namespace nominal_to_continuous_test {

using namespace quest_800;

// A 1-based n x n matrix as row pointers.
struct Mat {
    // Row 0 and column 0 are padding, so n = 2 takes 9 cells and rows[1] starts at cell 3. The row
    // pointers refer to this object's own cells; a copied Mat would still point into the source.
    explicit Mat(int n) : cells((n + 1) * (n + 1), 0.0), rows(n + 1) {
        for (int i = 0; i <= n; ++i) rows[i] = cells.data() + i * (n + 1);
    }
    std::vector<double> cells;
    std::vector<double*> rows;
};

// The ratio of the between-class to the total sum of squares of the category scores z.
double SeparationRatio(const statcom_800::ContingencyTable& t, const std::vector<double>& z) {
    const std::vector<int> classes = t.GetDependentValues(nullptr);
    const std::vector<int> cats = t.GetPredictorValues();
    double n = 0, sum = 0;
    for (int c : classes)
        for (std::size_t k = 0; k < cats.size(); ++k) {
            n += t.GetCellValue(c, cats[k]);
            sum += t.GetCellValue(c, cats[k]) * z[k];
        }
    const double grand = sum / n;
    double total = 0, between = 0;
    for (int c : classes) {
        double nc = 0, sc = 0;
        for (std::size_t k = 0; k < cats.size(); ++k) {
            const double o = t.GetCellValue(c, cats[k]);
            nc += o;
            sc += o * z[k];
            total += o * (z[k] - grand) * (z[k] - grand);
        }
        // A class without records has no mean, and dividing by its zero count would spoil the sum.
        if (nc > 0) between += nc * (sc / nc - grand) * (sc / nc - grand);
    }
    return between / total;
}

TEST(SvdHelpers, Table) {
    EXPECT_EQ(pythag(3, 4), 5.0);
    EXPECT_EQ(pythag(-4, 3), 5.0);
    EXPECT_EQ(pythag(0, 0), 0.0);
    // SIGN gives the first argument's magnitude the sign of the second, and a zero of either sign
    // counts as positive.
    EXPECT_EQ(SIGN(2, -0.0), 2.0);
    EXPECT_EQ(SIGN(-2, 0.0), 2.0);
    EXPECT_EQ(SIGN(2, -1), -2.0);
    EXPECT_EQ(FMAX(1, 2), 2.0);
    EXPECT_EQ(IMIN(1, 2), 1);
    EXPECT_EQ(SQR(-3), 9.0);
    // Squaring 1e200 directly would overflow a double, so this passes only if the arguments are
    // scaled first. The tolerance is about 1e-14 of the result.
    EXPECT_NEAR(pythag(1e200, 1e200), std::sqrt(2.0) * 1e200, 1e186);
}

TEST(Svdcmp, ReconstructsAndIsOrthogonal) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uni(-1, 1);
    for (int n : {1, 2, 3, 6, 12}) {
        // svdcmp overwrites a with the left factor, so orig keeps the input for the comparison.
        Mat a(n), orig(n), v(n);
        std::vector<double> w(n + 1, 0.0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) orig.rows[i][j] = a.rows[i][j] = uni(gen);
        // A rank-deficient case: the last row repeats the first.
        if (n > 2)
            for (int j = 1; j <= n; ++j) orig.rows[n][j] = a.rows[n][j] = a.rows[1][j];
        svdcmp(a.rows.data(), n, n, w.data(), v.rows.data());
        for (int i = 1; i <= n; ++i) {
            EXPECT_GE(w[i], 0.0);
            for (int j = 1; j <= n; ++j) {
                double x = 0, vtv = 0, utu = 0;
                for (int k = 1; k <= n; ++k) {
                    // Rebuilds a cell as the sum of U[i][k] w[k] V[j][k]; v holds V itself, not
                    // its transpose, hence the index j first.
                    x += a.rows[i][k] * w[k] * v.rows[j][k];
                    vtv += v.rows[k][i] * v.rows[k][j];
                    // Columns of U are checked only where both singular values are above zero. The
                    // repeated row makes one value vanish, and that column need not have unit
                    // length; V is checked in full.
                    if (w[i] > 1e-12 && w[j] > 1e-12) utu += a.rows[k][i] * a.rows[k][j];
                }
                EXPECT_NEAR(x, orig.rows[i][j], 1e-13) << n;
                EXPECT_NEAR(vtv, i == j ? 1.0 : 0.0, 1e-13) << n;
                if (w[i] > 1e-12 && w[j] > 1e-12) {
                    EXPECT_NEAR(utu, i == j ? 1.0 : 0.0, 1e-13) << n;
                }
            }
        }
    }
}

TEST(Svdcmp, ZeroMatrix) {
    Mat a(3), v(3);
    // Starting from 1 shows that the zeros expected below were written by svdcmp.
    std::vector<double> w(4, 1.0);
    svdcmp(a.rows.data(), 3, 3, w.data(), v.rows.data());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w[i], 0.0);
}

TEST(NominalToContinuous, PerfectSeparationHasOppositeSigns) {
    statcom_800::ContingencyTable t;
    t.Update(0, 0, 10);
    t.Update(1, 1, 10);
    std::vector<double> z(2, 0.0);
    NominalToContinuous(t, z);
    // The overall sign of a discriminant coordinate is arbitrary, so only the product is tested.
    EXPECT_LT(z[0] * z[1], 0.0);
    EXPECT_NEAR(SeparationRatio(t, z), 1.0, 1e-12);
}

TEST(NominalToContinuous, SingleCategoryIsZeroAndResultIsAdded) {
    statcom_800::ContingencyTable t;
    // Category code 3 is the only one present, so the table has one column and z one element:
    // scores are stored by position.
    t.Update(0, 3, 4);
    t.Update(1, 3, 5);
    std::vector<double> z(1, 0.0);
    NominalToContinuous(t, z);
    EXPECT_EQ(z[0], 0.0);

    statcom_800::ContingencyTable u;
    u.Update(0, 0, 10);
    u.Update(1, 1, 10);
    std::vector<double> fresh(2, 0.0), base = {1.5, -2.0};
    NominalToContinuous(u, fresh);
    // The scores are added to what the vector holds, so a caller wanting plain coordinates must
    // pass zeros. The same table gives the same sign both times, which makes the sums comparable.
    NominalToContinuous(u, base);
    EXPECT_DOUBLE_EQ(base[0], 1.5 + fresh[0]);
    EXPECT_DOUBLE_EQ(base[1], -2.0 + fresh[1]);
}

// The coordinates separate the classes at least as well as any other scoring of the
// categories (the largest discriminant coordinate maximises the between-to-total ratio).
TEST(NominalToContinuous, MaximisesSeparation) {
    statcom_800::ContingencyTable t;
    const double cells[3][4] = {{20, 5, 3, 2}, {4, 15, 6, 10}, {1, 3, 12, 9}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k) t.Update(c, k, cells[c][k]);
    std::vector<double> z(4, 0.0);
    NominalToContinuous(t, z);
    const double best = SeparationRatio(t, z);
    EXPECT_GT(best, 0.0);
    EXPECT_LE(best, 1.0);
    std::mt19937 gen(3);
    std::normal_distribution<double> norm;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<double> other(4);
        for (double& x : other) x = norm(gen);
        // The margin of 1e-12 absorbs rounding when a random scoring comes very close to the
        // optimum.
        EXPECT_LE(SeparationRatio(t, other), best + 1e-12);
    }
    // Small perturbations of the optimum do no better either.
    for (int k = 0; k < 4; ++k) {
        std::vector<double> other = z;
        other[k] += 1e-3;
        EXPECT_LE(SeparationRatio(t, other), best + 1e-12);
    }
}

}  // namespace nominal_to_continuous_test

/*
 * Pins down the edge cases of the numeric helpers: comparison of doubles within a relative
 * tolerance, rounding of halves, and small matrices. The tests share no state. Within the matrix
 * test the order matters, since the transpose overwrites the operand that the product has just
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "treecache/MathUtils.h"

namespace math_utils_test {

using namespace statcom_800;

TEST(TreeMathUtils, ComparisonTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double a, b; int compare; bool equal; };
    const Case cases[] = {
        {1.0, 1.0 + 1e-15, 0, true},
        {1.0, 1.0 + 1e-13, -1, false},
        {1.0 + 1e-13, 1.0, 1, false},
        {0.0, 1e-300, -1, false},     // no tolerance at zero
        {1e-300, 0.0, 1, false},
        {0.0, -0.0, 0, true},
        {inf, inf, 0, false},         // CompareDoubles's infinity rule; IsEqualTo has none
        {-inf, -inf, 0, false},       // the difference is NaN: compares as 0, not equal
        {inf, 1.0, 1, false},         // an infinite difference is never within the tolerance
        {1.0, inf, -1, false},
        {-inf, 1.0, -1, false},
        {inf, -inf, 1, false},
        {-1e308, inf, -1, false},
        {nan, 1.0, 0, false},         // NaN compares as equal and is never equal
        {1.0, nan, 0, false},
        {-2.0, -2.0 * (1 + 1e-14), 0, true},
        {-2.0, -2.0 * (1 + 1e-13), 1, false},
        {1e10, 1e10 + 1e-3, -1, false},
    };
    // Greater and less must agree with CompareDoubles on every row. Equality is checked on its own
    // because a result of 0 does not imply it, as the NaN rows show.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareDoubles(c.a, c.b), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(IsEqualTo(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(IsGreaterThan(c.a, c.b), c.compare == 1);
        EXPECT_EQ(IsLessThan(c.a, c.b), c.compare == -1);
    }
    // The third argument scales the tolerance: a gap of about 4.4e-16 is too wide at scale 1 but
    // passes at 10. Against zero even a scale of 1e6 does not help.
    EXPECT_FALSE(IsZeroDiff(1.0, 1.0 + 4e-16, 1.0));
    EXPECT_TRUE(IsZeroDiff(1.0, 1.0 + 4e-16, 10.0));
    EXPECT_FALSE(IsZeroDiff(0.0, 1e-300, 1e6));
    EXPECT_EQ(MathUtils::TOLERANCE, 1e-10);
}

TEST(TreeMathUtils, Round) {
    // Halves go up, not away from zero: -1.5 gives -1, where std::round would give -2.
    const double cases[][2] = {{2.5, 3}, {-0.5, 0}, {-1.5, -1}, {2.4999999999, 2}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(MathUtils::Round(c[0]), c[1]) << c[0];
}

TEST(TreeMathUtils, SmallMatrices) {
    SymMatrix empty(0);
    EXPECT_EQ(empty.GetNumCells(), 0u);
    EXPECT_EQ(empty.GetSize(), 0u);
    SymMatrix m(3);
    // One triangle is stored, 3 * 4 / 2 = 6 cells, so (2, 0) and (0, 2) are the same cell.
    EXPECT_EQ(m.GetNumCells(), 6u);
    m.SetAt(2, 0, 5);
    EXPECT_EQ(m.GetAt(0, 2), 5);
    m.AddAt(1, 1, 2);
    m.AddAt(1, 1, 2);
    EXPECT_EQ(m.GetAt(1, 1), 4);
    SymMatrix copy = m;
    copy.SetAt(0, 2, 1);
    EXPECT_EQ(m.GetAt(2, 0), 5);

    double a0[] = {1, 2}, a1[] = {3, 4}, b0[] = {5, 6}, b1[] = {7, 8}, c0[2], c1[2];
    double* A[] = {a0, a1};
    double* B[] = {b0, b1};
    double* C[] = {c0, c1};
    SquareMatrixMult(A, B, C, 2);
    EXPECT_EQ(c0[0], 19);
    EXPECT_EQ(c0[1], 22);
    EXPECT_EQ(c1[0], 43);
    EXPECT_EQ(c1[1], 50);
    SquareMatrixTrans(A, 2);
    EXPECT_EQ(a0[0], 1);
    EXPECT_EQ(a0[1], 3);
    EXPECT_EQ(a1[0], 2);
    EXPECT_EQ(a1[1], 4);
    double one = 7;
    double* single[] = {&one};
    SquareMatrixTrans(single, 1);
    EXPECT_EQ(one, 7);
    // A marker to show that a product of size 0 writes nothing.
    c0[0] = 99;
    SquareMatrixMult(A, B, C, 0);
    EXPECT_EQ(c0[0], 99);
}

}  // namespace math_utils_test

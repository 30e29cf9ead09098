// The small dense algebra: packed symmetric matrices, the Cholesky solver and the dumps.
#include "TsTestSupport.h"

#include "DisplayCapture.h"
#include "tseval/LaMath.h"

namespace la_math_test {

using namespace AkVelmoraScore_820;

// Only one triangle is stored, row by row, with element (i, j) for i >= j at i * (i + 1) / 2 + j.
// Both (0, 1) and (1, 0) therefore mean index 1.
TEST(DSymMat, PackedElementsAreShared) {
    DSymMat m(2, 0.0);
    m(0, 1) = 3.0;
    EXPECT_EQ(3.0, m(1, 0));
    EXPECT_EQ(3.0, m.AsArray()[1]);
    // The second dimension has no effect: 3 by 4 becomes order 3 with 6 stored elements. Resize
    // treats its second argument the same way and leaves zeros, not the old 1.5.
    DSymMat r(3, 4, 1.5);
    EXPECT_EQ(3u, r.Rows());
    EXPECT_EQ(6u, r.AsArray().size());
    r.Resize(2, 9);
    EXPECT_EQ(0.0, r(1, 1));
}

// The order is the largest n with n * (n + 1) / 2 <= k, and surplus elements are dropped: 7 values
// give order 3 from the first 6, and 14 give order 4 from the first 10.
TEST(DSymMat, ResetTakesTheLargestTriangle) {
    struct Case { std::size_t k; unsigned long order; };
    for (const Case& c : {Case{7, 3}, Case{6, 3}, Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{10, 4}, Case{14, 4}}) {
        std::valarray<double> packed(c.k);
        for (std::size_t i = 0; i < c.k; ++i) packed[i] = static_cast<double>(i + 1);
        DSymMat m;
        m.Reset(packed);
        EXPECT_EQ(c.order, m.Rows()) << c.k;
        EXPECT_EQ(c.order * (c.order + 1) / 2, m.AsArray().size()) << c.k;
    }
    std::valarray<double> seven = {1, 2, 3, 4, 5, 6, 7};
    DSymMat m;
    m.Reset(seven);
    EXPECT_EQ(6.0, m(2, 2));
    EXPECT_EQ(4.0, m(0, 2));
}

TEST(DSymMat, SolveSmallSystems) {
    DSymMat m(2, 0.0);
    m(0, 0) = 4;
    m(0, 1) = 2;
    m(1, 1) = 3;
    // The factor of [[4, 2], [2, 3]] has rows (2) and (1, sqrt 2). Forward substitution gives (1,
    // 0), back substitution (0.5, 0). Solve overwrites the right-hand side with the solution.
    std::valarray<double> b = {2, 1};
    EXPECT_EQ(0u, m.Solve(b));
    EXPECT_DOUBLE_EQ(0.5, b[0]);
    EXPECT_NEAR(0.0, b[1], 1e-16);
    DMathVec v(2, 1.0);
    v(0) = 2;
    // Solving again with the same matrix works because Solve leaves its elements unfactored.
    EXPECT_EQ(0u, m.Solve(v));
    EXPECT_DOUBLE_EQ(0.5, v(0));
}

TEST(DSymMat, SingularMatricesCountRefusedPivots) {
    struct Case { std::valarray<double> packed; unsigned long count; };
    const Case cases[] = {
        {{1, 1, 1}, 1},                 // [[1, 1], [1, 1]]
        {{0, 0, 0}, 2},                 // zero matrix
        {{1, 1, 1, 1, 1, 1}, 2},        // rank one of order 3
        {{1, 0, 1, 1, 1, 2}, 1},        // third row the sum of the first two
        {{1, 1, 1 + 1e-10}, 1},         // reduced pivot 1e-10, below 1e-8 of its diagonal element
    };
    for (const Case& c : cases) {
        DSymMat m;
        m.Reset(c.packed);
        std::valarray<double> b(1.0, m.Rows());
        // DChol factors in place, so it gets a copy and the matrix is still intact for Solve.
        std::valarray<double> copy = m.AsArray();
        const unsigned long failed = LaMath::DChol(&copy[0], DSymMat::kSolveTolerance, m.Rows());
        EXPECT_EQ(c.count, failed);
        EXPECT_EQ(c.count, m.Solve(b));
        EXPECT_EQ(1.0, b[0]) << "b untouched when the factorisation fails";
    }
}

TEST(LaMath, RefusedPivotZeroesItsColumn) {
    // [[1, 1, 0], [1, 1, 0], [0, 0, 4]]: pivot 1 refused, L(1,1) = 0 and L(2,1) = 0.
    std::valarray<double> a = {1, 1, 1, 0, 0, 4};
    EXPECT_EQ(1u, LaMath::DChol(&a[0], 1e-8, 3));
    EXPECT_EQ(0.0, a[2]);
    EXPECT_EQ(0.0, a[4]);
    // The factorisation goes on after a refused pivot: the last one is sqrt(4) = 2.
    EXPECT_EQ(2.0, a[5]);
    double b[3] = {1, 1, 1};
    // Each triangular solver counts the zero on the diagonal and returns 1 instead of dividing by
    // it.
    EXPECT_EQ(1u, LaMath::DLtrSolve(&a[0], b, 3));
    EXPECT_EQ(1u, LaMath::DUtrSolve(&a[0], b, 3));
}

TEST(LaMath, DotKernels) {
    const double x[3] = {1, 2, 3};
    const double y[3] = {4, 5, 6};
    EXPECT_EQ(32.0, LaMath::DDot(x, y, 3));
    EXPECT_EQ(0.0, LaMath::DDot(x, y, 0));
    EXPECT_EQ(0.0, LaMath::DDot(x, y, -2));
    // Column 0 of a packed order-4 triangle: elements 0, 1, 3, 6.
    const double packed[10] = {1, 2, 0, 3, 0, 0, 4, 0, 0, 0};
    const double ones[4] = {1, 10, 100, 1000};
    // The stride grows by one after each element, as a column in row-wise packed storage requires.
    // The powers of ten give each element its own digit, 4321, so a wrongly picked one is easy to
    // spot.
    EXPECT_EQ(1 + 20 + 300 + 4000.0, LaMath::DDotIIncr(ones, packed, 4, 1));
    EXPECT_EQ(0.0, LaMath::DDotIIncr(ones, packed, 0, 1));
}

TEST(LaMath, SolveMatchesR) {
    const tstest::Tagged ref = tstest::ReadTagged("smoothing_r.txt");
    ASSERT_EQ(13u, ref.at("SOLVE").size());
    for (const auto& words : ref.at("SOLVE")) {
        const unsigned long n = std::stoul(words[0]);
        // Starts behind the order in words[0]. Group moves the position forward, so matrix,
        // right-hand side and solution must be read in this order.
        std::size_t at = 1;
        const std::vector<double> packed = tstest::Group(words, at);
        const std::vector<double> b = tstest::Group(words, at);
        const std::vector<double> x = tstest::Group(words, at);
        DSymMat m;
        m.Reset(std::valarray<double>(packed.data(), packed.size()));
        // Reset derives the order from the element count, so this catches a row whose stated order
        // and data disagree.
        ASSERT_EQ(n, m.Rows());
        std::valarray<double> sol(b.data(), b.size());
        EXPECT_EQ(0u, m.Solve(sol));
        for (unsigned long i = 0; i < n; ++i) tstest::ExpectClose(x[i], sol[i], 1e-12, "order " + words[0]);
    }
}

TEST(LaMath, Dumps) {
    const std::string vec = displaytest::Captured([] { DMathVec(3, 1.5).Display("v"); });
    EXPECT_EQ("\nDMathVec v\nNumber of elements = 3\nBounds checking is disabled\n 1.5 1.5 1.5\n", vec);
    DSymMat m(2, 0.0);
    m(0, 0) = 4;
    // Setting (1, 0) is enough: the dump prints full rows, and the 2 appears in row 0 as well.
    m(1, 0) = 2;
    m(1, 1) = 3;
    const std::string mat = displaytest::Captured([&m] { m.Display("A"); });
    EXPECT_EQ("\nDSymMat A\nNumber of rows = 2\nBounds checking is disabled\nrow 0: 4 2\nrow 1: 2 3\n", mat);
}

}  // namespace la_math_test

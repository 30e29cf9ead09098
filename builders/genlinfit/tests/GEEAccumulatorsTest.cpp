#include "genlinfit/GEEGradientVector.h"
#include "genlinfit/GEEHessianMatrix.h"

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace gee_accumulators_test {

using GZLM_NAMESPACE_800::GEEGradientVector;
using GZLM_NAMESPACE_800::GEEHessianMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

AkRectMatrix Rect(int rows, int cols, const std::vector<double>& byRows) {
    AkRectMatrix m(rows, cols, true);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m.SetElem(i, j, byRows[static_cast<std::size_t>(i * cols + j)]);
    return m;
}

// M = [[1, 2], [0, -1], [3, 0.5]], u = (2, -4): M u = (-6, 4, 4); a second increment doubles it.
TEST(GEEAccumulatorsTest, GradientSumsProducts) {
    GEEGradientVector g(3);
    EXPECT_EQ(g.GetValue(), (std::vector<double>{0.0, 0.0, 0.0}));
    const AkRectMatrix m = Rect(3, 2, {1, 2, 0, -1, 3, 0.5});
    ASSERT_TRUE(g.Increment(m, {2.0, -4.0}));
    EXPECT_EQ(g.GetValue(), (std::vector<double>{-6.0, 4.0, 4.0}));
    ASSERT_TRUE(g.Increment(m, {2.0, -4.0}));
    EXPECT_EQ(g.GetValue(), (std::vector<double>{-12.0, 8.0, 8.0}));
    g.Clear();
    EXPECT_EQ(g.GetValue(), (std::vector<double>{0.0, 0.0, 0.0}));
}

// A residual vector shorter than M's columns, or an M of another row count, is refused and the
// sum stays as it was.
TEST(GEEAccumulatorsTest, GradientSizeMismatchLeavesSum) {
    GEEGradientVector g(2);
    ASSERT_TRUE(g.Increment(Rect(2, 1, {1, 2}), {3.0}));
    EXPECT_FALSE(g.Increment(Rect(2, 2, {1, 1, 1, 1}), {1.0}));
    EXPECT_FALSE(g.Increment(Rect(3, 1, {1, 1, 1}), {1.0}));
    EXPECT_EQ(g.GetValue(), (std::vector<double>{3.0, 6.0}));
    const std::string text = displaytest::Captured([&] { g.Display(); });
    EXPECT_NE(text.find("GEEGradientVector display start"), std::string::npos);
    EXPECT_NE(text.find("the vector of gradients"), std::string::npos);
    EXPECT_NE(text.find("GEEGradientVector display end"), std::string::npos);
}

// M D' with M = [[1, 2], [3, 4]] and D = [[0, 1], [1, 0]] is [[2, 1], [4, 3]], not symmetric:
// GetValue reads (0, 0) = 2, (1, 0) = 4, (1, 1) = 3; the 1 above the diagonal is never read.
TEST(GEEAccumulatorsTest, HessianReadsLowerTriangle) {
    GEEHessianMatrix h(2);
    const AkRectMatrix m = Rect(2, 2, {1, 2, 3, 4});
    const AkRectMatrix d = Rect(2, 2, {0, 1, 1, 0});
    ASSERT_TRUE(h.Increment(m, d));
    AkSymMatrix v = h.GetValue();
    ASSERT_EQ(v.GetNRows(), 2);
    EXPECT_EQ(v.GetElem(0, 0), 2.0);
    EXPECT_EQ(v.GetElem(1, 0), 4.0);
    EXPECT_EQ(v.GetElem(0, 1), 4.0);
    EXPECT_EQ(v.GetElem(1, 1), 3.0);
    ASSERT_TRUE(h.Increment(m, d));
    v = h.GetValue();
    EXPECT_EQ(v.GetElem(1, 0), 8.0);
    h.Clear();
    EXPECT_EQ(h.GetValue().GetElem(1, 0), 0.0);
}

// Column counts that differ, or a matrix without P rows, are refused with the sum unchanged.
TEST(GEEAccumulatorsTest, HessianSizeMismatchLeavesSum) {
    GEEHessianMatrix h(2);
    ASSERT_TRUE(h.Increment(Rect(2, 1, {1, 2}), Rect(2, 1, {1, 1})));
    EXPECT_FALSE(h.Increment(Rect(2, 2, {1, 1, 1, 1}), Rect(2, 1, {1, 1})));
    EXPECT_FALSE(h.Increment(Rect(3, 1, {1, 1, 1}), Rect(3, 1, {1, 1, 1})));
    EXPECT_FALSE(h.Increment(Rect(2, 1, {1, 1}), Rect(3, 1, {1, 1, 1})));
    const AkSymMatrix v = h.GetValue();
    EXPECT_EQ(v.GetElem(0, 0), 1.0);
    EXPECT_EQ(v.GetElem(1, 0), 2.0);
    EXPECT_EQ(v.GetElem(1, 1), 2.0);
    const std::string text = displaytest::Captured([&] { h.Display(); });
    EXPECT_NE(text.find("GEEHessianMatrix display start"), std::string::npos);
    EXPECT_NE(text.find("GEEHessianMatrix display end"), std::string::npos);
}

}  // namespace gee_accumulators_test

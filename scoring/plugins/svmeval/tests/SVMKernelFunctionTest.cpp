// The four kernels on sparse vectors (one merge over ascending indices) and their dense forms.
#include "svmeval/SVMKernelFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AkSVM_700;

namespace {

// x = {0: 1, 2: 3}, y = {1: 5, 2: 2}: x·y = 6, |x - y|² = 1 + 25 + 1.
const std::vector<int> kXi = {0, 2};
const std::vector<double> kXv = {1.0, 3.0};
const std::vector<int> kYi = {1, 2};
const std::vector<double> kYv = {5.0, 2.0};

TEST(SVMKernelFunction, SparseFormsMergeAscendingIndices) {
    EXPECT_EQ(SVMKFLinear().Evaluate(kXi, kXv, kYi, kYv), 6.0);
    EXPECT_DOUBLE_EQ(SVMKFRBF(0.5).Evaluate(kXi, kXv, kYi, kYv), std::exp(-0.5 * 27.0));
    EXPECT_EQ(SVMKFPolynomial(0.5, 1.0, 2).Evaluate(kXi, kXv, kYi, kYv), 16.0);
    // Transcendental values within 4 ulps: the expected side may be folded at compile time.
    EXPECT_DOUBLE_EQ(SVMKFSigmoid(0.1, -1.0).Evaluate(kXi, kXv, kYi, kYv), std::tanh(0.1 * 6.0 - 1.0));
    // Symmetric, and an index only in the longer tail still counts in the distance.
    EXPECT_DOUBLE_EQ(SVMKFRBF(0.5).Evaluate(kYi, kYv, kXi, kXv), std::exp(-0.5 * 27.0));
    EXPECT_EQ(SVMKernelFunction::SparseSquaredDistance({0}, {1.0}, {0, 5, 9}, {1.0, 2.0, 3.0}), 13.0);
    EXPECT_EQ(SVMKernelFunction::SparseSquaredDistance({}, {}, {}, {}), 0.0);
}

TEST(SVMKernelFunction, DenseFormsRunOverTheFirstVector) {
    const std::vector<double> x = {1.0, 0.0, 3.0};
    const std::vector<double> y = {0.0, 5.0, 2.0, 100.0};
    EXPECT_EQ(SVMKFLinear().Evaluate(x, y), 6.0);
    EXPECT_DOUBLE_EQ(SVMKFRBF(0.5).Evaluate(x, y), std::exp(-0.5 * 27.0));
    EXPECT_EQ(SVMKFPolynomial(1.0, 0.0, 3).Evaluate(x, y), 216.0);
}

} // namespace

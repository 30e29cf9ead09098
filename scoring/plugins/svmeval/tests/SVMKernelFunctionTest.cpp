// The four kernels on sparse vectors (one merge over ascending indices) and their dense forms.
#include "svmeval/SVMKernelFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace svm_kernel_function_test {

using namespace AkSVM_700;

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

// Random sparse pairs and the kernels of sklearn.metrics.pairwise (tools/refgen/svmeval_sklearn.py).
TEST(SVMKernelFunction, SparseKernelsMatchScikitLearnPairwise) {
    // The reference forms the distance as |x|² - 2x·y + |y|², the kernel as a direct difference.
    constexpr double kRelativeTolerance = 1e-14;
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/kernels_sklearn.txt");
    ASSERT_TRUE(in.good());
    int pairs = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream tokens(line);
        double gamma = 0.0;
        double coef0 = 0.0;
        int degree = 0;
        tokens >> gamma >> coef0 >> degree;
        std::vector<int> index[2];
        std::vector<double> value[2];
        double expected[4] = {};
        int part = -1;
        int k = 0;
        for (std::string t; tokens >> t;) {
            if (t == "x" || t == "y" || t == "k") {
                part = t == "x" ? 0 : t == "y" ? 1 : 2;
            } else if (part < 2) {
                const size_t colon = t.find(':');
                index[part].push_back(std::atoi(t.substr(0, colon).c_str()));
                value[part].push_back(std::strtod(t.c_str() + colon + 1, nullptr));
            } else {
                expected[k++] = std::strtod(t.c_str(), nullptr);
            }
        }
        ASSERT_EQ(k, 4) << line;
        const SVMKFLinear linear;
        const SVMKFPolynomial polynomial(gamma, coef0, degree);
        const SVMKFRBF rbf(gamma);
        const SVMKFSigmoid sigmoid(gamma, coef0);
        const SVMKernelFunction* kernels[] = {&linear, &polynomial, &rbf, &sigmoid};
        for (int j = 0; j < 4; ++j) {
            const double got = kernels[j]->Evaluate(index[0], value[0], index[1], value[1]);
            EXPECT_NEAR(got, expected[j], kRelativeTolerance * std::fabs(expected[j]))
                << "kernel " << j << ": " << line;
        }
        ++pairs;
    }
    EXPECT_EQ(pairs, 40);
}

}  // namespace svm_kernel_function_test

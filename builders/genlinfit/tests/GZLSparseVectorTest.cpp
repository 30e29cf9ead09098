/*
 * Checks GZLSparseVector, which pairs positions with values, against literal results and against
 * reference computations written out in the tests. Validity and bounds cases use small hand-worked
 * numbers, including calls that must be refused without changing their target. The products are
 * compared with loops over the dense form that ConvertToRegularVector yields, so that conversion
 * underpins the later comparisons. Category probabilities are compared with a long double softmax
 * over linear predictors large enough to overflow a plain exponential.
 */
#include "genlinfit/GZLSparseVector.h"

#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gzl_sparse_vector_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLSparseVector;
using ReVero_820::AkSymMatrix;

TEST(GZLSparseVectorTest, ValidityAndDenseForm) {
    const std::vector<int> repeated = {0, 3, 3};
    const std::vector<double> three = {1, 2, 3};
    EXPECT_FALSE(GZLSparseVector(repeated, three).IsValid());
    const std::vector<int> negative = {-1, 2};
    const std::vector<double> two = {1, 2};
    EXPECT_FALSE(GZLSparseVector(negative, two).IsValid());
    // Both the sign of the first position and the unequal lengths (two positions, three values)
    // rule this one out.
    EXPECT_FALSE(GZLSparseVector(negative, three).IsValid());
    const std::vector<int> none;
    const std::vector<double> noValues;
    const GZLSparseVector empty(none, noValues);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetMinVecSize(), 0);

    const std::vector<int> pos = {2, 5};
    const std::vector<double> val = {1.5, -1};
    const GZLSparseVector v(pos, val);
    ASSERT_TRUE(v.IsValid());
    // The old content must neither survive nor limit the size: the result has last position + 1 =
    // 6 elements, with zeros in the gaps.
    std::vector<double> dense = {9};
    EXPECT_EQ(v.ConvertToRegularVector(dense), 6);
    EXPECT_EQ(dense, (std::vector<double>{0, 0, 1.5, 0, 0, -1}));
    EXPECT_EQ(v.GetMinVecSize(), 6);
    EXPECT_EQ(v.GetIndex(1), 5);
    // An index outside the stored entries yields -1 from GetIndex and a missing value from
    // GetValue, not an out-of-range read.
    EXPECT_EQ(v.GetIndex(2), -1);
    EXPECT_EQ(v.GetValue(0), 1.5);
    EXPECT_TRUE(AkMV::IsMissing(v.GetValue(-1)));
}

TEST(GZLSparseVectorTest, BoundsOfThePartOperations) {
    const std::vector<int> last4 = {1, 4};
    const std::vector<int> last5 = {1, 5};
    const std::vector<double> val = {2, 3};
    std::vector<double> v(9, 1.0);
    // Position p lands on element 4 + p, so 1 and 4 reach elements 5 and 8, the latter being the
    // last of nine: 1 + 2 * 2 = 5 and 1 + 3 * 2 = 7.
    EXPECT_TRUE(GZLSparseVector(last4, val).IncrementPart(v, 4, 2.0));
    EXPECT_EQ(v, (std::vector<double>{1, 1, 1, 1, 1, 5, 1, 1, 7}));
    const std::vector<double> before = v;
    // Position 5 would land on element 9, one past the end, while position 1 would still fit. The
    // comparison with the saved copy shows that a refused call leaves no partial update.
    EXPECT_FALSE(GZLSparseVector(last5, val).IncrementPart(v, 4, 2.0));
    EXPECT_FALSE(GZLSparseVector(last4, val).IncrementPart(v, -1, 2.0));
    EXPECT_EQ(v, before);
    // The inner product has no status to return, so a part that does not fit gives 0.
    EXPECT_EQ(GZLSparseVector(last5, val).InnerProductWithPart(v, 4), 0.0);
    EXPECT_EQ(GZLSparseVector(last4, val).InnerProductWithPart(v, 4), 2 * 5 + 3 * 7.0);

    AkSymMatrix m(6, true);
    // The highest index touched would be 1 + 5 = 6 in a matrix of order 6. The next two calls
    // exceed it by the row (6) and by the column (2 + 4 = 6).
    EXPECT_FALSE(GZLSparseVector(last5, val).QuadraticOuterProductPartIncr(m, 1, 1.0));
    EXPECT_FALSE(GZLSparseVector(last4, val).IncrementRowPart(m, 6, 0, 1.0));
    EXPECT_FALSE(GZLSparseVector(last4, val).IncrementRowPart(m, 0, 2, 1.0));
    for (double x : m.AsVector())
        EXPECT_EQ(x, 0.0);
    const std::vector<int> none;
    const std::vector<double> noValues;
    // With no entries nothing is touched, so even an offset far beyond the end is accepted.
    EXPECT_TRUE(GZLSparseVector(none, noValues).IncrementPart(v, 100, 1.0));
    EXPECT_TRUE(GZLSparseVector(none, noValues).QuadraticOuterProductPartIncr(m, 100, 1.0));
}

// Every product against the dense computation on the same numbers.
TEST(GZLSparseVectorTest, ProductsEqualDenseOnes) {
    // Positions 0 and 7 are the ends of the dense form, so with offset 3 the part runs exactly to
    // the last index, 3 + 7 = 10.
    const std::vector<int> pos = {0, 3, 4, 7};
    const std::vector<double> val = {0.3, -1.7, 2.25, 0.1};
    const GZLSparseVector sv(pos, val);
    std::vector<double> x;
    sv.ConvertToRegularVector(x);
    const int n = 8, offset = 3, order = n + offset;
    std::vector<double> beta(order);
    for (int i = 0; i < order; ++i)
        beta[i] = std::sin(1.0 + i) * 3.0;
    const double w = 0.7;
    const double tol = 1e-15;

    double dot = 0.0, size = 0.0;
    for (int i = 0; i < n; ++i) {
        dot += x[i] * beta[offset + i];
        // Terms of opposite sign can cancel, so the rounding allowance scales with the sum of
        // magnitudes rather than with the result.
        size += std::fabs(x[i] * beta[offset + i]);
    }
    EXPECT_NEAR(sv.InnerProductWithPart(beta, offset), dot, tol * size);

    std::vector<double> inc = beta;
    ASSERT_TRUE(sv.IncrementPart(inc, offset, w));
    for (int i = 0; i < order; ++i) {
        const double expected = beta[i] + (i >= offset ? x[i - offset] * w : 0.0);
        EXPECT_NEAR(inc[i], expected, tol * std::fabs(expected)) << i;
    }

    AkSymMatrix full(order, true);
    for (int i = 0; i < order; ++i)
        for (int j = 0; j <= i; ++j)
            full.SetElem(i, j, 0.5 * (i + 1) - 0.25 * j);
    AkSymMatrix part = full;
    ASSERT_TRUE(sv.QuadraticOuterProductPartIncr(part, offset, w));
    AkSymMatrix incr = full;
    // This form takes no offset: it adds to the leading 8 by 8 block and must leave the order at
    // 11.
    sv.QuadraticOuterProductIncr(incr, w);
    AkSymMatrix outer;
    sv.QuadraticOuterProduct(outer);
    ASSERT_EQ(outer.GetNRows(), n);
    ASSERT_EQ(incr.GetNRows(), order);
    for (int i = 0; i < order; ++i) {
        for (int j = 0; j <= i; ++j) {
            const double xx = i >= offset && j >= offset ? x[i - offset] * x[j - offset] : 0.0;
            const double e1 = full.GetElem(i, j) + xx * w;
            EXPECT_NEAR(part.GetElem(i, j), e1, tol * std::fabs(e1)) << i << "," << j;
            const double d = i < n ? x[i] * x[j] : 0.0;
            const double e2 = full.GetElem(i, j) + d * w;
            EXPECT_NEAR(incr.GetElem(i, j), e2, tol * std::fabs(e2)) << i << "," << j;
            if (i < n) {
                // Where either factor is zero the tolerance is zero too, so the element must be
                // exactly 0.
                EXPECT_NEAR(outer.GetElem(i, j), d, tol * std::fabs(d)) << i << "," << j;
            }
        }
    }

    AkSymMatrix rows = full;
    // Columns 3, 6, 7 and 10 change, and those past 5 lie beyond the diagonal, so they are the
    // same elements as (6, 5), (7, 5) and (10, 5). Column 6 becomes 2.25 - 1.7 * 0.7 = 1.06.
    ASSERT_TRUE(sv.IncrementRowPart(rows, 5, offset, w));
    for (int j = 0; j < order; ++j) {
        const double e = full.GetElem(5, j) + (j >= offset ? x[j - offset] * w : 0.0);
        EXPECT_NEAR(rows.GetElem(5, j), e, tol * std::fabs(e)) << j;
    }
}

// Softmax over J categories, the last the reference (eta 0), in long double.
std::vector<long double> Softmax(const std::vector<double>& eta) {
    // Starting at 0 counts the reference category in the maximum. With it subtracted no exponent
    // is positive, so an eta of 1000 becomes exp(0) = 1 instead of overflowing.
    long double hi = 0;
    for (double e : eta)
        hi = std::max<long double>(hi, e);
    long double sum = std::exp(-hi);
    for (double e : eta)
        sum += std::exp(static_cast<long double>(e) - hi);
    std::vector<long double> p;
    for (double e : eta)
        p.push_back(std::exp(static_cast<long double>(e) - hi) / sum);
    p.push_back(std::exp(-hi) / sum);
    return p;
}

TEST(GZLSparseVectorTest, ProbabilitiesEqualALongDoubleSoftmax) {
    const std::vector<int> pos = {0};
    const std::vector<double> one = {1.0};
    const GZLSparseVector sv(pos, one);
    // Block size 2: category j's coefficient for position 0 is beta[2j].
    const std::vector<std::vector<double>> etas = {
        {0.5, -0.5}, {3.0, 1.0, -2.0}, {1000.0, 0.0}, {-1000.0, -999.0}, {1000.0, 1000.0, -1000.0},
        {-1000.0, 0.0}, {700.0, -700.0}, {0.0, 0.0, 0.0}, {2.0, 2.0}};
    for (const auto& eta : etas) {
        const int nCat = static_cast<int>(eta.size()) + 1;
        std::vector<double> beta(2 * (nCat - 1), 0.0);
        for (int j = 0; j + 1 < nCat; ++j)
            beta[2 * j] = eta[j];
        std::vector<double> probs;
        double logLast = 0.0;
        ASSERT_TRUE(sv.ComputeProbabilities(beta, nCat, 2, probs, logLast));
        ASSERT_EQ(static_cast<int>(probs.size()), nCat);
        const std::vector<long double> ref = Softmax(eta);
        for (int j = 0; j < nCat; ++j) {
            EXPECT_TRUE(std::isfinite(probs[j]));
            // A few ulps relative, or absolute below the smallest normal probability computed.
            EXPECT_NEAR(probs[j], static_cast<double>(ref[j]), 4e-16 * static_cast<double>(ref[j]) + 1e-300)
                << "eta[0] " << eta[0] << " category " << j;
        }
        const long double logRef = std::log(ref[nCat - 1]);
        // Where long double is no wider than double, exp(-1000) underflows to 0 and its log is
        // infinite, so there is nothing to compare with.
        if (std::isfinite(static_cast<double>(logRef)) && ref[nCat - 1] > 0) {
            EXPECT_NEAR(logLast, static_cast<double>(logRef), 1e-13 * (1 + std::fabs(static_cast<double>(logRef))));
        }
    }
    // The worked case: exp(0.5), exp(-0.5), 1 over their sum.
    std::vector<double> probs;
    double logLast;
    // Category 0 reads element 0 and category 1 element 2. The sum is about 3.2553, giving roughly
    // 0.5065 for the first, 0.3072 for the reference and -1.1803 for its log.
    ASSERT_TRUE(sv.ComputeProbabilities({0.5, 0, -0.5, 0}, 3, 2, probs, logLast));
    const double sum = std::exp(0.5) + std::exp(-0.5) + 1.0;
    EXPECT_NEAR(probs[0], std::exp(0.5) / sum, 4e-16);
    EXPECT_NEAR(probs[2], 1.0 / sum, 4e-16);
    EXPECT_NEAR(logLast, -std::log(sum), 1e-15);
    // eta 1000 alone: probability 1, the others 0, the log of the reference -1000.
    ASSERT_TRUE(sv.ComputeProbabilities({1000.0, 0.0}, 2, 2, probs, logLast));
    // Exact equality holds because exp(-1000) is below the smallest double. The log must therefore
    // be obtained without taking the log of the stored 0.
    EXPECT_EQ(probs[0], 1.0);
    EXPECT_EQ(probs[1], 0.0);
    EXPECT_NEAR(logLast, -1000.0, 1e-12);
    // One category; refusals.
    ASSERT_TRUE(sv.ComputeProbabilities({}, 1, 2, probs, logLast));
    EXPECT_EQ(probs[0], 1.0);
    EXPECT_EQ(logLast, 0.0);
    // Two categories with block size 2 need (2 - 1) * 2 = 2 coefficients, and one is given.
    EXPECT_FALSE(sv.ComputeProbabilities({1.0}, 2, 2, probs, logLast));
    EXPECT_FALSE(sv.ComputeProbabilities({1.0, 0.0}, 0, 2, probs, logLast));
    const std::vector<int> far = {3};
    // Position 3 would index the four coefficients without overrun but lies outside a block of 2,
    // so the block size is the limit that counts.
    EXPECT_FALSE(GZLSparseVector(far, one).ComputeProbabilities({1, 0, 0, 0}, 2, 2, probs, logLast));
}

}  // namespace gzl_sparse_vector_test

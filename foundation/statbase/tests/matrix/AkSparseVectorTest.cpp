/*
 * Checks a sparse vector given by two parallel lists, indices and values, that belong to the
 * caller. The tests cover validity, conversion to and products with dense vectors, outer products
 * added to symmetric matrices, category probabilities and the printed form. The methods that work
 * on a part of a larger vector or matrix take a start position, and they need room for the whole
 * dense length from there, not just for the stored elements. Probabilities are compared with a
 * long double softmax in which the last category is the reference with predictor 0.
 */
#include "statbase/matrix/AkSparseVector.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace ak_sparse_vector_test {

using AkCommon_820::AkMV;
using ReVero_820::AkSparseVector;
using ReVero_820::AkSymMatrix;

// The tests compare results with this value by EXPECT_EQ, so it has to equal itself, which a NaN
// would not.
const double kMiss = AkMV::Missing();

// Softmax of (eta_0, ..., eta_{K-2}, 0) in long double: the reference for the probabilities.
std::vector<long double> SoftmaxRef(const std::vector<double>& eta, long double& logRef) {
    // Starting at 0 lets the predictor 0 of the reference category take part in the maximum. With
    // the largest predictor subtracted, no exponent is above 0 and no exponential can overflow,
    // even for 800.
    long double top = 0.0L;
    for (double e : eta)
        top = std::max(top, static_cast<long double>(e));
    long double sum = std::exp(-top);
    for (double e : eta)
        sum += std::exp(static_cast<long double>(e) - top);
    std::vector<long double> p;
    for (double e : eta)
        p.push_back(std::exp(static_cast<long double>(e) - top) / sum);
    p.push_back(std::exp(-top) / sum);
    // The logarithm is formed from -top and the sum instead of from the probability itself, which
    // keeps it accurate when that probability is tiny. For a single predictor of 800 it is -800 to
    // working precision.
    logRef = -top - std::log(sum);
    return p;
}

TEST(AkSparseVector, Validity) {
    std::vector<int> good = {0, 2, 5}, dup = {0, 2, 2}, neg = {-1, 3}, empty;
    std::vector<double> three = {1, 2, 3}, two = {1, 2}, none;
    EXPECT_TRUE(AkSparseVector(good, three).IsValid());
    // A repeated index, a negative index, an empty vector and lists of different lengths each make
    // the vector invalid. The constructor accepts them all, and IsValid reports the state.
    EXPECT_FALSE(AkSparseVector(dup, three).IsValid());
    EXPECT_FALSE(AkSparseVector(neg, two).IsValid());
    EXPECT_FALSE(AkSparseVector(empty, none).IsValid());
    EXPECT_FALSE(AkSparseVector(good, two).IsValid());

    AkSparseVector v(good, three);
    EXPECT_EQ(v.GetNElements(), 3);
    // The largest index is 5, so a dense vector needs 6 elements.
    EXPECT_EQ(v.GetMinVecSize(), 6);
    EXPECT_EQ(v.GetIndex(1), 2);
    EXPECT_EQ(v.GetIndex(-1), -1);
    EXPECT_EQ(v.GetIndex(3), -1);
    EXPECT_EQ(v.GetValue(2), 3.0);
    EXPECT_EQ(v.GetValue(3), kMiss);
    EXPECT_EQ(AkSparseVector(empty, none).GetMinVecSize(), 0);
    // The same addresses come back: the object refers to the caller's lists, which must therefore
    // outlive it.
    EXPECT_EQ(&v.GetIndices(), &good);
    EXPECT_EQ(&v.GetValues(), &three);
}

TEST(AkSparseVector, DenseVectors) {
    std::vector<int> idx = {1, 3};
    std::vector<double> val = {5, 7};
    AkSparseVector v(idx, val);
    std::vector<double> out(6, 1.0);
    // An output that is long enough keeps its length of 6 and its old ones are cleared. The empty
    // output below grows to the minimum of 4.
    EXPECT_EQ(v.ConvertToRegularVector(out), 6);
    EXPECT_EQ(out, (std::vector<double>{0, 5, 0, 7, 0, 0}));
    std::vector<double> fresh;
    EXPECT_EQ(v.ConvertToRegularVector(fresh), 4);
    EXPECT_EQ(fresh, (std::vector<double>{0, 5, 0, 7}));

    std::vector<double> acc(6, 1.0);
    // With start 2 the elements land at positions 3 and 5: 1 + 2 * 5 = 11 and 1 + 2 * 7 = 15.
    EXPECT_TRUE(v.IncrementPart(acc, 2, 2.0));
    EXPECT_EQ(acc, (std::vector<double>{1, 1, 1, 11, 1, 15}));
    EXPECT_FALSE(v.IncrementPart(acc, 3, 2.0)); // 3 + 4 > 6
    EXPECT_FALSE(v.IncrementPart(acc, -1, 2.0));
    EXPECT_EQ(acc, (std::vector<double>{1, 1, 1, 11, 1, 15}));

    std::vector<double> w = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(v.InnerProductWithPart(w, 0), 5 * 2 + 7 * 4.0);
    EXPECT_EQ(v.InnerProductWithPart(w, 2), 5 * 4 + 7 * 6.0);
    EXPECT_EQ(v.InnerProductWithPart(w, 3), kMiss);
    EXPECT_EQ(v.InnerProductWithPart(w, -1), kMiss);
    std::vector<int> noIdx;
    std::vector<double> noVal;
    // An empty vector needs no room, so a start at the very end of w is allowed and the sum is 0.
    EXPECT_EQ(AkSparseVector(noIdx, noVal).InnerProductWithPart(w, 6), 0.0);

    int i1[] = {1, 4, 6}, i2[] = {2, 4, 5, 6};
    double v1[] = {1, 2, 3}, v2[] = {10, 20, 30, 40};
    // Only indices 4 and 6 occur in both lists. A count of 0 gives the sum 0, while a null list or
    // a negative count gives the missing value.
    EXPECT_EQ(AkSparseVector::InnerProduct(i1, v1, 3, i2, v2, 4), 2 * 20 + 3 * 40.0);
    EXPECT_EQ(AkSparseVector::InnerProduct(i1, v1, 0, i2, v2, 4), 0.0);
    EXPECT_EQ(AkSparseVector::InnerProduct(nullptr, v1, 3, i2, v2, 4), kMiss);
    EXPECT_EQ(AkSparseVector::InnerProduct(i1, v1, -1, i2, v2, 4), kMiss);
}

TEST(AkSparseVector, OuterProducts) {
    std::vector<int> idx = {0, 3};
    std::vector<double> val = {2, 3};
    AkSparseVector v(idx, val);

    AkSymMatrix s(2, true);
    s.SetElem(0, 0, 9.0);
    // Each pair of elements adds factor * value * value: 0.5 * 2 * 2 = 2, 0.5 * 3 * 2 = 3 and 0.5
    // * 3 * 3 = 4.5. The 9 set before is gone after the growth.
    v.QuadraticOuterProductIncr(s, 0.5); // grows to order 4, which clears it
    EXPECT_EQ(s.GetNRows(), 4);
    EXPECT_EQ(s.GetElem(0, 0), 2.0);
    EXPECT_EQ(s.GetElem(3, 0), 3.0);
    EXPECT_EQ(s.GetElem(3, 3), 4.5);
    EXPECT_EQ(s.GetElem(1, 1), 0.0);
    v.QuadraticOuterProductIncr(s, 1.0); // same order: adds
    EXPECT_EQ(s.GetElem(3, 0), 9.0);

    AkSymMatrix big(5, true);
    big.SetElem(4, 4, 1.0);
    v.QuadraticOuterProduct(big); // a larger matrix keeps its order and is cleared
    EXPECT_EQ(big.GetNRows(), 5);
    EXPECT_EQ(big.GetElem(4, 4), 0.0);
    EXPECT_EQ(big.GetElem(3, 0), 6.0);
    AkSymMatrix small(1, true);
    v.QuadraticOuterProduct(small);
    EXPECT_EQ(small.GetNRows(), 4);
    EXPECT_EQ(small.GetElem(3, 3), 9.0);

    AkSymMatrix part(6, true);
    // The dense length is 4, so start 3 would need order 7 in a matrix of order 6.
    EXPECT_FALSE(v.QuadraticOuterProductPartIncr(part, 3, 1.0));
    EXPECT_FALSE(v.QuadraticOuterProductPartIncr(part, -1, 1.0));
    // Indices 0 and 3 move to 2 and 5, giving 2 * 2 * 2 = 8, 2 * 3 * 2 = 12 and 2 * 3 * 3 = 18.
    EXPECT_TRUE(v.QuadraticOuterProductPartIncr(part, 2, 2.0));
    EXPECT_EQ(part.GetElem(2, 2), 8.0);
    EXPECT_EQ(part.GetElem(5, 2), 12.0);
    EXPECT_EQ(part.GetElem(5, 5), 18.0);

    AkSymMatrix rows(5, true);
    EXPECT_FALSE(rows.GetNRows() < 0);
    EXPECT_FALSE(v.IncrementRowPart(rows, 5, 0, 1.0));
    EXPECT_FALSE(v.IncrementRowPart(rows, 0, 2, 1.0));
    EXPECT_TRUE(v.IncrementRowPart(rows, 1, 1, 10.0)); // (1, 1) and (1, 4)
    EXPECT_EQ(rows.GetElem(1, 1), 20.0);
    // The increment went to row 1, column 4, and is read here through symmetry as 10 * 3.
    EXPECT_EQ(rows.GetElem(4, 1), 30.0);
    EXPECT_EQ(rows.GetElem(0, 0), 0.0);
}

TEST(AkSparseVector, ProbabilitiesWorkedCases) {
    std::vector<int> idx = {0};
    std::vector<double> one = {1.0};
    AkSparseVector x(idx, one);
    std::vector<double> probs;
    double logRef = 7;
    // The category count of 2 includes the reference, so the coefficients hold one category only.
    // Its predictor 0 equals that of the reference and the two share the probability.
    ASSERT_TRUE(x.ComputeProbabilities({0.0}, 2, 1, probs, logRef));
    EXPECT_EQ(probs, (std::vector<double>{0.5, 0.5}));
    EXPECT_DOUBLE_EQ(logRef, -std::log(2.0));

    // exp(800) is beyond the range of double, so a direct quotient would fail. The reference
    // probability underflows to 0, while its logarithm stays finite at -800 - log 2.
    ASSERT_TRUE(x.ComputeProbabilities({800.0, 800.0}, 3, 1, probs, logRef));
    EXPECT_EQ(probs, (std::vector<double>{0.5, 0.5, 0.0}));
    EXPECT_DOUBLE_EQ(logRef, -800 - std::log(2.0));

    std::vector<double> wide(4, 9.0);
    // With one category only the reference is left: no coefficients, probability 1 and logarithm
    // 0.
    ASSERT_TRUE(x.ComputeProbabilities({}, 1, 1, wide, logRef));
    EXPECT_EQ(wide, (std::vector<double>{1, 9, 9, 9})); // longer output keeps its length
    EXPECT_EQ(logRef, 0.0);
}

TEST(AkSparseVector, ProbabilitiesMatchLongDoubleSoftmax) {
    // Predictors eta_c = B[c] * 1 for one predictor of value 1.
    std::vector<int> idx = {0};
    std::vector<double> one = {1.0};
    AkSparseVector x(idx, one);
    // The values lie on both sides of about 709.8, where exp overflows in double, and below about
    // -745, where it underflows to 0. Others are tiny, equal or nearly equal.
    const std::vector<std::vector<double>> cases = {
        {0.3}, {-2, 1.5, 0.25}, {800}, {-800}, {800, -800}, {-800, -800, -800}, {-750, -760},
        {709.5, 708}, {-710, 0.0}, {1e-300, -1e-300}, {50, 50, 49}, {-1000, 5},
    };
    for (const std::vector<double>& eta : cases) {
        std::vector<double> probs;
        double logRef = 0;
        const int k = static_cast<int>(eta.size()) + 1;
        ASSERT_TRUE(x.ComputeProbabilities(eta, k, 1, probs, logRef));
        long double refLog = 0;
        std::vector<long double> ref = SoftmaxRef(eta, refLog);
        ASSERT_EQ(probs.size(), ref.size());
        double total = 0;
        for (std::size_t c = 0; c < ref.size(); ++c) {
            // The bound has an absolute part, for probabilities close to 0, and a relative part of
            // about two units in the last place.
            EXPECT_NEAR(probs[c], static_cast<double>(ref[c]), 1e-15 + 4e-16 * static_cast<double>(ref[c]))
                << "case " << eta[0] << " category " << c;
            total += probs[c];
        }
        EXPECT_NEAR(total, 1.0, 1e-15);
        EXPECT_NEAR(logRef, static_cast<double>(refLog), 1e-13 * (1 + std::fabs(static_cast<double>(refLog))));
    }
}

TEST(AkSparseVector, ProbabilitiesWithSeveralPredictors) {
    // Two records' worth of predictors: x = (0.5 at 1, -2 at 3), p = 4, K = 3.
    std::vector<int> idx = {1, 3};
    std::vector<double> val = {0.5, -2.0};
    AkSparseVector x(idx, val);
    // Coefficients are stored category by category, 4 for each. The nines stand at predictors 0
    // and 2, which x does not contain, so a wrong index would change the result clearly. The
    // predictors are 1 - 2 = -1 and -2 - 1 = -3.
    std::vector<double> b = {9, 2, 9, 1, /* category 1 */ 9, -4, 9, 0.5};
    std::vector<double> probs;
    double logRef = 0;
    ASSERT_TRUE(x.ComputeProbabilities(b, 3, 4, probs, logRef));
    long double refLog = 0;
    std::vector<long double> ref = SoftmaxRef({0.5 * 2 - 2 * 1, 0.5 * -4 - 2 * 0.5}, refLog);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(probs[c], static_cast<double>(ref[c]), 1e-15);
    EXPECT_NEAR(logRef, static_cast<double>(refLog), 1e-15);
}

TEST(AkSparseVector, ProbabilitiesRefuseWithoutChange) {
    std::vector<int> idx = {0, 2};
    std::vector<double> val = {1.0, 1.0};
    AkSparseVector x(idx, val);
    // These values and the 3 below are marks that a refused call must leave in place.
    std::vector<double> probs = {7, 7};
    double logRef = 3;
    EXPECT_FALSE(x.ComputeProbabilities({1, 2, 3}, 0, 3, probs, logRef));
    EXPECT_FALSE(x.ComputeProbabilities({1, 2, 3}, 2, 0, probs, logRef));
    EXPECT_FALSE(x.ComputeProbabilities({1, 2}, 2, 2, probs, logRef));    // p below the dense length 3
    EXPECT_FALSE(x.ComputeProbabilities({1, 2, 3}, 3, 3, probs, logRef)); // B too short
    // A NaN predictor refuses the call.
    EXPECT_FALSE(x.ComputeProbabilities({1, 2, 3, std::nan(""), 0, 0}, 4, 3, probs, logRef));
    EXPECT_EQ(probs, (std::vector<double>{7, 7}));
    EXPECT_EQ(logRef, 3.0);

    // An infinite predictor takes the whole probability.
    const double inf = std::numeric_limits<double>::infinity();
    // Category 0 has predictor infinity and category 1 has 1. Subtracting or dividing infinities
    // directly would give NaN, so the expected 1, 0, 0 needs separate handling.
    ASSERT_TRUE(x.ComputeProbabilities({inf, 0, 0, 1, 0, 0}, 3, 3, probs, logRef));
    EXPECT_EQ(probs, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(logRef, -inf);
}

TEST(AkSparseVector, Display) {
    std::vector<int> idx = {1, 3};
    std::vector<double> val = {5, 0.25};
    AkSparseVector v(idx, val);
    std::ostringstream out;
    // The output stream is shared by the whole display code. It has to be put back before the
    // local string stream goes out of scope, or later output would go to a destroyed object.
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    v.Display();
    AkDisplay_820::SetOutStream(*saved);
    EXPECT_EQ(out.str(), "\nAkSparseVector display start"
                         "\nNumber of sparse vector elements = 2"
                         "\nVector of indices (size = 2)\n  1 3"
                         "\nVector of values\n  5 0.25"
                         "\nValidity indicator = true"
                         "\nAkSparseVector display end");
}

}  // namespace ak_sparse_vector_test

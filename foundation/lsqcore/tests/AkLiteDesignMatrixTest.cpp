/*
 * Builds small designs by hand, one regression parameter at a time, and checks which columns a raw
 * record expands to. Param and A make the parameters, and the fixture adds six of them in a fixed
 * order that decides the column numbers the tests expect. Records are then expanded into dense
 * rows, into index and value pairs, and through buffers the caller owns, with the dependent value
 * placed after the last parameter column when asked for. Other tests cover refused parameters,
 * unknown levels, lookups by level and expansion from several threads.
 */
#include "lsqcore/AkLiteDesignMatrix.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ReVero_820 {
namespace ak_lite_design_matrix_test {

// Record layout: 0 A, 1 B, 2 X, 3 Y.
AkRegrParameter Param(std::vector<std::pair<int, int>> factors, bool withX) {
    AkRegrParameter p;
    for (const auto& f : factors)
        p.AddFactor(f.first, f.second, 0);
    // The second argument of AddCovariate is the power: 1 gives X itself, while
    // DesignWithoutFactors passes 2 and gets 9 from 3.0.
    if (withX)
        p.AddCovariate(2, 1);
    return p;
}

AkRegrParameter A(int level, bool withX = false) {
    return Param({{0, level}}, withX);
}

// Parameters (intercept), (A=1), (A=2), (X), (A=1, X), (A=2, X).
class LiteExample : public ::testing::Test {
protected:
    // Factors A and B have three levels each. No parameter uses B, so its list of active
    // categories stays empty.
    LiteExample() : lite({0, 1}, {3, 3}, {2}) {
        lite.SetDepVar(3);
        for (const AkRegrParameter& p : {AkRegrParameter(), A(1), A(2), Param({}, true), A(1, true), A(2, true)})
            EXPECT_TRUE(lite.AddRegrParameter(p));
    }
    AkLiteDesignMatrix lite;
};

TEST_F(LiteExample, ParametersGroupIntoEffects) {
    EXPECT_EQ(lite.GetNEffects(), 4);
    EXPECT_EQ(lite.GetNParameters(), 6);
    const int expectedCounts[] = {1, 2, 1, 2};
    // The first index is the running sum of the counts before it: 0, 0+1=1, 1+2=3, 3+1=4.
    const int expectedFirst[] = {0, 1, 3, 4};
    for (int e = 0; e < 4; ++e) {
        int first = -1, count = -1;
        ASSERT_TRUE(lite.GetParamsForEffect(e, first, count));
        EXPECT_EQ(first, expectedFirst[e]);
        EXPECT_EQ(count, expectedCounts[e]);
    }
    int first, count;
    EXPECT_FALSE(lite.GetParamsForEffect(4, first, count));
    EXPECT_EQ(lite.GetActiveFactorCategories()[0], (std::vector<int>{1, 2}));
    EXPECT_TRUE(lite.GetActiveFactorCategories()[1].empty());
    EXPECT_EQ(lite.GetModelEffects()[3].GetFactors(), std::vector<int>{0});
    EXPECT_EQ(lite.GetModelEffects()[3].GetCovariates(), std::vector<int>{2});
}

TEST_F(LiteExample, RowExpansion) {
    // A = 2.2 is taken as level 2, so the (A=2) columns get 1 and X = 3, and the (A=1) columns get
    // 0.
    const double values[] = {2.2, 0, 3.0, 9.0};
    // Starting from -1 shows that the zeros in the result were written by the call.
    std::vector<double> x(6, -1.0);
    ASSERT_TRUE(lite.ExpandRowX(values, x));
    EXPECT_EQ(x, (std::vector<double>{1, 0, 1, 3, 0, 3}));

    std::vector<int> indices;
    std::vector<double> xValues;
    ASSERT_TRUE(lite.ExpandRowX(values, indices, xValues));
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(xValues, (std::vector<double>{1, 1, 3, 3}));

    // The vectors still hold the previous result, so the call has to replace it. The dependent
    // takes index 6, the number of parameters.
    ASSERT_TRUE(lite.ExpandRowXY(values, indices, xValues));
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 3, 5, 6}));
    EXPECT_EQ(xValues.back(), 9.0);

    std::vector<double> row;
    // ExpandRow needs a modifiable key buffer that starts as a copy of the design's effect keys.
    std::vector<AkHashKey> keys = lite.GetEffectsKeys();
    std::vector<int> levels;
    ASSERT_TRUE(lite.ExpandRow(values, row, keys, levels, true));
    EXPECT_EQ(row, (std::vector<double>{1, 0, 1, 3, 0, 3, 9.0}));
}

TEST_F(LiteExample, UnknownCategoryFailsEveryExpansion) {
    const double values[] = {3.0, 0, 1.0, 0};
    std::vector<double> x(6, -1.0);
    EXPECT_FALSE(lite.ExpandRowX(values, x));
    // The intercept needs no level, yet its column is untouched: the unknown level is found before
    // anything is stored there.
    EXPECT_EQ(x[0], -1.0);
    std::vector<int> indices;
    std::vector<double> xValues;
    EXPECT_FALSE(lite.ExpandRowX(values, indices, xValues));
    EXPECT_FALSE(lite.ExpandRowXY(values, x));
    std::vector<AkHashKey> keys = lite.GetEffectsKeys();
    std::vector<int> levels;
    EXPECT_FALSE(lite.ExpandRow(values, x, keys, levels, false));
    bool ok = true;
    EXPECT_EQ(lite.GetRowParameterIndices(values, ok)[1], -1);
    EXPECT_FALSE(ok);

    // The lowest finite double does not fit in an int, so it must be refused as a level and not
    // converted.
    const double missing[] = {-1.7976931348623157e308, 0, 1.0, 0};
    EXPECT_FALSE(lite.ExpandRowX(missing, x));
}

TEST_F(LiteExample, LookupsByCategory) {
    // The levels follow the order of the design's factors, {A, B}. Effect 1 starts at column 1 and
    // A=2 is its second parameter, hence 2.
    EXPECT_EQ(lite.GetEffectParameterIndex(1, {2, 0}), 2);
    EXPECT_EQ(lite.GetEffectParameterIndex(3, {1, 0}), 4);
    // Effect 2 is X alone, so the levels 7 and 7 play no part.
    EXPECT_EQ(lite.GetEffectParameterIndex(2, {7, 7}), 3);
    EXPECT_EQ(lite.GetEffectParameterIndex(1, {3, 0}), -1);
    EXPECT_EQ(lite.GetEffectParameterIndex(9, {1, 0}), -1);
    bool ok = false;
    EXPECT_EQ(lite.GetParameterIndices({1, 0}, ok), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(ok);
}

TEST(AkLiteDesignMatrixTest, RepeatedCombinationTakesAColumnNoRecordSelects) {
    AkLiteDesignMatrix lite({0}, {3}, {});
    EXPECT_TRUE(lite.AddRegrParameter(A(1)));
    // False here does not mean that nothing changed: the repeat still takes column 1, which stays
    // 0 when A=1 selects column 0.
    EXPECT_FALSE(lite.AddRegrParameter(A(1)));
    EXPECT_EQ(lite.GetNParameters(), 2);
    const double values[] = {1.0};
    std::vector<double> x(2);
    ASSERT_TRUE(lite.ExpandRowX(values, x));
    EXPECT_EQ(x, (std::vector<double>{1, 0}));
}

TEST(AkLiteDesignMatrixTest, IncompleteEffect) {
    AkLiteDesignMatrix lite({0, 1}, {3, 3}, {});
    for (const AkRegrParameter& p : {Param({{0, 1}, {1, 1}}, false), Param({{0, 1}, {1, 2}}, false),
                                     Param({{0, 2}, {1, 1}}, false)})
        lite.AddRegrParameter(p);
    // Completeness is judged on the levels in use, not the declared 3 x 3: levels 1 and 2 of both
    // factors need four combinations, and (2, 2) is still absent.
    EXPECT_EQ(lite.GetIncompleteEffectIndex(), 0);
    lite.AddRegrParameter(Param({{0, 2}, {1, 2}}, false));
    EXPECT_EQ(lite.GetIncompleteEffectIndex(), -1);
}

TEST(AkLiteDesignMatrixTest, ParameterOnAFactorOutsideTheDesignIsRefused) {
    AkLiteDesignMatrix lite({0}, {3}, {2});
    // Unlike a repeated combination, this refusal leaves both counts at 0.
    EXPECT_FALSE(lite.AddRegrParameter(Param({{1, 0}}, false)));
    EXPECT_EQ(lite.GetNParameters(), 0);
    EXPECT_EQ(lite.GetNEffects(), 0);
}

TEST(AkLiteDesignMatrixTest, ModelEffectWithItsParameters) {
    AkLiteDesignMatrix lite({0}, {3}, {2});
    lite.SetDepVar(3);
    const std::vector<int> slots = {0, 2};
    AkModelEffect intercept(1, 1, &slots);
    EXPECT_EQ(lite.AddModelEffect(intercept, {AkRegrParameter()}), 1);
    EXPECT_EQ(lite.AddModelEffect(intercept, {}), -1);
    AkModelEffect ax(1, 1, &slots);
    ax.AddNewFactor(0, false);
    ax.AddCovariate(2);
    // The result 3 is the total number of parameters so far, 1 + 2, so the call that returned -1
    // added none.
    EXPECT_EQ(lite.AddModelEffect(ax, {A(0, true), A(2, true)}), 3);
    const double values[] = {2.0, 0, 1.5, 4.0};
    std::vector<double> xy;
    ASSERT_TRUE(lite.ExpandRowXY(values, xy));
    EXPECT_EQ(xy, (std::vector<double>{1, 0, 1.5, 4.0}));
}

TEST(AkLiteDesignMatrixTest, DesignWithoutFactors) {
    AkLiteDesignMatrix lite({}, {}, {0});
    lite.SetDepVar(1);
    EXPECT_TRUE(lite.AddRegrParameter(AkRegrParameter()));
    AkRegrParameter x2;
    x2.AddCovariate(0, 2);
    EXPECT_TRUE(lite.AddRegrParameter(x2));
    const double values[] = {3.0, 5.0};
    std::vector<double> x;
    ASSERT_TRUE(lite.ExpandRowX(values, x));
    EXPECT_EQ(x, (std::vector<double>{1, 9}));
    std::vector<int> indices;
    std::vector<double> xValues;
    ASSERT_TRUE(lite.ExpandRowXY(values, indices, xValues));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(xValues, (std::vector<double>{1, 9, 5}));
    EXPECT_EQ(AkLiteDesignMatrix::ComputeDesignRowValueCheck(values, x2), 9.0);
}

// ExpandRow writes only into the caller's scratch: threads expanding with one design agree.
TEST_F(LiteExample, ExpandRowOnSeveralThreads) {
    // Sized before the threads start, so each thread writes its own element and the outer vector
    // never reallocates.
    std::vector<std::vector<double>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<AkHashKey> keys = lite.GetEffectsKeys();
            std::vector<int> levels;
            std::vector<double> x;
            // For t = 3 this gives A = 2 and X = 5, so the row is {1, 0, 1, 5, 0, 5} and the sum
            // is 5 * 2000 = 10000.
            const double values[] = {1.0 + (t % 2), 0, 2.0 + t, 0};
            double sum = 0;
            for (int i = 0; i < 2000; ++i) {
                // A failed expansion adds nothing, so even one failure leaves the sum short of the
                // expected total.
                if (lite.ExpandRow(values, x, keys, levels, false))
                    sum += x[3];
            }
            results[t] = x;
            results[t].push_back(sum);
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(results[0], (std::vector<double>{1, 1, 0, 2, 2, 0, 4000}));
    EXPECT_EQ(results[1], (std::vector<double>{1, 0, 1, 3, 0, 3, 6000}));
    EXPECT_EQ(results[2], (std::vector<double>{1, 1, 0, 4, 4, 0, 8000}));
    EXPECT_EQ(results[3], (std::vector<double>{1, 0, 1, 5, 0, 5, 10000}));
}

TEST_F(LiteExample, DisplayNamesTheCounts) {
    const std::string text = displaytest::Captured([&] { lite.Display(); });
    EXPECT_EQ(text.find("\n\nStart display of AkLiteDesignMatrix"), 0u);
    EXPECT_NE(text.find("\nNumber of fixed parameters = 6"), std::string::npos);
    EXPECT_NE(text.find("\nNumber of model effects = 4"), std::string::npos);
}

}  // namespace ak_lite_design_matrix_test
} // namespace ReVero_820

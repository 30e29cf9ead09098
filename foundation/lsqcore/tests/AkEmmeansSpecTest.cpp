/*
 * Checks a specification object that screens what it is given, a statistics record whose values
 * start out missing, a decoder of combination numbers, and static helpers that select and subtract
 * matrix rows in pairs. In the specification, refused input leaves the earlier state in place, and
 * the contrast type must be set before the reference category or metric values that depend on it.
 * Display output is captured as text and searched for its headings.
 */
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "lsqcore/AkSimpleCombination.h"

#include "DisplayCapture.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_emmeans_spec_test {

using AkCommon_820::AkMV;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(AkEmmeansSpecTest, AddingFactorsCovariatesAndCompareFactors) {
    AkEmmeansSpec s;
    EXPECT_EQ(s.AddFactor(-1), -1);
    // A successful add returns the new number of entries; -1 means refused.
    EXPECT_EQ(s.AddFactor(3, 1), 1);
    EXPECT_EQ(s.GetFactorsNestLevel(), std::vector<int>{1});
    EXPECT_EQ(s.AddFactor(3), -1);
    // A factor is a duplicate whatever its nesting level, so the stored level 1 is not replaced by
    // 2.
    EXPECT_EQ(s.AddFactor(3, 2), -1);
    EXPECT_EQ(s.GetFactors(), std::vector<int>{3});
    EXPECT_EQ(s.GetFactorsNestLevel(), std::vector<int>{1});
    EXPECT_EQ(s.AddFactor(5), 2);
    // Adding a factor without a nesting level extends the factor list only. The two lists now hold
    // 2 and 1 entries, so they cannot be assumed to run in parallel.
    EXPECT_EQ(s.GetFactorsNestLevel().size(), 1u);

    EXPECT_EQ(s.AddCovariate(-2, 1.0), -1);
    EXPECT_EQ(s.AddCovariate(7, 2.5), 1);
    EXPECT_EQ(s.AddCovariate(7, 3.5), -1);
    EXPECT_EQ(s.GetCovariates()[0].second, 2.5);

    EXPECT_EQ(s.AddCompareFactor(9), 1);
    EXPECT_EQ(s.AddCompareFactor(9), -1);
    EXPECT_EQ(s.AddCompareFactor(-1), -1);
    // Compare factors form a list of their own: 9 was accepted without being a factor of the
    // specification, and it did not become one.
    EXPECT_EQ(s.GetFactors().size(), 2u);
}

TEST(AkEmmeansSpecTest, ReferenceCategoryOnlyUnderTheSimpleContrast) {
    AkEmmeansSpec s;
    EXPECT_EQ(s.GetContrastType(), AkConst::CONTRAST_PAIRWISE);
    // Ignored without any signal under the default pairwise contrast; -1 stands for "not set".
    s.SetRefCateg(2);
    EXPECT_EQ(s.GetRefCateg(), -1);
    s.SetContrastType(AkConst::CONTRAST_SIMPLE);
    s.SetRefCateg(2);
    EXPECT_EQ(s.GetRefCateg(), 2);
    s.SetRefCateg(-3);
    EXPECT_EQ(s.GetRefCateg(), 2);
}

TEST(AkEmmeansSpecTest, MetricValuesMustIncreaseUnderThePolynomialContrast) {
    AkEmmeansSpec s;
    // These values do increase; they are refused because the contrast is not yet polynomial. The
    // same list passes below.
    EXPECT_FALSE(s.SetMetricValueList({0.5, 1, 4}));
    s.SetContrastType(AkConst::CONTRAST_POLYNOMIAL);
    // The increase must be strict, so a tie is refused.
    EXPECT_FALSE(s.SetMetricValueList({1, 2, 2}));
    EXPECT_FALSE(s.SetMetricValueList({}));
    EXPECT_TRUE(s.SetMetricValueList({0.5, 1, 4}));
    EXPECT_FALSE(s.SetMetricValueList({3, 1}));
    EXPECT_EQ(s.GetMetricValueList(), (std::vector<double>{0.5, 1, 4}));
}

TEST(AkEmmeansSpecTest, ResetAndCopy) {
    AkEmmeansSpec s;
    s.AddFactor(1, 0);
    s.AddCovariate(4, 1.0);
    s.AddCompareFactor(1);
    s.SetContrastType(AkConst::CONTRAST_SIMPLE);
    s.SetRefCateg(1);
    s.SetPAdjust(AkConst::PADJ_SIDAK);
    s.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    s.SetReferenceType(AkConst::REFERENCE_BY_VALUE);

    const AkEmmeansSpec copy(s);
    EXPECT_EQ(copy.GetFactorsNestLevel(), std::vector<int>{0});
    EXPECT_EQ(copy.GetRefCateg(), 1);
    EXPECT_EQ(copy.GetReferenceType(), AkConst::REFERENCE_BY_VALUE);
    EXPECT_EQ(copy.GetPAdjust(), AkConst::PADJ_SIDAK);

    s.Reset();
    EXPECT_TRUE(s.GetFactors().empty());
    EXPECT_TRUE(s.GetFactorsNestLevel().empty());
    EXPECT_TRUE(s.GetCovariates().empty());
    EXPECT_TRUE(s.GetCompareFactors().empty());
    // Reset is partial: the contrast type and the reference type keep the values set above, while
    // the lists, reference category, adjustment and scale return to their defaults. Code that
    // reuses a specification has to set those two itself.
    EXPECT_EQ(s.GetContrastType(), AkConst::CONTRAST_SIMPLE);
    EXPECT_EQ(s.GetRefCateg(), -1);
    EXPECT_EQ(s.GetPAdjust(), AkConst::PADJ_LSD);
    EXPECT_EQ(s.GetEmmScaleType(), AkConst::EMM_SCALE_ORIGINAL);
    EXPECT_EQ(s.GetReferenceType(), AkConst::REFERENCE_BY_VALUE);
}

TEST(AkEmmeansSpecTest, DisplayShowsOptionalPartsOnlyWhenSet) {
    AkEmmeansSpec s;
    s.AddFactor(2);
    std::string text = displaytest::Captured([&] { s.Display(); });
    EXPECT_NE(text.find("AkEmmeansSpec display start"), std::string::npos);
    // The compare factors heading appears even when none are set, unlike the optional parts
    // checked next.
    EXPECT_NE(text.find("Compare factors (-1 means 'not set')"), std::string::npos);
    EXPECT_EQ(text.find("Covariates"), std::string::npos);
    EXPECT_EQ(text.find("Contrast reference category"), std::string::npos);
    EXPECT_EQ(text.find("Metric value list"), std::string::npos);
    s.AddCovariate(5, 1.5);
    s.SetContrastType(AkConst::CONTRAST_SIMPLE);
    // Category 0 is a real reference category, since only -1 means unset, so it has to be
    // displayed.
    s.SetRefCateg(0);
    text = displaytest::Captured([&] { s.Display(); });
    EXPECT_NE(text.find("Covariates"), std::string::npos);
    EXPECT_NE(text.find("Values"), std::string::npos);
    EXPECT_NE(text.find("Contrast reference category"), std::string::npos);
    EXPECT_NE(text.find("AkEmmeansSpec display end"), std::string::npos);
}

TEST(AkEmmeansStatsTest, NewAndResetRecordsAreMissing) {
    AkEmmeansStats s;
    EXPECT_TRUE(s.categories.empty());
    for (double v : {s.mean, s.standardError, s.lower, s.upper, s.significance, s.df, s.t})
        EXPECT_TRUE(AkMV::IsMissing(v));
    const std::string text = displaytest::Captured([&] { s.Display(); });
    // One "miss" for each of the seven statistics; the empty category list adds none.
    EXPECT_EQ(Count(text, "= miss"), 7);
    EXPECT_NE(text.find("T statistics  = miss"), std::string::npos);
    s.mean = 2.0;
    s.categories = {1};
    s.Reset();
    EXPECT_TRUE(AkMV::IsMissing(s.mean));
    EXPECT_TRUE(s.categories.empty());
}

TEST(AkSimpleCombinationTest, MixedRadixDigitsLastFastest) {
    AkSimpleCombination c({2, 3});
    EXPECT_EQ(c.GetNCombinations(), 6);
    std::vector<int> digits;
    // The last digit runs fastest: with sizes 2 and 3, 4 = 1 * 3 + 1 gives (1, 1), and 5 = 1 * 3 +
    // 2 gives (1, 2).
    ASSERT_TRUE(c.GetCombinations(4, digits));
    EXPECT_EQ(digits, (std::vector<int>{1, 1}));
    ASSERT_TRUE(c.GetCombinations(5, digits));
    EXPECT_EQ(digits, (std::vector<int>{1, 2}));
    ASSERT_TRUE(c.GetCombinations(1, digits));
    EXPECT_EQ(digits, (std::vector<int>{0, 1}));
    // A size of 0 makes the whole set invalid, with count -1 and no decoding. An empty list is
    // different: it has exactly one combination, the empty one.
    c.SetCombinationSizes({2, 0});
    EXPECT_EQ(c.GetNCombinations(), -1);
    EXPECT_FALSE(c.GetCombinations(0, digits));
    c.SetCombinationSizes({});
    EXPECT_EQ(c.GetNCombinations(), 1);
}

TEST(AkMultiCompareMarginalsTest, PairIndicesAndRowHelpers) {
    std::vector<int> pair;
    AkMultiCompareMarginals::ComputePairIndices(0, 6, pair);
    EXPECT_EQ(pair, (std::vector<int>{0, 1}));
    // Six levels give 6 * 5 = 30 ordered pairs, five per first level. Index 5 is 1 * 5 + 0: first
    // level 1, then the first of the others, 0. Index 29 is 5 * 5 + 4, giving (5, 4).
    AkMultiCompareMarginals::ComputePairIndices(5, 6, pair);
    EXPECT_EQ(pair, (std::vector<int>{1, 0}));
    AkMultiCompareMarginals::ComputePairIndices(29, 6, pair);
    EXPECT_EQ(pair, (std::vector<int>{5, 4}));

    AkRectMatrix a(4, 2, true);
    // Row r holds (r, 10r), so any value read back tells which row it came from.
    for (int r = 0; r < 4; ++r) {
        a.SetElem(r, 0, r);
        a.SetElem(r, 1, 10.0 * r);
    }
    AkRectMatrix sub, d;
    // The last argument shifts the row indices: 1 and 0 pick rows 3 and 2, in that order. The
    // later {0, 2} fails because 2 + 2 = 4 lies past the last row, 3.
    ASSERT_TRUE(AkMultiCompareMarginals::GetNRowsFromAMatrix(a, {1, 0}, sub, 2));
    EXPECT_EQ(sub.GetElem(0, 1), 30.0);
    EXPECT_EQ(sub.GetElem(1, 0), 2.0);
    ASSERT_TRUE(AkMultiCompareMarginals::SubtractPairMatrix(sub, d));
    EXPECT_EQ(d.GetNRows(), 1);
    // The second row is taken from the first: 3 - 2 = 1 and 30 - 20 = 10. A matrix with a single
    // row has no pair and is refused.
    EXPECT_EQ(d.GetElem(0, 0), 1.0);
    EXPECT_EQ(d.GetElem(0, 1), 10.0);
    EXPECT_FALSE(AkMultiCompareMarginals::GetNRowsFromAMatrix(a, {0, 2}, sub, 2));
    AkRectMatrix one(1, 2, true);
    EXPECT_FALSE(AkMultiCompareMarginals::SubtractPairMatrix(one, d));
    EXPECT_EQ(AkMultiCompareMarginals::GetPos({4, 7, 9}, 9), 2);
    EXPECT_EQ(AkMultiCompareMarginals::GetPos({4, 7, 9}, 5), -1);
}

}  // namespace ak_emmeans_spec_test
} // namespace ReVero_820

/*
 * Checks the records that describe one regression parameter and the statistics around it: what a
 * fresh object holds, which updates are refused and what a reset restores. AkRegrParameter has the
 * strictest rules, because its factor, category and nesting level lists are parallel and must
 * change together. An unknown statistic holds the AkMV missing value, so the tests ask
 * AkMV::IsMissing instead of comparing numbers. Display output is captured as text and searched
 * for fragments.
 */
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegANOVA.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
#include "lsqcore/AkTypeIIIStats.h"

#include "DisplayCapture.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

namespace ReVero_820 {
namespace ak_regr_records_test {

using AkCommon_820::AkMV;

TEST(AkRegrParameterTest, NewParameterIsTheIntercept) {
    const AkRegrParameter p;
    EXPECT_TRUE(p.IsIntercept());
    // Here -1 stands for no effect and no target category, since 0 is already a valid position.
    EXPECT_EQ(p.GetEffectIndex(), -1);
    EXPECT_EQ(p.GetTargetCategory(), -1);
}

TEST(AkRegrParameterTest, FactorsStayOrderedByNestingLevel) {
    AkRegrParameter p;
    // The arguments are variable index, category and nesting level. Variable 5 at level 0 goes
    // ahead of variable 3 at level 1, and its category 0 moves with it in the parallel list.
    EXPECT_TRUE(p.AddFactor(3, 1, 1));
    EXPECT_TRUE(p.AddFactor(5, 0, 0));
    EXPECT_EQ(p.GetFactors(), (std::vector<int>{5, 3}));
    EXPECT_EQ(p.GetFactorNestLevels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.GetCategories(), (std::vector<int>{0, 1}));
    // Refused are a factor that is already present, even with another category and level, a
    // negative level and a negative variable index. The factor list checked further down shows no
    // trace of them.
    EXPECT_FALSE(p.AddFactor(3, 2, 0));
    EXPECT_FALSE(p.AddFactor(7, 0, -1));
    EXPECT_FALSE(p.AddFactor(-1, 0, 0));
    // Equal levels keep the order in which they were added.
    EXPECT_TRUE(p.AddFactor(9, 4, 0));
    EXPECT_EQ(p.GetFactors(), (std::vector<int>{5, 9, 3}));
    // The result is the factor's category, or the second argument if the factor is absent, so the
    // fallback should be a value that cannot be a category.
    EXPECT_EQ(p.ContainsFactor(9, -5), 4);
    EXPECT_EQ(p.ContainsFactor(8, -5), -5);
}

TEST(AkRegrParameterTest, CovariatePowersAccumulate) {
    AkRegrParameter p;
    // The return value is the covariate's accumulated power. A result of 0 reports a refused call,
    // here for power 0 and for a negative index.
    EXPECT_EQ(p.AddCovariate(4, 1), 1);
    EXPECT_EQ(p.AddCovariate(4, 1), 2);
    EXPECT_EQ(p.AddCovariate(4, 0), 0);
    EXPECT_EQ(p.AddCovariate(-4, 1), 0);
    EXPECT_EQ(p.GetNCovariates(), 1);
    EXPECT_EQ(p.GetCovariateMult(4), 2);
    EXPECT_EQ(p.GetCovariateMult(5), 0);
    EXPECT_EQ(p.AddCovariate(6, 3), 3);
    // The sum of the powers, 2 for covariate 4 plus 3 for covariate 6, while GetNCovariates counts
    // distinct covariates.
    EXPECT_EQ(p.GetNCovariateMult(), 5);
}

TEST(AkRegrParameterTest, SetupFromEffectOrdersFactorsByNestingLevel) {
    // B(A) with covariate X: A at level 1, B at level 0, so B comes first.
    const std::vector<int> vars = {0, 1, 2};
    AkModelEffect e(2, 1, &vars);
    e.AddNewFactor(0, false);
    e.AddNewFactor(1, true);
    e.AddCovariate(2);
    AkRegrParameter p;
    p.SetTargetCategory(4);
    // The one category argument, 7, is given to both factors. The target category set beforehand
    // survives the setup.
    ASSERT_TRUE(p.SetupFromEffect(e, 3, 7));
    EXPECT_EQ(p.GetFactors(), (std::vector<int>{1, 0}));
    EXPECT_EQ(p.GetFactorNestLevels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.GetCategories(), (std::vector<int>{7, 7}));
    EXPECT_EQ(p.GetCovariates(), std::vector<int>{2});
    EXPECT_EQ(p.GetCovariateMultiplicities(), std::vector<int>{1});
    EXPECT_EQ(p.GetEffectIndex(), 3);
    EXPECT_EQ(p.GetTargetCategory(), 4);

    // An effect without any variables added and a negative effect index are both refused, and a
    // refused setup must leave the parameter unchanged.
    const AkRegrParameter before = p;
    EXPECT_FALSE(p.SetupFromEffect(AkModelEffect(2, 1, &vars), 1, 0));
    EXPECT_FALSE(p.SetupFromEffect(e, -1, 0));
    EXPECT_TRUE(p == before);
}

TEST(AkRegrParameterTest, EffectIndexResetAndEquality) {
    AkRegrParameter p;
    p.SetEffectIndex(2);
    // A negative index is ignored and the earlier 2 stays; it takes Reset to get back to -1.
    p.SetEffectIndex(-5);
    EXPECT_EQ(p.GetEffectIndex(), 2);
    AkRegrParameter q = p;
    EXPECT_TRUE(p == q);
    q.SetTargetCategory(1);
    EXPECT_FALSE(p == q);
    q = p;
    // The getter gives write access to the list, so q now has one category but no factor. Equality
    // has to cope with such uneven lengths.
    q.GetCategories().push_back(0); // parallel lists differ
    EXPECT_FALSE(p == q);
    p.AddFactor(1, 1, 0);
    p.AddCovariate(2, 1);
    p.Reset();
    EXPECT_TRUE(p.IsIntercept());
    EXPECT_EQ(p.GetEffectIndex(), -1);
}

TEST(AkRegrParameterStatsTest, DefaultsAndSqrtDeff) {
    AkRegrParameterStats s;
    EXPECT_EQ(s.paramIndex, -1);
    EXPECT_TRUE(AkMV::IsMissing(s.estimate));
    // A fresh record counts as redundant, so code that fills in an estimate has to clear this flag
    // as well.
    EXPECT_TRUE(s.redundant);
    EXPECT_EQ(s.df, 0.0);
    EXPECT_EQ(s.modelEffectIndex, -1);
    EXPECT_FALSE(s.expValues);
    EXPECT_TRUE(AkMV::IsMissing(s.GetSqrtDeff()));
    // A negative design effect has no real root and yields the missing value, just as an unknown
    // one does.
    s.designEffect = -0.5;
    EXPECT_TRUE(AkMV::IsMissing(s.GetSqrtDeff()));
    // 2.25 and 1.5 are exact in binary, which allows the exact comparison.
    s.designEffect = 2.25;
    EXPECT_EQ(s.GetSqrtDeff(), 1.5);
}

TEST(AkTestStatsTest, DefaultsAndReset) {
    AkTestStats t;
    EXPECT_EQ(t.GetTestType(), AkConst::TEST_CHI_SQUARE);
    EXPECT_EQ(t.GetPAdjMethod(), AkConst::PADJ_LSD);
    EXPECT_EQ(t.GetDF(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(t.GetDF2()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetWald()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetSig()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetAdjSig()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetContrastEstimate()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetStandardError()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetLowerConfidenceInterval()));
    EXPECT_TRUE(AkMV::IsMissing(t.GetUpperConfidenceInterval()));
    EXPECT_TRUE(t.IsUsedInOverallTest());
    EXPECT_EQ(t.GetNNonRedunRows(), 0);

    // Values that differ from the defaults, so that each reset has something visible to undo.
    t.SetTestType(AkConst::TEST_WALD_F);
    t.SetPAdjMethod(AkConst::PADJ_SIDAK);
    t.SetDF(3.0);
    t.SetWald(4.5);
    t.SetUsedInOverallTest(false);
    t.SetNNonRedunRows(2);
    // With false the results are cleared but the test type and the adjustment method are kept;
    // true restores those two as well.
    t.Reset(false);
    EXPECT_EQ(t.GetTestType(), AkConst::TEST_WALD_F);
    EXPECT_EQ(t.GetPAdjMethod(), AkConst::PADJ_SIDAK);
    EXPECT_EQ(t.GetDF(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(t.GetWald()));
    EXPECT_TRUE(t.IsUsedInOverallTest());
    EXPECT_EQ(t.GetNNonRedunRows(), 0);
    t.Reset(true);
    EXPECT_EQ(t.GetTestType(), AkConst::TEST_CHI_SQUARE);
    EXPECT_EQ(t.GetPAdjMethod(), AkConst::PADJ_LSD);
}

TEST(AkTestStatsTest, DisplayNamesTheEnumerationsAndShowsFullPrecision) {
    AkTestStats t;
    t.SetWald(0.1);
    const std::string text = displaytest::Captured([&] { t.Display(); });
    EXPECT_EQ(text.find("\nAkTestStats display start"), 0u);
    EXPECT_NE(text.find("= Chi-Square test"), std::string::npos);
    EXPECT_NE(text.find("= Least significance difference"), std::string::npos);
    // 0.1 has no exact binary form; printed with 17 significant digits it shows this tail, which a
    // shorter format would round away.
    EXPECT_NE(text.find("0.10000000000000001"), std::string::npos);
    EXPECT_NE(text.find("\nAkTestStats display end"), std::string::npos);
}

TEST(AkRegANOVATest, EverythingMissingByDefault) {
    const AkRegANOVA a;
    // The loop sees only the fields listed here, so a new field of the record has to be added by
    // hand.
    for (double v : {a.modelSS, a.modelDF, a.modelMS, a.F, a.pValue, a.errorSS, a.errorDF, a.errorMS, a.totalSS,
                     a.totalDF})
        EXPECT_TRUE(AkMV::IsMissing(v));
    const AkTypeIIIStats t;
    EXPECT_EQ(t.effectIndex, -1);
    EXPECT_TRUE(AkMV::IsMissing(t.partialEtaSquaredUpper));
    // The eta squared groups are shown only when known.
    const std::string text = displaytest::Captured([&] { t.Display(); });
    EXPECT_EQ(text.find("Eta squared"), std::string::npos);
}

}  // namespace ak_regr_records_test
} // namespace ReVero_820

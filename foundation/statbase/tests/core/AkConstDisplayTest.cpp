#include "statbase/core/AkConstDisplay.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ak_const_display_test {

using namespace AkConst;
using AkDisplay_820::DisplayC;

struct Case {
    std::function<void()> show;
    const char* expected;
};

// Each line is one line break, the label, " = " and the text.
TEST(AkConstDisplayTest, DisplayTextsAndFallbacks) {
    const std::vector<Case> cases = {
        {[] { DisplayC("L", AkVariableType(0)); }, "\nL = Variable type unspecified (default)"},
        {[] { DisplayC("L", AkVariableType(1)); }, "\nL = Frequency Weight: positive int values"},
        {[] { DisplayC("L", AkVariableType(7)); }, "\nL = Trials variable in GZLM or GLMM"},
        {[] { DisplayC("L", AkVariableType(8)); }, "\nL = Subject variable"},
        {[] { DisplayC("L", AkVariableType(9)); }, "\nL = unrecognized"},
        {[] { DisplayC("L", AkVariableType(-1)); }, "\nL = unrecognized"},
        {[] { DisplayC("L", AkContrastType(1)); }, "\nL = Contrast by Deviation"},
        {[] { DisplayC("L", AkContrastType(6)); }, "\nL = Pairwise Contrast"},
        {[] { DisplayC("L", AkContrastType(7)); }, "\nL = unrecognized"},
        {[] { DisplayC("Distribution", DistType(5)); }, "\nDistribution = Poisson"},
        {[] { DisplayC("L", DistType(6)); }, "\nL = Ordinal Multinomial"},
        {[] { DisplayC("L", DistType(8)); }, "\nL = Type unrecognized"},
        {[] { DisplayC("L", LinkType(0)); }, "\nL = Complementary log-log"},
        {[] { DisplayC("L", LinkType(10)); }, "\nL = Cumulative Cauchit"},
        {[] { DisplayC("L", LinkType(14)); }, "\nL = Cumulative probit"},
        {[] { DisplayC("L", LinkType(15)); }, "\nL = Type unrecognized"},
        {[] { DisplayC("L", AkHessianCompMethod(0)); }, "\nL = Type unrecognized"},
        {[] { DisplayC("L", AkHessianCompMethod(1)); }, "\nL = Fisher scoring"},
        {[] { DisplayC("L", AkHessianCompMethod(2)); }, "\nL = Newton-Raphson"},
        {[] { DisplayC("L", AkHessianCompMethod(3)); }, "\nL = Hybrid"},
        {[] { DisplayC("L", AkTestType(0)); }, "\nL = Wald F test"},
        {[] { DisplayC("L", AkTestType(1)); }, "\nL = unrecognized"},
        {[] { DisplayC("L", AkTestType(2)); }, "\nL = Chi-Square test"},
        {[] { DisplayC("L", AkTestType(3)); }, "\nL = unrecognized"},
        {[] { DisplayC("L", AkPAdjustMethod(0)); }, "\nL = Least significance difference"},
        {[] { DisplayC("L", AkPAdjustMethod(4)); }, "\nL = Sequential Sidak"},
        {[] { DisplayC("L", AkEmmScaleType(1)); }, "\nL = Transformed"},
        {[] { DisplayC("L", AkCategOrder(2)); }, "\nL = Data"},
        {[] { DisplayC("L", AkCategRef(2)); }, "\nL = Category specified by value"},
        {[] { DisplayC("L", AkCategRef(3)); }, "\nL = Category unrecognized"},
        {[] { DisplayC("L", AkClassMissing(1)); }, "\nL = Include user missing in classification variables"},
        {[] { DisplayC("L", AkConvType(0)); }, "\nL = unrecognized"},
        {[] { DisplayC("L", AkConvType(2)); }, "\nL = Relative convergence"},
        {[] { DisplayC("L", AkDependentType(2)); }, "\nL = Pair of variables: events and trials"},
        {[] { DisplayC("L", AkDependentType(4)); }, "\nL = Type unrecognized"},
        {[] { DisplayC("L", AkEffectAnalysisType(3)); }, "\nL = Analysis type None (no effect analysis)"},
        {[] { DisplayC("L", AkOffsetType(2)); }, "\nL = Offset value"},
        {[] { DisplayC("L", AkOffsetType(3)); }, "\nL = Type unrecognized"},
        {[] { DisplayC("L", AkCovbType(1)); }, "\nL = Robust"},
        {[] { DisplayC("L", AkCovbType(2)); }, "\nL = unrecognized"},
        {[] { DisplayC("", AkCovbType(0)); }, "\n = Model"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(displaytest::Captured(cases[i].show), cases[i].expected) << "case " << i;
}

TEST(AkConstDisplayTest, EnumerationNumbersAreTheInterfaceValues) {
    EXPECT_EQ(VAR_SUBJECT, 8);
    EXPECT_EQ(DIST_NOMINAL_MULTINOMIAL, 8);
    EXPECT_EQ(LINK_CUM_PROBIT, 14);
    EXPECT_EQ(HESSIAN_FISHER_SCORING, 1);
    EXPECT_EQ(TEST_CHI_SQUARE, 2);
    EXPECT_EQ(CONV_ABSOLUTE, 1);
    EXPECT_EQ(FIT_MCFADDEN, 4);
    EXPECT_EQ(OFFSET_VALUE, 2);
}

}  // namespace ak_const_display_test

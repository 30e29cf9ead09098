/*
 * Checks how a model effect and a regression parameter store factors, nesting levels and covariate
 * powers, along with the static helpers that scan a list of effects or a vector. An effect is a
 * single vector with one slot per model variable, factor slots first. A factor slot holds a
 * nesting level or -1 when absent, and a covariate slot holds a power or 0. A parameter instead
 * keeps lists of the variables it uses, and can be filled from an effect. Expected values are
 * literals worked out from the ids in kVars, so reordering that vector changes the slot positions
 * the tests rely on.
 */
#include "genlinfit/FindElement.h"
#include "genlinfit/GZLModelEffect.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzl_model_effect_test {

using GZLM_NAMESPACE_800::FindElement;
using GZLM_NAMESPACE_800::GZLModelEffect;
using GZLM_NAMESPACE_800::GZLRegrParameter;

// Model variables: factors A = 10, B = 11, C = 12; covariates x = 20, z = 21.
const std::vector<int> kVars = {10, 11, 12, 20, 21};

// The counts 3 and 2 split kVars by position: slots 0 to 2 are factors, slots 3 and 4 covariates.
// They must add up to its size.
GZLModelEffect NewEffect() { return GZLModelEffect(3, 2, &kVars); }

TEST(GZLModelEffectTest, NestingShiftsLevels) {
    GZLModelEffect e = NewEffect();
    EXPECT_TRUE(e.IsIntercept());
    // An unused factor is -1 because 0 is a real nesting level, while an unused covariate has
    // power 0.
    EXPECT_EQ(e.GetModelEffect(), std::vector<int>({-1, -1, -1, 0, 0}));
    EXPECT_TRUE(e.AddNewFactor(10, false));
    EXPECT_EQ(e.GetNLevels(), 1);
    // With true the new factor takes level 0 and those already present move down one, so 10 goes
    // from level 0 to 1.
    EXPECT_TRUE(e.AddNewFactor(11, true));
    EXPECT_EQ(e.ContainsFactor(10), 1);
    EXPECT_EQ(e.ContainsFactor(11), 0);
    EXPECT_EQ(e.GetNLevels(), 2);
    EXPECT_FALSE(e.AddNewFactor(10, false));
    EXPECT_FALSE(e.AddNewFactor(20, false));  // a covariate slot
    EXPECT_FALSE(e.AddNewFactor(99, false));
    EXPECT_TRUE(e.AddNewFactor(12, true));
    // Levels are listed in slot order, not in order of nesting: 12 came last and sits at 0, 11 was
    // pushed once to 1, and 10 twice to 2.
    EXPECT_EQ(e.GetFactorLevels(), std::vector<int>({2, 1, 0}));
    EXPECT_EQ(e.GetNLevels(), 3);
    EXPECT_EQ(e.GetFactors(), std::vector<int>({10, 11, 12}));
    EXPECT_EQ(e.GetNFactors(), 3);
    EXPECT_EQ(e.ContainsFactor(20), -1);

    // Nesting as the first factor: one level.
    GZLModelEffect first = NewEffect();
    EXPECT_TRUE(first.AddNewFactor(12, true));
    EXPECT_EQ(first.GetNLevels(), 1);
    EXPECT_EQ(first.ContainsFactor(12), 0);
}

TEST(GZLModelEffectTest, CovariatePowers) {
    GZLModelEffect e = NewEffect();
    EXPECT_EQ(e.AddCovariate(21), 1);
    // Adding the same covariate again raises its power and returns the new one, so there is still
    // one distinct covariate but a total multiplicity of 2.
    EXPECT_EQ(e.AddCovariate(21), 2);
    EXPECT_EQ(e.GetNCovariates(), 1);
    EXPECT_EQ(e.GetNCovariateMult(), 2);
    EXPECT_EQ(e.AddCovariate(10), -1);  // a factor slot
    EXPECT_EQ(e.GetCovariateMult(21), 2);
    // 0 means a covariate that the effect does not use; -1 means the id is not a covariate of the
    // model.
    EXPECT_EQ(e.GetCovariateMult(20), 0);
    EXPECT_EQ(e.GetCovariateMult(10), -1);
    EXPECT_EQ(e.GetCovariates(), std::vector<int>({21}));
    EXPECT_EQ(e.GetCovMultiplicities(), std::vector<int>({2}));
    EXPECT_FALSE(e.IsIntercept());
    EXPECT_FALSE(e.GetFactorsInParens());
    e.SetFactorsInParens();
    EXPECT_TRUE(e.GetFactorsInParens());
    // Reset clears the slots and the parentheses flag but keeps the layout of three factors and
    // two covariates.
    e.Reset();
    EXPECT_TRUE(e.IsIntercept());
    EXPECT_FALSE(e.GetFactorsInParens());
    EXPECT_EQ(e.GetModelEffect(), std::vector<int>({-1, -1, -1, 0, 0}));
}

TEST(GZLModelEffectTest, ContainmentEqualityAndMask) {
    GZLModelEffect a = NewEffect();
    ASSERT_TRUE(a.AddNewFactor(10, false));
    GZLModelEffect ab = NewEffect();
    ASSERT_TRUE(ab.AddNewFactor(10, false));
    ASSERT_TRUE(ab.AddNewFactor(11, false));
    EXPECT_TRUE(a.IsContainedIn(ab));
    EXPECT_FALSE(ab.IsContainedIn(a));
    // Containment is strict: an effect is not contained in itself.
    EXPECT_FALSE(a.IsContainedIn(a));
    GZLModelEffect ax = a;
    ASSERT_EQ(ax.AddCovariate(20), 1);
    EXPECT_FALSE(ax.IsContainedIn(ab));  // covariate slots differ
    GZLModelEffect a2 = NewEffect();
    ASSERT_TRUE(a2.AddNewFactor(10, false));
    EXPECT_TRUE(a == a2);
    a2.SetFactorsInParens();
    EXPECT_FALSE(a == a2);

    // Removing slot C (unused) and covariate x (used) answers false for the used one.
    GZLModelEffect m = ax;
    // The mask has one entry per slot, true to keep it. Here {0, -1, -1, 1, 0} loses its third and
    // fourth entries and becomes {0, -1, 0}. The slots are removed even though the answer is
    // false.
    EXPECT_FALSE(m.ApplyMask({true, true, false, false, true}));
    EXPECT_EQ(m.GetNModelFactors(), 2);
    EXPECT_EQ(m.GetNModelCovariates(), 1);
    EXPECT_EQ(m.GetModelEffect(), std::vector<int>({0, -1, 0}));
    GZLModelEffect unused = a;
    EXPECT_TRUE(unused.ApplyMask({true, false, true, true, true}));
}

TEST(GZLModelEffectTest, VariableUseOverEffects) {
    std::vector<GZLModelEffect> effects(3, NewEffect());
    ASSERT_TRUE(effects[0].AddNewFactor(11, false));
    ASSERT_EQ(effects[0].AddCovariate(21), 1);
    ASSERT_TRUE(effects[1].AddNewFactor(10, false));
    ASSERT_TRUE(effects[1].AddNewFactor(11, true));
    ASSERT_EQ(effects[2].AddCovariate(21), 1);
    ASSERT_EQ(effects[2].AddCovariate(21), 2);
    EXPECT_EQ(GZLModelEffect::CheckVariableUse(effects), std::vector<bool>({true, true, false, false, true}));
    std::vector<int> factors = {99}, covariates = {99};
    GZLModelEffect::GetUsedVariables(effects, factors, covariates);
    // The old contents (99) are replaced, and factors come in order of first use: 11 from the
    // first effect, then 10 from the second.
    EXPECT_EQ(factors, std::vector<int>({11, 10}));
    EXPECT_EQ(covariates, std::vector<int>({21}));
    // An empty list changes nothing.
    GZLModelEffect::GetUsedVariables({}, factors, covariates);
    EXPECT_EQ(factors, std::vector<int>({11, 10}));
    EXPECT_TRUE(GZLModelEffect::CheckVariableUse({}).empty());
}

TEST(GZLModelEffectTest, FindInVectorAndFindElement) {
    const std::vector<int> v = {5, 7, 5, 9};
    // The result is an index into the whole vector, not an offset from the start position 1.
    EXPECT_EQ(GZLModelEffect::FindInVector(v, 1, 3, 5), 2);
    // The 7 is at index 1, so the bound 1 is not itself searched.
    EXPECT_EQ(GZLModelEffect::FindInVector(v, 0, 1, 7), -1);
    EXPECT_EQ(GZLModelEffect::FindInVector(v, 2, 10, 9), 3);  // stays inside v
    EXPECT_EQ(FindElement(5, v), 0);
    EXPECT_EQ(FindElement(9, v), 3);
    EXPECT_EQ(FindElement(4, v), -1);
    EXPECT_EQ(FindElement(4, std::vector<int>()), -1);
}

// Factors given at levels 1, 0, 1 end up as level 0, then the two level-1 factors in the order
// they were added.
TEST(GZLModelEffectTest, ParameterInsertsStablyByLevel) {
    GZLRegrParameter p;
    // The arguments are factor, category and nesting level; the three lists read back below stay
    // aligned when a factor is inserted.
    EXPECT_TRUE(p.AddFactor(10, 2, 1));
    EXPECT_TRUE(p.AddFactor(11, 0, 0));
    EXPECT_TRUE(p.AddFactor(12, 1, 1));
    EXPECT_EQ(p.GetFactors(), std::vector<int>({11, 10, 12}));
    EXPECT_EQ(p.GetCategories(), std::vector<int>({0, 2, 1}));
    EXPECT_EQ(p.GetFactorNestLevels(), std::vector<int>({0, 1, 1}));
    // A duplicate factor, a negative id, a negative category and a negative level are refused, and
    // the count stays 3.
    EXPECT_FALSE(p.AddFactor(10, 0, 0));
    EXPECT_FALSE(p.AddFactor(-1, 0, 0));
    EXPECT_FALSE(p.AddFactor(13, -1, 0));
    EXPECT_FALSE(p.AddFactor(13, 0, -1));
    EXPECT_EQ(p.GetNFactors(), 3);
    // The answer is the nesting level 1, not the list position, which is 2.
    EXPECT_EQ(p.ContainsFactor(12), 1);
    EXPECT_EQ(p.ContainsFactor(13), -1);

    EXPECT_EQ(p.AddCovariate(20, 1), 1);
    // The second argument is added to the stored power: 1 + 2 = 3. A zero power or a negative id
    // adds nothing and returns 0.
    EXPECT_EQ(p.AddCovariate(20, 2), 3);
    EXPECT_EQ(p.AddCovariate(21, 0), 0);
    EXPECT_EQ(p.AddCovariate(-1, 1), 0);
    EXPECT_EQ(p.GetCovariateMult(20), 3);
    EXPECT_EQ(p.GetCovariateMult(21), 0);
    EXPECT_EQ(p.GetNCovariateMult(), 3);
    EXPECT_FALSE(p.IsIntercept());
    // Any negative index tried here is stored as -1, the value for no effect.
    p.SetEffectIndex(-3);
    EXPECT_EQ(p.GetEffectIndex(), -1);
    p.SetEffectIndex(4);
    EXPECT_EQ(p.GetEffectIndex(), 4);
}

TEST(GZLModelEffectTest, ParameterFromEffect) {
    GZLModelEffect e = NewEffect();
    ASSERT_TRUE(e.AddNewFactor(12, false));
    ASSERT_TRUE(e.AddNewFactor(10, true));  // 10 at level 0, 12 moves to level 1
    ASSERT_EQ(e.AddCovariate(20), 1);
    ASSERT_EQ(e.AddCovariate(20), 2);
    GZLRegrParameter p;
    p.SetTargetCategory(2);
    // Set-up takes factors, levels and powers from the effect and starts the categories at 0, but
    // leaves the target category set beforehand.
    EXPECT_TRUE(p.SetupFromEffect(e, 3));
    EXPECT_EQ(p.GetEffectIndex(), 3);
    EXPECT_EQ(p.GetFactors(), std::vector<int>({10, 12}));
    EXPECT_EQ(p.GetFactorNestLevels(), std::vector<int>({0, 1}));
    EXPECT_EQ(p.GetCategories(), std::vector<int>({0, 0}));
    EXPECT_EQ(p.GetCovariates(), std::vector<int>({20}));
    EXPECT_EQ(p.GetCovariateMultiplicities(), std::vector<int>({2}));
    EXPECT_EQ(p.GetTargetCategory(), 2);

    const GZLRegrParameter before = p;
    // A refused set-up must leave the parameter as it was, which the comparison with the copy
    // confirms.
    EXPECT_FALSE(p.SetupFromEffect(NewEffect(), 0));  // the intercept
    EXPECT_FALSE(p.SetupFromEffect(e, -1));
    EXPECT_TRUE(p == before);
    GZLRegrParameter other = before;
    // The target category takes part in equality, so changing it alone makes the two differ.
    other.SetTargetCategory(1);
    EXPECT_FALSE(other == before);
}

TEST(GZLModelEffectTest, Displays) {
    // With one factor and one covariate slot the main vector has two entries: level 0 for factor
    // 10 and power 0 for the covariate.
    GZLModelEffect e(1, 1, &kVars);
    ASSERT_TRUE(e.AddNewFactor(10, false));
    EXPECT_EQ(displaytest::Captured([&] { e.Display(); }),
              "\nBegin GZLModelEffect object display.\nFactors in model = 1\nFactors in effect = 1"
              "\nNesting levels = 1\nCovariates in model = 1"
              "\nCovariate(s) nested within factor(s) e.g. cov(fac) indicator = false"
              "\nCovariates in effect = 0\nThe main vector (size = 2)\n  0 0\nEnd GZLModelEffect object display.");
    GZLRegrParameter p;
    // The texts are compared in full, including line breaks: this dump ends with a newline, the
    // effect's does not.
    EXPECT_EQ(displaytest::Captured([&] { p.Display(); }),
              "\nBegin GZLRegrParameter object display.\nNo factors are present.\nNo covariates are present."
              "\nIndex of the effect = -1\nTarget category = -1\nEnd GZLRegrParameter object display.\n");
}

}  // namespace gzl_model_effect_test

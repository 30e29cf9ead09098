/*
 * Checks how a model term is stored in one integer vector and how the operations on it keep that
 * vector consistent. The factor slots come first and hold a nesting level, or -1 when the factor
 * is absent; the covariate slots follow and hold a power, or 0. Variable ids are turned into slots
 * through a list that the effect reaches by pointer, so the list must outlive the effect. Adding,
 * masking, resizing and resetting change the vector, while comparison, containment and the
 * collection of used variables read it.
 */
#include "lsqcore/AkModelEffect.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ReVero_820 {
namespace ak_model_effect_test {

// Variable list: factors A = 10, B = 11, C = 12, covariates X = 20, Z = 21.
const std::vector<int> kVars = {10, 11, 12, 20, 21};
// These are ids, not positions: id 10 sits in slot 0 and id 20 in slot 3. Mixing up the two would
// therefore fail visibly.
const int A = 10, B = 11, C = 12, X = 20, Z = 21;

// Gives an effect with three factor slots and two covariate slots. kVars has namespace scope, so
// the pointer stays valid for every copy.
AkModelEffect Effect() {
    return AkModelEffect(3, 2, &kVars);
}

TEST(AkModelEffectTest, NewEffectIsTheInterceptWithEmptySlots) {
    AkModelEffect e = Effect();
    EXPECT_TRUE(e.IsIntercept());
    EXPECT_EQ(e.GetModelEffect(), (std::vector<int>{-1, -1, -1, 0, 0}));
    EXPECT_EQ(e.GetNModelFactors(), 3);
    EXPECT_EQ(e.GetNModelCovariates(), 2);
    EXPECT_EQ(e.GetNLevels(), 0);
}

// X is in the list but among the covariates, and 99 is not in it at all. Repeating B with the
// deeper flag must not raise its level before the refusal, hence the comparison with the saved
// vector.
TEST(AkModelEffectTest, AddNewFactorRefusesCovariatesUnknownsAndRepeats) {
    AkModelEffect e = Effect();
    EXPECT_FALSE(e.AddNewFactor(X, false));
    EXPECT_FALSE(e.AddNewFactor(99, false));
    EXPECT_TRUE(e.AddNewFactor(B, false));
    const std::vector<int> before = e.GetModelEffect();
    EXPECT_FALSE(e.AddNewFactor(B, true));
    EXPECT_EQ(e.GetModelEffect(), before);
    EXPECT_EQ(e.GetNFactors(), 1);
    EXPECT_EQ(e.GetNLevels(), 1);
}

TEST(AkModelEffectTest, DeeperFactorPushesTheEarlierOnesOut) {
    // B(A): A added first, then B one level deeper.
    AkModelEffect e = Effect();
    EXPECT_TRUE(e.AddNewFactor(A, false));
    // The new factor takes level 0 and A moves from 0 to 1. ContainsFactor returns this level, so
    // 0 means present, and only -1 means absent or not a factor.
    EXPECT_TRUE(e.AddNewFactor(B, true));
    EXPECT_EQ(e.GetFactors(), (std::vector<int>{A, B}));
    EXPECT_EQ(e.GetFactorLevels(), (std::vector<int>{1, 0}));
    EXPECT_EQ(e.GetNLevels(), 2);
    EXPECT_EQ(e.ContainsFactor(A), 1);
    EXPECT_EQ(e.ContainsFactor(C), -1);
    EXPECT_EQ(e.ContainsFactor(X), -1);
}

TEST(AkModelEffectTest, CovariatePowers) {
    AkModelEffect e = Effect();
    // The return value is the new power. GetNCovariates counts different covariates, while
    // GetNCovariateMult adds up the powers. A power of 0 marks an unused covariate, and -1 an id
    // that is no covariate.
    EXPECT_EQ(e.AddCovariate(X), 1);
    EXPECT_EQ(e.AddCovariate(X), 2);
    EXPECT_EQ(e.AddCovariate(X), 3);
    EXPECT_EQ(e.AddCovariate(A), -1);
    EXPECT_EQ(e.GetNCovariates(), 1);
    EXPECT_EQ(e.GetNCovariateMult(), 3);
    EXPECT_EQ(e.GetCovariateMult(X), 3);
    EXPECT_EQ(e.GetCovariateMult(Z), 0);
    EXPECT_EQ(e.GetCovariateMult(A), -1);
    EXPECT_EQ(e.AddCovariate(Z), 1);
    EXPECT_EQ(e.GetCovariates(), (std::vector<int>{X, Z}));
    EXPECT_EQ(e.GetCovMultiplicities(), (std::vector<int>{3, 1}));
}

TEST(AkModelEffectTest, IsCovariateEffectListsEachCovariateByItsPower) {
    AkModelEffect e = Effect();
    e.AddCovariate(X);
    e.AddCovariate(X);
    e.AddCovariate(Z);
    // The old content shows that the list is replaced, not extended. It is also emptied when the
    // answer is false, and an intercept does not count as a covariate effect.
    std::vector<int> covs{7};
    EXPECT_TRUE(e.IsCovariateEffect(covs));
    EXPECT_EQ(covs, (std::vector<int>{X, X, Z}));
    e.AddNewFactor(A, false);
    EXPECT_FALSE(e.IsCovariateEffect(covs));
    EXPECT_TRUE(covs.empty());
    EXPECT_FALSE(Effect().IsCovariateEffect(covs));
}

TEST(AkModelEffectTest, EqualityComparesEverythingButTheSettingsList) {
    AkModelEffect e = Effect();
    e.AddNewFactor(A, false);
    e.AddCovariate(X);
    AkModelEffect copy = e;
    EXPECT_TRUE(copy == e);
    // The settings list is only carried along and does not affect equality, whereas the
    // parentheses flag does.
    copy.SetVarsIndicesForTheEffectInSetting({1, 2, 3});
    EXPECT_TRUE(copy == e);
    EXPECT_EQ(copy.GetVarsIndicesForTheEffectInSetting(), (std::vector<int>{1, 2, 3}));
    copy.SetFactorsInParens(true);
    EXPECT_FALSE(copy == e);
    AkModelEffect other = Effect();
    other.AddNewFactor(B, false);
    other.AddCovariate(X);
    EXPECT_FALSE(other == e);
}

TEST(AkModelEffectTest, Containment) {
    AkModelEffect a = Effect();
    a.AddNewFactor(A, false);
    AkModelEffect ab = Effect();
    ab.AddNewFactor(A, false);
    ab.AddNewFactor(B, true); // nesting levels are not compared
    AkModelEffect xa = Effect();
    xa.AddCovariate(X);
    xa.AddNewFactor(A, false);
    AkModelEffect xab = xa;
    xab.AddNewFactor(B, false);
    // Containment needs a larger set of factors together with the same covariates. It is strict,
    // so an effect is not contained in itself, and A is not contained in X*A because the
    // covariates differ.
    EXPECT_TRUE(a.IsContainedIn(ab));
    EXPECT_TRUE(xa.IsContainedIn(xab));
    EXPECT_FALSE(a.IsContainedIn(xa));
    EXPECT_FALSE(ab.IsContainedIn(a));
    EXPECT_FALSE(a.IsContainedIn(a));
}

TEST(AkModelEffectTest, FindInVectorNeverReadsPastTheEnd) {
    const std::vector<int> list = {5, 6, 7};
    // The result is a position in the whole list, not an offset from the start. A range that is
    // too long stops at the last element, while a start of 3 or -1 finds nothing, although 5 is at
    // position 0.
    EXPECT_EQ(AkModelEffect::FindInVector(list, 1, 10, 7), 2);
    EXPECT_EQ(AkModelEffect::FindInVector(list, 1, 1, 7), -1);
    EXPECT_EQ(AkModelEffect::FindInVector(list, 3, 5, 5), -1);
    EXPECT_EQ(AkModelEffect::FindInVector(list, -1, 5, 5), -1);
}

TEST(AkModelEffectTest, ShortVariableListIsNotReadBeyondItsEnd) {
    const std::vector<int> shortList = {10};
    // Three slots are declared but only one id is given. Looking up 11 and 20 must end as not
    // found.
    AkModelEffect e(2, 1, &shortList);
    EXPECT_TRUE(e.AddNewFactor(10, false));
    EXPECT_FALSE(e.AddNewFactor(11, false));
    EXPECT_EQ(e.AddCovariate(20), -1);
    EXPECT_EQ(e.GetFactors(), (std::vector<int>{10}));
}

TEST(AkModelEffectTest, ApplyMaskRemovesSlotsAndReportsWhetherTheyWereUnused) {
    AkModelEffect e = Effect();
    e.AddNewFactor(A, false);
    e.AddCovariate(Z);
    // True keeps a slot. B, C and X are unused, so the result is true, and the levels and powers
    // that remain move together.
    EXPECT_TRUE(e.ApplyMask({true, false, false, false, true}));
    EXPECT_EQ(e.GetModelEffect(), (std::vector<int>{0, 1}));
    EXPECT_EQ(e.GetNModelFactors(), 1);
    EXPECT_EQ(e.GetNModelCovariates(), 1);

    AkModelEffect f = Effect();
    f.AddNewFactor(B, false);
    // The slot of B is in use, so the result is false, but the slot is removed all the same and
    // the effect loses its factor.
    EXPECT_FALSE(f.ApplyMask({true, false, true, true, true}));
    EXPECT_EQ(f.GetModelEffect(), (std::vector<int>{-1, -1, 0, 0}));
}

TEST(AkModelEffectTest, SetupResizesAndResetClears) {
    AkModelEffect e = Effect();
    e.AddNewFactor(A, false);
    e.AddCovariate(X);
    const std::vector<int> wider = {10, 11, 12, 20, 21, 22};
    // A keeps level 0 and X keeps power 1, while the added covariate starts at 0. Reset later
    // clears the values and the flag but keeps all six slots.
    e.Setup(3, 3, &wider);
    EXPECT_EQ(e.GetModelEffect(), (std::vector<int>{0, -1, -1, 1, 0, 0}));
    EXPECT_EQ(*e.GetVarIndices(), wider);
    e.SetFactorsInParens(true);
    e.Reset();
    EXPECT_TRUE(e.IsIntercept());
    EXPECT_FALSE(e.GetFactorsInParens());
    EXPECT_EQ(e.GetNLevels(), 0);
    EXPECT_EQ(e.GetModelEffect(), (std::vector<int>{-1, -1, -1, 0, 0, 0}));
}

TEST(AkModelEffectTest, UsedVariablesInOrderOfFirstUse) {
    AkModelEffect b = Effect();
    b.AddNewFactor(B, false);
    AkModelEffect zax = Effect();
    zax.AddCovariate(Z);
    zax.AddCovariate(X);
    zax.AddNewFactor(A, false);
    zax.AddNewFactor(B, false);
    const std::vector<AkModelEffect> effects = {b, zax};
    std::vector<int> factors{99}, covariates{99};
    // Factors follow the order of the effects, so B comes before A. Within an effect the slot
    // order counts, so X precedes Z although Z was added first. The old 99 entries are discarded.
    AkModelEffect::GetUsedVariables(effects, factors, covariates);
    EXPECT_EQ(factors, (std::vector<int>{B, A}));
    EXPECT_EQ(covariates, (std::vector<int>{X, Z}));
    EXPECT_EQ(AkModelEffect::CheckVariableUse(effects), (std::vector<bool>{true, true, false, true, true}));

    std::vector<int> keep{1}, keep2{2};
    // An empty list of effects leaves the output untouched instead of clearing it.
    AkModelEffect::GetUsedVariables({}, keep, keep2);
    EXPECT_EQ(keep, std::vector<int>{1});
    EXPECT_TRUE(AkModelEffect::CheckVariableUse({}).empty());
}

TEST(AkModelEffectTest, DisplayDump) {
    AkModelEffect e = Effect();
    e.AddNewFactor(A, false);
    const std::string text = displaytest::Captured([&] { e.Display(); });
    // The whole text is compared, so a changed space or a final newline fails the test. One factor
    // at level 0 counts as one nesting level.
    EXPECT_EQ(text, "\nBegin AkModelEffect object display."
                    "\nFactors in model = 3"
                    "\nFactors in effect = 1"
                    "\nNesting levels = 1"
                    "\nCovariates in model = 2"
                    "\nFactor after Covariates in ()? = false"
                    "\nCovariates in effect = 0"
                    "\nThe main vector (size = 5)"
                    "\n  0 -1 -1 0 0"
                    "\nEnd AkModelEffect object display.");
}

}  // namespace ak_model_effect_test
} // namespace ReVero_820

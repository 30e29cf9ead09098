/*
 * Checks how a random-effects block takes in effects, subject variables and group variables, and
 * what remains of it after a reset, a copy or a change of its source. The calls that add something
 * answer with the resulting list length, or -1 for a refusal, so the tests compare that answer and
 * then read the getters to see what was really stored. The first effect that brings a variable
 * list fixes the list and factor count of the block, and later effects, subjects and groups are
 * judged against them. Each test builds its own blocks, so the tests can run in any order.
 */
#include "glmmfit/settings/GLMMRandomSpec.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace glmm_random_spec_test {

using AkGLMM_800::GLMMRandomSpec;
using ReVero_820::AkModelEffect;
using namespace GLMMConst_800;

// An effect over the variable list `vars` (the first nFactors of them factor slots) using the
// given factors (nested in order) and covariates.
AkModelEffect Effect(const std::vector<int>& vars, int nFactors, const std::vector<int>& factors,
                     const std::vector<int>& covariates = {}) {
    // The slots left after the factors go to covariates: {4, 6, 8} with nFactors 2 makes 4 and 6
    // factors and 8 a covariate. Factors and covariates are then named by variable index, not by
    // slot position.
    AkModelEffect effect(nFactors, static_cast<int>(vars.size()) - nFactors, &vars);
    for (int f : factors) EXPECT_TRUE(effect.AddNewFactor(f, false));
    for (int c : covariates) EXPECT_GT(effect.AddCovariate(c), 0);
    return effect;
}

// A default-constructed effect brings no variable list, so it can stand in a block beside effects
// over any list.
AkModelEffect Intercept() { return AkModelEffect(); }

TEST(GLMMRandomSpecTest, DefaultsAndWhatMakesABlockNonDefault) {
    const GLMMRandomSpec fresh;
    EXPECT_TRUE(fresh.IsDefault());
    EXPECT_EQ(fresh.GetCovarianceType(), COVAR_ID);
    EXPECT_EQ(fresh.GetT4TP(), 2);
    EXPECT_EQ(fresh.GetIndex(), 0);
    EXPECT_EQ(fresh.GetNFactors(), 0);
    EXPECT_TRUE(fresh.GetEffects().empty());
    EXPECT_TRUE(fresh.GetEffectVariables().empty());

    struct Case {
        const char* what;
        std::function<void(GLMMRandomSpec&)> change;
        bool stillDefault;
    };
    // The last two cases stay default for different reasons: the band count and index do not count
    // towards the answer, while a refused subject must leave nothing behind.
    const std::vector<Case> cases = {
        {"covariance UN", [](GLMMRandomSpec& s) { s.SetCovarianceType(COVAR_UN); }, false},
        {"one subject", [](GLMMRandomSpec& s) { s.AddSubjectVar(4); }, false},
        {"one group", [](GLMMRandomSpec& s) { s.AddGroupVar(4); }, false},
        {"intercept effect", [](GLMMRandomSpec& s) { s.AddEffect(Intercept()); }, false},
        {"band count, index", [](GLMMRandomSpec& s) { s.SetT4TP(5); s.SetIndex(3); }, true},
        {"refused subject", [](GLMMRandomSpec& s) { s.AddSubjectVar(-1); }, true},
    };
    for (const Case& c : cases) {
        // A new block per case keeps one change from hiding the effect of the next.
        GLMMRandomSpec spec;
        c.change(spec);
        EXPECT_EQ(spec.IsDefault(), c.stillDefault) << c.what;
    }
}

TEST(GLMMRandomSpecTest, SubjectAndGroupListsStaySortedWithoutDuplicates) {
    GLMMRandomSpec spec;
    std::vector<int> answers;
    // Adding 7, 3 and 5 grows the list to 1, 2 and 3 entries; the second 3 is a duplicate, so the
    // answer stays 3 and is not a refusal.
    for (int v : {7, 3, 5, 3}) answers.push_back(spec.AddSubjectVar(v));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(spec.GetSubjectVars(), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(spec.AddSubjectVar(-2), -1);
    EXPECT_EQ(spec.GetSubjectVars().size(), 3u);

    EXPECT_EQ(spec.AddGroupVar(9), 1);
    // Index 0 is a valid variable, unlike the negative one above, and sorts ahead of 9.
    EXPECT_EQ(spec.AddGroupVar(0), 2);
    EXPECT_EQ(spec.GetGroupVars(), (std::vector<int>{0, 9}));
    // The two lists are separate.
    EXPECT_EQ(spec.GetSubjectVars(), (std::vector<int>{3, 5, 7}));
}

TEST(GLMMRandomSpecTest, ACovariateOfTheBlockCannotBeASubjectOrGroup) {
    GLMMRandomSpec spec;
    ASSERT_EQ(spec.AddEffect(Effect({2, 9}, 1, {2}, {9})), 1);
    EXPECT_EQ(spec.GetEffectVariables(), (std::vector<int>{2, 9}));
    EXPECT_EQ(spec.GetNFactors(), 1);
    EXPECT_EQ(spec.AddSubjectVar(9), -1);
    EXPECT_EQ(spec.AddGroupVar(9), -1);
    EXPECT_TRUE(spec.GetSubjectVars().empty());
    EXPECT_TRUE(spec.GetGroupVars().empty());
    // Variable 2 is the factor of the same effect; only the covariate is barred, and one variable
    // may be both subject and group.
    EXPECT_EQ(spec.AddSubjectVar(2), 1);
    EXPECT_EQ(spec.AddGroupVar(2), 1);
}

TEST(GLMMRandomSpecTest, AnInterceptFirstLeavesTheListToTheNextEffect) {
    GLMMRandomSpec spec;
    EXPECT_EQ(spec.AddEffect(Intercept()), 1);
    EXPECT_TRUE(spec.GetEffectVariables().empty());
    // This is the first effect with a list, so it sets both the list and the factor count,
    // although it is second in the block.
    EXPECT_EQ(spec.AddEffect(Effect({4, 6, 8}, 2, {4})), 2);
    EXPECT_EQ(spec.GetEffectVariables(), (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(spec.GetNFactors(), 2);
    // A further intercept and an effect over the same list are accepted.
    EXPECT_EQ(spec.AddEffect(Intercept()), 3);
    EXPECT_EQ(spec.AddEffect(Effect({4, 6, 8}, 2, {4, 6}, {8})), 4);
}

TEST(GLMMRandomSpecTest, EffectsOverAnotherListOrFactorCountAreRefused) {
    struct Case {
        const char* what;
        std::vector<int> vars;
        int nFactors;
        std::vector<int> factors;
    };
    // Each case departs from the accepted {4, 6} with one factor in one respect. The last has the
    // same variables in the same order and differs only in how many are factors.
    const std::vector<Case> cases = {
        {"other variables", {4, 7}, 1, {4}},
        {"longer list", {4, 6, 8}, 1, {4}},
        {"other order", {6, 4}, 1, {6}},
        {"other factor count", {4, 6}, 2, {4}},
    };
    for (const Case& c : cases) {
        GLMMRandomSpec spec;
        ASSERT_EQ(spec.AddEffect(Effect({4, 6}, 1, {4})), 1);
        EXPECT_EQ(spec.AddEffect(Effect(c.vars, c.nFactors, c.factors)), -1) << c.what;
        // A refusal must also leave the effects, list and factor count as the first effect set
        // them.
        EXPECT_EQ(spec.GetEffects().size(), 1u) << c.what;
        EXPECT_EQ(spec.GetEffectVariables(), (std::vector<int>{4, 6})) << c.what;
        EXPECT_EQ(spec.GetNFactors(), 1) << c.what;
    }
}

TEST(GLMMRandomSpecTest, ResetKeepsOrDropsTheVariableList) {
    for (bool keep : {true, false}) {
        GLMMRandomSpec spec;
        spec.SetIndex(4);
        spec.AddEffect(Effect({1, 3}, 1, {1}, {3}));
        spec.AddSubjectVar(5);
        spec.AddGroupVar(6);
        spec.SetCovarianceType(COVAR_TPT);
        spec.SetT4TP(3);
        spec.Reset(keep);
        EXPECT_TRUE(spec.IsDefault()) << keep;
        // Reset moves the index on by one, from 4 to 5, instead of clearing it.
        EXPECT_EQ(spec.GetIndex(), 5) << keep;
        EXPECT_EQ(spec.GetT4TP(), 2) << keep;
        EXPECT_TRUE(spec.GetEffects().empty()) << keep;
        EXPECT_EQ(spec.GetEffectVariables(), (keep ? std::vector<int>{1, 3} : std::vector<int>{})) << keep;
        // Dropping the list leaves a factor count of -1, whereas a newly made block reports 0.
        EXPECT_EQ(spec.GetNFactors(), keep ? 1 : -1) << keep;
    }
    // With the list kept, a covariate of it is still refused as a subject.
    GLMMRandomSpec spec;
    spec.AddEffect(Effect({1, 3}, 1, {1}, {3}));
    spec.Reset(true);
    // The effects are gone after the reset, so the refusal rests on the kept list and factor count
    // alone: in {1, 3} with one factor, 3 is a covariate.
    EXPECT_EQ(spec.AddSubjectVar(3), -1);
}

TEST(GLMMRandomSpecTest, CopiesAreIndependentOfTheirSource) {
    auto source = std::make_unique<GLMMRandomSpec>();
    source->AddEffect(Effect({2, 5}, 1, {2}));
    source->AddEffect(Effect({2, 5}, 1, {2}, {5}));
    source->AddSubjectVar(8);
    source->SetCovarianceType(COVAR_UN);

    GLMMRandomSpec copied(*source);
    GLMMRandomSpec assigned;
    // The target starts with a different list and effect, so the assignment has to replace content
    // and not just fill an empty block.
    assigned.AddEffect(Effect({1}, 1, {1}));
    assigned = *source;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)

    // Changing the source and then destroying it would expose a copy that still shared its
    // storage.
    source->AddSubjectVar(1);
    source->AddGroupVar(3);
    source.reset();

    for (const GLMMRandomSpec* spec : {&copied, &assigned}) {
        EXPECT_EQ(spec->GetSubjectVars(), std::vector<int>{8});
        EXPECT_TRUE(spec->GetGroupVars().empty());
        EXPECT_EQ(spec->GetCovarianceType(), COVAR_UN);
        // The assertion ends the test on a wrong count, which protects the access to the second
        // effect below.
        ASSERT_EQ(spec->GetEffects().size(), 2u);
        for (const AkModelEffect& effect : spec->GetEffects())
            EXPECT_EQ(*effect.GetVarIndices(), (std::vector<int>{2, 5}));
        EXPECT_EQ(spec->GetEffects()[1].GetCovariates(), std::vector<int>{5});
    }
    // Changing a copy leaves the other copy alone.
    copied.GetSubjectVars().push_back(99);
    EXPECT_EQ(assigned.GetSubjectVars(), std::vector<int>{8});
}

TEST(GLMMRandomSpecTest, DisplayNamesTheStructureAndTheBandsOfTPt) {
    GLMMRandomSpec spec;
    spec.AddSubjectVar(3);
    spec.SetCovarianceType(COVAR_TPT);
    spec.SetT4TP(4);
    std::string text = displaytest::Captured([&] { spec.Display(); });
    EXPECT_NE(text.find("GLMMRandomSpec display begin"), std::string::npos);
    EXPECT_NE(text.find("TP(t)"), std::string::npos);
    EXPECT_NE(text.find("Parameter t = 4"), std::string::npos);
    EXPECT_LT(text.find("GLMMRandomSpec display begin"), text.find("GLMMRandomSpec display end"));

    // The test leaves the band count at 4, so the missing parameter line must come from the change
    // of structure.
    spec.SetCovarianceType(COVAR_FAH1);
    text = displaytest::Captured([&] { spec.Display(); });
    EXPECT_NE(text.find("FAH1"), std::string::npos);
    EXPECT_EQ(text.find("Parameter t"), std::string::npos);
}

}  // namespace glmm_random_spec_test

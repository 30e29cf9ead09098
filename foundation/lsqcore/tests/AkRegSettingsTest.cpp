/*
 * Tests the settings object that describes a regression before it is run: variable roles, model
 * effects, numeric options and hooks. The role setters share one list of kinds, indexed by
 * variable position, and it decides whether a position is still free. Effects are checked against
 * those roles, so factors and covariates must be added before the effects that use them. Setters
 * refuse bad input through their return value or by keeping the old value, while the check of the
 * whole model returns a status with a code.
 */
#include "lsqcore/AkRegSettings.h"

#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ReVero_820 {
namespace ak_reg_settings_test {

using AkConst::AkVariableType;

// Lets expected role lists be written as plain numbers. In the tests below 0 is a position without
// a role, 1 a frequency weight, 2 a regression weight, 3 a factor, 4 a covariate and 5 the
// dependent.
std::vector<AkVariableType> Kinds(std::initializer_list<int> v) {
    std::vector<AkVariableType> out;
    for (int k : v)
        out.push_back(static_cast<AkVariableType>(k));
    return out;
}

TEST(AkRegSettingsTest, Defaults) {
    const AkRegSettings s;
    EXPECT_EQ(s.GetDependent(), -1);
    EXPECT_EQ(s.GetFrequencyWeightVar(), -1);
    EXPECT_EQ(s.GetRegrWeightVar(), -1);
    EXPECT_TRUE(s.GetInterceptUse());
    EXPECT_FALSE(s.GetTransformEffects());
    EXPECT_EQ(s.GetTolerance(), 1e-12);
    EXPECT_EQ(s.GetConfidenceLevel(), 0.95);
    EXPECT_EQ(s.GetDF(), -1.0);
    EXPECT_EQ(s.GetTestType(), AkConst::TEST_WALD_F);
    EXPECT_EQ(s.GetPAdjustment(), AkConst::PADJ_LSD);
    EXPECT_EQ(s.GetCovbType(), AkConst::COVB_MODEL);
    EXPECT_EQ(s.GetMaxThreadNum(), 1);
    EXPECT_EQ(s.GetMemCacheKB(), 0);
    EXPECT_EQ(s.GetProgressListener(), nullptr);
    EXPECT_EQ(s.GetCancelPointer(), nullptr);
    EXPECT_EQ(s.GetThreadFactory(), nullptr);
    EXPECT_EQ(s.GetThreadIterFactory(), nullptr);
    EXPECT_TRUE(s.GetVariableTypes().empty());
    EXPECT_EQ(s.GetModelType(), 0);
}

TEST(AkRegSettingsTest, DependentIsSetOnceAndHoldsItsIndex) {
    AkRegSettings s;
    EXPECT_TRUE(s.SetDependent(5));
    // The list grows just far enough to hold index 5, and the five positions before it have no
    // role.
    EXPECT_EQ(s.GetVariableTypes(), Kinds({0, 0, 0, 0, 0, 5}));
    EXPECT_FALSE(s.SetDependent(2));
    EXPECT_EQ(s.GetDependent(), 5);
    EXPECT_EQ(s.AddFactor(5, 3), -1);
    EXPECT_EQ(s.AddCovariate(5), -1);
    EXPECT_FALSE(s.SetDependent(-1));
}

TEST(AkRegSettingsTest, FactorsAndCovariates) {
    AkRegSettings s;
    // A factor needs at least one category. The refusal comes before the list grows, so it is
    // still empty afterwards.
    EXPECT_EQ(s.AddFactor(2, 0), -1);
    EXPECT_TRUE(s.GetVariableTypes().empty());
    // Success returns the number of factors so far, and -1 means refused. Covariates are counted
    // separately.
    EXPECT_EQ(s.AddFactor(2, 3), 1);
    EXPECT_EQ(s.GetVariableTypes(), Kinds({0, 0, 3}));
    EXPECT_EQ(s.AddFactor(-1, 3), -1);
    EXPECT_EQ(s.AddCovariate(0), 1);
    EXPECT_EQ(s.AddCovariate(2), -1);
    EXPECT_EQ(s.AddFactor(4, 2), 2);
    EXPECT_EQ(s.GetFactors(), (std::vector<int>{2, 4}));
    EXPECT_EQ(s.GetFactorSizes(), (std::vector<int>{3, 2}));
    EXPECT_EQ(s.GetCovariates(), std::vector<int>{0});
    EXPECT_EQ(s.GetVariableTypes(), Kinds({4, 0, 3, 0, 3}));
}

TEST(AkRegSettingsTest, WeightSettersMoveTheFieldAndKeepBothKinds) {
    AkRegSettings s;
    EXPECT_TRUE(s.SetFrequencyWeightVar(1));
    // Moving the weight does not release its old position: index 1 keeps kind 1, and for that
    // reason the regression weight is refused there below.
    EXPECT_TRUE(s.SetFrequencyWeightVar(3));
    EXPECT_EQ(s.GetFrequencyWeightVar(), 3);
    EXPECT_EQ(s.GetVariableTypes(), Kinds({0, 1, 0, 1}));
    EXPECT_FALSE(s.SetFrequencyWeightVar(3));
    EXPECT_TRUE(s.SetRegrWeightVar(0));
    EXPECT_FALSE(s.SetRegrWeightVar(1));
    EXPECT_EQ(s.GetRegrWeightVar(), 0);
    EXPECT_EQ(s.GetVariableTypes(), Kinds({2, 1, 0, 1}));
}

TEST(AkRegSettingsTest, SetFactorsStopsAtTheFirstRefusal) {
    AkRegSettings s;
    // The first 4 is stored with a default size of 1 before the duplicate is refused, and it is
    // not rolled back.
    EXPECT_FALSE(s.SetFactors({4, 4}));
    EXPECT_EQ(s.GetFactors(), std::vector<int>{4});
    EXPECT_EQ(s.GetFactorSizes(), std::vector<int>{1});
    EXPECT_FALSE(s.SetFactorNCategs({0}));
    // Two counts for one factor are refused as a whole, leaving the stored size at 1.
    EXPECT_FALSE(s.SetFactorNCategs({3, 3}));
    EXPECT_EQ(s.GetFactorSizes(), std::vector<int>{1});
    EXPECT_TRUE(s.SetFactorNCategs({3}));
    EXPECT_EQ(s.GetFactorSizes(), std::vector<int>{3});
}

TEST(AkRegSettingsTest, ConfidenceLevelAndDFAreCheckedOnStore) {
    AkRegSettings s;
    // The accepted range is 0 up to but not including 1. Values outside it, and NaN, are ignored
    // without any report, so the old level stays.
    s.SetConfidenceLevel(1.0);
    s.SetConfidenceLevel(-0.1);
    s.SetConfidenceLevel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.GetConfidenceLevel(), 0.95);
    s.SetConfidenceLevel(0.0);
    EXPECT_EQ(s.GetConfidenceLevel(), 0.0);
    s.SetDF(-2.0);
    s.SetDF(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.GetDF(), -1.0);
    s.SetDF(0.0);
    EXPECT_EQ(s.GetDF(), 0.0);
}

// The role checks of the validity test.
TEST(AkRegSettingsTest, ValidityTable) {
    struct Case {
        bool dependent;
        bool intercept;
        bool effect;
        bool allowEmpty;
        long code; // 0: OK
    };
    // A missing dependent is reported first, so 301 wins even when the model is empty as well. The
    // allowEmpty flag lifts only 302.
    const Case cases[] = {
        {false, true, true, false, 301},  {false, false, false, true, 301}, {false, false, false, false, 301},
        {true, false, false, false, 302}, {true, false, false, true, 0},    {true, true, false, false, 0},
        {true, false, true, false, 0},    {true, true, true, true, 0},
    };
    const std::vector<int> vars = {1, 2};
    for (const Case& c : cases) {
        AkRegSettings s;
        // The factor must exist before the effect on variable 1 is added, or AddModelEffect would
        // refuse it.
        ASSERT_EQ(s.AddFactor(1, 2), 1);
        if (c.dependent) {
            ASSERT_TRUE(s.SetDependent(0));
        }
        s.SetInterceptUse(c.intercept);
        if (c.effect) {
            AkModelEffect e(1, 1, &vars);
            e.AddNewFactor(1, false);
            ASSERT_TRUE(s.AddModelEffect(e));
        }
        const AkCommon_820::AkStatus st = s.IsValidSettings(c.allowEmpty);
        if (c.code == 0) {
            EXPECT_TRUE(st.IsOK()) << c.dependent << c.intercept << c.effect << c.allowEmpty;
        } else {
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(st.GetErrorCode(), c.code) << c.dependent << c.intercept << c.effect << c.allowEmpty;
        }
    }
}

TEST(AkRegSettingsTest, AnEffectOnVariablesWithoutTheirRoleIsRefused) {
    const std::vector<int> vars = {1, 2, 3};
    AkRegSettings s;
    ASSERT_EQ(s.AddFactor(1, 2), 1);
    ASSERT_EQ(s.AddCovariate(3), 1);
    AkModelEffect unknownFactor(2, 1, &vars);
    unknownFactor.AddNewFactor(2, false);
    EXPECT_FALSE(s.AddModelEffect(unknownFactor));
    AkModelEffect unknownCovariate(2, 1, &vars);
    const std::vector<int> vars2 = {1, 2, 4};
    // After Setup the effect's own variable list includes 4, but the settings give that variable
    // no role, so the effect is still refused.
    unknownCovariate.Setup(2, 1, &vars2);
    unknownCovariate.AddCovariate(4);
    EXPECT_FALSE(s.AddModelEffect(unknownCovariate));
    EXPECT_EQ(s.GetNModelEffects(), 0);
    AkModelEffect good(2, 1, &vars);
    good.AddNewFactor(1, false);
    good.AddCovariate(3);
    EXPECT_TRUE(s.AddModelEffect(good));
    ASSERT_EQ(s.GetNModelEffects(), 1);
    EXPECT_TRUE(s.GetModelEffects()[0] == good);
}

// The smallest concrete hook. Only its address matters to the copy test.
class NeverCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return false; }
    bool CheckCancel() const override { return false; }
};

TEST(AkRegSettingsTest, CopySharesHooksAndOwnsItsVectors) {
    NeverCancel cancel;
    AkRegSettings s;
    s.SetCancelPointer(&cancel);
    s.AddFactor(0, 2);
    AkRegSettings copy(s);
    EXPECT_EQ(copy.GetCancelPointer(), &cancel);
    // Adding to the copy must leave the source with one factor, whereas the hook pointer above is
    // the same in both.
    copy.AddFactor(1, 3);
    EXPECT_EQ(s.GetFactors().size(), 1u);
    EXPECT_EQ(copy.GetFactors().size(), 2u);
}

TEST(AkRegSettingsTest, ResizeChkInit) {
    std::vector<int> v = {1, 2};
    // Growing keeps the existing elements and fills only the new ones with 9.
    EXPECT_TRUE(ResizeChkInit(v, 4, 9));
    EXPECT_EQ(v, (std::vector<int>{1, 2, 9, 9}));
    EXPECT_TRUE(ResizeChkInit(v, 0, 9));
    EXPECT_TRUE(v.empty());
    v = {1};
    // No vector can reach this size. The failure comes back as false, and the old contents are
    // dropped too.
    EXPECT_FALSE(ResizeChkInit(v, std::numeric_limits<uint64_t>::max(), 0));
    EXPECT_TRUE(v.empty());
}

}  // namespace ak_reg_settings_test
} // namespace ReVero_820

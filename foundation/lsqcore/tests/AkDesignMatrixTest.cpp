/*
 * Checks how regression settings and counted records become a list of design parameters, and how
 * single records are then expanded into rows against that list. Most cases fill the settings, wrap
 * them in the Design helper, count records through Pass, call CreateParameters and only then
 * expand rows. That order matters: factor columns come from the codes counted beforehand, while
 * intercept and covariate columns need no records. Records are arrays of doubles addressed by
 * variable index, and the settings name index 2 as the dependent.
 */
#include "lsqcore/AkDesignMatrix.h"

#include "RecordHelpers.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/core/AkWarnings.h"

#include <gtest/gtest.h>

#include <vector>

namespace ReVero_820 {
namespace ak_design_matrix_test {

using lsqtest::Rec;

// A design over the settings with its own cancel information and warnings.
struct Design {
    explicit Design(const AkRegSettings& s) : design(s, cancel, warnings) {}
    // The result of UpdateAll is dropped here, so a refused record fails nothing at this point; it
    // shows up only later, as a missing parameter.
    void Pass(std::initializer_list<AkCommon_820::Record> records) {
        for (const auto& r : records)
            design.GetFactorTables()->UpdateAll(r);
    }
    // Declared ahead of design because members are built in declaration order and destroyed in
    // reverse: the constructor hands over objects that already exist and that outlive design.
    AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    AkDesignMatrix design;
};

// Record layout: 0 A, 1 X, 2 Y.
const std::vector<int> kSlots = {0, 1};

// The slot list is passed by address and lives at namespace scope, so the pointer stays valid
// after the effect is returned by value.
AkModelEffect FactorEffect() {
    AkModelEffect e(1, 1, &kSlots);
    e.AddNewFactor(0, false);
    return e;
}

AkModelEffect CovariateEffect() {
    AkModelEffect e(1, 1, &kSlots);
    e.AddCovariate(1);
    return e;
}

AkModelEffect FactorByCovariate() {
    AkModelEffect e = FactorEffect();
    e.AddCovariate(1);
    return e;
}

TEST(AkDesignMatrixTest, InterceptAndOneCovariate) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 3);
    s.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect()));
    Design d(s);
    d.Pass({Rec({0, 1.0, 3.0})});
    ASSERT_TRUE(d.design.CreateParameters().IsOK());
    ASSERT_EQ(d.design.GetNFixedParameters(), 2);
    EXPECT_TRUE(d.design.GetFixedParameters()[0].IsIntercept());
    EXPECT_EQ(d.design.GetFixedParameters()[1].GetCovariates(), std::vector<int>{1});
    const double values[] = {0, 2.5, 7.0};
    // Filled with 9 so that the checks below prove both cells were written, the intercept's 1.0
    // included.
    double x[2] = {9, 9};
    ASSERT_TRUE(d.design.ExpandRowX(values, x, false));
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 2.5);
    double xy[3] = {};
    ASSERT_TRUE(d.design.ExpandRowXY(values, xy, false));
    EXPECT_EQ(xy[2], 7.0);
    std::vector<int> indices;
    std::vector<double> xyValues;
    ASSERT_TRUE(d.design.ExpandRowXY(values, indices, xyValues, false));
    // The sparse form numbers the dependent right after the parameters: columns 0 and 1 are the
    // intercept and the covariate, so the dependent gets 2.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(xyValues, (std::vector<double>{1.0, 2.5, 7.0}));
    int first = -1, count = -1;
    // With an intercept, effect 0 is the intercept and the effects added to the settings follow
    // from 1. Index 2 is therefore past the end.
    ASSERT_TRUE(d.design.GetParamsForFixedEffect(0, first, count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(d.design.GetParamsForFixedEffect(1, first, count));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(d.design.GetParamsForFixedEffect(2, first, count));
}

TEST(AkDesignMatrixTest, FactorWithoutInterceptHasOneColumnPerObservedCode) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 5);
    s.AddCovariate(1);
    s.SetInterceptUse(false);
    ASSERT_TRUE(s.AddModelEffect(FactorEffect()));
    Design d(s);
    // Five categories are declared, but only codes 1, 2 and 4 occur. The repeated 1 adds no
    // column, and the columns follow ascending code rather than order of arrival.
    d.Pass({Rec({4, 0, 0}), Rec({1, 0, 0}), Rec({2, 0, 0}), Rec({1, 0, 0})});
    ASSERT_TRUE(d.design.CreateParameters().IsOK());
    ASSERT_EQ(d.design.GetNFixedParameters(), 3);
    const int codes[] = {1, 2, 4};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(d.design.GetFixedParameters()[k].GetCategories(), std::vector<int>{codes[k]});
    const double two[] = {2.0, 0, 0};
    double x[3] = {};
    ASSERT_TRUE(d.design.ExpandRowX(two, x, false));
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{0, 1, 0}));
    // Code 3 lies within the five categories but was never counted, so it has no column. The dense
    // form then fails without touching the caller's row, and the sparse form marks the effect with
    // the single index -1.
    const double three[] = {3.0, 0, 0};
    double untouched[3] = {5, 5, 5};
    EXPECT_FALSE(d.design.ExpandRowX(three, untouched, false));
    EXPECT_EQ(untouched[0], 5.0);
    std::vector<int> indices;
    std::vector<double> values;
    EXPECT_FALSE(d.design.ExpandRowX(three, indices, values, false));
    EXPECT_EQ(indices, std::vector<int>{-1});
}

TEST(AkDesignMatrixTest, FactorByCovariatePutsTheCovariateInTheLevelColumn) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 3);
    s.AddCovariate(1);
    s.SetInterceptUse(false);
    ASSERT_TRUE(s.AddModelEffect(FactorByCovariate()));
    Design d(s);
    d.Pass({Rec({1, 0, 0}), Rec({2, 0, 0})});
    d.design.CreateParameters();
    // Code 2 is the second observed level, so the row is (0, 3.0): the covariate's value stands
    // where a plain factor would have 1.
    const double values[] = {2, 3.0, 0};
    double x[2] = {};
    ASSERT_TRUE(d.design.ExpandRowX(values, x, false));
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 3.0);
    // With the flag set, the level column gets 1 in place of the covariate's value.
    ASSERT_TRUE(d.design.ExpandRowX(values, x, true));
    EXPECT_EQ(x[1], 1.0);

    const AkRegrParameter& a2 = d.design.GetFixedParameters()[1];
    // Codes are matched after rounding: 2.4 still counts as code 2 and yields the covariate 5.0,
    // whereas 2.6 belongs to code 3 and yields 0.
    const double at24[] = {2.4, 5.0, 0};
    const double at26[] = {2.6, 5.0, 0};
    EXPECT_EQ(AkDesignMatrix::ComputeDesignRowValueCheck(at24, a2, false), 5.0);
    EXPECT_EQ(AkDesignMatrix::ComputeDesignRowValueCheck(at24, a2, true), 1.0);
    EXPECT_EQ(AkDesignMatrix::ComputeDesignRowValueCheck(at26, a2, false), 0.0);
    EXPECT_EQ(AkDesignMatrix::ComputeDesignRowValueNorm(at24, a2), 1.0);
}

TEST(AkDesignMatrixTest, CovariatePowersMultiply) {
    // X*X*Z: record 0 X, 1 Z, 2 Y.
    const std::vector<int> slots = {0, 1};
    AkRegSettings s;
    s.SetDependent(2);
    s.AddCovariate(0);
    s.AddCovariate(1);
    AkModelEffect e(0, 2, &slots);
    e.AddCovariate(0);
    // Naming a covariate twice raises its power instead of being dropped as a duplicate, which
    // gives 3.0 * 3.0 * 0.5 = 4.5 in column 1.
    e.AddCovariate(0);
    e.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(e));
    Design d(s);
    d.design.CreateParameters();
    const double values[] = {3.0, 0.5, 0};
    double x[2] = {};
    ASSERT_TRUE(d.design.ExpandRowX(values, x, false));
    EXPECT_EQ(x[1], 4.5);
}

TEST(AkDesignMatrixTest, FactorEffectWithoutRecordsHasNoParameters) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 3);
    ASSERT_TRUE(s.AddModelEffect(FactorEffect()));
    Design d(s);
    ASSERT_TRUE(d.design.CreateParameters().IsOK());
    // The single parameter is the intercept. The factor effect remains a valid effect with an
    // empty range starting at 1, so asking for its range succeeds with count 0.
    EXPECT_EQ(d.design.GetNFixedParameters(), 1);
    int first = -1, count = -1;
    ASSERT_TRUE(d.design.GetParamsForFixedEffect(1, first, count));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 0);
    const double values[] = {0, 0, 0};
    double x[1] = {};
    // Level 0 was never counted, so the row cannot be expanded even though the intercept alone
    // could be filled.
    EXPECT_FALSE(d.design.ExpandRowX(values, x, false));
}

TEST(AkDesignMatrixTest, ExpansionsWaitForTheParameters) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect()));
    Design d(s);
    EXPECT_FALSE(d.design.AreParamsCreated());
    // The number of effects follows from the settings alone (intercept and covariate), whereas
    // ranges and rows need the parameter list.
    EXPECT_EQ(d.design.GetNFixedEffects(), 2);
    int first = 0, count = 0;
    EXPECT_FALSE(d.design.GetParamsForFixedEffect(0, first, count));
    const double values[] = {0, 1, 2};
    double x[2] = {};
    EXPECT_FALSE(d.design.ExpandRowX(values, x, false));
}

// B(A): the parameter's factors are ordered by ascending nesting level, B first, so the
// combinations are numbered by (B, A) with B most significant.
TEST(AkDesignMatrixTest, NestedEffectNumbersByTheInnerFactorFirst) {
    // Record layout: 0 A, 1 B, 2 Y.
    const std::vector<int> slots = {0, 1};
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 2);
    s.AddFactor(1, 2);
    s.SetInterceptUse(false);
    AkModelEffect nested(2, 0, &slots);
    nested.AddNewFactor(0, false);
    nested.AddNewFactor(1, true);
    ASSERT_TRUE(s.AddModelEffect(nested));
    Design d(s);
    // Read as (B, A), these records are (1, 0), (0, 1) and (0, 0). Sorted, they become parameters
    // 2, 1 and 0.
    d.Pass({Rec({0, 1, 0}), Rec({1, 0, 0}), Rec({0, 0, 0})});
    ASSERT_TRUE(d.design.CreateParameters().IsOK());
    const std::vector<AkRegrParameter>& params = d.design.GetFixedParameters();
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].GetFactors(), (std::vector<int>{1, 0}));
    EXPECT_EQ(params[0].GetCategories(), (std::vector<int>{0, 0}));
    EXPECT_EQ(params[1].GetCategories(), (std::vector<int>{0, 1}));
    EXPECT_EQ(params[2].GetCategories(), (std::vector<int>{1, 0}));
    // A=1, B=0 reads as (0, 1) in the parameter's factor order, hence the middle column.
    const double a1b0[] = {1, 0, 0};
    double x[3] = {};
    ASSERT_TRUE(d.design.ExpandRowX(a1b0, x, false));
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{0, 1, 0}));
}

// Answers yes from the first query on, so the cancelled path is reached without any timing.
class CancelAtOnce : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

TEST(AkDesignMatrixTest, CancellationStopsTheParameterListWithoutAStatus) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect()));
    CancelAtOnce cancel;
    // The cancel information is built from the address of cancel, which is declared first and so
    // outlives it.
    AkCancelInfo info(&cancel);
    AkCommon_820::AkWarnings warnings;
    AkDesignMatrix design(s, info, warnings);
    // The status stays OK although the list stopped at one parameter of two. A caller has to ask
    // WillCancel to tell a cut list from a complete one.
    EXPECT_TRUE(design.CreateParameters().IsOK());
    EXPECT_EQ(design.GetNFixedParameters(), 1);
    EXPECT_TRUE(info.WillCancel());
}

TEST(AkDesignMatrixTest, DependentListAndOffsetFreeXY) {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect()));
    Design d(s);
    d.design.SetDepVars({2, 0}, {-1, -1});
    EXPECT_EQ(d.design.GetDepVarsIndices(), (std::vector<int>{2, 0}));
    d.design.CreateParameters();
    const double values[] = {4.0, 1.5, 6.0};
    double xy[4] = {};
    ASSERT_TRUE(d.design.ExpandRowXY(values, xy, false));
    // After the two parameters come the dependents in the order given to SetDepVars, not in record
    // order: variable 2 (6.0), then variable 0 (4.0). The row buffer needs a cell for each.
    EXPECT_EQ(std::vector<double>(xy, xy + 4), (std::vector<double>{1.0, 1.5, 6.0, 4.0}));
}

}  // namespace ak_design_matrix_test
} // namespace ReVero_820

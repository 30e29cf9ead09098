// Parameter layout and row expansion on small hand-made data: nested subjects, groups, nominal
// and ordinal targets, covariate normalization, offsets, and codes that cannot be looked up.

#include "DesignFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace glmm_design_layout_test {

using namespace glmmdesigntest;

// Codes arrive as double and are looked up as int. Converting NaN, an infinity or a value beyond
// the int range is undefined behaviour in C++, so a lookup has to reject these before the cast.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Variables: 0 y, 1 a, 2 b, 3 g. Block 0: intercept, subjects (a, b), group g; block 1:
// intercept, subject a. a is the super-subject; b runs 0..1 under a = 0, 0..2 under a = 1 and
// 2 under a = 2, so block 0 has 3 subjects per super-subject.
GLMMSettings TwoBlocks() {
    // EXPECT is used here instead of ASSERT because a fatal gtest assertion returns without a
    // value and so does not compile in a function that returns one.
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    GLMMRandomSpec nested;
    nested.AddEffect(AkModelEffect());
    // b is added before a on purpose of the layout: the super-subject has to come from the
    // variable both blocks share, which is a, and not from the order in which the subject
    // variables were added.
    nested.AddSubjectVar(2);
    nested.AddSubjectVar(1);
    nested.AddGroupVar(3);
    EXPECT_TRUE(s.AddRandomSpec(nested));
    GLMMRandomSpec outer;
    outer.AddEffect(AkModelEffect());
    outer.AddSubjectVar(1);
    EXPECT_TRUE(s.AddRandomSpec(outer));
    return s;
}

// Columns are y, a, b, g. The pairs (a, b) are (0,0), (0,1), (1,0), (1,1), (1,2) and (2,2), so the
// super-subjects hold 2, 3 and 1 nested subjects and the largest count sets the block's width.
aktest::VectorRecordSource TwoBlockRows() {
    return aktest::VectorRecordSource({{1, 0, 0, 0}, {2, 0, 1, 1}, {3, 1, 0, 0}, {4, 1, 1, 1},
                                       {5, 1, 2, 1}, {6, 2, 2, 0}});
}

TEST(GLMMDesignLayout, NestedSubjectsAndGroupsFollowTheIndexFormula) {
    aktest::VectorRecordSource rows = TwoBlockRows();
    BuiltDesign b;
    // The pairs give a variable and its number of levels: 3 for a, 3 for b and 2 for g.
    Build(b, TwoBlocks(), rows, {{1, 3}, {2, 3}, {3, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetNSuperSubjects(), 3);
    EXPECT_EQ(dm.GetVNRandSubjects(), (std::vector<int>{3, 1}));
    EXPECT_EQ(dm.GetVNRandGroups(), (std::vector<int>{2, 1}));
    // P = 1*3*2 + 1*1*1; block 1 starts after block 0's 6 parameters.
    EXPECT_EQ(dm.GetNRandParamsInSS(), 7);
    EXPECT_EQ(dm.GetFactorTables()->GetRandomParameterOffsets(), (std::vector<int>{0, 6}));
    // 3 super-subjects times 7 parameters. Room is kept for 3 nested subjects in each
    // super-subject, even where fewer occur.
    EXPECT_EQ(dm.GetNTotRandomParams(), 21);
    ASSERT_EQ(dm.GetRandomGroupParams()[0].size(), 2u);
    EXPECT_EQ(dm.GetRandomGroupParams()[0][1].GetCategories(), std::vector<int>{1});
    EXPECT_TRUE(dm.GetRandomGroupParams()[1].empty());

    // h is the position of the nested subject inside its super-subject, not its code. Record a=1,
    // b=2, g=1 gives 1*7 + 0 + (1*3 + 2)*1 = 12 for block 0 and 7 + 6 = 13 for block 1. With a=2,
    // b=2, g=0 the only b under a=2 has h = 0, so the indices are 14 and 14 + 6 = 20. Leaving out
    // the super-subject drops the s*P term, which turns 12 and 13 into 5 and 6.
    struct Case {
        std::vector<double> record;
        bool noSuperSubject;
        std::vector<int> indices;
    };
    // index = s*P + offset(i) + (g*subjects(i) + h)*parameters(i) + q
    const Case cases[] = {
        {{0, 0, 0, 0}, false, {0, 6}},
        {{0, 0, 1, 1}, false, {4, 6}},
        {{0, 1, 2, 1}, false, {7 + 5, 7 + 6}},
        {{0, 1, 2, 1}, true, {5, 6}},
        {{0, 2, 2, 0}, false, {14, 20}},
    };
    std::vector<int> indices;
    std::vector<double> z;
    for (const Case& c : cases) {
        ASSERT_TRUE(dm.ExpandRowZ(c.record.data(), indices, z, c.noSuperSubject, -1));
        EXPECT_EQ(indices, c.indices) << c.record[1] << "," << c.record[2];
        // Both blocks hold just an intercept, so each contributes a single 1 whatever the subject
        // or group is.
        EXPECT_EQ(z, (std::vector<double>{1, 1}));
    }
    // An unseen subject inside a seen super-subject.
    const std::vector<double> unseen = {0, 2, 0, 0};
    // a=2 and b=0 both occur in the data, but never together, so the lookup must go by the pair
    // and not by the separate codes.
    EXPECT_FALSE(dm.ExpandRowZ(unseen.data(), indices, z, false, -1));
}

TEST(GLMMDesignLayout, CodesThatAreNoIntFailTheLookup) {
    aktest::VectorRecordSource rows = TwoBlockRows();
    BuiltDesign b;
    Build(b, TwoBlocks(), rows, {{1, 3}, {2, 3}, {3, 2}});
    const GLMMDesignMatrix& dm = *b.design;
    const GLMMCovar_800::GLMMFactorTables& tables = *dm.GetFactorTables();
    // 3e9 is above the largest int, 2147483647. The last entry truncates to -2147483649, one below
    // the smallest int, so it tests the edge of the range after truncation.
    const double bad[] = {kNaN, kInf, -kInf, 3e9, -3e9, 1e300, -0.0 - 2147483649.5};
    std::vector<int> indices, effects;
    std::vector<double> z, row;
    for (double v : bad) {
        for (int var : {1, 2, 3}) {
            // The base record resolves when untouched, as the index test shows, so a failure here
            // comes from the one code that is replaced: super-subject, nested subject or group in
            // turn.
            std::vector<double> record = {0, 1, 2, 1};
            record[var] = v;
            // ok starts as true, so the call itself has to clear it. The same record is then sent
            // through the sparse Z row and the dense full row, which must pass the failure on as a
            // false return.
            bool ok = true;
            tables.GetRowParameterIndicesZ(record.data(), ok, effects, false, -1);
            EXPECT_FALSE(ok) << "variable " << var << " value " << v;
            EXPECT_FALSE(dm.ExpandRowZ(record.data(), indices, z, false, -1));
            EXPECT_FALSE(dm.ExpandRowXZNu(record.data(), row, false, false, false, -1));
        }
    }
}

// Variables: 0 y, 1 subject, 2 time (repeated measure), 3 repeated group.
TEST(GLMMDesignLayout, RepeatedCodesThatAreNoIntFailTheLookup) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddFactor(2, 3), 0);
    GLMMRandomSpec repeated;
    const std::vector<int> vars = {2};
    repeated.AddEffect(Effect(vars, 1, {2}));
    repeated.AddSubjectVar(1);
    repeated.AddGroupVar(3);
    ASSERT_TRUE(s.SetRepeated(repeated));
    // Subject 0 is seen at times 0 and 1, subject 1 at times 0 and 2. The combinations are
    // gathered over both subjects, which gives 3 although neither subject has more than 2.
    aktest::VectorRecordSource rows({{1, 0, 0, 0}, {2, 0, 1, 0}, {3, 1, 0, 1}, {4, 1, 2, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 2}, {2, 3}, {3, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetNRepeatedCombinations(), 3);
    EXPECT_EQ(dm.GetNRepeatedGroups(), 2);
    ASSERT_EQ(dm.GetResidualMeasParams().size(), 3u);
    EXPECT_EQ(dm.GetResidualMeasParams()[2].GetCategories(), std::vector<int>{2});
    EXPECT_EQ(dm.GetResidualMeasParams()[2].GetEffectIndex(), 0);
    ASSERT_EQ(dm.GetResidualGroupParams().size(), 2u);

    const std::vector<double> good = {0, 1, 2, 1};
    EXPECT_EQ(dm.GetRepeatedMeasIndex(good.data()), 2);
    EXPECT_EQ(dm.GetRepeatedGroupIndex(good.data()), 1);
    EXPECT_NE(dm.GetRepeatedMeasHashPairPtr(good.data()), nullptr);
    EXPECT_NE(dm.GetRepeatedGrpHashPairPtr(good.data()), nullptr);
    // The index and the pointer form of a lookup have to agree: where the index is -1 the pointer
    // is null. Both codes are replaced at once, since measure and group are asked for separately.
    for (double v : {kNaN, kInf, -kInf, 3e9, -1e300}) {
        std::vector<double> record = good;
        record[2] = v;
        record[3] = v;
        EXPECT_EQ(dm.GetRepeatedMeasIndex(record.data()), -1) << v;
        EXPECT_EQ(dm.GetRepeatedGroupIndex(record.data()), -1) << v;
        EXPECT_EQ(dm.GetRepeatedMeasHashPairPtr(record.data()), nullptr) << v;
        EXPECT_EQ(dm.GetRepeatedGrpHashPairPtr(record.data()), nullptr) << v;
    }
    // Truncation toward zero: 2.9 is time 2, an unseen time is negative.
    std::vector<double> record = good;
    record[2] = 2.9;
    EXPECT_EQ(dm.GetRepeatedMeasIndex(record.data()), 2);
    // 7 is a valid int that was not observed, so only the sign of the answer is checked here,
    // unlike the -1 demanded for codes that are no int. Callers should test for a negative index.
    record[2] = 7;
    EXPECT_LT(dm.GetRepeatedMeasIndex(record.data()), 0);
}

// Variables: 0 y (nominal, 3 categories), 1 factor f (2 levels), 2 subject (2 levels).
TEST(GLMMDesignLayout, NominalTargetCopiesFixedAndRandomParameters) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DistType(8));
    ASSERT_TRUE(s.SetDependent(0));
    // Three categories make two copies of the parameters. The intercept and the two levels of f
    // are 3 basic fixed parameters, hence 3 * 2 = 6, and 2 subjects with one random intercept make
    // 2 * 2 = 4.
    s.SetDependentSize(3);
    const std::vector<int> vars = {1};
    ASSERT_GT(s.AddFactor(1, 2), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource rows({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {1, 1, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{2, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetFixedParameters().size(), 3u);
    EXPECT_EQ(dm.GetNFixedParameters(), 6);
    EXPECT_EQ(dm.GetNTotRandomParams(), 4);
    EXPECT_EQ(dm.GetNRandParamsInSS(), 2);

    const std::vector<double> record = {1, 1, 1};
    std::vector<int> indices;
    std::vector<double> x;
    // The copy for category c starts at c*3. For category 1 the intercept is at 3 and level 1 of f
    // at 3 + 2 = 5; the response column follows the 6 fixed ones. Its value is 1 because the
    // record's y equals the category asked for; for category 0 the indices move to 0 and 2 and the
    // response becomes 0.
    ASSERT_TRUE(dm.ExpandRowXNu(record.data(), indices, x, false, false, 1));
    EXPECT_EQ(indices, (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(x, (std::vector<double>{1, 1, 1}));
    ASSERT_TRUE(dm.ExpandRowXNu(record.data(), indices, x, false, false, 0));
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(x.back(), 0.0);

    // Subject 1, category 1: s*C*P + c*P = 1*2*1 + 1.
    std::vector<double> z;
    ASSERT_TRUE(dm.ExpandRowZ(record.data(), indices, z, false, 1));
    EXPECT_EQ(indices, std::vector<int>{3});
    // In the full row the random columns sit between the fixed ones and the response, so Z index 3
    // becomes 6 + 3 = 9 and the response moves from 6 to 6 + 4 = 10.
    ASSERT_TRUE(dm.ExpandRowXZNu(record.data(), indices, x, false, false, false, 1));
    EXPECT_EQ(indices, (std::vector<int>{3, 5, 6 + 3, 10}));
    std::vector<double> dense;
    ASSERT_TRUE(dm.ExpandRowXZNu(record.data(), dense, false, false, false, 1));
    // 6 fixed, 4 random and 1 response column. The dense form holds the same values as the sparse
    // one, with zeros in the places the sparse one does not name.
    ASSERT_EQ(dense.size(), 11u);
    const std::vector<double> expected = {0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(dense, expected);
    ASSERT_TRUE(dm.ExpandRowX(record.data(), dense, false, 1));
    EXPECT_EQ(dense, (std::vector<double>{0, 0, 0, 1, 0, 1}));
}

// Variables: 0 y (ordinal, 4 categories), 1 covariate x, 2 subject.
TEST(GLMMDesignLayout, OrdinalTargetNumbersThresholdsFirst) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DistType(6));
    ASSERT_TRUE(s.SetDependent(0));
    // Four categories give three thresholds, which take the place of a single intercept. They
    // count as one effect with 3 parameters, so the covariate's column starts at 3.
    s.SetDependentSize(4);
    const std::vector<int> vars = {1};
    ASSERT_GT(s.AddCovariate(1), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource rows({{0, 1.5, 0}, {1, 2, 0}, {2, 3, 1}, {3, 4, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{2, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    const auto& fixed = dm.GetFixedParameters();
    ASSERT_EQ(fixed.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fixed[k].GetTargetCategory(), k);
    EXPECT_EQ(dm.GetVNEffectParams(), (std::vector<int>{3, 1}));
    EXPECT_EQ(dm.GetVBeginEffectParams(), (std::vector<int>{0, 3}));

    const std::vector<double> record = {2, 1.5, 1};
    std::vector<int> indices;
    std::vector<double> x;
    // For category 2 the row picks threshold 2 and the covariate with its sign turned, so the
    // product with the parameters is the threshold minus x times its coefficient.
    ASSERT_TRUE(dm.ExpandRowX(record.data(), indices, x, false, 2));
    EXPECT_EQ(indices, (std::vector<int>{2, 3}));
    EXPECT_EQ(x, (std::vector<double>{1, -1.5}));
    // With -1 no threshold is chosen: one column stands for the thresholds together, so the
    // covariate moves from index 3 to 1. It is still negated.
    ASSERT_TRUE(dm.ExpandRowX(record.data(), indices, x, false, -1));
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(x, (std::vector<double>{1, -1.5}));
    ASSERT_TRUE(dm.ExpandRowX(record.data(), x, false, 1));
    EXPECT_EQ(x, (std::vector<double>{0, 1, 0, -1.5}));
    // The response index is 4, after 3 thresholds and 1 covariate. The record's y is 2, so its
    // indicator is 1 for category 2 and 0 for category 1.
    ASSERT_TRUE(dm.ExpandRowXNu(record.data(), indices, x, false, false, 2));
    EXPECT_EQ(indices, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(x, (std::vector<double>{1, -1.5, 1}));
    ASSERT_TRUE(dm.ExpandRowXNu(record.data(), indices, x, false, false, 1));
    EXPECT_EQ(indices, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(x, (std::vector<double>{1, -1.5, 0}));
    // The random values are negated for a target category; the response is its indicator.
    std::vector<double> dense;
    // Columns 0 to 3 are fixed, 4 and 5 are the two subjects, 6 is the response. Subject 1
    // therefore puts its -1 at 4 + 1 = 5.
    ASSERT_TRUE(dm.ExpandRowXZNu(record.data(), dense, false, false, false, 2));
    EXPECT_EQ(dense, (std::vector<double>{0, 0, 1, -1.5, 0, -1, 1}));
    ASSERT_TRUE(dm.ExpandRowXZNu(record.data(), dense, false, false, false, 0));
    EXPECT_EQ(dense.back(), 0.0);
}

// Variables: 0 y, 1 x, 2 f (2 levels), 3 subject, 4 offset.
GLMMSettings CovariateModel(bool intercept, bool withFactorInteraction) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    // This later call decides whether the model has an intercept, and with it whether the
    // covariate's column is 1 or 0.
    s.SetInterceptUse(intercept);
    const std::vector<int> vars = {2, 1};
    EXPECT_GT(s.AddFactor(2, 2), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    if (withFactorInteraction)
        EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {2}, {1})));
    else
        EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(3);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

TEST(GLMMDesignLayout, NormalizedValuesAndScaleValuesCaseByCase) {
    // With an intercept and a plain covariate the column is centered and divided by its standard
    // deviation: for 2, 4, 6 the last value gives (6 - 4) / 2 = 1. A constant column cannot be
    // divided by a deviation of 0, so it is scaled by its mean without centering, 2 / 2 = 1. If
    // the mean is 0 as well, scale 1 keeps the division defined and the normalized value is
    // expected to be 1, whereas the all-zero column with a factor gives 0.
    struct Case {
        const char* name;
        std::vector<double> xs;
        bool intercept;
        bool interaction;
        double norm;  // normalized value of the last record's column
        double scale;
        double center;
    };
    // Without centering the scale is the root of sd squared plus mean squared. For 2, 4, 6 that is
    // sqrt(2*2 + 4*4) = sqrt(20), and the last value becomes 6 / sqrt(20). A model with an
    // intercept uses this form too once the covariate is crossed with a factor.
    const double root20 = std::sqrt(20.0);
    const Case cases[] = {
        {"intercept, sd 2 mean 4", {2, 4, 6}, true, false, 1.0, 2.0, 4.0},
        {"intercept, sd 0 mean 2", {2, 2, 2}, true, false, 1.0, 2.0, 0.0},
        {"intercept, sd 0 mean 0", {0, 0, 0}, true, false, 1.0, 1.0, 0.0},
        {"no intercept, sd 2 mean 4", {2, 4, 6}, false, false, 6.0 / root20, root20, 0.0},
        {"no intercept, sd 0 mean 2", {2, 2, 2}, false, false, 1.0, 2.0, 0.0},
        {"no intercept, sd 0 mean 0", {0, 0, 0}, false, false, 1.0, 1.0, 0.0},
        {"with a factor", {2, 4, 6}, true, true, 6.0 / root20, root20, 0.0},
        {"with a factor, all 0", {0, 0, 0}, true, true, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        aktest::VectorRecordSource rows;
        // Factor and subject stay at 0, so only x varies between the cases and the subject's size
        // is 1.
        for (double x : c.xs) rows.Add({1, x, 0, 0, 0});
        BuiltDesign b;
        Build(b, CovariateModel(c.intercept, c.interaction), rows, {{3, 1}});
        ASSERT_TRUE(b.status.IsOK()) << c.name;
        GLMMDesignMatrix& dm = *b.design;
        const int column = c.intercept ? 1 : 0;
        const auto& p = dm.GetFixedParameters()[column];
        const std::vector<double>& last = rows.Rows().back();
        EXPECT_DOUBLE_EQ(dm.ComputeDesignRowValueNorm(last.data(), p), c.norm) << c.name;
        // The raw value is expected to be exactly the x of the record, hence EXPECT_EQ; the
        // normalized one comes out of divisions and roots and is compared with a small tolerance.
        EXPECT_EQ(dm.ComputeDesignRowValue(last.data(), p), c.xs.back()) << c.name;
        // This call must come before the two getters below, which return the scaling and centering
        // values it works out.
        dm.ComputeScaleValues4Transformation();
        // Only level 0 of the factor occurs: one column after the intercept either way.
        ASSERT_EQ(dm.GetScalingValues().size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(dm.GetScalingValues()[0], c.scale) << c.name;
        EXPECT_DOUBLE_EQ(dm.GetCenteringValues()[0], c.center) << c.name;
        // The check value is 0 for a record of the other factor level.
        if (c.interaction) {
            std::vector<double> other = last;
            // The parameter belongs to level 0 of the factor, so a record with level 1 has no
            // share in its column. The last record itself, at level 0, must still give the
            // normalized value.
            other[2] = 1;
            EXPECT_EQ(dm.ComputeDesignRowValueCheck(other.data(), p, true), 0.0) << c.name;
            EXPECT_DOUBLE_EQ(dm.ComputeDesignRowValueCheck(last.data(), p, true), c.norm) << c.name;
        }
    }
}

TEST(GLMMDesignLayout, ResponseColumnSubtractsOffsetsAndTheMean) {
    GLMMSettings s = CovariateModel(true, false);
    ASSERT_TRUE(s.SetOffset(4));
    aktest::VectorRecordSource rows({{10, 1, 0, 0, 2}, {20, 2, 0, 0, 3}});
    BuiltDesign b;
    Build(b, s, rows, {{3, 1}});
    const GLMMDesignMatrix& dm = *b.design;
    std::vector<int> indices;
    std::vector<double> x;
    // The second record has y = 20 and offset 3, so the response is 17. It stands at index 2,
    // behind the intercept and x.
    ASSERT_TRUE(dm.ExpandRowXNu(rows.Rows()[1].data(), indices, x, false, false, -1));
    EXPECT_EQ(indices.back(), 2);
    EXPECT_EQ(x.back(), 20.0 - 3.0);
    std::vector<double> dense;
    ASSERT_TRUE(dm.ExpandRowXZNu(rows.Rows()[1].data(), dense, false, false, false, -1));
    // In order: intercept, x, the random intercept of the only subject, and the response less its
    // offset.
    EXPECT_EQ(dense, (std::vector<double>{1, 2, 1, 17}));

    // Here the offset is a constant. The records still carry a 3 in column 4, but no offset
    // variable is set, so 20 - 0.5 = 19.5 must come out, not 16.5.
    GLMMSettings fixedOffset = CovariateModel(true, false);
    ASSERT_TRUE(fixedOffset.SetOffsetValue(0.5));
    BuiltDesign c;
    Build(c, fixedOffset, rows, {{3, 1}});
    ASSERT_TRUE(c.design->ExpandRowXNu(rows.Rows()[1].data(), indices, x, false, false, -1));
    EXPECT_EQ(x.back(), 19.5);
}

TEST(GLMMDesignLayout, BadIndicesAnswerNothing) {
    aktest::VectorRecordSource rows = TwoBlockRows();
    BuiltDesign b;
    Build(b, TwoBlocks(), rows, {{1, 3}, {2, 3}, {3, 2}});
    const GLMMDesignMatrix& dm = *b.design;
    // There are two blocks, so 0 and 1 are the valid indices. Outside them, pointers come back
    // null and counts as 0, so a caller has to check the pointer before using it.
    EXPECT_EQ(dm.GetRandomParams(-1), nullptr);
    EXPECT_EQ(dm.GetRandomParams(2), nullptr);
    EXPECT_NE(dm.GetRandomParams(1), nullptr);
    EXPECT_EQ(dm.GetNRandomGroups(2), 0);
    EXPECT_EQ(dm.GetNRandomSubjects(-1), 0);
    // -7 is no possible position or count, so the values compared after a successful call must
    // have been written by that call.
    int first = -7, count = -7;
    EXPECT_FALSE(dm.GetParamsForRandomEffect(2, 0, first, count));
    // Block 0 exists but has only effect 0, so the effect index is checked apart from the block
    // index.
    EXPECT_FALSE(dm.GetParamsForRandomEffect(0, 1, first, count));
    ASSERT_TRUE(dm.GetParamsForRandomEffect(1, 0, first, count));
    EXPECT_EQ(first, 6);
    EXPECT_EQ(count, 1);
    // The intercept counts as fixed effect 0 and is the only one in this model, which makes 1 the
    // first index out of range.
    EXPECT_FALSE(dm.GetParamsForFixedEffect(1, first, count));
    ASSERT_TRUE(dm.GetParamsForFixedEffect(0, first, count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 1);
}

TEST(GLMMDesignLayout, FixedEffectsWithAFactorAndACovariate) {
    // Intercept, factor f with 3 observed levels, covariate x: first parameters (0, 1, 4).
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    const std::vector<int> vars = {2, 1};
    // The factor is declared with 4 levels but only 0, 1 and 3 occur. Columns are made for
    // observed levels in ascending order, so column 3 belongs to level 3 and the total is 1 + 3 +
    // 1 = 5.
    ASSERT_GT(s.AddFactor(2, 4), 0);
    ASSERT_GT(s.AddCovariate(1), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {2})));
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(3);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource rows({{1, 5, 0, 0}, {2, 6, 3, 0}, {3, 7, 1, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{3, 2}});
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetNFixedParameters(), 5);
    EXPECT_EQ(dm.GetVBeginEffectParams(), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(dm.GetVNEffectParams(), (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(dm.GetFixedParameters()[3].GetCategories(), std::vector<int>{3});
    std::vector<double> x;
    ASSERT_TRUE(dm.ExpandRowX(rows.Rows()[1].data(), x, false, -1));
    // The second record has f = 3 and x = 6: the intercept, zeros for levels 0 and 1, a 1 for
    // level 3, then x.
    EXPECT_EQ(x, (std::vector<double>{1, 0, 0, 1, 6}));
    // Level 2 of f was never seen.
    const std::vector<double> unseen = {1, 5, 2, 0};
    // The vector is given a size and content that no valid row has. A failed expansion must leave
    // both as they were, neither resizing the vector nor writing the part that could be resolved.
    x.assign(2, 9.0);
    EXPECT_FALSE(dm.ExpandRowX(unseen.data(), x, false, -1));
    EXPECT_EQ(x, (std::vector<double>{9.0, 9.0}));
}

using namespace glmmdesigntest;

// Variables: 0 y, 1 subject a (3 levels), 2 group g (2 levels).
TEST(GLMMDesignLayout, WithoutRandomBlocksTheZRowIsEmpty) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    // With no random block the super-subject is taken from the repeated spec's subject variable,
    // so the 3 levels of variable 1 become 3 super-subjects without a single random parameter.
    GLMMRandomSpec repeated;
    repeated.AddSubjectVar(1);
    ASSERT_TRUE(s.SetRepeated(repeated));
    aktest::VectorRecordSource rows({{1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 3}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    EXPECT_EQ(dm.GetFactorTables()->GetSuperSubjectVars(), std::vector<int>{1});
    EXPECT_EQ(dm.GetNSuperSubjects(), 3);
    EXPECT_EQ(dm.GetNTotRandomParams(), 0);
    EXPECT_TRUE(dm.GetBasicRandomParams().empty());
    std::vector<int> indices;
    std::vector<double> z;
    // An empty Z row is a success here, not a failed lookup, so the return value and not the size
    // of the row tells the two apart.
    ASSERT_TRUE(dm.ExpandRowZ(rows.Rows()[2].data(), indices, z, false, -1));
    EXPECT_TRUE(indices.empty());
    std::vector<double> dense;
    ASSERT_TRUE(dm.ExpandRowXZNu(rows.Rows()[2].data(), dense, false, false, false, -1));
    // Only the intercept and y = 3 are left, as there are no random columns between them.
    EXPECT_EQ(dense, (std::vector<double>{1, 3}));
}

TEST(GLMMDesignLayout, ABlockWithoutSubjectsStopsTheRearrangement) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    GLMMRandomSpec grouped;
    grouped.AddEffect(AkModelEffect());
    // This block has a group but no subject variable, so its effects are shared by the whole data
    // set and the data cannot be split by variable 1.
    grouped.AddGroupVar(2);
    ASSERT_TRUE(s.AddRandomSpec(grouped));
    GLMMRandomSpec bySubject;
    bySubject.AddEffect(AkModelEffect());
    bySubject.AddSubjectVar(1);
    ASSERT_TRUE(s.AddRandomSpec(bySubject));
    aktest::VectorRecordSource rows({{1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 3}, {2, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    // One super-subject holding everything: block 0 has 1 subject in 2 groups, block 1 three
    // subjects.
    EXPECT_EQ(dm.GetNSuperSubjects(), 1);
    EXPECT_EQ(dm.GetVNRandSubjects(), (std::vector<int>{1, 3}));
    EXPECT_EQ(dm.GetVNRandGroups(), (std::vector<int>{2, 1}));
    // Block 0 takes 1 * 2 * 1 = 2 parameters and block 1 takes 3 * 1 * 1 = 3.
    EXPECT_EQ(dm.GetNRandParamsInSS(), 5);
    EXPECT_EQ(dm.GetFactorTables()->GetSSIndex({}), 0);
    // With a single super-subject the key does not matter: an empty one and one with codes that do
    // not occur both give 0.
    EXPECT_EQ(dm.GetFactorTables()->GetSSIndex({7, 7}), 0);
    std::vector<int> indices;
    std::vector<double> z;
    ASSERT_TRUE(dm.ExpandRowZ(rows.Rows()[2].data(), indices, z, false, -1));
    // The third record has subject 2 and group 1. Block 0 gives (1*1 + 0)*1 = 1; block 1 starts at
    // 2 and adds subject 2, which gives 4.
    EXPECT_EQ(indices, (std::vector<int>{1, 2 + 2}));
}

// Consecutive records of one subject repeat the Z lookup, which is then answered from the
// previous record; every variable the lookup reads (here the random factor that changes inside
// a subject) and the call's options must still decide it. Variables: 0 y, 1 subject, 2 f (2
// levels); one block: the effect f by subject, so index = 2 s + level of f.
TEST(GLMMDesignLayout, RepeatedLookupsFollowEveryVariableTheyRead) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddFactor(2, 2), 0);
    const std::vector<int> vars = {2};
    GLMMRandomSpec block;
    block.AddEffect(Effect(vars, 1, {2}));
    block.AddSubjectVar(1);
    ASSERT_TRUE(s.AddRandomSpec(block));
    // Both levels of f occur under each of the 3 subjects, so the indices 0 to 5 are all in use
    // and a result kept from the wrong record shows up as a different index.
    aktest::VectorRecordSource rows({{1, 0, 0}, {2, 0, 1}, {3, 1, 0}, {4, 1, 1}, {5, 2, 0}, {6, 2, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 3}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;

    // The cases depend on their order, as each is looked up right after the one before it. Record
    // s = 1, f = 1 gives 2*1 + 1 = 3, and 1 without the super-subject. It is asked again after a
    // change of option and after a failure, and must return to 3. The NaN record comes twice
    // because NaN is not equal to itself and has to fail both times.
    struct Case {
        std::vector<double> record;
        bool noSuperSubject;
        std::vector<int> indices;  // empty: the lookup fails
    };
    const Case cases[] = {
        {{0, 0, 0}, false, {0}},
        {{9, 0, 0}, false, {0}},  // only the response changed
        {{0, 0, 1}, false, {1}},  // the factor changed inside the subject
        {{0, 1, 1}, false, {3}},
        {{0, 1, 1}, true, {1}},   // the same values without the super-subject
        {{0, 1, 1}, false, {3}},
        {{0, 1, 5}, false, {}},   // no level 5
        {{0, 1, 1}, false, {3}},  // after a failed lookup
        {{0, 1, kNaN}, false, {}},
        {{0, 1, kNaN}, false, {}},
        {{0, 2, 0}, false, {4}},
        {{0, 2, 1}, false, {5}},
        {{0, 2, 1}, false, {5}},
    };
    std::vector<int> indices;
    std::vector<double> z;
    int at = 0;
    for (const Case& c : cases) {
        const bool ok = dm.ExpandRowZ(c.record.data(), indices, z, c.noSuperSubject, -1);
        EXPECT_EQ(ok, !c.indices.empty()) << "case " << at;
        // The buffers are shared by the cases and are read only after a success, since their
        // content after a failed lookup is not part of what is tested here.
        if (ok && !c.indices.empty()) {
            EXPECT_EQ(indices, c.indices) << "case " << at;
            EXPECT_EQ(z, std::vector<double>{1.0}) << "case " << at;
        }
        ++at;
    }
}

}  // namespace glmm_design_layout_test

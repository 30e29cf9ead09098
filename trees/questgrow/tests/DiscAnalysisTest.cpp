/*
 * Checks the two-class discriminant analysis that turns class statistics into a cut, against
 * values worked out by hand. The ordinal tests build the statistics from chosen means and
 * variances; the nominal ones count categories through a view and score each category by a
 * coordinate. Classes are grouped into two superclasses, DoComputation returns the cut between
 * them, and coefficients, means and variances are read after that call. Last, an ordinal cut is
 * snapped to a value seen, while a nominal one sends each category to a child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "questgrow/DiscAnalysis.h"

namespace disc_analysis_test {

using namespace quest_800;

// Ordinal statistics of two classes with the given means, variances (with n / (n - 1)) and
// weights, and a wide range.
QuestOrdinalPredStats TwoClasses(double m0, double v0, double m1, double v1, double n = 100) {
    QuestOrdinalPredStats s;
    s.Resize(1);
    const double f = (n - 1) / n;
    s.fWeights = {n, n};
    s.fMeans = {m0, m1};
    // fSquares holds the mean of the squares, so the variance is scaled by (n - 1) / n before the
    // squared mean is added: v1 = 4, m1 = 4 and n = 100 give 3.96 + 16 = 19.96.
    s.fSquares = {v0 * f + m0 * m0, v1 * f + m1 * m1};
    s.fMinimum = -100;
    s.fMaximum = 100;
    return s;
}

TEST(DiscAnalysis, SplitCases) {
    struct Case {
        double m0, v0, m1, v1;
        double lo, hi;  // range
        double split;
    };
    // The densities of N(0, 1) and N(4, 4) are equal where -3x² - 8x + c = 0, with c about 21.545;
    // equal priors add nothing to c.
    const double c = 16 + 4 * std::log(4.0);
    const double root = (-(-8.0) - std::sqrt(64 - 4 * (-3.0) * c)) / (2 * -3.0);
    const double other = (std::sqrt(64 - 4 * (-3.0) * c) + 8.0) / (2 * -3.0);
    // The roots are about 1.660 and -4.326. The absolute value serves as the distance from class
    // 0's mean only because that mean is 0.
    const double nearer = std::fabs(root) < std::fabs(other) ? root : other;
    const std::vector<Case> cases = {
        {0, 1, 4, 1, -100, 100, 2.0},
        {0, 1, 4, 4, -100, 100, nearer},
        {0, 0, 4, 1, -100, 100, 0.0},
        {4, 0, 0, 1, -100, 100, 2.0},  // v0 = 0 and m1 < m0: midpoint
        {4, 1, 0, 0, -100, 100, 0.0},  // v1 = 0 and m0 > m1: m1
        {0, 1, 4, 4, -100, 1.5, 2.0},  // at or above the largest value: midpoint
        {3, 2, 3, 2, -100, 100, 3.0},  // equal means and variances
    };
    const std::vector<double> probs = {0.5, 0.5};
    const std::vector<Superclass> sc = {kSuperclass0, kSuperclass1};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        QuestOrdinalPredStats s = TwoClasses(k.m0, k.v0, k.m1, k.v1);
        s.fMinimum = k.lo;
        s.fMaximum = k.hi;
        OrdinalDiscAnalysis da(probs, sc, s);
        EXPECT_NEAR(da.DoComputation(), k.split, 1e-9) << i;
        // GetStDev is expected to give the variance, not its root: v1 = 4 must come back as 4.
        EXPECT_NEAR(da.GetStDev(1), k.v1, 1e-9) << i;
    }
    EXPECT_NEAR(nearer, 1.660, 5e-4);
    QuestOrdinalPredStats s = TwoClasses(0, 1, 4, 4);
    OrdinalDiscAnalysis da(probs, sc, s);
    da.DoComputation();
    EXPECT_NEAR(da.GetEquationCoeficients().a, -3, 1e-9);
    EXPECT_NEAR(da.GetEquationCoeficients().b, -8, 1e-9);
    EXPECT_NEAR(da.GetEquationCoeficients().c, c, 1e-9);
    EXPECT_EQ(da.GetPrior(0), 0.5);
}

TEST(DiscAnalysis, UnequalPriorsShiftTheEqualVarianceCut) {
    // Two records a class keep both variances exactly 1, so the equal-variance case applies.
    QuestOrdinalPredStats s = TwoClasses(0, 1, 4, 1, 2);
    const std::vector<double> probs = {0.75, 0.25};
    const std::vector<Superclass> sc = {kSuperclass0, kSuperclass1};
    OrdinalDiscAnalysis da(probs, sc, s);
    // The midpoint 2 moves by variance x ln(p0 / p1) / (m1 - m0) = ln(3) / 4, about 0.275, towards
    // class 1, so the likelier class 0 gets the wider side.
    EXPECT_NEAR(da.DoComputation(), 2 + std::log(3.0) / 4, 1e-12);
}

TEST(Superclasses, Clustering) {
    std::vector<Superclass> out;
    VORNQuickCluster({1, 2, 9, 10}, out);
    EXPECT_EQ(out, (std::vector<Superclass>{kSuperclass0, kSuperclass0, kSuperclass1, kSuperclass1}));
    // Equal distance from both centres goes to superclass 0.
    VORNQuickCluster({0, 5, 10}, out);
    EXPECT_EQ(out, (std::vector<Superclass>{kSuperclass0, kSuperclass0, kSuperclass1}));
    // Means exactly 0 are set aside in superclass 0.
    QuickCluster({0, 9, 1, 10}, out);
    EXPECT_EQ(out, (std::vector<Superclass>{kSuperclass0, kSuperclass1, kSuperclass0, kSuperclass1}));
    // Equal means give the clustering nothing to work on, yet two classes must still end up in
    // different superclasses.
    EXPECT_EQ(GetSuperclasses({1, 1}, {5, 5}), (std::vector<Superclass>{kSuperclass0, kSuperclass1}));
    // The first argument holds the class weights. With three equal means, the class of weight 2 is
    // set apart from the two of weight 5.
    EXPECT_EQ(GetSuperclasses({2, 5, 5}, {3, 3, 3}),
              (std::vector<Superclass>{kSuperclass1, kSuperclass0, kSuperclass0}));
    EXPECT_EQ(GetSuperclasses({1, 1, 1}, {9, 1, 2}),
              (std::vector<Superclass>{kSuperclass1, kSuperclass0, kSuperclass0}));
}

TEST(DiscAnalysis, OrdinalCutSnapsToValueSeen) {
    const std::set<double> values = {1, 2, 5};
    // The cut drops to the largest value not above it. A value within rounding error above the cut
    // still counts, and a cut below every value is left alone.
    EXPECT_EQ(SnapOrdinalCut(values, 3.7), 2.0);
    EXPECT_EQ(SnapOrdinalCut(values, 2.0 - 1e-13), 2.0);
    EXPECT_EQ(SnapOrdinalCut(values, 0.5), 0.5);
    EXPECT_EQ(SnapOrdinalCut(values, 9.0), 5.0);
}

TEST(DiscAnalysis, NominalStatsFromCoordinates) {
    QuestNominalPredStats s;
    // The view writes into s, so the counts go in through view while the analysis reads s. The
    // arguments are class, category and weight.
    VolatileNomStats view(&s);
    // Class 0 mostly in category 0, class 1 in category 2; coordinates -1, 0, 2.
    view.Update(0, 0, 3);
    view.Update(0, 1, 1);
    view.Update(1, 1, 1);
    view.Update(1, 2, 3);
    const std::vector<double> z = {-1, 0, 2};
    EXPECT_EQ(NominalDiscAnalysis::GetWeights(s), (std::vector<double>{4, 4}));
    const std::vector<double> means = NominalDiscAnalysis::GetMeans(s, z);
    // Class 0 has (3 x -1 + 1 x 0) / 4 = -0.75 and class 1 has (1 x 0 + 3 x 2) / 4 = 1.5.
    EXPECT_DOUBLE_EQ(means[0], -0.75);
    EXPECT_DOUBLE_EQ(means[1], 1.5);
    const std::vector<double> probs = {0.5, 0.5};
    const std::vector<Superclass> sc = GetSuperclasses(NominalDiscAnalysis::GetWeights(s), means);
    NominalDiscAnalysis da(probs, sc, s, z);
    const double split = da.DoComputation();
    EXPECT_DOUBLE_EQ(da.GetMean(0), -0.75);
    EXPECT_DOUBLE_EQ(da.GetMean(1), 1.5);
    // Class 0's variance: (3 + 0) / 4 - 0.5625 = 0.1875, times 4 / 3.
    EXPECT_DOUBLE_EQ(da.GetStDev(0), 0.25);
    EXPECT_GT(split, -1.0);
    EXPECT_LT(split, 2.0);
}

TEST(DiscAnalysis, NominalCategoryMapping) {
    QuestNominalPredStats s;
    VolatileNomStats view(&s);
    view.Update(0, 0, 3);
    view.Update(0, 1, 1);
    view.Update(1, 1, 1);
    view.Update(1, 2, 3);
    const std::vector<double> z = {-1, 0.5, 2};
    const std::vector<double> priors = {0.5, 0.5};
    // Class 0 has 8 valid cases but only 4 in the table, so its shares are taken over 8 and differ
    // from what the table alone would give.
    const std::vector<double> valid = {8, 4};
    struct Case {
        double split;
        // 0 when both children receive a category, 1 when the split leaves one side empty; child
        // and prob then stay at -1 and 0.
        int ret;
        int map1;
        int child;
        double prob;
    };
    // Left weight at split 0.5 (category 1 on the boundary goes left): 0.5 x 4 / 8 + 0.5 x 1 / 4
    // = 0.375; right 0.5 x 3 / 4 = 0.375: a tie goes to child 1.
    const std::vector<Case> cases = {
        {0.5, 0, 0, 1, 0.5},
        {0.0, 0, 1, 1, (0.5 * 1 / 8 + 0.5) / (0.5 * 1 / 8 + 0.5 + 0.5 * 3 / 8)},
        {5.0, 1, 0, -1, 0.0},   // every category on one side
        {-2.0, 1, 1, -1, 0.0},
    };
    for (const Case& c : cases) {
        tree_800::NSplitRule rule(0, 2);
        DumbRule dumb;
        EXPECT_EQ(MapNominalCategories(s, z, c.split, priors, valid, rule, dumb), c.ret) << c.split;
        EXPECT_EQ(rule.GetCatMapping(1), c.map1) << c.split;
        EXPECT_EQ(dumb.child, c.child) << c.split;
        EXPECT_NEAR(dumb.probability, c.prob, 1e-15) << c.split;
    }
}

}  // namespace disc_analysis_test

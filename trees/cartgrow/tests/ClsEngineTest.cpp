/*
 * Checks the class-target split measures and the surrogate association measure against hand-worked
 * numbers and a golden file. An engine gets its priors first, then Set loads a ClsWork with the
 * node's records on the right, and Update shifts counts between the sides before the improvement
 * is read. SurrWork is driven the same way: deltas are accumulated, UpdateDeltaCorrelation records
 * the extremes reached so far, and GetAssociation turns those into a lambda and a direction. Exact
 * comparisons are used where the arithmetic gives round values, tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TaggedGoldenLines.h"
#include "cartgrow/ClsEngine.h"

namespace cls_engine_test {

using namespace cart_800;

const double kHalf[] = {0.5, 0.5};
const double kRoot[] = {20, 20};

// Runs one split through the three engines and then undoes it. Each class weighs prior * count /
// root count, so a full class counts 0.5 * 20 / 20 = 0.5 and the root sums to 1.
TEST(ClsEngine, RootSplitMeasuresByCriterion) {
    // Node = root = (20, 20), priors 0.5: i(t) = 0.5; moving (20, 0) left gives pure children.
    const double moved[] = {20, 0};
    struct Case {
        ClsEngine* engine;
        double improvement;
    };
    GiniEngine gini;
    TwoingEngine twoing;
    OrderedTwoingEngine ordered;
    // The children hold class shares (1, 0) and (0, 1) with pL = pR = 0.5. Gini falls from 0.5 to
    // 0; twoing gives 0.25 * (1 + 1)^2 = 1; ordered twoing gives 0.25 * 1^2 = 0.25.
    const Case cases[] = {{&gini, 0.5}, {&twoing, 1.0}, {&ordered, 0.25}};
    for (const Case& c : cases) {
        c.engine->SetPriors(kHalf, 2);
        ClsWork w(kRoot, kRoot, 2);
        c.engine->Set(w);
        EXPECT_EQ(w.GetNodeProb(), 1.0);
        EXPECT_EQ(w.GetRightProb(), 1.0);
        EXPECT_EQ(w.GetRight()[0], 0.5);
        // With false the counts go from right to left, with true from left to right. The same
        // array serves both ways, so the second call must restore the starting probabilities
        // exactly.
        c.engine->Update(w, moved, false);
        EXPECT_EQ(w.GetLeftProb(), 0.5);
        EXPECT_EQ(w.GetRightProb(), 0.5);
        EXPECT_DOUBLE_EQ(c.engine->GetImprovement(w), c.improvement);
        int child = -1;
        double prob = 0;
        c.engine->GetDumbRule(w, &child, &prob);
        EXPECT_EQ(child, 1);  // pL = pR goes right
        EXPECT_EQ(prob, 0.5);
        c.engine->Update(w, moved, true);  // back again
        EXPECT_EQ(w.GetLeftProb(), 0.0);
        EXPECT_EQ(w.GetRightProb(), 1.0);
    }
    ClsWork w(kRoot, kRoot, 2);
    gini.Set(w);
    EXPECT_EQ(w.GetNodeImpurity(), 0.5);
}

// A class with no root records would divide by zero in prior * count / N, so it has to contribute
// 0 even when the node claims records of it, as class 1 does here with 3.
TEST(ClsEngine, EmptyRootClassAndZeroPriorAddNothing) {
    const double N[] = {10, 0, 5};
    const double node[] = {4, 3, 5};
    const double priors[] = {0.5, 0.2, 0.3};
    GiniEngine e;
    e.SetPriors(priors, 3);
    ClsWork w(N, node, 3);
    e.Set(w);
    EXPECT_EQ(w.GetRight()[1], 0.0);
    EXPECT_DOUBLE_EQ(w.GetNodeProb(), 0.5 * 0.4 + 0.3);
    e.Update(w, 1, 3.0, false);  // class 1 has no root count
    EXPECT_EQ(w.GetLeftProb(), 0.0);
    const double zeroPrior[] = {0.5, 0.5, 0.0};
    // The priors are replaced after Set, and Update works with the new ones: five records of class
    // 2 now weigh 0 instead of 0.3 * 5 / 5 = 0.3. Class 0 then adds 0.5 * 2 / 10 = 0.1.
    e.SetPriors(zeroPrior, 3);
    e.Update(w, 2, 5.0, false);
    EXPECT_EQ(w.GetLeftProb(), 0.0);
    e.Update(w, 0, 2.0, false);
    EXPECT_DOUBLE_EQ(w.GetLeftProb(), 0.1);
}

// Covers both empty sides: after Set the left child is empty, and after moving (20, 20) the right
// one is. Neither may yield a NaN from a zero child probability.
TEST(ClsEngine, GiniIsZeroWithAnEmptyChild) {
    GiniEngine e;
    e.SetPriors(kHalf, 2);
    ClsWork w(kRoot, kRoot, 2);
    e.Set(w);
    EXPECT_EQ(e.GetImprovement(w), 0.0);
    const double all[] = {20, 20};
    e.Update(w, all, false);
    EXPECT_EQ(e.GetImprovement(w), 0.0);
}

// Each golden row is flat: k, then k priors, k root counts, k node counts, k left counts, k * k
// costs and four results. For k = 2 the costs start at index 9 and the results at 13, in the order
// node impurity, left, right, improvement.
TEST(ClsEngine, CostedGiniEqualsRBruteForce) {
    const auto lines = GoldenLines("cart_measures_r.txt", "gini");
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& g : lines) {
        const int k = static_cast<int>(g[0]);
        const double* priors = &g[1];
        const double* N = &g[1 + k];
        const double* node = &g[1 + 2 * k];
        const double* left = &g[1 + 3 * k];
        const double* costs = &g[1 + 4 * k];
        const double* expect = &g[1 + 4 * k + k * k];
        GiniEngine e;
        e.SetPriors(priors, k);
        e.SetCosts(costs, false);
        ClsWork w(N, node, k);
        e.Set(w);
        EXPECT_NEAR(w.GetNodeImpurity(), expect[0], 1e-15 * std::fabs(expect[0]) + 1e-15);
        e.Update(w, left, false);
        EXPECT_NEAR(GiniEngine::GiniImpurity(w.GetLeft(), w.GetLeftProb(), costs, 0, k), expect[1], 1e-15);
        EXPECT_NEAR(GiniEngine::GiniImpurity(w.GetRight(), w.GetRightProb(), costs, 0, k), expect[2], 1e-15);
        EXPECT_NEAR(e.GetImprovement(w), expect[3], 1e-15);
        // The transposed matrix gives the same impurity.
        std::vector<double> t(static_cast<std::size_t>(k * k));
        // Impurity sums cost(i, j) * p(i) * p(j) over both orders of a pair, so just the sum
        // cost(i, j) + cost(j, i) matters and swapping the two changes nothing.
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) t[static_cast<std::size_t>(j * k + i)] = costs[i * k + j];
        EXPECT_NEAR(GiniEngine::GiniImpurity(w.GetLeft(), w.GetLeftProb(), t.data(), 0, k), expect[1], 1e-15);
    }
}

// Init picks between the unit-cost form and the full cost matrix. Equal priors and equal root
// counts make the node's class shares 0.6, 0.2 and 0.2, so unit costs give 1 - 0.44 = 0.56 and the
// custom cost gives 0.92.
TEST(ClsEngine, SettingsGiveCostsOnlyWhenAMatrixQualifies) {
    tree_800::CCartSettings s;
    s.GetCoreSettings().GetTargetSettings()->SetNumValues(3);
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    s.GetPriors().Resize(3);
    for (int j = 0; j < 3; ++j) s.GetPriors().Set(j, 1.0 / 3);
    s.GetCost().SetDefault(1, 3);
    const double N[] = {10, 10, 10};
    const double node[] = {6, 2, 2};
    {
        GiniEngine e;
        e.Init(s);
        EXPECT_EQ(e.GetNumClasses(), 3);
        EXPECT_TRUE(e.IsUnitCost());
        ClsWork w(N, node, 3);
        e.Set(w);
        EXPECT_NEAR(w.GetNodeImpurity(), 1 - (0.36 + 0.04 + 0.04), 1e-15);
    }
    s.GetCost().SetCost(0, 1, 4.0);
    {
        GiniEngine e;
        e.Init(s);
        EXPECT_FALSE(e.IsUnitCost());
        ClsWork w(N, node, 3);
        e.Set(w);
        // 0.6 * (4 + 1) * 0.2 + 0.6 * 2 * 0.2 + 0.2 * 2 * 0.2
        EXPECT_NEAR(w.GetNodeImpurity(), 0.6 + 0.24 + 0.08, 1e-15);
    }
    // Custom costs laid out for another number of classes: the unit-cost form.
    s.GetCost().Resize(4);
    // The matrix holds a custom cost again, so its size of 4 against 3 classes is what rules it
    // out.
    s.GetCost().SetCost(0, 1, 4.0);
    {
        GiniEngine e;
        e.Init(s);
        EXPECT_TRUE(e.IsUnitCost());
        ClsWork w(N, node, 3);
        e.Set(w);
        EXPECT_NEAR(w.GetNodeImpurity(), 1 - (0.36 + 0.04 + 0.04), 1e-15);
    }
}

// The returned code tells which extreme moved: 2 both, 0 the highest, 1 the lowest, -1 neither.
// Here s sums prior * (left - right) / N over the classes, so (4, 0) gives 0.5 * 4 / 10 = 0.2.
TEST(SurrWork, DeltaCorrelationCodes) {
    const double priors[] = {0.5, 0.5};
    const double N[] = {10, 10};
    SurrWork s(priors, N, 2, 0.5, false);
    EXPECT_EQ(s.UpdateDeltaCorrelation(), 2);  // s = 0 moves both extremes from 1 and -1
    const double l[] = {4, 0};
    const double r[] = {0, 0};
    s.UpdateDeltaCounts(l, r, false);  // s = 0.2
    EXPECT_EQ(s.UpdateDeltaCorrelation(), 0);
    // Passing true takes the counts out again, bringing s back to 0 before the swapped set is
    // added. Without it the two sets would cancel.
    s.UpdateDeltaCounts(l, r, true);
    s.UpdateDeltaCounts(r, l, false);  // s = -0.2
    EXPECT_EQ(s.UpdateDeltaCorrelation(), 1);
    s.UpdateDeltaCounts(r, l, true);
    EXPECT_EQ(s.UpdateDeltaCorrelation(), -1);
    s.AddDelta(0, 4.0 + 1e-12);  // within TOLERANCE of the highest: not new
    EXPECT_EQ(s.UpdateDeltaCorrelation(), -1);
    EXPECT_DOUBLE_EQ(s.GetHighest(), 0.2);
    EXPECT_DOUBLE_EQ(s.GetLowest(), -0.2);
}

TEST(SurrWork, PerfectSurrogateHasLambdaOne) {
    // Category A holds exactly the records the primary sent left, B those sent right.
    const double priors[] = {0.5, 0.5};
    const double N[] = {10, 10};
    const double aLeft[] = {5, 5}, aRight[] = {0, 0};
    SurrWork s(priors, N, 2, 0.5, false);
    // Five records of each class went to either side of the primary. The set {A} then gives s =
    // 0.25 + 0.25 = 0.5, and the same-side lambda is 2 * (0.5 + 0.5) - 1 = 1, against -1 for the
    // opposite side.
    for (int j = 0; j < 2; ++j) s.AddCounts(j, 5, 5);
    s.UpdateDeltaCounts(aLeft, aRight, false);  // the single candidate set {A}
    EXPECT_EQ(s.UpdateDeltaCorrelation(), 2);
    EXPECT_EQ(s.GetHighest(), 0.5);
    EXPECT_EQ(s.GetLowest(), 0.5);
    double lambda = -5;
    bool same = false;
    s.GetAssociation(&lambda, &same, false);
    EXPECT_DOUBLE_EQ(lambda, 1.0);
    EXPECT_TRUE(same);
}

TEST(SurrWork, AssociationDirectionAndTies) {
    const double priors[] = {0.5, 0.5};
    const double N[] = {10, 10};
    struct Case {
        double highestDelta, lowestDelta;  // class-0 deltas giving the two extremes
        bool preferSame;
        double lambda;
        bool sameSide;
    };
    // L = R = (5, 5), q = 0.5: lambda1 = 2 (0.5 + h) - 1 = 2h, lambda0 = -2 lo.
    const Case cases[] = {
        {4, 0, false, 0.4, true},     // only the same side agrees
        {0, -4, true, 0.4, false},    // only the opposite side
        {4, -4, true, 0.4, true},     // a tie: preferSame keeps the same side
        {4, -4, false, 0.4, false},   // a tie: otherwise the opposite side
        {0, 0, true, 0.0, true},      // no better than the default child: lambda 0, side kept
    };
    for (const Case& c : cases) {
        SurrWork s(priors, N, 2, 0.5, false);
        for (int j = 0; j < 2; ++j) s.AddCounts(j, 5, 5);
        s.AddDelta(0, c.highestDelta);
        s.UpdateDeltaCorrelation();
        // Deltas accumulate, so the second step adds the difference: from 4 to -4 it adds -8.
        // UpdateDeltaCorrelation must run after each step, or the first value would never be
        // recorded as an extreme.
        s.AddDelta(0, c.lowestDelta - c.highestDelta);
        s.UpdateDeltaCorrelation();
        double lambda = -5;
        bool same = true;
        s.GetAssociation(&lambda, &same, c.preferSame);
        EXPECT_NEAR(lambda, c.lambda, 1e-15) << c.highestDelta << " " << c.lowestDelta;
        EXPECT_EQ(same, c.sameSide) << c.highestDelta << " " << c.lowestDelta;
    }
}

// SaveBestCounts takes a snapshot of the running totals for one side. The first stays (3, 0) while
// the totals grow to (3, 2), which the second then holds. These arrays exist in ordered mode,
// chosen by the last constructor argument.
TEST(SurrWork, OrderedModeKeepsBestCountsPerSide) {
    const double priors[] = {0.5, 0.5};
    const double N[] = {10, 10};
    SurrWork s(priors, N, 2, 0.5, true);
    s.AddTotal(0, 3);
    s.SaveBestCounts(true);
    s.AddTotal(1, 2);
    s.SaveBestCounts(false);
    EXPECT_EQ(s.GetBestUnivariateCounts(true)[0], 3);
    EXPECT_EQ(s.GetBestUnivariateCounts(true)[1], 0);
    EXPECT_EQ(s.GetBestUnivariateCounts(false)[1], 2);
    EXPECT_EQ(s.GetTotalUnivariateCounts()[0], 3);
    SurrWork plain(priors, N, 2, 0.5, false);
    EXPECT_EQ(plain.GetBestUnivariateCounts(true), nullptr);
}

}  // namespace cls_engine_test

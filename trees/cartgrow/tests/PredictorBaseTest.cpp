/*
 * Tests the state that the predictor base classes keep across passes: value range, categories
 * seen, missing and constant flags, the best rule, and what a child clone inherits. Small concrete
 * subclasses make the bases usable, Prepare configures a predictor as a root, and Rows::Pass runs
 * one full pass from InitializeState through Update to Compact. Range and category questions have
 * answers once the first pass is done, and the best rule can be taken while a search pass is open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cartgrow/CartPredictor.h"
#include "treesettings/AlgSettings.h"

namespace predictor_base_test {

using namespace cart_800;
using statcom_800::StatPredictor;

// Concrete predictors that only collect what the bases collect.
class TestCat : public CatPredictor {
public:
    // A record the base turns down marks no category. Marking is limited to the first pass, so
    // later passes leave the set of seen categories as it was.
    bool Update(const skg_800::Observation& o, int child) override {
        if (!CatPredictor::Update(o, child)) return false;
        if (InFirstPass()) MarkSeen(static_cast<int>(CategoryOf(o)));
        return true;
    }
    // Init with the parent as argument is what carries its setup into the clone; a root gets null
    // there instead. The caller owns the returned object.
    StatPredictor* ChildClone() const override {
        auto* p = new TestCat;
        p->Init(this);
        return p;
    }
    tree_800::SplitRuleImp* GetBestSplit() override { return nullptr; }
};

class TestOrd : public OrdPredictor {
public:
    StatPredictor* ChildClone() const override {
        auto* p = new TestOrd;
        p->Init(this);
        return p;
    }
    // Plants a rule as if a search had found it, so that GetBestSplit can be tested without one.
    // The predictor holds the rule until it is handed over or dropped.
    void SetBest(double improvement) {
        fpBest = new tree_800::OSplitRule(GetIndex(), 1.0);
        fpBest->SetStatistic(tree_800::kImprovement, improvement);
    }
};

// Target, predictor 0, frequency and case weight.
struct Rows {
    skg_800::ViewTemplate fView{{0, 1, -2, -3}, -1, 0};

    template <typename P>
    void Pass(P& p, StatPredictor::UpdateFlags mode, const std::vector<double>& values,
              const tree_800::SplitRuleImp* rule = nullptr) {
        // The fatal assertion leaves just this function, which must therefore return void. The
        // calling test goes on unless it checks for the failure itself.
        ASSERT_TRUE(p.InitializeState(&fView, mode, rule, false));
        skg_800::Observation o(fView);
        for (double v : values) {
            o.SetTarget(0);
            o.SetPredictorByIndex(v, 0);
            o.SetFreqWeight(1);
            o.SetCaseWeight(1);
            p.Update(o, 0);
        }
        p.Compact(&fView);
    }
};

// Sets up predictor 0 as a root, with -1 as its missing code. Init comes last because it reads the
// settings given before it, such as the measurement level.
template <typename P>
void Prepare(P& p, const tree_800::AlgSettings* s = nullptr) {
    p.SetGlobData(0, s);
    p.SetMissingValue(-1);
    p.Init(nullptr);
}

TEST(CartOrdPredictor, RangeAndInRange) {
    Rows rows;
    TestOrd p;
    Prepare(p);
    double lo = 0, hi = 0;
    EXPECT_FALSE(p.GetValueRange(&lo, &hi));
    // The missing code -1 is below every real value, so a minimum of 1 also shows that it was kept
    // out of the range.
    rows.Pass(p, StatPredictor::kUpdate1, {3, 1, -1, 7, 2});
    ASSERT_TRUE(p.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 7);
    EXPECT_TRUE(p.HasMissingValues());
    EXPECT_FALSE(p.IsConstant());
    EXPECT_TRUE(p.IsValueInRange(1));   // the minimum: records on both sides
    EXPECT_FALSE(p.IsValueInRange(7));  // the maximum: nothing to the right
    EXPECT_TRUE(p.IsValueInRange(6.9));
    EXPECT_FALSE(p.IsValueInRange(0.9));
}

TEST(CartOrdPredictor, AllEqualValuesAreConstant) {
    Rows rows;
    TestOrd p;
    Prepare(p);
    rows.Pass(p, StatPredictor::kUpdate1, {4, 4, 4});
    EXPECT_TRUE(p.IsConstant());
    // A predictor with nothing but missing values has no two values to split between, so it counts
    // as constant too.
    TestOrd none;
    Prepare(none);
    rows.Pass(none, StatPredictor::kUpdate1, {-1, -1});
    EXPECT_TRUE(none.IsConstant());
    // A constant predictor with its first pass done is never searched.
    EXPECT_FALSE(p.InitializeState(&rows.fView, StatPredictor::kUpdate2, nullptr, false));
}

TEST(CartOrdPredictor, ContinuousFromSettingsAndChildKeepsIt) {
    tree_800::CCartSettings s;
    s.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    TestOrd p;
    Prepare(p, &s);
    EXPECT_TRUE(p.IsContinuous());
    std::unique_ptr<StatPredictor> child(p.ChildClone());
    EXPECT_TRUE(static_cast<TestOrd*>(child.get())->IsContinuous());
    // The level changes after p was prepared, and q, prepared afterwards, picks up the ordinal
    // one.
    s.GetCoreSettings().GetPredictorSettings(0)->SetMeasureLevel(global_800::kOrdinal);
    TestOrd q;
    Prepare(q, &s);
    EXPECT_FALSE(q.IsContinuous());
}

TEST(CartOrdPredictor, BestSplitHandedOverOrDropped) {
    Rows rows;
    TestOrd p;
    Prepare(p);
    rows.Pass(p, StatPredictor::kUpdate1, {1, 2});
    skg_800::ViewTemplate& v = rows.fView;
    // The pass is opened by hand because Rows::Pass would close it with Compact, and GetBestSplit
    // yields a rule only while a search pass is open.
    ASSERT_TRUE(p.InitializeState(&v, StatPredictor::kUpdate2, nullptr, false));
    p.SetBest(-1);
    EXPECT_EQ(p.GetBestSplit(), nullptr);  // a negative improvement is deleted
    p.SetBest(0.25);
    std::unique_ptr<tree_800::SplitRuleImp> rule(p.GetBestSplit());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(p.GetBestSplit(), nullptr);  // handed over once
    p.Compact(&v);
    p.SetBest(0.25);
    EXPECT_EQ(p.GetBestSplit(), nullptr);  // outside a search pass
}

TEST(CartCatPredictor, CategoriesSeen) {
    Rows rows;
    TestCat p;
    Prepare(p);
    double lo = 0, hi = 0;
    int n = 0;
    EXPECT_FALSE(p.GetNumValues(&n));  // before the first pass
    rows.Pass(p, StatPredictor::kUpdate1, {5, 2, -1, 5});
    // The table has 16 entries although the highest code is 5, so its size says nothing about how
    // many categories were seen. Code 16 below is the first index past its end.
    EXPECT_EQ(p.GetNumCategoryEntries(), 16);
    ASSERT_TRUE(p.GetNumValues(&n));
    EXPECT_EQ(n, 2);
    double v[4] = {0, 0, 0, 0};
    // Values come back ascending, whatever order the records had, and a buffer larger than the
    // count is accepted.
    ASSERT_TRUE(p.GetValues(v, 4));
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 5);
    EXPECT_FALSE(p.GetValues(nullptr, 4));
    EXPECT_FALSE(p.GetValues(v, 0));
    ASSERT_TRUE(p.GetValueRange(&lo, &hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 5);
    EXPECT_TRUE(p.IsValueInRange(5));
    EXPECT_FALSE(p.IsValueInRange(3));
    EXPECT_FALSE(p.IsValueInRange(16));
    EXPECT_FALSE(p.IsValueInRange(-1));
}

// A child's table is sized by the highest code its parent saw, plus one: 20 gives 21 entries, and
// 7 gives 8, fewer than the 16 a root can start with. The seen marks themselves are not inherited.
TEST(CartCatPredictor, ChildStartsWithTheParentsEntriesUnseen) {
    Rows rows;
    TestCat p;
    Prepare(p);
    rows.Pass(p, StatPredictor::kUpdate1, {7, 1, 20});
    std::unique_ptr<StatPredictor> child(p.ChildClone());
    auto* c = static_cast<TestCat*>(child.get());
    EXPECT_EQ(c->GetNumCategoryEntries(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_FALSE(c->IsCategorySeen(i));
    TestCat small;
    Prepare(small);
    rows.Pass(small, StatPredictor::kUpdate1, {7});
    std::unique_ptr<StatPredictor> smallChild(small.ChildClone());
    EXPECT_EQ(static_cast<TestCat*>(smallChild.get())->GetNumCategoryEntries(), 8);
}

TEST(CartCatPredictor, ConstantPredictorGetsOneEntry) {
    Rows rows;
    TestCat p;
    Prepare(p);
    // The constant state is set before the first pass, so that pass may still open, unlike a
    // search pass on a constant predictor, but it needs no full category table.
    p.AddState(StatPredictor::kConstant);
    ASSERT_TRUE(p.InitializeState(&rows.fView, StatPredictor::kUpdate1, nullptr, false));
    EXPECT_EQ(p.GetNumCategoryEntries(), 1);
}

// The child returns the same RootCounts address as its parent, so the counts are shared, not
// copied, and must outlive both.
TEST(CartPredictor, EngineAndRootCountsPassToChildren) {
    TestOrd p;
    Prepare(p);
    RootCounts rc;
    p.SetRootCounts(&rc);
    GiniEngine e;
    EXPECT_FALSE(p.SetComputationEngine(&e));  // the bases store no engine
    std::unique_ptr<StatPredictor> child(p.ChildClone());
    EXPECT_EQ(static_cast<TestOrd*>(child.get())->GetRootCounts(), &rc);
}

}  // namespace predictor_base_test

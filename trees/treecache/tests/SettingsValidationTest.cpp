/*
 * Checks that settings are brought into line with the classes found in the data, and that queries
 * on settings answer correctly for each kind of tree. The validation tests are tables: each row
 * sets up an object, calls one function and compares both the returned value and the state left
 * behind. The last test builds settings for C&RT, CHAID and QUEST and asks the same utility
 * functions about them, including cases where the answer is null or 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/SettingsValidation.h"

namespace settings_validation_test {

using namespace statcom_800;
using namespace tree_800;

TEST(TreeValidateTargetClasses, Table) {
    // The result reports a conflict, not a change: it is true only if a nonzero count was held and
    // differs from n. Going from 0 to 4 is stored but returns false, while 5 against 4 returns
    // true, and adopt decides whether 4 replaces the 5.
    struct Case { int held; int n; bool adopt; bool result; int after; };
    const Case cases[] = {
        {3, 3, true, false, 3},
        {0, 4, true, false, 4},
        {5, 4, true, true, 4},
        {5, 4, false, true, 5},
    };
    for (const Case& c : cases) {
        CCartSettings s;
        s.GetCoreSettings().GetTargetSettings()->SetNumValues(c.held);
        EXPECT_EQ(ValidateTargetClasses(&s, c.n, c.adopt), c.result) << c.held << " " << c.n;
        EXPECT_EQ(s.GetCoreSettings().GetTargetSettings()->GetNumValues(), c.after);
    }
}

TEST(TreeValidateCostAndScores, GrewShrankOrUnset) {
    struct Case { int held; int n; bool result; };
    // Costs return false only when classes are lost, as from 4 to 2; growing from 2 to 4 is
    // accepted. In each row the matrix ends with n classes.
    const Case costs[] = {{0, 3, true}, {3, 3, true}, {2, 4, true}, {4, 2, false}};
    for (const Case& c : costs) {
        CostImp cost;
        if (c.held > 0) cost.SetDefault(0, c.held);
        EXPECT_EQ(ValidateCost(&cost, c.n, false), c.result) << c.held << " -> " << c.n;
        EXPECT_EQ(cost.GetNumClasses(), c.n);
    }
    CostImp unset;
    // With the last argument true, a matrix that was never set must come out as the default one.
    ValidateCost(&unset, 2, true);
    EXPECT_TRUE(unset.IsDefault());

    // Scores are stricter than costs: growing from 2 to 4 returns false as well, and only an unset
    // or equal size returns true.
    const Case scores[] = {{0, 3, true}, {3, 3, true}, {2, 4, false}, {4, 2, false}};
    for (const Case& c : scores) {
        ScoresImp s;
        s.Resize(c.held);
        EXPECT_EQ(ValidateScores(&s, c.n, false), c.result) << c.held << " -> " << c.n;
        EXPECT_EQ(s.GetNumScores(), c.n);
    }
    // Scores that were never set are numbered from 1, so class 0 gets 1 and class 2 gets 3.
    ScoresImp fresh;
    ValidateScores(&fresh, 3, false);
    EXPECT_EQ(fresh.Get(0), 1);
    EXPECT_EQ(fresh.Get(2), 3);
}

TEST(TreeValidatePriors, Table) {
    // One call of ValidatePriors with the state before and after. nWithCases must equal the number
    // of nonzero entries in counts, as it does in each row. The two expected vectors are the
    // priors read back with index 0 and index 2.
    struct Case {
        const char* name;
        PriorType type;
        std::vector<double> priors;   // held before (empty: none)
        int n;
        int nWithCases;
        bool resize;
        std::vector<double> counts;
        std::vector<double> counts2;  // empty: none
        long result;
        PriorType typeAfter;
        std::vector<double> vector0;
        std::vector<double> vector2;
    };
    // Classes without cases lose their prior. In the first row 0.3 is dropped and the other two
    // are divided by 0.5 + 0.2 = 0.7. If nothing remains, as in the third row, the type turns to
    // equal. Equal priors are shared among classes with cases only, and empirical ones follow the
    // counts: 2 and 6 give 0.25 and 0.75. Second counts affect only the vector at index 2.
    const Case cases[] = {
        {"custom scaled", kPriorsCustom, {0.5, 0.3, 0.2}, 3, 2, false, {10, 0, 5}, {}, 10033, kPriorsCustom,
         {0.5 / 0.7, 0, 0.2 / 0.7}, {0.5 / 0.7, 0, 0.2 / 0.7}},
        {"custom kept", kPriorsCustom, {0.6, 0.4}, 2, 2, false, {3, 2}, {}, 0, kPriorsCustom, {0.6, 0.4}, {0.6, 0.4}},
        {"custom on empty classes", kPriorsCustom, {0.7, 0.3, 0}, 3, 1, false, {0, 0, 4}, {}, 10033, kPriorsEqual,
         {0, 0, 1}, {0, 0, 1}},
        {"equal", kPriorsEqual, {0, 0, 0}, 3, 2, false, {4, 0, 6}, {}, 0, kPriorsEqual, {0.5, 0, 0.5}, {0.5, 0, 0.5}},
        {"empirical", kPriorsEmpirical, {0, 0}, 2, 2, false, {2, 6}, {}, 0, kPriorsEmpirical, {0.25, 0.75}, {0.25, 0.75}},
        {"empirical second counts", kPriorsEmpirical, {0, 0}, 2, 2, false, {2, 6}, {3, 1}, 0, kPriorsEmpirical,
         {0.25, 0.75}, {0.75, 0.25}},
        {"resized 2 to 3", kPriorsCustom, {0.6, 0.4}, 3, 2, true, {3, 2, 0}, {}, 10006, kPriorsCustom, {0.6, 0.4, 0},
         {0.6, 0.4, 0}},
        {"resized from 0", kPriorsEqual, {}, 2, 2, true, {1, 1}, {}, 0, kPriorsEqual, {0.5, 0.5}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        PriorsImp p;
        p.SetPriorType(c.type);
        p.Resize(static_cast<int>(c.priors.size()));
        for (std::size_t i = 0; i < c.priors.size(); ++i) p.Set(static_cast<int>(i), c.priors[i]);
        // An empty counts2 is passed as null, which stands for having no second set of counts.
        const long r = ValidatePriors(&p, c.n, c.nWithCases, c.resize, c.counts.data(),
                                      c.counts2.empty() ? nullptr : c.counts2.data());
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(p.GetPriorType(), c.typeAfter) << c.name;
        // The size must match before the loop reads the priors by class index.
        ASSERT_EQ(p.GetNumClasses(), static_cast<int>(c.vector0.size())) << c.name;
        for (std::size_t i = 0; i < c.vector0.size(); ++i) {
            // Several expected values are quotients, so the comparison allows a few units in the
            // last place.
            EXPECT_DOUBLE_EQ(p.Get(static_cast<int>(i), 0), c.vector0[i]) << c.name << " class " << i;
            EXPECT_DOUBLE_EQ(p.Get(static_cast<int>(i), 2), c.vector2[i]) << c.name << " class " << i;
        }
    }
}

// C&RT classification settings with predictors of the given levels.
CCartSettings Cart(std::vector<global_800::MeasurementLevel> levels, int surrogates) {
    CCartSettings s;
    s.SetMaxSurrogates(surrogates);
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    s.GetCoreSettings().GetTargetSettings()->SetNumValues(3);
    // Predictors are added in list order, so a position in levels is also the predictor index used
    // in the queries.
    for (auto level : levels) s.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(level);
    return s;
}

TEST(TreeAlgSettingsUtil, ViewsAndRanks) {
    using global_800::kContinuous;
    using global_800::kNominal;
    using global_800::kOrdinal;
    // Ordered predictors 0, 1 and 3; predictor 3 is the third ordered one.
    CCartSettings large = Cart({kContinuous, kOrdinal, kNominal, kContinuous}, 0);
    // Differs from the settings above only in predictor 2, which is continuous here and nominal
    // there; that alone decides whether there is a large view.
    CCartSettings noLarge = Cart({kContinuous, kOrdinal, kContinuous, kContinuous}, 0);
    CCartSettings full = Cart({kContinuous, kOrdinal, kContinuous}, 2);
    EXPECT_TRUE(AlgSettingsUtil::HasLargeView(large));
    EXPECT_FALSE(AlgSettingsUtil::HasFullView(large));
    EXPECT_FALSE(AlgSettingsUtil::HasLargeView(noLarge));
    EXPECT_TRUE(AlgSettingsUtil::HasFullView(full));
    EXPECT_EQ(AlgSettingsUtil::GetPreferredViewIndex(&large, 3), 3);
    EXPECT_EQ(AlgSettingsUtil::GetPreferredViewIndex(&noLarge, 2), 2);
    EXPECT_EQ(AlgSettingsUtil::GetPreferredViewIndex(&large, 2), 0);  // nominal
    EXPECT_EQ(AlgSettingsUtil::GetPreferredViewIndex(&noLarge, 0), 0);
    // The rank is the number of ordered predictors before the given index. Predictors 0 and 1 are
    // ordered, so index 2 has rank 2 although it is nominal itself. A negative index or null
    // settings give 0.
    EXPECT_EQ(AlgSettingsUtil::GetOrderedPredictorRank(&large, 2), 2);
    EXPECT_EQ(AlgSettingsUtil::GetOrderedPredictorRank(&large, -1), 0);
    EXPECT_EQ(AlgSettingsUtil::GetOrderedPredictorRank(nullptr, 2), 0);
    EXPECT_EQ(AlgSettingsUtil::GetNumOrderedPredictors(&large), 3);
    EXPECT_EQ(AlgSettingsUtil::GetNumNominalPredictors(&large), 1);
    EXPECT_EQ(AlgSettingsUtil::GetPredictorMeasure(&large, 2), kNominal);
    EXPECT_EQ(AlgSettingsUtil::GetNumClasses(&large), 3);
    EXPECT_TRUE(AlgSettingsUtil::IsForClassificationTree(&large));
    EXPECT_EQ(AlgSettingsUtil::GetMaxNumSurrogates(&full), 2);
    // Comparing addresses shows that the utility hands out the object inside the settings and not
    // a copy.
    EXPECT_EQ(AlgSettingsUtil::GetCost(&large), &large.GetCost());
    EXPECT_EQ(AlgSettingsUtil::GetPriors(&large), &large.GetPriors());

    // CHAID settings have a full view and no surrogates, and a continuous predictor gets view 0.
    // The ordinal target still counts as classification, so costs and priors are available.
    CChaidSettingsImp chaid;
    chaid.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kOrdinal);
    chaid.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(kContinuous);
    chaid.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(kContinuous);
    EXPECT_EQ(AlgSettingsUtil::GetPreferredViewIndex(&chaid, 1), 0);
    EXPECT_TRUE(AlgSettingsUtil::HasFullView(chaid));
    EXPECT_EQ(AlgSettingsUtil::GetMaxNumSurrogates(&chaid), 0);
    EXPECT_EQ(AlgSettingsUtil::GetCost(&chaid), &chaid.GetCost());
    EXPECT_EQ(AlgSettingsUtil::GetPriors(&chaid), chaid.GetPriors());

    RChaidSettingsImp chaidRegression;  // type 2, continuous target
    EXPECT_EQ(AlgSettingsUtil::GetCost(&chaidRegression), nullptr);
    EXPECT_EQ(AlgSettingsUtil::GetPriors(&chaidRegression), nullptr);
    EXPECT_EQ(AlgSettingsUtil::GetNumClasses(&chaidRegression), 0);
    RCartSettings cartRegression;
    EXPECT_FALSE(AlgSettingsUtil::IsForClassificationTree(&cartRegression));
    EXPECT_EQ(AlgSettingsUtil::GetCost(&cartRegression), nullptr);
    QuestSettingsImp quest;
    quest.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(kNominal);
    quest.SetMaxSurrogates(3);
    EXPECT_EQ(AlgSettingsUtil::GetCost(&quest), &quest.GetCost());
    EXPECT_EQ(AlgSettingsUtil::GetMaxNumSurrogates(&quest), 3);
    // A classification C&RT type on settings of a continuous target answers no costs.
    CCartSettings odd = Cart({kNominal}, 0);
    odd.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(kContinuous);
    EXPECT_EQ(AlgSettingsUtil::GetCost(&odd), nullptr);
}

}  // namespace settings_validation_test

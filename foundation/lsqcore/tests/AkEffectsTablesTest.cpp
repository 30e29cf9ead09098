/*
 * Checks how the level combinations seen in records become numbered parameters of each model
 * effect, and how later records or level tuples are looked up in that numbering. The usual order
 * is to name the effects, count records with UpdateAll, number the combinations, and then look
 * them up. Numbers follow ascending level values, not order of arrival. An index lookup that finds
 * nothing gives a negative index, and the lookups that take a flag clear it.
 */
#include "lsqcore/AkEffectsTables.h"

#include "DisplayCapture.h"
#include "RecordHelpers.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <vector>

namespace ReVero_820 {
namespace ak_effects_tables_test {

using AkCommon_820::AkMV;
using lsqtest::Rec;

TEST(AkEffectsTablesTest, SetInfoOnlyOnEmptyTables) {
    AkEffectsTables empty;
    EXPECT_TRUE(empty.SetInfo({0}, {2}, 0));
    AkEffectsTables built({0, 1}, {2, 3}, 0);
    EXPECT_FALSE(built.SetInfo({4}, {5}, 1));
    built.SetModelEffectFactors({{1}});
    // Accepted only because the refused SetInfo left factors 0 and 1 in place; factor 4 would need
    // a longer record than this one.
    EXPECT_TRUE(built.UpdateAll(Rec({1, 2})));
    EXPECT_EQ(built.CreateParameterIndices(), 1);
}

TEST(AkEffectsTablesTest, RepeatedRecordIsStoredOnce) {
    AkEffectsTables t({0, 1}, {3, 3}, 0);
    t.SetModelEffectFactors({{0, 1}});
    EXPECT_TRUE(t.UpdateAll(Rec({1, 2})));
    EXPECT_TRUE(t.UpdateAll(Rec({1, 2})));
    EXPECT_EQ(t.CreateParameterIndices(), 1);
}

TEST(AkEffectsTablesTest, LevelsOutsideTheCategoriesAreRefused) {
    AkEffectsTables t({0, 1}, {3, 3}, 1);
    t.SetModelEffectFactors({{0}, {1}});
    EXPECT_FALSE(t.UpdateAll(Rec({0, 1})));  // level -1
    EXPECT_FALSE(t.UpdateAll(Rec({1, 4})));  // level 3 of 3 categories
    EXPECT_FALSE(t.UpdateAll(Rec({1, AkMV::Missing()})));
    EXPECT_FALSE(t.UpdateAll(Rec({1})));     // too short
    // Nothing is stored for a refused record, not even for an effect whose own factor was valid,
    // such as the second one in (0, 1).
    EXPECT_EQ(t.CreateParameterIndices(), 0);
    EXPECT_TRUE(t.UpdateAll(Rec({1, 3})));
    EXPECT_EQ(t.CreateParameterIndices(), 2);
    std::vector<int> levels;
    // The level comes back with the origin added: code 3 is stored as level 2 of 0..2 and reported
    // as 3.
    ASSERT_TRUE(t.GetParameterFactorValues(levels, 1, 0));
    EXPECT_EQ(levels, std::vector<int>{3});
}

TEST(AkEffectsTablesTest, EffectNamingANonFactorIsRefused) {
    AkEffectsTables t({0, 1}, {3, 3}, 0);
    t.SetModelEffectFactors({{0}, {4}});
    // The record is long enough to hold position 4, so the refusal comes from variable 4 not being
    // a factor. The first effect is still counted, which leaves one parameter.
    EXPECT_FALSE(t.UpdateAll(Rec({1, 2, 0, 0, 1})));
    EXPECT_EQ(t.CreateParameterIndices(), 1);
    const double values[] = {1, 2, 0, 0, 1};
    bool ok = true;
    EXPECT_EQ(t.GetRowParameterIndices(values, ok), (std::vector<int>{0, -1}));
    EXPECT_FALSE(ok);
}

// Subject S and effect S*A with observed (S, A) pairs (0,0), (0,1), (1,1), (2,0), (2,1), (2,2).
class SubjectNumbering : public ::testing::Test {
protected:
    SubjectNumbering() : t({0, 1}, {3, 3}, 0) {
        t.SetModelEffectFactors({{0}, {0, 1}});
        // The records arrive unsorted, so the ascending numbers expected below come from the
        // tables.
        for (const auto& r : {Rec({2, 2}), Rec({0, 1}), Rec({1, 1}), Rec({2, 0}), Rec({0, 0}), Rec({2, 1})})
            EXPECT_TRUE(t.UpdateAll(r));
    }
    AkEffectsTables t;
};

TEST_F(SubjectNumbering, CombinationsAreNumberedWithinEachSubject) {
    std::vector<int> maxPerSubject;
    // Numbering by subject restarts at 0 for each level of S. Subject 0 has two S*A combinations,
    // subject 1 one and subject 2 three, so the maximum for effect 1 is 3. S is constant within a
    // subject, so effect 0 needs just one.
    EXPECT_EQ(t.CreateParamIndicesSS({0}, maxPerSubject), 3);
    EXPECT_EQ(maxPerSubject[1], 3);
    EXPECT_EQ(t.GetNEffectParameters(0), 1);
    EXPECT_EQ(t.GetNEffectParameters(1), 3);
    struct Row {
        double s, a;
        int expected;
    };
    // Row (1, 1) expects 0, not 1: subject 1 was never seen with A=0, so A=1 is its first
    // combination.
    for (const Row& r : {Row{0, 0, 0}, Row{0, 1, 1}, Row{1, 1, 0}, Row{2, 0, 0}, Row{2, 1, 1}, Row{2, 2, 2}}) {
        const double values[] = {r.s, r.a};
        bool ok = false;
        EXPECT_EQ(t.GetRowParameterIndices(values, ok)[1], r.expected) << r.s << "," << r.a;
        EXPECT_TRUE(ok);
        EXPECT_EQ(t.GetRowParameterIndices(values, ok)[0], 0);
    }
}

TEST_F(SubjectNumbering, PlainNumberingAndEffectLocalLookups) {
    EXPECT_EQ(t.CreateParameterIndices(), 3 + 6);
    EXPECT_EQ(t.GetParameterOffsets(), (std::vector<int>{0, 3}));
    const double values[] = {2, 1};
    bool ok = false;
    // The pair (2, 1) is fifth in sorted order, local index 4. Adding effect 1's offset of 3 gives
    // 7; the effect lookups below leave the offset out.
    EXPECT_EQ(t.GetRowParameterIndices(values, ok), (std::vector<int>{2, 7}));
    EXPECT_EQ(t.GetRowEffectParamIndices(values, ok), (std::vector<int>{2, 4}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(t.GetRowLocalParamIndices(values, ok), (std::vector<int>{2, 4}));
    EXPECT_EQ(t.GetEffectParameterIndex(1, {1, 1}), 5);
    EXPECT_EQ(t.GetEffectLocalParameterIndex(1, {1, 1}), 2);
    EXPECT_LT(t.GetEffectLocalParameterIndex(1, {1, 2}), 0);
    const AkHashPair<int>* entry = t.GetEffectHashPairPtr(1, {2, 2});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry->value, 8);
    EXPECT_EQ(t.GetEffectHashPairPtr(1, {1, 2}), nullptr);
    EXPECT_EQ(t.GetEffectHashPairPtr(1, {2}), nullptr);

    // S=1 and A=0 both occur, but never together, so only the crossed effect is unknown.
    const double unseen[] = {1, 0};
    EXPECT_EQ(t.GetRowEffectParamIndices(unseen, ok)[1], -1);
    EXPECT_FALSE(ok);
}

TEST(AkEffectsTablesTest, EffectWithoutFactorsShiftsTheLocalIndices) {
    AkEffectsTables t({3}, {4}, 0);
    t.SetModelEffectFactors({{}, {3}});
    EXPECT_TRUE(t.UpdateAll(Rec({0, 0, 0, 2})));
    EXPECT_TRUE(t.UpdateAll(Rec({0, 0, 0, 1})));
    EXPECT_EQ(t.CreateParameterIndices(), 3);
    const double values[] = {0, 0, 0, 1};
    bool ok = false;
    // The local lookup skips the effect without factors, so its result has one entry for two
    // effects and cannot be indexed by effect number. The full lookup on the next line keeps both.
    EXPECT_EQ(t.GetRowLocalParamIndices(values, ok), std::vector<int>{0});
    EXPECT_EQ(t.GetRowParameterIndices(values, ok), (std::vector<int>{0, 1}));
    EXPECT_EQ(t.GetEffectLocalParameterIndex(0, {}), 0);
    EXPECT_EQ(t.GetEffectHashPairPtr(0, {}), nullptr);
}

TEST(AkEffectsTablesTest, ParameterIndicesOfLevelTuples) {
    // Factors 3 and 5; effects (5), (3, 5); levels given one per factor of the tables.
    AkEffectsTables t({3, 5}, {2, 3}, 0);
    t.SetModelEffectFactors({{5}, {3, 5}});
    EXPECT_TRUE(t.UpdateAll(Rec({0, 0, 0, 1, 0, 2})));
    EXPECT_TRUE(t.UpdateAll(Rec({0, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(t.UpdateAll(Rec({0, 0, 0, 1, 0, 1})));
    // Effect 0: levels 1, 2; effect 1: (0,1), (1,1), (1,2).
    EXPECT_EQ(t.CreateParameterIndices(), 5);
    bool ok = false;
    // A tuple follows the order of the tables' factors, here (factor 3, factor 5). Effect 0 picks
    // out factor 5's level 1, index 0; effect 1 finds (1, 1) second, after effect 0's two
    // parameters: 2 + 1 = 3.
    EXPECT_EQ(t.GetParameterIndices({1, 1}, ok), (std::vector<int>{0, 3}));
    EXPECT_TRUE(ok);
    // Level 2 of factor 5 is known to effect 0, but the pair (0, 2) was never counted, so one
    // failed effect clears the flag while the other index stays usable.
    EXPECT_EQ(t.GetParameterIndices({0, 2}, ok), (std::vector<int>{1, -1}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.GetEffectParameterIndex(1, {1, 2}), 4);
    EXPECT_EQ(t.GetEffectParameterIndex(1, {1}), -1); // one level short
    EXPECT_EQ(t.GetEffectParameterIndex(2, {1, 2}), -1);
    EXPECT_EQ(t.GetEffectParameterIndex(-1, {1, 2}), -1);
}

TEST(AkEffectsTablesTest, DisplayNamesTheClass) {
    AkEffectsTables t({0}, {2}, 0);
    const std::string text = displaytest::Captured([&] { t.Display(); });
    EXPECT_EQ(text.find("\n\nAkEffectsTables display start"), 0u);
    EXPECT_NE(text.find("\nAkEffectsTables display end\n"), std::string::npos);
}

}  // namespace ak_effects_tables_test
} // namespace ReVero_820

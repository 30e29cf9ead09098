/*
 * Pins down the behaviour of the value types that the rules are made of: timed item sets,
 * sequences of them, rules and predicted items. The tests build values from short texts and check
 * ordering, equality, joins, range errors and printed text. A theme throughout is the role of
 * times: equality compares them exactly, while the less-than order looks at items only. Printed
 * output is compared as captured text, down to the number format.
 */
#include "DisplayCapture.h"
#include "SeqTestSupport.h"
#include "seqbase/SeqRules.h"
#include "seqbase/SeqStatus.h"
#include "seqbase/Sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sequence_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::MakeSequence;

// Copies the items into a vector, which GoogleTest can compare and print as a whole.
std::vector<int> ItemsOf(const TimedItemSet& set) { return std::vector<int>(set.Begin(), set.End()); }

TEST(TimedItemSet, AddItemKeepsItemsSortedWithoutDuplicates) {
    TimedItemSet set;
    for (int item : {5, 3, 5, 9, 1}) set.AddItem(item);
    EXPECT_EQ(ItemsOf(set), (std::vector<int>{1, 3, 5, 9}));
    const int fresh[] = {4, 2, 4};
    // AddAllItems replaces the contents rather than adding to them: 1, 3, 5 and 9 are gone, and
    // the new items are sorted with the second 4 dropped.
    set.AddAllItems(fresh, 3, 7.0);
    EXPECT_EQ(ItemsOf(set), (std::vector<int>{2, 4}));
    EXPECT_EQ(set.GetTime(), 7.0);
    set.Clear();
    EXPECT_EQ(set.Size(), 0);
    EXPECT_EQ(set.GetTime(), 0.0);
}

TEST(TimedItemSet, EqualityComparesTimesAndOrderIgnoresThem) {
    const int items[] = {1, 2};
    TimedItemSet a, b, c;
    a.AddAllItems(items, 2, 1.0);
    // 1e-15 is several times the spacing of doubles at 1.0, so the sum really differs from 1.0;
    // equality grants no tolerance.
    b.AddAllItems(items, 2, 1.0 + 1e-15);
    c.AddAllItems(items, 2, 1.0);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == c);
    TimedItemSet later;
    later.AddAllItems(items, 2, 2.0);
    // Neither set is less than the other, so an ordered container would treat them as the same key
    // although == tells them apart.
    EXPECT_FALSE(a < later);
    EXPECT_FALSE(later < a);

    // Items are compared one by one from the front, and length decides only when one set is a
    // prefix of the other: {2} is not less than {1, 5}, though it is shorter.
    struct Case {
        std::vector<int> left, right;
        bool less;
    } cases[] = {{{1, 2}, {1, 3}, true}, {{1, 2}, {1, 2, 3}, true}, {{2}, {1, 5}, false}, {{1, 2, 3}, {1, 2}, false}};
    for (const Case& c : cases) {
        TimedItemSet l, r;
        l.AddAllItems(c.left.data(), static_cast<int>(c.left.size()), 0);
        r.AddAllItems(c.right.data(), static_cast<int>(c.right.size()), 0);
        EXPECT_EQ(l < r, c.less);
    }
}

TEST(Sequence, JoinsAssignmentAndSizes) {
    Sequence current = MakeSequence("1|2");
    Sequence other = MakeSequence("3|4");
    // The joins change their own object, so the copy has to be taken before the first one.
    Sequence temporal = current;
    current.JoinCurrent(&other);
    // The last set of the left side and the first of the right merge into (2 3). The merged set
    // keeps the left time 2, not the 1 that (3) had.
    EXPECT_TRUE(current == MakeSequence("1|2 3|4", {1, 2, 2}));
    EXPECT_EQ(current.GetTimeOfTimedItemSet(1), 2.0);
    temporal.JoinTemporal(&other);
    // The right side's sets are appended with their times unshifted, so times in a joined sequence
    // need not rise.
    EXPECT_TRUE(temporal == MakeSequence("1|2|3|4", {1, 2, 1, 2}));

    Sequence target = MakeSequence("1|2");
    // Assigning a shorter sequence must leave nothing of the old second set.
    target = MakeSequence("5");
    EXPECT_EQ(target.Length(), 1);
    EXPECT_EQ(ItemsOf(target[0]), (std::vector<int>{5}));

    const Sequence s = MakeSequence("1 2|3");
    // Length counts sets, Size counts items.
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(s.Size(), 3);
}

TEST(Sequence, OrdersIgnoreTimesAndEqualityUsesThem) {
    const Sequence a = MakeSequence("1|2", {1, 2});
    const Sequence b = MakeSequence("1|2", {5, 6});
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(MakeSequence("1") < MakeSequence("1|2"));
    EXPECT_TRUE(MakeSequence("1|2") < MakeSequence("1|3"));
    // The first set that differs decides: (2) against (1), whatever follows.
    EXPECT_FALSE(MakeSequence("2") < MakeSequence("1|5"));
}

TEST(Sequence, OutOfRangeIndexThrowsStatus60001) {
    const Sequence s = MakeSequence("1|2");
    try {
        (void)s[2];
        // FAIL() returns from the test instead of throwing, so the handler below does not catch
        // it.
        FAIL() << "no throw";
    } catch (const AkCommon_820::AkStatus& status) {
        EXPECT_EQ(status.GetErrorCode(), SeqStatus::kSetOutOfRange);
        EXPECT_TRUE(status.IsError());
        // The first datum is the index asked for. The second is 2 here, equal to the length, and 0
        // for the index -1 below, the lower limit.
        EXPECT_EQ(status.GetDiscreteDatum(0), 2);
        EXPECT_EQ(status.GetDiscreteDatum(1), 2);
    }
    try {
        (void)s.GetTimeOfTimedItemSet(-1);
        FAIL() << "no throw";
    } catch (const AkCommon_820::AkStatus& status) {
        EXPECT_EQ(status.GetErrorCode(), SeqStatus::kSetOutOfRange);
        EXPECT_EQ(status.GetDiscreteDatum(0), -1);
        EXPECT_EQ(status.GetDiscreteDatum(1), 0);
    }
}

TEST(Sequence, DisplayWithTimesLeavesFixedPrecisionZero) {
    const Sequence s = MakeSequence("3 7|2", {5, 6.4});
    EXPECT_EQ(displaytest::Captured([&] { s.Display(false); }), "<(3 7)(2)>\n");
    // Printing with times leaves the stream at fixed format with no decimals. The time 6.4 appears
    // as 6, and the 2.5 written afterwards as 2, since the tie rounds to the even digit.
    const std::string text = displaytest::Captured([&] {
        s.Display(true);
        *AkDisplay_820::GetOutStream() << 2.5;
    });
    EXPECT_EQ(text, "<(3 7[5])(2[6])>\n2");
}

TEST(SeqRules, ConsequentOrderAndAccessors) {
    std::vector<SeqConsequentDescriptor> v = {{3, 0.1, 0.5, 1}, {7, 0.1, 0.5, 1}, {1, 0.1, 0.9, 1}};
    // Higher confidence comes first, so item 1 with 0.9 leads; items 7 and 3 tie on confidence and
    // support, and the larger item wins.
    std::sort(v.begin(), v.end(), greaterConfidence);
    EXPECT_EQ(v[0].GetItem(), 1);
    EXPECT_EQ(v[1].GetItem(), 7);
    EXPECT_EQ(v[2].GetItem(), 3);
    // std::sort needs a strict order, in which no element goes before itself.
    EXPECT_FALSE(greaterConfidence(v[0], v[0]));
    const SeqConsequentDescriptor d(4, 0.2, 0.6, 1.5);
    EXPECT_EQ(d.GetSupport(), 0.2);
    EXPECT_EQ(d.GetConfidence(), 0.6);
    EXPECT_EQ(d.GetCause(), 1.5);
    const double nan = std::nan("");
    // Two NaN confidences are not a tie that the larger item 1 could win.
    EXPECT_FALSE(greaterConfidence(SeqConsequentDescriptor(1, 0, nan, 0), SeqConsequentDescriptor(0, 0, nan, 0)));
}

TEST(SeqRules, RuleCopiesAndDisplay) {
    // The first rule has longer sequences and another join type, so anything the assignment failed
    // to replace would show in the lengths or the text.
    SeqAssociationRule rule(MakeSequence("1|2|3"), MakeSequence("4|5"), 0.25, 0.5, 1.25, 1);
    rule = SeqAssociationRule(MakeSequence("1"), MakeSequence("2"), 0.125, 0.75, 2, 0);
    EXPECT_EQ(rule.GetAntecedent().Length(), 1);
    EXPECT_EQ(rule.GetConsequent().Length(), 1);
    // Join type 0 prints as "&" and type 1, further down, as "=>".
    EXPECT_EQ(displaytest::Captured([&] { rule.Display(); }), "<(1)>\n&\n<(2)>\nSupport 0.125 Confidence 0.75 Cause 2\n");
    const SeqAssociationRule temporal(MakeSequence("1"), MakeSequence("2"), 0.5, 0.5, 1, 1);
    EXPECT_NE(displaytest::Captured([&] { temporal.Display(); }).find("<(1)>\n=>\n<(2)>\n"), std::string::npos);
    const SeqConsequentDescriptor d(4, 0.25, 0.123456789012, 1.5);
    EXPECT_EQ(displaytest::Captured([&] {
                  // The stream's own precision must not matter: with 6 digits the confidence would
                  // read 0.123457.
                  AkDisplay_820::GetOutStream()->precision(6);
                  d.display();
              }),
              "Item 4 Support 0.25 Confidence 0.123456789 Cause 1.5\n");
}

}  // namespace sequence_test

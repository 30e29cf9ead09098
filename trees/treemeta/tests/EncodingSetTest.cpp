/*
 * Checks the containers that describe which values belong together: single items with an inclusive
 * flag, value lists, intervals, cut points, and the collections and missing-value declarations
 * built from them. The tests fix how items are ordered, what each kind contains, and when two sets
 * are equal. They also check that copies own their contents. Two helpers build the lists and
 * intervals that the cases use.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "treemeta/EncodingSets.h"
#include "treemeta/TreeMetaStatus.h"

namespace encoding_set_test {

using namespace mdt_800;

const double kInf = std::numeric_limits<double>::infinity();

// Adds the values in the order given, none and duplicates included, each with the inclusive flag
// off.
DiscreteValues Values(std::vector<Variant> values) {
    DiscreteValues set;
    for (const Variant& v : values) set.AddItem(EncodingItem(v, false));
    return set;
}

// leftIn and rightIn are only requests: the item constructor drops the flag when the value is
// infinite.
Interval Range(Variant left, bool leftIn, Variant right, bool rightIn) {
    return Interval(EncodingItem(left, leftIn), EncodingItem(right, rightIn));
}

TEST(EncodingItem, InfiniteItemsAreNotInclusive) {
    EncodingItem plus(Variant(kInf), true);
    EXPECT_FALSE(plus.IsInclusive());
    EXPECT_TRUE(plus.IsInfinity());
    // Only construction drops the flag; SetInclusive stores what it is given, even on an infinite
    // item.
    plus.SetInclusive(true);
    EXPECT_TRUE(plus.IsInclusive());
    EXPECT_FALSE(EncodingItem(Variant(-kInf), true).IsInclusive());
    EXPECT_TRUE(EncodingItem(Variant(5.0), true).IsInclusive());
    EXPECT_FALSE(EncodingItem(Variant(5L), true).IsInfinity());
    EXPECT_TRUE(EncodingItem::PlusInfinity().IsPlusInfinity());
    EXPECT_TRUE(EncodingItem::MinusInfinity().IsMinusInfinity());
}

TEST(EncodingItem, Ordering) {
    const EncodingItem open5(Variant(5.0), false);
    const EncodingItem closed5(Variant(5L), true);
    // At equal values the open item sorts before the closed one. That 5.0 is a real and 5 an
    // integer plays no part.
    EXPECT_TRUE(open5 < closed5);
    EXPECT_FALSE(closed5 < open5);
    // An item is not less than itself, as sorted containers require.
    EXPECT_FALSE(open5 < open5);
    EXPECT_TRUE(closed5 < EncodingItem(Variant(6.0), false));
    EXPECT_TRUE(open5 == EncodingItem(Variant(5.0 + 1e-17), false));
    EXPECT_TRUE(open5 != closed5);
}

TEST(DiscreteValues, KeepsOrderAndDuplicates) {
    // Despite the name this is a list: "b" stays in it twice and in first place.
    DiscreteValues set = Values({Variant("b"), Variant("a"), Variant("b")});
    const std::vector<EncodingItem> items = set.GetEncodingItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].GetValue(), Variant("b"));
    EXPECT_EQ(items[1].GetValue(), Variant("a"));
    EXPECT_TRUE(set.Contains(Variant("a")));
    EXPECT_FALSE(set.Contains(Variant("c")));
    EXPECT_FALSE(set.Contains(Variant()));
    std::unique_ptr<EncodingSet> clone(set.Clone());
    // EqualsTo compares the number of items, their positions and their flags, so the three
    // refusals below each differ in just one of these.
    EXPECT_TRUE(set.EqualsTo(*clone));
    EXPECT_FALSE(set.EqualsTo(Values({Variant("b"), Variant("a")})));
    EXPECT_FALSE(set.EqualsTo(Values({Variant("a"), Variant("b"), Variant("b")})));  // position by position
    DiscreteValues inclusive;
    inclusive.AddItem(EncodingItem(Variant(1.0), true));
    EXPECT_FALSE(inclusive.EqualsTo(Values({Variant(1.0)})));  // flags count
}

TEST(Interval, ContainsTable) {
    const Interval tenTwenty = Range(Variant(10.0), false, Variant(20.0), true);
    // The left flag is passed as true but does not survive, because the end is infinite.
    const Interval upTo20 = Range(Variant(-kInf), true, Variant(20.0), true);
    const Interval closed = Range(Variant(1L), true, Variant(2L), false);
    struct Case { const Interval* set; Variant v; bool in; };
    const Case cases[] = {
        {&tenTwenty, Variant(20.0), true},  {&tenTwenty, Variant(15.0), true},
        {&tenTwenty, Variant(10.0), false}, {&tenTwenty, Variant(20.5), false},
        {&tenTwenty, Variant("15"), false}, {&tenTwenty, Variant(), false},
        {&upTo20, Variant(-1e300), true},   {&upTo20, Variant(), true},
        {&upTo20, Variant(-kInf), true},    {&upTo20, Variant(20.0 + 1e-17), true},
        {&upTo20, Variant(21.0), false},
        {&closed, Variant(1.0), true},      {&closed, Variant(2.0), false},
        {&closed, Variant(1.999), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set->Contains(c.v), c.in) << static_cast<const std::string&>(c.v);
    }
    Interval added = tenTwenty;
    // An interval has exactly its two ends, so AddItem leaves it unchanged and must not be used to
    // widen it.
    added.AddItem(EncodingItem(Variant(30.0), true));  // nothing happens
    EXPECT_EQ(added.GetEncodingItems().size(), 2u);
    EXPECT_TRUE(added.EqualsTo(tenTwenty));
    EXPECT_FALSE(tenTwenty.EqualsTo(Range(Variant(10.0), true, Variant(20.0), true)));
    // The same end values in a list are still not equal, since the kind of the set counts.
    EXPECT_FALSE(tenTwenty.EqualsTo(Values({Variant(10.0), Variant(20.0)})));
    EXPECT_FALSE(Range(Variant(-kInf), true, Variant(1.0), true).GetLeftEnd().IsInclusive());
}

TEST(CutPoints, HoldsInfinitiesOnceEachValueInOrder) {
    const CutPoints cuts(std::vector<double>{20, 10, 10});
    const std::vector<EncodingItem> items = cuts.GetEncodingItems();
    // Three numbers with one duplicate leave two cuts, and the two infinite ends are always added:
    // minus infinity, 10, 20, plus infinity.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].GetValue().IsMinusInfinity());
    EXPECT_EQ(items[1].GetValue(), Variant(10.0));
    EXPECT_EQ(items[2].GetValue(), Variant(20.0));
    EXPECT_TRUE(items[3].GetValue().IsPlusInfinity());
    for (const EncodingItem& item : items) EXPECT_FALSE(item.IsInclusive());
    const std::vector<Variant> values = cuts.GetCutPoints();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], Variant(10.0));
    EXPECT_EQ(values[1], Variant(20.0));
    // The cuts cover the whole range, so every value belongs to some part of it, even none and
    // text.
    EXPECT_TRUE(cuts.Contains(Variant()));
    EXPECT_TRUE(cuts.Contains(Variant("x")));

    // Items that differ only in the flag count as two cuts, and the open 5 comes before the closed
    // 5 although it was added later.
    CutPoints both(EncodingItem(Variant(5.0), true));
    both.AddCutPoint(EncodingItem(Variant(5.0), false));
    both.AddItem(EncodingItem(Variant(), false));            // "none" is dropped
    both.AddCutPoint(EncodingItem(Variant(kInf), false));    // already there
    const std::vector<EncodingItem> five = both.GetEncodingItems();
    ASSERT_EQ(five.size(), 4u);
    EXPECT_FALSE(five[1].IsInclusive());
    EXPECT_TRUE(five[2].IsInclusive());
    // A none given to the constructor is dropped too, which leaves just the two infinite ends.
    EXPECT_EQ(CutPoints(EncodingItem(Variant(), true)).GetEncodingItems().size(), 2u);
}

TEST(CutPoints, EqualsTo) {
    const CutPoints a(std::vector<double>{1, 2});
    // Sorting and removal of duplicates happen on the way in, so {2, 1, 2} and {1, 2} end up the
    // same.
    EXPECT_TRUE(a.EqualsTo(CutPoints(std::vector<double>{2, 1, 2})));
    EXPECT_FALSE(a.EqualsTo(CutPoints(std::vector<double>{1, 3})));
    EXPECT_FALSE(a.EqualsTo(CutPoints(std::vector<double>{1})));
    CutPoints inclusive(std::vector<double>{1});
    inclusive.AddCutPoint(EncodingItem(Variant(2.0), true));
    EXPECT_FALSE(a.EqualsTo(inclusive));
    // The list holds the very same four items and is still unequal, because it is another kind.
    EXPECT_FALSE(a.EqualsTo(Values({Variant(-kInf), Variant(1.0), Variant(2.0), Variant(kInf)})));
    std::unique_ptr<EncodingSet> clone(a.Clone());
    EXPECT_TRUE(clone->EqualsTo(a));
}

TEST(EncodingSets, CopiesOwnTheirSets) {
    EncodingSets first;
    first.AddEncodingSet(Values({Variant(1.0)}));
    first.AddEncodingSet(Range(Variant(1.0), false, Variant(2.0), true));
    EncodingSets second;
    second.AddEncodingSet(Values({Variant("z")}));
    // Assignment must replace the old contents: the list with "z" is gone and two sets remain, not
    // three.
    second = first;
    ASSERT_EQ(second.GetEncodingSetList().size(), 2u);
    EXPECT_TRUE(second == first);
    EXPECT_NE(second.GetEncodingSetList()[0], first.GetEncodingSetList()[0]);  // clones
    EncodingSets& self = second;
    // Going through a reference makes this a self-assignment, which must not delete the sets it is
    // about to clone.
    second = self;
    EXPECT_TRUE(second == first);
    EncodingSets copy(first);
    EXPECT_TRUE(copy == first);
    EncodingSets moved(std::move(copy));
    EXPECT_TRUE(moved == first);
    // Move-assigning an empty collection has to release the two sets held before.
    moved = EncodingSets();
    EXPECT_TRUE(moved.GetEncodingSetList().empty());
}

TEST(EncodingSets, EqualityByKindAndPosition) {
    EncodingSets intervals;
    intervals.AddEncodingSet(Range(Variant(1.0), false, Variant(2.0), true));
    EncodingSets lists;
    lists.AddEncodingSet(Values({Variant(1.0), Variant(2.0)}));
    EXPECT_FALSE(intervals == lists);
    EXPECT_FALSE(lists == intervals);
    EXPECT_FALSE(lists == EncodingSets());
    EXPECT_TRUE(EncodingSets() == EncodingSets());
}

TEST(EncodingSets, FirstAndAll) {
    EncodingSets sets;
    // Both calls answer a new object that the caller owns, or null when there is nothing to
    // answer; the unique_ptr frees it even in the check.
    EXPECT_EQ(std::unique_ptr<Interval>(sets.GetFirstInterval()), nullptr);
    EXPECT_EQ(std::unique_ptr<Variant>(sets.GetFirstValue()), nullptr);
    // The order matters: the cut points and the empty list come first so that the lookups have
    // something to pass over.
    sets.AddEncodingSet(CutPoints(std::vector<double>{7}));
    sets.AddEncodingSet(DiscreteValues());
    sets.AddEncodingSet(Range(Variant(1.0), false, Variant(2.0), true));
    sets.AddEncodingSet(Values({Variant("a"), Variant("b")}));
    sets.AddEncodingSet(Range(Variant(3.0), true, Variant(kInf), false));
    sets.AddEncodingSet(Values({Variant(9L)}));
    std::unique_ptr<Variant> first(sets.GetFirstValue());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, Variant("a"));  // the empty list is skipped, cut points are not values
    std::unique_ptr<Interval> interval(sets.GetFirstInterval());
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->GetLeftEnd().GetValue(), Variant(1.0));
    const std::vector<Interval> intervals = sets.GetAllIntervals();
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(intervals[1].GetLeftEnd().GetValue(), Variant(3.0));
    // Values are gathered from all lists in the order of the sets: "a" and "b" from one, then 9
    // from the last. Interval ends are not values and are left out.
    const std::vector<Variant> values = sets.GetAllValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], Variant("a"));
    EXPECT_EQ(values[1], Variant("b"));
    EXPECT_EQ(values[2], Variant(9L));
}

TEST(MissingValues, AddEncodingSetTable) {
    // The set is held by pointer to the base class, so one table can hold all kinds.
    struct Case { std::unique_ptr<EncodingSet> set; long code; };
    Case cases[] = {
        {std::make_unique<DiscreteValues>(Values({Variant(99.0)})), TreeMetaStatus::kOk},
        {std::make_unique<Interval>(Range(Variant(-kInf), false, Variant(0.0), true)), TreeMetaStatus::kMissingSetHoldsNone},
        {std::make_unique<Interval>(Range(Variant(90.0), true, Variant(kInf), false)), TreeMetaStatus::kOk},
        {std::make_unique<CutPoints>(std::vector<double>{1}), TreeMetaStatus::kMissingSetWrongKind},
        {std::make_unique<DiscreteValues>(Values({Variant(1.0), Variant()})), TreeMetaStatus::kMissingSetHoldsNone},
        {std::make_unique<DiscreteValues>(), TreeMetaStatus::kOk},
    };
    MissingValues missing;
    // Counts the accepted sets. Comparing it with the list after every call shows that a refused
    // set leaves the declaration as it was.
    std::size_t kept = 0;
    for (Case& c : cases) {
        const AkTree_800::AkStatus status = missing.AddEncodingSet(*c.set);
        EXPECT_EQ(status.GetErrorCode(), c.code);
        EXPECT_EQ(status.IsError(), c.code != TreeMetaStatus::kOk);
        if (status.IsOK()) ++kept;
        EXPECT_EQ(missing.GetEncodingSets().GetEncodingSetList().size(), kept);
    }
    EXPECT_TRUE(missing.IsMissing(Variant(99L)));
    EXPECT_TRUE(missing.IsMissing(Variant(1e6)));
    EXPECT_FALSE(missing.IsMissing(Variant(89.5)));
    // None is not reported here, since a set holding it is never accepted; callers have to test
    // for it separately.
    EXPECT_FALSE(missing.IsMissing(Variant()));
    EXPECT_FALSE(MissingValues().IsMissing(Variant(1.0)));
}

// A set derived from one of the two accepted kinds is still refused: only those exact kinds
// can be written out as missing-value declarations.
TEST(MissingValues, RefusesDerivedKinds) {
    // Adds no behaviour, only a new type. Clone is overridden so that copies keep that type as
    // well.
    struct Special : DiscreteValues {
        EncodingSet* Clone() const override { return new Special(*this); }
    };
    Special special;
    special.AddItem(EncodingItem(Variant(1.0), false));
    MissingValues missing;
    EXPECT_EQ(missing.AddEncodingSet(special).GetErrorCode(), TreeMetaStatus::kMissingSetWrongKind);
}

TEST(MissingValues, CopiesAndEquality) {
    MissingValues a;
    ASSERT_TRUE(a.AddEncodingSet(Values({Variant(-9.0)})).IsOK());
    // The caller owns the clone and has to delete it.
    std::unique_ptr<MissingValues> clone(a.Clone());
    EXPECT_TRUE(*clone == a);
    MissingValues b;
    EXPECT_FALSE(b == a);
    b = a;
    EXPECT_TRUE(b == a);
    // Adding to b after the assignment must not reach a, which the last two checks confirm: -9 is
    // missing there and -8 is not.
    ASSERT_TRUE(b.AddEncodingSet(Values({Variant(-8.0)})).IsOK());
    EXPECT_FALSE(b == a);
    EXPECT_TRUE(a.IsMissing(Variant(-9L)));
    EXPECT_FALSE(a.IsMissing(Variant(-8L)));
}

}  // namespace encoding_set_test

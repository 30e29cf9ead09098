// Value ranges, missing-value sets, value labels and label sets: containment at the ends and
// neighbours, missing bounds, single values, ranges shared by splits, refusals and independent
// copies.
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace range_test {

using namespace AkVelmoraScore_820;

const double S = NumericValue::GetSysmisValue();
const double kInf = NumericValue::GetInfinity();

TEST(Range, NumericContainmentAtTheEnds) {
    struct Case {
        double lo, hi;
        bool lowIncluded, highIncluded;
        double x;
        bool inside;
    };
    const std::vector<Case> cases = {
        {1, 3, false, false, 2, true},        {1, 3, false, false, 1, false},
        {1, 3, false, false, 3, false},       {1, 3, true, false, 1, true},
        {1, 3, true, false, 1 - 1e-15, true}, {1, 3, false, false, 1 - 1e-15, false},
        {1, 3, false, false, 1 + 1e-15, true}, {1, 3, false, true, 3, true},
        {1, 3, false, true, 3 + 3e-15, true}, {1, 3, false, true, 3 + 1e-13, false},
        {1, 3, true, true, S, false},         {-kInf, 3, true, true, -kInf, false},
        {-kInf, 3, false, false, -1e300, true}, {1, kInf, true, true, kInf, false},
        {0, 1, true, false, 1e-300, true},    {0, 1, false, false, 0, false},
        // Equal bounds: one value, whatever the end flags say.
        {5, 5, false, false, 5, true},        {5, 5, false, false, 5 * (1 + 1e-15), true},
        {5, 5, false, false, 5.1, false},
    };
    for (const Case& c : cases) {
        const Range byNumbers(c.lo, c.hi, c.lowIncluded, c.highIncluded);
        const Range byValues(new NumericValue(c.lo), new NumericValue(c.hi), c.lowIncluded, c.highIncluded);
        const NumericValue x(c.x);
        for (const Range* r : {&byNumbers, &byValues}) {
            EXPECT_EQ(r->IsInRange(c.x), c.inside) << c.x << " in " << c.lo << ".." << c.hi;
            EXPECT_EQ(r->IsInRange(&x), c.inside) << c.x << " in " << c.lo << ".." << c.hi;
        }
    }
}

TEST(Range, MissingAndNullBounds) {
    // Null lower bound: minus infinity, not included.
    const Range upTo10(nullptr, new NumericValue(10.0), false, true);
    EXPECT_EQ(upTo10.GetMin()->GetDouble(), -kInf);
    EXPECT_TRUE(upTo10.IsInRange(-1e300));
    EXPECT_TRUE(upTo10.IsInRange(10.0));
    EXPECT_FALSE(upTo10.IsInRange(-kInf));
    EXPECT_FALSE(upTo10.IsInRange(S));

    // A missing lower bound means none; a missing upper bound stays and limits at S.
    const Range missingLow(new NumericValue(S), new NumericValue(10.0), true, true);
    EXPECT_EQ(missingLow.GetMin()->GetDouble(), -kInf);
    EXPECT_TRUE(missingLow.IsInRange(-1e308));
    EXPECT_FALSE(missingLow.IsInRange(-kInf));  // the limit, minus infinity, is never IsEqual
    const Range missingHigh(new NumericValue(0.0), new NumericValue(S), true, true);
    EXPECT_TRUE(missingHigh.GetMax()->IsSystemMissingValue());
    EXPECT_FALSE(missingHigh.IsInRange(5.0));
    EXPECT_FALSE(missingHigh.IsInRange(0.0 + 1.0));
    EXPECT_TRUE(missingHigh.IsInRange(0.0));

    // The numeric constructor keeps the missing number as the lower limit.
    const Range numbers(S, 10.0, false, false);
    EXPECT_EQ(numbers.GetMin()->GetDouble(), -kInf);
    EXPECT_TRUE(numbers.IsInRange(-1e308));
    EXPECT_FALSE(numbers.IsInRange(S));

    // Not numbers at all: strings and missing values are outside a non-single range.
    const Range unit(0.0, 1.0, true, true);
    const StringValue half("0.5");
    const NumericValue missing;
    EXPECT_FALSE(unit.IsInRange(&half));
    EXPECT_FALSE(unit.IsInRange(&missing));
    EXPECT_FALSE(unit.IsInRange(static_cast<const ScoreValue*>(nullptr)));
    // A date-time value takes part by its GetDouble (days for a date).
    const DateTimeValue day2(2.0, ScoreDictVar::DT_DATE_DAYS_SINCE_1970);
    EXPECT_TRUE(Range(1.0, 3.0, false, false).IsInRange(&day2));
}

TEST(Range, SingleValues) {
    const Range na(new StringValue("NA"));
    const StringValue naBlanks("NA  "), other("NB");
    const NumericValue zero(0.0);
    EXPECT_TRUE(na.IsInRange(&naBlanks));
    EXPECT_FALSE(na.IsInRange(&other));
    EXPECT_FALSE(na.IsInRange(&zero));
    EXPECT_TRUE(na.GetLowEnd());
    EXPECT_TRUE(na.GetHighEnd());
    EXPECT_NE(na.GetMin(), na.GetMax());

    auto* shared = new StringValue("x");
    const Range sameObject(shared, shared, false, false);
    const StringValue x("x");
    EXPECT_NE(sameObject.GetMin(), sameObject.GetMax());
    EXPECT_TRUE(sameObject.IsInRange(&x));

    const Range missingValue(new NumericValue(S));
    EXPECT_EQ(missingValue.GetMin()->GetDouble(), -kInf);
    EXPECT_FALSE(missingValue.IsInRange(S));

    const Range none(static_cast<ScoreValue*>(nullptr));
    EXPECT_EQ(none.GetMin()->GetDouble(), -kInf);
    EXPECT_EQ(none.GetMax()->GetDouble(), kInf);
    EXPECT_FALSE(none.IsInRange(0.0));
}

TEST(Range, SettersEqualityCopiesAndDisplay) {
    Range r(1.0, 3.0, true, false);
    std::ostringstream out;
    r.Display(out);
    EXPECT_EQ(out.str(), "  Start Range Display   \nMinValue: 1;  MaxValue: 3; High End not included; lower End "
                         "included\n End of Range Display\n\n");

    EXPECT_TRUE(r == Range(1.0, 3.0, true, false));
    EXPECT_FALSE(r == Range(1.0, 3.0, true, true));
    EXPECT_FALSE(r == Range(1.0, 4.0, true, false));
    EXPECT_TRUE(r == Range(1.0 + 1e-15, 3.0, true, false));

    std::unique_ptr<ScoreValueRange> clone(r.Clone());
    r.SetMin(new NumericValue(2.0));
    r.SetMax(new NumericValue(2.0));  // now a single value
    EXPECT_TRUE(r.IsInRange(2.0));
    EXPECT_FALSE(r.IsInRange(2.5));
    r.SetMin(r.GetMin());  // the pointer the getter gave is kept, not deleted
    r.SetMax(nullptr);
    EXPECT_EQ(r.GetMax()->GetDouble(), 2.0);
    r.SetMin(new NumericValue(S));
    EXPECT_EQ(r.GetMin()->GetDouble(), -kInf);
    EXPECT_TRUE(r.IsInRange(-1e300));
    r.SetMax(new StringValue("z"));  // not numeric: no upper limit
    EXPECT_TRUE(r.IsInRange(1e300));
    EXPECT_TRUE(clone->IsInRange(1.5));
    EXPECT_FALSE(clone->IsInRange(3.0));

    // Infinities are never equal, so a range with an infinite bound is unequal to its copy.
    EXPECT_FALSE(r == Range(r));
    r.SetMin(new NumericValue(0.5));
    Range assigned(0.0, 0.0, false, false);
    assigned = r;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_NE(assigned.GetMin(), r.GetMin());
    EXPECT_TRUE(assigned == r);
    const Range copied(assigned);
    EXPECT_TRUE(copied == r);

    std::ostringstream text;
    Range(new StringValue("a"), new StringValue("b"), false, true).Display(text);
    EXPECT_EQ(text.str(), "  Start Range Display   \nMinValue: a;  MaxValue: b; High End included; lower End not "
                          "included\n End of Range Display\n\n");
}

// Bounds held inside the range and bounds handed in behave alike through copies, assignment and
// setters that give back a bound the range handed out.
TEST(Range, BoundsHeldInsideAndApart) {
    const Range missingLow(S, 10.0, true, false); // bound minus infinity, limit the missing number
    Range copy(missingLow);
    EXPECT_NE(copy.GetMin(), missingLow.GetMin());
    EXPECT_EQ(copy.GetMin()->GetDouble(), -kInf);
    EXPECT_EQ(copy.GetLimits().lower, S);
    EXPECT_TRUE(copy.IsInRange(-1e308));
    EXPECT_FALSE(copy.IsInRange(10.0));

    // A given bound is kept as given; giving back the bound held inside makes it the bound again.
    Range r(1.0, 5.0, true, true);
    ScoreValue* inside = r.GetMin();
    auto* given = new NumericValue(2.0);
    r.SetMin(given);
    EXPECT_EQ(r.GetMin(), given);
    EXPECT_FALSE(r.IsInRange(1.5));
    inside->SetValue(given); // the value held inside, unused meanwhile, now holds 2
    r.SetMin(inside);        // the given bound is deleted (the sanitizer checks)
    EXPECT_EQ(r.GetMin(), inside);
    EXPECT_TRUE(r.IsInRange(2.0));
    EXPECT_FALSE(r.IsInRange(1.5));
    copy = r;
    EXPECT_TRUE(copy == r);
    EXPECT_NE(copy.GetMax(), r.GetMax());

    // One plain number: its upper bound is a copy held inside, apart from the value given.
    auto* seven = new NumericValue(7.0);
    const Range single(seven);
    EXPECT_EQ(single.GetMin(), seven);
    EXPECT_NE(single.GetMax(), seven);
    EXPECT_EQ(single.GetMax()->GetDouble(), 7.0);
    EXPECT_TRUE(single.IsInRange(7.0));
    EXPECT_TRUE(Range(single).IsInRange(7.0));
}

// A range shared by two splits lives until the last of them lets go of it, whichever goes
// first; a copy of a split holds a range of its own (the sanitizer checks every delete).
TEST(Range, SharedBySplitsUntilTheLastLetsGo) {
    for (const bool firstGoesFirst : {true, false}) {
        auto first = std::make_unique<ScaleSplit>(nullptr);
        auto second = std::make_unique<ScaleSplit>(nullptr);
        auto* range = new Range(-kInf, 3.0, false, true);
        first->PutSplit(range, 0);
        second->PutSplit(range->Share(), 4);
        const std::unique_ptr<ScoreSplitVar> copy(second->Clone());
        (firstGoesFirst ? first : second).reset();
        const ScaleSplit& left = firstGoesFirst ? *second : *first;
        EXPECT_EQ(left.GetSplitValueRangeFirst(), range);
        EXPECT_TRUE(range->IsInRange(3.0));
        EXPECT_EQ(left.GetSplitChildIndex(2.0), firstGoesFirst ? 4 : 0);
        EXPECT_NE(static_cast<const ScaleSplit&>(*copy).GetSplitValueRangeFirst(), range);
        // Neither a copy nor an assignment takes over the holders: a split alone deletes them.
        auto* assigned = new Range(0.0, 1.0, true, true);
        *assigned = *range;
        ScaleSplit(nullptr).PutSplit(assigned, 0);
        ScaleSplit(nullptr).PutSplit(new Range(*range), 0);
    }
    // A range of another kind, or none, is simply let go of.
    Range::Release(nullptr);
    Range::Release(new Range(1.0, 2.0, true, false));
}

// The same interval is the same limits bit for bit, the same ends and kind of range, and no bound
// held apart on either side.
TEST(Range, SameIntervalIsEveryGetterAlike) {
    struct Case {
        Range other;
        bool same;
    };
    const Range base(-kInf, 3.0, false, true);
    const Case cases[] = {
        {Range(-kInf, 3.0, false, true), true},
        {Range(-kInf, 3.0, false, false), false}, // upper end open
        {Range(-kInf, 3.0, true, true), false},   // lower end flag differs though infinite
        {Range(-kInf, 3.0000000001, false, true), false},
        {Range(-1e308, 3.0, false, true), false},
        {Range(S, 3.0, false, true), false}, // the missing lower bound is held apart
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.IsSameInterval(c.other), c.same) << c.other.GetLimits().lower;
        EXPECT_EQ(c.other.IsSameInterval(base), c.same) << c.other.GetLimits().lower;
    }
    EXPECT_FALSE(Range(0.0, 0.0, true, true).IsSameInterval(Range(-0.0, -0.0, true, true))); // shown apart
    EXPECT_TRUE(Range(2.0, 2.0, true, true).IsSameInterval(Range(2.0, 2.0, true, true)));
    EXPECT_FALSE(Range(new NumericValue(2.0), new NumericValue(2.0), true, true).IsSameInterval(Range(2.0, 2.0, true, true)));
    EXPECT_FALSE(Range(S, S, true, true).IsSameInterval(Range(S, S, true, true)));
}

TEST(MissingValueSet, RefusesEqualRangesAndCopiesDeeply) {
    MissingValueSet set;
    EXPECT_TRUE(set.Add(new Range(new NumericValue(-9.0))));
    EXPECT_TRUE(set.Add(new Range(90.0, 99.0, true, true)));
    auto* duplicate = new Range(90.0, 99.0, true, true);
    EXPECT_FALSE(set.Add(duplicate));
    delete duplicate;  // refused: still the caller's
    EXPECT_FALSE(set.Add(nullptr));
    EXPECT_EQ(set.Size(), 2);
    const Range probe(new NumericValue(-9.0));
    EXPECT_TRUE(set.Contains(&probe));
    EXPECT_FALSE(set.Contains(nullptr));

    std::unique_ptr<ScoreMissingValueSet> clone(set.Clone());
    MissingValueSet assigned;
    assigned.Add(new Range(1.0, 2.0, true, true));
    assigned = set;
    EXPECT_TRUE(set.Remove(&probe));
    EXPECT_FALSE(set.Remove(&probe));
    EXPECT_FALSE(set.Remove(nullptr));
    ASSERT_EQ(set.Size(), 1);
    EXPECT_TRUE(set.GetMissingValues()[0]->IsInRange(95.0));
    EXPECT_EQ(clone->Size(), 2);
    EXPECT_EQ(assigned.Size(), 2);
    EXPECT_NE(clone->GetMissingValues()[1], set.GetMissingValues()[0]);
    EXPECT_TRUE(clone->GetMissingValues()[0]->IsInRange(-9.0));

    std::ostringstream out;
    MissingValueSet().Display(out);
    EXPECT_EQ(out.str(), " Begin MissingValueSet Display:\nEnd MissingValueSet Display.\n");
}

TEST(ValueLbl, RefusalsAndComparisons) {
    ValueLbl label(new NumericValue(1.0), "one");
    auto* two = new NumericValue(2.0);
    EXPECT_FALSE(label.SetValueLabel(two, ""));
    EXPECT_FALSE(label.SetValueLabel(nullptr, "x"));
    EXPECT_EQ(label.GetValue()->GetDouble(), 1.0);
    EXPECT_TRUE(label.SetValueLabel(two, "two"));
    EXPECT_TRUE(label.SetValueLabel(label.GetValue(), "deux"));
    EXPECT_EQ(label.GetValue(), two);
    EXPECT_FALSE(label.SetLabel(""));
    EXPECT_TRUE(label.SetLabel("zwei"));
    EXPECT_EQ(label.GetLabel(), "zwei");

    const ValueLbl one(new NumericValue(1.0), "other text"), none;
    EXPECT_TRUE(one < label);
    EXPECT_TRUE(label >= one);
    EXPECT_FALSE(label == one);
    EXPECT_TRUE(one == ValueLbl(new NumericValue(1.0), "x"));
    EXPECT_FALSE(one == none);

    ValueLbl copy(one);
    EXPECT_NE(copy.GetValue(), one.GetValue());
    copy = label;
    copy = *&copy;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(copy.GetLabel(), "zwei");
    std::ostringstream out;
    copy.Display(out);
    none.Display(out);
    EXPECT_EQ(out.str(), "Value: 2;  Label: zwei\nValue: NULL;  Label: \n");
}

TEST(ValueLabelSet, FirstLabelWinsAndCopiesAreIndependent) {
    auto set = std::make_unique<ValueLabelSet>();
    EXPECT_TRUE(set->Add(new ValueLbl(new StringValue("m"), "male")));
    EXPECT_TRUE(set->Add(new ValueLbl(new StringValue("f"), "female")));
    EXPECT_TRUE(set->Add(new ValueLbl(new StringValue("m "), "second")));
    EXPECT_FALSE(set->Add(nullptr));
    const StringValue m("m"), x("x");
    const NumericValue number(0.0);
    EXPECT_EQ(set->GetLabelOfValue(&m), "male");
    EXPECT_EQ(set->GetLabelOfValue(&x), "");
    EXPECT_EQ(set->GetLabelOfValue(&number), "");
    EXPECT_EQ(set->GetLabelOfValue(nullptr), "");
    EXPECT_TRUE(set->Contains(&m));
    EXPECT_FALSE(set->Contains(nullptr));

    std::unique_ptr<ScoreValueLabelSet> clone(set->Clone());
    const ValueLbl probe(new StringValue("m"), "anything");
    EXPECT_TRUE(set->Remove(&probe));
    EXPECT_EQ(set->GetLabelOfValue(&m), "second");
    EXPECT_FALSE(set->Remove(nullptr));
    ValueLabelSet assigned;
    assigned = *set;
    set.reset();
    EXPECT_EQ(clone->Size(), 3);
    EXPECT_EQ(clone->GetLabelOfValue(&m), "male");
    EXPECT_EQ(assigned.Size(), 2);
    EXPECT_EQ(assigned.GetLabelOfValue(&m), "second");

    std::ostringstream out;
    assigned.Display(out);
    EXPECT_EQ(out.str(), "Start ScoreValueLabelSet Display:\nValue: f;  Label: female\nValue: m ;  Label: second\n"
                         "End of ScoreValueLabelSet Display.\n\n");
}

}  // namespace range_test

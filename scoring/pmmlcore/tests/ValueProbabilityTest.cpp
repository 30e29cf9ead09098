// Value probability pairs and sets: range checks, lookups by value kind and tolerance, first
// match on duplicates, and independent deep copies.
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace value_probability_test {

using namespace AkVelmoraScore_820;

TEST(ValueProbability, ProbabilitiesOutsideZeroToOneAreRefused) {
    // The pair takes ownership of the value it is given.
    ValueProbability pair(new StringValue("a"), 0.3);
    // NaN is the awkward case: both p < 0 and p > 1 are false for it, so a check that merely looks
    // for values outside the range would let it in.
    for (const double p : {1.5, -0.1, std::nan(""), NumericValue::GetInfinity(), NumericValue::GetSysmisValue()}) {
        EXPECT_FALSE(pair.SetProbability(p)) << p;
        EXPECT_EQ(pair.GetProbability(), 0.3);
        // Each round needs a fresh value, because a refused call does not take ownership. If the
        // pair kept the pointer, the delete below would leave it dangling and the check for "a"
        // would read freed memory.
        auto* value = new StringValue("b");
        EXPECT_FALSE(pair.SetValueProbability(value, p)) << p;
        delete value;  // refused: still the caller's
        EXPECT_EQ(pair.GetValue()->GetString(), "a");
    }
    // Both ends of the range are allowed.
    EXPECT_TRUE(pair.SetProbability(0));
    EXPECT_TRUE(pair.SetProbability(1));
    // A null value is refused even with a valid probability, and the probability stays at the 1
    // set just before.
    EXPECT_FALSE(pair.SetValueProbability(nullptr, 0.5));
    EXPECT_EQ(pair.GetProbability(), 1.0);
    // A new value replaces (and frees) the old one; the same value again is kept.
    EXPECT_TRUE(pair.SetValueProbability(new StringValue("c"), 0.25));
    EXPECT_TRUE(pair.SetValueProbability(pair.GetValue(), 0.5));
    EXPECT_EQ(pair.GetValue()->GetString(), "c");
    EXPECT_EQ(pair.GetProbability(), 0.5);

    const ValueProbability empty;
    EXPECT_EQ(empty.GetValue(), nullptr);
    EXPECT_EQ(empty.GetProbability(), 0.0);
    // Stored as given by the constructor.
    EXPECT_EQ(ValueProbability(new NumericValue(1.0), 2.0).GetProbability(), 2.0);
}

// The probabilities play no part in the comparison: a and a2 are equal with 0.9 and 0.1. The
// number 1 and the string "1" differ in kind and are not equal. A pair without a value equals
// nothing, not even itself.
TEST(ValueProbability, PairsCompareTheirValuesOnly) {
    const ValueProbability a(new NumericValue(1.0), 0.9), b(new NumericValue(2.0), 0.1), a2(new NumericValue(1.0), 0.1);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a2);
    EXPECT_TRUE(b >= a);
    const ValueProbability text(new StringValue("1"), 0.9), none;
    EXPECT_FALSE(a == text);
    EXPECT_FALSE(a == none);
    EXPECT_FALSE(none == none);

    // Copying duplicates the value object, so each pair frees its own.
    ValueProbability copy(a);
    EXPECT_NE(copy.GetValue(), a.GetValue());
    copy = b;
    EXPECT_EQ(copy.GetValue()->GetDouble(), 2.0);
    EXPECT_EQ(copy.GetProbability(), 0.1);
    copy = *&copy;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(copy.GetValue()->GetDouble(), 2.0);
    // Assigning from an empty pair must clear the old value, not keep it.
    copy = none;
    EXPECT_EQ(copy.GetValue(), nullptr);

    std::ostringstream out;
    a.Display(out);
    none.Display(out);
    EXPECT_EQ(out.str(), "Value: 1;  Probability: 0.9\nValue: NULL;  Probability: 0\n");
}

// Strings match regardless of trailing blanks, so "b   " finds "b", and a number does not match a
// string.
TEST(ValueProbabilitySet, LookupsFollowTheValueRules) {
    ValueProbabilitySet set;
    EXPECT_TRUE(set.Add(new ValueProbability(new StringValue("a"), 0.3)));
    EXPECT_TRUE(set.Add(new ValueProbability(new StringValue("b"), 0.7)));
    EXPECT_FALSE(set.Add(nullptr));
    EXPECT_EQ(set.Size(), 2);
    const StringValue b("b"), bBlanks("b   "), c("c");
    const NumericValue number(0.0);
    EXPECT_EQ(set.GetProbabilityOfValue(&b), 0.7);
    EXPECT_EQ(set.GetProbabilityOfValue(&bBlanks), 0.7);
    // 0.0 is also the answer when nothing matches, so it cannot be told from a stored probability
    // of zero; Contains answers that question.
    EXPECT_EQ(set.GetProbabilityOfValue(&c), 0.0);
    EXPECT_EQ(set.GetProbabilityOfValue(&number), 0.0);
    EXPECT_EQ(set.GetProbabilityOfValue(nullptr), 0.0);
    EXPECT_TRUE(set.Contains(&bBlanks));
    EXPECT_FALSE(set.Contains(&c));
    EXPECT_FALSE(set.Contains(nullptr));

    ValueProbabilitySet numbers;
    numbers.Add(new ValueProbability(new NumericValue(1.0), 0.4));
    // The sum is a different double from 1.0, about five steps away, so the lookup succeeds
    // through a tolerance and not through exact equality.
    const NumericValue nearOne(1.0 + 1e-15);
    EXPECT_EQ(numbers.GetProbabilityOfValue(&nearOne), 0.4);

    std::ostringstream out;
    set.Display(out);
    EXPECT_EQ(out.str(),
              "Start ScoreValueProbabilitySet Display:\nValue: a;  Probability: 0.3\nValue: b;  Probability: 0.7\n"
              "End of ScoreValueProbabilitySet Display.\n\n");
}

// The set keeps its order of insertion: 5 (0.2), 6 (0.5), 5 (0.3). The lookup answers 0.2 from the
// first 5. Removing one 5 leaves 6, 5, and the lookup then answers 0.3; a second removal leaves 6
// alone, and a third finds nothing.
TEST(ValueProbabilitySet, DuplicatesAnswerAndLeaveFirstMatchFirst) {
    ValueProbabilitySet set;
    set.Add(new ValueProbability(new NumericValue(5.0), 0.2));
    set.Add(new ValueProbability(new NumericValue(6.0), 0.5));
    set.Add(new ValueProbability(new NumericValue(5.0), 0.3));
    const NumericValue five(5.0);
    EXPECT_EQ(set.GetProbabilityOfValue(&five), 0.2);
    // The probe's 0.9 matches no stored probability, so removal goes by value alone.
    const ValueProbability probe(new NumericValue(5.0), 0.9);
    EXPECT_TRUE(set.Remove(&probe));
    ASSERT_EQ(set.Size(), 2);
    EXPECT_EQ(set.GetAllValueProbabilities()[0]->GetValue()->GetDouble(), 6.0);
    EXPECT_EQ(set.GetProbabilityOfValue(&five), 0.3);
    EXPECT_EQ(probe.GetValue()->GetDouble(), 5.0);  // the argument is untouched
    EXPECT_TRUE(set.Remove(&probe));
    EXPECT_FALSE(set.Remove(&probe));
    EXPECT_FALSE(set.Remove(nullptr));
    EXPECT_EQ(set.Size(), 1);
}

TEST(ValueProbabilitySet, CopiesAreIndependent) {
    auto source = std::make_unique<ValueProbabilitySet>();
    source->Add(new ValueProbability(new StringValue("x"), 0.6));
    source->Add(new ValueProbability(new StringValue("y"), 0.4));
    std::unique_ptr<ScoreValueProbabilitySet> clone(source->Clone());
    ValueProbabilitySet copied(*source);
    ValueProbabilitySet assigned;
    // The old entry shows that assignment replaces the contents: a size of 2 afterwards means that
    // it is gone.
    assigned.Add(new ValueProbability(new StringValue("old"), 1.0));
    assigned = *source;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    ASSERT_EQ(clone->Size(), 2);
    // Both levels must be separate objects, the pairs and the values inside them; copying just the
    // pair pointers would leave two sets owning the same pairs.
    EXPECT_NE(clone->GetAllValueProbabilities()[0], source->GetAllValueProbabilities()[0]);
    EXPECT_NE(clone->GetAllValueProbabilities()[0]->GetValue(), source->GetAllValueProbabilities()[0]->GetValue());
    // The source is destroyed before the copies are read, so anything still shared with it would
    // now be dangling.
    source.reset();
    const StringValue y("y");
    // The casts give the list one element type, which a braced list in a range-for needs; the
    // clone is held by its base type and the other two are ValueProbabilitySet objects.
    for (const ScoreValueProbabilitySet* set : {static_cast<const ScoreValueProbabilitySet*>(clone.get()), static_cast<const ScoreValueProbabilitySet*>(&copied),
                                                static_cast<const ScoreValueProbabilitySet*>(&assigned)}) {
        ASSERT_EQ(set->Size(), 2);
        EXPECT_EQ(set->GetAllValueProbabilities()[0]->GetValue()->GetString(), "x");
        EXPECT_EQ(set->GetProbabilityOfValue(&y), 0.4);
    }
}

}  // namespace value_probability_test

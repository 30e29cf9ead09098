// Ranges, splits and predicates of the scoring road: containment at the bounds, first-match
// lookup with the missing-value child, the diagnostic texts, the three-valued compound
// operators against the PMML truth tables, where evaluation stops, and how missing and
// non-category values reach simple and set predicates.
#include "scorehub/predicate/ScoringCompoundPredicate.h"
#include "scorehub/predicate/ScoringConstantPredicates.h"
#include "scorehub/predicate/ScoringDiscreteSplit.h"
#include "scorehub/predicate/ScoringRange.h"
#include "scorehub/predicate/ScoringScaleSplit.h"
#include "scorehub/predicate/ScoringSetPredicate.h"
#include "scorehub/predicate/ScoringSimplePredicate.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace scoring_predicate_test {

using namespace AkScoring_820;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

// The values double as indices: Expected looks operands up in the truth tables with them, the
// failure text reads "TFU"[a], and the exhaustive test produces them as rest % 3. All of that
// rests on true, false and unknown being 0, 1 and 2 in this order.
constexpr int T = ScoringPredicate::kPredTrue;
constexpr int F = ScoringPredicate::kPredFalse;
constexpr int U = ScoringPredicate::kPredUnknown;
const double kInf = Value::GetInfinity();

// Works for anything with a const Display(std::ostream&), so ranges, splits and predicates share
// it, and the const reference lets a temporary be passed directly.
template <class Printable>
std::string Dump(const Printable& object) {
    std::ostringstream out;
    object.Display(out);
    return out.str();
}

// A dictionary of a continuous "x" (99 user-missing), a text categorical "colour" (red, green,
// blue) and a numeric categorical "code" (1, 2, 3).
struct Fields {
    // The three pointers below are looked up in this list. Each test declares its Fields first, so
    // the dictionary is destroyed after the splits and predicates built on its variables.
    AkVarList list;
    const IAkVariable* x;
    const IAkVariable* colour;
    const IAkVariable* code;
    Fields() {
        const int xi = list.AddContVar("x", "x", -1e300, 1e300, IAkVariable::UndefinedRole, false, -1);
        // 99 lies within the declared limits and would also fall in the range (5, inf) of the
        // scale split test. Getting the missing-value child for it there shows that user-missing
        // status outweighs a range that contains the number.
        list.GetVarAt(xi)->GetEncoder()->AddDiscreteUserMissing(99.0, "");
        list.AddCatVar("colour", "colour", std::vector<std::string>{"red", "green", "blue"}, IAkVariable::UndefinedRole);
        list.AddCatVar("code", "code", std::vector<double>{1.0, 2.0, 3.0}, IAkVariable::UndefinedRole);
        x = list.GetVariable("x");
        colour = list.GetVariable("colour");
        code = list.GetVariable("code");
    }
};

// The name is added even when the value is a default-constructed Value, so the "absent field"
// cases below evaluate a record that has an entry with an empty value.
ValueRecord RecordOf(const std::string& name, const Value& value) {
    ValueRecord record;
    record.Add(name, value);
    return record;
}

TEST(ScoringRange, ContainmentAtTheBounds) {
    struct Case {
        ScoringRange range;
        double x;
        bool inside;
    };
    std::vector<Case> cases;
    // The first flag belongs to the low end and the second to the high end: with false, true the
    // range is (0, 10], so 10 is inside and 0 is not.
    cases.push_back({ScoringRange(0.0, 10.0, false, true), 10.0, true});
    cases.push_back({ScoringRange(0.0, 10.0, false, true), 5.0, true});
    cases.push_back({ScoringRange(0.0, 10.0, false, true), 0.0, false});
    cases.push_back({ScoringRange(0.0, 10.0, true, false), 0.0, true});
    cases.push_back({ScoringRange(0.0, 10.0, true, false), 10.0, false});
    // A null minimum leaves the range unbounded below, while the open maximum still shuts out 3
    // itself.
    cases.push_back({ScoringRange(nullptr, new Value(3.0), false, false), -1e300, true});
    cases.push_back({ScoringRange(nullptr, new Value(3.0), false, false), 3.0, false});
    cases.push_back({ScoringRange(Value::GetSysmisValue(), 3.0, false, true), -kInf, false});  // open at -inf
    // A system-missing minimum acts as minus infinity, so even -1e308 lies above it.
    cases.push_back({ScoringRange(Value::GetSysmisValue(), 3.0, true, true), -1e308, true});
    // The cast selects the constructor that takes one value pointer. Given null, the range has no
    // limit that excludes 1e308, whereas a real value makes a single-point range, as the next test
    // shows.
    cases.push_back({ScoringRange(static_cast<Value*>(nullptr)), 1e308, true});
    for (const Case& c : cases) {
        const Value x(c.x);
        EXPECT_EQ(c.range.IsInRange(&x), c.inside) << Dump(c.range) << " at " << c.x;
    }
    // A null value is in no range, even one closed at both ends.
    EXPECT_FALSE(ScoringRange(0.0, 1.0, true, true).IsInRange(nullptr));
    // An integer value is placed by its number among real bounds (by its text 10 < 5).
    const Value ten(10), three(3);
    EXPECT_FALSE(ScoringRange(-kInf, 5.0, false, true).IsInRange(&ten));
    EXPECT_TRUE(ScoringRange(-kInf, 5.0, false, true).IsInRange(&three));
}

TEST(ScoringRange, ConstructorsCopiesAndEquality) {
    // One object is passed for both ends. Each end needs its own Value, since a shared one would
    // be released twice, hence the check that the two pointers differ.
    auto* bound = new Value(Value::GetSysmisValue());
    const ScoringRange sameObject(bound, bound, true, true);  // the maximum becomes a copy
    EXPECT_NE(sameObject.GetMin(), sameObject.GetMax());
    EXPECT_EQ(sameObject.GetMin()->GetReal(), -kInf);
    // System-missing turns into minus infinity at the maximum too, not plus infinity. A range open
    // to the top is therefore written with kInf, as in the scale split test.
    EXPECT_EQ(sameObject.GetMax()->GetReal(), -kInf);

    // One value makes a range closed at both ends that holds just that value, and it works for
    // texts as well as numbers.
    const ScoringRange point(new Value("b"));
    EXPECT_TRUE(point.GetLowEnd() && point.GetHighEnd());
    const Value b("b");
    const Value c("c");
    EXPECT_TRUE(point.IsInRange(&b));
    EXPECT_FALSE(point.IsInRange(&c));

    ScoringRange range(1.0, 2.0, true, false);
    const ScoringRange copy(range);
    EXPECT_TRUE(copy == range);
    std::unique_ptr<ScoringValueRange> clone(range.Clone());
    EXPECT_TRUE(*clone == range);
    // Changing the original must leave the copy at 2, so the inequality below proves that the copy
    // has bounds of its own.
    range.SetMax(new Value(3.0));
    EXPECT_FALSE(copy == range);
    range.SetMin(nullptr);  // ignored
    EXPECT_EQ(range.GetMin()->GetReal(), 1.0);
    // The setter converts system-missing to minus infinity just as the constructors do.
    range.SetMin(new Value(Value::GetSysmisValue()));
    EXPECT_EQ(range.GetMin()->GetReal(), -kInf);
    // Equality covers the end flags as well: [1, 2] and [1, 2) have the same bounds but differ.
    EXPECT_FALSE(ScoringRange(1.0, 2.0, true, true) == ScoringRange(1.0, 2.0, true, false));
}

TEST(ScoringRange, DisplayText) {
    // The text names the high end before the lower one, the reverse of the constructor's flag
    // order, and 2.0 prints as 2.
    EXPECT_EQ(Dump(ScoringRange(0.5, 2.0, true, false)),
              "  Start Range Display   \nMinValue: 0.5;  MaxValue: 2; High End not included; lower End included\n"
              " End of Range Display\n\n");
}

TEST(ScoringDiscreteSplit, FirstEntryThenMissingValueChild) {
    Fields fields;
    ScoringDiscreteSplit split(fields.colour);
    // "A" and "B" are not categories of colour, yet they are found below: a split compares a value
    // with its own entries and does not consult the dictionary. The category check shows up only
    // when a predicate evaluates a record.
    split.PutSplit(new Value("A"), 0);
    split.PutSplit(new Value("B"), 1);
    split.PutSplit(new Value("A"), 5);  // a repeated value keeps the first entry's child
    // Child 2 receives whatever no entry takes, which includes the present but unlisted "C" as
    // well as null.
    split.SetMissvalMap(2);
    const Value a("A"), b("B"), c("C"), one(1.0);
    EXPECT_EQ(split.GetSplitChildIndex(&a), 0);
    EXPECT_EQ(split.GetSplitChildIndex(&b), 1);
    EXPECT_EQ(split.GetSplitChildIndex(&c), 2);
    EXPECT_EQ(split.GetSplitChildIndex(nullptr), 2);
    EXPECT_EQ(split.GetSplitChildIndex(&one), 2);  // a number never equals a text
    // This lookup leaves out the missing-value child, so -1 means that no entry matched.
    // GetSplitChildIndex gives 2 for the same value and cannot tell the two situations apart.
    EXPECT_EQ(split.GetEntryChildIndex(&c), -1);
    ScoringDiscreteSplit numbers(fields.code);
    numbers.PutSplit(new Value(3.0), 4);
    const Value integerThree(3), textThree("3");
    EXPECT_EQ(numbers.GetSplitChildIndex(&integerThree), 4);  // an integer finds its real
    EXPECT_EQ(numbers.GetSplitChildIndex(&textThree), -1);    // a text never equals a number
    // Setting -1 switches the fallback off, so an unlisted value again has no child. A new split
    // starts this way, as the numbers split shows.
    split.SetMissvalMap(-1);
    EXPECT_EQ(split.GetSplitChildIndex(&c), -1);

    // Two entries share child 1, so the lookup by child has to return both values, in the order
    // they were put in.
    ScoringDiscreteSplit lists(fields.colour);
    for (auto [text, child] : std::vector<std::pair<const char*, int>>{{"A", 0}, {"B", 1}, {"C", 1}}) {
        lists.PutSplit(new Value(text), child);
    }
    std::vector<std::string> texts;
    for (const Value* value : lists.GetSplitValuesForIndex(1)) texts.push_back(value->GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(lists.GetSplitValuesFirst().front()->GetString(), "A");
    EXPECT_EQ(lists.GetSplitValues().size(), 3u);
    // Without entries the result is an empty list, so a caller must check before using front() as
    // done above.
    EXPECT_TRUE(ScoringDiscreteSplit(fields.colour).GetSplitValuesFirst().empty());
}

TEST(ScoringDiscreteSplit, CopiesAndDisplay) {
    Fields fields;
    ScoringDiscreteSplit split(fields.code);
    split.PutSplit(new Value(1.0), 0);
    split.PutSplit(new Value(3.0), 1);
    split.SetMissvalMap(1);
    EXPECT_EQ(Dump(split), "SplitVarName = code; Var type: Categorical\nMissing Value index: 1\n"
                           "Value = 1; Index = 0\nValue = 3; Index = 1\n\n");
    // The line with the start and end index appears in the display only after these are set; the
    // text above has none, the clone's text below does.
    split.SetStartAndEndIndex(0, 2);
    // Presetting -1 makes the checks fail if the call leaves either output unwritten.
    int start = -1, end = -1;
    split.GetStartAndEndIndex(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    // The clone must carry the entries, the missing-value child and the index limits, and
    // comparing the whole text covers them together.
    std::unique_ptr<ScoringSplitVar> clone(split.Clone());
    EXPECT_EQ(Dump(*clone), "SplitVarName = code; Var type: Categorical\nMissing Value index: 1\n"
                            "Split value index starts from  0 to 2\nValue = 1; Index = 0\nValue = 3; Index = 1\n\n");
    EXPECT_EQ(clone->GetSplitName(), "code");
    EXPECT_EQ(clone->GetSplitMLevel(), IAkVariable::NumericCategoricalLevel);
    EXPECT_EQ(clone->GetSplitType(), -1);

    // Fields keeps only const pointers, so the variable is fetched from the list again to change
    // its flag. The split built afterwards reports the type as Ordinal instead of Categorical.
    auto* ordinal = dynamic_cast<AkXML_820::AkCatVar*>(fields.list.GetVariable("colour"));
    ordinal->SetOrdinalFlag(true);
    EXPECT_EQ(Dump(ScoringDiscreteSplit(ordinal)), "SplitVarName = colour; Var type: Ordinal\nMissing Value index: -1\n\n");
}

TEST(ScoringScaleSplit, RangesMissingValuesAndDisplay) {
    Fields fields;
    ScoringScaleSplit split(fields.x);
    // The ranges (-inf, 5] and (5, inf) meet without gap or overlap, so 5 goes to child 0 alone
    // and 5.5 to child 1. Both are open at infinity, which leaves -inf itself to the missing-value
    // child.
    split.PutSplit(new ScoringRange(-kInf, 5.0, false, true), 0);
    split.PutSplit(new ScoringRange(5.0, kInf, false, false), 1);
    split.SetMissvalMap(2);
    struct Case {
        Value value;
        int child;
    };
    for (const Case& c : std::vector<Case>{{Value(5.0), 0},
                                           {Value(5.5), 1},
                                           {Value(-kInf), 2},  // in no open range
                                           {Value(Value::GetSysmisValue()), 2},
                                           {Value(99.0), 2},   // user-missing
                                           {Value(), 2}}) {
        EXPECT_EQ(split.GetSplitChildIndex(&c.value), c.child) << c.value.GetString();
    }
    EXPECT_EQ(split.GetSplitChildIndex(nullptr), 2);
    EXPECT_EQ(split.GetSplitValueRangeForIndex(1)->GetMin()->GetReal(), 5.0);
    // An index that no range was put under yields null, so the result must be checked before it is
    // dereferenced.
    EXPECT_EQ(split.GetSplitValueRangeForIndex(7), nullptr);
    EXPECT_EQ(split.GetSplitValueRangeFirst()->GetMax()->GetReal(), 5.0);
    std::unique_ptr<ScoringSplitVar> clone(split.Clone());
    EXPECT_EQ(Dump(*clone), Dump(split));
    EXPECT_EQ(Dump(split), "SplitVarName = x\nMissing Value index: 2\nIndex = 0\n"
                           "  Start Range Display   \nMinValue: -inf;  MaxValue: 5; High End included; lower End not included\n"
                           " End of Range Display\n\nIndex = 1\n"
                           "  Start Range Display   \nMinValue: 5;  MaxValue: inf; High End not included; lower End not included\n"
                           " End of Range Display\n\n\n");
}

// A child with a fixed answer that counts its evaluations.
class CountingPredicate : public ScoringPredicate {
public:
    // The counter belongs to the caller and must outlive the predicate. Children of one compound
    // get the same counter, so it adds up their evaluations.
    CountingPredicate(int answer, int* count) : fAnswer(answer), fpCount(count) {}
    // A clone counts into the same integer as its original.
    ScoringPredicate* Clone() const override { return new CountingPredicate(fAnswer, fpCount); }
    PredicateResult Evaluate(const ValueRecord&) const override {
        ++*fpCount;
        return static_cast<PredicateResult>(fAnswer);
    }
    int GetPredType() const override { return 99; }
    // Tied to the answer so that this one class can supply both kinds of child to the
    // IsDerivedPredictor checks: T reports true, F and U report false.
    bool IsDerivedPredictor() const override { return fAnswer == T; }
    void SetSplit(const ScoringSplitVar*) override {}
    const ScoringSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream& out) const override { out << "counting\n"; }

private:
    int fAnswer;
    int* fpCount;
};

// The two-operand truth tables of PMML's predicate section, [left][right], in the order
// true, false, unknown.
constexpr int kAndTable[3][3] = {{T, F, U}, {F, F, F}, {U, F, U}};
// True decides whatever the other side is, so unknown or true is true, while unknown or false
// stays unknown.
constexpr int kOrTable[3][3] = {{T, T, T}, {T, F, U}, {T, U, U}};
// Here unknown on either side gives unknown, because no second operand can settle the result.
constexpr int kXorTable[3][3] = {{F, T, U}, {T, F, U}, {U, U, U}};

// A compound of n operands, read left to right as PMML defines it: the two-operand table
// folded over the operands; surrogate is the first operand that is not unknown.
int Expected(ScoringPredicate::CompoundBoolOperator op, const std::vector<int>& operands) {
    if (op == ScoringPredicate::kSurrogate) {
        for (int a : operands) {
            if (a != U) return a;
        }
        return U;
    }
    const auto& table = op == ScoringPredicate::kAnd ? kAndTable : op == ScoringPredicate::kOr ? kOrTable : kXorTable;
    // Needs at least one operand, as front() of an empty vector is undefined. Compounds without
    // children are therefore checked separately with literal results.
    int result = operands.front();
    // For xor the fold amounts to parity: T, T, T goes T xor T = F, then F xor T = T, so three
    // true operands give true.
    for (size_t i = 1; i < operands.size(); ++i) result = table[result][operands[i]];
    return result;
}

TEST(ScoringCompoundPredicate, TruthTablesOfOneToThreeChildren) {
    const ValueRecord record;
    for (auto op : {ScoringPredicate::kOr, ScoringPredicate::kAnd, ScoringPredicate::kXor, ScoringPredicate::kSurrogate}) {
        for (int n = 1; n <= 3; ++n) {
            int combinations = 1;
            // There are 3 to the power n combinations, so each operator is tried on 3 + 9 + 27 =
            // 39 operand lists.
            for (int i = 0; i < n; ++i) combinations *= 3;
            for (int k = 0; k < combinations; ++k) {
                std::vector<int> operands;
                ScoringCompoundPredicate compound(op);
                int evaluations = 0;
                // Reads k as a base-3 number, lowest digit first, one digit per child. With n = 2
                // and k = 5, 5 % 3 = 2 gives U, then 5 / 3 = 1 gives F, so the operands are U, F.
                for (int i = 0, rest = k; i < n; ++i, rest /= 3) {
                    operands.push_back(rest % 3);
                    compound.AddPredicate(new CountingPredicate(rest % 3, &evaluations));
                }
                std::ostringstream what;
                what << "operator " << op << " over";
                for (int a : operands) what << ' ' << "TFU"[a];
                EXPECT_EQ(compound.Evaluate(record), Expected(op, operands)) << what.str();
            }
        }
    }
    // Without children.
    EXPECT_EQ(ScoringCompoundPredicate(ScoringPredicate::kOr).Evaluate(record), F);
    // An empty "and" is true while an empty "or" or "xor" is false: each is the value that would
    // leave a further operand's result unchanged.
    EXPECT_EQ(ScoringCompoundPredicate(ScoringPredicate::kAnd).Evaluate(record), T);
    EXPECT_EQ(ScoringCompoundPredicate(ScoringPredicate::kXor).Evaluate(record), F);
    // A compound with no operator chosen, or with a value outside the enumeration as below,
    // answers unknown.
    EXPECT_EQ(ScoringCompoundPredicate().Evaluate(record), U);
    EXPECT_EQ(ScoringCompoundPredicate(static_cast<ScoringPredicate::CompoundBoolOperator>(7)).Evaluate(record), U);
}

TEST(ScoringCompoundPredicate, EvaluationStopsOnceDecided) {
    const ValueRecord record;
    struct Case {
        ScoringPredicate::CompoundBoolOperator op;
        std::vector<int> operands;
        int evaluated;
    };
    // The counts show what settles each operator. "And" stops at the first false but must read
    // past unknown, since a later false still decides: U, T, F takes all three. "Or" stops at
    // true, "xor" at unknown, which nothing later can undo, and surrogate at the first known
    // answer.
    const std::vector<Case> cases = {
        {ScoringPredicate::kAnd, {F, U, T}, 1},
        {ScoringPredicate::kAnd, {U, T, F}, 3},
        {ScoringPredicate::kOr, {U, T, F}, 2},
        {ScoringPredicate::kXor, {T, U, T}, 2},
        {ScoringPredicate::kSurrogate, {U, F, T}, 2},
    };
    for (const Case& c : cases) {
        int evaluations = 0;
        ScoringCompoundPredicate compound(c.op);
        for (int a : c.operands) compound.AddPredicate(new CountingPredicate(a, &evaluations));
        compound.Evaluate(record);
        EXPECT_EQ(evaluations, c.evaluated) << "operator " << c.op;
    }
}

TEST(ScoringCompoundPredicate, ChildrenCopiesAndRemoval) {
    int evaluations = 0;
    ScoringCompoundPredicate compound(ScoringPredicate::kAnd);
    // The pointer is kept because RemovePredicate identifies a child by its address.
    auto* first = new CountingPredicate(F, &evaluations);
    compound.AddPredicate(first);
    compound.AddPredicate(new ScoringTruePredicate());
    // Neither the child answering F nor the constant true predicate is a derived predictor, so the
    // compound is not one. A single child that is, added next, is enough to change that.
    EXPECT_TRUE(compound.IsDerivedPredictor() == false);
    compound.AddPredicate(new CountingPredicate(T, &evaluations));
    EXPECT_TRUE(compound.IsDerivedPredictor());
    std::unique_ptr<ScoringPredicate> clone(compound.Clone());
    auto* copied = dynamic_cast<ScoringCompoundPredicate*>(clone.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetCount(), 3);
    EXPECT_EQ(copied->GetBoolOperator(), ScoringPredicate::kAnd);
    // The children are cloned too, so the copy does not depend on the child removed and deleted
    // below.
    EXPECT_NE(copied->GetPredicates().front(), first);
    // Removal hands the child back to the caller without destroying it, which is why the test
    // deletes it afterwards. A second removal finds nothing and returns false.
    EXPECT_TRUE(compound.RemovePredicate(first));
    EXPECT_FALSE(compound.RemovePredicate(first));
    delete first;
    EXPECT_EQ(compound.GetCount(), 2);
    EXPECT_EQ(compound.GetSplit(), nullptr);
    EXPECT_EQ(Dump(compound), "Compound Predicate: \n");
    EXPECT_EQ(Dump(ScoringTruePredicate()), "Constant TRUE\n");
    EXPECT_EQ(Dump(ScoringFalsePredicate()), "Constant FALSE\n");
    EXPECT_EQ(ScoringFalsePredicate().Evaluate(ValueRecord()), F);
}

// How a record's value reaches a simple and a set predicate: missing values (null,
// system-missing, user-missing, not a category of a categorical field) are true through a
// missing-value child for a simple predicate and unknown otherwise; a present value holds when
// one of the split's entries takes it.
TEST(ScoringSimplePredicate, ValuesOfTheRecord) {
    Fields fields;
    struct Case {
        const char* what;
        // A factory rather than a split, because each predicate takes over the split it is given;
        // the simple and the set predicate of one case need separate objects.
        std::function<ScoringSplitVar*()> split;
        std::string field;
        Value value;
        int simple, set;
    };
    auto red = [&](int missvalMap) {
        // missvalMap is captured by value because the returned function runs after the outer call
        // has ended; fields lives for the whole test and can be held by reference.
        return [&fields, missvalMap]() -> ScoringSplitVar* {
            auto* split = new ScoringDiscreteSplit(fields.colour);
            split->PutSplit(new Value("red"), 0);
            split->SetMissvalMap(missvalMap);
            return split;
        };
    };
    auto atMost5 = [&](int missvalMap) {
        return [&fields, missvalMap]() -> ScoringSplitVar* {
            auto* split = new ScoringScaleSplit(fields.x);
            split->PutSplit(new ScoringRange(-kInf, 5.0, false, true), 0);
            split->SetMissvalMap(missvalMap);
            return split;
        };
    };
    // The missing-value child 0 is also the child of the only entry, yet green and 6 stay false
    // with it: only values that count as missing may use it. Purple does count, so with child 0
    // the simple predicate is true while the set predicate remains unknown.
    const std::vector<Case> cases = {
        {"red is red", red(-1), "colour", Value("red"), T, T},
        {"green is not red", red(-1), "colour", Value("green"), F, F},
        {"not a category", red(-1), "colour", Value("purple"), U, U},
        {"not a category, missing to a child", red(0), "colour", Value("purple"), T, U},
        {"green with a missing-value child", red(0), "colour", Value("green"), F, F},
        {"absent field", red(-1), "colour", Value(), U, U},
        {"absent field, missing to a child", red(0), "colour", Value(), T, U},
        {"3 <= 5", atMost5(-1), "x", Value(3.0), T, T},
        {"an integer 3 <= 5", atMost5(-1), "x", Value(3), T, T},
        {"6 > 5", atMost5(-1), "x", Value(6.0), F, F},
        {"user-missing", atMost5(-1), "x", Value(99.0), U, U},
        {"user-missing to a child", atMost5(0), "x", Value(99.0), T, U},
        {"system-missing", atMost5(-1), "x", Value(Value::GetSysmisValue()), U, U},
        {"6 with a missing-value child", atMost5(0), "x", Value(6.0), F, F},
    };
    for (const Case& c : cases) {
        const ValueRecord record = RecordOf(c.field, c.value);
        const ScoringSimplePredicate simple(c.split());
        const ScoringSetPredicate set(c.split());
        EXPECT_EQ(simple.Evaluate(record), c.simple) << c.what;
        EXPECT_EQ(set.Evaluate(record), c.set) << c.what;
    }
    // With no split to consult, both predicates answer unknown.
    EXPECT_EQ(ScoringSimplePredicate().Evaluate(ValueRecord()), U);
    EXPECT_EQ(ScoringSetPredicate().Evaluate(ValueRecord()), U);
}

TEST(ScoringSimplePredicate, CopiesOwnTheirSplit) {
    Fields fields;
    auto* split = new ScoringDiscreteSplit(fields.colour);
    split->PutSplit(new Value("red"), 0);
    // The predicate takes ownership of the split, so the test never deletes it and the raw pointer
    // serves only for the comparison below.
    const ScoringSimplePredicate simple(split);
    std::unique_ptr<ScoringPredicate> clone(simple.Clone());
    // Both predicates release their split, so the clone must hold a copy, and that copy must still
    // evaluate like the original.
    EXPECT_NE(clone->GetSplit(), split);
    EXPECT_EQ(clone->Evaluate(RecordOf("colour", Value("red"))), T);
    EXPECT_EQ(Dump(simple), "Simple Predicate: \n");
    EXPECT_EQ(Dump(ScoringSetPredicate()), "Set Predicate: \n");
    EXPECT_EQ(simple.GetPredType(), ScoringPredicate::kSimplePredicate);
    EXPECT_FALSE(simple.IsDerivedPredictor());
}

}  // namespace scoring_predicate_test

// Compound predicates over members that answer fixed values: or, and, xor and surrogate over
// every pair and triple of answers 0 to 3, on both evaluation inputs, and the surrogate chain
// from a given member, against a reference written from the rules below (not from the code).
#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace compound_predicate_test {

using namespace AkVelmoraScore_820;

using Result = ScorePredicate::PredicateResult;
constexpr int kTrue = 0, kFalse = 1, kUnknown = 2, kSurrogateTrue = 3;

// A member that answers a fixed value and counts how often it was asked.
class FixedPredicate : public ScorePredicate {
public:
    FixedPredicate(int answer, int* asked) : fAnswer(answer), fpAsked(asked) {}
    ScorePredicate* Clone() const override { return new FixedPredicate(*this); }
    Result Evaluate(const ScoreCaseRecord*, const ScoreCaseRecord*) const override { return Ask(); }
    Result Evaluate(const std::vector<double>&) const override { return Ask(); }
    int GetPredType() const override { return 99; }
    bool IsDerivedPredictor() const override { return fAnswer == kTrue; }
    void SetSplit(const ScoreSplitVar*) override {}
    ScoreSplitVar* GetSplit() const override { return nullptr; }
    void Display(std::ostream&) const override {}

private:
    Result Ask() const {
        if (fpAsked != nullptr) ++*fpAsked;
        return static_cast<Result>(fAnswer);
    }
    int fAnswer;
    int* fpAsked;
};

// The rules, read as a whole rather than as a walk. A member's 3 (true through a surrogate)
// counts as true for or, and and xor.
//   or:  true when any member is true; else unknown when any is unknown; else false.
//   and: false when any member is false; else unknown when any is unknown; else true.
//   xor: unknown when any member is unknown; else true when the number of true is odd.
//   surrogate: the first member that is not unknown decides; the first member passes its
//        answer on, a later one gives 3 for true and its own answer otherwise; all unknown
//        (or none) is unknown.
int Reference(int op, const std::vector<int>& answers) {
    auto isTrue = [](int a) { return a == kTrue || a == kSurrogateTrue; };
    int trues = 0, falses = 0, unknowns = 0;
    for (int a : answers) {
        trues += isTrue(a);
        falses += a == kFalse;
        unknowns += a == kUnknown;
    }
    switch (op) {
    case 0: return trues > 0 ? kTrue : unknowns > 0 ? kUnknown : kFalse;
    case 1: return falses > 0 ? kFalse : unknowns > 0 ? kUnknown : kTrue;
    case 2: return unknowns > 0 ? kUnknown : trues % 2 == 1 ? kTrue : kFalse;
    case 3:
        for (size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] == kUnknown) continue;
            if (i == 0) return answers[i];
            return answers[i] == kTrue ? kSurrogateTrue : answers[i];
        }
        return kUnknown;
    default: return kUnknown;
    }
}

// Every sequence of answers 0 to 3 of the given length.
std::vector<std::vector<int>> AllAnswers(int length) {
    std::vector<std::vector<int>> all{{}};
    for (int k = 0; k < length; ++k) {
        std::vector<std::vector<int>> longer;
        for (const auto& prefix : all) {
            for (int a = 0; a < 4; ++a) {
                longer.push_back(prefix);
                longer.back().push_back(a);
            }
        }
        all = longer;
    }
    return all;
}

std::unique_ptr<CompoundPredicate> Compound(int op, const std::vector<int>& answers, std::vector<int>* asked = nullptr) {
    auto compound = std::make_unique<CompoundPredicate>(static_cast<ScorePredicate::CompoundBoolOperator>(op));
    if (asked != nullptr) asked->assign(answers.size(), 0);
    for (size_t i = 0; i < answers.size(); ++i) {
        compound->AddPredicate(new FixedPredicate(answers[i], asked != nullptr ? &(*asked)[i] : nullptr));
    }
    return compound;
}

std::string Text(const std::vector<int>& answers) {
    std::ostringstream out;
    for (int a : answers) out << a << ' ';
    return out.str();
}

TEST(CompoundPredicate, TruthTablesOfPairsAndTriples) {
    const std::vector<double> encoded;
    for (int length : {0, 1, 2, 3}) {
        for (const auto& answers : AllAnswers(length)) {
            for (int op = 0; op < 4; ++op) {
                const auto compound = Compound(op, answers);
                const int expected = Reference(op, answers);
                EXPECT_EQ(compound->Evaluate(nullptr, nullptr), expected) << "op " << op << " over " << Text(answers);
                EXPECT_EQ(compound->Evaluate(encoded), expected) << "op " << op << " over " << Text(answers);
            }
        }
    }
}

TEST(CompoundPredicate, WorkedCases) {
    // The mend: an or-node that holds through a surrogate holds.
    struct Case {
        int op;
        std::vector<int> answers;
        int expected;
    };
    const Case cases[] = {
        {0, {}, kFalse},           {1, {}, kTrue},
        {2, {}, kFalse},           {3, {}, kUnknown},
        {0, {1, 2, 1}, kUnknown},  {0, {2, 0}, kTrue},
        {1, {0, 2}, kUnknown},     {1, {2, 1}, kFalse},
        {2, {0, 0, 1}, kFalse},    {2, {0, 1, 1}, kTrue},
        {2, {0, 2, 0}, kUnknown},  {3, {2, 1, 0}, kFalse},
        {3, {2, 2, 0}, 3},         {3, {0, 1, 2}, kTrue},
        {0, {1, 3}, kTrue},        {2, {3, 1}, kTrue},
        {2, {3, 0}, kFalse},       {1, {3, 3}, kTrue},
        {3, {3, 1}, 3},            {3, {2, 3}, 3},
        {4, {0, 0}, kUnknown},     {-1, {0}, kUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compound(c.op, c.answers)->Evaluate(std::vector<double>()), c.expected)
            << "op " << c.op << " over " << Text(c.answers);
    }
}

TEST(CompoundPredicate, WalksStopWhereTheAnswerIsDecided) {
    struct Case {
        int op;
        std::vector<int> answers;
        std::vector<int> asked;
    };
    const Case cases[] = {
        {0, {1, 0, 0}, {1, 1, 0}}, {0, {3, 1, 1}, {1, 0, 0}}, {1, {0, 1, 0}, {1, 1, 0}},
        {2, {0, 2, 0}, {1, 1, 0}}, {3, {0, 2, 2}, {1, 0, 0}}, {3, {2, 1, 0}, {1, 1, 0}},
        {3, {2, 2, 2}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> asked;
        const auto compound = Compound(c.op, c.answers, &asked);
        compound->Evaluate(nullptr, nullptr);
        EXPECT_EQ(asked, c.asked) << "op " << c.op << " over " << Text(c.answers);
    }
}

TEST(CompoundPredicate, EvaluateSurrogateFromEveryMember) {
    // From member `first`: its own answer unless unknown; then the first later answer that is
    // not unknown, 3 for true; unknown when none is.
    auto reference = [](const std::vector<int>& answers, int first) {
        if (first < 0 || first >= static_cast<int>(answers.size())) return kFalse;
        if (answers[static_cast<size_t>(first)] != kUnknown) return answers[static_cast<size_t>(first)];
        const std::vector<int> rest(answers.begin() + first + 1, answers.end());
        for (int a : rest) {
            if (a != kUnknown) return a == kTrue ? kSurrogateTrue : a;
        }
        return kUnknown;
    };
    const std::vector<double> encoded;
    for (int length : {0, 1, 2, 3}) {
        for (const auto& answers : AllAnswers(length)) {
            const auto surrogate = Compound(3, answers);
            for (int first = -1; first <= length; ++first) {
                EXPECT_EQ(surrogate->EvaluateSurrogate(encoded, first), reference(answers, first))
                    << "from " << first << " over " << Text(answers);
            }
            for (int op : {0, 1, 2}) {
                const auto other = Compound(op, answers);
                for (int first = 0; first < length; ++first) EXPECT_EQ(other->EvaluateSurrogate(encoded, first), kFalse);
            }
        }
    }
    // Member 1 true answers true, not 3: the chain starts there.
    EXPECT_EQ(Compound(3, {2, 0})->EvaluateSurrogate(encoded, 1), kTrue);
}

TEST(CompoundPredicate, MembersCopiesAndKinds) {
    int asked = 0;
    auto* kept = new FixedPredicate(kUnknown, &asked);
    CompoundPredicate compound(ScorePredicate::kOr);
    compound.AddPredicate(new FixedPredicate(kFalse, nullptr));
    compound.AddPredicate(kept);
    compound.AddPredicate(nullptr);
    EXPECT_EQ(compound.GetCount(), 2);
    EXPECT_EQ(compound.GetPredType(), 0);
    EXPECT_FALSE(compound.IsDerivedPredictor());
    EXPECT_EQ(compound.Evaluate(nullptr, nullptr), kUnknown);

    FixedPredicate stranger(kTrue, nullptr);
    EXPECT_FALSE(compound.RemovePredicate(&stranger));
    EXPECT_EQ(compound.GetCount(), 2);
    EXPECT_TRUE(compound.RemovePredicate(kept));
    EXPECT_EQ(compound.GetCount(), 1);
    EXPECT_EQ(compound.Evaluate(nullptr, nullptr), kFalse);
    delete kept;  // the caller owns it again

    compound.AddPredicate(new FixedPredicate(kTrue, nullptr));
    EXPECT_TRUE(compound.IsDerivedPredictor());  // the stub reports derived when it answers true
    compound.SetBoolOperator(ScorePredicate::kAnd);
    EXPECT_EQ(compound.GetBoolOperator(), ScorePredicate::kAnd);

    std::unique_ptr<ScorePredicate> copy(compound.Clone());
    ASSERT_EQ(copy->GetPredType(), 0);
    const auto* compoundCopy = static_cast<const CompoundPredicate*>(copy.get());
    EXPECT_EQ(compoundCopy->GetCount(), 2);
    EXPECT_NE(compoundCopy->GetPredicates()[0], compound.GetPredicates()[0]);
    EXPECT_EQ(compoundCopy->GetBoolOperator(), ScorePredicate::kAnd);
    // The copy's members are its own: changing the source leaves the copy's answer.
    compound.SetBoolOperator(ScorePredicate::kOr);
    delete compound.GetPredicates()[0];
    compound.GetPredicates()[0] = new FixedPredicate(kTrue, nullptr);
    EXPECT_EQ(compound.Evaluate(nullptr, nullptr), kTrue);
    EXPECT_EQ(copy->Evaluate(nullptr, nullptr), kFalse);
    EXPECT_EQ(CompoundPredicate().GetBoolOperator(), ScorePredicate::kSurrogate);
    EXPECT_EQ(copy->GetSplit(), nullptr);

    std::ostringstream out;
    compound.Display(out);
    EXPECT_EQ(out.str(), "Compound Predicate: \n");
}

TEST(ConstantPredicates, AnswerTheirConstant) {
    const std::vector<double> encoded{1.0};
    TruePredicate yes;
    FalsePredicate no;
    EXPECT_EQ(yes.Evaluate(nullptr, nullptr), kTrue);
    EXPECT_EQ(yes.Evaluate(encoded), kTrue);
    EXPECT_EQ(no.Evaluate(nullptr, nullptr), kFalse);
    EXPECT_EQ(no.Evaluate(encoded), kFalse);
    EXPECT_EQ(yes.GetPredType(), 3);
    EXPECT_EQ(no.GetPredType(), 4);
    EXPECT_FALSE(yes.IsDerivedPredictor());
    EXPECT_EQ(no.GetSplit(), nullptr);
    std::unique_ptr<ScorePredicate> yesCopy(yes.Clone()), noCopy(no.Clone());
    EXPECT_EQ(yesCopy->Evaluate(encoded), kTrue);
    EXPECT_EQ(noCopy->Evaluate(encoded), kFalse);
    std::ostringstream out;
    yes.Display(out);
    no.Display(out);
    EXPECT_EQ(out.str(), "Constant TRUE\nConstant FALSE\n");
}

}  // namespace compound_predicate_test

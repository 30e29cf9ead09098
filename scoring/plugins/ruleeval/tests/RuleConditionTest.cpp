// Compiled rule conditions: truth tables over present, missing, declared missing and
// non-category values under every operator and boolean operator (three-valued: a comparison on
// a missing value is unknown, and a rule fires only when its predicate is true), constant
// members, and how predicates compile (predictor order, index entries, failures).
#include "RuleFixture.h"

#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

namespace rule_condition_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

// Compiles small PMML fragments into rules of a hand-built model and checks which rules fire for a
// record, or how the compiled rules look. In the truth table a predicate enters the model twice,
// as written and negated, so one scoring call separates T, F and U. The compilation tests skip
// scoring and read the rule set, predictor list and return values. MakeModel takes the dictionary
// out of the RuleDocument, and later Predicate calls still read it through a plain pointer, so the
// model must stay alive while rules are added.
enum Truth { T, F, U };

// Inputs: an empty x or y is the system-missing number, an empty c no value at all; 99 and zz
// are declared missing; q is a text that is no category.
struct TruthCase {
    const char* name;
    std::string predicate;
    // Goes to std::stod unless empty, so it must begin with a number; "99" enters the record as an
    // ordinary 99, which the dictionary declares missing.
    const char* x;
    const char* y;
    const char* c;
    Truth expected;
};

// Both constants stand above the table because its rows copy them while the file's globals are
// built, which happens in order of definition; below the table they would be read before they
// exist.
const std::string kTrue = "<True/>";
const std::string kFalse = "<False/>";

// Some rows would come out differently if steps changed order. With x = 99, x <= 100 is true as
// arithmetic, so U shows that the declared missing value is tested before the comparison. In
// "surrogate keeps member order" c = b makes the first member false while the nested and is true
// (2 > 1 twice), so F shows that the first known member decides. In the xor rows x = 1.5 gives one
// true and one false, hence T, while x = 3 gives two trues, hence F.
const TruthCase kTruthCases[] = {
    // Comparisons: unknown on a missing value, system-missing or declared.
    {"gt present", Simple("x", "greaterThan", "1"), "2", "0", "a", T},
    {"gt present false", Simple("x", "greaterThan", "1"), "0", "0", "a", F},
    {"gt missing", Simple("x", "greaterThan", "1"), "", "0", "a", U},
    {"gt declared missing", Simple("x", "greaterThan", "1"), "99", "0", "a", U},
    {"notEqual missing is unknown", Simple("x", "notEqual", "3"), "", "0", "a", U},
    {"notEqual present", Simple("x", "notEqual", "3"), "2", "0", "a", T},
    {"lessThan missing", Simple("x", "lessThan", "3"), "", "0", "a", U},
    {"lessOrEqual declared missing", Simple("x", "lessOrEqual", "100"), "99", "0", "a", U},
    {"greaterOrEqual boundary", Simple("x", "greaterOrEqual", "2"), "2", "0", "a", T},
    {"equal number", Simple("x", "equal", "2"), "2", "0", "a", T},
    {"isMissing missing", Missing("x", "isMissing"), "", "0", "a", T},
    {"isMissing declared", Missing("x", "isMissing"), "99", "0", "a", T},
    {"isMissing present", Missing("x", "isMissing"), "2", "0", "a", F},
    {"isNotMissing missing", Missing("x", "isNotMissing"), "", "0", "a", F},
    {"isNotMissing present", Missing("x", "isNotMissing"), "2", "0", "a", T},
    // Categories: absent and declared missing are unknown, a non-category text is known.
    {"equal category", Simple("c", "equal", "a"), "0", "0", "a", T},
    {"equal other category", Simple("c", "equal", "a"), "0", "0", "b", F},
    {"equal absent", Simple("c", "equal", "a"), "0", "0", "", U},
    {"equal declared missing", Simple("c", "equal", "a"), "0", "0", "zz", U},
    {"equal non-category", Simple("c", "equal", "a"), "0", "0", "q", F},
    {"notEqual absent is unknown", Simple("c", "notEqual", "a"), "0", "0", "", U},
    {"notEqual non-category", Simple("c", "notEqual", "a"), "0", "0", "q", T},
    {"notEqual same", Simple("c", "notEqual", "a"), "0", "0", "a", F},
    {"isIn member", Set("c", "isIn", "a b"), "0", "0", "b", T},
    {"isIn non-category", Set("c", "isIn", "a b"), "0", "0", "q", F},
    {"isIn absent", Set("c", "isIn", "a b"), "0", "0", "", U},
    {"isIn declared missing", Set("c", "isIn", "a b"), "0", "0", "zz", U},
    {"isNotIn absent is unknown", Set("c", "isNotIn", "a"), "0", "0", "", U},
    {"isNotIn non-category", Set("c", "isNotIn", "a"), "0", "0", "q", T},
    {"isNotIn member", Set("c", "isNotIn", "a"), "0", "0", "a", F},
    {"category isMissing absent", Missing("c", "isMissing"), "0", "0", "", T},
    {"category isMissing declared", Missing("c", "isMissing"), "0", "0", "zz", T},
    {"category isMissing non-category", Missing("c", "isMissing"), "0", "0", "q", F},
    {"category isNotMissing non-category", Missing("c", "isNotMissing"), "0", "0", "q", T},
    // and, or, xor: three-valued.
    {"and true", Compound("and", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "2", "0", "a", T},
    {"and false beats unknown", Compound("and", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "b", F},
    {"and unknown", Compound("and", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "a", U},
    {"and both missing", Compound("and", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "", U},
    {"or false", Compound("or", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "0", "0", "b", F},
    {"or unknown", Compound("or", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "b", U},
    {"or true beats unknown", Compound("or", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "a", T},
    {"xor one true", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "2", "0", "b", T},
    {"xor both true", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "2", "0", "a", F},
    {"xor unknown", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "2", "0", "", U},
    {"xor 1.5", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("x", "greaterThan", "2")}), "1.5", "0", "a", T},
    {"xor 3", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("x", "greaterThan", "2")}), "3", "0", "a", F},
    {"xor 0", Compound("xor", {Simple("x", "greaterThan", "1"), Simple("x", "greaterThan", "2")}), "0", "0", "a", F},
    // Surrogate: the first member that is known.
    {"surrogate first known", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), "2", "0", "a", T},
    {"surrogate first false", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), "0", "2", "a", F},
    {"surrogate second", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), "", "2", "a", T},
    {"surrogate second declared", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), "99", "0", "a", F},
    {"surrogate none known", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), "", "99", "a", U},
    {"surrogate to a category", Compound("surrogate", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), "", "0", "a", T},
    // Members in document order: the category is asked before the nested compound.
    {"surrogate keeps member order",
     Compound("surrogate", {Simple("c", "equal", "a"), Compound("and", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")})}),
     "2", "2", "b", F},
    {"surrogate falls to a nested compound",
     Compound("surrogate", {Simple("c", "equal", "a"), Compound("and", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")})}),
     "2", "2", "zz", T},
    // Constant members.
    {"or with True", Compound("or", {Simple("x", "greaterThan", "5"), kTrue}), "", "0", "a", T},
    {"and with False", Compound("and", {Simple("x", "greaterThan", "5"), kFalse}), "9", "0", "a", F},
    {"xor with True negates", Compound("xor", {Simple("x", "greaterThan", "1"), kTrue}), "0", "0", "a", T},
    {"xor with True negates true", Compound("xor", {Simple("x", "greaterThan", "1"), kTrue}), "2", "0", "a", F},
    {"xor with True unknown", Compound("xor", {Simple("x", "greaterThan", "1"), kTrue}), "", "0", "a", U},
    {"xor with False", Compound("xor", {Simple("x", "greaterThan", "1"), kFalse}), "2", "0", "a", T},
    {"True", kTrue, "", "", "", T},
    {"False", kFalse, "2", "2", "a", F},
    // Nesting.
    {"and of or and isMissing",
     Compound("and", {Compound("or", {Simple("x", "greaterThan", "1"), Simple("c", "equal", "a")}), Missing("y", "isMissing")}),
     "", "", "a", T},
    {"or of unknown and false nested",
     Compound("or", {Compound("and", {Simple("x", "greaterThan", "1"), Simple("y", "greaterThan", "1")}), Simple("c", "equal", "a")}),
     "2", "", "b", U},
};

class TruthTableTest : public testing::TestWithParam<TruthCase> {};

// Rule "p" holds the predicate, rule "n" xor(predicate, True), which is true exactly when the
// predicate is false: together they tell true, false and unknown apart.
TEST_P(TruthTableTest, FiresOnlyWhenTrue) {
    const TruthCase& c = GetParam();
    RuleDocument document(kMissingValuesDictionary, {c.predicate, Compound("xor", {c.predicate, kTrue})});
    auto model = MakeModel(document, "T");
    model->SetAllRuleSelectionMethods({RuleSetModel::kWeightedSum}, 0);
    // Adding has to stop the test when it fails: a rule that did not compile never fires, and the
    // empty list of fired ids would then look like U, so the rows that expect unknown would pass
    // without testing anything.
    ASSERT_TRUE(AddRule(*model, 0, "p", "yes", 1.0, 1.0, document.Predicate(0)));
    ASSERT_TRUE(AddRule(*model, 0, "n", "no", 1.0, 1.0, document.Predicate(1)));
    CaseRecord record;
    // The flag decides how an empty text is stored: x and y keep an entry holding the missing
    // number, while c has its entry removed from the record. A comparison has to answer unknown
    // for both forms.
    Fill(record, {{"x", c.x, true}, {"y", c.y, true}, {"c", c.c, false}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    const std::vector<std::string> expected = c.expected == T ? std::vector<std::string>{"p"}
                                              : c.expected == F ? std::vector<std::string>{"n"}
                                                                : std::vector<std::string>{};
    // EXPECT rather than ASSERT, since a fatal failure would return here and skip the delete of
    // the result, which the test owns.
    EXPECT_EQ(FiredIDs(result), expected) << c.name;
    delete result;
}

// gtest allows letters, digits and underscores in a parameter name, so the index stands in for
// texts such as "xor 1.5". To find a failing case, count the rows from 0 or read the name printed
// with the failure.
INSTANTIATE_TEST_SUITE_P(Conditions, TruthTableTest, testing::ValuesIn(kTruthCases),
                         [](const testing::TestParamInfo<TruthCase>& info) { return "case" + std::to_string(info.index); });

// Order of first use, traced: r1 brings c as 0; r2 brings y as 1, meets c again, then brings x as
// 2 in the nested or, where y is known already. The introduced indexes are therefore 0, 1, 2, and
// the dictionary's own order (x, y, c) plays no part.
TEST(RuleCompilation, PredictorsInOrderOfFirstUseWithOneIndexPerCondition) {
    RuleDocument document(kMissingValuesDictionary, {Simple("c", "equal", "a"),
                                        Compound("xor", {Simple("y", "greaterThan", "1"), kTrue, Simple("c", "equal", "b"),
                                                         Compound("or", {Simple("x", "lessThan", "0"), Simple("y", "lessThan", "0")})})});
    auto model = MakeModel(document, "T");
    ASSERT_TRUE(AddRule(*model, 0, "r1", "yes", 0.5, 1.0, document.Predicate(0)));
    ASSERT_TRUE(AddRule(*model, 0, "r2", "no", 0.25, 2.0, document.Predicate(1)));
    const auto& predictors = model->GetPredictorFields();
    ASSERT_EQ(predictors.size(), 3u);
    EXPECT_EQ(predictors[0]->GetName(), "c");
    EXPECT_EQ(predictors[1]->GetName(), "y");
    EXPECT_EQ(predictors[2]->GetName(), "x");
    for (const char* name : {"c", "y", "x"}) EXPECT_EQ(model->GetVarRole(name), ScoreModel::kRolePredictor) << name;
    EXPECT_EQ(model->GetVarRole("T"), ScoreModel::kRoleTarget);
    const RuleSetModel::ST_RuleSet* set = model->GetRuleSet(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->introducedPredictors, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(set->rules.size(), 2u);
    const RuleSetModel::ST_Rule& simple = set->rules[0];
    EXPECT_EQ(simple.id, "r1");
    EXPECT_EQ(simple.categoryIndex, 0);
    // A lone simple predicate is stored as an and with one member, which has the same truth value,
    // unknown included.
    EXPECT_EQ(simple.boolOperator, ScorePredicate::kAnd);
    EXPECT_EQ(simple.predictorIndexes, std::vector<int32_t>{0});
    ASSERT_EQ(simple.conditions.size(), 1u);
    EXPECT_TRUE(simple.conditions[0].isSimple);
    EXPECT_EQ(simple.conditions[0].value, 0.0); // the code of "a"
    const RuleSetModel::ST_Rule& compound = set->rules[1];
    EXPECT_EQ(compound.categoryIndex, 1);
    EXPECT_EQ(compound.confidence, 0.25);
    EXPECT_EQ(compound.weight, 2.0);
    ASSERT_EQ(compound.compounds.size(), 1u);
    const RuleSetModel::ST_COMP_Condition& xorCondition = compound.compounds[0];
    EXPECT_EQ(xorCondition.boolOperator, ScorePredicate::kXor);
    ASSERT_EQ(xorCondition.conditions.size(), 3u);
    // Inside an xor True has to stay a member, because it flips the result: with y = 2, c = a and
    // a false or, the xor is false, and without True it would be true.
    EXPECT_TRUE(xorCondition.conditions[1].isTrue);
    // Indexes run parallel to the conditions, so True takes up position 1 as well and c = b keeps
    // position 2. Without that filler the index of c would belong to the wrong condition.
    EXPECT_EQ(xorCondition.predictorIndexes.size(), 3u);
    EXPECT_EQ(xorCondition.predictorIndexes[0], 1);
    EXPECT_EQ(xorCondition.predictorIndexes[2], 0);
    ASSERT_EQ(xorCondition.nested.size(), 1u);
    // Follows the order of the members, x (2) before y (1), and is not sorted.
    EXPECT_EQ(xorCondition.nested[0].predictorIndexes, (std::vector<int32_t>{2, 1}));
}

TEST(RuleCompilation, ConstantsUnderOrAndAndBecomeConstantKinds) {
    // Works without a dictionary or SetUp here, as the outcome hangs on the operator of the
    // condition passed in. True decides an or whatever its other members are, even unknown ones,
    // so the condition as a whole becomes constant; False decides nothing there and the call
    // answers false. For the and below the roles are swapped.
    RuleSetModel model;
    RuleSetModel::ST_COMP_Condition orCondition;
    orCondition.boolOperator = ScorePredicate::kOr;
    EXPECT_TRUE(model.FillTruePredToComp(orCondition));
    EXPECT_EQ(orCondition.constantKind, RuleSetModel::kAlwaysTrue);
    EXPECT_FALSE(model.FillFalsePredToComp(orCondition));
    RuleSetModel::ST_COMP_Condition andCondition;
    andCondition.boolOperator = ScorePredicate::kAnd;
    EXPECT_TRUE(model.FillFalsePredToComp(andCondition));
    EXPECT_EQ(andCondition.constantKind, RuleSetModel::kAlwaysFalse);
    EXPECT_FALSE(model.FillTruePredToComp(andCondition));
    // A surrogate takes neither constant, and a refused call must leave the condition without a
    // half-added member.
    RuleSetModel::ST_COMP_Condition surrogate;
    surrogate.boolOperator = ScorePredicate::kSurrogate;
    EXPECT_FALSE(model.FillTruePredToComp(surrogate));
    EXPECT_FALSE(model.FillFalsePredToComp(surrogate));
    EXPECT_TRUE(surrogate.conditions.empty());
}

TEST(RuleCompilation, FailedCompilationAppendsNothing) {
    RuleDocument document(kMissingValuesDictionary, {Compound("surrogate", {Simple("x", "greaterThan", "1"), kTrue}),
                                        Compound("surrogate", {Simple("x", "greaterThan", "1"), kFalse}),
                                        Simple("x", "greaterThan", "1")});
    auto model = MakeModel(document, "T");
    EXPECT_FALSE(AddRule(*model, 0, "s1", "yes", 0.5, 1.0, document.Predicate(0)));
    EXPECT_FALSE(AddRule(*model, 0, "s2", "yes", 0.5, 1.0, document.Predicate(1)));
    EXPECT_FALSE(AddRule(*model, 0, "bad score", "maybe", 0.5, 1.0, document.Predicate(2)));
    // Every refused predicate was deleted (LeakSanitizer checks), also for bad arguments.
    SimpleRule rule("r");
    // A valid score, so that the calls below fail on the argument under test. The rule may live on
    // the stack because AddSimpleRule, which would hand it to the model, is not called for it.
    rule.SetScoreValue("yes");
    // MakeModel created one rule set, so 0 is the sole valid index, and -1 and 1 lie just outside
    // it on either side.
    EXPECT_FALSE(model->AddPredicateToRule(-1, &rule, new TruePredicate()));
    EXPECT_FALSE(model->AddPredicateToRule(1, &rule, new TruePredicate()));
    EXPECT_FALSE(model->AddPredicateToRule(0, nullptr, new FalsePredicate()));
    EXPECT_FALSE(model->AddPredicateToRule(0, &rule, nullptr));
    EXPECT_FALSE(model->AddPredicateToRule(0, &rule, new SimplePredicate())); // no field
    EXPECT_TRUE(model->GetRuleSet(0)->rules.empty());
    // The same rule object compiles once the arguments are right, so the refusals left the model
    // usable. A bare True makes the whole rule constant.
    EXPECT_TRUE(model->AddPredicateToRule(0, &rule, new TruePredicate()));
    ASSERT_EQ(model->GetRuleSet(0)->rules.size(), 1u);
    EXPECT_EQ(model->GetRuleSet(0)->rules[0].constantKind, RuleSetModel::kAlwaysTrue);
}

// Newness depends on the rules compiled so far: x is new until a rule that uses it has been added,
// and adding x leaves y new.
TEST(RuleCompilation, IsNewPredVar) {
    RuleDocument document(kMissingValuesDictionary, {Simple("x", "greaterThan", "1")});
    auto model = MakeModel(document, "T");
    const ScoreDictVar* x = model->GetDictionary()->GetVar("x");
    EXPECT_TRUE(model->IsNewPredVar(x));
    // Null counts as not new, so a caller that registers new variables would not register a null
    // one.
    EXPECT_FALSE(model->IsNewPredVar(nullptr));
    ASSERT_TRUE(AddRule(*model, 0, "r", "yes", 0.5, 1.0, document.Predicate(0)));
    EXPECT_FALSE(model->IsNewPredVar(x));
    EXPECT_TRUE(model->IsNewPredVar(model->GetDictionary()->GetVar("y")));
}

}  // namespace rule_condition_test

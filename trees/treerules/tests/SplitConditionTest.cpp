// Conditions of single splits (nominal, ordered, ordered on text categories) and of attempt
// chains, the literal texts of values and names, and the interval type.
#include "RulesFixture.h"

#include "ScopedLocale.h"
#include "treemeta/ContinuousEncoder.h"
#include "treerules/Interval.h"
#include "treerules/RuleExportManager.h"
#include "treesettings/CoreSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace split_condition_test {

using TreeOut_800::ExportTargetFlag;
using TreeOut_800::RuleExportOptions;
using rulestest::Options;

// Checks the condition text written for a split, for a chain of splits and for single values and
// names, then the interval type by itself. Metadata builds the predictors, and Categories, Cut and
// AgeRanges build split rules that refer to a predictor by position. A RuleExportManager over that
// metadata turns a rule, a child, a flag and options into text, which is compared with a literal
// string. The enumerators are those positions, so their order must match the order of the
// AddPredictor calls in Metadata.
enum Predictor { kRegion, kAge, kScore, kCustomer, kSepal, kFlag, kGrade, kPair };

// Predictors: region (N 1, S 2, E 3), age (no encoder), score (missing 999 and [90, 99]),
// customer (O'Brien 0, Smith 1, Say "Hi" 2; "?" user-missing), Sepal.Length (no encoder), flag
// (numeric nominal 0 and 1, 1 labelled Yes), grade (ordinal text A 0, B 1, C 2), pair (a and b
// code 0, c code 1).
std::unique_ptr<mdt_800::ModelMetadata> Metadata() {
    auto meta = std::make_unique<mdt_800::ModelMetadata>(rulestest::Nominal("response", {{"no", 0}, {"yes", 1}}));
    meta->AddPredictor(rulestest::Nominal("region", {{"N", 1}, {"S", 2}, {"E", 3}}));
    meta->AddPredictor(mdt_800::Variable("age"));

    mdt_800::Variable score("score");
    mdt_800::MissingValues scoreMissing;
    mdt_800::DiscreteValues nines;
    nines.AddItem(mdt_800::EncodingItem(mdt_800::Variant(999.0), false));
    scoreMissing.AddEncodingSet(nines);
    // Both ends belong to the missing range: the expected texts let a valid score be below 90 or
    // above 99, never 90 or 99 itself.
    scoreMissing.AddEncodingSet(mdt_800::Interval(mdt_800::EncodingItem(mdt_800::Variant(90.0), true),
                                                  mdt_800::EncodingItem(mdt_800::Variant(99.0), true)));
    const mdt_800::ContinuousEncoder scoreEncoder(scoreMissing);
    score.SetEncoding(&scoreEncoder);
    meta->AddPredictor(score);

    mdt_800::MissingValues unknown;
    mdt_800::DiscreteValues question;
    question.AddItem(mdt_800::EncodingItem(mdt_800::Variant("?"), false));
    unknown.AddEncodingSet(question);
    // The value ? is both declared missing and mapped to code -1. That is why a condition that
    // admits missing customers also tests customer = '?' beside IS NULL.
    meta->AddPredictor(
        rulestest::Nominal("customer", {{"O'Brien", 0}, {"Smith", 1}, {"Say \"Hi\"", 2}, {"?", -1}}, &unknown));
    meta->AddPredictor(mdt_800::Variable("Sepal.Length"));

    mdt_800::Variable flag("flag");
    flag.SetMeasurementLevel(global_800::kNominal);
    mdt_800::MapEncoder flagMap;
    flagMap.AddMapping(mdt_800::Variant(0.0), 0);
    flagMap.AddMapping(mdt_800::Variant(1.0), 1);
    flag.SetEncoding(&flagMap);
    // Only the value 1 gets a label, so the same field also shows what is written for a value
    // without one: 0 stays a number when labels are on.
    mdt_800::Value yes(mdt_800::Variant(1.0));
    yes.SetLabel("Yes");
    flag.AddValue(yes);
    meta->AddPredictor(flag);

    mdt_800::Variable grade = rulestest::Nominal("grade", {{"A", 0}, {"B", 1}, {"C", 2}});
    // Nominal sets the nominal level, so the level is changed afterwards; the text storage and the
    // codes stay. This gives an ordered field whose values are texts.
    grade.SetMeasurementLevel(global_800::kOrdinal);
    meta->AddPredictor(grade);
    // Two values share code 0, so a condition on that one code has to name both a and b.
    meta->AddPredictor(rulestest::Nominal("pair", {{"a", 0}, {"b", 0}, {"c", 1}}));
    return meta;
}

// Builds a nominal split from pairs of category code and child index. With the default of -1 no
// child is named for missing values, and the export flag then decides whether the text admits
// them.
std::unique_ptr<tree_800::SplitRuleImp> Categories(int predictor, const std::vector<std::pair<int, int>>& map,
                                                   int children, int missingChild = -1) {
    auto rule = std::make_unique<tree_800::NSplitRule>(predictor, children);
    for (const auto& m : map) rule->SetCatMapping(m.first, m.second);
    rule->SetMissingValueMapping(missingChild);
    return rule;
}

// Builds a two-way split at one point: codes up to and including the cut go to child 0, larger
// ones to child 1. A cut of 50 gives score <= 50 and score > 50.
std::unique_ptr<tree_800::SplitRuleImp> Cut(int predictor, double cut, int missingChild = -1) {
    auto rule = std::make_unique<tree_800::OSplitRule>(predictor, cut);
    rule->SetMissingValueMapping(missingChild);
    return rule;
}

// age: codes above 30 up to 40 to child 0, above 40 to child 1.
std::unique_ptr<tree_800::SplitRuleImp> AgeRanges(int missingChild) {
    const double inf = std::numeric_limits<double>::infinity();
    auto rule = std::make_unique<tree_800::OSplitRule>(tree_800::VariableSettings(), kAge);
    // The two sets meet at 40 without overlapping: the first is (30, 40], the second starts just
    // above 40. An age of 30 or less is in neither.
    rule->AppendChildValues(tree_800::OValueSet(30, 40, true, true, true, false));
    rule->AppendChildValues(tree_800::OValueSet(40, inf, true, false, true, true));
    rule->SetMissingValueMapping(missingChild);
    return rule;
}

// Works on its own copy, so a temporary such as Options(0) can be passed. Both label switches are
// overwritten; leaving out the last argument turns variable labels off.
RuleExportOptions With(RuleExportOptions o, int useValueLabels, int useVariableLabels = 0) {
    o.useValueLabels = useValueLabels;
    o.useVariableLabels = useVariableLabels;
    return o;
}

struct SplitCase {
    const char* what;
    // Shared because several rows use the same rule; rows that build their own rule convert the
    // unique_ptr on the way in.
    std::shared_ptr<tree_800::SplitRuleImp> rule;
    // May be a child the rule does not have. Child 5 of the region split gives empty parentheses,
    // while child 4 of the age split still gets the test that age is not missing.
    int child;
    // One of the values 0 to 3 explained above the table, kept as a number and cast at the call.
    int flag;
    RuleExportOptions options;
    std::string expected;
};

TEST(SplitCondition, SplitsForOneChild) {
    const auto meta = Metadata();
    const TreeOut_800::RuleExportManager manager(nullptr, meta.get());
    // Towards the default child the text negates the other child's values: codes 1 and 2 go to
    // child 0, so it reads region <> 'E' and also lets through a region that the split has never
    // seen. With flag 3 the child's own values N and S are listed instead.
    const std::shared_ptr<tree_800::SplitRuleImp> region = Categories(kRegion, {{1, 0}, {2, 0}, {3, 1}}, 2);
    // O'Brien has the apostrophe doubled only where the apostrophe is also the enclosing quote, as
    // in SQL. Command syntax encloses in double quotes and leaves it single.
    const std::shared_ptr<tree_800::SplitRuleImp> customer = Categories(kCustomer, {{0, 0}, {1, 1}, {2, 1}}, 2);
    // Negating code 0 for child 1 needs AND between its two values: pair <> 'a' OR pair <> 'b'
    // would hold for any non-null pair.
    const std::shared_ptr<tree_800::SplitRuleImp> pair = Categories(kPair, {{0, 0}, {1, 1}}, 2);
    // The field is numeric, so command syntax wraps the name in VALUE and SYSMIS, which it does
    // not do for region in the same kind of condition.
    const std::shared_ptr<tree_800::SplitRuleImp> flag = Categories(kFlag, {{0, 0}, {1, 1}}, 2);
    // Missing scores are mapped to child 0, so its text admits them even under flag 3, and the
    // text of child 1 shuts them out. The missing range [90, 99] lies inside child 1's scores
    // above 50 and is cut out: above 50 and below 90, or above 99.
    const std::shared_ptr<tree_800::SplitRuleImp> score = Cut(kScore, 50.0, 0);
    // Code 0 is A, so a cut at 0 leaves A in child 0 and sends B and C, codes 1 and 2, to child 1.
    // The text names these values and not the codes.
    const std::shared_ptr<tree_800::SplitRuleImp> grade = Cut(kGrade, 0.0);
    // 0 first half, 1 second half, 2 last link to the default child, 3 last link to another.
    const SplitCase cases[] = {
        // The region example: inclusive only towards the default child.
        {"region to E", region, 1, 3, Options(0), "(region = 'E')"},
        {"region to the default child", region, 0, 2, Options(0), "((region IS NULL) OR region <> 'E')"},
        {"region not inclusive", region, 0, 3, Options(0), "(region = 'N' OR region = 'S')"},
        {"string predictor in command syntax: no SYSMIS", region, 0, 2, Options(1), "(region NE \"E\")"},
        {"generic writes no missing part", region, 0, 2, Options(2), "(region != \"E\")"},
        {"display form", region, 0, 3, Options(0, 2), "(region = 'N','S')"},
        {"display form, inclusive", region, 0, 2, Options(0, 2), "((region IS NULL) OR region = 'N','S')"},
        {"a child without codes", region, 5, 3, Options(0), "()"},
        {"one code, two values", pair, 0, 3, Options(0), "(pair = 'a' OR pair = 'b')"},
        {"one code, two values, inclusive", pair, 1, 2, Options(0), "((pair IS NULL) OR pair <> 'a'  AND  pair <> 'b')"},
        // Quote characters inside literals are doubled.
        {"apostrophe in SQL", customer, 0, 3, Options(0), "(customer = 'O''Brien')"},
        {"user-missing value in the missing part", customer, 1, 2, Options(0),
         "((customer IS NULL OR customer = '?') OR customer <> 'O''Brien')"},
        {"double quote in generic text", customer, 1, 3, Options(2),
         "(customer = \"Smith\" OR customer = \"Say \"\"Hi\"\"\")"},
        {"apostrophe in command syntax", customer, 0, 3, Options(1), "(customer EQ \"O'Brien\")"},
        {"label as name, quoted in SQL", customer, 0, 3, With(Options(0), 0, 1), "(customer = 'O''Brien')"},
        // A numeric nominal predictor.
        {"VALUE form", flag, 1, 3, Options(1), "(VALUE(flag) EQ 1)"},
        {"SYSMIS form when inclusive", flag, 1, 2, Options(1), "(SYSMIS(flag) OR VALUE(flag) NE 0)"},
        {"value label in SQL", flag, 1, 3, With(Options(0), 1), "(flag = 'Yes')"},
        {"value label in command syntax", flag, 1, 3, With(Options(1), 1), "(VALUE(flag) EQ \"Yes\")"},
        {"unlabelled value with labels on", flag, 0, 3, With(Options(2), 1), "(flag = 0)"},
        // The age example: codes above 30 up to 40.
        {"age, not inclusive", AgeRanges(-1), 0, 3, Options(0), "(NOT(age IS NULL)  AND  (age > 30  AND  age <= 40))"},
        {"age, inclusive", AgeRanges(-1), 0, 2, Options(0), "((age IS NULL) OR (age > 30  AND  age <= 40))"},
        {"age, generic: three blanks before AND", AgeRanges(-1), 0, 3, Options(2),
         "(age NOT MISSING   AND  (age > 30  AND  age <= 40))"},
        {"age, generic display form", AgeRanges(-1), 0, 3, Options(2, 2), "(age > 30  AND  age <= 40)"},
        {"age, command syntax", AgeRanges(-1), 1, 3, Options(1), "(VALUE(age) GT 40)"},
        {"age, command syntax inclusive", AgeRanges(1), 1, 3, Options(1), "(SYSMIS(age) OR (VALUE(age) GT 40))"},
        {"age, second half", AgeRanges(-1), 0, 1, Options(0), "(age IS NULL)"},
        {"age, no range for the child", AgeRanges(-1), 4, 3, Options(0), "NOT(age IS NULL)"},
        {"age, no range, command syntax", AgeRanges(-1), 4, 3, Options(1), "~(SYSMIS(age))"},
        // score: missing 999 and [90, 99]; cut at 50, missing values to child 0.
        {"user-missing range inside the child", score, 1, 3, Options(0),
         "((NOT(score IS NULL)  AND  score <> 999)  AND  (score > 50  AND  score < 90 OR score > 99))"},
        {"user-missing range beside the child", score, 0, 3, Options(0),
         "(((score IS NULL) OR score = 999) OR (score >= 90  AND  score <= 99 OR score <= 50))"},
        {"second half, inclusive", score, 0, 1, Options(0),
         "(((score IS NULL) OR score = 999) OR (score >= 90  AND  score <= 99))"},
        {"second half, not inclusive", score, 1, 1, Options(0),
         "((NOT(score IS NULL)  AND  score <> 999)  AND  (score >= 90  AND  score <= 99))"},
        {"command syntax", score, 1, 3, Options(1),
         "(VALUE(score) NE 999  AND  (VALUE(score) GT 50  AND  VALUE(score) LT 90 OR VALUE(score) GT 99))"},
        {"tilde piece in front", score, 7, 3, Options(1), "(~(SYSMIS(score))  AND  VALUE(score) NE 999)"},
        {"display form: no user-missing list", score, 1, 3, Options(0, 2),
         "(NOT(score IS NULL)  AND  (score > 50  AND  score < 90 OR score > 99))"},
        // An ordered split of text categories is written as categories.
        {"grade above A", grade, 1, 3, Options(0), "(grade = 'B' OR grade = 'C')"},
        {"grade up to A, inclusive", grade, 0, 2, Options(0), "((grade IS NULL) OR grade <> 'B'  AND  grade <> 'C')"},
    };
    for (const SplitCase& c : cases) {
        // The row's description goes into the failure message, since many rows share a rule and
        // differ only in child, flag or options.
        EXPECT_EQ(manager.SplitRule_Export(*c.rule, c.child, static_cast<ExportTargetFlag>(c.flag), c.options),
                  c.expected)
            << c.what;
    }
}

TEST(SplitCondition, ValueAndNameTexts) {
    const auto meta = Metadata();
    const TreeOut_800::RuleExportManager manager(nullptr, meta.get());
    // The same numeric field serves for the string rows too: quoting follows the type of the
    // value, not that of the field.
    const mdt_800::Variable& sepal = meta->GetPredictors()[kSepal];
    // SQL and generic text write this value with its own digits. Command syntax writes a different
    // constant, with exponent 307 in place of 308, and the low value gets the negative form of it.
    const double largest = std::numeric_limits<double>::max();
    const struct {
        const char* what;
        mdt_800::Variant value;
        RuleExportOptions options;
        std::string expected;
    } values[] = {
        {"largest double, command syntax", mdt_800::Variant(largest), Options(1), "1.7976931348623158e+307"},
        {"largest double, SQL", mdt_800::Variant(largest), Options(0), "1.7976931348623157e+308"},
        {"largest double, generic", mdt_800::Variant(largest), Options(2), "1.7976931348623157e+308"},
        {"low value, command syntax", mdt_800::Variant(TreeOut_800::RuleExportManager::GetLowValue()), Options(1),
         "-1.7976931348623158e+307"},
        {"low value, SQL", mdt_800::Variant(-1.7976931348623155e308), Options(0), "-1.7976931348623155e+308"},
        // The shortest text that reads back exactly, not "%.16g" (0.3000000000000000).
        {"round trip", mdt_800::Variant(0.1 + 0.2), Options(0), "0.30000000000000004"},
        {"integer", mdt_800::Variant(42L), Options(0), "42"},
        {"missing", mdt_800::Variant(), Options(0), ""},
        {"string in SQL", mdt_800::Variant("it's"), Options(0), "'it''s'"},
        {"string elsewhere", mdt_800::Variant("a \"b\""), Options(1), "\"a \"\"b\"\"\""},
    };
    for (const auto& v : values) EXPECT_EQ(manager.ExportValue(sepal, v.value, "", v.options), v.expected) << v.what;

    // A label is quoted like a string whatever the value's type.
    EXPECT_EQ(manager.ExportValue(sepal, mdt_800::Variant(3.0), "O'Neil", With(Options(0), 1)), "'O''Neil'");
    // Only the enclosing quote character is doubled, so the apostrophe stays single inside double
    // quotes.
    EXPECT_EQ(manager.ExportValue(sepal, mdt_800::Variant(3.0), "O'Neil", With(Options(2), 1)), "\"O'Neil\"");

    mdt_800::Variable opened("opened");
    // The date mark on the field makes SQL write a number of seconds as a date and time. The 3661
    // seconds added below are one hour, one minute and one second, hence 01:01:01.
    opened.SetIsDate(true);
    // 1 January 2000 is 13,166,064,000 seconds (152,385 days) after 14 October 1582.
    EXPECT_EQ(manager.ExportValue(opened, mdt_800::Variant(13166064000.0 + 3661), "", Options(0)),
              "'01-JAN-2000 01:01:01'");
    // Command syntax keeps the plain number of seconds even for a date field.
    EXPECT_EQ(manager.ExportValue(opened, mdt_800::Variant(13166064000.0), "", Options(1)), "13166064000");

    const struct {
        std::string name;
        std::string label;
        RuleExportOptions options;
        std::string expected;
    } names[] = {
        {"Sepal.Length", "", Options(0), "\"Sepal.Length\""},
        {"Sepal.Length", "", Options(1), "Sepal.Length"},
        {"Sepal.Length", "", Options(2), "Sepal.Length"},
        {"a\"b", "", Options(0), "\"a\"\"b\""},
        {"_x9", "", Options(0), "_x9"},
        {"9x", "", Options(0), "\"9x\""},
        {"region", "Sales region", With(Options(0), 0, 1), "\"Sales region\""},
        {"region", "Sales region", With(Options(2), 0, 1), "Sales region"},
        {"region", "", With(Options(0), 0, 1), "region"},
    };
    for (const auto& n : names) {
        mdt_800::Variable v(n.name);
        v.SetLabel(n.label);
        // SQL quotes a name that is not a plain identifier: the dot in Sepal.Length, the leading
        // digit in 9x and the blank in a label all call for quotes, while _x9 goes without. The
        // other dialects write the name bare.
        EXPECT_EQ(manager.Variable_Export(v, n.options), n.expected) << n.name;
    }

    // The command syntax's name forms.
    const mdt_800::Variable& region = meta->GetPredictors()[kRegion];
    // Each number is both the prefix operator and the position of its expected text in the two
    // arrays below.
    const int prefixes[] = {0, 1, 2, 3, 4};
    const char* const numeric[] = {"VALUE(age)", "SYSMIS(age)", "MISSING(age)", "VALUE(age)", "VALUE(age)"};
    // For a text field only prefix 4 forces VALUE. Prefixes 0 and 3 give the bare name, where the
    // numeric age gets VALUE for both.
    const char* const text[] = {"region", "SYSMIS(region)", "MISSING(region)", "region", "VALUE(region)"};
    for (int p : prefixes) {
        const auto prefix = static_cast<TreeOut_800::PrefixOperator>(p);
        EXPECT_EQ(manager.ExportPrefixedName(meta->GetPredictors()[kAge], Options(1), prefix), numeric[p]);
        EXPECT_EQ(manager.ExportPrefixedName(region, Options(1), prefix), text[p]);
        // In SQL the prefix has no effect on the name.
        EXPECT_EQ(manager.ExportPrefixedName(region, Options(0), prefix), "region");
    }
}

TEST(SplitCondition, NumbersInTheCurrentLocaleOnlyWhenAsked) {
    const auto meta = Metadata();
    const TreeOut_800::RuleExportManager manager(nullptr, meta.get());
    // Set before the first check, so that the 2.5 expected there shows that export ignores a comma
    // locale by default.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const mdt_800::Variable& age = meta->GetPredictors()[kAge];
    RuleExportOptions o = Options(0);
    EXPECT_EQ(manager.ExportValue(age, mdt_800::Variant(2.5), "", o), "2.5");
    o.localeNumbers = 1;
    EXPECT_EQ(manager.ExportValue(age, mdt_800::Variant(2.5), "", o), "2,5");
    // Only the value 1 turns locale numbers on; 2 behaves like 0.
    o.localeNumbers = 2;
    EXPECT_EQ(manager.ExportValue(age, mdt_800::Variant(2.5), "", o), "2.5");
}

TEST(SplitCondition, AttemptChains) {
    const auto meta = Metadata();
    const TreeOut_800::RuleExportManager manager(nullptr, meta.get());
    // region as primary split, age <= 40 as its surrogate; child 0 is the bigger.
    tree_800::NodeImp node;
    // After release the unique_ptr no longer deletes the rule, and the node holds the pointer.
    node.AddCompetitor(Categories(kRegion, {{1, 0}, {2, 0}, {3, 1}}, 2).release());
    node.AddSurrogate(Cut(kAge, 40.0).release());
    // The sizes matter: 40 records here against 7 in the second leaf make child 0 the default
    // child, whose conditions admit missing values.
    node.AddChild(rulestest::Leaf(1, 30, 10));
    node.AddChild(rulestest::Leaf(2, 1, 6));
    // BuildAttemptChain returns a raw pointer that the test takes over and deletes.
    std::unique_ptr<TreeOut_800::AttemptChain> chain(manager.BuildAttemptChain(node));
    EXPECT_EQ(chain->GetDumbRule(), 0);

    // The target child is set before Export; the same chain can then be pointed at another child,
    // as is done below.
    chain->SetExportTarget(1);
    // The surrogate counts only where the region split does not decide. With region NULL and age
    // 50 the first part fails, the second holds and the record goes to child 1. With region N both
    // parts fail, whatever the age.
    EXPECT_EQ(chain->Export(Options(0), *meta),
              "(((region = 'E') OR ((region IS NULL) OR region <> 'N'  AND  region <> 'S')  AND  "
              "(NOT(age IS NULL)  AND  (age > 40))))");
    // Any non-zero detail level keeps the primary split only.
    EXPECT_EQ(chain->Export(Options(0, 1), *meta), "(region = 'E')");
    EXPECT_EQ(chain->Export(Options(0, 7), *meta), "(region = 'E')");
    chain->SetExportTarget(0);
    // With the surrogate left out, the primary split is the last link, so the default child takes
    // the records with no region here.
    EXPECT_EQ(chain->Export(Options(0, 1), *meta), "((region IS NULL) OR region <> 'E')");
    // As the default child, child 0 also takes a record with neither region nor age, because the
    // last link admits a missing age. The text for child 1 requires an age at that point.
    EXPECT_EQ(chain->Export(Options(0), *meta),
              "(((region = 'N' OR region = 'S') OR ((region IS NULL) OR region <> 'E')  AND  "
              "((age IS NULL) OR (age <= 40))))");

    // One link: no extra parentheses; no link: no text.
    tree_800::NodeImp single;
    single.AddCompetitor(Categories(kRegion, {{1, 0}, {2, 0}, {3, 1}}, 2).release());
    single.AddChild(rulestest::Leaf(1, 30, 10));
    single.AddChild(rulestest::Leaf(2, 1, 6));
    std::unique_ptr<TreeOut_800::AttemptChain> one(manager.BuildAttemptChain(single));
    one->SetExportTarget(1);
    EXPECT_EQ(one->Export(Options(0), *meta), "(region = 'E')");
    tree_800::NodeImp leaf;
    std::unique_ptr<TreeOut_800::AttemptChain> none(manager.BuildAttemptChain(leaf));
    none->SetExportTarget(0);
    EXPECT_EQ(none->Export(Options(0), *meta), "");
    // Without children there is no default child, and -1 says so. The chain object exists all the
    // same and can be exported.
    EXPECT_EQ(none->GetDumbRule(), -1);
}

TEST(SplitCondition, PredictorOutsideTheMetadataWritesNothing) {
    const auto meta = Metadata();
    const TreeOut_800::RuleExportManager manager(nullptr, meta.get());
    // Metadata adds eight predictors, positions 0 to 7, so 99 refers to none of them.
    const auto rule = Cut(99, 1.0);
    for (int flag = 0; flag < 4; ++flag)
        EXPECT_EQ(manager.SplitRule_Export(*rule, 0, static_cast<ExportTargetFlag>(flag), Options(0)), "");
}

mdt_800::Value Real(double x) { return mdt_800::Value(mdt_800::Variant(x)); }

TEST(RuleInterval, ContainsAndEmptiness) {
    // A new interval has no bounds and counts as open on both sides, so it contains any number.
    TreeOut_800::Interval all;
    EXPECT_FALSE(all.IsBoundedLeft() || all.IsBoundedRight());
    EXPECT_TRUE(all.IsOpenLeft() && all.IsOpenRight());
    for (double x : {-1e300, 0.0, 5.0, 1e300}) EXPECT_TRUE(all.Contains(Real(x)));
    EXPECT_FALSE(all.IsEmpty());

    TreeOut_800::Interval range;  // (1, 3]
    // Setting an end also makes that side bounded, as the check below confirms, but leaves it
    // open. Only the right side needs a further call to get (1, 3].
    range.SetLeftEnd(Real(1));
    range.SetRightEnd(Real(3));
    range.SetOpenRight(false);
    EXPECT_TRUE(range.IsBoundedLeft() && range.IsBoundedRight() && range.IsOpenLeft() && !range.IsOpenRight());
    const struct {
        double x;
        bool in;
    } points[] = {{0.5, false}, {1, false}, {1.5, true}, {3, true}, {3.5, false}};
    for (const auto& p : points) EXPECT_EQ(range.Contains(Real(p.x)), p.in) << p.x;

    // Empty changes the interval; IsEmpty is the question. Afterwards even 3, contained before, is
    // outside.
    range.Empty();
    EXPECT_TRUE(range.IsEmpty());
    for (double x : {-1e300, 1.0, 3.0, 1e300}) EXPECT_FALSE(range.Contains(Real(x))) << x;

    // Equal ends: empty when either end is open.
    const struct {
        bool openLeft;
        bool openRight;
        bool empty;
    } ends[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& e : ends) {
        TreeOut_800::Interval point;
        point.SetLeftEnd(Real(2));
        point.SetRightEnd(Real(2));
        point.SetOpenLeft(e.openLeft);
        point.SetOpenRight(e.openRight);
        EXPECT_EQ(point.IsEmpty(), e.empty);
        // Contains has to agree with IsEmpty: only the closed interval [2, 2] holds the value 2.
        EXPECT_EQ(point.Contains(Real(2)), !e.empty);
    }
    TreeOut_800::Interval reversed;
    reversed.SetLeftEnd(Real(5));
    reversed.SetRightEnd(Real(4));
    EXPECT_TRUE(reversed.IsEmpty());
    // Once the right side is unbounded its end of 4 no longer counts, so the interval is
    // everything above 5.
    reversed.SetBoundedRight(false);
    EXPECT_FALSE(reversed.IsEmpty());
    EXPECT_EQ(TreeOut_800::Interval::Compare(Real(1), Real(2)), -1);
    EXPECT_EQ(TreeOut_800::Interval::Compare(Real(2), Real(2)), 0);
    // Values of different types can still be compared: the text b ranks above the number 2.
    EXPECT_EQ(TreeOut_800::Interval::Compare(mdt_800::Value(mdt_800::Variant("b")), Real(2)), 1);
}

}  // namespace split_condition_test

// The split variables that the PMML translator derives from the predicates of a node's
// children: one scale or discrete split per field, mapping values to the child whose
// predicate accepts them, with the child of missing values; and their failures.
#include "FactoryFixture.h"
#include "TreeFixture.h"

#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreValueRange.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace split_variables_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

// The order of the Value elements matters: for the ordinal field os it ranks low, mid, high, so
// "greaterThan mid" is expected to cover high alone. The field on is ordinal but has an integer
// type, which lets the same predicate be split by categories or as a scale depending on the
// document's format.
const char* const kFields =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"os\" optype=\"ordinal\" dataType=\"string\"><Value value=\"low\"/><Value value=\"mid\"/><Value value=\"high\"/></DataField>"
    "<DataField name=\"on\" optype=\"ordinal\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/></DataField>"
    "</DataDictionary>";

std::string Number(double x) {
    // C lets printf write an infinity as either "inf" or "infinity", so it is spelled out here to
    // keep the expected texts fixed. Finite bounds print in short form: 5.0 as "5", -2.5 as
    // "-2.5".
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}

// "name scale (low,high]@child ... miss@child" or "name discrete value@child ...".
std::string SplitText(const ScoreSplitVar* split) {
    std::string out = split->GetSplitName();
    // The type tag must be read before the casts below, as they are static and check nothing.
    if (split->GetSplitVarType() == ScoreSplitVar::SCALE_SPLIT) {
        out += " scale";
        // Ranges print in the order the split returns them, which need not be the order of the
        // predicates: "x < 1 or x > 5" is expected as (5,inf) and then (-inf,1).
        for (const auto& [range, child] : static_cast<const ScaleSplit*>(split)->GetSplitRanges()) {
            // The bracket tells whether the bound itself belongs to the range. For the children x
            // <= 5 and x > 5 the text is (-inf,5]@0 (5,inf)@1, so the value 5 goes to child 0
            // only. Both bounds are dereferenced, so an open-ended range has to carry an infinite
            // value and not a null one.
            out += std::string(" ") + (range->GetLowEnd() ? "[" : "(") + Number(range->GetMin()->GetDouble()) + "," +
                   Number(range->GetMax()->GetDouble()) + (range->GetHighEnd() ? "]" : ")") + "@" + std::to_string(child);
        }
    } else {
        out += " discrete";
        const auto* discrete = static_cast<const DiscreteSplit*>(split);
        // Values are listed child by child, and only for the indexes 0 to 3. The documents here
        // give a node at most three children; a test with more than four has to raise this limit,
        // or its later values would not appear in the text.
        for (int child = 0; child < 4; ++child) {
            for (const ScoreValue* value : discrete->GetSplitValuesForIndex(child)) {
                out += " " + value->GetString() + "@" + std::to_string(child);
            }
        }
    }
    // -1 means that no child takes the missing values, and then the text has no "miss" part.
    if (split->GetMissvalMap() != -1) out += " miss@" + std::to_string(split->GetMissvalMap());
    return out;
}

// A node without split variables gives the empty string, which the tests use to assert that
// nothing was derived.
std::string SplitsText(const TreeNode* node) {
    std::string out;
    for (const ScoreSplitVar* split : node->GetSplitVar()) out += (out.empty() ? "" : "; ") + SplitText(split);
    return out;
}

// The children are alike except for their predicate, so a difference in the derived splits can
// come only from the predicate.
std::string Child(const std::string& predicate) {
    return "<Node score=\"A\">" + predicate + "<ScoreDistribution value=\"A\" recordCount=\"1\"/></Node>";
}

// A predicate's position in the list is its child's index, the number after "@" in the split
// texts. The algorithm text goes straight behind a closing quote and so must begin with a blank,
// as in " algorithmName=...". The application text is a whole element placed in the Header.
std::string Document(const std::vector<std::string>& predicates, const std::string& algorithm = "",
                     const std::string& version = "4.1", const std::string& application = "") {
    std::string children;
    for (const std::string& predicate : predicates) children += Child(predicate);
    return "<PMML version=\"" + version + "\"><Header>" + application + "</Header>" + kFields +
           "<TreeModel functionName=\"classification\"" + algorithm + "><MiningSchema><MiningField name=\"x\"/>"
           "<MiningField name=\"c\"/><MiningField name=\"on\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>"
           "<Node score=\"A\"><True/><ScoreDistribution value=\"A\" recordCount=\"1\"/>" + children + "</Node></TreeModel></PMML>";
}

// A null value leaves the attribute out, while an empty string writes value="". The tests need
// both: isMissing is accepted without the attribute and fails with an empty one. The null check
// also keeps a null pointer from reaching std::string.
std::string Simple(const std::string& field, const std::string& op, const char* value) {
    std::string out = "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\"";
    if (value != nullptr) out += " value=\"" + std::string(value) + "\"";
    return out + "/>";
}

// Entries are separated by blanks, so "a b" is two values. The array type is always string; tests
// on numeric fields write their element by hand.
std::string Set(const std::string& field, const std::string& op, const std::string& entries) {
    return "<SimpleSetPredicate field=\"" + field + "\" booleanOperator=\"" + op + "\"><Array type=\"string\">" + entries +
           "</Array></SimpleSetPredicate>";
}

using SplitVariables = FactoryReading;

TEST_F(SplitVariables, EachFieldOneSplitMappingValuesToChildren) {
    struct Case {
        const char* what;
        std::vector<std::string> predicates;
        const char* splits;
    };
    // The expected text is that of the root's splits, derived from its children's predicates. The
    // notEqual rows differ by field type: on x the split exists without an interval, on the
    // ordinal os all three categories map to the child, and on the categorical c only the named
    // value a does. The split text is therefore not a restatement of the predicate.
    const Case cases[] = {
        {"two intervals", {Simple("x", "lessOrEqual", "5"), Simple("x", "greaterThan", "5")}, "x scale (-inf,5]@0 (5,inf)@1"},
        {"an interval tightened by \"and\"",
         {Compound("and", {Simple("x", "greaterThan", "1"), Simple("x", "lessOrEqual", "5")})}, "x scale (1,5]@0"},
        {"two intervals of \"or\"", {Compound("or", {Simple("x", "lessThan", "1"), Simple("x", "greaterThan", "5")})},
         "x scale (5,inf)@0 (-inf,1)@0"},
        {"notEqual adds no interval", {Simple("x", "notEqual", "5")}, "x scale"},
        {"isMissing alone: the missing-value child", {"<True/>", Simple("x", "isMissing", nullptr)}, "x scale miss@1"},
        {"an empty equal value on a number: missing", {Simple("x", "equal", "")}, "x scale miss@0"},
        {"ordinal greaterThan", {Simple("os", "greaterThan", "mid")}, "os discrete high@0"},
        {"ordinal lessOrEqual", {Simple("os", "lessOrEqual", "mid")}, "os discrete low@0 mid@0"},
        {"ordinal notEqual maps every category", {Simple("os", "notEqual", "mid")}, "os discrete low@0 mid@0 high@0"},
        {"categorical notEqual maps its value", {Simple("c", "notEqual", "a")}, "c discrete a@0"},
        {"one split for a field over children", {Simple("c", "equal", "a"), Simple("c", "equal", "b")}, "c discrete a@0 b@1"},
        {"isIn", {Set("c", "isIn", "a b")}, "c discrete a@0 b@0"},
        {"isNotIn", {Set("c", "isNotIn", "a")}, "c discrete b@0 c@0"},
        {"a set predicate on a continuous field adds none",
         {"<SimpleSetPredicate field=\"x\" booleanOperator=\"isIn\"><Array type=\"real\">1 2</Array></SimpleSetPredicate>"}, ""},
        {"a numeric ordinal field by categories", {Simple("on", "lessOrEqual", "2")}, "on discrete 1@0 2@0"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SkTreePMMLModel> model = Read(Document(c.predicates));
        // A null model would be dereferenced on the next line, so this stops the test, whereas a
        // wrong text lets the remaining cases run.
        ASSERT_NE(model, nullptr) << c.what;
        EXPECT_EQ(SplitsText(model->GetRoot()), c.splits) << c.what;
    }
    // In an old-format document a numeric ordinal field is split as a scale.
    std::unique_ptr<SkTreePMMLModel> old =
        Read(Document({Simple("on", "lessOrEqual", "2")}, "", "2.1", "<Application name=\"VORN\"/>"));
    ASSERT_NE(old, nullptr);
    // The same predicate in the 4.1 document above gives "on discrete 1@0 2@0".
    EXPECT_EQ(SplitsText(old->GetRoot()), "on scale (-inf,2]@0");
}

TEST_F(SplitVariables, RulesTakeTheirOwnLists) {
    std::unique_ptr<SkTreePMMLModel> model =
        Read(Document({Simple("x", "lessThan", "1"), Simple("c", "equal", "b"), Set("c", "isIn", "a c")}, " algorithmName=\"RuleSet\""));
    ASSERT_NE(model, nullptr);
    const TreeNode* root = model->GetRoot();
    // With the RuleSet algorithm the root keeps no split and each rule holds its own. The index is
    // still the rule's position under the root: the second rule's split reads b@1, although it is
    // the only entry in that list.
    EXPECT_EQ(SplitsText(root), "");
    EXPECT_EQ(SplitsText(root->GetChildAt(0)), "x scale (-inf,1)@0");
    EXPECT_EQ(SplitsText(root->GetChildAt(1)), "c discrete b@1");
    EXPECT_EQ(SplitsText(root->GetChildAt(2)), "c discrete a@2 c@2");
}

// The interval of a child's simple predicate is one range, held by the predicate's own split and
// by the node's split (in a rule set by the rule's), read while parsed or read whole; a child
// whose split interval differs from its predicate's ranges keeps a range of its own.
TEST_F(SplitVariables, AChildsIntervalIsHeldOnce) {
    struct Case {
        const char* what;
        std::string predicate;
        bool shared;
    };
    const Case cases[] = {
        {"lessThan", Simple("x", "lessThan", "1"), true},
        {"greaterOrEqual", Simple("x", "greaterOrEqual", "-2.5"), true},
        {"equal", Simple("x", "equal", "3"), true},
        {"isNotMissing", Simple("x", "isNotMissing", nullptr), true},
        {"a compound's interval", Compound("and", {Simple("x", "greaterThan", "1"), Simple("x", "lessOrEqual", "5")}), false},
    };
    // The range the predicate of child i tests, and the one the split gives child i.
    const auto ranges = [](const TreeNode* holder, const TreeNode* splitNode, int i) {
        const auto* own = static_cast<const ScaleSplit*>(holder->GetPredicates()[static_cast<size_t>(i)]->GetSplit());
        // at() throws if the node has no split, so a missing split ends the test with a failure
        // instead of undefined behaviour.
        const auto* split = static_cast<const ScaleSplit*>(splitNode->GetSplitVar().at(0));
        const ScoreValueRange* owned = own != nullptr && own->GetSplitVarType() == ScoreSplitVar::SCALE_SPLIT
                                           ? own->GetSplitValueRangeFirst()
                                           : nullptr;
        // The callers compare these as pointers: two separate ranges with equal bounds do not
        // count as shared.
        return std::make_pair(owned, split->GetSplitValueRangeForIndex(i));
    };
    for (const bool whole : {false, true}) {
        for (const Case& c : cases) {
            // The first child is fixed and the case's predicate is always child 1, so its interval
            // joins a split that child 0 has already begun.
            std::string text = Document({Simple("x", "lessOrEqual", "-7"), c.predicate});
            // The extra element lands behind the TreeModel as the last one in the PMML. The model
            // text is the same in both runs, so the same sharing is expected.
            if (whole) text.insert(text.rfind("</PMML>"), "<Extension name=\"after\"/>");
            std::unique_ptr<SkTreePMMLModel> model = Read(text);
            ASSERT_NE(model, nullptr) << c.what;
            const TreeNode* root = model->GetRoot();
            const auto first = ranges(root, root, 0);
            EXPECT_EQ(first.first, first.second) << c.what;
            // For the compound the interval (1,5] comes from two members, so no single range of
            // the predicate can stand for it. The first pointer may then be null, which is why the
            // second is checked for null before the two are compared.
            const auto [own, split] = ranges(root, root, 1);
            ASSERT_NE(split, nullptr) << c.what;
            EXPECT_EQ(own == split, c.shared) << c.what << (whole ? " read whole" : "");
            // Both children test x, so their intervals must have gone into one split variable.
            EXPECT_EQ(model->GetRoot()->GetSplitVar().size(), 1u) << c.what;
        }
    }
    std::unique_ptr<SkTreePMMLModel> rules =
        Read(Document({Simple("x", "lessThan", "1"), Simple("x", "greaterThan", "1")}, " algorithmName=\"RuleSet\""));
    ASSERT_NE(rules, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The predicates stay with the root, but the split is taken from the rule's own node; the
        // index i is the same in both.
        const auto [own, split] = ranges(rules->GetRoot(), rules->GetRoot()->GetChildAt(i), i);
        EXPECT_EQ(own, split) << "rule " << i;
    }
    EXPECT_EQ(SplitsText(rules->GetRoot()->GetChildAt(1)), "x scale (1,inf)@1");
    // A notEqual child adds no interval and an old-format ordinal field is split as a scale too.
    std::unique_ptr<SkTreePMMLModel> old =
        Read(Document({Simple("on", "lessOrEqual", "2"), Simple("on", "notEqual", "2")}, "", "2.1", "<Application name=\"VORN\"/>"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(ranges(old->GetRoot(), old->GetRoot(), 0).first, ranges(old->GetRoot(), old->GetRoot(), 0).second);
    EXPECT_EQ(SplitsText(old->GetRoot()), "on scale (-inf,2]@0");
}

TEST_F(SplitVariables, BadPredicatesFailWithTheirMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> predicates;
        const char* message;
    };
    // Messages read as a code with its parameters in parentheses, separated by semicolons. In the
    // first case x < 1 and x > 5 have no common value, while the same pair under "or" is accepted
    // above as two intervals. The last case shows that the entries of isNotIn must be known
    // categories too.
    const Case cases[] = {
        {"\"and\" of disjoint intervals", {Compound("and", {Simple("x", "lessThan", "1"), Simple("x", "greaterThan", "5")})},
         "E260157(x)"},
        {"isMissing with a value", {Simple("x", "isMissing", "")}, "E260212(value;isMissing)"},
        {"an empty value with lessThan", {Simple("x", "lessThan", "")}, "E260171(operator;equal)"},
        {"an ordinal value that is no category", {Simple("os", "greaterThan", "zz")}, "E260127(zz;os)"},
        {"isNotIn of no category", {Set("c", "isNotIn", "zz")}, "E260127(zz;c)"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SkTreePMMLModel> model;
        EXPECT_EQ(thrown::Outcome([&] { model = Read(Document(c.predicates)); }), c.message) << c.what;
        // The assignment happens only if Read returns, so a null model confirms that the exception
        // came out of Read.
        EXPECT_EQ(model, nullptr) << c.what;
    }
    // A split of the other kind under the field's name: a set predicate's discrete split, then a
    // scale split of the same numeric ordinal field in an old-format document.
    const std::string mixed = Document({"<SimpleSetPredicate field=\"on\" booleanOperator=\"isIn\"><Array type=\"int\">1"
                                        "</Array></SimpleSetPredicate>",
                                        Simple("on", "lessThan", "2")},
                                       "", "2.1", "<Application name=\"VORN\"/>");
    // The first child gives on a discrete split; the second, because the document is in the old
    // format, asks for a scale split under the same name. This message has no parameters, hence
    // the empty parentheses.
    EXPECT_EQ(thrown::Outcome([&] { Read(mixed); }), "E260101()");
}

}  // namespace split_variables_test

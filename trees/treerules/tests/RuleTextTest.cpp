// The vocabulary layer: padding helpers, the connectors of each dialect, number helpers.
#include "ScopedLocale.h"
#include "treerules/RuleText.h"

#include <gtest/gtest.h>

#include <string>

namespace rule_text_test {

using TreeOut_800::ExportUtil;
using TreeOut_800::RuleExportOptions;

// Compares the small texts that exported rules are joined from with literal strings: wrapping and
// padding, the connector words of each dialect, the default options and number texts. Blanks
// count, because neighbouring texts are joined as they stand. A connector takes its wording from
// the options, while Atom supplies operands of fixed text, so a difference in a joined comparison
// comes from the connector.
TEST(RuleText, WrapExpressionAndPadding) {
    const struct {
        int id;
        int count;
        const char* text;
        const char* wrapped;
    } cases[] = {
        {0, 1, "", "()"},          {1, 2, "", "    "},       {0, 2, "a", "((a))"},   {9, 1, "x", "'x'"},
        {10, 3, "x", "x"},         {0, 0, "x", "x"},         {1, -1, "x", "x"},      {7, 1, "n", "\"n\""},
        {5, 1, "", "\n\n"},        {2, 1, "t", "\tt\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text = c.text;
        // The count applies to each side, so id 0 with count 2 turns a into ((a)). Id 10, count 0
        // and count -1 leave x as it was.
        ExportUtil::WrapExpression(text, static_cast<ExportUtil::CharID>(c.id), c.count);
        EXPECT_EQ(text, c.wrapped);
    }
    std::string left = "x";
    ExportUtil::LeftPadding(left, ExportUtil::kParentheses, 2);
    EXPECT_EQ(left, "((x");
    ExportUtil::RightPadding(left, ExportUtil::kComma, 1);
    EXPECT_EQ(left, "((x,");
    // Id 11 adds nothing whatever the count, so left keeps the text of the comma step.
    ExportUtil::RightPadding(left, static_cast<ExportUtil::CharID>(11), 3);
    EXPECT_EQ(left, "((x,");
}

TEST(RuleText, CharactersByIdentifier) {
    const char* const expected[] = {"", " ", "\t", "(", ")", "\n", ".", "\"", ",", "'", ""};
    // The position in expected is the id. Ids 3 and 4 are the single parentheses; id 0 is the one
    // WrapExpression writes as a pair.
    for (int id = 0; id <= 10; ++id) EXPECT_EQ(ExportUtil::StringFromID(static_cast<ExportUtil::CharID>(id)), expected[id]);
    EXPECT_EQ(ExportUtil::StringFromID(static_cast<ExportUtil::CharID>(-1)), "");
}

TEST(RuleText, ConnectorsOfEachDialect) {
    using namespace TreeOut_800;
    // dialect 0 SQL, 1 command syntax, 2 generic, 3 and -1 other values.
    const struct {
        const char* name;
        // This pointer type selects the Export overload that takes options alone, not the one with
        // two operands.
        std::string (*exportText)(const RuleExportOptions&);
        // Columns follow the dialects array below. Dialects 3 and -1 fall back to the SQL words,
        // so NE gives <> there and not !=.
        const char* texts[5];
    } cases[] = {
        {"AND", RuleConnectorAND::Export, {"  AND  ", "  AND  ", "  AND  ", "  AND  ", "  AND  "}},
        {"OR", RuleConnectorOR::Export, {" OR ", " OR ", " OR ", " OR ", " OR "}},
        {"EQ", RuleConnectorEQ::Export, {" = ", " EQ ", " = ", " = ", " = "}},
        {"NE", RuleConnectorNE::Export, {" <> ", " NE ", " != ", " <> ", " <> "}},
        {"GT", RuleConnectorGT::Export, {" > ", " GT ", " > ", " > ", " > "}},
        {"GE", RuleConnectorGE::Export, {" >= ", " GE ", " >= ", " >= ", " >= "}},
        {"LT", RuleConnectorLT::Export, {" < ", " LT ", " < ", " < ", " < "}},
        {"LE", RuleConnectorLE::Export, {" <= ", " LE ", " <= ", " <= ", " <= "}},
    };
    const int dialects[] = {0, 1, 2, 3, -1};
    for (const auto& c : cases) {
        for (int d = 0; d < 5; ++d) {
            RuleExportOptions o;
            o.dialect = dialects[d];
            EXPECT_EQ(c.exportText(o), c.texts[d]) << c.name << " dialect " << dialects[d];
        }
    }
}

class Atom : public TreeOut_800::RuleAtom {
public:
    explicit Atom(std::string text) : fText(std::move(text)) {}
    std::string Export(const RuleExportOptions&) const override { return fText; }
    RuleAtom* Clone() const override { return new Atom(*this); }

private:
    std::string fText;
};

TEST(RuleText, ComparisonJoinsTwoOperands) {
    RuleExportOptions o;
    o.dialect = 1;
    EXPECT_EQ(TreeOut_800::RuleConnectorLE::Export(o, Atom("age"), Atom("40")), "age LE 40");
    o.dialect = 2;
    EXPECT_EQ(TreeOut_800::RuleConnectorNE::Export(o, Atom("a"), Atom("b")), "a != b");
}

TEST(RuleText, DefaultOptionsAndVocabulary) {
    const RuleExportOptions o;
    EXPECT_EQ(o.dialect + o.useVariableLabels + o.useValueLabels + o.detailLevel + o.localeNumbers + o.updateStatements, 0);
    EXPECT_EQ(RuleExportOptions::fnLATEST_VERSION, 1);
    // Entries are fetched by position, so inserting one ahead of them breaks these checks.
    EXPECT_STREQ(TreeOut_800::RulesStr[31], " IS NULL");
    EXPECT_STREQ(TreeOut_800::RulesStr[38], "MISSING");
    EXPECT_STREQ(TreeOut_800::RulesStr[29], "~");
}

TEST(RuleText, NumberTexts) {
    EXPECT_EQ(TreeOut_800::ToString(-42), "-42");
    // Six decimals are written even where one would do; the decimal sign follows the process
    // locale, as the last check shows.
    EXPECT_EQ(TreeOut_800::ToString(2.5), "2.500000");
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(TreeOut_800::ToString(2.5), "2,500000");
}

}  // namespace rule_text_test

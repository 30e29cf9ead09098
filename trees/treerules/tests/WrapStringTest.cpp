// Command-syntax line wrapping: where lines are cut, how quoted strings are continued, and the
// quote state and trimming helpers.
#include "treerules/WrapString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace wrap_string_test {

using TreeOut_800::WrapString;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(WrapString, WorkedExampleAtWidth30) {
    const std::string text =
        "DO IF (region = 'a very long string value that will not fit on one line at all').\n"
        "COMPUTE nod_001 = 3.\nEND IF.\nEXECUTE.\n";
    EXPECT_EQ(WrapString(text, 30),
              "DO IF (region = 'a very'+\n"
              " ' long string value that'+\n"
              " ' will not fit on one line'+\n"
              " ' at all').\n"
              "COMPUTE nod_001\n"
              "  = 3.\n"
              "END IF.\n"
              "EXECUTE.\n");
}

TEST(WrapString, Cases) {
    const struct {
        const char* what;
        std::string text;
        unsigned long width;
        std::string wrapped;
    } cases[] = {
        {"short text, one line", "COMPUTE x = 1.   \n\n", 30, "COMPUTE x = 1.\n"},
        {"exactly w - 3 characters", std::string(27, 'a'), 30, std::string(27, 'a') + "\n"},
        {"only blanks and newlines", "  \n \t\n", 30, ""},
        {"empty", "", 30, ""},
        // One long word: cut at w - 3 = 7; later lines begin with a blank.
        {"no break", "abcdefghijklmnop", 10, "abcdefg\n hijklmn\n op\n"},
        // Cut at 7 moves left off the apostrophe at the cut.
        {"no break before a quote", "abcdefg'hijkl'", 10, "abcdef\n g'hijk'+\n 'l'\n"},
        // Not after a full stop: the blank after "bb." is passed over for the one before it.
        {"no cut after a full stop", "aa bb. cc dd", 10, "aa\n  bb. cc\n  dd\n"},
        // With nothing breakable but the blank after a full stop: cut at w - 3.
        {"full stop only", "aaaa. bb cc", 10, "aaaa. b\n b cc\n"},
        // A doubled apostrophe does not end the string: the line still closes it with '+.
        {"doubled quote", "X = 'O''Brien and co'", 14, "X =\n  'O''Brien'+\n ' and co'\n"},
        // "**" stays together: the cut falls after the second star.
        {"double star", "aaaa**bbbbbbb", 10, "aaaa**\n bbbbbbb\n"},
        {"before an operator", "aaaa+bbbbbbbbb", 10, "aaaa\n +bbbbbb\n bbb\n"},
        // After a full stop an operator's cut falls behind it.
        {"operator after a full stop", "a.+bbbbbbbbbb", 10, "a.+\n bbbbbbb\n bbb\n"},
        {"width below 4", "a b c d e f  ", 3, "a b c d e f\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapString(c.text, c.width), c.wrapped) << c.what;
    }
}

TEST(WrapString, LinesStayWithinTheWidth) {
    std::string text = "DO IF ";
    for (int i = 0; i < 60; ++i) text += "(VALUE(Sepal.Length) GT 5.25  AND  species EQ 'set''osa') OR ";
    text += "(1).\n";
    for (const std::string& line : Lines(WrapString(text, 256))) EXPECT_LE(line.size(), 256u) << line;
}

TEST(WrapString, QuoteState) {
    const struct {
        std::string text;
        unsigned length;
        char start;
        char open;
    } cases[] = {
        {"a 'b", 4, 0, '\''},   {"a 'b' c", 7, 0, 0},     {"'it''s", 6, 0, '\''}, {"x''", 3, '\'', '\''},
        {"x'", 2, '\'', 0},     {"\"a'b", 4, 0, '"'},     {"a'b", 1, 0, 0},       {"b\" c", 4, '"', 0},
        {"'a''", 4, 0, '\''},   {"'a'", 3, 0, 0},
    };
    for (const auto& c : cases) {
        std::string copy = c.text;
        EXPECT_EQ(TreeOut_800::IsInsideQuotes(c.length, copy.data(), c.start), c.open) << c.text;
    }
}

TEST(WrapString, TrimKeepsTheFirstCharacter) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {{"ab \t\n", "ab"}, {"   ", " "}, {"a", "a"}, {"", ""}, {" a ", " a"}};
    for (const auto& c : cases) {
        std::string copy = c.text;
        TreeOut_800::VORNstrtrim(copy.data());
        EXPECT_EQ(std::string(copy.c_str()), c.trimmed) << "[" << c.text << "]";
    }
}

}  // namespace wrap_string_test

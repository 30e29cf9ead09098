// The message table, the formatter and the exception: the table against the suite's message
// table (tests/data/messages_table.txt), every message formatted with "p0" ... "p5" against the
// formatted texts of tests/data/messages_formatted.txt ("''" read as "'", "{n}" as "p<n>"), and
// the composed exception texts.
#include "pmmlcore/VlmErrorFormater.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vlm_messages_test {

using namespace AkVelmoraScore_820;
using ScoreContext::detail::IsMessageText;

// Numbers and other non-texts must not compile as message parameters.
static_assert(IsMessageText<const char*>::value);
// String literals have array type, so arrays must be accepted as well as pointers.
static_assert(IsMessageText<char[5]>::value);
static_assert(IsMessageText<std::string>::value);
static_assert(!IsMessageText<int>::value);
static_assert(!IsMessageText<double>::value);
static_assert(!IsMessageText<char>::value);
// A literal nullptr is refused at compile time, whereas a null const char* compiles and ends the
// parameter list at run time. That is why the tests below cast their nulls.
static_assert(!IsMessageText<std::nullptr_t>::value);

// Reads rows of the form id, tab, text. A file that cannot be opened yields no rows, which the
// size checks in the tests then report. Binary mode keeps the bytes of the text as they are.
std::vector<std::pair<int, std::string>> LoadRows(const char* name) {
    std::vector<std::pair<int, std::string>> rows;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + name, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first tab separates; later ones belong to the text.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        rows.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    return rows;
}

// Placeholders counted in the stored text, independently of the formatter.
int CountPlaceholders(const std::string& text) {
    int count = 0;
    // Adding 2 to i, instead of subtracting it from the unsigned size, keeps the bound right for
    // texts shorter than two characters. Only one-digit placeholders count, and a repeated one
    // counts each time.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') ++count;
    return count;
}

// Each text names its own index, so a swapped parameter shows up in the result.
const std::vector<std::string> kSixParams = {"p0", "p1", "p2", "p3", "p4", "p5"};

TEST(VlmMessages, TableEqualsTheDocumentRowsByteForByte) {
    const auto rows = LoadRows("messages_table.txt");
    // This stops the test before rows is indexed by the table's count.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kVlmMessageCount));
    for (int i = 0; i < kVlmMessageCount; ++i) {
        EXPECT_EQ(gVlmMessages[i].id, rows[i].first) << "row " << i;
        EXPECT_EQ(std::string(gVlmMessages[i].text), rows[i].second) << "row " << i;
    }
}

TEST(VlmMessages, EveryMessageFormatsByThePatternRules) {
    // The stored texts supply the placeholder counts and the other file the expected results. Both
    // are indexed by i, so the two files must list the messages in the same order.
    const auto table = LoadRows("messages_table.txt");
    const auto rows = LoadRows("messages_formatted.txt");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kVlmMessageCount));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int id = rows[i].first;
        EXPECT_EQ(gErrorFormater.Format(id, kSixParams), rows[i].second) << id;
        // The same through the variadic forms, extra texts ignored.
        EXPECT_EQ(gErrorFormater.FormatV(id, "p0", "p1", std::string("p2"), "p3", "p4", "p5"),
                  rows[i].second) << id;
        // A new exception for each id, because messages accumulate in one.
        VlmException e(&gErrorFormater);
        // Seven texts are passed, more than any message takes. Only as many as the message has
        // placeholders are stored: 260120 keeps "p0" and "p1".
        EXPECT_TRUE(e.PutErrorMessage(id, "p0", "p1", "p2", "p3", "p4", "p5", "p6"));
        EXPECT_EQ(e.GetErrorMessage(), rows[i].second) << id;
        ASSERT_EQ(e.GetMessages().size(), 1u);
        EXPECT_EQ(static_cast<int>(e.GetMessages()[0].params.size()),
                  CountPlaceholders(table[i].second)) << id;
        EXPECT_EQ(gErrorFormater.GetParameterNumber(id), CountPlaceholders(table[i].second)) << id;
    }
}

TEST(VlmMessages, ParameterNumbers) {
    EXPECT_EQ(gErrorFormater.GetParameterNumber(260102), 0);
    EXPECT_EQ(gErrorFormater.GetParameterNumber(260214), 6);
    EXPECT_EQ(gErrorFormater.GetParameterNumber(260120), 2);
    // 0 stands both for a message without placeholders and for an unknown id; FindMessageContent
    // tells them apart by returning null for the latter.
    EXPECT_EQ(gErrorFormater.GetParameterNumber(260100), 0);  // no such message
    EXPECT_EQ(gErrorFormater.FindMessageContent(260100), nullptr);
    EXPECT_STREQ(gErrorFormater.FindMessageContent(260306), "Repeate bin values in ''{0}''.");
}

TEST(VlmMessages, FormatWithoutParametersKeepsTheStoredText) {
    // With no parameters at all the text is not treated as a pattern, so doubled apostrophes and
    // placeholders stay as stored.
    EXPECT_EQ(gErrorFormater.Format(260120, {}), "Missing the attribute ''{0}'' of ''{1}''.");
    EXPECT_EQ(gErrorFormater.FormatN(260120, 0), "Missing the attribute ''{0}'' of ''{1}''.");
    EXPECT_EQ(gErrorFormater.Format(260100, kSixParams), "");
}

TEST(VlmMessages, MissingParametersStayUnreplaced) {
    // One parameter is enough to turn on the pattern rules for the whole text: every doubled
    // apostrophe becomes single, even around the {1} that stays.
    EXPECT_EQ(gErrorFormater.FormatN(260120, 1, "name"), "Missing the attribute 'name' of '{1}'.");
    EXPECT_EQ(gErrorFormater.FormatV(260120, "name"), "Missing the attribute 'name' of '{1}'.");
    // A null text ends the list early.
    EXPECT_EQ(gErrorFormater.FormatN(260120, 2, "name", static_cast<const char*>(nullptr)),
              "Missing the attribute 'name' of '{1}'.");
    // A null in first place leaves an empty list, so the stored text comes back unformatted and
    // "DataField" is never used.
    EXPECT_EQ(gErrorFormater.FormatV(260120, static_cast<const char*>(nullptr), "DataField"),
              "Missing the attribute ''{0}'' of ''{1}''.");
}

TEST(VlmMessages, ParametersAreUtf8Throughout) {
    // The literal is split before "e" because e is a hex digit and would otherwise be read as part
    // of the \x9F escape.
    const std::string name = "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80 \xE6\xBC\xA2";
    EXPECT_EQ(gErrorFormater.FormatV(260120, name, "DataField"),
              "Missing the attribute '" + name + "' of 'DataField'.");
    // A parameter with apostrophes and braces is not a pattern.
    EXPECT_EQ(gErrorFormater.FormatV(260119, "a''b{1}"), "Missing the attribute 'a''b{1}'.");
    // A long parameter: no fixed buffer.
    const std::string longText(100000, 'x');
    // 25 is the length of the fixed part: 22 for "Missing the attribute " with its space, two
    // apostrophes and the full stop.
    EXPECT_EQ(gErrorFormater.FormatV(260119, longText).size(), longText.size() + 25);
}

TEST(VlmMessages, LoadMessagesRefusesATableWhoseFirstIdIsKnown) {
    static const ScoreContext::MessageItem kMine[] = {{1, "one {0}"}, {2, "two"}, {1, "uno {0}"}};
    ScoreContext::VlmErrorFormater formater(3, kMine);
    EXPECT_STREQ(formater.FindMessageContent(1), "uno {0}");  // a later row replaces
    EXPECT_EQ(formater.FormatV(1, "x"), "uno x");
    static const ScoreContext::MessageItem kAgain[] = {{1, "other"}, {3, "three"}};
    // Id 1 is already known, so the whole table is refused and its new id 3 is not added either.
    EXPECT_FALSE(formater.LoadMessages(2, kAgain));
    EXPECT_EQ(formater.FindMessageContent(3), nullptr);
    static const ScoreContext::MessageItem kMore[] = {{3, "three"}, {2, "deux"}};
    // Only the first id decides. 3 is new, so the table is taken, and its second row may replace
    // the known message 2.
    EXPECT_TRUE(formater.LoadMessages(2, kMore));
    EXPECT_STREQ(formater.FindMessageContent(2), "deux");
    EXPECT_FALSE(gErrorFormater.LoadMessages(kVlmMessageCount, gVlmMessages));
}

TEST(VlmException, MissingAttribute) {
    VlmException e(&gErrorFormater);
    EXPECT_TRUE(e.PutErrorMessage(260120, "name", "DataField"));
    EXPECT_EQ(e.GetErrorCode(), 260120);
    EXPECT_EQ(e.GetErrorMessage(), "Missing the attribute 'name' of 'DataField'.");
    EXPECT_EQ(e.ConstructMessage(), "Missing the attribute 'name' of 'DataField'.");
}

TEST(VlmException, MessagesJoinWithoutSeparatorThenTheDetail) {
    VlmException e(0, "at line 3: bad token", &gErrorFormater);
    e.PutErrorMessage(260120, std::string("name"), "DataField");
    e.PutErrorMessage(260221, "DataDictionary");
    const VlmException copy = e;  // thrown by value: the copy carries everything
    // The code is that of the last message put, not of the first.
    EXPECT_EQ(copy.GetErrorCode(), 260221);
    // ConstructMessage joins the messages only; GetErrorMessage adds the detail given to the
    // constructor at the end.
    EXPECT_EQ(copy.ConstructMessage(),
              "Missing the attribute 'name' of 'DataField'."
              "Error occurred in process 'DataDictionary'.");
    EXPECT_EQ(copy.GetErrorMessage(),
              "Missing the attribute 'name' of 'DataField'."
              "Error occurred in process 'DataDictionary'.at line 3: bad token");
}

TEST(VlmException, DetailFollowsTheMessageDirectly) {
    VlmException e(0, "expected '>'", &gErrorFormater);
    e.PutErrorMessage(260109);
    EXPECT_EQ(e.GetErrorMessage(), "Error in parsing the PMML file. Detailed message:expected '>'");
}

TEST(VlmException, CodeWithoutMessages) {
    // When no message was put, the text is looked up by the constructor's code.
    EXPECT_EQ(VlmException(260304, "", &gErrorFormater).GetErrorMessage(), "Error in building model.");
    EXPECT_EQ(VlmException(260304, "", &gErrorFormater).ConstructMessage(), "Error in building model.");
    EXPECT_EQ(VlmException(260304, "x", &gErrorFormater).GetErrorMessage(), "Error in building model.x");
    // With placeholders, the code's text is not formatted.
    EXPECT_EQ(VlmException(260120, "", &gErrorFormater).GetErrorMessage(),
              "Missing the attribute ''{0}'' of ''{1}''.");
    // Code 0 adds no text of its own, so the detail stands alone.
    EXPECT_EQ(VlmException(0, "only detail", &gErrorFormater).GetErrorMessage(), "only detail");
    EXPECT_EQ(VlmException(&gErrorFormater).GetErrorMessage(), "");
}

TEST(VlmException, WithoutFormatter) {
    VlmException e(nullptr);
    // Without a formatter the call reports false and stores no message, yet the code is still set.
    EXPECT_FALSE(e.PutErrorMessage(260120, "name", "DataField"));
    EXPECT_EQ(e.GetErrorCode(), 260120);
    EXPECT_TRUE(e.GetMessages().empty());
    EXPECT_EQ(e.ConstructMessage(), "");
    EXPECT_EQ(VlmException(260304, "detail", nullptr).GetErrorMessage(), "detail");
}

TEST(VlmException, CaughtByValueAfterThrow) {
    try {
        VlmException e(&gErrorFormater);
        e.PutErrorMessage(260303, "EBCDIC-XX", "encoding");
        throw e;
    } catch (const VlmException& caught) {
        EXPECT_EQ(caught.GetErrorCode(), 260303);
        EXPECT_EQ(caught.GetErrorMessage(), "Unsupported value 'EBCDIC-XX' of attribute 'encoding'.");
        // Leaving here on success means that the FAIL below is reached only if nothing was thrown.
        return;
    }
    FAIL() << "not thrown";
}

}  // namespace vlm_messages_test

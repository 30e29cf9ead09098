/*
 * Writes and reads saved objects as XML text with one tag per line. Apart from the root start tag,
 * a written line carries its line feed in front, not behind, and is indented by the object's
 * depth. The readers ignore that indentation and check element and attribute names as they go.
 * Lines are not read twice, so values have to be read back in the order and with matching types in
 * which they were written. A reader that returns false may already have consumed its line, which
 * rules out trying another reader on the same data.
 */
#include "statbase/xml/SaveXML.h"

#include "statbase/core/IOException.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

namespace AkXML_820 {

namespace {

// ---------------------------------------------------------------- writing

// "\n", depth tabs, <element value="text"/>
int WriteValueLine(std::ostream& out, int tabs, const std::string& element,
                   const std::string& attribute, std::string_view text) {
    // The text is inserted as it comes, so a caller with free text has to escape it first.
    std::string line;
    // The 8 covers the fixed characters: line feed, <, blank, =, two quotes, / and >. A negative
    // depth counts as 0, as it does in GetTabs.
    line.reserve(static_cast<std::size_t>(tabs > 0 ? tabs : 0) + element.size() +
                 attribute.size() + text.size() + 8);
    line += XMLUtil::ROWSEP;
    line += XMLUtil::GetTabs(tabs);
    line += XMLUtil::BEGIN_ELEMENT;
    line += element;
    line += XMLUtil::SPACE;
    line += attribute;
    line += XMLUtil::EQUAL;
    line += XMLUtil::QUOTE;
    line += text;
    line += XMLUtil::QUOTE;
    line += XMLUtil::BEGIN_END_ELEMENT;
    line += XMLUtil::END_ELEMENT;
    return Write(out, line);
}

template <typename Int>
int WriteInteger(std::ostream& out, int tabs, const std::string& element,
                 const std::string& attribute, Int value) {
    // A 64-bit integer needs at most 20 characters with its sign, so std::to_chars cannot run out
    // of room and r.ec is not looked at. It writes no terminating zero, hence the explicit length
    // below.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return WriteValueLine(out, tabs, element, attribute, std::string_view(buf, r.ptr - buf));
}

// ---------------------------------------------------------------- reading

// Splits a line into tokens the way the C tokenizer does (skip separators, take the text up
// to the next separator, consume that separator), but keeps its position in the object, so
// that readers share no state.
class LineTokens {
public:
    // Only a view is kept: the line must outlive this object and the tokens taken from it, and
    // must not change meanwhile.
    explicit LineTokens(std::string_view line) : fLine(line) {}

    // Each call may use other separators. For <Int value="0"/>, kValueSeparators gives Int,
    // kAttributeSeparators then gives value and consumes the =, and kValueSeparators skips the
    // quote and gives 0.
    bool Next(std::string_view separators, std::string_view& token) {
        std::size_t begin = fLine.find_first_not_of(separators, fPos);
        if (begin == std::string_view::npos) {
            // Moving to the end makes Rest() empty and further calls fail too; token keeps its old
            // content.
            fPos = fLine.size();
            return false;
        }
        std::size_t end = fLine.find_first_of(separators, begin);
        if (end == std::string_view::npos) {
            token = fLine.substr(begin);
            fPos = fLine.size();
        } else {
            token = fLine.substr(begin, end - begin);
            // end is an index inside the line, so fPos is at most the line's size and substr in
            // Rest() cannot throw.
            fPos = end + 1;
        }
        return true;
    }

    // The text from the current position to the end of the line.
    std::string_view Rest() const { return fLine.substr(fPos); }

private:
    std::string_view fLine;
    std::size_t fPos = 0;
};

// Without > in this set, an empty value="" yields the token />, which ParseWhole refuses as a
// number. The \r lets lines ending in CR LF be read.
constexpr std::string_view kValueSeparators(" \t\r\n=<\"");
constexpr std::string_view kStartXMLSeparators(" \t\r\n<>=\"");
constexpr std::string_view kStartObjSeparators(" \t\r\n<=\"");
constexpr std::string_view kEndObjSeparators(" \t\r\n<>");
// Blanks do not separate here, so the attribute name has to be followed directly by =; in value
// ="0" the token would be "value " and not match.
constexpr std::string_view kAttributeSeparators("=\"");

// Reads one line of any length; false when the stream is failed or bad afterwards.
bool ReadLine(std::istream& in, std::string& line) {
    std::getline(in, line);
    // A last line without a line feed sets only the end-of-file bit and still counts as read;
    // testing good() would lose it.
    return !in.fail();
}

// Reads a value line of the given element and positions the tokens behind "value".
bool ReadValueLine(std::istream& in, const std::string& element, const std::string& attribute,
                   std::string& line, LineTokens& tokens) {
    if (!ReadLine(in, line)) return false;
    // Set only after the read, because getline may move the string's buffer. The caller owns line,
    // since the tokens keep pointing into it after the return.
    tokens = LineTokens(line);
    std::string_view token;
    if (!tokens.Next(kValueSeparators, token) || token != element) return false;
    return tokens.Next(kAttributeSeparators, token) && token == attribute;
}

// The value token of a number line.
bool ReadNumberToken(std::istream& in, const std::string& element, const std::string& attribute,
                     std::string& line, std::string_view& token) {
    // Starts on an empty view because the line does not exist yet; ReadValueLine replaces it. The
    // token handed back points into the caller's line.
    LineTokens tokens{std::string_view()};
    if (!ReadValueLine(in, element, attribute, line, tokens)) return false;
    return tokens.Next(kValueSeparators, token);
}

// The whole token is one number of the target type, in range.
template <typename Number>
bool ParseWhole(std::string_view token, Number& value) {
    // Parsed into a local first, so value stays untouched on failure.
    Number parsed{};
    const char* end = token.data() + token.size();
    auto r = std::from_chars(token.data(), end, parsed);
    // Both tests are needed: 12a parses as 12 without an error but stops before the end, while an
    // out-of-range number reaches the end with an error. A leading + or blank is refused, and so
    // is a minus sign for an unsigned type.
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = parsed;
    return true;
}

template <typename Number>
bool ParseNumberLine(std::istream& in, const std::string& element, const std::string& attribute,
                     Number& value) {
    std::string line;
    std::string_view token;
    if (!ReadNumberToken(in, element, attribute, line, token)) return false;
    return ParseWhole(token, value);
}

// Turns the writer's character references back into their characters in one left-to-right
// pass; text produced by a replacement is not looked at again.
std::string Unescape(std::string_view text) {
    struct Reference {
        std::string_view fEntity;
        char fCharacter;
    };
    // The order of the entries does not matter, as none is the beginning of another. One pass
    // matters: &amp;lt; becomes &lt; and stays so, where repeated replacing would turn it into <.
    static constexpr Reference kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'},   {"&gt;", '>'},   {"&quot;", '"'},
        {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'}, {"&#32;", ' '},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '&') {
            bool replaced = false;
            for (const Reference& r : kReferences) {
                if (text.compare(i, r.fEntity.size(), r.fEntity) == 0) {
                    out += r.fCharacter;
                    i += r.fEntity.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        // An & that starts none of the known references is kept as ordinary text.
        out += c;
        ++i;
    }
    return out;
}

// The smallest number of bytes one item line of a counted list takes: <Int value="0"/> and
// the line feed that separates it from the next line (the last item may have none).
constexpr std::streamoff kMinItemBytes = 17;
// Upper limit, 1,048,576, for a count read from a stream that cannot report its size.
constexpr int kMaxCountUnknownSize = 1 << 20;

} // namespace

// ---------------------------------------------------------------- XMLObj

XMLObj::XMLObj(std::string name, int depth) : fName(std::move(name)), fDepth(depth) {}

// The name is written unescaped and ParseStartObj compares it unescaped, so it has to be free of
// double quotes and line breaks.
int XMLObj::StartObj(std::ostream& out) const {
    std::string line = XMLUtil::ROWSEP;
    line += XMLUtil::GetTabs(fDepth);
    line += XMLUtil::BEGIN_ELEMENT;
    line += SaveXMLTags::XML_ELE_OBJ;
    line += XMLUtil::SPACE;
    line += SaveXMLTags::XML_ATT_OBJ;
    line += XMLUtil::EQUAL;
    line += XMLUtil::QUOTE;
    line += fName;
    line += XMLUtil::QUOTE;
    line += XMLUtil::END_ELEMENT;
    return Write(out, line);
}

int XMLObj::WriteSubElement(std::ostream& out, int value) const {
    return WriteInteger(out, fDepth + 1, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT,
                        value);
}

// Shares the element with int. A value above INT_MAX, such as 3000000000, can be read back only
// through the unsigned overload of ParseValue.
int XMLObj::WriteSubElement(std::ostream& out, unsigned int value) const {
    return WriteInteger(out, fDepth + 1, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT,
                        value);
}

// Stored as 0 or 1 in the int element; ParseValue for bool accepts nothing else.
int XMLObj::WriteSubElement(std::ostream& out, bool value) const {
    return WriteInteger(out, fDepth + 1, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT,
                        value ? 1 : 0);
}

// The width of long depends on the platform: a value written where it has 64 bits is refused on
// reading where it has 32 and the value does not fit.
int XMLObj::WriteSubElement(std::ostream& out, long value) const {
    return WriteInteger(out, fDepth + 1, SaveXMLTags::XML_ELE_LONG, SaveXMLTags::XML_ATT_LONG,
                        value);
}

int XMLObj::WriteSubElement(std::ostream& out, double value) const {
    // Tested before formatting, so that the file holds the marker text instead of the number that
    // stands for a missing value in memory.
    if (value == MV::gMissingValue) {
        return WriteValueLine(out, fDepth + 1, SaveXMLTags::XML_ELE_DOUBLE,
                              SaveXMLTags::XML_ATT_DOUBLE, SaveXMLTags::XML_VAL_MISSING);
    }
    // Without a precision std::to_chars gives the shortest text that reads back as the same
    // double, in the classic format whatever the locale.
    char buf[64];
    // The longest shortest form, such as -2.2250738585072014e-308, has 24 characters, so the
    // buffer suffices.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return WriteValueLine(out, fDepth + 1, SaveXMLTags::XML_ELE_DOUBLE,
                          SaveXMLTags::XML_ATT_DOUBLE, std::string_view(buf, r.ptr - buf));
}

// Escaping turns quotes and line breaks into references, which keeps the value on one line, as the
// line-wise reader needs. Characters that Escape replaces by U+FFFD do not come back on reading.
int XMLObj::WriteSubElement(std::ostream& out, const std::string& value) const {
    return WriteValueLine(out, fDepth + 1, SaveXMLTags::XML_ELE_STRING,
                          SaveXMLTags::XML_ATT_STRING, XMLUtil::Escape(value));
}

// Without this overload a string literal would convert to bool and be written as 1. A null pointer
// is written as an empty string and reads back as one.
int XMLObj::WriteSubElement(std::ostream& out, const char* value) const {
    return WriteSubElement(out, std::string(value != nullptr ? value : ""));
}

// Nothing records which objects are open; the caller has to pair each StartObj with an EndObj.
int XMLObj::EndObj(std::ostream& out) const {
    std::string line = XMLUtil::ROWSEP;
    line += XMLUtil::GetTabs(fDepth);
    line += XMLUtil::BEGIN_ELEMENT;
    line += XMLUtil::BEGIN_END_ELEMENT;
    line += SaveXMLTags::XML_ELE_OBJ;
    line += XMLUtil::END_ELEMENT;
    return Write(out, line);
}

// ---------------------------------------------------------------- root

int StartRoot(std::ostream& out, std::string copyright) {
    // No line feed in front here, so anything already in the stream has to end its own line.
    std::string line = XMLUtil::BEGIN_ELEMENT;
    line += SaveXMLTags::XML_ELE_ROOT;
    line += XMLUtil::SPACE;
    line += SaveXMLTags::XML_ATT_COPYRIGHT;
    line += XMLUtil::EQUAL;
    line += XMLUtil::QUOTE;
    line += XMLUtil::Escape(copyright);
    line += XMLUtil::QUOTE;
    line += XMLUtil::END_ELEMENT;
    return Write(out, line);
}

int WriteHeader(std::ostream& out, std::string copyright) {
    return StartRoot(out, std::move(copyright));
}

// Adds no line feed behind the tag, so the file may end without one; ReadLine copes with that.
int EndRoot(std::ostream& out) {
    std::string line = XMLUtil::ROWSEP;
    line += XMLUtil::BEGIN_ELEMENT;
    line += XMLUtil::BEGIN_END_ELEMENT;
    line += SaveXMLTags::XML_ELE_ROOT;
    line += XMLUtil::END_ELEMENT;
    return Write(out, line);
}

int EndHeader(std::ostream& out) { return EndRoot(out); }

// ---------------------------------------------------------------- readers

bool ParseStartXML(std::istream& in) {
    const std::string_view expected[] = {"?xml", "!DOCTYPE", SaveXMLTags::XML_ELE_ROOT};
    std::string line;
    for (std::string_view first : expected) {
        if (!ReadLine(in, line)) return false;
        LineTokens tokens(line);
        std::string_view token;
        if (!tokens.Next(kStartXMLSeparators, token) || token != first) return false;
    }
    return true;
}

bool ParseStartObj(std::istream& in, const std::string& name) {
    std::string line;
    if (!ReadLine(in, line)) return false;
    // StartObj begins with a line feed, so a stream positioned just before it yields one empty
    // line first. Only one is skipped.
    if (line.empty() && !ReadLine(in, line)) return false;
    LineTokens tokens(line);
    std::string_view token;
    if (!tokens.Next(kStartObjSeparators, token) || token != SaveXMLTags::XML_ELE_OBJ) {
        return false;
    }
    if (!tokens.Next(kStartObjSeparators, token) || token != SaveXMLTags::XML_ATT_OBJ) {
        return false;
    }
    // The name is the text between the double quotes, blanks included, possibly empty.
    std::string_view rest = tokens.Rest();
    // Next consumed just the = behind the attribute name, so the opening quote must come now. Next
    // is not used for the name itself, because it would stop at a blank and skip over an empty
    // pair of quotes.
    if (rest.empty() || rest.front() != '"') return false;
    rest.remove_prefix(1);
    std::size_t close = rest.find('"');
    if (close == std::string_view::npos) return false;
    return rest.substr(0, close) == name;
}

bool ParseValue(std::istream& in, int& value) {
    return ParseNumberLine(in, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT, value);
}

bool ParseValue(std::istream& in, unsigned int& value) {
    return ParseNumberLine(in, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT, value);
}

bool ParseValue(std::istream& in, bool& value) {
    int parsed = 0;
    if (!ParseNumberLine(in, SaveXMLTags::XML_ELE_INT, SaveXMLTags::XML_ATT_INT, parsed)) {
        return false;
    }
    // Any other integer is an error, not true: 2 is refused and value stays as it was.
    if (parsed != 0 && parsed != 1) return false;
    value = parsed == 1;
    return true;
}

bool ParseValue(std::istream& in, long& value) {
    return ParseNumberLine(in, SaveXMLTags::XML_ELE_LONG, SaveXMLTags::XML_ATT_LONG, value);
}

bool ParseValue(std::istream& in, double& value) {
    std::string line;
    std::string_view token;
    if (!ReadNumberToken(in, SaveXMLTags::XML_ELE_DOUBLE, SaveXMLTags::XML_ATT_DOUBLE, line,
                         token)) return false;
    // The marker is not a number, so it has to be recognised before ParseWhole sees it.
    if (token == SaveXMLTags::XML_VAL_MISSING) {
        value = MV::gMissingValue;
        return true;
    }
    // std::from_chars is locale-free and accepts decimal and exponent forms, nan and inf;
    // it refuses a value that overflows or underflows the double range.
    return ParseWhole(token, value);
}

bool ParseValue(std::istream& in, std::string& value) {
    std::string line;
    LineTokens tokens{std::string_view()};
    if (!ReadValueLine(in, SaveXMLTags::XML_ELE_STRING, SaveXMLTags::XML_ATT_STRING, line,
                       tokens)) return false;
    // Everything behind value= and the opening quote up to the next quote or line break.
    std::string_view rest = tokens.Rest();
    // Next would skip both quotes of an empty value and return />, so the text is cut out by hand.
    if (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
    // Quotes inside the value were written as references, so the first plain quote is the closing
    // one.
    std::size_t end = rest.find_first_of("\"\r\n");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    // Unescaping has to follow the cut; done earlier, a restored quote would end the value too
    // soon.
    value = Unescape(rest);
    return true;
}

bool ParseEndObj(std::istream& in) {
    std::string line;
    if (!ReadLine(in, line)) return false;
    LineTokens tokens(line);
    std::string_view token;
    // Both < and > are separators, so the token of an end tag is the slash with the element name.
    if (!tokens.Next(kEndObjSeparators, token) || token.empty() || token.front() != '/') {
        return false;
    }
    return token.substr(1) == SaveXMLTags::XML_ELE_OBJ;
}

// Reads the length of a list and refuses one that the rest of the stream could not hold, before a
// caller reserves room or loops by it. It suits only lists whose items take at least kMinItemBytes
// each. count is set only on success.
bool ParseCount(std::istream& in, int& count) {
    int parsed = 0;
    if (!ParseValue(in, parsed) || parsed < 0) return false;
    // An empty list needs no size check, so the stream is not touched again.
    if (parsed == 0) {
        count = 0;
        return true;
    }
    // Bytes left in the stream, when it can tell.
    std::streamoff left = -1;
    const std::istream::pos_type here = in.tellg();
    if (here != std::istream::pos_type(-1)) {
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        // Back to the first item; without this the next read would start at the end of the stream.
        in.seekg(here);
        if (!in) return false;
        if (end != std::istream::pos_type(-1)) left = end - here;
    }
    if (left >= 0) {
        // The + 1 makes up for a missing last line feed. Two smallest items take 17 + 16 = 33
        // bytes, and (33 + 1) / 17 gives 2; with 32 bytes left the result is 1 and a count of 2 is
        // refused.
        if (parsed > (left + 1) / kMinItemBytes) return false;
    } else if (parsed > kMaxCountUnknownSize) {
        return false;
    }
    count = parsed;
    return true;
}

// Never returns normally. The message goes to std::cerr and not into the exception, which is
// thrown as a pointer: a handler has to catch IOException* and delete it.
void ThrowReadFailure(const char* message) {
    std::cerr << message;
    std::cerr.flush();
    throw new IOException();
}

} // namespace AkXML_820

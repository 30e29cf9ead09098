#ifndef STATBASE_XMLUTIL_H
#define STATBASE_XMLUTIL_H

#include <string>

namespace AkXML_820 {

// The fixed texts of the XML writer and its text helpers.
class XMLUtil {
public:
    static constexpr const char* FIRST_LINE = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    static constexpr const char* ROWSEP = "\n";
    static constexpr const char* ITEMINDENT = "\t";
    static constexpr const char* QUOTE = "\"";
    static constexpr const char* EQUAL = "=";
    static constexpr const char* BEGIN_ELEMENT = "<";
    static constexpr const char* BEGIN_PREPROCESSOR = "!";
    static constexpr const char* END_ELEMENT = ">";
    static constexpr const char* BEGIN_END_ELEMENT = "/";
    static constexpr const char* SPACE = " ";
    static constexpr const char* AMPERSAND = "&";
    static constexpr const char* LESS_THAN = "<";
    static constexpr const char* GREATER_THAN = ">";
    static constexpr const char* XML_AMPERSAND = "&amp;";
    static constexpr const char* XML_LESS_THAN = "&lt;";
    static constexpr const char* XML_GREATER_THAN = "&gt;";
    static constexpr const char* XML_QUOTE = "&quot;";
    static constexpr const char* XML_CHARREF_TAB = "&#9;";
    static constexpr const char* XML_CHARREF_NL = "&#10;";
    static constexpr const char* XML_CHARREF_CR = "&#13;";
    static constexpr const char* XML_CHARREF_SP = "&#32;";
    static constexpr const char* XML_SP_CHARREF_SP = " &#32;";
    // UTF-8 of U+FFFD, written in place of a character XML 1.0 does not allow.
    static constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

    // The attribute-value form of a text (to be put between double quotes). Characters XML 1.0
    // forbids (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) become
    // U+FFFD, and so does each maximal ill-formed UTF-8 subsequence (overlong forms,
    // surrogates, code points above U+10FFFF, stray or missing continuation bytes); then, in this order, & < > " tab, line feed and carriage return become
    // &amp; &lt; &gt; &quot; &#9; &#10; &#13;, every pair of blanks becomes a blank and &#32;,
    // and a blank in the first and then in the last position becomes &#32;, so that a parser
    // gives back every blank, tab and line break. Apostrophes stay as they are.
    static std::string Escape(const std::string& text);

    // The text-content form of a text: forbidden characters and ill-formed UTF-8 become
    // U+FFFD as in Escape, & becomes &amp;, < becomes &lt; and a carriage return &#13; (a
    // parser would turn a literal one into a line feed). A > becomes &gt; where it could end "]]>": behind "]]", and in the first
    // position or behind a leading "]", since the text before it in the document may end in
    // "]". Every other > stays as it is: a<b>&c is written a&lt;b>&amp;c.
    static std::string EscapeText(const std::string& text);

    // Replaces every occurrence of what, left to right, resuming behind each inserted text
    // (so inserted text is never searched again). An empty what changes nothing.
    static void ReplaceAll(std::string& text, const char* what, const std::string& by);
    // Replaces the first occurrence; its position, or -1 when there is none.
    static int ReplaceString(std::string& text, const char* what, const std::string& by);
    // Replaces the first occurrence at or after position, sets position to where it was found
    // and returns it; -1 (position unchanged) when position lies outside the text or nothing
    // is found.
    static int ReplaceAtPos(std::string& text, const char* what, const std::string& by,
                            int& position);

    // n tab characters; empty for n below 1.
    static std::string GetTabs(int n);
    // The integer in "%d" form.
    static std::string toString(int value);
};

} // namespace AkXML_820

#endif

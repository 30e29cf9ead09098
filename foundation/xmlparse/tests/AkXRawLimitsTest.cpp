// A name, attribute value, comment or processing instruction past its limit is refused while
// the document's bytes are read, long before the parser would have read and copied it whole;
// and documents whose markup the byte watch has to follow (references, multibyte characters,
// quotes and markup inside comments, CDATA sections and the document type) still read.

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXReadStatus.h"
#include "xmlparse/AkXSafeParser.h"

#include <gtest/gtest.h>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace xmlparse_raw_limits_test {

using AkXML_820::AkXReadStatus::kParseFailed;

// Longer than any limit, the 8 M characters of a comment included.
constexpr size_t kBig = size_t(24) << 20;

// Reserves the full size up front, because the results run to megabytes and growing the string
// step by step would copy them again and again.
std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The prolog goes directly before the root element, so a byte-order mark, an XML declaration or a
// document type belongs there. The body lands inside Header, where text, elements, comments, CDATA
// sections and processing instructions are all allowed.
std::string Document(const std::string& prolog, const std::string& body) {
    return prolog + "<PMML version='4.1'><Header>" + body + "</Header></PMML>";
}

// Both readers report in this one shape, with code 0 for success, so that each test can run the
// same checks over DOM and SAX.
struct Outcome {
    long code;
    std::string message;
    std::streamoff consumed; // bytes taken from the stream
};

Outcome ReadDOM(const std::string& xml) {
    AkXML_820::AkXMLReadWrite reader;
    std::istringstream in(xml);
    const auto status = reader.ParseToDOM(in);
    // A parse that ran to the end of the stream leaves its state flags set, and tellg would then
    // return -1. That value would slip under the upper bound on consumed bytes, so the flags are
    // cleared first.
    in.clear();
    return Outcome{status.GetErrorCode(), reader.GetXercesMessage(), static_cast<std::streamoff>(in.tellg())};
}

// Collects errors without throwing, so parse returns normally and ReadSAX can still ask for the
// stream position.
class FirstError : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) override {
        // The old value of the counter is tested, so only the first error sets the message and
        // later ones just add to the count.
        if (fatal++ == 0) message = AkXML_820::ToUTF8(e.getMessage());
    }
    // Recoverable errors go through the same counter, so a non-zero count means an error of either
    // kind.
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& e) override { fatalError(e); }
    int fatal = 0;
    std::string message;
};

Outcome ReadSAX(const std::string& xml) {
    // Declared first and therefore destroyed last, after the reader and the source that rely on
    // Xerces being initialised.
    AkXML_820::AkXPlatformInit init;
    AkXML_820::AkXSafeSAX2Reader reader;
    FirstError handler;
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    std::istringstream in(xml);
    AkXML_820::AkXInputSource source(in);
    reader->parse(source);
    in.clear();
    // The SAX parse returns no status, so one is made up here: 0 needs both the handler and the
    // reader's own count to be free of errors, and anything else becomes the code the DOM reader
    // gives for a refusal.
    const long code = handler.fatal == 0 && reader->getErrorCount() == 0 ? 0 : kParseFailed;
    return Outcome{code, handler.message, static_cast<std::streamoff>(in.tellg())};
}

struct Case {
    const char* label;
    std::string xml;
    std::string expectedInMessage; // empty: the document reads
};

// Each document holds one item of 24 << 20 = 25,165,824 bytes, well past the 9 << 20 = 9,437,184
// bytes the test lets a reader consume. The nine documents exist together, so the list takes over
// 200 MB. In the last one, brackets, quotes and "]>" inside literals, comments and a processing
// instruction must not be taken for the end of the document type, or the long value after it would
// be missed.
std::vector<Case> RefusedCases() {
    const std::string decl = "<?xml version='1.0'?>\n";
    return {
        {"a 24 MB attribute value", Document(decl, "<e a='" + std::string(kBig, 'x') + "'/>"), "has a value of"},
        {"a 24 MB attribute value after a byte-order mark and a Latin-1 declaration",
         Document("\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>", "<e b='1' a=\"" + std::string(kBig, 'x') + "\"/>"),
         "has a value of"},
        {"a 24 MB attribute name", Document(decl, "<e " + std::string(kBig, 'n') + "='1'/>"), "name of an attribute"},
        {"a 24 MB element name", Document(decl, "<" + std::string(kBig, 'n') + "/>"), "name of an element"},
        {"a 24 MB entity name",
         Document(decl + "<!DOCTYPE PMML [<!ENTITY " + std::string(kBig, 'n') + " 'x'>]>", ""), "name of an entity"},
        {"a 24 MB parameter entity name",
         Document(decl + "<!DOCTYPE PMML [<!ENTITY % " + std::string(kBig, 'n') + " 'x'>]>", ""), "name of an entity"},
        {"a 24 MB comment", Document(decl, "<!--" + std::string(kBig, 'c') + "-->"), "comment or processing instruction"},
        {"a 24 MB processing instruction", Document(decl, "<?pi " + std::string(kBig, 'p') + "?>"),
         "comment or processing instruction"},
        {"a 24 MB attribute value after a document type the watch follows through",
         Document(decl + "<!DOCTYPE PMML SYSTEM 'x[y' [<!-- a ' quote and ]> --><!ENTITY q \"]> 'y\">"
                         "<!ATTLIST e z CDATA '>'><?pi ]>?>]>",
                  "<!-- <e a=' --><![CDATA[<e a=']]>&q;<e a='" + std::string(kBig, 'x') + "'/>"),
         "has a value of"},
    };
}

std::vector<Case> ReadCases() {
    const std::string decl = "<?xml version='1.0'?>\n";
    // The limit counts characters after parsing, not bytes. The reference case has limit/2
    // references of 5 bytes and limit/4 of 6, about 4 times the limit in bytes, yet only three
    // quarters of it in characters. Likewise each "\r\n" becomes one character. In the markup
    // case, a quote or "<e a='" wrongly taken for an attribute would make the 2 MB run after it
    // count as a value.
    const size_t limit = AkXML_820::kAkXAttributeValueLimit;
    return {
        {"an attribute value of as many two-byte characters as allowed",
         Document(decl, "<e a='" + Repeat("\xC3\xA9", limit) + "'/>"), ""},
        {"an attribute value of as many Latin-1 characters as allowed",
         Document("<?xml version='1.0' encoding='ISO-8859-1'?>", "<e a='" + std::string(limit, '\xE9') + "'/>"), ""},
        {"an attribute value of references longer in bytes than the limit",
         Document(decl, "<e a='" + Repeat("&amp;", limit / 2) + Repeat("&#x41;", limit / 4) + "'/>"), ""},
        {"an attribute value with white space and line ends",
         Document(decl, "<e a='" + Repeat("ab\r\n", limit / 4) + "'/>"), ""},
        {"markup and quotes in text, a comment, a CDATA section and a processing instruction",
         Document(decl, "a=\"b' > c" + std::string(2 << 20, 'x') + "<!-- <e a=' " + std::string(2 << 20, 'x') +
                            " --><![CDATA[<e a='" + std::string(2 << 20, 'x') + "]]><?pi <e a=' " +
                            std::string(2 << 20, 'x') + "?>"),
         ""},
        {"a document type with quotes and markup in its literals and comments",
         Document(decl + "<!DOCTYPE PMML SYSTEM 'x[y' [<!-- a ' quote and ]> --><!ENTITY q \"]> 'y\">"
                         "<!ENTITY % p 'x'><!ATTLIST e z CDATA '>'><?pi ]>?>]>",
                  "<e a='" + std::string(limit - 1, 'x') + "'/>&q;"),
         ""},
    };
}

} // namespace xmlparse_raw_limits_test

TEST(AkXRawLimits, ItemsPastTheirLimitAreRefusedBeforeTheRestIsRead) {
    using namespace xmlparse_raw_limits_test;
    for (const Case& c : RefusedCases()) {
        // The list deduces one function pointer type, so both readers must keep the same
        // signature.
        for (auto read : {ReadDOM, ReadSAX}) {
            SCOPED_TRACE(std::string(c.label) + (read == ReadDOM ? " / DOM" : " / SAX"));
            const Outcome outcome = read(c.xml);
            EXPECT_EQ(outcome.code, kParseFailed);
            // The code is the same for any failed parse; only the text shows that the intended
            // limit was the one that refused the document.
            EXPECT_NE(outcome.message.find(c.expectedInMessage), std::string::npos) << outcome.message;
            // The parser reads in blocks of some tens of kilobytes: the refusal comes within a
            // few blocks of the limit (8 M characters at most), not at the end of the document.
            EXPECT_LT(outcome.consumed, std::streamoff(9) << 20);
        }
    }
}

TEST(AkXRawLimits, DocumentsTheWatchFollowsRead) {
    using namespace xmlparse_raw_limits_test;
    for (const Case& c : ReadCases()) {
        for (auto read : {ReadDOM, ReadSAX}) {
            SCOPED_TRACE(std::string(c.label) + (read == ReadDOM ? " / DOM" : " / SAX"));
            const Outcome outcome = read(c.xml);
            // Success is judged by the code alone; the content that was read is not compared.
            EXPECT_EQ(outcome.code, 0) << outcome.message;
        }
    }
}

TEST(AkXRawLimits, OtherEncodingsAreLeftToTheParsersChecks) {
    // A UTF-16 document is not watched byte by byte; its limits are still kept once the
    // parser has read the item.
    using namespace xmlparse_raw_limits_test;
    // Writes little-endian UTF-16 behind its byte-order mark: '<' becomes 3C 00. This works for
    // ASCII input only. The zero is appended as a char, since appending the literal "\0" would add
    // nothing.
    auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char ch : ascii) {
            out += ch;
            out += '\0';
        }
        return out;
    };
    const size_t limit = AkXML_820::kAkXAttributeValueLimit;
    // The value takes twice the limit in bytes but exactly the limit in characters, so it has to
    // read; the next document is one character longer and has to be refused.
    const std::string within = utf16(Document("<?xml version='1.0' encoding='UTF-16'?>", "<e a='" + std::string(limit, 'x') + "'/>"));
    const std::string past = utf16(Document("<?xml version='1.0' encoding='UTF-16'?>", "<e a='" + std::string(limit + 1, 'x') + "'/>"));
    for (auto read : {ReadDOM, ReadSAX}) {
        // The second read runs only when the check fails, to supply its message.
        EXPECT_EQ(read(within).code, 0) << read(within).message;
        const Outcome refused = read(past);
        EXPECT_EQ(refused.code, kParseFailed);
        EXPECT_NE(refused.message.find("has a value of"), std::string::npos) << refused.message;
    }
}

TEST(AkXRawLimits, TheMessageBelongsToTheDocumentThatPassedTheLimit) {
    // After a refusal, the next document's own error is reported with the parser's text.
    using namespace xmlparse_raw_limits_test;
    // One reader serves all three parses, because what it carries from one to the next is the
    // subject of the test.
    AkXML_820::AkXMLReadWrite reader;
    {
        std::istringstream in(Document("", "<" + std::string(AkXML_820::kAkXNameLimit + 1, 'n') + "/>"));
        EXPECT_EQ(reader.ParseToDOM(in).GetErrorCode(), kParseFailed);
        EXPECT_NE(reader.GetXercesMessage().find("name of an element"), std::string::npos) << reader.GetXercesMessage();
    }
    {
        // The end tag does not match the open element, an error of form that has nothing to do
        // with any limit.
        std::istringstream in("<PMML><a></PMML>");
        EXPECT_EQ(reader.ParseToDOM(in).GetErrorCode(), kParseFailed);
        EXPECT_EQ(reader.GetXercesMessage().find("more than"), std::string::npos) << reader.GetXercesMessage();
    }
    {
        // A good document after two failures shows that neither failure sticks to the reader.
        std::istringstream in(Document("", "<e a='1'/>"));
        EXPECT_TRUE(reader.ParseToDOM(in).IsOK()) << reader.GetXercesMessage();
    }
}

// Documents that grow without bound while they are parsed, or nest without bound: every reader
// of the library refuses them with a parse failure and a message naming the limit, quickly and
// in little memory, while documents the system writes (with a document type and a few short
// declarations) still read.

#include "xmlparse/AkXSafeParser.h"

#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXReadStatus.h"

#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DeclHandler.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <sys/resource.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ak_x_document_limits_test {

using namespace AkXML_820;
XERCES_CPP_NAMESPACE_USE

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature test has its own #if because a compiler without that operator cannot parse the
// call, even behind a defined() check in the same condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

#ifdef NDEBUG
// NDEBUG stands for an optimised build here; in other builds the memory bound is not checked.
constexpr bool kOptimised = !kSanitized;
#else
constexpr bool kOptimised = false;
#endif

// The bound on the growth of the peak resident size (MB) while one document is refused. It holds
// for an optimised build without sanitizers, whose allocator keeps its own shadow and quarantine.
constexpr long kMegabytesBound = 200;

// ru_maxrss is a high-water mark in kilobytes on Linux and does not fall when memory is released.
// The difference of two readings is therefore the growth beyond the earlier peak, not the memory
// used in between.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    // Reserving the full size first avoids regrowth while documents of up to a million tags are
    // built.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A PMML document with a settings chain, so that every reader gets as far as it can; the
// document type and the header's content are the test's.
std::string Wrap(const std::string& doctype, const std::string& inside) {
    // The document type has to come after the XML declaration and before the root. The wrapper has
    // seven elements, and inside sits below PMML and Header, so its outermost element is at depth
    // 3. The depth and element counts in the tests rely on both numbers.
    return "<?xml version='1.0'?>\n" + doctype +
           "\n<PMML version='4.1'><DataDictionary/><MiningBuildTask><Extension><Parameters>"
           "<Parameter name='p' value='v'/></Parameters></Extension></MiningBuildTask>"
           "<Header>" + inside + "</Header></PMML>";
}

// The deepest element is at depth + 2, counting PMML and Header.
std::string Nested(size_t depth) { return Wrap("", Repeat("<a>", depth) + Repeat("</a>", depth)); }

// An element with `count` attributes a0 .. a<count-1>.
std::string ManyAttributes(size_t count) {
    // The names must differ, because a repeated attribute on one element is an error in XML itself
    // and would fail for another reason than the limit.
    std::string out = "<e";
    for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "='1'";
    return out + "/>";
}

// A document type declaring `count` entities e0 .. e<count-1>.
std::string ManyEntities(size_t count) {
    std::string out = "<!DOCTYPE PMML [";
    for (size_t i = 0; i < count; ++i) out += "<!ENTITY e" + std::to_string(i) + " 'x'>";
    return out + "]>";
}

// A document type of `lists` attribute-list declarations for one element, each declaring
// `perList` attributes (named a0, a1, ... over all the lists) with the given default ("#IMPLIED"
// for none).
std::string ManyAttributeLists(size_t lists, size_t perList, const std::string& defaultValue = "#IMPLIED") {
    std::string out = "<!DOCTYPE PMML [";
    // The counter runs on over all the lists, since a repeated declaration of an attribute would
    // not add a new one. Two lists of two declare a0 and a1, then a2 and a3. With perList 0 the
    // lists are empty, which XML allows, so that only the lists themselves are counted.
    size_t next = 0;
    for (size_t i = 0; i < lists; ++i) {
        out += "<!ATTLIST Zz";
        for (size_t j = 0; j < perList; ++j) out += " a" + std::to_string(next++) + " CDATA " + defaultValue;
        out += ">";
    }
    return out + "]>";
}

constexpr size_t k50MB = size_t(50) << 20;

// What a SAX reader delivered.
class SAXCounter : public DefaultHandler {
public:
    // The library may deliver one text in several calls, so the lengths are added up.
    void characters(const XMLCh* const, const XMLSize_t length) override { chars += length; }
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const, const Attributes& attrs) override {
        ++elements;
        // The attributes include those filled in from defaults in the document type, so the values
        // a document gains that way are counted too.
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) chars += XERCES_CPP_NAMESPACE::XMLString::stringLen(attrs.getValue(i));
    }
    void fatalError(const SAXParseException& e) override {
        // The message of the first error is kept and later ones only raise the count. Nothing is
        // thrown, unlike in DefaultHandler, so parse() returns normally and the caller must look
        // at fatal.
        if (fatal++ == 0) message = ToUTF8(e.getMessage());
    }
    // Recoverable errors count as fatal, so a reader cannot pass a document it has complained
    // about.
    void error(const SAXParseException& e) override { fatalError(e); }

    size_t chars = 0;
    size_t elements = 0;
    int fatal = 0;
    std::string message;
};

// The outcome of one reader on one document: the status code (0 for OK) and the message.
struct Outcome {
    long code;
    std::string message;
};

using Reader = std::function<Outcome(const std::string&)>;

struct NamedReader {
    const char* name;
    Reader read;
};

// The DOM readers share one road: parse the text, answer the status and the parser's message.
template <class Parser>
Outcome ParseToDOMWith(const std::string& xml) {
    // A new parser for every call keeps one document's state from affecting the next; reuse of a
    // parser has its own test at the end.
    Parser parser;
    std::istringstream in(xml);
    const auto status = parser.ParseToDOM(in);
    return Outcome{status.GetErrorCode(), parser.GetXercesMessage()};
}

std::vector<NamedReader> Readers() {
    return {
        {"AkXMLReadWrite", ParseToDOMWith<AkXMLReadWrite>},
        {"AkPMMLParser", ParseToDOMWith<AkPMMLParser>},
        {"AkSettingsParser", ParseToDOMWith<AkSettingsParser>},
        {"AkXSafeSAX2Reader",
         [](const std::string& xml) {
             // The library must be initialised before the reader is created. Declared first, this
             // object is also destroyed last, after everything that uses the library.
             AkXPlatformInit init;
             AkXSafeSAX2Reader reader;
             SAXCounter handler;
             reader->setContentHandler(&handler);
             reader->setErrorHandler(&handler);
             std::istringstream in(xml);
             AkXInputSource source(in);
             reader->parse(source);
             // Both the handler and the reader's own error count must be clear before the document
             // is taken as read.
             if (handler.fatal == 0 && reader->getErrorCount() == 0) return Outcome{0, ""};
             // The code is the one expected of the DOM readers, so all readers can be checked by
             // the same lines.
             return Outcome{AkXReadStatus::kParseFailed, handler.message};
         }},
    };
}

struct HostileCase {
    const char* label;
    // A function rather than a string, so that each document is built only when its case runs and
    // the 50 MB ones are not all held at once.
    std::function<std::string()> document;
    // Text that identifies the limit expected to stop the document, so that a refusal for another
    // reason fails the test.
    std::string expectedInMessage;
};

// Cases come in two kinds: documents far beyond a limit, which must not cost memory in proportion,
// and documents one step past it, which fix the exact boundary. The last case declares 200
// defaults of 4,000 characters, only 800,000 in all; copied again at the end of every list, they
// make 1 + 2 + ... + 200 = 20,100 copies, or about 80 million characters.
std::vector<HostileCase> HostileCases() {
    const std::string declared = std::to_string(kAkXDeclaredValueLimit);
    const std::string expanded = std::to_string(kAkXExpandedTextLimit);
    const std::string depth = std::to_string(kAkXDepthLimit);
    return {
        {"a 1 MB entity referenced 2,000 times",
         [] {
             // Expanded, the references would give about 2 GB of text. The message expected is the
             // one for declared values, so the declaration itself has to be refused.
             return Wrap("<!DOCTYPE PMML [<!ENTITY big '" + std::string(1 << 20, 'x') + "'>]>",
                         Repeat("&big;", 2000));
         },
         declared},
        {"a 1 MB attribute default on 2,000 elements",
         [] {
             // Every e lacks the attribute and would receive its own copy of the default, again
             // about 2 GB.
             return Wrap("<!DOCTYPE PMML [<!ATTLIST e a CDATA '" + std::string(1 << 20, 'x') + "'>]>",
                         Repeat("<e/>", 2000));
         },
         declared},
        {"an attribute default built from entity references",
         [] {
             // References in an attribute default are expanded at the declaration, so the 30
             // characters written here stand for 10,000. The check must look at the expanded
             // value.
             return Wrap("<!DOCTYPE PMML [<!ENTITY k '" + std::string(1000, 'x') + "'><!ATTLIST e a CDATA '" +
                             Repeat("&k;", 10) + "'>]>",
                         "<e/>");
         },
         declared},
        {"an entity just within the declared limit referenced 1,000 times",
         [] {
             // The declaration is exactly at its limit and passes, so only the running total over
             // the references can stop this document.
             return Wrap("<!DOCTYPE PMML [<!ENTITY big '" + std::string(kAkXDeclaredValueLimit, 'x') + "'>]>",
                         Repeat("&big;", 1000));
         },
         expanded},
        {"nested entities",
         [] {
             // References inside an entity's value stay unexpanded until use, so a's declaration
             // is only 300 characters long. Each use yields 100 times 4,000, or 400,000
             // characters, and nine uses yield 3.6 million.
             return Wrap("<!DOCTYPE PMML [<!ENTITY b '" + std::string(4000, 'x') + "'><!ENTITY a '" +
                             Repeat("&b;", 100) + "'>]>",
                         Repeat("&a;", 9));
         },
         expanded},
        {"markup inside an entity",
         [] {
             // The entity holds tags and no character data. Its 4,000 characters used 900 times
             // give 3.6 million, so the total has to count replaced markup and not just text.
             return Wrap("<!DOCTYPE PMML [<!ENTITY m '" + Repeat("<x/>", 1000) + "'>]>", Repeat("&m;", 900));
         },
         expanded},
        {"an attribute default just within the declared limit on 2,000 elements",
         [] {
             // Defaults copied into elements have to count towards the same total as entity text,
             // although no reference appears in the document.
             return Wrap("<!DOCTYPE PMML [<!ATTLIST e a CDATA '" + std::string(kAkXDeclaredValueLimit, 'x') + "'>]>",
                         Repeat("<e/>", 2000));
         },
         expanded},
        {"100,000 elements deep", [] { return Nested(100000); }, depth},
        {"1,000,000 elements deep", [] { return Nested(1000000); }, depth},
        {"one element past the depth limit",
         [] { return Wrap("", Repeat("<a>", kAkXDepthLimit - 2) + "<b/>" + Repeat("</a>", kAkXDepthLimit - 2)); },
         depth},
        {"100,000 attributes on one element", [] { return Wrap("", ManyAttributes(100000)); },
         "attributes; at most " + std::to_string(kAkXAttributeLimit)},
        {"one attribute past the limit", [] { return Wrap("", ManyAttributes(kAkXAttributeLimit + 1)); },
         "attributes; at most"},
        {"200,000 entity declarations", [] { return Wrap(ManyEntities(200000), ""); },
         "more than " + std::to_string(kAkXEntityDeclarationLimit) + " entities"},
        {"one entity declaration past the limit", [] { return Wrap(ManyEntities(kAkXEntityDeclarationLimit + 1), ""); },
         "entities"},
        {"a 50 MB attribute value", [] { return Wrap("", "<e a='" + std::string(k50MB, 'x') + "'/>"); },
         "has a value of"},
        {"an attribute value one past the limit",
         [] { return Wrap("", "<e a='" + std::string(kAkXAttributeValueLimit + 1, 'x') + "'/>"); }, "has a value of"},
        {"a 50 MB element name", [] { return Wrap("", "<" + std::string(k50MB, 'n') + "/>"); },
         "name of an element"},
        {"a 50 MB attribute name", [] { return Wrap("", "<e " + std::string(k50MB, 'n') + "='1'/>"); },
         "name of an attribute"},
        {"an element name one past the limit", [] { return Wrap("", "<" + std::string(kAkXNameLimit + 1, 'n') + "/>"); },
         "name of an element"},
        {"a 50 MB entity name",
         [] { return Wrap("<!DOCTYPE PMML [<!ENTITY " + std::string(k50MB, 'n') + " 'x'>]>", ""); },
         "name of an entity"},
        {"a 50 MB text", [] { return Wrap("", "<e>" + std::string(k50MB, 't') + "</e>"); },
         "text of the document is longer"},
        {"a text one past the limit in two parts",
         [] { return Wrap("", "<e>" + std::string(kAkXTextLimit / 2, 't') + "<![CDATA[" +
                                  std::string(kAkXTextLimit / 2 + 1, 'c') + "]]></e>"); },
         "text of the document is longer"},
        {"a 50 MB comment", [] { return Wrap("", "<!--" + std::string(k50MB, 'c') + "-->"); },
         "comment or processing instruction"},
        {"100,000 attribute-list declarations for one element",
         [] { return Wrap(ManyAttributeLists(100000, 1), "<Zz/>"); },
         "more than " + std::to_string(kAkXAttributeDeclarationLimit) + " attribute-list declarations"},
        {"one attribute-list declaration past the limit",
         [] { return Wrap(ManyAttributeLists(kAkXAttributeDeclarationLimit + 1, 0), ""); },
         "attribute-list declarations"},
        {"100,000 attributes declared in one list", [] { return Wrap(ManyAttributeLists(1, 100000), ""); },
         "declares more than " + std::to_string(kAkXAttributeDeclarationLimit) + " attributes"},
        {"one attribute declared past the limit, two to a list",
         [] { return Wrap(ManyAttributeLists(kAkXAttributeDeclarationLimit / 2 + 1, 2), ""); },
         "declares more than " + std::to_string(kAkXAttributeDeclarationLimit) + " attributes"},
        {"long defaults copied again at the end of every list for their element",
         [] { return Wrap(ManyAttributeLists(200, 1, "'" + std::string(4000, 'v') + "'"), ""); },
         expanded},
    };
}

TEST(AkXDocumentLimits, HostileDocumentsFailInLittleMemory) {
    for (const auto& c : HostileCases()) {
        // Built before the first reading of the peak, so the document's own size is not charged to
        // the reader.
        const std::string xml = c.document();
        for (const auto& reader : Readers()) {
            SCOPED_TRACE(std::string(c.label) + " / " + reader.name);
            const long before = PeakMegabytes();
            const Outcome outcome = reader.read(xml);
            EXPECT_EQ(outcome.code, AkXReadStatus::kParseFailed);
            // The status alone would be the same for any malformed document; the message shows
            // that the intended limit was the one reached.
            EXPECT_NE(outcome.message.find(c.expectedInMessage), std::string::npos) << outcome.message;
            if (kOptimised) {
                EXPECT_LT(PeakMegabytes() - before, kMegabytesBound);
            }
        }
    }
}

TEST(AkXDocumentLimits, DocumentsWithinTheLimitsRead) {
    struct Case {
        const char* label;
        std::string xml;
    };
    // These are the accepted neighbours of the refused cases. For depth, PMML and Header add two
    // levels: limit - 3 nested elements plus b end exactly at the limit, while the refused
    // document has one more. For text, two runs at the full limit are accepted with an element
    // between them, whereas text joined to a CDATA section is refused as one run, so the limit
    // applies to a run and not to the whole document.
    const std::vector<Case> cases = {
        {"the deepest document allowed",
         Wrap("", Repeat("<a>", kAkXDepthLimit - 3) + "<b/>" + Repeat("</a>", kAkXDepthLimit - 3))},
        {"a declared entity and an attribute default at the limit",
         Wrap("<!DOCTYPE PMML [<!ENTITY k '" + std::string(kAkXDeclaredValueLimit, 'x') + "'><!ATTLIST e a CDATA '" +
                  std::string(kAkXDeclaredValueLimit, 'y') + "'>]>",
              "&k;<e/>")},
        {"a long document without a document type", Wrap("", Repeat("<e a='abcdefghij'>text</e>", 20000))},
        {"attributes, entities, names, values and texts at their limits",
         Wrap(ManyEntities(kAkXEntityDeclarationLimit),
              ManyAttributes(kAkXAttributeLimit) + "<" + std::string(kAkXNameLimit, 'n') + " " +
                  std::string(kAkXNameLimit, 'a') + "='" + std::string(kAkXAttributeValueLimit, 'v') + "'>" +
                  std::string(kAkXTextLimit, 't') + "<e/>" + std::string(kAkXTextLimit, 't') + "</" +
                  std::string(kAkXNameLimit, 'n') + ">")},
        {"many short references",
         Wrap("<!DOCTYPE PMML [<!ENTITY co 'Example &amp; Co'><!ATTLIST e a CDATA 'dflt'>]>",
              Repeat("&co;", kAkXEntityExpansionLimit) + Repeat("<e/>", 20000))},
        {"attribute-list declarations for one element at the limit",
         Wrap(ManyAttributeLists(kAkXAttributeDeclarationLimit, 1), "<Zz a0='1'/>")},
        {"attributes declared at the limit in one list, with short defaults",
         Wrap(ManyAttributeLists(1, kAkXAttributeDeclarationLimit, "'d'"), Repeat("<Zz/>", 100))},
    };
    for (const auto& c : cases) {
        for (const auto& reader : Readers()) {
            SCOPED_TRACE(std::string(c.label) + " / " + reader.name);
            const Outcome outcome = reader.read(c.xml);
            EXPECT_EQ(outcome.code, 0) << outcome.message;
        }
    }
}

// A SAX reader's declaration handler is told of the attributes declared up to the limit, and of
// none after: the reading stops there rather than at the end of the document type.
TEST(AkXDocumentLimits, AttributeDeclarationsPastTheLimitAreNotRead) {
    // DeclHandler's functions are pure virtual, so all four are defined although only the
    // attribute declarations are counted.
    class Declarations : public DeclHandler {
    public:
        void elementDecl(const XMLCh* const, const XMLCh* const) override {}
        void attributeDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const,
                           const XMLCh* const) override {
            ++attributes;
        }
        void internalEntityDecl(const XMLCh* const, const XMLCh* const) override {}
        void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
        size_t attributes = 0;
    };
    // One attribute per list tests the stop between lists, and three test it where the limit may
    // fall inside a list. 100,000 / 3 gives 33,333 lists, or 99,999 attributes.
    for (const size_t perList : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(perList);
        AkXPlatformInit init;
        AkXSafeSAX2Reader reader;
        SAXCounter handler;
        Declarations declarations;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setDeclarationHandler(&declarations);
        std::istringstream in(Wrap(ManyAttributeLists(100000 / perList, perList), ""));
        AkXInputSource source(in);
        reader->parse(source);
        EXPECT_EQ(handler.fatal, 1);
        EXPECT_LE(declarations.attributes, kAkXAttributeDeclarationLimit);
        // The lower bound allows for the last list being cut short, so up to perList attributes
        // below the limit may go unreported.
        EXPECT_GE(declarations.attributes, kAkXAttributeDeclarationLimit - perList);
        // The document type comes before the root, so a reading that stops there reports no
        // element at all.
        EXPECT_EQ(handler.elements, 0u);
    }
}

TEST(AkXDocumentLimits, WrittenDocumentsWithADocumentTypeRead) {
    XMLDocType docType("PMML", "pmml.dtd", 0);
    docType.AddExtension("<!ENTITY vendor \"Example &amp; Co\">");
    // The parameter below is written without a type attribute, and this declaration supplies the
    // default "string" for it.
    docType.AddExtension("<!ATTLIST Parameter type CDATA \"string\">");
    XMLElement root("PMML");
    root.AddAttribute("version", "4.1");
    root.AddElement(XMLElement::Create("DataDictionary"));
    auto* task = XMLElement::Create("MiningBuildTask");
    auto* extension = XMLElement::Create("Extension");
    auto* parameters = XMLElement::Create("Parameters");
    auto* parameter = XMLElement::Create("Parameter");
    parameter->AddAttribute("name", "p");
    parameter->AddAttribute("value", "v");
    parameters->AddElement(parameter);
    extension->AddElement(parameters);
    task->AddElement(extension);
    root.AddElement(task);
    std::ostringstream out;
    WriteTree(out, &docType, &root, true);
    // Checks that the document type was really written; without it the reads below would say
    // nothing about declarations.
    ASSERT_NE(out.str().find("<!DOCTYPE PMML SYSTEM"), std::string::npos) << out.str();
    for (const auto& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        // The document names pmml.dtd, which this test does not provide, and every reader must
        // still accept it.
        EXPECT_EQ(reader.read(out.str()).code, 0);
    }
    AkSettingsParser settings;
    std::istringstream in(out.str());
    ASSERT_TRUE(settings.ParseToDOM(in).IsOK()) << settings.GetXercesMessage();
    std::string value;
    EXPECT_TRUE(settings.GetParameter("p", value).IsOK());
    EXPECT_EQ(value, "v");
    EXPECT_EQ(settings.GetParameterType("p"), AkSettingsParser::PT_STRING);
}

TEST(AkXDocumentLimits, AReaderRefusingADocumentReadsTheNextOne) {
    // The limits and the message are per document: after a refusal the same parser reads a
    // good document, and a later malformed one gets the library's own message.
    AkXMLReadWrite rw;
    {
        std::istringstream in(Nested(kAkXDepthLimit + 5));
        EXPECT_EQ(rw.ParseToDOM(in).GetErrorCode(), AkXReadStatus::kParseFailed);
        EXPECT_NE(rw.GetXercesMessage().find("nested"), std::string::npos) << rw.GetXercesMessage();
    }
    {
        std::istringstream in(Nested(kAkXDepthLimit - 5));
        EXPECT_TRUE(rw.ParseToDOM(in).IsOK()) << rw.GetXercesMessage();
    }
    {
        // The end tag does not match the open a, so this fails for its form and not for its depth.
        // The message must be a new one, not the "nested" text left from the first document.
        std::istringstream in("<PMML><a></PMML>");
        EXPECT_EQ(rw.ParseToDOM(in).GetErrorCode(), AkXReadStatus::kParseFailed);
        EXPECT_EQ(rw.GetXercesMessage().find("nested"), std::string::npos) << rw.GetXercesMessage();
        EXPECT_FALSE(rw.GetXercesMessage().empty());
    }

    AkXPlatformInit init;
    // One reader serves both passes, the refused document first, so a depth count or error state
    // left over would make the second pass fail.
    AkXSafeSAX2Reader reader;
    for (size_t depth : {kAkXDepthLimit + 5, kAkXDepthLimit - 5}) {
        SAXCounter handler;
        // The handler lives for one pass only, so it has to be set again before the next parse.
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        std::istringstream in(Nested(depth));
        AkXInputSource source(in);
        reader->parse(source);
        // A refusal must reach the handler exactly once, and the good document after it must
        // report no error.
        EXPECT_EQ(handler.fatal, depth > kAkXDepthLimit ? 1 : 0) << handler.message;
        // The wrapper holds seven elements besides the nested ones; a refused document stops
        // before its deepest element.
        if (depth > kAkXDepthLimit) {
            EXPECT_LT(handler.elements, depth + 7);
        } else {
            EXPECT_EQ(handler.elements, depth + 7);
        }
    }
}

}  // namespace ak_x_document_limits_test

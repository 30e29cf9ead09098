// The parser scope, its lock, the DOM parse with its error mapping and the document pre-scan.
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoreSax2Parser.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/XercesWrapper.h"
#include "pmmlcore/sfMutex.h"
#include "xmlparse/AkXInputSource.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace parser_scope_test {

using namespace AkVelmoraScore_820;
XERCES_CPP_NAMESPACE_USE

// A parser that counts its destructions, to see that GetDocElement deletes it on failure.
std::atomic<int> gDeletedParsers{0};
class CountingParser : public ScoreDOMParser {
public:
    ~CountingParser() override { ++gDeletedParsers; }
};

struct Thrown {
    int code = 0;
    std::string text;
    std::string detail;
};

// Parses `xml` with a counting factory-style parser inside its own scope; fills `thrown` when the
// parse fails. Answers the root element's name on success.
std::string ParseInScope(const std::string& xml, Thrown& thrown) {
    try {
        XercesWrapper scope;
        std::istringstream in(xml);
        CountingParser* parser = new CountingParser();
        DOMDocument* document = GetDocElement(parser, in);
        char* name = XMLString::transcode(document->getDocumentElement()->getTagName());
        std::string result = name;
        XMLString::release(&name);
        delete parser;
        return result;
    } catch (const VlmException& e) {
        // Caught after the scope ended: the texts must not depend on the platform.
        thrown.code = e.GetErrorCode();
        thrown.text = e.GetErrorMessage();
        thrown.detail = e.GetDetail();
    }
    return std::string();
}

TEST(ParserLock, LockTypesAndRecursion) {
    sfMutex mutex;
    EXPECT_TRUE(mutex.lock(sfMutex::kBlocking, __FILE__, __LINE__));
    EXPECT_TRUE(mutex.lock(sfMutex::kTry, __FILE__, __LINE__));  // recursive: the holder may lock again
    EXPECT_FALSE(mutex.lock(static_cast<sfMutex::LockType>(7), __FILE__, __LINE__));

    bool otherTook = true;
    std::thread other([&] { otherTook = mutex.trylock(__FILE__, __LINE__); });
    other.join();
    EXPECT_FALSE(otherTook);

    EXPECT_TRUE(mutex.unlock(__FILE__, __LINE__));
    EXPECT_TRUE(mutex.unlock(__FILE__, __LINE__));
    std::thread again([&] {
        sfGuard guard(mutex, sfMutex::kTry);
        otherTook = guard.IsLocked();
    });
    again.join();
    EXPECT_TRUE(otherTook);
    // The guard released it again.
    EXPECT_TRUE(mutex.trylock(__FILE__, __LINE__));
    EXPECT_TRUE(mutex.unlock(__FILE__, __LINE__));
}

TEST(ParserScope, LockIsNotHeldWhileTheScopeLives) {
    XercesWrapper scope;
    EXPECT_TRUE(scope.IsInitialized());
    bool otherTook = false;
    std::thread other([&] {
        otherTook = XercesLock.trylock(__FILE__, __LINE__);
        if (otherTook) XercesLock.unlock(__FILE__, __LINE__);
    });
    other.join();
    EXPECT_TRUE(otherTook);
}

TEST(ParserScope, TwoParsesInARow) {
    for (int i = 0; i < 2; ++i) {
        Thrown thrown;
        EXPECT_EQ(ParseInScope("<PMML version=\"4.2\"><Header/></PMML>", thrown), "PMML");
        EXPECT_EQ(thrown.code, 0) << thrown.text;
    }
}

TEST(ParserScope, OverlappingScopesOnSeveralThreadsShareThePlatform) {
    // Each thread opens and closes its own scopes while the others parse; the lock serialises
    // the platform's set-up and tear-down, the platform's count keeps it alive for the others.
    std::atomic<int> parsed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                Thrown thrown;
                if (ParseInScope("<PMML><Header/></PMML>", thrown) == "PMML") ++parsed;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(parsed, 40);
}

TEST(ParserScope, ScopeInsideTheHostsPlatformLeavesItUsable) {
    XMLPlatformUtils::Initialize();
    {
        Thrown thrown;
        EXPECT_EQ(ParseInScope("<PMML><DataDictionary/></PMML>", thrown), "PMML");
        ParseInScope("<PMML>", thrown);
        EXPECT_EQ(thrown.code, 260109);
    }
    // The host's platform still works: its memory manager, its transcoder and a parse of its own.
    ASSERT_NE(XMLPlatformUtils::fgMemoryManager, nullptr);
    XMLCh* text = XMLString::transcode("host");
    char* back = XMLString::transcode(text);
    EXPECT_STREQ(back, "host");
    XMLString::release(&back);
    XMLString::release(&text);
    {
        std::unique_ptr<ScoreDOMParser> parser(ScoreParserFactory::MakeDOMParser());
        std::istringstream in("<Host/>");
        AkXML_820::AkXInputSource source(in);
        parser->parse(source);
        ASSERT_NE(parser->getDocument(), nullptr);
        EXPECT_NE(parser->getDocument()->getDocumentElement(), nullptr);
    }
    XMLPlatformUtils::Terminate();
}

TEST(ParserScope, ParseFailuresAreNumberedAndDeleteTheParser) {
    struct Case {
        const char* xml;
        int code;
        const char* detailPart;  // a piece of the parser's text, or "" when there is none
    };
    const Case cases[] = {
        {"", 260109, ""},                              // no XML at all
        {"just text", 260109, ""},                     // no XML at all
        {"<PMML><Header></PMML>", 260109, "Header"},   // mismatched end tag, after half a DOM
        {"<PMML a=\"1\" a=\"2\"/>", 260109, "a"},      // repeated attribute
    };
    for (const Case& c : cases) {
        const int deletedBefore = gDeletedParsers;
        Thrown thrown;
        EXPECT_EQ(ParseInScope(c.xml, thrown), "") << c.xml;
        EXPECT_EQ(thrown.code, c.code) << c.xml;
        EXPECT_EQ(gDeletedParsers, deletedBefore + 1) << c.xml;
        EXPECT_EQ(thrown.text.rfind("Error in parsing the PMML file. Detailed message:", 0), 0u) << thrown.text;
        EXPECT_FALSE(thrown.detail.empty()) << c.xml;
        EXPECT_NE(thrown.detail.find(c.detailPart), std::string::npos) << thrown.detail;
        EXPECT_EQ(thrown.text, "Error in parsing the PMML file. Detailed message:" + thrown.detail);
    }
}

TEST(ParserScope, SuccessLeavesTheParserToTheCaller) {
    const int deletedBefore = gDeletedParsers;
    Thrown thrown;
    EXPECT_EQ(ParseInScope("<PMML/>", thrown), "PMML");
    EXPECT_EQ(gDeletedParsers, deletedBefore + 1);  // deleted once, by the caller
}

struct ScanCase {
    const char* name;
    const char* xml;
    const char* element;
    bool found;
};

const ScanCase kScanCases[] = {
    {"inside PMML", "<PMML><Header/><NearestNeighborModel/></PMML>", "NearestNeighborModel", true},
    {"absent", "<PMML><Header/><TreeModel/></PMML>", "NearestNeighborModel", false},
    {"after the end of PMML", "<Doc><PMML><Header/></PMML><NearestNeighborModel/></Doc>", "NearestNeighborModel",
     false},
    {"the root itself", "<NearestNeighborModel/>", "NearestNeighborModel", true},
    {"prefixed name is not the plain name",
     "<PMML xmlns:x=\"urn:x\"><x:NearestNeighborModel/></PMML>", "NearestNeighborModel", false},
    {"prefixed wanted name matches the qualified name",
     "<PMML xmlns:x=\"urn:x\"><x:NearestNeighborModel/></PMML>", "x:NearestNeighborModel", true},
    {"default namespace keeps the plain qualified name",
     "<PMML xmlns=\"http://www.dmg.org/PMML-4_2\"><NearestNeighborModel/></PMML>", "NearestNeighborModel", true},
    {"case matters", "<PMML><nearestneighbormodel/></PMML>", "NearestNeighborModel", false},
    {"malformed before the element", "<PMML><Header></Head><NearestNeighborModel/></PMML>",
     "NearestNeighborModel", false},
    {"unbound prefix before the element", "<PMML><y:Header/><NearestNeighborModel/></PMML>",
     "NearestNeighborModel", false},
    {"malformed after the element", "<PMML><NearestNeighborModel></Oops></PMML>", "NearestNeighborModel", true},
    {"no XML", "not a document", "NearestNeighborModel", false},
    {"empty", "", "NearestNeighborModel", false},
    {"non-ASCII name", "<PMML><Mod\xC3\xA8le/></PMML>", "Mod\xC3\xA8le", true},
};

TEST(DocumentPreScan, FindsElementsByQualifiedName) {
    XercesWrapper scope;
    for (const ScanCase& c : kScanCases) {
        std::istringstream in(c.xml);
        EXPECT_EQ(ScoreSax2Parser::IsModelType(c.element, in), c.found) << c.name;
        // Whatever the pre-scan did, the stream goes back to its start for the full parse.
        EXPECT_TRUE(ScoreSax2Parser::RewindStream(in)) << c.name;
        EXPECT_EQ(in.tellg(), std::streampos(0)) << c.name;
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, c.xml) << c.name;
    }
}

TEST(DocumentPreScan, StopsAtTheEndOfPMMLAndTheRewindFeedsTheFullParse) {
    XercesWrapper scope;
    const std::string head = "<PMML><Header/></PMML>";
    std::istringstream in(head + "<!-- trailing text the scan never reaches");
    EXPECT_FALSE(ScoreSax2Parser::IsModelType("NearestNeighborModel", in));
    EXPECT_TRUE(ScoreSax2Parser::RewindStream(in));

    std::istringstream doc("<PMML><Header/><NearestNeighborModel/></PMML>");
    EXPECT_TRUE(ScoreSax2Parser::IsModelType("NearestNeighborModel", doc));
    EXPECT_TRUE(ScoreSax2Parser::RewindStream(doc));
    ScoreDOMParser* raw = ScoreParserFactory::MakeDOMParser();
    DOMDocument* document = GetDocElement(raw, doc);  // deletes the parser when it throws
    std::unique_ptr<ScoreDOMParser> parser(raw);
    EXPECT_EQ(document->getDocumentElement()->getChildElementCount(), 2u);
}

// A stream over a buffer that cannot seek, like a pipe.
class PipeBuffer : public std::streambuf {
public:
    explicit PipeBuffer(std::string text) : fText(std::move(text)) { setg(fText.data(), fText.data(), fText.data() + fText.size()); }

private:
    std::string fText;
};

TEST(DocumentPreScan, UnseekableStreamCannotBeRewound) {
    XercesWrapper scope;
    PipeBuffer buffer("<PMML><NearestNeighborModel/></PMML>");
    std::istream in(&buffer);
    EXPECT_TRUE(ScoreSax2Parser::IsModelType("NearestNeighborModel", in));
    EXPECT_FALSE(ScoreSax2Parser::RewindStream(in));
}

TEST(DocumentPreScan, BadStreamIsLeftAlone) {
    std::istringstream in("<PMML/>");
    in.setstate(std::ios::badbit);
    EXPECT_FALSE(ScoreSax2Parser::RewindStream(in));
    EXPECT_TRUE(in.bad());
}

}  // namespace parser_scope_test

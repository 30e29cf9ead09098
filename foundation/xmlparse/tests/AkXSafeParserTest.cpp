// Hostile documents: nothing outside the document may be opened (no file, no connection) and
// entity expansion is capped, for every parser of the library.

#include "xmlparse/AkXSafeParser.h"

#include "XmlDomTestUtil.h"
#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXMLReadWrite.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ak_x_safe_parser_test {

using namespace AkXML_820;
using xmlparse_test::DataPath;
using xmlparse_test::ReadFile;
XERCES_CPP_NAMESPACE_USE

const char kSecret[] = "SECRET-6f1c2b-CONTENT";

// A TCP socket listening on 127.0.0.1 that nobody should connect to. A connection attempt
// completes in the kernel's backlog even if nobody accepts, so a non-blocking accept after
// the parse tells whether any connection was made.
class Listener {
public:
    Listener() {
        fFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (fFd < 0 || bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fFd, 16) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        socklen_t len = sizeof addr;
        getsockname(fFd, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
        fcntl(fFd, F_SETFL, fcntl(fFd, F_GETFL) | O_NONBLOCK);
    }
    ~Listener() { close(fFd); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    // True when a connection is pending (and takes it).
    bool Contacted() {
        const int c = accept(fFd, nullptr, nullptr);
        if (c < 0) return false;
        close(c);
        return true;
    }
    // Waits up to the timeout for a connection, answers it with an empty document and
    // closes it; true when one came.
    bool ServeOnce(int timeoutMs) {
        pollfd p{fFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        const int c = accept(fFd, nullptr, nullptr);
        if (c < 0) return false;
        char request[2048];
        ssize_t ignored = read(c, request, sizeof request);
        const char reply[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n";
        ignored = write(c, reply, sizeof reply - 1);
        (void)ignored;
        close(c);
        return true;
    }

private:
    int fFd = -1;
    int fPort = 0;
};

// A file outside the document, with a watch that reports whether anybody opened it.
class WatchedFile {
public:
    WatchedFile() {
        char templ[] = "/tmp/xmlparse_secret_XXXXXX";
        const int fd = mkstemp(templ);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        fPath = templ;
        ssize_t ignored = write(fd, kSecret, sizeof kSecret - 1);
        (void)ignored;
        close(fd);
#ifdef __linux__
        fInotify = inotify_init1(IN_NONBLOCK);
        if (fInotify >= 0) inotify_add_watch(fInotify, fPath.c_str(), IN_OPEN | IN_ACCESS);
#endif
    }
    ~WatchedFile() {
        if (fInotify >= 0) close(fInotify);
        std::remove(fPath.c_str());
    }
    const std::string& Path() const { return fPath; }
    bool CanWatch() const { return fInotify >= 0; }
    // True when the file was opened or read since the last call.
    bool Touched() {
        if (fInotify < 0) return false;
        char buffer[4096];
        bool touched = false;
        while (read(fInotify, buffer, sizeof buffer) > 0) touched = true;
        return touched;
    }

private:
    std::string fPath;
    int fInotify = -1;
};

// The hostile documents, each a PMML document with a data dictionary and a settings chain so
// that every reader gets as far as it can.
std::string Wrap(const std::string& doctype, const std::string& inside) {
    return "<?xml version='1.0'?>\n" + doctype +
           "\n<PMML version='4.1'><DataDictionary/><MiningBuildTask><Extension><Parameters>"
           "<Parameter name='p' value='v'/></Parameters></Extension></MiningBuildTask>"
           "<Header>" + inside + "</Header></PMML>";
}

struct Hostile {
    std::string label;
    std::string xml;
};

std::vector<Hostile> HostileDocuments(const Listener& net, const WatchedFile& file) {
    return {
        {"external entity to a local file (file URL)",
         Wrap("<!DOCTYPE PMML [<!ENTITY xxe SYSTEM 'file://" + file.Path() + "'>]>", "&xxe;")},
        {"external entity to a local file (path)", Wrap("<!DOCTYPE PMML [<!ENTITY xxe SYSTEM '" + file.Path() + "'>]>", "&xxe;")},
        {"external DTD over http", Wrap("<!DOCTYPE PMML SYSTEM '" + net.Url("/pmml.dtd") + "'>", "x")},
        {"external DTD over http with a public id",
         Wrap("<!DOCTYPE PMML PUBLIC '-//X//DTD Y//EN' '" + net.Url("/public.dtd") + "'>", "x")},
        {"external parameter entity over http",
         Wrap("<!DOCTYPE PMML [<!ENTITY % remote SYSTEM '" + net.Url("/p.dtd") + "'> %remote;]>", "x")},
        {"external general entity over http",
         Wrap("<!DOCTYPE PMML [<!ENTITY remote SYSTEM '" + net.Url("/e.txt") + "'>]>", "&remote;")},
        {"external DTD naming the local file", Wrap("<!DOCTYPE PMML SYSTEM '" + file.Path() + "'>", "x")},
        {"schema location over http",
         "<PMML xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='" +
             net.Url("/s.xsd") + "'><DataDictionary/></PMML>"},
    };
}

// Text of the whole document, to show that nothing of the secret file came in.
std::string AllText(const DOMDocument* doc) {
    if (doc == nullptr || doc->getDocumentElement() == nullptr) return std::string();
    std::string text = ToUTF8(doc->getDocumentElement()->getTextContent());
    return text;
}

class SAXText : public DefaultHandler {
public:
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        text += ToUTF8(std::u16string(chars, length).c_str());
    }
    void fatalError(const SAXParseException&) override { ++fatal; }
    void error(const SAXParseException&) override { ++fatal; }
    std::string text;
    int fatal = 0;
};

TEST(AkXSafeParser, HostileDocumentsOpenNothingOutside) {
    Listener net;
    WatchedFile file;
    for (const Hostile& h : HostileDocuments(net, file)) {
        SCOPED_TRACE(h.label);
        {
            AkXMLReadWrite rw;
            std::istringstream in(h.xml);
            const auto status = rw.ParseToDOM(in);
            // Refused, or read with the outside content left out.
            if (status.IsOK()) EXPECT_EQ(AllText(rw.GetDocument()).find(kSecret), std::string::npos);
            else EXPECT_EQ(status.GetErrorCode(), 104);
        }
        {
            AkPMMLParser pmml;
            std::istringstream in(h.xml);
            const auto status = pmml.ParseToDOM(in);
            EXPECT_TRUE(status.IsOK()) << status.GetErrorCode() << " " << pmml.GetXercesMessage();
            EXPECT_EQ(ToUTF8(pmml.GetRootElement() ? pmml.GetRootElement()->getTextContent() : nullptr).find(kSecret),
                      std::string::npos);
        }
        {
            AkSettingsParser settings;
            std::istringstream in(h.xml);
            settings.ParseToDOM(in);
            std::string value;
            if (h.label.find("schema") == std::string::npos) {
                EXPECT_TRUE(settings.GetParameter("p", value).IsOK());
                EXPECT_EQ(value, "v");
            }
        }
        {
            AkXPlatformInit init;
            AkXSafeSAX2Reader reader;
            SAXText handler;
            reader->setContentHandler(&handler);
            reader->setErrorHandler(&handler);
            std::istringstream in(h.xml);
            AkXInputSource source(in);
            try {
                reader->parse(source);
            } catch (...) {
            }
            EXPECT_EQ(handler.text.find(kSecret), std::string::npos);
        }
        EXPECT_FALSE(net.Contacted());
        EXPECT_FALSE(file.Touched());
    }
}

TEST(AkXSafeParser, FileNamesAreNeverTakenForURLs) {
    Listener net;
    AkXMLReadWrite rw;
    EXPECT_EQ(rw.ParseToDOM(net.Url("/doc.xml")).GetErrorCode(), 104);
    EXPECT_EQ(rw.ParseToDOM("file:///etc/hostname").GetErrorCode(), 104);
    EXPECT_FALSE(net.Contacted());
}

TEST(AkXSafeParser, ProbesSeeWhatAnUnprotectedParserDoes) {
    // The same documents through a parser with the library's defaults: the probes above would
    // have caught the file being read and the connection being made.
    Listener net;
    WatchedFile file;
    if (!file.CanWatch()) GTEST_SKIP() << "no inotify";
    AkXPlatformInit init;
    ASSERT_TRUE(init.IsOK());
    {
        XercesDOMParser plain;
        const std::string xml = Wrap("<!DOCTYPE PMML [<!ENTITY xxe SYSTEM 'file://" + file.Path() + "'>]>", "&xxe;");
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "mem");
        plain.parse(source);
        EXPECT_NE(AllText(plain.getDocument()).find(kSecret), std::string::npos);
        EXPECT_TRUE(file.Touched());
    }
    {
        std::atomic<bool> served{false};
        std::thread server([&] { served = net.ServeOnce(10000); });
        XercesDOMParser plain;
        const std::string xml = Wrap("<!DOCTYPE PMML [<!ENTITY remote SYSTEM '" + net.Url("/e.txt") + "'>]>", "&remote;");
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "mem");
        try {
            plain.parse(source);
        } catch (...) {
        }
        server.join();
        EXPECT_TRUE(served);
    }
}

TEST(AkXSafeParser, EntityExpansionIsCapped) {
    const std::string laughs = ReadFile(DataPath("hostile_billion_laughs.xml"));
    {
        AkXMLReadWrite rw;
        std::istringstream in(laughs);
        EXPECT_EQ(rw.ParseToDOM(in).GetErrorCode(), 104);
        EXPECT_NE(rw.GetXercesMessage().find(std::to_string(kAkXEntityExpansionLimit)), std::string::npos)
            << rw.GetXercesMessage();
        EXPECT_EQ(rw.GetDocument(), nullptr);
    }
    {
        AkPMMLParser pmml;
        std::istringstream in(laughs);
        EXPECT_EQ(pmml.ParseToDOM(in).GetErrorCode(), 104);
    }
    {
        AkXPlatformInit init;
        AkXSafeSAX2Reader reader;
        SAXText handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        std::istringstream in(laughs);
        AkXInputSource source(in);
        try {
            reader->parse(source);
        } catch (...) {
        }
        EXPECT_GE(handler.fatal, 1);
        EXPECT_LT(handler.text.size(), 3u * kAkXEntityExpansionLimit * 10);
    }
}

TEST(AkXSafeParser, OrdinaryDocumentsAreNotLimited) {
    // Character entities do not count against the limit; a few internal entities are fine.
    std::string xml = "<!DOCTYPE r [<!ENTITY co 'Example &amp; Co'>]><r a='&co;'>";
    for (int i = 0; i < 100000; ++i) xml += "&amp;&#x41;";
    for (int i = 0; i < 200; ++i) xml += "&co;";
    xml += "</r>";
    AkXMLReadWrite rw;
    std::istringstream in(xml);
    ASSERT_TRUE(rw.ParseToDOM(in).IsOK()) << rw.GetXercesMessage();
    EXPECT_EQ(ToUTF8(GetAttribute(rw.GetDocument()->getDocumentElement(), "a")), "Example & Co");
    EXPECT_EQ(AllText(rw.GetDocument()).size(), 200000u + 200u * 12u);
}

// The names of a document's elements in document order, the outline of each element's text
// children ("|text|") included, as a DOM walk gives them; an entity-reference node is "&".
void DomOutline(const DOMNode* node, std::string& out) {
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        switch (child->getNodeType()) {
        case DOMNode::ELEMENT_NODE:
            out += "<" + ToUTF8(child->getNodeName()) + ">";
            DomOutline(child, out);
            out += "</>";
            break;
        case DOMNode::TEXT_NODE: out += "|" + ToUTF8(child->getNodeValue()) + "|"; break;
        case DOMNode::ENTITY_REFERENCE_NODE:
            out += "&";
            DomOutline(child, out);
            break;
        default: break;
        }
    }
}

// The same outline as the SAX reader delivers it.
class SAXOutline : public DefaultHandler {
public:
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname, const Attributes&) override {
        Flush();
        outline += "<" + ToUTF8(qname) + ">";
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        Flush();
        outline += "</>";
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        text += ToUTF8(std::u16string(chars, length).c_str());
    }
    void fatalError(const SAXParseException&) override { ++fatal; }
    std::string outline;
    int fatal = 0;

private:
    void Flush() {
        if (!text.empty()) outline += "|" + text + "|";
        text.clear();
    }
    std::string text;
};

TEST(AkXSafeParser, InternalEntitiesHoldingElementsAreExpandedInPlace) {
    // Elements and text in entities, one of them referenced from another and from an element
    // of a third: every DOM reader finds them where the entity is referenced, as the SAX
    // reader delivers them, and no entity-reference node is left between them.
    const std::string xml =
        "<!DOCTYPE PMML [<!ENTITY leaf '<a n=\"2\"/>'><!ENTITY kids '<a n=\"1\"/><b>&leaf;t</b>'>"
        "<!ENTITY tail '<c>&kids;</c>'>]><PMML><x/>&kids;&tail;<y/></PMML>";
    const std::string expected =
        "<PMML><x></><a></><b><a></>|t|</><c><a></><b><a></>|t|</></><y></></>";
    AkXMLReadWrite rw;
    std::istringstream in(xml);
    ASSERT_TRUE(rw.ParseToDOM(in).IsOK()) << rw.GetXercesMessage();
    std::string dom;
    DomOutline(rw.GetDocument(), dom);
    EXPECT_EQ(dom, expected);
    const DOMElement* root = rw.GetDocument()->getDocumentElement();
    // The helpers' searches see the entity's elements as the root's own children.
    const DOMElement* second = GetNextSiblingElmt(GetFirstChildElmt(root, "x"), nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ToUTF8(second->getTagName()), "a");
    EXPECT_EQ(ToUTF8(GetAttribute(second, "n")), "1");
    EXPECT_EQ(second->getParentNode(), root);
    EXPECT_EQ(ElementsBelow(root, "a").size(), 4u);
    EXPECT_EQ(root->getChildElementCount(), 5u);

    AkXPlatformInit init;
    AkXSafeSAX2Reader reader;
    SAXOutline handler;
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    std::istringstream sax(xml);
    AkXInputSource source(sax);
    reader->parse(source);
    EXPECT_EQ(handler.fatal, 0);
    EXPECT_EQ(handler.outline, expected);
}

}  // namespace ak_x_safe_parser_test

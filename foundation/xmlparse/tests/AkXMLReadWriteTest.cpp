#include "xmlparse/AkXMLReadWrite.h"

#include "XmlDomTestUtil.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXSafeParser.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <thread>
#include <atomic>
#include <string>

namespace ak_xml_read_write_test {

using namespace AkXML_820;
using xmlparse_test::ReadFile;
XERCES_CPP_NAMESPACE_USE

// A temporary folder removed with its files at the end of the test.
class TempDir {
public:
    TempDir() {
        char templ[] = "/tmp/xmlparse_rw_XXXXXX";
        const char* made = mkdtemp(templ);
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        fPath = made;
    }
    ~TempDir() {
        for (const std::string& f : fvFiles) std::remove(f.c_str());
        rmdir(fPath.c_str());
    }
    std::string File(const std::string& name) {
        fvFiles.push_back(fPath + "/" + name);
        return fvFiles.back();
    }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
    std::vector<std::string> fvFiles;
};

// A stream buffer that exposes its data in windows of `chunk` bytes, as a buffered file or
// socket stream does, and counts how often it had to refill.
class ChunkedBuf : public std::streambuf {
public:
    ChunkedBuf(const std::string& data, size_t chunk) : fData(data), fChunk(chunk) {}
    int refills = 0;

protected:
    int_type underflow() override {
        if (fPos >= fData.size()) return traits_type::eof();
        ++refills;
        char* start = &fData[fPos];
        const size_t n = std::min(fChunk, fData.size() - fPos);
        fPos += n;
        setg(start, start, start + n);
        return traits_type::to_int_type(*start);
    }

private:
    std::string fData;
    size_t fChunk;
    size_t fPos = 0;
};

TEST(AkXInputSource, ParsesFromTheStreamInAnyEncoding) {
    // UTF-16 with a byte-order mark, and ISO-8859-1 announced in the declaration: the parser
    // detects the encoding itself.
    const std::u16string text = u"\uFEFF<r a='Gr\u00F6\u00DFe'/>";
    std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><r a='Gr\xF6\xDF" "e'/>";
    for (const std::string& bytes : {utf16, latin1}) {
        AkXMLReadWrite rw;
        std::istringstream in(bytes);
        ASSERT_TRUE(rw.ParseToDOM(in).IsOK()) << rw.GetXercesMessage();
        EXPECT_EQ(ToUTF8(GetAttribute(rw.GetDocument()->getDocumentElement(), "a")), "Gr\xC3\xB6\xC3\x9F" "e");
    }
}

TEST(AkXInputSource, ReadsLongDocumentsThroughBufferedStreams) {
    std::string xml = "<r>";
    for (int i = 0; i < 2000; ++i) xml += "<v n='" + std::to_string(i) + "'/>";
    xml += "</r>";
    ChunkedBuf buf(xml, 100);
    std::istream in(&buf);
    AkXMLReadWrite rw;
    ASSERT_TRUE(rw.ParseToDOM(in).IsOK()) << rw.GetXercesMessage();
    int count = 0;
    for (DOMElement* e = GetFirstChildElmt(rw.GetDocument()->getDocumentElement(), "v"); e;
         e = GetNextSiblingElmt(e, "v")) {
        ++count;
    }
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(buf.refills, static_cast<int>((xml.size() + 99) / 100));
}

TEST(AkXInputSource, StreamIsReadFromItsCurrentPosition) {
    AkXMLReadWrite rw;  // keeps the library initialised
    std::istringstream in("garbage<r x='1'/>");
    in.seekg(7);
    AkXInputSource source(in);
    EXPECT_EQ(ToUTF8(source.getSystemId()), "istream");
    EXPECT_EQ(source.getEncoding(), nullptr);
    BinInputStream* s = source.makeStream();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->curPos(), 7u);
    XMLByte buffer[4];
    EXPECT_EQ(s->readBytes(buffer, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "<r x");
    EXPECT_EQ(s->curPos(), 11u);
    delete s;
}

TEST(AkXMLReadWrite, ParseFailuresAndDocumentLifetime) {
    TempDir dir;
    const std::string good = dir.File("good.xml");
    std::ofstream(good) << "<PMML><a/></PMML>";
    AkXMLReadWrite rw;
    EXPECT_TRUE(rw.GetInitStatus().IsOK());
    EXPECT_EQ(rw.GetDocument(), nullptr);
    ASSERT_TRUE(rw.ParseToDOM(good).IsOK());
    ASSERT_NE(rw.GetDocument(), nullptr);
    EXPECT_TRUE(TagNameEquals(rw.GetDocument()->getDocumentElement(), "PMML"));
    EXPECT_EQ(rw.GetXercesMessage(), "");

    // A failing second parse leaves no document, and keeps the library's message.
    std::istringstream bad("<PMML><a></PMML>");
    const auto status = rw.ParseToDOM(bad);
    EXPECT_EQ(status.GetErrorCode(), 104);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(rw.GetDocument(), nullptr);
    EXPECT_NE(rw.GetXercesMessage(), "");

    // A successful parse clears the message again.
    std::istringstream ok("<x/>");
    EXPECT_TRUE(rw.ParseToDOM(nullptr, &ok).IsOK());
    EXPECT_EQ(rw.GetXercesMessage(), "");

    for (const char* text : {"", "   ", "<a>", "<a></b>", "not xml", "<a/><b/>"}) {
        std::istringstream in(text);
        EXPECT_EQ(rw.ParseToDOM(in).GetErrorCode(), 104) << text;
        EXPECT_EQ(rw.GetDocument(), nullptr) << text;
    }
    EXPECT_EQ(rw.ParseToDOM(dir.Path() + "/no-such-file.xml").GetErrorCode(), 104);
    EXPECT_NE(rw.GetXercesMessage(), "");
    EXPECT_EQ(rw.ParseToDOM(nullptr, nullptr).GetErrorCode(), 104);
}

TEST(AkXMLReadWrite, WritesAndReadsBack) {
    TempDir dir;
    const std::string out = dir.File("out.xml");
    AkXMLReadWrite rw;
    // Nothing parsed and no document given: nothing is written, OK.
    EXPECT_TRUE(rw.WriteFromDOM(out, nullptr).IsOK());
    struct stat st;
    EXPECT_NE(stat(out.c_str(), &st), 0);

    std::istringstream in("<PMML version='4.1'><DataDictionary><DataField name='Gr\xC3\xB6\xC3\x9F" "e' "
                          "optype='continuous'/></DataDictionary></PMML>");
    ASSERT_TRUE(rw.ParseToDOM(in).IsOK());
    ASSERT_TRUE(SetAttribute(rw.GetDocument()->getDocumentElement(), "x", 2.5));
    ASSERT_TRUE(rw.WriteFromDOM(out, nullptr).IsOK()) << rw.GetXercesMessage();
    const std::string written = ReadFile(out);
    // No pretty-printing: the elements follow each other without added line breaks.
    EXPECT_NE(written.find("<PMML version=\"4.1\" x=\"2.5\"><DataDictionary><DataField name=\"Gr\xC3\xB6\xC3\x9F"
                           "e\" optype=\"continuous\"/></DataDictionary></PMML>"),
              std::string::npos)
        << written;

    AkXMLReadWrite again;
    ASSERT_TRUE(again.ParseToDOM(out).IsOK());
    DOMElement* field =
        GetFirstChildElmt(GetFirstChildElmt(again.GetDocument()->getDocumentElement(), "DataDictionary"), "DataField");
    EXPECT_EQ(ToUTF8(GetAttribute(field, "name")), "Gr\xC3\xB6\xC3\x9F" "e");

    // Another object's document can be written too; a file that cannot be opened gives 118.
    const std::string copy = dir.File("copy.xml");
    AkXMLReadWrite writer;
    EXPECT_TRUE(writer.WriteFromDOM(copy, again.GetDocument()).IsOK());
    EXPECT_EQ(ReadFile(copy), ReadFile(out));
    const auto status = writer.WriteFromDOM(dir.Path() + "/no/such/folder/x.xml", again.GetDocument());
    EXPECT_EQ(status.GetErrorCode(), 118);
    EXPECT_TRUE(status.IsError());
    EXPECT_NE(writer.GetXercesMessage(), "");
}

TEST(AkXMLReadWrite, ReadersNestAndOverlap) {
    // Every object initialises the library for its own lifetime; documents of one object stay
    // valid while another object comes and goes.
    auto* outer = new AkXMLReadWrite();
    std::istringstream in("<r a='1'/>");
    ASSERT_TRUE(outer->ParseToDOM(in).IsOK());
    {
        AkXMLReadWrite inner;
        std::istringstream in2("<s/>");
        EXPECT_TRUE(inner.ParseToDOM(in2).IsOK());
    }
    EXPECT_EQ(ToUTF8(GetAttribute(outer->GetDocument()->getDocumentElement(), "a")), "1");
    AkXMLReadWrite* second = new AkXMLReadWrite();
    delete outer;
    std::istringstream in3("<t b='2'/>");
    ASSERT_TRUE(second->ParseToDOM(in3).IsOK());
    EXPECT_EQ(ToUTF8(GetAttribute(second->GetDocument()->getDocumentElement(), "b")), "2");
    delete second;
}

TEST(AkXMLReadWrite, ReadersOnSeveralThreads) {
    // Each reader initialises and terminates the library; those steps are serialised
    // process-wide, so readers may come and go on several threads at once.
    std::atomic<int> parsed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&parsed, t] {
            for (int i = 0; i < 25; ++i) {
                AkXMLReadWrite rw;
                std::istringstream in("<r n='" + std::to_string(t * 100 + i) + "'/>");
                if (rw.ParseToDOM(in).IsOK() &&
                    ToUTF8(GetAttribute(rw.GetDocument()->getDocumentElement(), "n")) == std::to_string(t * 100 + i)) {
                    ++parsed;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(parsed.load(), 100);
}

}  // namespace ak_xml_read_write_test

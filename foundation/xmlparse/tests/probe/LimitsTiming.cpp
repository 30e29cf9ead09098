// Times one reader of the library on one hostile document: the processor seconds and the growth
// of the peak resident size of the parse alone, the document being read from a file so that no
// copy of it is held in memory.
//
//   xmlparse_limits_timing <case> <reader> <scratch file>
//
// case: attribute-value, attribute-name, element-name, entity-name, text, comment, attributes,
// entities, attribute-lists, attribute-defaults; reader: dom, pmml, settings, sax. Prints one line:
//   <case> <reader> status=<code> cpu=<s> rss_growth_mb=<MB> message=<text>

#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXReadStatus.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace limits_timing {

using namespace AkXML_820;
XERCES_CPP_NAMESPACE_USE

constexpr size_t k50MB = size_t(50) << 20;

void WriteRepeated(std::ofstream& out, const std::string& piece, size_t times) {
    std::string block;
    for (size_t i = 0; i < 4096 && i < times; ++i) block += piece;
    const size_t perBlock = block.empty() ? 1 : block.size() / piece.size();
    size_t written = 0;
    while (written + perBlock <= times) {
        out << block;
        written += perBlock;
    }
    for (; written < times; ++written) out << piece;
}

// The document of the case, written to the file; false for an unknown case.
bool WriteDocument(const std::string& name, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string doctype;
    if (name == "entities") doctype = "<!DOCTYPE PMML [";
    if (name == "entity-name") doctype = "<!DOCTYPE PMML [<!ENTITY ";
    if (name == "attribute-lists" || name == "attribute-defaults") doctype = "<!DOCTYPE PMML [";
    out << "<?xml version='1.0'?>\n" << doctype;
    if (name == "entities") {
        for (size_t i = 0; i < 200000; ++i) out << "<!ENTITY e" << i << " 'x'>";
        out << "]>";
    } else if (name == "entity-name") {
        WriteRepeated(out, "n", k50MB);
        out << " 'x'>]>";
    } else if (name == "attribute-lists") {
        // One declaration per list, all for one element.
        for (size_t i = 0; i < 100000; ++i) out << "<!ATTLIST Zz a" << i << " CDATA #IMPLIED>";
        out << "]>";
    } else if (name == "attribute-defaults") {
        // A few long defaults, then many empty lists of the same element: the DOM parser copies
        // the element's defaults at the end of every list.
        const std::string value(4000, 'v');
        for (size_t i = 0; i < 100; ++i) out << "<!ATTLIST Zz d" << i << " CDATA '" << value << "'>";
        WriteRepeated(out, "<!ATTLIST Zz>", 100000);
        out << "]>";
    }
    out << "\n<PMML version='4.1'><DataDictionary/><MiningBuildTask><Extension><Parameters>"
           "<Parameter name='p' value='v'/></Parameters></Extension></MiningBuildTask><Header>";
    if (name == "attribute-value") {
        out << "<e a='";
        WriteRepeated(out, "x", k50MB);
        out << "'/>";
    } else if (name == "attribute-name") {
        out << "<e ";
        WriteRepeated(out, "n", k50MB);
        out << "='1'/>";
    } else if (name == "element-name") {
        out << "<";
        WriteRepeated(out, "n", k50MB);
        out << "/>";
    } else if (name == "text") {
        out << "<e>";
        WriteRepeated(out, "t", k50MB);
        out << "</e>";
    } else if (name == "comment") {
        out << "<!--";
        WriteRepeated(out, "c", k50MB);
        out << "-->";
    } else if (name == "attributes") {
        out << "<e";
        for (size_t i = 0; i < 100000; ++i) out << " a" << i << "='1'";
        out << "/>";
    } else if (name != "entities" && name != "entity-name" && name != "attribute-lists" &&
               name != "attribute-defaults") {
        return false;
    }
    out << "</Header></PMML>";
    return static_cast<bool>(out);
}

class Counter : public DefaultHandler {
public:
    void fatalError(const SAXParseException& e) override {
        if (fatal++ == 0) message = ToUTF8(e.getMessage());
    }
    void error(const SAXParseException& e) override { fatalError(e); }
    int fatal = 0;
    std::string message;
};

template <class Parser>
long ParseWith(const std::string& path, std::string& message) {
    Parser parser;
    std::ifstream in(path, std::ios::binary);
    const auto status = parser.ParseToDOM(in);
    message = parser.GetXercesMessage();
    return status.GetErrorCode();
}

long ParseSAX(const std::string& path, std::string& message) {
    AkXPlatformInit init;
    AkXSafeSAX2Reader reader;
    Counter handler;
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    std::ifstream in(path, std::ios::binary);
    AkXInputSource source(in);
    reader->parse(source);
    message = handler.message;
    return handler.fatal == 0 && reader->getErrorCount() == 0 ? 0 : AkXReadStatus::kParseFailed;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace limits_timing

int main(int argc, char** argv) {
    using namespace limits_timing;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <case> <dom|pmml|settings|sax> <scratch file>\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1], reader = argv[2], path = argv[3];
    if (!WriteDocument(name, path)) {
        std::fprintf(stderr, "unknown case or unwritable file\n");
        return 2;
    }
    std::string message;
    const long before = PeakKilobytes();
    const double start = CpuSeconds();
    long code = -1;
    if (reader == "dom") code = ParseWith<AkXMLReadWrite>(path, message);
    else if (reader == "pmml") code = ParseWith<AkPMMLParser>(path, message);
    else if (reader == "settings") code = ParseWith<AkSettingsParser>(path, message);
    else if (reader == "sax") code = ParseSAX(path, message);
    else {
        std::fprintf(stderr, "unknown reader\n");
        return 2;
    }
    const double cpu = CpuSeconds() - start;
    std::printf("%s %s status=%ld cpu=%.3f rss_growth_mb=%.1f message=%s\n", name.c_str(), reader.c_str(), code, cpu,
                static_cast<double>(PeakKilobytes() - before) / 1024.0, message.c_str());
    std::remove(path.c_str());
    return 0;
}

// The safe SAX reader of the XML library on documents of nested elements, half as deep and as
// deep as the depth limit allows: the median time of each over repeated parses, and the ratio of
// the deep parse to the half-deep one. A reader whose cost is linear in the depth gives about 2;
// one that is quadratic in the depth gives about 4. Target: at most 3.
#include "BenchPeers.h"

#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace AkXML_820;

namespace {

using Clock = std::chrono::steady_clock;

class ErrorCounter : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException&) override { ++fatal; }
    void error(const XERCES_CPP_NAMESPACE::SAXParseException&) override { ++fatal; }
    int fatal = 0;
};

std::string Nested(size_t depth) {
    std::string text = "<?xml version=\"1.0\"?><PMML>";
    for (size_t i = 0; i < depth; ++i) text += "<a>";
    for (size_t i = 0; i < depth; ++i) text += "</a>";
    return text + "</PMML>";
}

// The seconds of one parse of text; negative when the parse fails.
double ParseSeconds(const std::string& text) {
    AkXSafeSAX2Reader reader;
    ErrorCounter handler;
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    std::istringstream in(text);
    AkXInputSource source(in);
    const Clock::time_point start = Clock::now();
    reader->parse(source);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return handler.fatal == 0 ? seconds : -1.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    akbench::PrintMachine();
    AkXPlatformInit init;
    const size_t fullDepth = kAkXDepthLimit - 10;
    const std::string half = Nested(fullDepth / 2);
    const std::string full = Nested(fullDepth);
    std::vector<double> halfSeconds, fullSeconds;
    for (int run = 0; run < runs; ++run) {
        // In turn, so that other work on the machine slows both alike.
        halfSeconds.push_back(ParseSeconds(half));
        fullSeconds.push_back(ParseSeconds(full));
    }
    if (*std::min_element(halfSeconds.begin(), halfSeconds.end()) < 0 ||
        *std::min_element(fullSeconds.begin(), fullSeconds.end()) < 0) {
        std::printf("a parse failed\n");
        return 1;
    }
    const double a = Median(halfSeconds), b = Median(fullSeconds);
    std::printf("safe SAX reader, nested elements, median of %d parses\n", runs);
    std::printf("  depth %-6zu %10.3f ms\n", fullDepth / 2, a * 1e3);
    std::printf("  depth %-6zu %10.3f ms\n", fullDepth, b * 1e3);
    std::printf("  ratio depth %zu / depth %zu: %6.2f   target <= 3: %s\n", fullDepth, fullDepth / 2, b / a,
                b / a <= 3.0 ? "met" : "not met");
    return 0;
}

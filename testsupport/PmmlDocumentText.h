#ifndef AK_TESTSUPPORT_PMMLDOCUMENTTEXT_H
#define AK_TESTSUPPORT_PMMLDOCUMENTTEXT_H

// Text helpers for the tests that compare written PMML documents with reviewed ones: the
// Timestamp masked, a whole file read, the betas of a ParamMatrix read back, occurrences counted.

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace aktest {

// The document with its Timestamp's text replaced by "(masked)".
inline std::string MaskTimestamp(const std::string& document) {
    static const std::regex timestamp("<Timestamp>[^<]*</Timestamp>");
    return std::regex_replace(document, timestamp, "<Timestamp>(masked)</Timestamp>");
}

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The beta values of the ParamMatrix cells, in document order.
inline std::vector<double> ParamMatrixBetas(const std::string& document) {
    std::vector<double> betas;
    const std::size_t start = document.find("<ParamMatrix");
    const std::size_t end = document.find("</ParamMatrix>");
    if (start == std::string::npos || end == std::string::npos)
        return betas;
    const std::string part = document.substr(start, end - start);
    static const std::regex beta("<PCell [^>]*beta=\"([^\"]*)\"");
    for (std::sregex_iterator i(part.begin(), part.end(), beta), e; i != e; ++i)
        betas.push_back(std::strtod((*i)[1].str().c_str(), nullptr));
    return betas;
}

// Occurrences of what in text, overlapping ones included.
inline int CountOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace aktest

#endif

#ifndef STATBASE_TESTS_SAVEXMLTESTFILE_H
#define STATBASE_TESTS_SAVEXMLTESTFILE_H

// Helpers of the savexml tests: a temporary file to read documents back from, a capture of
// the standard error and output streams, and a runner that catches the readers' IOException.

#include "statbase/core/IOException.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace savexmltest {

// A file made with mkstemp in the temporary folder, removed with the object.
class TempFile {
public:
    TempFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "savexml-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        fPath = pattern;
    }
    ~TempFile() { ::unlink(fPath.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return fPath; }

    void Write(const std::string& text) const {
        std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::string fPath;
};

// Redirects a standard stream into a string while it lives.
class CaptureStream {
public:
    explicit CaptureStream(std::ostream& stream) : fStream(stream) {
        fpSaved = fStream.rdbuf(fText.rdbuf());
    }
    ~CaptureStream() { fStream.rdbuf(fpSaved); }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::string Text() const { return fText.str(); }

private:
    std::ostream& fStream;
    std::ostringstream fText;
    std::streambuf* fpSaved;
};

// The whole document a saver writes: the document type, the root start tag, the objects the
// body writes at depth 0 and the root end tag.
template <typename Body>
std::string SaveDocument(Body body) {
    std::ostringstream out;
    AkXML_820::ExportFormat format;
    AkXML_820::XMLDocType docType(SaveXMLTags::XML_ELE_ROOT, SaveXMLTags::SAVEXML_DTD_LOC, 0);
    docType.ToStream(out, format, false);
    AkXML_820::StartRoot(out, "Copyright test");
    body(out);
    AkXML_820::EndRoot(out);
    return out.str();
}

// Writes the document to a temporary file, opens it, checks its header and runs the reader.
// Returns the reader's result; fails the test when the header does not read back.
template <typename Reader>
auto LoadDocument(const std::string& document, Reader reader) {
    TempFile file;
    file.Write(document);
    std::ifstream in(file.Path(), std::ios::binary);
    EXPECT_TRUE(AkXML_820::ParseStartXML(in));
    return reader(in);
}

// Runs the reader on the document and answers whether it threw an IOException (deleted here);
// message receives what it wrote to the standard error stream.
template <typename Reader>
bool ThrowsIOException(const std::string& document, Reader reader, std::string* message) {
    TempFile file;
    file.Write(document);
    std::ifstream in(file.Path(), std::ios::binary);
    if (!AkXML_820::ParseStartXML(in)) ADD_FAILURE() << "document header";
    CaptureStream err(std::cerr);
    bool thrown = false;
    try {
        reader(in);
    } catch (AkXML_820::IOException* e) {
        delete e;
        thrown = true;
    }
    if (message != nullptr) *message = err.Text();
    return thrown;
}

// The lines of a document (split at line feeds).
inline std::vector<std::string> Lines(const std::string& document) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = document.find('\n', start);
        lines.push_back(document.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// The document with line i (0 = the declaration) replaced.
inline std::string WithLine(const std::string& document, std::size_t i, const std::string& line) {
    std::vector<std::string> lines = Lines(document);
    lines.at(i) = line;
    return Join(lines);
}

// Copies of a saved document cut short inside its objects: cut in the middle of every object
// line, and cut behind every object line but the last (behind the last one only the root end
// tag, which no reader reads, would be lost).
inline std::vector<std::string> Truncations(const std::string& document) {
    std::vector<std::string> cuts;
    std::vector<std::size_t> starts;
    std::vector<std::string> lines = Lines(document);
    std::size_t pos = 0;
    for (const std::string& line : lines) {
        starts.push_back(pos);
        pos += line.size() + 1;
    }
    // Lines 0 to 2 are the declaration, the document type and the root start tag; the last
    // line is the root end tag.
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        cuts.push_back(document.substr(0, starts[i] + lines[i].size() / 2));
        if (i + 2 < lines.size()) cuts.push_back(document.substr(0, starts[i] + lines[i].size()));
    }
    return cuts;
}

// Saves the object, reads the document into the fresh object and saves that again: the two
// documents must be equal byte for byte, and the reader must report as many lines as the
// writer. Returns the document.
template <typename T>
std::string ExpectRoundTrip(const T& original, T& fresh) {
    int written = 0;
    std::string first = SaveDocument([&](std::ostream& out) {
        written = original.WriteObjectXML(out, 0);
    });
    int read = LoadDocument(first, [&](std::ifstream& in) { return fresh.ReadObjectXML(in); });
    EXPECT_EQ(read, written);
    EXPECT_EQ(written + 4, static_cast<int>(Lines(first).size()));
    std::string second = SaveDocument([&](std::ostream& out) { fresh.WriteObjectXML(out, 0); });
    EXPECT_EQ(second, first);
    return first;
}

} // namespace savexmltest

#endif

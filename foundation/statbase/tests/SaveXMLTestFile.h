#ifndef STATBASE_TESTS_SAVEXMLTESTFILE_H
#define STATBASE_TESTS_SAVEXMLTESTFILE_H

// Helpers of the savexml tests: a temporary file to read documents back from, a capture of
// the standard error and output streams, and a runner that catches the readers' IOException.

#include "statbase/IOException.h"
#include "statbase/SaveXML.h"
#include "statbase/SaveXMLTags.h"
#include "statbase/XMLElement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace savexmltest {

// A file made with mkstemp in the temporary folder, removed with the object.
class TempFile {
public:
    TempFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "savexml-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        m_path = pattern;
    }
    ~TempFile() { ::unlink(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_path; }

    void Write(const std::string& text) const {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::string m_path;
};

// Redirects a standard stream into a string while it lives.
class CaptureStream {
public:
    explicit CaptureStream(std::ostream& stream) : m_stream(stream) {
        m_saved = m_stream.rdbuf(m_text.rdbuf());
    }
    ~CaptureStream() { m_stream.rdbuf(m_saved); }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::string Text() const { return m_text.str(); }

private:
    std::ostream& m_stream;
    std::ostringstream m_text;
    std::streambuf* m_saved;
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

} // namespace savexmltest

#endif

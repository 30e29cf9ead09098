#ifndef NEURALFIT_TESTS_NNTESTSUPPORT_H
#define NEURALFIT_TESTS_NNTESTSUPPORT_H

// Helpers of the neural builder's persistence tests: a temporary file, a capture of a standard
// stream, binary and savexml round trips through real files (the readers take file streams),
// and runners that catch the readers' IOException.

#include "neuralfit/common/IOException.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace nntest {

// A file made with mkstemp in the temporary folder, removed with the object.
class TempFile {
public:
    TempFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "neuralfit-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        fPath = pattern;
    }
    ~TempFile() { ::unlink(fPath.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return fPath; }

    void Write(const std::string& bytes) const {
        std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string Read() const {
        std::ifstream in(fPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string fPath;
};

// Redirects a standard stream into a string while it lives.
class CaptureStream {
public:
    explicit CaptureStream(std::ostream& stream) : fStream(stream) { fpSaved = fStream.rdbuf(fText.rdbuf()); }
    ~CaptureStream() { fStream.rdbuf(fpSaved); }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::string Text() const { return fText.str(); }

private:
    std::ostream& fStream;
    std::ostringstream fText;
    std::streambuf* fpSaved;
};

// The bytes a binary writer puts in a file stream, and what it answered.
template <typename Writer>
std::string BinaryRecord(Writer writer, int* written = nullptr) {
    TempFile file;
    int bytes = 0;
    {
        std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        bytes = writer(out);
    }
    if (written != nullptr) *written = bytes;
    return file.Read();
}

// What a binary reader answers on the bytes; atEnd tells whether it stopped exactly at
// their end. Fails the test when the reader throws.
struct BinaryReadResult {
    int bytes = -1;
    bool atEnd = false;
};

template <typename Reader>
BinaryReadResult ReadBinary(const std::string& record, Reader reader) {
    TempFile file;
    file.Write(record);
    std::fstream in(file.Path(), std::ios::in | std::ios::out | std::ios::binary);
    BinaryReadResult result;
    try {
        result.bytes = reader(in);
    } catch (AkNeural_820::IOException* e) {
        delete e;
        ADD_FAILURE() << "the reader threw";
        return result;
    }
    result.atEnd = in.good() && static_cast<std::size_t>(in.tellg()) == record.size();
    return result;
}

// Runs the reader on a stream of the file holding the bytes and answers whether it threw an
// IOException (deleted here); message receives what it wrote to the standard error stream.
// With checkHeader the savexml prolog is read first.
template <typename Stream, typename Reader>
bool ReadThrows(const std::string& bytes, Reader reader, std::string* message, bool checkHeader) {
    TempFile file;
    file.Write(bytes);
    Stream in(file.Path(), std::ios::in | std::ios::binary);
    if (checkHeader && !AkXML_820::ParseStartXML(in)) ADD_FAILURE() << "document header";
    CaptureStream err(std::cerr);
    bool thrown = false;
    try {
        reader(in);
    } catch (AkNeural_820::IOException* e) {
        delete e;
        thrown = true;
    }
    if (message != nullptr) *message = err.Text();
    return thrown;
}

template <typename Reader>
bool BinaryReadThrows(const std::string& record, Reader reader, std::string* message) {
    return ReadThrows<std::fstream>(record, reader, message, false);
}

// The savexml document of the objects the body writes: document type, root start, the body,
// root end.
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

// Reads the document's objects back with the reader; atEnd tells whether the next line is the
// root end, that is, whether the reader took exactly its own lines. Fails the test when the
// reader throws.
struct XMLReadResult {
    bool ok = false;
    bool atEnd = false;
};

template <typename Reader>
XMLReadResult ReadDocument(const std::string& document, Reader reader) {
    TempFile file;
    file.Write(document);
    std::ifstream in(file.Path(), std::ios::binary);
    XMLReadResult result;
    if (!AkXML_820::ParseStartXML(in)) {
        ADD_FAILURE() << "document header";
        return result;
    }
    try {
        reader(in);
    } catch (AkNeural_820::IOException* e) {
        delete e;
        ADD_FAILURE() << "the reader threw";
        return result;
    }
    result.ok = true;
    std::string line;
    std::getline(in, line);
    if (line.empty()) std::getline(in, line);
    result.atEnd = line == "</" + SaveXMLTags::XML_ELE_ROOT + ">";
    return result;
}

// Runs the savexml reader on the document and answers whether it threw an IOException.
template <typename Reader>
bool DocumentReadThrows(const std::string& document, Reader reader, std::string* message) {
    return ReadThrows<std::ifstream>(document, reader, message, true);
}

// The document with the first occurrence of a text replaced.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << from << " in the document";
        return text;
    }
    return text.replace(at, from.size(), to);
}

} // namespace nntest

#endif

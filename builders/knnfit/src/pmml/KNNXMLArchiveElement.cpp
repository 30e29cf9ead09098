/*
 * An XML element that keeps its children as text in a temporary file instead of in memory, so that
 * very long tables can be built. Create opens the file and hands it to the element; each
 * AddElement call appends text to it and raises the child count; the destructor closes and deletes
 * it. ToString and ToStream share one routine, WriteTo, which writes the start tag and attributes,
 * copies the file back line by line with fresh indentation and then closes the element. Writing
 * and reading share a single file position, so each side moves it before it starts. Write failures
 * are remembered and reported by IsTempFileError, not by the output calls.
 */
#include "knnfit/pmml/KNNXMLArchiveElement.h"

#include "knnfit/common/KNNPMMLTags.h"

#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace KNNPMML_800 {

using AkXML_820::ExportFormat;
using AkXML_820::XMLUtil;

namespace {

const char kSpoolPrefix[] = "_knn";
const char kSpoolSuffix[] = ".tmp";
const char kDefaultDirectory[] = "/tmp";

// The two sinks offer the same three calls, so WriteTo can be compiled for a stream or a string
// without virtual calls. Put takes markup made during output, Raw takes text read back from the
// spool.
struct StreamSink {
    std::ostream& fOut;
    bool fUtf8;
    void Put(const std::string& piece) {
        if (fUtf8)
            AkXML_820::WriteUTF(fOut, piece);
        else
            AkXML_820::Write(fOut, piece);
    }
    // Spooled lines were converted when they were written.
    void Raw(const std::string& line) { AkXML_820::Write(fOut, line); }
    void Node(const AkXML_820::XMLInterface& node, ExportFormat& format) { node.ToStream(fOut, format, fUtf8); }
};

struct StringSink {
    std::string& fOut;
    void Put(const std::string& piece) { fOut += piece; }
    void Raw(const std::string& line) { fOut += line; }
    void Node(const AkXML_820::XMLInterface& node, ExportFormat& format) { node.ToString(fOut, format); }
};

} // namespace

// A directory given by the caller wins unless it equals the default constant, which counts as not
// given; then a non-empty TMPDIR is used, and /tmp last.
std::string KNNXMLArchiveElement::SpoolDirectory(const std::string& tempDir) {
    if (!tempDir.empty() && tempDir != KNNPMMLTags_800::kDefaultTempDir) return tempDir;
    const char* fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return kDefaultDirectory;
}

KNNXMLArchiveElement* KNNXMLArchiveElement::Create(const std::string& name, bool utf8, const std::string& tempDir) {
    // Trailing slashes are cut before the name is joined on, but the length test keeps a lone "/"
    // for the root directory.
    std::string directory = SpoolDirectory(tempDir);
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    // mkstemps replaces the six X characters in this very string, so afterwards it holds the real
    // path for unlink and for the destructor. The suffix length passed is 4, the array size less
    // its terminating null.
    std::string pattern = directory + "/" + kSpoolPrefix + "XXXXXX" + kSpoolSuffix;
    // Name and file in one exclusive step, readable by the owner only.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(sizeof kSpoolSuffix - 1));
    // A null result means no spool file could be opened, so callers have to test for it.
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return nullptr;
    }
    // From here the element owns both the open file and its path.
    return new KNNXMLArchiveElement(name, file, pattern, utf8);
}

KNNXMLArchiveElement::KNNXMLArchiveElement(const std::string& name, std::FILE* file, const std::string& path,
                                           bool utf8)
    : XMLElement(name), fCount(0), fpFile(file), fFileName(path), fUtf8(utf8), fFailed(false) {}

KNNXMLArchiveElement::~KNNXMLArchiveElement() {
    if (fpFile != nullptr) {
        std::fclose(fpFile);
        std::remove(fFileName.c_str());
    }
}

void KNNXMLArchiveElement::Spool(const std::string& text) {
    if (fpFile == nullptr || fFailed) return;  // later writes do nothing
    // The seek is needed because WriteTo may have moved the position by reading; without it new
    // text could overwrite old. C also demands a reposition when a stream changes from reading to
    // writing.
    if (std::fseek(fpFile, 0, SEEK_END) != 0 ||
        (!text.empty() && std::fwrite(text.data(), 1, text.size(), fpFile) != text.size()))
        fFailed = true;
}

template <class Node>
long KNNXMLArchiveElement::SpoolNode(Node* child) {
    // Takes ownership: the child is turned into text at once and deleted, so the caller must not
    // use it again. A null child writes nothing but is still counted.
    if (child != nullptr) {
        std::ostringstream text;
        ExportFormat format;  // a fresh format: each element on a new line, no indentation
        // The encoding is fixed here by fUtf8, at the time of adding, and not by the flag later
        // given to ToStream.
        child->ToStream(text, format, fUtf8);
        Spool(text.str());
        delete child;
    }
    return ++fCount;
}

long KNNXMLArchiveElement::AddElement(AkXML_820::XMLElement* child) { return SpoolNode(child); }

long KNNXMLArchiveElement::AddElement(AkXML_820::XMLString* child) { return SpoolNode(child); }

long KNNXMLArchiveElement::AddElement(const std::string& raw) {
    // The text goes in as it stands, with no line break added, so a caller that wants its own line
    // must include one.
    Spool(raw);
    return ++fCount;
}

bool KNNXMLArchiveElement::IsTempFileError() const {
    if (fpFile == nullptr || fFailed) return true;
    // Buffered text may fail only when it reaches the disk, for instance when that is full, so the
    // flush brings such an error out before the answer is given. Once set, the failure stays.
    if (std::fflush(fpFile) != 0) fFailed = true;
    return fFailed;
}

int KNNXMLArchiveElement::ToString(std::string& out, ExportFormat& format) const {
    StringSink sink{out};
    return WriteTo(sink, format);
}

int KNNXMLArchiveElement::ToStream(std::ostream& out, ExportFormat& format, bool utf8) const {
    StreamSink sink{out, utf8};
    return WriteTo(sink, format);
}

template <class Sink>
int KNNXMLArchiveElement::WriteTo(Sink& sink, ExportFormat& format) const {
    const int depth = format.GetDepth();
    std::string piece;
    if (format.IsNewParagraph()) piece += XMLUtil::ROWSEP;
    if (format.HasIndentation()) piece += XMLUtil::GetTabs(depth);
    piece += XMLUtil::BEGIN_ELEMENT;
    piece += fName;
    sink.Put(piece);

    for (const AkXML_820::XMLAttribute* attribute : fvAttributes) {
        if (attribute == nullptr) continue;
        piece = format.IsNewParagraph() ? XMLUtil::ROWSEP : XMLUtil::SPACE;
        if (format.HasIndentation()) piece += XMLUtil::GetTabs(depth + 1);
        sink.Put(piece);
        sink.Node(*attribute, format);
    }

    // The count decides, not the file's content: an element that was given only a null child still
    // gets separate start and end tags.
    if (fCount == 0) {
        sink.Put("/>");
    } else {
        sink.Put(XMLUtil::END_ELEMENT);
        std::string prefix;
        if (format.IsNewParagraph()) prefix += XMLUtil::ROWSEP;
        if (format.HasIndentation()) prefix += XMLUtil::GetTabs(depth + 1);
        if (fpFile != nullptr) {
            // A stream open for both directions needs a flush or reposition between writing and
            // reading. Starting from the top each time also lets the element be written out more
            // than once.
            std::fflush(fpFile);
            std::clearerr(fpFile);
            std::rewind(fpFile);
            std::string line;
            char buffer[4096];
            bool more = true;
            while (more) {
                line.clear();
                // One line up to its line break (or the end of the file).
                for (;;) {
                    if (std::fgets(buffer, sizeof buffer, fpFile) == nullptr) {
                        more = false;
                        break;
                    }
                    // fgets returns at most 4095 characters, so longer lines arrive in pieces. A
                    // line of 5000 characters comes as 4095 and then 905 plus its break, and only
                    // the break ends the inner loop.
                    line += buffer;
                    if (!line.empty() && line.back() == '\n') {
                        // The break is dropped because prefix already supplies the separation in
                        // the format now in force.
                        line.pop_back();
                        break;
                    }
                }
                // Skips blank lines, and the empty remainder when the file ends right after a
                // break. A last line without a break is not empty and is still written before the
                // loop ends.
                if (line.empty()) continue;
                sink.Put(prefix);
                sink.Raw(line);
            }
            std::clearerr(fpFile);
            std::fseek(fpFile, 0, SEEK_END);
        }
        piece.clear();
        if (format.IsNewParagraph()) piece += XMLUtil::ROWSEP;
        if (format.HasIndentation()) piece += XMLUtil::GetTabs(depth);
        piece += XMLUtil::BEGIN_ELEMENT;
        piece += XMLUtil::BEGIN_END_ELEMENT;
        piece += fName;
        piece += XMLUtil::END_ELEMENT;
        sink.Put(piece);
    }
    // Both settings are switched on for whatever is written next with this format, even if they
    // were off on entry.
    format.SetIsNewParagraph(true);
    format.SetIndentation(true);
    return 0;
}

} // namespace KNNPMML_800

#ifndef KNNFIT_KNNXMLARCHIVEELEMENT_H
#define KNNFIT_KNNXMLARCHIVEELEMENT_H

#include "statbase/xml/XMLElement.h"

#include <cstdio>
#include <string>

namespace KNNPMML_800 {

/// An element of the XML tree whose children go to a private temporary file (the spool file)
/// as soon as they are added, and are copied from it, line by line, when the element is
/// written. Large tables of the nearest-neighbour document cost memory only for the row in
/// hand. The spool file is made exclusively (mode 0600) and removed with the element.
class KNNXMLArchiveElement : public AkXML_820::XMLElement {
public:
    /// A new element over a new spool file in the directory the text names (see
    /// SpoolDirectory); null when the file cannot be made. Children are written to the file
    /// converted to UTF-8 when utf8 is set.
    static KNNXMLArchiveElement* Create(const std::string& name, bool utf8, const std::string& tempDir);
    /// The directory of the spool files: the text itself, or, for an empty text or the
    /// settings' default (which names no directory here), $TMPDIR when set and not empty, else
    /// "/tmp".
    static std::string SpoolDirectory(const std::string& tempDir);

    ~KNNXMLArchiveElement() override;
    KNNXMLArchiveElement(const KNNXMLArchiveElement&) = delete;
    KNNXMLArchiveElement& operator=(const KNNXMLArchiveElement&) = delete;

    /// The start tag with the attributes; without children "/>"; otherwise every non-empty line
    /// of the spool file on a line of its own, one level deeper, then the end tag. Afterwards
    /// the format's new-paragraph and indentation switches are both on.
    int ToString(std::string& out, AkXML_820::ExportFormat& format) const override;
    int ToStream(std::ostream& out, AkXML_820::ExportFormat& format, bool utf8) const override;

    /// Writes the child to the spool file as a fresh format writes it (each element on a new
    /// line, no indentation) and deletes it; the number of children so far.
    long AddElement(AkXML_820::XMLElement* child) override;
    long AddElement(AkXML_820::XMLString* child) override;
    /// Writes the text to the spool file byte for byte (no escaping, no conversion).
    long AddElement(const std::string& raw);

    /// True when a write to the spool file failed.
    bool IsTempFileError() const;
    const std::string& GetFileName() const { return fFileName; }
    int GetCount() const { return fCount; }

private:
    KNNXMLArchiveElement(const std::string& name, std::FILE* file, const std::string& path, bool utf8);

    template <class Sink>
    int WriteTo(Sink& sink, AkXML_820::ExportFormat& format) const;
    void Spool(const std::string& text);
    // Writes the node to the spool file and deletes it.
    template <class Node>
    long SpoolNode(Node* child);

    int fCount;
    std::FILE* fpFile;
    std::string fFileName;
    bool fUtf8;
    mutable bool fFailed;  // a write (or the flush before a check) failed
};

} // namespace KNNPMML_800

#endif

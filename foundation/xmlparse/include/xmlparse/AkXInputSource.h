#ifndef XMLPARSE_AKXINPUTSOURCE_H
#define XMLPARSE_AKXINPUTSOURCE_H

#include <xercesc/sax/InputSource.hpp>

#include <istream>

namespace AkXML_820 {

// An XML parser input source that reads a document from a standard input stream (a file the
// caller opened, a string stream, a spooled temporary file). The source keeps a reference to
// the stream, which it neither owns nor closes; the stream must stay open, positioned at the
// start of the document, until the parse ends. The system id is "istream"; no encoding is set,
// so the parser detects it from the byte-order mark or the XML declaration. While the bytes are
// read, a name, attribute value, comment or processing instruction longer than the limits of
// AkXSafeParser.h ends the input at once (documents in ASCII-compatible encodings), so that the
// parser fails there instead of first reading and copying the whole item.
class AkXInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    explicit AkXInputSource(std::istream& stream);
    ~AkXInputSource() override;
    AkXInputSource(const AkXInputSource&) = delete;
    AkXInputSource& operator=(const AkXInputSource&) = delete;

    // A new binary stream over the same std::istream, reading from its current position;
    // allocated with the library's memory manager and owned by the parser.
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    std::istream& fStream;
};

} // namespace AkXML_820

#endif

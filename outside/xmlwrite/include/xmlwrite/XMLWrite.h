#ifndef XMLWRITE_XMLWRITE_H
#define XMLWRITE_XMLWRITE_H

#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <ostream>
#include <string>

// The XML writer the tree writers build their documents with. Elements, texts and the export
// format are the foundation's, so escaping, number texts and layout are the same as in every
// other document of the suite.
namespace xmlu_800 {

using ExportFormat = AkXML_820::ExportFormat;
using XMLElement = AkXML_820::XMLElement;
using XMLString = AkXML_820::XMLString;
using XMLAttribute = AkXML_820::XMLAttribute;

// The declaration line and a document-type declaration naming a system identifier, left
// without its closing ">": the caller closes it, possibly after an internal subset of its own.
class XMLDocType : public AkXML_820::XMLInterface {
public:
    XMLDocType(const std::string& name, const std::string& systemId, long kind);
    static XMLDocType* Create(const std::string& name, const std::string& systemId, long kind);

    int ToString(std::string& out, ExportFormat& format) const override;
    int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const override;
    XMLDocType* Clone() const override;

private:
    std::string Text() const;

    std::string fName;
    std::string fSystemId;
    [[maybe_unused]] long fKind;  // kept and copied; nothing reads it
};

// Writes texts to a stream it borrows.
class XMLIO {
public:
    explicit XMLIO(std::ostream& out) : fOut(out) {}

    // Text in the locale's code set, converted to UTF-8 (ill-formed sequences become U+FFFD).
    int WriteUTF(const std::string& text);
    // Text that already is in the output encoding, written as it is.
    int Write(const std::string& text);

private:
    std::ostream& fOut;
};

} // namespace xmlu_800

#endif

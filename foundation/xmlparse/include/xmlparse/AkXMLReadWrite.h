#ifndef XMLPARSE_AKXMLREADWRITE_H
#define XMLPARSE_AKXMLREADWRITE_H

#include "xmlparse/AkXPlatformInit.h"

#include "statbase/core/AkStatus.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <istream>
#include <memory>
#include <string>

namespace AkXML_820 {

class AkXSafeDOMParser;
class AkXErrorCollector;

// Parses a file or a stream into a DOM document, keeps the parser's last message, and writes a
// DOM document to a file. The parser library is initialised for the object's lifetime
// (status 103 when that fails, returned by every later operation). Files are opened by this
// object and read through a stream; the parser never receives a file name or URL, and never
// loads anything outside the document (AkXSafeParser.h).
//
// Statuses: 103 set-up failed; 104 the parse failed or gave no document (the parser's message
// is kept); 118 the file could not be written.
class AkXMLReadWrite {
public:
    AkXMLReadWrite();
    ~AkXMLReadWrite();
    AkXMLReadWrite(const AkXMLReadWrite&) = delete;
    AkXMLReadWrite& operator=(const AkXMLReadWrite&) = delete;

    AkCommon_820::AkStatus GetInitStatus() const { return fInitStatus; }

    AkCommon_820::AkStatus ParseToDOM(const std::string& fileName);
    // Parses the named file, or the stream when the name is null.
    AkCommon_820::AkStatus ParseToDOM(const char* fileName, std::istream* stream);
    AkCommon_820::AkStatus ParseToDOM(std::istream& stream);

    // Writes the given document, or the parsed one when null, to the named file without
    // pretty-printing. With no document at all nothing is written and the answer is the init
    // status.
    AkCommon_820::AkStatus WriteFromDOM(const std::string& fileName,
                                        const XERCES_CPP_NAMESPACE::DOMDocument* document);

    std::string GetXercesMessage() const { return fMessage; }

    // The parsed document, owned by this object; invalid after the next parse.
    XERCES_CPP_NAMESPACE::DOMDocument* GetDocument() { return fpDocument; }
    const XERCES_CPP_NAMESPACE::DOMDocument* GetDocument() const { return fpDocument; }

private:
    void DropParser();

    AkXPlatformInit fPlatform;  // first member: the library outlives the parser
    AkCommon_820::AkStatus fInitStatus;
    std::unique_ptr<AkXErrorCollector> fpErrors;
    std::unique_ptr<AkXSafeDOMParser> fpParser;
    std::string fMessage;
    XERCES_CPP_NAMESPACE::DOMDocument* fpDocument;
};

} // namespace AkXML_820

#endif

#ifndef XMLPARSE_SRC_AKXPARSESTREAM_H
#define XMLPARSE_SRC_AKXPARSESTREAM_H

#include "AkXErrorCollector.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <istream>
#include <string>

namespace AkXML_820 {

// Parses the stream through an AkXInputSource with the given (safe) parser and error
// collector. Answers the parser's document, or null when the library reported an error (its
// message, UTF-8, goes to message) or produced no document.
XERCES_CPP_NAMESPACE::DOMDocument* ParseStream(XERCES_CPP_NAMESPACE::XercesDOMParser& parser,
                                               AkXErrorCollector& errors, std::istream& stream,
                                               std::string& message);

} // namespace AkXML_820

#endif

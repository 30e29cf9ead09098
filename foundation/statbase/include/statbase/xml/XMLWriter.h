#ifndef STATBASE_XMLWRITER_H
#define STATBASE_XMLWRITER_H

#include <ostream>
#include <string>

namespace AkXML_820 {

class XMLDocType;
class XMLElement;

// Writes a whole document: the document type (declaration line and DOCTYPE) when one is
// given, otherwise the declaration line and a line feed; then the root element. Formatting
// on puts a line feed before every start tag and before the end tag of an element with
// element children; off writes the tree without line feeds. The texts are written as UTF-8
// (the declaration names UTF-8): each ill-formed sequence in them becomes U+FFFD, like a
// character XML does not allow, so the document always parses. Returns 0; stream errors
// are left in the stream's state.
int WriteTree(std::ostream& out, const XMLDocType* docType, const XMLElement* root,
              bool formatting);

// As WriteTree, but every text is converted to UTF-8 with MbToUTF8 first.
int WriteTreeUTF8(std::ostream& out, const XMLDocType* docType, const XMLElement* root,
                  bool formatting);

// Writes the bytes of the text; returns 0.
int Write(std::ostream& out, const std::string& text);

// Writes MbToUTF8 of the text; returns 0.
int WriteUTF(std::ostream& out, const std::string& text);

} // namespace AkXML_820

#endif

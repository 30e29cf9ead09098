// Writing a whole document: the document type or the declaration line, then the element tree.
// Defined on the element tree's side so that the byte writers of XMLWriter.cpp, which the
// nodes use, do not depend on the tree.

#include "statbase/xml/XMLWriter.h"

#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLUtil.h"

namespace AkXML_820 {

namespace {

int WriteDocument(std::ostream& out, const XMLDocType* docType, const XMLElement* root,
                  bool formatting, bool utf8) {
    ExportFormat format;
    format.SetFormat(formatting);
    if (docType != nullptr) {
        docType->ToStream(out, format, utf8);
    } else {
        Write(out, std::string(XMLUtil::FIRST_LINE) + XMLUtil::ROWSEP);
    }
    if (root != nullptr) root->ToStream(out, format, utf8);
    return 0;
}

} // namespace

int WriteTree(std::ostream& out, const XMLDocType* docType, const XMLElement* root,
              bool formatting) {
    return WriteDocument(out, docType, root, formatting, false);
}

int WriteTreeUTF8(std::ostream& out, const XMLDocType* docType, const XMLElement* root,
                  bool formatting) {
    return WriteDocument(out, docType, root, formatting, true);
}

} // namespace AkXML_820

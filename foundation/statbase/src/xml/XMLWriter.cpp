#include "statbase/xml/XMLWriter.h"

#include "statbase/xml/AkXMLFormat.h"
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

int Write(std::ostream& out, const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

int WriteUTF(std::ostream& out, const std::string& text) {
    return Write(out, MbToUTF8(text));
}

} // namespace AkXML_820

/*
 * Builds the text of a document-type declaration and hands it, or a caller's own text, to the
 * foundation's writers; the string and stream outputs share one text, so they differ only in
 * encoding.
 */
#include "xmlwrite/XMLWrite.h"

#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

namespace xmlu_800 {

XMLDocType::XMLDocType(const std::string& name, const std::string& systemId, long kind)
    : fName(name), fSystemId(systemId), fKind(kind) {}

XMLDocType* XMLDocType::Create(const std::string& name, const std::string& systemId, long kind) {
    // The caller owns the new object, as it does a clone.
    return new XMLDocType(name, systemId, kind);
}

std::string XMLDocType::Text() const {
    using AkXML_820::XMLUtil;
    std::string s = XMLUtil::FIRST_LINE;
    s += XMLUtil::ROWSEP;
    s += "<!DOCTYPE ";
    s += fName;
    s += " SYSTEM \"";
    s += fSystemId;
    s += "\"";
    return s;
}

int XMLDocType::ToString(std::string& out, ExportFormat& /*format*/) const {
    // Appends, so whatever the caller already has in out stays in front.
    out += Text();
    return 0;
}

int XMLDocType::ToStream(std::ostream& out, ExportFormat& /*format*/, bool utf8) const {
    return utf8 ? AkXML_820::WriteUTF(out, Text()) : AkXML_820::Write(out, Text());
}

XMLDocType* XMLDocType::Clone() const { return new XMLDocType(*this); }

int XMLIO::WriteUTF(const std::string& text) { return AkXML_820::WriteUTF(fOut, text); }

int XMLIO::Write(const std::string& text) { return AkXML_820::Write(fOut, text); }

} // namespace xmlu_800

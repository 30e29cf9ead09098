#ifndef CARMAFIT_SAVEDOCUMENT_H
#define CARMAFIT_SAVEDOCUMENT_H

#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <string>

// The start of the builders' savexml save documents: the XML declaration and document type
// lines, then the root element with the given header text as its attribute.
namespace ASSOC_NAMESPACE_800 {

inline void StartSaveDocument(std::ostream& out, const std::string& header) {
    std::unique_ptr<AkXML_820::XMLDocType> docType(
        AkXML_820::XMLDocType::Create(SaveXMLTags::XML_ELE_ROOT, SaveXMLTags::SAVEXML_DTD_LOC, 0));
    AkXML_820::ExportFormat format;
    docType->ToStream(out, format, true);
    AkXML_820::StartRoot(out, header);
}

} // namespace ASSOC_NAMESPACE_800

#endif

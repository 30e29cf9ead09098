#include "knnfit/pmml/KNNPMMLHelper.h"

#include "knnfit/common/KNNPMMLTags.h"
#include "knnfit/pmml/KNNXMLArchiveElement.h"

#include "statbase/xml/AkXMLFormat.h"

namespace KNN_800 {

namespace Tags = KNNPMMLTags_800;
using AkXML_820::XMLElement;

XMLElement* KNNPMMLHelper::BuildSimpleElement(const std::string& name, int mode, bool utf8,
                                              const std::string& tempDir) {
    if (mode == kPlain) return XMLElement::Create(name);
    if (mode == kSpooled) return KNNPMML_800::KNNXMLArchiveElement::Create(name, utf8, tempDir);
    return nullptr;
}

XMLElement* KNNPMMLHelper::BuildSimpleElement(const std::string& name,
                                              const std::vector<std::pair<std::string, std::string>>& attributes,
                                              int mode, bool utf8, const std::string& tempDir) {
    XMLElement* element = BuildSimpleElement(name, mode, utf8, tempDir);
    if (element != nullptr)
        for (const auto& attribute : attributes) element->AddAttribute(attribute.first, attribute.second);
    return element;
}

XMLElement* KNNPMMLHelper::BuildTable(const std::string& tableName, int mode, bool utf8, const std::string& tempDir) {
    return BuildSimpleElement(Tags::XML_ELE_SIMPLETABLE, {{Tags::XML_ATT_NAME, tableName}}, mode, utf8, tempDir);
}

void KNNPMMLHelper::BuildRowColumnNames(XMLElement* table, const std::string& columns) {
    table->AddElement(XMLElement::Create(Tags::XML_ELE_ROWNAMES));
    XMLElement* names = XMLElement::Create(Tags::XML_ELE_COLUMNNAMES);
    names->AddElement(AkXML_820::XMLString::Create(columns));
    table->AddElement(names);
}

void KNNPMMLHelper::BuildRow(XMLElement* table, const std::string& text) {
    XMLElement* row = XMLElement::Create(Tags::XML_ELE_ROW);
    row->AddElement(AkXML_820::XMLString::Create(text));
    table->AddElement(row);
}

void KNNPMMLHelper::BuildRow(XMLElement* table, const std::vector<int>& values) { BuildRow(table, ToString(values)); }

std::string KNNPMMLHelper::ToString(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ';';
        text += std::to_string(values[i]);
    }
    return text;
}

std::string KNNPMMLHelper::ToString(const std::vector<double>& values, size_t first, size_t end) {
    std::string text;
    for (size_t i = first; i < end && i < values.size(); ++i) {
        if (i > first) text += ';';
        text += Real(values[i]);
    }
    return text;
}

std::string KNNPMMLHelper::Real(double value) { return AkXML_820::ReplaceSep(value, "%.15g"); }

} // namespace KNN_800

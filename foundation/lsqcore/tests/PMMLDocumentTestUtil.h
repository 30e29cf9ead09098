#ifndef LSQCORE_TESTS_PMMLDOCUMENTTESTUTIL_H
#define LSQCORE_TESTS_PMMLDOCUMENTTESTUTIL_H

// Whole PMML documents around a model element, in the versions the regression writers support,
// and the parameter cells read back from them through the system's DOM reader. Shared by the
// exporter's tests and those of fitted models written as PMML.

#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXMLReadWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace regrtest {

namespace P = AkPMMLTags;
namespace X = AkXML_820;
using AkXML_820::AkVarList;
using AkXML_820::XMLElement;

struct Version {
    std::string version;
    std::string ns;
    std::string schemaLocation;
    std::string schemaFile;
};

inline const Version kV41{P::XML_VAL_PMMLVERSION41, P::XML_VAL_PMMLNAMESPACE41, P::XML_VAL_SCHEMAFILE41, "pmml-4-1.xsd"};
inline const Version kV40{P::XML_VAL_PMMLVERSION40, P::XML_VAL_PMMLNAMESPACE40, P::XML_VAL_SCHEMAFILE40, "pmml-4-0.xsd"};
inline const Version kV32{P::XML_VAL_PMMLVERSION, P::XML_VAL_PMMLNAMESPACE, P::XML_VAL_SCHEMAFILE, "pmml-3-2.xsd"};

// A whole PMML document: the shared root (4.1 from the exporter base, older versions built from
// the vocabulary), header and dictionary of the variables, then the model element.
inline std::string Document(const Version& v, const AkVarList& vars, XMLElement* model) {
    AkCommon_820::AkPMMLExporter base(nullptr);
    std::unique_ptr<XMLElement> root;
    if (v.version == P::XML_VAL_PMMLVERSION41) {
        root.reset(base.ExportPMMLElement());
    } else {
        root.reset(XMLElement::Create(P::XML_ELE_PMMLMODEL));
        root->AddAttribute(P::XML_ATT_VERSION, v.version);
        root->AddAttribute(P::XML_ATT_XMLNS, v.ns);
        root->AddAttribute(P::XML_ATT_XMLNSXSI, P::XML_VAL_SCHEMAINSTANCE);
        root->AddAttribute(P::XML_ATT_SCHEMALOC, v.schemaLocation);
    }
    XMLElement* header = nullptr;
    EXPECT_TRUE(base.ExportHeader(nullptr, "regression parts", false, header).IsOK());
    root->AddElement(header);
    XMLElement* dictionary = nullptr;
    EXPECT_TRUE(base.ExportDataDictionary(vars, {}, dictionary).IsOK());
    root->AddElement(dictionary);
    root->AddElement(model);
    std::ostringstream out;
    X::WriteTree(out, nullptr, root.get(), true);
    return out.str();
}

// One PCell or PCovCell as read back through the system's DOM reader.
struct ReadCell {
    std::string target;  // targetCategory, or tRow
    std::string name;    // parameterName, or pRow
    std::string col;     // pCol (covariance cells)
    std::string text;    // the number's text
    int read = -2;       // GetDoubleAttribute's answer
    double value = 0.0;
};

inline std::string Attr(const xercesc::DOMElement* e, const char* name) { return X::ToUTF8(X::GetAttribute(e, name)); }

// The cells of the named matrix of the document's model element.
inline std::vector<ReadCell> ReadCells(const std::string& document, const char* matrix, const char* cellName,
                                       const char* valueName) {
    std::vector<ReadCell> cells;
    X::AkXMLReadWrite reader;
    std::istringstream in(document);
    EXPECT_TRUE(reader.ParseToDOM(in).IsOK()) << reader.GetXercesMessage();
    if (reader.GetDocument() == nullptr)
        return cells;
    const xercesc::DOMElement* root = reader.GetDocument()->getDocumentElement();
    const xercesc::DOMElement* model = X::GetFirstChildElmt(root, "GeneralRegressionModel");
    const xercesc::DOMElement* m = X::GetFirstChildElmt(model, matrix);
    for (const xercesc::DOMElement* c = X::GetFirstChildElmt(m, cellName); c != nullptr;
         c = X::GetNextSiblingElmt(c, cellName)) {
        ReadCell cell;
        const bool covariance = std::string(cellName) == "PCovCell";
        cell.target = Attr(c, covariance ? "tRow" : "targetCategory");
        cell.name = Attr(c, covariance ? "pRow" : "parameterName");
        cell.col = Attr(c, "pCol");
        cell.text = Attr(c, valueName);
        cell.read = X::GetDoubleAttribute(c, valueName, cell.value);
        cells.push_back(cell);
    }
    return cells;
}

// A double written with 15 significant digits reads back within half a unit of the 15th digit.
inline void ExpectReadBack(double written, double read) {
    if (written == 0.0) {
        EXPECT_EQ(read, 0.0);
        return;
    }
    EXPECT_NEAR(read, written, 5e-15 * std::fabs(written));
}

// An attribute of the document's GeneralRegressionModel element; empty when absent.
inline std::string ModelAttribute(const std::string& document, const char* name) {
    X::AkXMLReadWrite reader;
    std::istringstream in(document);
    EXPECT_TRUE(reader.ParseToDOM(in).IsOK()) << reader.GetXercesMessage();
    if (reader.GetDocument() == nullptr)
        return std::string();
    const xercesc::DOMElement* root = reader.GetDocument()->getDocumentElement();
    return Attr(X::GetFirstChildElmt(root, "GeneralRegressionModel"), name);
}

} // namespace regrtest

#endif

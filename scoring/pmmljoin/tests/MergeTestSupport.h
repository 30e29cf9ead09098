#ifndef PMMLJOIN_TESTS_MERGETESTSUPPORT_H
#define PMMLJOIN_TESTS_MERGETESTSUPPORT_H

// Small documents for the merge tests, the merge run through its text form, and a compact
// outline of an element (tags, attributes in document order and element children, whitespace
// and other text left out) to compare parts of a merged document with.
#include "pmmljoin/PMMLMerge.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace mergetest {

inline std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A transformation document: Header, DataDictionary, TransformationDictionary.
inline std::string TransDoc(const std::string& dataFields, const std::string& derivedFields) {
    return "<PMML version=\"4.1\"><Header/><DataDictionary>" + dataFields + "</DataDictionary><TransformationDictionary>" +
           derivedFields + "</TransformationDictionary></PMML>";
}

// A model document of version 4.1 whose body follows the Header.
inline std::string ModelDoc(const std::string& body, const std::string& version = "4.1") {
    return "<PMML version=\"" + version + "\"><Header/>" + body + "</PMML>";
}

inline std::string Field(const std::string& name) { return "<DataField name=\"" + name + "\" optype=\"continuous\"/>"; }

// A derived field named `name` whose expression is the given XML.
inline std::string Derived(const std::string& name, const std::string& expression) {
    return "<DerivedField name=\"" + name + "\">" + expression + "</DerivedField>";
}

inline std::string FieldRef(const std::string& name) { return "<FieldRef field=\"" + name + "\"/>"; }

// A GeneralRegressionModel with the mining fields given as XML.
inline std::string Regression(const std::string& miningFields) {
    return "<GeneralRegressionModel><MiningSchema>" + miningFields + "</MiningSchema></GeneralRegressionModel>";
}

inline std::string Mining(const std::string& name, const std::string& usage = "") {
    return "<MiningField name=\"" + name + "\"" + (usage.empty() ? "" : " usageType=\"" + usage + "\"") + "/>";
}

struct MergeRun {
    int code = -1;
    std::string merged;
    std::string error;
};

// The text form with a marker in both outputs, so that a test sees what was left untouched.
inline MergeRun MergeTexts(const std::string& transformation, const std::string& model) {
    PMMLMerge_810::PMMLMerge merge;
    MergeRun run;
    run.merged = "untouched";
    run.error = "untouched";
    run.code = merge.mergePMML(transformation, model, run.merged, run.error);
    return run;
}

// "Tag(a=1,b=2){child child}" with element children only.
inline std::string Outline(const XERCES_CPP_NAMESPACE::DOMElement* element) {
    if (element == nullptr) return "null";
    std::string out = AkXML_820::ToUTF8(element->getTagName());
    const XERCES_CPP_NAMESPACE::DOMNamedNodeMap* attributes = element->getAttributes();
    if (attributes != nullptr && attributes->getLength() > 0) {
        out += "(";
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            if (i > 0) out += ",";
            out += AkXML_820::ToUTF8(attributes->item(i)->getNodeName()) + "=" +
                   AkXML_820::ToUTF8(attributes->item(i)->getNodeValue());
        }
        out += ")";
    }
    std::string children;
    for (const XERCES_CPP_NAMESPACE::DOMNode* child = element->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (child->getNodeType() != XERCES_CPP_NAMESPACE::DOMNode::ELEMENT_NODE) continue;
        if (!children.empty()) children += " ";
        children += Outline(static_cast<const XERCES_CPP_NAMESPACE::DOMElement*>(child));
    }
    if (!children.empty()) out += "{" + children + "}";
    return out;
}

} // namespace mergetest

#endif

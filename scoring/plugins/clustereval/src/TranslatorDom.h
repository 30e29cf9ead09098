#ifndef CLUSTEREVAL_SRC_TRANSLATORDOM_H
#define CLUSTEREVAL_SRC_TRANSLATORDOM_H

// DOM helpers shared by the clustering translator's source files: names of elements, presence
// of attributes, child walks and the state of one document read.

#include "clustereval/ClusteringTranslator.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace clusterdom {

using XERCES_CPP_NAMESPACE::DOMElement;
using XERCES_CPP_NAMESPACE::DOMNode;
using XERCES_CPP_NAMESPACE::DOMNodeList;

/// The element's tag name; empty for null.
inline std::string TagOf(const DOMNode* node) {
    return node != nullptr ? AkXML_820::ToUTF8(node->getNodeName()) : std::string();
}

inline bool HasAttribute(const DOMElement* element, const std::string& name) {
    return element != nullptr && element->hasAttribute(AkXML_820::ToUTF16(name).data());
}

/// The derived fields in scope of the model: the document's TransformationDictionary, the
/// model's LocalTransformations, or, when both are there, a new element of the document (not
/// in its tree, freed with it) named as the first and holding copies of both children lists,
/// the document's first. Null when there is neither.
inline DOMElement* DerivedFieldsOf(DOMElement* global, DOMElement* local) {
    if (global == nullptr) return local;
    if (local == nullptr) return global;
    DOMElement* joined = global->getOwnerDocument()->createElementNS(global->getNamespaceURI(), global->getTagName());
    for (DOMElement* source : {global, local}) {
        for (DOMNode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::ELEMENT_NODE) joined->appendChild(child->cloneNode(true));
        }
    }
    return joined;
}

/// Present and not empty.
inline bool HasText(const DOMElement* element, const std::string& name) {
    if (!HasAttribute(element, name)) return false;
    const XMLCh* value = element->getAttribute(AkXML_820::ToUTF16(name).data());
    return value != nullptr && value[0] != 0;
}

/// The elements of a node list in order.
inline std::vector<DOMElement*> Elements(const DOMNodeList* list) {
    std::vector<DOMElement*> out;
    if (list == nullptr) return out;
    const XMLSize_t count = list->getLength(); // a walk of the subtree: read once
    for (XMLSize_t i = 0; i < count; ++i) {
        auto* element = dynamic_cast<DOMElement*>(list->item(i));
        if (element != nullptr) out.push_back(element);
    }
    return out;
}

/// The child elements of a node in order.
inline std::vector<DOMElement*> Children(DOMNode* node) {
    std::vector<DOMElement*> out;
    for (DOMElement* c = BaseTranslator::GetFirstChildElt(node); c != nullptr; c = BaseTranslator::GetNextSiblingElt(c))
        out.push_back(c);
    return out;
}

/// The text of the node's first child node; empty when it has none.
inline std::string FirstChildText(const DOMNode* node) {
    const DOMNode* child = node != nullptr ? node->getFirstChild() : nullptr;
    return child != nullptr ? AkXML_820::ToUTF8(child->getNodeValue()) : std::string();
}

} // namespace clusterdom

/// What one ParseFromTree call builds on its way, handed from step to step.
struct ClusteringTranslator::Reading {
    DOMDocument* document = nullptr;
    DOMElement* root = nullptr;
    DOMElement* modelElement = nullptr;
    DOMElement* comparisonMeasure = nullptr;
    DOMElement* derivedElement = nullptr;
    std::unique_ptr<ClusteringModel> model;
    ScoreDictionary* data = nullptr;                // owned by the model
    TransformationDictionary* derived = nullptr;    // owned by the model
    bool versionFlag = false;
    bool localFlag = true;
    bool hasNormDiscrete = false;
    std::map<std::string, std::string> indicatorNames;
    EncodingMap encodingMap;
    StringCategories stringCategories;
    Names activeFields, continuousFields, categoricalFields, orderedNames;
    int totalCategories = 0;
    std::vector<DOMElement*> clusteringFields;
    int K = 0;
    // normalisation
    Matrix slopes, intercepts, breakPoints;
    std::vector<ScoreDictVar::OutlierHandleMethod> outlierMethods;
    bool noNormalisation = false;
    double setEncValue = ClusteringTranslator::kDefaultSetEncValue;
    bool setEncFound = false;
    // clusters
    std::unique_ptr<ScoreValueLabelSet> labels;  // per cluster, its display value
    std::vector<std::string> clusterIds;         // per cluster, the id it is predicted as
    std::vector<std::string> displayValues;      // per cluster, its label's text
    Matrix centres, covariances;
    std::vector<int> sizes;
    std::vector<double> distanceThresholds;
    std::vector<std::vector<int>> contValidCounts, catValidCounts, categoryCounts;
    std::vector<int> categoryCountEnds;
    std::vector<std::pair<int, int>> positions;
    std::vector<double> meanClusterDistances;
};

} // namespace AkVelmoraScore_820

#endif

#include "ensembleeval/PMMLAdapters.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VelmoraTranscoder.h"

#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using AkXML_820::XMLElement;
using AkXML_820::XMLUtil;

namespace {

constexpr char kDefaultEncoding[] = "UTF-8";
// The DOM implementation feature that offers load and save (the serializer).
const XMLCh kLoadSave[] = {'L', 'S', 0};

bool Named(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* tag, VelmoraTranscoder& transcoder) {
    return transcoder.transcodeTo(element->getTagName()) == tag;
}

} // namespace

std::string DOMCHXMLElement::Text(const AkXML_820::ExportFormat& format) const {
    std::string text;
    if (format.IsNewParagraph()) text += XMLUtil::ROWSEP;
    if (format.HasIndentation()) text += XMLUtil::GetTabs(format.GetDepth());
    if (fMarkup.empty()) {
        text += XMLUtil::BEGIN_ELEMENT + fName + XMLUtil::BEGIN_END_ELEMENT + XMLUtil::END_ELEMENT;
    } else {
        text += fMarkup;
    }
    return text;
}

int DOMCHXMLElement::ToString(std::string& out, AkXML_820::ExportFormat& format) const {
    out += Text(format);
    format.SetIsNewParagraph(true);
    format.SetIndentation(true);
    return 0;
}

int DOMCHXMLElement::ToStream(std::ostream& out, AkXML_820::ExportFormat& format, bool utf8) const {
    if (utf8) {
        AkXML_820::WriteUTF(out, Text(format));
    } else {
        AkXML_820::Write(out, Text(format));
    }
    format.SetIsNewParagraph(true);
    format.SetIndentation(true);
    return 0;
}

BaseModelPMMLAdapter::BaseModelPMMLAdapter(const std::string& encoding, bool flag)
    : fFlag(flag), fTranscoder(new VelmoraTranscoder(encoding.empty() ? kDefaultEncoding : encoding.c_str())) {}

BaseModelPMMLAdapter::~BaseModelPMMLAdapter() { delete fTranscoder; }

AkScore::AkStatus BaseModelPMMLAdapter::RestoreBaseModel(DOMElement*, XMLElement*& out) {
    out = nullptr;
    return AkScore::AkStatus();
}

std::ostringstream* BaseModelPMMLAdapter::BuildBaseModelPMML(XMLElement*, XMLElement*, XMLElement*) { return nullptr; }

AkScore::AkStatus BaseModelPMMLAdapter::CreateXMLElement(DOMNode* node, XMLElement*& out) {
    out = nullptr;
    if (node == nullptr) return AkScore::AkStatus();
    using namespace XERCES_CPP_NAMESPACE;
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLoadSave);
    if (implementation == nullptr) return EnsembleStatus::Error(EnsembleStatus::kCopyFailed);
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    AkScore::AkStatus status;
    try {
        DOMConfiguration* config = serializer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false)) {
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
        }
        XMLCh* text = serializer->writeToString(node);
        const std::string markup = fTranscoder->transcodeTo(text);
        XMLString::release(&text);
        out = DOMCHXMLElement::Create(fTranscoder->transcodeTo(node->getNodeName()), markup);
    } catch (const XMLException&) {
        status = EnsembleStatus::Error(EnsembleStatus::kCopyFailed);
    } catch (const DOMException&) {
        status = EnsembleStatus::Error(EnsembleStatus::kCopyFailed);
    } catch (...) {
        status = EnsembleStatus::Error(EnsembleStatus::kCopyFailed);
    }
    serializer->release();
    return status;
}

AkScore::AkStatus TreePMMLAdapter::RestoreBaseModel(DOMElement* decisionTree, XMLElement*& out) {
    out = nullptr;
    if (decisionTree == nullptr) return AkScore::AkStatus();
    auto tree = std::make_unique<XMLElement>(XML_ELE_TREEMODEL);
    const std::string attributes[] = {XML_ATT_MODELALGO, XML_ATT_MINING_FUNCTIONNAME};
    for (const std::string& name : attributes) {
        const std::unique_ptr<XMLCh[], void (*)(XMLCh*)> xmlName(
            XERCES_CPP_NAMESPACE::XMLString::transcode(name.c_str()),
            [](XMLCh* p) { XERCES_CPP_NAMESPACE::XMLString::release(&p); });
        tree->AddAttribute(name, fTranscoder->transcodeTo(decisionTree->getAttribute(xmlName.get())));
    }
    auto* current = new XMLElement(XML_ELE_EXTENSION);
    current->AddAttribute(XML_ATT_EXTENSION_EXTENDER, XML_VAL_EXTENSION_EXTENDER);
    tree->AddElement(current);

    AkScore::AkStatus status;
    // Copies the node into target (the tree or the current extension); a failed copy is skipped
    // and its status kept until a later copy replaces it.
    auto copyInto = [&](DOMNode* node, XMLElement* target) {
        XMLElement* copy = nullptr;
        status = CreateXMLElement(node, copy);
        if (copy != nullptr) target->AddElement(copy);
    };
    if (fExtraElement != nullptr) copyInto(fExtraElement, tree.get());
    for (DOMNode* child = decisionTree->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        auto* element = static_cast<DOMElement*>(child);
        if (Named(element, XML_ELE_EXTENSION, *fTranscoder)) {
            for (DOMNode* inner = element->getFirstChild(); inner != nullptr; inner = inner->getNextSibling()) {
                if (inner->getNodeType() != DOMNode::ELEMENT_NODE) continue;
                auto* part = static_cast<DOMElement*>(inner);
                if (Named(part, XML_ELE_MODELSTATS, *fTranscoder)) {
                    copyInto(part, tree.get());
                } else if (Named(part, XML_ELE_XRISK, *fTranscoder) || Named(part, XML_ELE_XSEOFRISK, *fTranscoder)) {
                    copyInto(part, current);
                } else if (Named(part, XML_ELE_XTREEMODEL, *fTranscoder)) {
                    current = new XMLElement(XML_ELE_EXTENSION);
                    tree->AddElement(current);
                    copyInto(part, current);
                }
            }
        }
        if (Named(element, XML_ELE_NODE, *fTranscoder)) copyInto(element, tree.get());
    }
    if (!status.IsError()) out = tree.release();
    return status;
}

std::ostringstream* TreePMMLAdapter::BuildBaseModelPMML(XMLElement* model, XMLElement* dictionary,
                                                        XMLElement* transformations) {
    if (model == nullptr || dictionary == nullptr) return nullptr;
    AkCommon_820::AkPMMLExporter exporter(nullptr);
    std::unique_ptr<XMLElement> root(exporter.ExportPMMLElement());
    XMLElement* header = nullptr;
    const AkCommon_820::AkApplicInfo4XML application;
    const AkCommon_820::AkStatus status = exporter.ExportHeader(&application, std::string(), true, header);
    if (!status.IsOK() || root == nullptr || header == nullptr) {
        delete header;
        return nullptr;
    }
    root->AddElement(header);
    root->AddElement(dictionary);
    if (transformations != nullptr) root->AddElement(transformations);
    root->AddElement(model);
    auto stream = std::make_unique<std::ostringstream>();
    AkXML_820::WriteTree(*stream, nullptr, root.get(), true);
    stream->flush();
    if (stream->fail()) return nullptr;
    return stream.release();
}

} // namespace AkVelmoraScore_820

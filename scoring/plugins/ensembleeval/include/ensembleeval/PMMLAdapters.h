#ifndef ENSEMBLEEVAL_PMMLADAPTERS_H
#define ENSEMBLEEVAL_PMMLADAPTERS_H

// Rebuilding an ensemble member's DOM element as a stand-alone PMML document: the member's
// markup is copied as text into the foundation's output element tree, under a new PMML root
// and header. The translator does not use these classes; they are offered to hosts that keep
// members as documents of their own.

#include "ensembleeval/EnsembleStatus.h"

#include "statbase/xml/XMLElement.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <sstream>
#include <string>

namespace AkVelmoraScore_820 {

class VelmoraTranscoder;

/// An element whose whole markup is already known as text. It never has children: both
/// AddElement forms ignore their argument and answer 0.
class DOMCHXMLElement : public AkXML_820::XMLElement {
public:
    DOMCHXMLElement(const std::string& name, const std::string& markup) : XMLElement(name), fMarkup(markup) {}
    /// A new element on the heap, owned by the caller.
    static DOMCHXMLElement* Create(const std::string& name, const std::string& markup) {
        return new DOMCHXMLElement(name, markup);
    }
    /// The markup (or "<name/>" when it is empty), after a line feed and the depth's tabs as
    /// the format asks; the format is then at a new paragraph with indentation on.
    int ToString(std::string& out, AkXML_820::ExportFormat& format) const override;
    int ToStream(std::ostream& out, AkXML_820::ExportFormat& format, bool utf8) const override;
    /// A copy with the same markup (the element's own text would be lost by the plain copy).
    DOMCHXMLElement* Clone() const override { return new DOMCHXMLElement(*this); }
    long AddElement(AkXML_820::XMLElement*) override { return fStatus; }
    long AddElement(AkXML_820::XMLString*) override { return fStatus; }

private:
    std::string Text(const AkXML_820::ExportFormat& format) const;

    int fStatus = 0;
    std::string fMarkup;
};

/// The base of the member adapters: a transcoder for the output encoding ("UTF-8" when the
/// name is empty) and the copy of a DOM node as a DOMCHXMLElement.
class BaseModelPMMLAdapter {
public:
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
    using DOMNode = XERCES_CPP_NAMESPACE::DOMNode;

    BaseModelPMMLAdapter(const std::string& encoding, bool flag);
    BaseModelPMMLAdapter(const BaseModelPMMLAdapter&) = delete;
    BaseModelPMMLAdapter& operator=(const BaseModelPMMLAdapter&) = delete;
    /// Deletes the transcoder.
    virtual ~BaseModelPMMLAdapter();

    /// The base form builds nothing: OK and a null element.
    virtual AkScore::AkStatus RestoreBaseModel(DOMElement* element, AkXML_820::XMLElement*& out);
    /// The base form builds nothing: null.
    virtual std::ostringstream* BuildBaseModelPMML(AkXML_820::XMLElement* model, AkXML_820::XMLElement* dictionary,
                                                   AkXML_820::XMLElement* transformations);
    /// A new DOMCHXMLElement (the caller's) named after the node, holding its serialisation
    /// without pretty printing; OK and null for a null node; error 118 and null when the
    /// serializer fails.
    virtual AkScore::AkStatus CreateXMLElement(DOMNode* node, AkXML_820::XMLElement*& out);

protected:
    bool fFlag;
    VelmoraTranscoder* fTranscoder;
};

/// Rebuilds a DecisionTree member as a PMML TreeModel document.
class TreePMMLAdapter : public BaseModelPMMLAdapter {
public:
    TreePMMLAdapter(const std::string& encoding, bool flag) : BaseModelPMMLAdapter(encoding, flag) {}
    /// extra (not owned), typically the ensemble's MiningSchema, is copied into every rebuilt model.
    TreePMMLAdapter(const std::string& encoding, DOMElement* extra, bool flag)
        : BaseModelPMMLAdapter(encoding, flag), fExtraElement(extra) {}

    /// A new TreeModel element (the caller's) with the member's algorithmName and functionName,
    /// an Extension of this system's extender, the extra element, the member's ModelStats,
    /// "X-risk", "X-seOfRisk" and "X-TreeModel" extension children and its Node. A copy that
    /// fails is skipped; when the last status is an error no element is handed out.
    AkScore::AkStatus RestoreBaseModel(DOMElement* decisionTree, AkXML_820::XMLElement*& out) override;
    /// A new stream (the caller's) holding a whole PMML document: root, header, the dictionary,
    /// the transformations when given and the model. The elements passed in become part of the
    /// document, which is deleted after writing. Null for a null model or dictionary or a
    /// stream in a failed state.
    std::ostringstream* BuildBaseModelPMML(AkXML_820::XMLElement* model, AkXML_820::XMLElement* dictionary,
                                           AkXML_820::XMLElement* transformations) override;

private:
    DOMElement* fExtraElement = nullptr;
};

} // namespace AkVelmoraScore_820

#endif

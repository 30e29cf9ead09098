#include "xmlparse/AkXSafeParser.h"

#include "AkXLimitedSAX2Reader.h"
#include "AkXRawLimits.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttDef.hpp>
#include <xercesc/framework/XMLAttDefList.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLByte kNoBytes[1] = {0};
const XMLCh kEmptyId[] = {0};

std::u16string Text(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }
std::u16string Text(XMLSize_t number) { return Text(std::to_string(number).c_str()); }
std::u16string Name(const XMLCh* name) { return u"\"" + std::u16string(name != nullptr ? name : u"") + u"\""; }

// Takes the identifier attributes of the element and of the elements in it out of the
// document's identifier map, which would otherwise point at them once they are released. Each
// element is visited once: it is released right after.
void ForgetIdentifiers(DOMElement* element) {
    DOMNode* node = element;
    while (node != nullptr) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            auto* current = static_cast<DOMElement*>(node);
            const DOMNamedNodeMap* attributes = current->getAttributes();
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                auto* attribute = static_cast<DOMAttr*>(attributes->item(i));
                if (attribute->isId()) current->setIdAttributeNode(attribute, false);
            }
        }
        // The next node in document order within the element.
        if (node->getFirstChild() != nullptr) {
            node = node->getFirstChild();
            continue;
        }
        while (node != element && node->getNextSibling() == nullptr) node = node->getParentNode();
        node = node == element ? nullptr : node->getNextSibling();
    }
}

} // namespace

void AkXDocumentLimits::Reset() {
    fDepth = 0;
    fEntities = 0;
    fAttributeLists = 0;
    fAttributes = 0;
    fTextRun = 0;
    fEntityDepth = 0;
    fExpanded = 0;
    fInEmptyStart = false;
    fStopped = false;
    fMessage.clear();
}

void AkXDocumentLimits::EntityDeclared(const XMLEntityDecl& decl) {
    if (++fEntities > kAkXEntityDeclarationLimit) {
        Stop(u"The document type declares more than " + Text(kAkXEntityDeclarationLimit) + u" entities");
    }
    CheckName(decl.getName(), "entity");
    if (decl.isExternal() || decl.getValueLen() <= kAkXDeclaredValueLimit) return;
    Stop(u"The entity " + Name(decl.getName()) + u" has a replacement text of " + Text(decl.getValueLen()) +
         u" characters; at most " + Text(kAkXDeclaredValueLimit) + u" are allowed");
}

void AkXDocumentLimits::AttributeListStarted() {
    if (++fAttributeLists > kAkXAttributeDeclarationLimit) {
        Stop(u"The document type holds more than " + Text(kAkXAttributeDeclarationLimit) +
             u" attribute-list declarations");
    }
}

void AkXDocumentLimits::AttributeDeclared(const XMLElementDecl& element, const XMLAttDef& attribute) {
    if (++fAttributes > kAkXAttributeDeclarationLimit) {
        Stop(u"The document type declares more than " + Text(kAkXAttributeDeclarationLimit) + u" attributes");
    }
    const XMLCh* value = attribute.getValue();
    const XMLSize_t length = value != nullptr ? XMLString::stringLen(value) : 0;
    if (length <= kAkXDeclaredValueLimit) return;
    Stop(u"The attribute " + Name(attribute.getFullName()) + u" of the element " + Name(element.getFullName()) +
         u" has a default value of " + Text(length) + u" characters; at most " + Text(kAkXDeclaredValueLimit) +
         u" are allowed");
}

void AkXDocumentLimits::AttributeListEnded(const XMLElementDecl& element) {
    if (!element.hasAttDefs()) return;
    // What the DOM parser copies for the element's declared defaults at the end of the list.
    const XMLAttDefList& declared = element.getAttDefList();
    XMLSize_t copied = 0;
    for (XMLSize_t i = 0; i < declared.getAttDefCount(); ++i) {
        const XMLAttDef& attribute = declared.getAttDef(i);
        if (attribute.getValue() == nullptr) continue;
        copied += XMLString::stringLen(attribute.getFullName()) + XMLString::stringLen(attribute.getValue());
    }
    Expand(copied);
}

void AkXDocumentLimits::ElementStarted(const XMLElementDecl& element, const RefVectorOf<XMLAttr>& attributes,
                                       XMLSize_t attributeCount, bool isEmpty) {
    if (fDepth >= kAkXDepthLimit) {
        Stop(u"The element " + Name(element.getFullName()) + u" is nested more than " + Text(kAkXDepthLimit) +
             u" elements deep");
    }
    CheckName(element.getFullName(), "element");
    if (attributeCount > kAkXAttributeLimit) {
        Stop(u"The element " + Name(element.getFullName()) + u" has " + Text(attributeCount) +
             u" attributes; at most " + Text(kAkXAttributeLimit) + u" are allowed");
    }
    for (XMLSize_t i = 0; i < attributeCount; ++i) {
        const XMLAttr* attribute = attributes.elementAt(i);
        CheckName(attribute->getQName(), "attribute");
        const XMLSize_t length = XMLString::stringLen(attribute->getValue());
        if (length > kAkXAttributeValueLimit) {
            Stop(u"The attribute " + Name(attribute->getQName()) + u" of the element " + Name(element.getFullName()) +
                 u" has a value of " + Text(length) + u" characters; at most " + Text(kAkXAttributeValueLimit) +
                 u" are allowed");
        }
    }
    fTextRun = 0;
    if (!isEmpty) ++fDepth;
    fInEmptyStart = isEmpty;
    XMLSize_t expanded = 0;
    // An element from an entity counts with its shortest markup, "<name/>", so that a
    // replacement text of empty elements counts as long as it is.
    if (fEntityDepth > 0) expanded += XMLString::stringLen(element.getFullName()) + 3;
    for (XMLSize_t i = 0; i < attributeCount; ++i) {
        const XMLAttr* attribute = attributes.elementAt(i);
        if (fEntityDepth > 0 || !attribute->getSpecified()) {
            expanded += XMLString::stringLen(attribute->getName()) + XMLString::stringLen(attribute->getValue());
        }
    }
    Expand(expanded);
}

void AkXDocumentLimits::ElementEnded() {
    fTextRun = 0;
    if (fInEmptyStart) return;
    if (fDepth > 0) --fDepth;
}

void AkXDocumentLimits::EntityStarted() { ++fEntityDepth; }

void AkXDocumentLimits::EntityEnded() {
    if (fEntityDepth > 0) --fEntityDepth;
}

void AkXDocumentLimits::Delivered(XMLSize_t length) {
    fTextRun += length;
    if (fTextRun > kAkXTextLimit) {
        Stop(u"A text of the document is longer than " + Text(kAkXTextLimit) + u" characters");
    }
    if (fEntityDepth > 0) Expand(length);
}

void AkXDocumentLimits::DeliveredWhole(XMLSize_t length) {
    fTextRun = 0;
    if (length > kAkXTextLimit) {
        Stop(u"A comment or processing instruction of the document is longer than " + Text(kAkXTextLimit) +
             u" characters");
    }
    if (fEntityDepth > 0) Expand(length);
}

void AkXDocumentLimits::CheckName(const XMLCh* name, const char* what) {
    const XMLSize_t length = name != nullptr ? XMLString::stringLen(name) : 0;
    if (length <= kAkXNameLimit) return;
    Stop(u"The name of an " + Text(what) + u" has " + Text(length) + u" characters; at most " + Text(kAkXNameLimit) +
         u" are allowed");
}

void AkXDocumentLimits::Expand(XMLSize_t length) {
    fExpanded += length;
    if (fExpanded <= kAkXExpandedTextLimit) return;
    Stop(u"The document grows by more than " + Text(kAkXExpandedTextLimit) +
         u" characters through entity references and attribute defaults");
}

void AkXDocumentLimits::Stop(const std::u16string& message) {
    fStopped = true;
    fMessage = message;
    // The scanner catches the library's exceptions, reports them as fatal errors through the
    // parser's error reporter (where ErrorText puts the message in) and ends the parse. The
    // exception names this file by its name alone (__FILE__ would put the path of the source
    // folder into the installed library).
    throw RuntimeException("AkXSafeParser.cpp", __LINE__, XMLExcepts::Gen_UnexpectedEOF);
}

const XMLCh* AkXDocumentLimits::ErrorText(const XMLCh* libraryText) {
    // A limit found while the document's bytes were read (AkXInputSource) ends the input inside
    // the item; the parse fails there, and the limit's message is left for this report.
    if (!fStopped && TakeRawLimitMessage(fMessage)) return fMessage.c_str();
    if (!fStopped) return libraryText;
    fStopped = false;
    return fMessage.c_str();
}

InputSource* AkXEmptyEntityResolver::resolveEntity(const XMLCh* const /*publicId*/, const XMLCh* const systemId) {
    // The parser adopts the source; the buffer is static and not adopted.
    return new MemBufInputSource(kNoBytes, 0, systemId != nullptr ? systemId : kEmptyId, false);
}

AkXParserSafety::AkXParserSafety() { fSecurityManager.setEntityExpansionLimit(kAkXEntityExpansionLimit); }

void AkXParserSafety::Apply(XercesDOMParser& parser) {
    // The replacement text of an internal entity goes into the document where the entity is
    // referenced, as the SAX readers receive it, instead of under an entity-reference node that
    // every element walk would pass over as a node that is no element.
    parser.setCreateEntityReferenceNodes(false);
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setEntityResolver(&fResolver);
    parser.setSecurityManager(&fSecurityManager);
}

void AkXParserSafety::Apply(SAX2XMLReader& reader) {
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesLoadSchema, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setEntityResolver(&fResolver);
    reader.setProperty(XMLUni::fgXercesSecurityManager, &fSecurityManager);
}

AkXSafeDOMParser::AkXSafeDOMParser()
    : AkXParserSafety(), AkXLimitCounting<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    Apply(static_cast<XercesDOMParser&>(*this));
}

AkXSafeDOMParser::~AkXSafeDOMParser() = default;

void AkXSafeDOMParser::attDef(const DTDElementDecl& elemDecl, const DTDAttDef& attDef, const bool ignoring) {
    if (attDef.getType() == XMLAttDef::ID) fIdentifiersDeclared = true;
    AkXLimitCounting<XercesDOMParser>::attDef(elemDecl, attDef, ignoring);
}

void AkXSafeDOMParser::resetDocument() {
    fInEmptyStart = false;
    fIdentifiersDeclared = false;
    AkXLimitCounting<XercesDOMParser>::resetDocument();
}

void AkXSafeDOMParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const XMLCh* const elemPrefix,
                                    const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount, const bool isEmpty,
                                    const bool isRoot) {
    fInEmptyStart = isEmpty;
    AkXLimitCounting<XercesDOMParser>::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
    fInEmptyStart = false;
    // The new element is the parent of what follows; an empty one was reported by endElement.
    if (fpHook != nullptr && !isEmpty) fpHook->ElementStarted(static_cast<DOMElement*>(fCurrentParent));
}

void AkXSafeDOMParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                                  const XMLCh* const elemPrefix) {
    AkXLimitCounting<XercesDOMParser>::endElement(elemDecl, urlId, isRoot, elemPrefix);
    if (fpHook == nullptr) return;
    // The library has made the ended element the current node and its parent the current parent.
    auto* element = static_cast<DOMElement*>(fCurrentNode);
    if (fInEmptyStart) {
        fInEmptyStart = false;
        fpHook->ElementStarted(element);
    }
    if (!fpHook->ElementEnded(element)) return;
    DOMNode* parent = fCurrentParent;
    if (parent == nullptr || parent->getNodeType() != DOMNode::ELEMENT_NODE || element->getParentNode() != parent) {
        return;
    }
    if (fIdentifiersDeclared) ForgetIdentifiers(element);
    parent->removeChild(element);
    element->release();
    // Text that follows starts a text node of its own, as it would after the element.
    fCurrentNode = parent;
}

AkXSafeSAX2Reader::AkXSafeSAX2Reader()
    : fSafety(), fpReader(new AkXLimitedSAX2Reader(XMLPlatformUtils::fgMemoryManager)) {
    try {
        fSafety.Apply(*fpReader);
    } catch (...) {
        delete fpReader;
        throw;
    }
}

AkXSafeSAX2Reader::~AkXSafeSAX2Reader() { delete fpReader; }

} // namespace AkXML_820

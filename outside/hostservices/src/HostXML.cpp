/*
 * Wraps a small owned tree of TbXML nodes in lightweight element handles, and converts between
 * that tree and XML text. Reading goes from text through the Xerces-based reader to a DOM, which
 * is copied into the tree; writing builds a parallel tree of writer elements and prints it. Each
 * handle holds a raw node pointer plus a shared DocumentStore, so copies see one document and
 * disposing it through one makes them all invalid. On an invalid handle, queries give empty
 * results, while the add methods and doc2string throw XMLException.
 */
#include "hostservices/HostXML.h"

#include "HostInternals.h"

#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXMLReadWrite.h"

#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMEntity.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <charconv>
#include <sstream>
#include <system_error>

namespace TbCppHelperV1 {

namespace {

using XERCES_CPP_NAMESPACE::DOMNode;

// Walks the tree in document order, testing each element before its descendants. The starting node
// itself is not tested. Names must match exactly.
void Collect(TbXML* node, const std::string& name, bool direct, std::vector<TbXML*>& out) {
    for (TbXML::Content& c : node->content) {
        if (!c.element) continue;
        if (c.element->name == name) out.push_back(c.element.get());
        // Descends even below a match, so elements of the same name nested in each other are all
        // found.
        if (!direct) Collect(c.element.get(), name, false, out);
    }
}

// Copies names, attributes and texts into the tree's own strings, so the result does not depend on
// the DOM or its parser staying alive.
std::unique_ptr<TbXML> FromDOM(const XERCES_CPP_NAMESPACE::DOMElement* element) {
    auto node = std::make_unique<TbXML>();
    node->name = AkXML_820::ToUTF8(element->getTagName());
    const XERCES_CPP_NAMESPACE::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const DOMNode* a = attributes->item(i);
        node->attributes.emplace_back(AkXML_820::ToUTF8(a->getNodeName()), AkXML_820::ToUTF8(a->getNodeValue()));
    }
    // Only elements, texts and CDATA sections are kept. Other children, such as comments, are
    // dropped and so will not reappear when the document is written.
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const auto type = child->getNodeType();
        if (type == DOMNode::ELEMENT_NODE) {
            node->content.push_back({FromDOM(static_cast<const XERCES_CPP_NAMESPACE::DOMElement*>(child)), {}});
        } else if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
            node->content.push_back({nullptr, AkXML_820::ToUTF8(child->getNodeValue())});
        }
    }
    return node;
}

AkXML_820::XMLElement* ToWriter(const TbXML& node) {
    // Children are passed to their parent as raw pointers; doc2string holds just the topmost
    // element in a unique_ptr.
    AkXML_820::XMLElement* out = AkXML_820::XMLElement::Create(node.name);
    for (const auto& [name, value] : node.attributes) out->AddAttribute(name, value);
    for (const TbXML::Content& c : node.content) {
        if (c.element) out->AddElement(ToWriter(*c.element));
        else out->AddElement(AkXML_820::XMLString::Create(c.text));
    }
    return out;
}

template <typename T>
bool ReadNumber(const std::string& text, T& out) {
    // Parses into a local, so out keeps its old value when the text is refused.
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one number. "3x" stops at the x and fails, as "2.5" does for a long
    // long, where parsing stops at the point. A value out of range sets error. Leading blanks or a
    // plus sign fail too, since from_chars accepts neither.
    if (text.empty() || error != std::errc() || stop != end) return false;
    out = value;
    return true;
}

// True when the document declares an entity that lives outside it (a system or public id). The
// parser never opens such an entity; a host document has no business declaring one, so it is
// refused rather than read with the reference silently empty.
bool DeclaresExternalEntity(const XERCES_CPP_NAMESPACE::DOMDocument* document) {
    // A document without a DOCTYPE has no type node, which leaves entities null and skips the
    // loop.
    const XERCES_CPP_NAMESPACE::DOMDocumentType* type = document->getDoctype();
    const XERCES_CPP_NAMESPACE::DOMNamedNodeMap* entities = type != nullptr ? type->getEntities() : nullptr;
    for (XMLSize_t i = 0; entities != nullptr && i < entities->getLength(); ++i) {
        const auto* entity = static_cast<const XERCES_CPP_NAMESPACE::DOMEntity*>(entities->item(i));
        if (entity->getSystemId() != nullptr || entity->getPublicId() != nullptr) return true;
    }
    return false;
}

std::shared_ptr<DocumentStore> NewStore(std::unique_ptr<TbXML> root) {
    auto store = std::make_shared<DocumentStore>();
    store->root = std::move(root);
    return store;
}

} // namespace

XMLElement::XMLElement(TbXML* node, std::shared_ptr<DocumentStore> document)
    : fpNode(node), fpDocument(std::move(document)) {}

// The root test is what catches a disposed document: other handles still hold their old fpNode
// then, and it must not be followed. Call this before touching fpNode.
bool XMLElement::isValid() const { return fpNode != nullptr && fpDocument != nullptr && fpDocument->root != nullptr; }

std::string XMLElement::getName() const { return isValid() ? fpNode->name : std::string(); }

XMLElement XMLElement::getElement(const std::string& name) const {
    // Collects all matches before taking the first, so on a large document this costs a full walk.
    XMLElementIterator found = getElements(name);
    return found.hasMore() ? found.next() : XMLElement();
}

XMLElement XMLElement::getFirstElement() const {
    if (!isValid()) return XMLElement();
    for (const TbXML::Content& part : fpNode->content)
        if (part.element) return XMLElement(part.element.get(), fpDocument);
    return XMLElement();
}

XMLElementIterator XMLElement::getElements(const std::string& name) const {
    std::vector<TbXML*> nodes;
    if (isValid()) Collect(fpNode, name, false, nodes);
    // The list is fixed at this moment: elements added later do not appear in it. The pointers
    // survive such additions, because each node is a separate heap object that does not move when
    // a content vector grows.
    return XMLElementIterator(std::move(nodes), fpDocument);
}

XMLElementIterator XMLElement::getElementsDirect(const std::string& name) const {
    std::vector<TbXML*> nodes;
    if (isValid()) Collect(fpNode, name, true, nodes);
    return XMLElementIterator(std::move(nodes), fpDocument);
}

bool XMLElement::hasAttribute(const std::string& name) const {
    if (!isValid()) return false;
    for (const auto& a : fpNode->attributes)
        if (a.first == name) return true;
    return false;
}

std::string XMLElement::getAttribute(const std::string& name) const {
    // An absent attribute and an empty one both give an empty text here; hasAttribute or the bool
    // overload tells them apart.
    std::string text;
    getAttribute(name, text);
    return text;
}

bool XMLElement::getAttribute(const std::string& name, std::string& out) const {
    if (!isValid()) return false;
    for (const auto& a : fpNode->attributes) {
        if (a.first != name) continue;
        out = a.second;
        return true;
    }
    return false;
}

bool XMLElement::getAttribute(const std::string& name, double& out) const {
    std::string text;
    // False means either absent or not a number, and out is unchanged in both cases.
    return getAttribute(name, text) && ReadNumber(text, out);
}

bool XMLElement::getAttribute(const std::string& name, long long& out) const {
    std::string text;
    return getAttribute(name, text) && ReadNumber(text, out);
}

XMLElement XMLElement::addElement(const std::string& name) {
    if (!isValid()) throw XMLException("addElement on an invalid element");
    auto child = std::make_unique<TbXML>();
    child->name = name;
    // The pointer is taken before the move empties child; the node itself stays at the same
    // address.
    TbXML* added = child.get();
    fpNode->content.push_back({std::move(child), {}});
    return XMLElement(added, fpDocument);
}

void XMLElement::addAttribute(const std::string& name, const std::string& value) {
    if (!isValid()) throw XMLException("addAttribute on an invalid element");
    // Replaces the value of an existing attribute in place, so names stay unique among added
    // attributes and the order is kept.
    for (auto& a : fpNode->attributes) {
        if (a.first != name) continue;
        a.second = value;
        return;
    }
    fpNode->attributes.emplace_back(name, value);
}

void XMLElement::addAttribute(const std::string& name, long long value) { addAttribute(name, std::to_string(value)); }

void XMLElement::addText(const std::string& text) {
    if (!isValid()) throw XMLException("addText on an invalid element");
    fpNode->content.push_back({nullptr, text});
}

std::string XMLElement::getText() const {
    std::string text;
    if (!isValid()) return text;
    // Joins this element's own text parts in order and leaves out text inside child elements.
    for (const TbXML::Content& c : fpNode->content)
        if (!c.element) text += c.text;
    return text;
}

void XMLElement::doc2string(std::string& out) const {
    if (!isValid()) throw XMLException("doc2string on an invalid element");
    // Starts from the document's root, so calling this on an inner element still writes the whole
    // document.
    std::unique_ptr<AkXML_820::XMLElement> root(ToWriter(*fpDocument->root));
    AkXML_820::ExportFormat format;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    root->ToString(out, format);
}

XMLElementIterator::XMLElementIterator(std::vector<TbXML*> nodes, std::shared_ptr<DocumentStore> document)
    : fvNodes(std::move(nodes)), fpDocument(std::move(document)) {}

XMLElement XMLElementIterator::next() {
    // Running past the end is allowed and gives an invalid element instead of an error.
    if (!hasMore()) return XMLElement();
    return XMLElement(fvNodes[fNext++], fpDocument);
}

// The pointer is copied, not moved, into the base: the argument beside it reads document too, and
// the order in which arguments are evaluated is not fixed.
XMLDocument::XMLDocument(std::shared_ptr<DocumentStore> document)
    : XMLElement(document != nullptr ? document->root.get() : nullptr, document) {}

void XMLDocument::dispose() {
    // Frees the tree but keeps the store, so the other handles can still look at it and find the
    // root gone. Repeating the call does nothing more.
    if (fpDocument) fpDocument->root.reset();
    fpNode = nullptr;
}

// The caller owns the returned helper. A null host is accepted; it matters just to
// getHostInformation.
HostHelper* HostHelper::create(TbHost* host) { return new HostHelper(host); }

XMLDocument HostHelper::createNew(const std::string& rootName) const {
    auto root = std::make_unique<TbXML>();
    root->name = rootName;
    return XMLDocument(NewStore(std::move(root)));
}

XMLDocument HostHelper::createFromContents(const std::string& text) const {
    AkXML_820::AkXMLReadWrite reader;
    std::istringstream in(text);
    const AkCommon_820::AkStatus status = reader.ParseToDOM(in);
    const XERCES_CPP_NAMESPACE::DOMDocument* document = reader.GetDocument();
    if (!status.IsOK() || document == nullptr || document->getDocumentElement() == nullptr)
        throw XMLException("not a well-formed document: " + reader.GetXercesMessage());
    // Checked before the copy, since the tree built by FromDOM keeps no trace of the DOCTYPE.
    if (DeclaresExternalEntity(document)) throw XMLException("the document declares an external entity");
    return XMLDocument(NewStore(FromDOM(document->getDocumentElement())));
}

// Reports through status instead of throwing on bad text: 0 for success, 1 when there is no host
// or no information, 2 when the text cannot be read. In the last two cases the returned document
// is invalid.
XMLDocument HostHelper::getHostInformation(int* status) const {
    if (fpHost == nullptr || !fpHost->hasInformation) {
        if (status != nullptr) *status = 1;
        return XMLDocument();
    }
    try {
        XMLDocument document = createFromContents(fpHost->information);
        if (status != nullptr) *status = 0;
        return document;
    } catch (const XMLException&) {
        if (status != nullptr) *status = 2;
        return XMLDocument();
    }
}

} // namespace TbCppHelperV1

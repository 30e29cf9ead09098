#ifndef HOSTSERVICES_HOSTXML_H
#define HOSTSERVICES_HOSTXML_H

// The host's XML documents as values: an element wraps one node of a document and keeps the
// document alive; a document is its root element. Documents come from text through the
// suite's hardened parser (no DTD or external entity is ever loaded) and are written by the
// foundation's XML writer.

#include "hostservices/TbHost.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TbCppHelperV1 {

struct DocumentStore;

// Any failure of the document wrappers: malformed text, a write on an invalid element.
class XMLException : public std::runtime_error {
public:
    explicit XMLException(const std::string& message) : std::runtime_error(message) {}
};

class XMLElementIterator;

class XMLElement {
public:
    // An invalid element.
    XMLElement() = default;
    XMLElement(TbXML* node, std::shared_ptr<DocumentStore> document);

    // True when the element wraps a node of a document that was not disposed.
    bool isValid() const;
    // The element's name; "" for an invalid element.
    std::string getName() const;
    // The first element of that name below this one (in document order); invalid when none.
    XMLElement getElement(const std::string& name) const;
    // The first element below this one, whatever its name (its first child element); invalid
    // when none.
    XMLElement getFirstElement() const;
    // The elements of that name anywhere below this one, in document order.
    XMLElementIterator getElements(const std::string& name) const;
    // The direct children of that name, in order.
    XMLElementIterator getElementsDirect(const std::string& name) const;

    bool hasAttribute(const std::string& name) const;
    // The attribute's text; "" when absent.
    std::string getAttribute(const std::string& name) const;
    // Reads the attribute: the whole text (classic number form for the numbers); false, with out
    // unchanged, when it is absent or does not read.
    bool getAttribute(const std::string& name, std::string& out) const;
    bool getAttribute(const std::string& name, double& out) const;
    bool getAttribute(const std::string& name, long long& out) const;

    // Appends a child element and returns it; throws XMLException on an invalid element.
    XMLElement addElement(const std::string& name);
    // Appends an attribute (a repeated name replaces the value); throws on an invalid element.
    void addAttribute(const std::string& name, const std::string& value);
    void addAttribute(const std::string& name, long long value);
    // Appends text content; throws on an invalid element.
    void addText(const std::string& text);
    // The text content directly inside the element.
    std::string getText() const;

    // The element's whole document as UTF-8 text with its XML declaration; throws on an invalid
    // element.
    void doc2string(std::string& out) const;

protected:
    TbXML* fpNode = nullptr;
    std::shared_ptr<DocumentStore> fpDocument;
};

class XMLElementIterator {
public:
    XMLElementIterator() = default;
    XMLElementIterator(std::vector<TbXML*> nodes, std::shared_ptr<DocumentStore> document);
    bool hasMore() const { return fNext < fvNodes.size(); }
    // The next element; invalid past the end.
    XMLElement next();

private:
    std::vector<TbXML*> fvNodes;
    std::shared_ptr<DocumentStore> fpDocument;
    size_t fNext = 0;
};

// A document, usable as its root element; copies share the content.
class XMLDocument : public XMLElement {
public:
    XMLDocument() = default;
    explicit XMLDocument(std::shared_ptr<DocumentStore> document);
    // Releases the content for every copy; every element of it becomes invalid.
    void dispose();
};

// The component's entry to the host.
class HostHelper {
public:
    // A helper over the host; the caller owns it. A null host gives a helper whose host calls fail.
    static HostHelper* create(TbHost* host);
    // A new document holding an empty root element of that name.
    XMLDocument createNew(const std::string& rootName) const;
    // Parses XML text; XMLException when it is not a well-formed document.
    XMLDocument createFromContents(const std::string& text) const;
    // The host-information document; *status 0 when the host gave one, else nonzero and an
    // invalid document.
    XMLDocument getHostInformation(int* status) const;

private:
    explicit HostHelper(TbHost* host) : fpHost(host) {}
    TbHost* fpHost;
};

// A byte buffer for the host's text entries.
class BufferHelper {
public:
    explicit BufferHelper(size_t size) : fvBytes(size, '\0') {}
    void resize(size_t size) { fvBytes.assign(size, '\0'); }
    operator char*() { return fvBytes.data(); }
    size_t size() const { return fvBytes.size(); }

private:
    std::vector<char> fvBytes;
};

} // namespace TbCppHelperV1

#endif

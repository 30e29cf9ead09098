#ifndef XMLPARSE_AKXDOMUTIL_H
#define XMLPARSE_AKXDOMUTIL_H

// Helpers between the XML parser's DOM and the document readers: text conversion between
// parser strings (UTF-16) and UTF-8, searches for child and sibling elements by tag name,
// attribute readers with a three-way result, the suite's own Extension elements, lists of
// numbers, and small DOM editing operations.
//
// Tag and attribute names are compared exactly and case-sensitively with the names as written
// in the document (qualified names, no namespace processing). Every search skips non-element
// nodes. An attribute whose value is the empty string counts as absent everywhere but in
// AttributeValue, which answers the value as it is. Names are given as NUL-terminated UTF-8,
// but to AttributeValue, which takes the parser's text of the name. None of these functions
// throws; the library must be initialised while they are used.

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <string>
#include <vector>

namespace AkXML_820 {

// One entry of a name list: the caller's own tag (not read here) and a UTF-8 name. A list
// ends with an entry whose name is null.
struct AkXNameEntry {
    unsigned int tag;
    const char* name;
};

// The parser string as UTF-8; empty for a null pointer or when it cannot be transcoded. An
// unpaired surrogate comes out as U+FFFD (AkXTranscoder::TranscodeTo).
std::string ToUTF8(const XMLCh* text);
// The UTF-8 text as parser units ending with a 0 unit; only the 0 unit for a null or empty
// text or one that is not valid UTF-8.
std::vector<XMLCh> ToUTF16(const char* text);
inline std::vector<XMLCh> ToUTF16(const std::string& text) { return ToUTF16(text.c_str()); }

// True when the two texts are equal unit for unit; a null parser string equals only the empty
// text (and a null UTF-8 text).
bool XStrEqualsUTF8Str(const XMLCh* xstr, const char* text);

// The node as an element when it is one and, if a name is given, its tag name equals it.
XERCES_CPP_NAMESPACE::DOMElement* AsElement(const XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
bool TagNameEquals(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name);

// The elements whose tag name equals `name` (UTF-8) below node, at any depth, node itself left
// out, in document order, at most `limit` of them; none below a null node. One walk of the
// subtree, which leaves nothing in the document: the library keeps every list of descendants by
// tag name asked of an element in one table per document and searches it at every request, so
// such lists asked of many elements cost the square of their number.
std::vector<XERCES_CPP_NAMESPACE::DOMElement*> ElementsBelow(const XERCES_CPP_NAMESPACE::DOMNode* node, const char* name,
                                                             size_t limit = static_cast<size_t>(-1));

// The attribute's value as the document holds it, or null when the element has no such
// attribute (an empty value is the empty text). The same text as the library's getAttribute,
// read without the library's own value reader, which finds the value's text node through a
// dynamic cast at every call: the readers ask every element of a document for its attributes.
const XMLCh* AttributeValue(const XERCES_CPP_NAMESPACE::DOMElement* element, const XMLCh* name);

// The attribute's value, or null when the attribute is absent or its value is empty.
const XMLCh* GetAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name);
// As above when the node is an element; null for any other node.
const XMLCh* GetAttribute(const XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);

// Reads an XML Schema integer that fits a 32-bit int. Results: -1 absent or empty (out
// unchanged); 1 malformed or out of range (out unchanged) or refused by the sign rule (out
// holds the value); 0 read. Sign rule: negative accepts any value, 0 accepts values >= 0,
// positive accepts values > 0.
int GetIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, int signRule, int& out);

// Reads an XML Schema double: -1 absent or empty, 1 malformed or infinite (out unchanged),
// 0 read. The not-a-number literal reads as the system-missing value. A finite number whose
// magnitude exceeds the double range only by the rounding of a 15-significant-digit text
// (the form in which documents carry the extreme values) reads as that extreme value.
int GetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double& out);

// The first child element with the tag name (any element when the name is null), or null.
XERCES_CPP_NAMESPACE::DOMElement* GetFirstChildElmt(const XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
// The entries of the list are tried in list order; the first for which a child element is found
// gives the result and its index in position. Null (position 0) when none is found.
XERCES_CPP_NAMESPACE::DOMElement* GetFirstChildElmt(const XERCES_CPP_NAMESPACE::DOMNode* node,
                                                    const AkXNameEntry* list, int& position);
// The first following sibling element with the tag name (any element when null), or null.
XERCES_CPP_NAMESPACE::DOMElement* GetNextSiblingElmt(const XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);

// The suite's own Extension elements: "extender" equal to the suite's extender value and, when
// a name is given, "name" equal to it.
XERCES_CPP_NAMESPACE::DOMElement* GetFirstChildExtension(const XERCES_CPP_NAMESPACE::DOMNode* node,
                                                         const char* extensionName);
XERCES_CPP_NAMESPACE::DOMElement* GetNextSiblingExtension(const XERCES_CPP_NAMESPACE::DOMNode* node,
                                                          const char* extensionName);

// Reads an element whose content is a whitespace-separated list of numbers. No child: empty
// list, true. More than one child, or a child that is not a text node: false, values untouched.
// A token that is not a number: values emptied, false.
bool AssembleDoublesList(const XERCES_CPP_NAMESPACE::DOMElement* element, std::vector<double>& values);

// Position of the first entry equal to the string, or -1.
int FindXStrInList(const XMLCh* xstr, const AkXNameEntry* list);
int FindXStrInList(const XMLCh* xstr, const std::vector<std::string>& list);

// DOM editing; DOM errors give null or false and are never passed on.
XERCES_CPP_NAMESPACE::DOMElement* CreateElement(XERCES_CPP_NAMESPACE::DOMDocument* document, const char* tagName);
// A new "Extension" element with "extender" (the suite's value) and "name".
XERCES_CPP_NAMESPACE::DOMElement* CreateExtension(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                                  const char* extensionName);
bool SetAttribute(XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, const char* text);
// The number written in the locale-independent 15-digit form.
bool SetAttribute(XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double value);
bool ReplaceElement(XERCES_CPP_NAMESPACE::DOMNode* parent, XERCES_CPP_NAMESPACE::DOMNode* newChild,
                    XERCES_CPP_NAMESPACE::DOMNode* oldChild);
bool InsertElement(XERCES_CPP_NAMESPACE::DOMNode* parent, XERCES_CPP_NAMESPACE::DOMNode* newChild,
                   XERCES_CPP_NAMESPACE::DOMNode* refChild);

} // namespace AkXML_820

#endif

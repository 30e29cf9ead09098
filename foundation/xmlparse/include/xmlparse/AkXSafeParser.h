#ifndef XMLPARSE_AKXSAFEPARSER_H
#define XMLPARSE_AKXSAFEPARSER_H

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>
#include <utility>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace AkXML_820 {

// The one place where XML parsers are made safe for documents from outside. Every parser of
// the system goes through it:
// - no external DTD is loaded and no schema is fetched;
// - internal entities are expanded in place: the DOM holds the elements and text of an
//   entity's replacement text where the entity is referenced (no entity-reference nodes), so
//   the DOM readers see the document the SAX readers see;
// - the library's own entity resolution is off, and an entity resolver answers every external
//   entity, external DTD subset or schema with an empty document, so nothing outside the
//   document is ever opened (no file, no URL);
// - a security manager caps the number of entity expansions, so an exponential ("billion
//   laughs") document fails with a parse error instead of exhausting memory;
// - the document type may declare no internal entity and no attribute default longer than
//   kAkXDeclaredValueLimit, what the document gains by expansion (the text and markup of
//   entities referenced in content, and attribute defaults filled in) is counted against
//   kAkXExpandedTextLimit, and no more than kAkXDepthLimit elements may be open at once;
// - an element has at most kAkXAttributeLimit attributes, the document type declares at most
//   kAkXEntityDeclarationLimit entities and at most kAkXAttributeDeclarationLimit attributes
//   in at most as many attribute-list declarations, a name (of an element, attribute or
//   entity) has at most kAkXNameLimit characters, an attribute value at most
//   kAkXAttributeValueLimit, and one run of text (or one comment or processing instruction) at
//   most kAkXTextLimit. The DOM builds an element's attributes and the document type's
//   entities with a search per entry, goes through all the attributes declared for an element
//   (copying their defaults) at the end of every attribute-list declaration of that element,
//   and copies long values several times, so without these a short document could cost
//   seconds and gigabytes. A document past one of these fails as a fatal parse error whose
//   message names the limit.
//   With the expansion cap, an attribute value built from entity references holds at most
//   kAkXEntityExpansionLimit * kAkXDeclaredValueLimit characters, so the whole growth of a
//   document is bounded by a fixed ceiling whatever its size.
// Documents are handed to the parsers as input sources over streams the caller opened itself
// (AkXInputSource), never as file names or URLs. A caller must not install another entity
// resolver on a parser made safe here.

// Entity expansions allowed per document. The predefined character entities (&amp; and the
// like) and character references do not count.
constexpr XMLSize_t kAkXEntityExpansionLimit = 1000;

// Characters (UTF-16 units) in the replacement text of one internal entity, or in the default
// value of one declared attribute. The documents the system writes declare a few short
// entities at most.
constexpr XMLSize_t kAkXDeclaredValueLimit = 4096;

// Characters (UTF-16 units) a document may gain by expansion: text, comments, processing
// instructions, element names and attribute values delivered from the replacement text of
// entities referenced in content, the values of attributes filled in from their defaults, and
// the names and defaults of an element's declared attributes, which the DOM copies at the end
// of each attribute-list declaration of the element.
constexpr XMLSize_t kAkXExpandedTextLimit = XMLSize_t(1) << 20;

// Elements open at once; far deeper than any PMML, settings or saved-state document.
constexpr XMLSize_t kAkXDepthLimit = 10000;

// Attributes of one element; PMML elements have a few dozen at most.
constexpr XMLSize_t kAkXAttributeLimit = 1000;

// Entities one document type may declare: more than could be referenced within the expansion
// limit serve no document.
constexpr XMLSize_t kAkXEntityDeclarationLimit = kAkXEntityExpansionLimit;

// Attributes one document type may declare (over all its attribute-list declarations, a
// declaration repeated for the same element included), and attribute-list declarations it may
// hold. The DOM's work at the end of each list grows with the attributes declared for the
// element, so that many lists for one element cost the square of their number; the documents
// the system writes declare a dozen attributes.
constexpr XMLSize_t kAkXAttributeDeclarationLimit = kAkXAttributeLimit;

// Characters (UTF-16 units) of one element, attribute or entity name.
constexpr XMLSize_t kAkXNameLimit = 1024;

// Characters (UTF-16 units) of one attribute value.
constexpr XMLSize_t kAkXAttributeValueLimit = XMLSize_t(1) << 20;

// Characters (UTF-16 units) of one run of text between two tags (CDATA sections included), of
// one comment and of one processing instruction. Long number lists of models are texts of
// Array elements: 8 M characters hold a million numbers of seven digits.
constexpr XMLSize_t kAkXTextLimit = XMLSize_t(1) << 23;

// Counts what a document builds while it is parsed and stops the parse, by throwing an
// exception of the parser library that the scanner reports as a fatal error, when it passes
// one of the limits above. The parsers below feed it from their handler callbacks.
class AkXDocumentLimits {
public:
    // Forgets the previous document.
    void Reset();

    void EntityDeclared(const XERCES_CPP_NAMESPACE::XMLEntityDecl& decl);
    void AttributeListStarted();
    void AttributeDeclared(const XERCES_CPP_NAMESPACE::XMLElementDecl& element,
                           const XERCES_CPP_NAMESPACE::XMLAttDef& attribute);
    // An attribute-list declaration of the element has ended (before the parser handles its end).
    void AttributeListEnded(const XERCES_CPP_NAMESPACE::XMLElementDecl& element);
    void ElementStarted(const XERCES_CPP_NAMESPACE::XMLElementDecl& element,
                        const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attributes,
                        XMLSize_t attributeCount, bool isEmpty);
    // The parser has handled the start tag. A parser may report the end of an empty element
    // while it handles its start tag; that end is not counted, as the element was never open.
    void StartHandled() { fInEmptyStart = false; }
    void ElementEnded();
    void EntityStarted();
    void EntityEnded();
    // Text of the given length was delivered (a part of a run of text, which the parser may
    // deliver in several parts).
    void Delivered(XMLSize_t length);
    // A comment or a processing instruction of the given length was delivered.
    void DeliveredWhole(XMLSize_t length);

    // The text of an error the parser reports: the limit's message once, right after a limit
    // stopped the parse, otherwise the library's own text.
    const XMLCh* ErrorText(const XMLCh* libraryText);

private:
    void Expand(XMLSize_t length);
    void CheckName(const XMLCh* name, const char* what);
    [[noreturn]] void Stop(const std::u16string& message);

    XMLSize_t fDepth = 0;
    XMLSize_t fEntities = 0;
    XMLSize_t fAttributeLists = 0;
    XMLSize_t fAttributes = 0;
    XMLSize_t fTextRun = 0;
    XMLSize_t fEntityDepth = 0;
    XMLSize_t fExpanded = 0;
    bool fInEmptyStart = false;
    bool fStopped = false;
    std::u16string fMessage;
};

// An entity resolver that resolves every request to an empty input source.
class AkXEmptyEntityResolver : public XERCES_CPP_NAMESPACE::EntityResolver {
public:
    XERCES_CPP_NAMESPACE::InputSource* resolveEntity(const XMLCh* const publicId,
                                                     const XMLCh* const systemId) override;
};

// The resolver and the security manager that a parser uses; they must outlive the parser.
class AkXParserSafety {
public:
    AkXParserSafety();
    AkXParserSafety(const AkXParserSafety&) = delete;
    AkXParserSafety& operator=(const AkXParserSafety&) = delete;

    void Apply(XERCES_CPP_NAMESPACE::XercesDOMParser& parser);
    void Apply(XERCES_CPP_NAMESPACE::SAX2XMLReader& reader);

    XERCES_CPP_NAMESPACE::EntityResolver* GetEntityResolver() { return &fResolver; }
    XERCES_CPP_NAMESPACE::SecurityManager* GetSecurityManager() { return &fSecurityManager; }

private:
    AkXEmptyEntityResolver fResolver;
    XERCES_CPP_NAMESPACE::SecurityManager fSecurityManager;
};

// The scanner callbacks of a parser of the XML library (Base: the DOM parser or the SAX2 reader),
// each counted against the document limits before Base handles it; when a limit is passed the
// parse ends with the limit's message in place of the parser's own text.
template <class Base>
class AkXLimitCounting : public Base {
public:
    template <class... Args>
    explicit AkXLimitCounting(Args&&... args) : Base(std::forward<Args>(args)...) {}

    void resetDocument() override {
        fLimits.Reset();
        Base::resetDocument();
    }
    void startElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override {
        fLimits.ElementStarted(elemDecl, attrList, attrCount, isEmpty);
        Base::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
        fLimits.StartHandled();
    }
    void endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const elemPrefix) override {
        fLimits.ElementEnded();
        Base::endElement(elemDecl, urlId, isRoot, elemPrefix);
    }
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override {
        fLimits.Delivered(length);
        Base::docCharacters(chars, length, cdataSection);
    }
    void docComment(const XMLCh* const comment) override {
        fLimits.DeliveredWhole(XERCES_CPP_NAMESPACE::XMLString::stringLen(comment));
        Base::docComment(comment);
    }
    void docPI(const XMLCh* const target, const XMLCh* const data) override {
        fLimits.DeliveredWhole(XERCES_CPP_NAMESPACE::XMLString::stringLen(target) +
                               XERCES_CPP_NAMESPACE::XMLString::stringLen(data));
        Base::docPI(target, data);
    }
    void startEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override {
        fLimits.EntityStarted();
        Base::startEntityReference(entDecl);
    }
    void endEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override {
        fLimits.EntityEnded();
        Base::endEntityReference(entDecl);
    }
    void entityDecl(const XERCES_CPP_NAMESPACE::DTDEntityDecl& entityDecl, const bool isPEDecl,
                    const bool isIgnored) override {
        fLimits.EntityDeclared(entityDecl);
        Base::entityDecl(entityDecl, isPEDecl, isIgnored);
    }
    void startAttList(const XERCES_CPP_NAMESPACE::DTDElementDecl& elemDecl) override {
        fLimits.AttributeListStarted();
        Base::startAttList(elemDecl);
    }
    void attDef(const XERCES_CPP_NAMESPACE::DTDElementDecl& elemDecl, const XERCES_CPP_NAMESPACE::DTDAttDef& attDef,
                const bool ignoring) override {
        fLimits.AttributeDeclared(elemDecl, attDef);
        Base::attDef(elemDecl, attDef, ignoring);
    }
    void endAttList(const XERCES_CPP_NAMESPACE::DTDElementDecl& elemDecl) override {
        fLimits.AttributeListEnded(elemDecl);
        Base::endAttList(elemDecl);
    }
    void error(const unsigned int errCode, const XMLCh* const msgDomain,
               const XERCES_CPP_NAMESPACE::XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
               const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override {
        Base::error(errCode, msgDomain, errType, fLimits.ErrorText(errorText), systemId, publicId, lineNum, colNum);
    }

private:
    AkXDocumentLimits fLimits;
};

// What a reader of a large document is told while the DOM parser builds it, so that it can
// read a finished element and have it taken out of the document at once instead of holding
// the whole document. Exceptions thrown from either call end the parse and reach the caller
// of parse().
class AkXElementHook {
public:
    virtual ~AkXElementHook() = default;
    // The element has started: it is in the document with its attributes, without content.
    virtual void ElementStarted(XERCES_CPP_NAMESPACE::DOMElement* element) = 0;
    // The element has ended with all its content. Answer true to have the parser take it out of
    // its parent and release it (its memory is reused for the rest of the document); the element
    // and everything in it must not be used afterwards. The root element is kept whatever the
    // answer. A document type changes nothing here: entities are expanded without reference
    // nodes, so nothing of the document type points into the content, and the attributes the
    // document type declares as identifiers are taken out of the document's identifier map
    // with their element (the document no longer finds it by its identifier).
    virtual bool ElementEnded(XERCES_CPP_NAMESPACE::DOMElement* element) = 0;
};

// A DOM parser with the library's defaults (no validator, default memory manager, no grammar
// pool, no namespace processing) apart from the safety settings above, held to the document
// limits. The resolver and the security manager are base objects constructed before and
// destroyed after the parser.
class AkXSafeDOMParser : private AkXParserSafety,
                         public AkXLimitCounting<XERCES_CPP_NAMESPACE::XercesDOMParser> {
public:
    AkXSafeDOMParser();
    ~AkXSafeDOMParser() override;

    // Tells hook (or nobody, for null) of every element of the documents parsed from now on;
    // the hook must outlive the parses.
    void SetElementHook(AkXElementHook* hook) { fpHook = hook; }

    void resetDocument() override;
    void startElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const elemPrefix) override;
    void attDef(const XERCES_CPP_NAMESPACE::DTDElementDecl& elemDecl, const XERCES_CPP_NAMESPACE::DTDAttDef& attDef,
                const bool ignoring) override;

private:
    AkXElementHook* fpHook = nullptr;
    // The document type declares an attribute of the type ID: the document's identifier map may
    // hold attributes of an element to be released.
    bool fIdentifiersDeclared = false;
    // The parser reports the end of an empty element from within the handling of its start tag.
    bool fInEmptyStart = false;
};

// A SAX2 reader of the library (the implementation its reader factory makes), made safe as
// above and held to the document limits; the object owns it. Like the DOM readers it parses
// without namespace processing: elements and attributes come with their qualified names and
// empty namespace and local names, and the cost of a parse is linear in the nesting depth. A
// caller may turn the SAX2 namespaces feature on; the scanner then looks every prefix up
// through the whole element stack, which the depth limit keeps to a fraction of a second.
class AkXSafeSAX2Reader {
public:
    AkXSafeSAX2Reader();
    ~AkXSafeSAX2Reader();
    AkXSafeSAX2Reader(const AkXSafeSAX2Reader&) = delete;
    AkXSafeSAX2Reader& operator=(const AkXSafeSAX2Reader&) = delete;

    XERCES_CPP_NAMESPACE::SAX2XMLReader* Get() const { return fpReader; }
    XERCES_CPP_NAMESPACE::SAX2XMLReader* operator->() const { return fpReader; }

private:
    AkXParserSafety fSafety;
    XERCES_CPP_NAMESPACE::SAX2XMLReader* fpReader;
};

} // namespace AkXML_820

#endif

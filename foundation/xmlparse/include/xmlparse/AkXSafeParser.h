#ifndef XMLPARSE_AKXSAFEPARSER_H
#define XMLPARSE_AKXSAFEPARSER_H

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/util/SecurityManager.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace AkXML_820 {

// The one place where XML parsers are made safe for documents from outside. Every parser of
// the system goes through it:
// - no external DTD is loaded and no schema is fetched;
// - the library's own entity resolution is off, and an entity resolver answers every external
//   entity, external DTD subset or schema with an empty document, so nothing outside the
//   document is ever opened (no file, no URL);
// - a security manager caps the number of entity expansions, so an exponential ("billion
//   laughs") document fails with a parse error instead of exhausting memory.
// Documents are handed to the parsers as input sources over streams the caller opened itself
// (AkXInputSource), never as file names or URLs. A caller must not install another entity
// resolver on a parser made safe here.

// Entity expansions allowed per document. The predefined character entities (&amp; and the
// like) and character references do not count.
constexpr XMLSize_t kAkXEntityExpansionLimit = 1000;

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

// A DOM parser with the library's defaults (no validator, default memory manager, no grammar
// pool, no namespace processing) apart from the safety settings above. The resolver and the
// security manager are base objects constructed before and destroyed after the parser.
class AkXSafeDOMParser : private AkXParserSafety, public XERCES_CPP_NAMESPACE::XercesDOMParser {
public:
    AkXSafeDOMParser();
    ~AkXSafeDOMParser() override;
};

// A SAX2 reader from the library's reader factory, made safe as above; the object owns it.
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

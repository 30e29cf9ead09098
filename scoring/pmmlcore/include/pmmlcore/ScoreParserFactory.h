#ifndef PMMLCORE_SCOREPARSERFACTORY_H
#define PMMLCORE_SCOREPARSERFACTORY_H

#include "xmlparse/AkXSafeParser.h"

#include <xercesc/sax/HandlerBase.hpp>

#include <memory>

namespace AkVelmoraScore_820 {

/// The DOM parser of model documents: the XML library's hardened parser (no external DTD or
/// schema, default entity resolution off, every external entity resolved to an empty source,
/// an entity-expansion limit and the document limits) with validation off. A fatal error of
/// the document reaches its error handler, which throws it as a SAXParseException carrying the
/// parser's text (GetDocElement turns it into 260109) instead of leaving half a DOM behind.
class ScoreDOMParser : public AkXML_820::AkXSafeDOMParser {
public:
    ScoreDOMParser();
    ~ScoreDOMParser() override;

private:
    XERCES_CPP_NAMESPACE::HandlerBase fErrorHandler;
};

/// The one place that makes the parsers of the scoring core, so that every route by which a
/// document enters (the model build's DOM parse and pre-scan, the dictionary-only read) parses
/// the same safe way. Documents are given to these parsers only as input sources over streams
/// the caller opened (AkXInputSource), never as file names or URLs. A caller must not install
/// another entity resolver or security manager. Both need an initialised parser platform
/// (XercesWrapper) that outlives them.
class ScoreParserFactory {
public:
    /// A new DOM parser for a model document; the caller owns it (GetDocElement deletes it on
    /// failure).
    static ScoreDOMParser* MakeDOMParser();
    /// A new SAX2 reader (SAX2XMLReaderImpl) with the same safety; the object owns the reader.
    static std::unique_ptr<AkXML_820::AkXSafeSAX2Reader> MakeSAX2Reader();
};

} // namespace AkVelmoraScore_820

#endif

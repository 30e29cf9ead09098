#ifndef STATBASE_IAKSCOREPARSER_H
#define STATBASE_IAKSCOREPARSER_H

#include "statbase/core/AkStatus.h"

#include <istream>

// The XML parser's DOM classes, declared here without the parser's headers: statbase does not
// use the parser library, only its callers do. When the parser's headers came first, their own
// namespace macros open the namespace; otherwise it is the versioned namespace that the installed
// parser (3.2) defines, with the "xercesc" alias that its headers declare as well (redeclaring an
// alias to the same namespace is allowed, so the headers may still be included afterwards).
#if defined(XERCES_CPP_NAMESPACE_BEGIN)
XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END
#else
#ifndef AK_XERCES_CPP_NAMESPACE
#define AK_XERCES_CPP_NAMESPACE xercesc_3_2
#endif
namespace AK_XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
} // namespace AK_XERCES_CPP_NAMESPACE
namespace xercesc = AK_XERCES_CPP_NAMESPACE;
#endif

namespace AkXML_820 {
class AkSettings;
class AkVarList;
} // namespace AkXML_820

// The caller's message context; defined by the scoring framework.
namespace ScoreContext {
struct Context;
} // namespace ScoreContext

namespace AkCommon_820 {

/// The scorer that a parser restores; defined by the scoring framework.
class IAkScore;

/// Restores a scorer from a PMML document. Every score-parser library exports the C function
/// "GetScoreParser" (see GetScoreParserFunction), which returns a new parser owned by the caller.
/// The caller sets the context, asks the stream form first and, when that answers null, parses
/// the document and asks the DOM form; a parser serves one or both forms and answers null for the
/// other. The caller discards the scorer when GetStatus() is an error, and deletes the parser
/// afterwards.
class IAkScoreParser {
public:
    virtual ~IAkScoreParser() = default;

    /// A new scorer owned by the caller, read from the document stream; null when this parser
    /// serves only the DOM form, or when the document cannot be restored (then GetStatus()
    /// tells why).
    virtual IAkScore* RestoreScorer(AkXML_820::AkSettings& settings,
                                    AkXML_820::AkVarList& variables, std::istream& document) = 0;
    /// The same from the parsed document and its model element; null when this parser serves
    /// only the stream form or the model cannot be restored.
    virtual IAkScore* RestoreScorer(AkXML_820::AkSettings& settings,
                                    AkXML_820::AkVarList& variables,
                                    xercesc::DOMDocument* document,
                                    xercesc::DOMElement* modelElement) = 0;
    /// The status of the last RestoreScorer; the caller discards a scorer when it is an error.
    virtual AkStatus GetStatus() const = 0;
    /// The context stays the caller's; null means no messages are sent.
    virtual void SetContext(ScoreContext::Context* context) = 0;
};

} // namespace AkCommon_820

/// The type of the "GetScoreParser" entry point that loaders bind by name.
using GetScoreParserFunction = AkCommon_820::IAkScoreParser* (*)();

#endif

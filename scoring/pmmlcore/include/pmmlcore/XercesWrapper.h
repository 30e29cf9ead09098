#ifndef PMMLCORE_XERCESWRAPPER_H
#define PMMLCORE_XERCESWRAPPER_H

#include <xercesc/util/XercesDefs.hpp>

#include <istream>

XERCES_CPP_NAMESPACE_BEGIN
class AbstractDOMParser;
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {

/// The parser scope of one top-level model build: initialises the parser platform when made
/// and terminates it when destroyed. `XercesLock`, and inside it the XML library's one
/// platform mutex (shared with every other scope that initialises the platform), is held only
/// around the two calls. The
/// platform counts nested Initialize/Terminate pairs itself, so scopes on several threads, and
/// a scope inside a host that initialised the platform itself, share one platform.
///
/// Everything made by the parser library must be gone before the scope ends. An owner
/// declares the scope first, then the parser (which owns its DOM), then the translator, so
/// that on every exit, exceptions included, the translator goes first, then the parser with
/// its DOM, then the platform. Texts of the parser library (exception messages, DOM texts)
/// are copied into std::string before they leave the scope.
class XercesWrapper {
public:
    /// Initialises the platform. Throws VlmException 260102 with the parser's message as detail
    /// when that fails (after a balancing Terminate).
    XercesWrapper();
    /// Terminates the platform (one matching Terminate).
    ~XercesWrapper();
    XercesWrapper(const XercesWrapper&) = delete;
    XercesWrapper& operator=(const XercesWrapper&) = delete;

    /// True once the platform was initialised by this scope.
    bool IsInitialized() const { return fInitialized; }

private:
    bool fInitialized;
};

/// Parses the document in `in` (read from its current position) with `parser` and answers the
/// document, which the parser owns. On every failure the parser is deleted before the
/// exception leaves: VlmException 260109 with the parser's message as detail for an XML, DOM
/// or SAX parse error (fatal errors reach the caller's error handler as SAX parse errors),
/// 260105 for anything else the parser throws, 260107 when no document came out.
XERCES_CPP_NAMESPACE::DOMDocument* GetDocElement(XERCES_CPP_NAMESPACE::AbstractDOMParser* parser, std::istream& in);

} // namespace AkVelmoraScore_820

#endif

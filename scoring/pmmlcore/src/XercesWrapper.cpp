/*
 * Ties Xerces platform start-up and shutdown to the life of a wrapper object, and parses a stream
 * into a DOM document with failures reported as VlmException. The constructor and the destructor
 * take XercesLock first and the platform mutex second; keeping that order prevents two threads
 * from each holding the lock the other waits for.
 */
#include "pmmlcore/XercesWrapper.h"

#include "pmmlcore/VlmErrorFormater.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"
#include "pmmlcore/sfMutex.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"

#include "ParserText.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <mutex>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

[[noreturn]] void Raise(int id, const std::string& detail) {
    VlmException error(&gErrorFormater);
    error.PutErrorMessage(id);
    error.SetDetail(detail);
    throw error;
}

} // namespace

XercesWrapper::XercesWrapper() : fInitialized(false) {
    std::string message;
    try {
        sfGuard guard(XercesLock);
        std::lock_guard<std::recursive_mutex> platform(AkXML_820::AkXPlatformMutex());
        XMLPlatformUtils::Initialize();
        fInitialized = true;
        return;
    } catch (const XMLException& e) {
        message = LocalText(e.getMessage());
    }
    {
        // Leaving the try block released both locks, so they are taken again. The destructor does
        // not run for an object whose constructor throws, hence the Terminate call here; an
        // exception from it is dropped so that the first message still reaches Raise.
        sfGuard guard(XercesLock);
        std::lock_guard<std::recursive_mutex> platform(AkXML_820::AkXPlatformMutex());
        try {
            XMLPlatformUtils::Terminate();
        } catch (...) {
        }
    }
    Raise(VlmMessageId::kPlatformInitFailed, message);
}

XercesWrapper::~XercesWrapper() {
    sfGuard guard(XercesLock);
    std::lock_guard<std::recursive_mutex> platform(AkXML_820::AkXPlatformMutex());
    try {
        XMLPlatformUtils::Terminate();
    } catch (...) {
    }
}

// On success the document still belongs to the parser, so the caller must keep the parser as long
// as it uses the document. On failure the parser is deleted here, and the caller must not touch it
// after the exception.
DOMDocument* GetDocElement(AbstractDOMParser* parser, std::istream& in) {
    // Each failure copies the parser's text first: the exception object lives in the parser's
    // memory and the text must outlive both.
    int failure = 0;
    std::string detail;
    try {
        AkXML_820::AkXInputSource source(in);
        parser->parse(source);
    } catch (const XMLException& e) {
        failure = VlmMessageId::kParseFailed;
        detail = LocalText(e.getMessage());
    } catch (const DOMException& e) {
        failure = VlmMessageId::kParseFailed;
        detail = LocalText(e.getMessage());
    } catch (const SAXException& e) {
        failure = VlmMessageId::kParseFailed;
        detail = LocalText(e.getMessage());
    } catch (...) {
        failure = VlmMessageId::kCannotOpenPmml;
    }
    // Checked only when nothing was thrown, so a parse failure keeps its own id and text.
    if (failure == 0 && parser->getDocument() == nullptr) failure = VlmMessageId::kNoDocument;
    if (failure != 0) {
        delete parser;
        Raise(failure, detail);
    }
    return parser->getDocument();
}

} // namespace AkVelmoraScore_820

#include "pmmlcore/ScoreSax2Parser.h"

#include "pmmlcore/ScoreParserFactory.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"

#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// The element whose end stops the pre-scan.
const XMLCh kPMMLName[] = {chLatin_P, chLatin_M, chLatin_M, chLatin_L, chNull};

} // namespace

ScoreSAX2Handlers::ScoreSAX2Handlers(const std::string& element) : fvElementName(AkXML_820::ToUTF16(element)) {}

ScoreSAX2Handlers::~ScoreSAX2Handlers() = default;

void ScoreSAX2Handlers::writeChars(const XMLByte* const, const XMLSize_t, XMLFormatter* const) {}

void ScoreSAX2Handlers::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                     const Attributes&) {
    if (XMLString::equals(qname, fvElementName.data())) throw kFound;
}

void ScoreSAX2Handlers::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) {
    if (XMLString::equals(qname, kPMMLName)) throw kPMMLEnded;
}

void ScoreSAX2Handlers::characters(const XMLCh* const, const XMLSize_t) {}

void ScoreSAX2Handlers::ignorableWhitespace(const XMLCh* const, const XMLSize_t) {}

void ScoreSAX2Handlers::processingInstruction(const XMLCh* const, const XMLCh* const) {}

void ScoreSAX2Handlers::warning(const SAXParseException&) {}

void ScoreSAX2Handlers::error(const SAXParseException&) { throw kError; }

void ScoreSAX2Handlers::fatalError(const SAXParseException&) { throw kFatalError; }

bool ScoreSax2Parser::IsModelType(const std::string& element, std::istream& in) {
    try {
        // The factory's reader already refuses everything outside the document; the features
        // below are the pre-scan's own (namespaces on, so that prefixed names stay prefixed
        // qualified names and are compared as such).
        std::unique_ptr<AkXML_820::AkXSafeSAX2Reader> reader = ScoreParserFactory::MakeSAX2Reader();
        (*reader)->setFeature(XMLUni::fgSAX2CoreValidation, false);
        (*reader)->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        (*reader)->setFeature(XMLUni::fgXercesDynamic, true);
        (*reader)->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        (*reader)->setFeature(XMLUni::fgXercesSchema, false);
        (*reader)->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
        (*reader)->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);

        ScoreSAX2Handlers handler(element);
        (*reader)->setContentHandler(&handler);
        (*reader)->setErrorHandler(&handler);
        try {
            AkXML_820::AkXInputSource source(in);
            (*reader)->parse(source);
        } catch (ScoreSAX2Handlers::HandlerState state) {
            return state == ScoreSAX2Handlers::kFound;
        }
    } catch (...) {
        // XMLException, OutOfMemoryException or anything else the reader throws: the full
        // parse that follows reports the document's errors.
    }
    return false;
}

bool ScoreSax2Parser::RewindStream(std::istream& in) {
    if (in.bad()) return false;
    in.clear();
    in.seekg(0);
    return !in.fail();
}

} // namespace AkVelmoraScore_820

#include "xmlparse/AkXSafeParser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLByte kNoBytes[1] = {0};
const XMLCh kEmptyId[] = {0};

} // namespace

InputSource* AkXEmptyEntityResolver::resolveEntity(const XMLCh* const /*publicId*/, const XMLCh* const systemId) {
    // The parser adopts the source; the buffer is static and not adopted.
    return new MemBufInputSource(kNoBytes, 0, systemId != nullptr ? systemId : kEmptyId, false);
}

AkXParserSafety::AkXParserSafety() { fSecurityManager.setEntityExpansionLimit(kAkXEntityExpansionLimit); }

void AkXParserSafety::Apply(XercesDOMParser& parser) {
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setEntityResolver(&fResolver);
    parser.setSecurityManager(&fSecurityManager);
}

void AkXParserSafety::Apply(SAX2XMLReader& reader) {
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesLoadSchema, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setEntityResolver(&fResolver);
    reader.setProperty(XMLUni::fgXercesSecurityManager, &fSecurityManager);
}

AkXSafeDOMParser::AkXSafeDOMParser()
    : AkXParserSafety(), XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    Apply(static_cast<XercesDOMParser&>(*this));
}

AkXSafeDOMParser::~AkXSafeDOMParser() = default;

AkXSafeSAX2Reader::AkXSafeSAX2Reader()
    : fSafety(), fpReader(XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager)) {
    try {
        fSafety.Apply(*fpReader);
    } catch (...) {
        delete fpReader;
        throw;
    }
}

AkXSafeSAX2Reader::~AkXSafeSAX2Reader() { delete fpReader; }

} // namespace AkXML_820

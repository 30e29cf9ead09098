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

AkXParserSafety::AkXParserSafety() { m_securityManager.setEntityExpansionLimit(kAkXEntityExpansionLimit); }

void AkXParserSafety::Apply(XercesDOMParser& parser) {
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setEntityResolver(&m_resolver);
    parser.setSecurityManager(&m_securityManager);
}

void AkXParserSafety::Apply(SAX2XMLReader& reader) {
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesLoadSchema, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setEntityResolver(&m_resolver);
    reader.setProperty(XMLUni::fgXercesSecurityManager, &m_securityManager);
}

AkXSafeDOMParser::AkXSafeDOMParser()
    : AkXParserSafety(), XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    Apply(static_cast<XercesDOMParser&>(*this));
}

AkXSafeDOMParser::~AkXSafeDOMParser() = default;

AkXSafeSAX2Reader::AkXSafeSAX2Reader()
    : m_safety(), m_reader(XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager)) {
    try {
        m_safety.Apply(*m_reader);
    } catch (...) {
        delete m_reader;
        throw;
    }
}

AkXSafeSAX2Reader::~AkXSafeSAX2Reader() { delete m_reader; }

} // namespace AkXML_820

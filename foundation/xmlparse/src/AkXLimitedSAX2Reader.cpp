#include "AkXLimitedSAX2Reader.h"

#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

AkXLimitedSAX2Reader::AkXLimitedSAX2Reader(MemoryManager* manager) : SAX2XMLReaderImpl(manager) {
    // Without namespace processing, as the DOM readers of the library: the scanner then keeps
    // no prefix map, whose lookup walks the whole element stack on every tag and makes the
    // parse quadratic in the depth. Names are delivered as qualified names.
    setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    SAX2XMLReaderImpl::setDeclarationHandler(&fNoDeclHandler);
}

AkXLimitedSAX2Reader::~AkXLimitedSAX2Reader() = default;

void AkXLimitedSAX2Reader::setDeclarationHandler(DeclHandler* const handler) {
    fpCallerDeclHandler = handler;
    SAX2XMLReaderImpl::setDeclarationHandler(handler != nullptr ? handler : &fNoDeclHandler);
}

void AkXLimitedSAX2Reader::resetDocument() {
    fLimits.Reset();
    SAX2XMLReaderImpl::resetDocument();
}

void AkXLimitedSAX2Reader::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                        const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                                        const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) {
    fLimits.ElementStarted(elemDecl, attrList, attrCount, isEmpty);
    SAX2XMLReaderImpl::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
    fLimits.StartHandled();
}

void AkXLimitedSAX2Reader::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                                      const XMLCh* const elemPrefix) {
    fLimits.ElementEnded();
    SAX2XMLReaderImpl::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

void AkXLimitedSAX2Reader::docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) {
    fLimits.Delivered(length);
    SAX2XMLReaderImpl::docCharacters(chars, length, cdataSection);
}

void AkXLimitedSAX2Reader::docComment(const XMLCh* const comment) {
    fLimits.Delivered(XMLString::stringLen(comment));
    SAX2XMLReaderImpl::docComment(comment);
}

void AkXLimitedSAX2Reader::docPI(const XMLCh* const target, const XMLCh* const data) {
    fLimits.Delivered(XMLString::stringLen(target) + XMLString::stringLen(data));
    SAX2XMLReaderImpl::docPI(target, data);
}

void AkXLimitedSAX2Reader::startEntityReference(const XMLEntityDecl& entDecl) {
    fLimits.EntityStarted();
    SAX2XMLReaderImpl::startEntityReference(entDecl);
}

void AkXLimitedSAX2Reader::endEntityReference(const XMLEntityDecl& entDecl) {
    fLimits.EntityEnded();
    SAX2XMLReaderImpl::endEntityReference(entDecl);
}

void AkXLimitedSAX2Reader::entityDecl(const DTDEntityDecl& entityDecl, const bool isPEDecl, const bool isIgnored) {
    fLimits.EntityDeclared(entityDecl);
    SAX2XMLReaderImpl::entityDecl(entityDecl, isPEDecl, isIgnored);
}

void AkXLimitedSAX2Reader::attDef(const DTDElementDecl& elemDecl, const DTDAttDef& attDef, const bool ignoring) {
    fLimits.AttributeDeclared(elemDecl, attDef);
    SAX2XMLReaderImpl::attDef(elemDecl, attDef, ignoring);
}

void AkXLimitedSAX2Reader::error(const unsigned int errCode, const XMLCh* const msgDomain,
                                 const XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
                                 const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
                                 const XMLFileLoc colNum) {
    SAX2XMLReaderImpl::error(errCode, msgDomain, errType, fLimits.ErrorText(errorText), systemId, publicId, lineNum,
                             colNum);
}

} // namespace AkXML_820

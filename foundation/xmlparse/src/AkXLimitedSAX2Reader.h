#ifndef XMLPARSE_SRC_AKXLIMITEDSAX2READER_H
#define XMLPARSE_SRC_AKXLIMITEDSAX2READER_H

#include "xmlparse/AkXSafeParser.h"

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/DeclHandler.hpp>

namespace AkXML_820 {

// A declaration handler that does nothing: installed while the caller has none, so that the
// reader always receives the document type's declarations and can hold them to the limits.
class AkXNoDeclHandler : public XERCES_CPP_NAMESPACE::DeclHandler {
public:
    void elementDecl(const XMLCh* const, const XMLCh* const) override {}
    void attributeDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const,
                       const XMLCh* const) override {}
    void internalEntityDecl(const XMLCh* const, const XMLCh* const) override {}
    void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
};

// The library's SAX2 reader with the handler callbacks of the scanner counted against the
// document limits (AkXDocumentLimits) before the caller's handlers see them.
class AkXLimitedSAX2Reader : public XERCES_CPP_NAMESPACE::SAX2XMLReaderImpl {
public:
    explicit AkXLimitedSAX2Reader(XERCES_CPP_NAMESPACE::MemoryManager* manager);
    ~AkXLimitedSAX2Reader() override;

    void setDeclarationHandler(XERCES_CPP_NAMESPACE::DeclHandler* const handler) override;
    XERCES_CPP_NAMESPACE::DeclHandler* getDeclarationHandler() const override { return fpCallerDeclHandler; }

    void resetDocument() override;
    void startElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const elemPrefix) override;
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override;
    void docComment(const XMLCh* const comment) override;
    void docPI(const XMLCh* const target, const XMLCh* const data) override;
    void startEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;
    void endEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;
    void entityDecl(const XERCES_CPP_NAMESPACE::DTDEntityDecl& entityDecl, const bool isPEDecl,
                    const bool isIgnored) override;
    void attDef(const XERCES_CPP_NAMESPACE::DTDElementDecl& elemDecl, const XERCES_CPP_NAMESPACE::DTDAttDef& attDef,
                const bool ignoring) override;
    void error(const unsigned int errCode, const XMLCh* const msgDomain,
               const XERCES_CPP_NAMESPACE::XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
               const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override;

private:
    AkXDocumentLimits fLimits;
    AkXNoDeclHandler fNoDeclHandler;
    XERCES_CPP_NAMESPACE::DeclHandler* fpCallerDeclHandler = nullptr;
};

} // namespace AkXML_820

#endif

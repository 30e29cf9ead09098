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
// document limits (AkXLimitCounting) before the caller's handlers see them.
class AkXLimitedSAX2Reader : public AkXLimitCounting<XERCES_CPP_NAMESPACE::SAX2XMLReaderImpl> {
public:
    explicit AkXLimitedSAX2Reader(XERCES_CPP_NAMESPACE::MemoryManager* manager);
    ~AkXLimitedSAX2Reader() override;

    void setDeclarationHandler(XERCES_CPP_NAMESPACE::DeclHandler* const handler) override;
    XERCES_CPP_NAMESPACE::DeclHandler* getDeclarationHandler() const override { return fpCallerDeclHandler; }

private:
    AkXNoDeclHandler fNoDeclHandler;
    XERCES_CPP_NAMESPACE::DeclHandler* fpCallerDeclHandler = nullptr;
};

} // namespace AkXML_820

#endif

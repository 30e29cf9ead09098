#include "AkXLimitedSAX2Reader.h"

#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

AkXLimitedSAX2Reader::AkXLimitedSAX2Reader(MemoryManager* manager)
    : AkXLimitCounting<SAX2XMLReaderImpl>(manager) {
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

} // namespace AkXML_820

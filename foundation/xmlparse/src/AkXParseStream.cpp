/*
 * Runs one parse and turns each failure, thrown or collected, into a null result, with the
 * library's text in message where there is one.
 */
#include "AkXParseStream.h"

#include "xmlparse/AkXInputSource.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

DOMDocument* ParseStream(XercesDOMParser& parser, AkXErrorCollector& errors, std::istream& stream,
                         std::string& message) {
    // The collector ignores errors after its first, so a result left from an earlier parse has to
    // be cleared.
    errors.resetErrors();
    parser.setErrorHandler(&errors);
    AkXInputSource source(stream);
    try {
        parser.parse(source);
    } catch (const XMLException& e) {
        message = ToUTF8(e.getMessage());
        return nullptr;
    } catch (const SAXException& e) {
        message = ToUTF8(e.getMessage());
        return nullptr;
    } catch (const DOMException& e) {
        message = ToUTF8(e.getMessage());
        return nullptr;
    } catch (...) {
        return nullptr;
    }
    // A parse can return normally after a reported error and leave a partial tree, so errors are
    // checked before the document is given out.
    if (errors.Failed() || parser.getErrorCount() > 0) {
        message = errors.Message();
        return nullptr;
    }
    return parser.getDocument();
}

} // namespace AkXML_820

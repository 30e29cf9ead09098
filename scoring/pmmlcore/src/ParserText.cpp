/*
 * Copies parser text into an ordinary string and gives the transcoder's buffer back to Xerces,
 * which allocated it; any exception becomes an empty string.
 */
#include "ParserText.h"

#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

std::string LocalText(const XMLCh* text) {
    if (text == nullptr) return std::string();
    try {
        char* local = XMLString::transcode(text);
        std::string result = local != nullptr ? local : "";
        XMLString::release(&local);
        return result;
    } catch (...) {
        return std::string();
    }
}

} // namespace AkVelmoraScore_820

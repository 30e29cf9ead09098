/*
 * Keeps the Xerces platform initialized for an object's lifetime, running Initialize and Terminate
 * under one process-wide mutex.
 */
#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <mutex>

namespace AkXML_820 {

std::recursive_mutex& AkXPlatformMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

AkXPlatformInit::AkXPlatformInit() : fOk(false) {
    std::lock_guard<std::recursive_mutex> lock(AkXPlatformMutex());
    try {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        fOk = true;
    } catch (...) {
        fOk = false;
    }
}

AkXPlatformInit::~AkXPlatformInit() {
    // Xerces counts Initialize calls, so an unmatched Terminate could shut the library down under
    // another holder.
    if (!fOk) return;
    std::lock_guard<std::recursive_mutex> lock(AkXPlatformMutex());
    try {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
    } catch (...) {
    }
}

} // namespace AkXML_820

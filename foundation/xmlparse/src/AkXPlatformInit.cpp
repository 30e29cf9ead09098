#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <mutex>

namespace AkXML_820 {

namespace {

std::recursive_mutex& PlatformMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

AkXPlatformInit::AkXPlatformInit() : m_ok(false) {
    std::lock_guard<std::recursive_mutex> lock(PlatformMutex());
    try {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        m_ok = true;
    } catch (...) {
        m_ok = false;
    }
}

AkXPlatformInit::~AkXPlatformInit() {
    if (!m_ok) return;
    std::lock_guard<std::recursive_mutex> lock(PlatformMutex());
    try {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
    } catch (...) {
    }
}

} // namespace AkXML_820

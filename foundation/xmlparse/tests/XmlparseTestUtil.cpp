#include "XmlparseTestUtil.h"

#include "xmlparse/VORNMBConverter.h"

namespace xmlparse_test {

DefaultConverterGuard::DefaultConverterGuard()
    : m_saved(AkXML_820::VORNMBGetDefaultConverter()), m_savedMode(AkXML_820::qUTF8mode()) {}

DefaultConverterGuard::~DefaultConverterGuard() {
    AkXML_820::VORNMBSetDefaultConverter(m_saved);
    AkXML_820::SetUTF8mode(m_savedMode);
    for (UConverter* c : m_installed) ucnv_close(c);
}

UConverter* DefaultConverterGuard::Install(const char* name) {
    UConverter* c = AkXML_820::VORNMBConverterNew_C(name);
    if (c != nullptr) {
        m_installed.push_back(c);
        AkXML_820::VORNMBSetDefaultConverter(c);
    }
    return c;
}

} // namespace xmlparse_test

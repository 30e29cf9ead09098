/*
 * Swaps the process-wide default converter for a test and puts the earlier one back when the guard
 * goes.
 */
#include "XmlparseTestUtil.h"

#include "xmlparse/VORNMBConverter.h"

namespace xmlparse_test {

DefaultConverterGuard::DefaultConverterGuard()
    : fpSaved(AkXML_820::VORNMBGetDefaultConverter()), fSavedMode(AkXML_820::qUTF8mode()) {}

DefaultConverterGuard::~DefaultConverterGuard() {
    // The saved default returns first, so no closed converter is still the default.
    AkXML_820::VORNMBSetDefaultConverter(fpSaved);
    AkXML_820::SetUTF8mode(fSavedMode);
    for (UConverter* c : fvInstalled) ucnv_close(c);
}

UConverter* DefaultConverterGuard::Install(const char* name) {
    UConverter* c = AkXML_820::VORNMBConverterNew_C(name);
    if (c != nullptr) {
        fvInstalled.push_back(c);
        AkXML_820::VORNMBSetDefaultConverter(c);
    }
    return c;
}

} // namespace xmlparse_test

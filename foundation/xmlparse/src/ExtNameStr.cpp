/*
 * Keeps one text in several encodings side by side: UTF-8, UTF-16, the default code page and the
 * system encoding. The UTF-8 form is the centre: the setters convert their input to it, and the
 * other forms are derived from it. The code page form also depends on the current default
 * converter, so it is checked again when it is asked for.
 */
#include "xmlparse/ExtNameStr.h"

#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBConverter.h"

namespace AkXML_820 {

struct ExtNameStr::Data {
    std::string u8;
    std::string codePage;
    // Number of the default converter in force when codePage was made; GetCP compares it with the
    // current one to find out whether codePage is stale.
    int converterNumber = -1;
    int errorCode = VORNMB_OK;
    std::u16string u16;
    std::string system;
};

ExtNameStr::ExtNameStr() : fpData(new Data) {}

// The copy needs its own Data first, because operator= writes through fpData and each destructor
// deletes its own.
ExtNameStr::ExtNameStr(const ExtNameStr& other) : fpData(new Data) { *this = other; }

ExtNameStr& ExtNameStr::operator=(const ExtNameStr& other) {
    if (this == &other) return *this;
    fpData->u8 = other.fpData->u8;
    fpData->codePage = other.fpData->codePage;
    fpData->u16 = other.fpData->u16;
    fpData->system = other.fpData->system;
    fpData->converterNumber = other.fpData->converterNumber;
    return *this;
}

ExtNameStr::~ExtNameStr() { delete fpData; }

// Rebuilds both byte forms from u8; when both conversions fail, the code page status is the one
// kept.
void ExtNameStr::RefreshCodePage() {
    fpData->converterNumber = VORNMBDefaultConverterID();
    const int cpStatus = VORNMBU8ToCodePage(fpData->u8, fpData->codePage, nullptr);
    const int sysStatus = VORNMBU8ToCodePage(fpData->u8, fpData->system, VORNMBGetSystemConverter());
    fpData->errorCode = cpStatus != VORNMB_OK ? cpStatus : sysStatus;
}

int ExtNameStr::Refresh() {
    RefreshCodePage();
    fpData->errorCode = VORNMBU8ToU16(fpData->u8, fpData->u16);
    return VORNMBU8ToCodePage(fpData->u8, fpData->system, VORNMBGetSystemConverter());
}

int ExtNameStr::SetU8(const std::string& text) {
    fpData->errorCode = VORNMB_OK;
    fpData->u8 = text;
    return Refresh();
}

// The converter serves only to read the text. The stored code page form is then made anew from u8,
// so it can differ from the bytes passed in.
int ExtNameStr::SetCP(const std::string& text, UConverter* converter) {
    VORNMBCodePageToU8(text, fpData->u8, converter);
    return Refresh();
}

int ExtNameStr::SetGeneric(const std::string& text) {
    VORNMBGenericToU8(text, fpData->u8, nullptr);
    return Refresh();
}

int ExtNameStr::SetU16(const std::u16string& text) {
    VORNMBU16ToU8(text, fpData->u8);
    return Refresh();
}

int ExtNameStr::Clear() {
    fpData->errorCode = VORNMB_OK;
    fpData->u8.clear();
    return Refresh();
}

// The system form is kept exactly as given instead of being converted back from UTF-8.
int ExtNameStr::SetSystem(const std::string& text) {
    fpData->converterNumber = VORNMBDefaultConverterID();
    fpData->system = text;
    VORNMBCodePageToU8(text, fpData->u8, VORNMBGetSystemConverter());
    fpData->errorCode = VORNMBU8ToCodePage(fpData->u8, fpData->codePage, nullptr);
    return fpData->errorCode;
}

// The references point into this object's data: they end with it, and their content changes when a
// new text is set.
const std::string& ExtNameStr::GetU8() const { return fpData->u8; }
const std::u16string& ExtNameStr::GetU16() const { return fpData->u16; }
const std::string& ExtNameStr::GetSystem() const { return fpData->system; }

const std::string& ExtNameStr::GetCP() {
    if (fpData->converterNumber != VORNMBDefaultConverterID()) RefreshCodePage();
    return fpData->codePage;
}

// Converts afresh for the given converter and leaves the stored code page form alone.
std::string ExtNameStr::GetCP(UConverter* converter) {
    std::string out;
    fpData->errorCode = VORNMBU8ToCodePage(fpData->u8, out, converter);
    return out;
}

const std::string& ExtNameStr::GetGeneric() { return qUTF8mode() ? fpData->u8 : GetCP(); }

bool ExtNameStr::Empty() const { return fpData->u8.empty(); }
int ExtNameStr::ErrorCode() const { return fpData->errorCode; }

} // namespace AkXML_820

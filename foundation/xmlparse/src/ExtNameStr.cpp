#include "xmlparse/ExtNameStr.h"

#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBConverter.h"

namespace AkXML_820 {

struct ExtNameStr::Data {
    std::string u8;
    std::string codePage;
    int converterNumber = -1;
    int errorCode = VORNMB_OK;
    std::u16string u16;
    std::string system;
};

ExtNameStr::ExtNameStr() : m_data(new Data) {}

ExtNameStr::ExtNameStr(const ExtNameStr& other) : m_data(new Data) { *this = other; }

ExtNameStr& ExtNameStr::operator=(const ExtNameStr& other) {
    if (this == &other) return *this;
    m_data->u8 = other.m_data->u8;
    m_data->codePage = other.m_data->codePage;
    m_data->u16 = other.m_data->u16;
    m_data->system = other.m_data->system;
    m_data->converterNumber = other.m_data->converterNumber;
    return *this;
}

ExtNameStr::~ExtNameStr() { delete m_data; }

void ExtNameStr::RefreshCodePage() {
    m_data->converterNumber = VORNMBDefaultConverterID();
    const int cpStatus = VORNMBU8ToCodePage(m_data->u8, m_data->codePage, nullptr);
    const int sysStatus = VORNMBU8ToCodePage(m_data->u8, m_data->system, VORNMBGetSystemConverter());
    m_data->errorCode = cpStatus != VORNMB_OK ? cpStatus : sysStatus;
}

int ExtNameStr::Refresh() {
    RefreshCodePage();
    m_data->errorCode = VORNMBU8ToU16(m_data->u8, m_data->u16);
    return VORNMBU8ToCodePage(m_data->u8, m_data->system, VORNMBGetSystemConverter());
}

int ExtNameStr::SetU8(const std::string& text) {
    m_data->errorCode = VORNMB_OK;
    m_data->u8 = text;
    return Refresh();
}

int ExtNameStr::SetCP(const std::string& text, UConverter* converter) {
    VORNMBCodePageToU8(text, m_data->u8, converter);
    return Refresh();
}

int ExtNameStr::SetGeneric(const std::string& text) {
    VORNMBGenericToU8(text, m_data->u8, nullptr);
    return Refresh();
}

int ExtNameStr::SetU16(const std::u16string& text) {
    VORNMBU16ToU8(text, m_data->u8);
    return Refresh();
}

int ExtNameStr::Clear() {
    m_data->errorCode = VORNMB_OK;
    m_data->u8.clear();
    return Refresh();
}

int ExtNameStr::SetSystem(const std::string& text) {
    m_data->converterNumber = VORNMBDefaultConverterID();
    m_data->system = text;
    VORNMBCodePageToU8(text, m_data->u8, VORNMBGetSystemConverter());
    m_data->errorCode = VORNMBU8ToCodePage(m_data->u8, m_data->codePage, nullptr);
    return m_data->errorCode;
}

const std::string& ExtNameStr::GetU8() const { return m_data->u8; }
const std::u16string& ExtNameStr::GetU16() const { return m_data->u16; }
const std::string& ExtNameStr::GetSystem() const { return m_data->system; }

const std::string& ExtNameStr::GetCP() {
    if (m_data->converterNumber != VORNMBDefaultConverterID()) RefreshCodePage();
    return m_data->codePage;
}

std::string ExtNameStr::GetCP(UConverter* converter) {
    std::string out;
    m_data->errorCode = VORNMBU8ToCodePage(m_data->u8, out, converter);
    return out;
}

const std::string& ExtNameStr::GetGeneric() { return qUTF8mode() ? m_data->u8 : GetCP(); }

bool ExtNameStr::Empty() const { return m_data->u8.empty(); }
int ExtNameStr::ErrorCode() const { return m_data->errorCode; }

} // namespace AkXML_820

#include "pmmlcore/VelmoraString.h"

#include "pmmlcore/TranscodeChunks.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUTF8Transcoder.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

constexpr XMLSize_t kUtf8BlockSize = 1000;

XMLSize_t Length(const XMLCh* text) { return text == nullptr ? 0 : XMLString::stringLen(text); }

// The text converted from the local code page by the parser's plain transcoding.
std::u16string FromCodePage(const char* text) {
    std::u16string result;
    if (text == nullptr || *text == '\0') return result;
    XMLCh* converted = XMLString::transcode(text);
    if (converted != nullptr) result.assign(converted, XMLString::stringLen(converted));
    XMLString::release(&converted);
    return result;
}

} // namespace

VelmoraString::VelmoraString(const XMLCh* text) { Replace(text, Length(text)); }

VelmoraString::VelmoraString(const char* text) {
    if (text == nullptr) return;
    const std::u16string converted = FromCodePage(text);
    Replace(converted.c_str(), converted.size());
}

VelmoraString::VelmoraString(const VelmoraString& other) { Replace(other.fpBuffer, Length(other.fpBuffer)); }

VelmoraString::VelmoraString(VelmoraString&& other) noexcept : fpBuffer(other.fpBuffer) {
    other.fpBuffer = nullptr;
}

VelmoraString::~VelmoraString() { delete[] fpBuffer; }

VelmoraString& VelmoraString::operator=(const VelmoraString& other) {
    assign(other);
    return *this;
}

VelmoraString& VelmoraString::operator=(VelmoraString&& other) noexcept {
    if (this != &other) {
        delete[] fpBuffer;
        fpBuffer = other.fpBuffer;
        other.fpBuffer = nullptr;
    }
    return *this;
}

VelmoraString& VelmoraString::operator=(const XMLCh* text) {
    assign(text);
    return *this;
}

VelmoraString& VelmoraString::operator=(const char* text) {
    assign(text);
    return *this;
}

// Replaces the buffer by a copy of `count` units of `text` (null: no buffer). The copy is made
// before the old buffer goes, so `text` may point into it.
void VelmoraString::Replace(const XMLCh* text, XMLSize_t count) {
    XMLCh* buffer = nullptr;
    if (text != nullptr) {
        buffer = new XMLCh[count + 1];
        std::copy(text, text + count, buffer);
        buffer[count] = 0;
    }
    delete[] fpBuffer;
    fpBuffer = buffer;
}

void VelmoraString::Append(const XMLCh* text, XMLSize_t count) {
    if (text == nullptr || count == 0) return;
    const XMLSize_t have = length();
    XMLCh* buffer = new XMLCh[have + count + 1];
    if (have > 0) std::copy(fpBuffer, fpBuffer + have, buffer);
    std::copy(text, text + count, buffer + have);
    buffer[have + count] = 0;
    delete[] fpBuffer;
    fpBuffer = buffer;
}

void VelmoraString::append(const VelmoraString& other) { Append(other.fpBuffer, other.length()); }
void VelmoraString::append(const XMLCh* text) { Append(text, Length(text)); }
void VelmoraString::append(XMLCh unit) {
    if (unit != 0) Append(&unit, 1);
}
void VelmoraString::append(const char* text) {
    const std::u16string converted = FromCodePage(text);
    Append(converted.c_str(), converted.size());
}

void VelmoraString::assign(const VelmoraString& other) {
    if (this != &other) Replace(other.fpBuffer, other.length());
}
void VelmoraString::assign(const XMLCh* text) { Replace(text, Length(text)); }
void VelmoraString::assign(XMLCh unit) { Replace(&unit, unit != 0 ? 1 : 0); }
void VelmoraString::assign(const char* text) {
    if (text == nullptr) {
        clear();
        return;
    }
    const std::u16string converted = FromCodePage(text);
    Replace(converted.c_str(), converted.size());
}

XMLSize_t VelmoraString::length() const { return Length(fpBuffer); }

bool VelmoraString::equals(const XMLCh* text) const {
    const bool thisEmpty = empty();
    const bool textEmpty = text == nullptr || text[0] == 0;
    if (thisEmpty || textEmpty) return thisEmpty && textEmpty;
    return XMLString::equals(fpBuffer, text);
}

bool VelmoraString::equals(const VelmoraString& other) const {
    if (fpBuffer == nullptr || other.fpBuffer == nullptr) return false;
    return XMLString::equals(fpBuffer, other.fpBuffer);
}

void VelmoraString::clear() {
    delete[] fpBuffer;
    fpBuffer = nullptr;
}

bool VelmoraString::ContainsString(const XMLCh* text) const {
    if (text == nullptr || empty()) return false;
    return std::u16string_view(fpBuffer).find(std::u16string_view(text)) != std::u16string_view::npos;
}

int VelmoraString::replaceSubstring(const XMLCh* from, const XMLCh* to) {
    if (from == nullptr || from[0] == 0 || empty()) return 0;
    const std::u16string_view source(fpBuffer);
    const std::u16string_view pattern(from);
    const std::u16string_view replacement = to != nullptr ? std::u16string_view(to) : std::u16string_view();
    std::u16string result;
    int replaced = 0;
    size_t position = 0;
    for (size_t found; (found = source.find(pattern, position)) != std::u16string_view::npos;) {
        result.append(source.substr(position, found - position));
        result.append(replacement);
        position = found + pattern.size();
        ++replaced;
    }
    if (replaced == 0) return 0;
    result.append(source.substr(position));
    Replace(result.c_str(), result.size());
    return replaced;
}

void VelmoraString::truncateString(unsigned n) {
    if (fpBuffer == nullptr) return;
    const XMLSize_t have = length();
    fpBuffer[n >= have ? 0 : have - n] = 0;
}

std::string VelmoraString::toUTF8() const {
    std::string result;
    if (empty()) return result;
    XMLUTF8Transcoder utf8(XMLUni::fgUTF8EncodingString, kUtf8BlockSize);
    TranscodeChunks::Encode(utf8, fpBuffer, length(), result);
    return result;
}

void VelmoraString::assignUTF8(const std::string& utf8Text) {
    std::u16string decoded;
    if (!utf8Text.empty()) {
        XMLUTF8Transcoder utf8(XMLUni::fgUTF8EncodingString, kUtf8BlockSize);
        TranscodeChunks::Decode(utf8, reinterpret_cast<const XMLByte*>(utf8Text.data()),
                                utf8Text.size(), decoded);
    }
    Replace(decoded.c_str(), decoded.size());
}

uint32_t VelmoraString::convertToInteger() const {
    if (empty()) return 0;
    uint32_t value = 0;
    for (const XMLCh* p = fpBuffer; *p != 0; ++p) {
        if (*p < u'0' || *p > u'9') return 0;
        value = value * 10u + static_cast<uint32_t>(*p - u'0');
    }
    return value;
}

} // namespace AkVelmoraScore_820

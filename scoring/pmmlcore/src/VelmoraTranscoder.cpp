/*
 * Converts text between Xerces XMLCh strings and the bytes of one named encoding, through a Xerces
 * transcoder that the constructor makes and the destructor deletes. The constructor also probes
 * whether the encoding keeps ASCII unchanged, and transcodeTo uses that answer to choose between a
 * plain narrowing copy and the chunked encoder. An encoding that yields no transcoder is reported
 * through RaiseMessage before the probe needs it.
 */
#include "pmmlcore/VelmoraTranscoder.h"

#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/TranscodeChunks.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include <cstring>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {
constexpr XMLSize_t kTranscoderBlockSize = 4096;
} // namespace

VelmoraTranscoder::VelmoraTranscoder(const char* encoding) : fpTranscoder(nullptr) {
    if (encoding != nullptr && XMLPlatformUtils::fgTransService != nullptr) {
        XMLTransService::Codes code = XMLTransService::Ok;
        fpTranscoder = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
            encoding, code, kTranscoderBlockSize, XMLPlatformUtils::fgMemoryManager);
        if (code != XMLTransService::Ok) {
            delete fpTranscoder;
            fpTranscoder = nullptr;
        }
    }
    if (fpTranscoder == nullptr) {
        RaiseMessage(VlmMessageId::kUnsupportedValue, encoding != nullptr ? encoding : "", "encoding");
    }
    // The probe encodes the units 1 to 127 and compares the result with the same 127 bytes. An
    // encoding that maps even one of them elsewhere, as EBCDIC does, keeps the narrowing copy of
    // transcodeTo switched off.
    XMLCh ascii[128];
    std::string bytes;
    for (XMLSize_t c = 1; c < 128; ++c) {
        ascii[c - 1] = static_cast<XMLCh>(c);
        bytes += static_cast<char>(c);
    }
    ascii[127] = 0;
    fAsciiKept = TranscodeInChunks(ascii, 127) == bytes;
}

VelmoraTranscoder::~VelmoraTranscoder() { delete fpTranscoder; }

std::string VelmoraTranscoder::TranscodeInChunks(const XMLCh* text, XMLSize_t length) {
    std::string result;
    TranscodeChunks::Encode(*fpTranscoder, text, length, result);
    return result;
}

std::string VelmoraTranscoder::transcodeTo(const XMLCh* text) {
    if (text == nullptr) return std::string();
    XMLSize_t length = 0;
    bool ascii = fAsciiKept;
    for (; text[length] != 0; ++length) {
        if (text[length] >= 0x80) ascii = false;
    }
    // A single unit of 0x80 or above, such as U+00E9, sends the whole text through the encoder.
    if (!ascii) return TranscodeInChunks(text, length);
    std::string result(length, '\0');
    for (XMLSize_t i = 0; i < length; ++i) result[i] = static_cast<char>(text[i]);
    return result;
}

XMLCh* VelmoraTranscoder::ChangeChar2XML(const char* text) {
    const XMLSize_t count = text != nullptr ? std::strlen(text) : 0;
    // The extra slot holds the zero written at buffer[produced], even when each input byte yields
    // one unit. The caller owns the array and frees it with delete[].
    XMLCh* buffer = new XMLCh[count + 1];
    const XMLSize_t produced =
        TranscodeChunks::DecodeInto(*fpTranscoder, reinterpret_cast<const XMLByte*>(text), count,
                                    buffer, count);
    buffer[produced] = 0;
    return buffer;
}

std::unique_ptr<VelmoraTranscoder> CreateTranscoder(const std::string& encoding) {
    return std::make_unique<VelmoraTranscoder>(encoding.c_str());
}

} // namespace AkVelmoraScore_820

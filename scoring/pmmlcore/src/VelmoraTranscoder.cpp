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
}

VelmoraTranscoder::~VelmoraTranscoder() { delete fpTranscoder; }

std::string VelmoraTranscoder::transcodeTo(const XMLCh* text) {
    std::string result;
    if (text != nullptr) TranscodeChunks::Encode(*fpTranscoder, text, XMLString::stringLen(text), result);
    return result;
}

XMLCh* VelmoraTranscoder::ChangeChar2XML(const char* text) {
    const XMLSize_t count = text != nullptr ? std::strlen(text) : 0;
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

#include "xmlparse/AkXTranscoder.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include <cstring>
#include <type_traits>

namespace AkXML_820 {

static_assert(std::is_same<XMLCh, char16_t>::value, "the parser's strings are expected in char16_t units");

namespace {

const XMLSize_t kBlockSize = 4000;
const XMLSize_t kOutputBlock = 1000;
const XMLCh kReplacement = 0xFFFD;

bool IsHighSurrogate(XMLCh c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(XMLCh c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The position of the first surrogate of the text that is not part of a pair (length when
// there is none).
XMLSize_t FirstUnpairedSurrogate(const XMLCh* text, XMLSize_t length, XMLSize_t from) {
    for (XMLSize_t i = from; i < length; ++i) {
        if (IsHighSurrogate(text[i])) {
            if (i + 1 < length && IsLowSurrogate(text[i + 1])) {
                ++i;
                continue;
            }
            return i;
        }
        if (IsLowSurrogate(text[i])) return i;
    }
    return length;
}

} // namespace

AkXTranscoder::AkXTranscoder(const char* encoding) : fpTranscoder(nullptr) {
    using namespace XERCES_CPP_NAMESPACE;
    if (XMLPlatformUtils::fgTransService == nullptr) return;
    try {
        XMLTransService::Codes result = XMLTransService::Ok;
        XMLTranscoder* t = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
            encoding != nullptr ? encoding : "UTF-8", result, kBlockSize);
        if (result == XMLTransService::Ok) {
            fpTranscoder = t;
        } else {
            delete t;
        }
    } catch (...) {
        fpTranscoder = nullptr;
    }
}

AkXTranscoder::~AkXTranscoder() { delete fpTranscoder; }

std::vector<XMLCh> AkXTranscoder::TranscodeFrom(const char* text) {
    std::vector<XMLCh> result;
    if (fpTranscoder != nullptr && text != nullptr && text[0] != '\0') {
        const XMLByte* source = reinterpret_cast<const XMLByte*>(text);
        const XMLSize_t length = std::strlen(text);
        XMLCh block[kOutputBlock];
        unsigned char charSizes[kOutputBlock];
        XMLSize_t done = 0;
        try {
            while (done < length) {
                XMLSize_t eaten = 0;
                const XMLSize_t produced =
                    fpTranscoder->transcodeFrom(source + done, length - done, block, kOutputBlock, eaten, charSizes);
                if (eaten == 0) {
                    // Nothing consumed (for example a text that ends inside a character).
                    result.clear();
                    break;
                }
                result.insert(result.end(), block, block + produced);
                done += eaten;
            }
        } catch (...) {
            result.clear();
        }
    }
    result.push_back(0);
    return result;
}

std::string AkXTranscoder::TranscodeTo(const XMLCh* text) {
    using namespace XERCES_CPP_NAMESPACE;
    std::string result;
    if (fpTranscoder == nullptr || text == nullptr || text[0] == 0) return result;
    XMLSize_t length = 0;
    while (text[length] != 0) ++length;
    // An unpaired surrogate is ill-formed UTF-16. The library's transcoders do not refuse it:
    // the UTF-8 one merges a high surrogate with whatever unit follows into a wrong character
    // and writes a lone low surrogate as an ill-formed byte sequence. It is replaced by U+FFFD,
    // which an encoding without that character then refuses like any unrepresentable one.
    std::vector<XMLCh> repaired;
    XMLSize_t bad = FirstUnpairedSurrogate(text, length, 0);
    if (bad < length) {
        repaired.assign(text, text + length);
        for (; bad < length; bad = FirstUnpairedSurrogate(text, length, bad + 1)) repaired[bad] = kReplacement;
        text = repaired.data();
    }
    XMLByte block[kOutputBlock];
    XMLSize_t done = 0;
    try {
        while (done < length) {
            XMLSize_t eaten = 0;
            const XMLSize_t produced = fpTranscoder->transcodeTo(text + done, length - done, block, kOutputBlock,
                                                                 eaten, XMLTranscoder::UnRep_Throw);
            if (eaten == 0) {
                result.clear();
                break;
            }
            result.append(reinterpret_cast<const char*>(block), produced);
            done += eaten;
        }
    } catch (...) {
        result.clear();
    }
    return result;
}

} // namespace AkXML_820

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

} // namespace

AkXTranscoder::AkXTranscoder(const char* encoding) : m_transcoder(nullptr) {
    using namespace XERCES_CPP_NAMESPACE;
    if (XMLPlatformUtils::fgTransService == nullptr) return;
    try {
        XMLTransService::Codes result = XMLTransService::Ok;
        XMLTranscoder* t = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
            encoding != nullptr ? encoding : "UTF-8", result, kBlockSize);
        if (result == XMLTransService::Ok) {
            m_transcoder = t;
        } else {
            delete t;
        }
    } catch (...) {
        m_transcoder = nullptr;
    }
}

AkXTranscoder::~AkXTranscoder() { delete m_transcoder; }

std::vector<XMLCh> AkXTranscoder::TranscodeFrom(const char* text) {
    std::vector<XMLCh> result;
    if (m_transcoder != nullptr && text != nullptr && text[0] != '\0') {
        const XMLByte* source = reinterpret_cast<const XMLByte*>(text);
        const XMLSize_t length = std::strlen(text);
        XMLCh block[kOutputBlock];
        unsigned char charSizes[kOutputBlock];
        XMLSize_t done = 0;
        try {
            while (done < length) {
                XMLSize_t eaten = 0;
                const XMLSize_t produced =
                    m_transcoder->transcodeFrom(source + done, length - done, block, kOutputBlock, eaten, charSizes);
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
    if (m_transcoder == nullptr || text == nullptr || text[0] == 0) return result;
    XMLSize_t length = 0;
    while (text[length] != 0) ++length;
    XMLByte block[kOutputBlock];
    XMLSize_t done = 0;
    try {
        while (done < length) {
            XMLSize_t eaten = 0;
            const XMLSize_t produced = m_transcoder->transcodeTo(text + done, length - done, block, kOutputBlock,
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

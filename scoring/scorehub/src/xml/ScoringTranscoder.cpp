/*
 * Converts UTF-16 text to a named encoding with a Xerces transcoder that the object owns from
 * construction to destruction. An encoding Xerces cannot supply leaves the object without a
 * transcoder, and TranscodeTo then returns an empty string. The Xerces platform must be
 * initialised before construction, because the transcoding service used there exists only after
 * that.
 */
#include "scorehub/xml/ScoringTranscoder.h"

#include "pmmlcore/TranscodeChunks.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

namespace {

constexpr XMLSize_t kBlockSize = 4096;
constexpr char kDefaultEncoding[] = "UTF-8";

} // namespace

ScoringTranscoder::ScoringTranscoder(const char* encoding) {
    // A null or empty name selects UTF-8.
    const char* name = (encoding == nullptr || encoding[0] == '\0') ? kDefaultEncoding : encoding;
    XMLCh* wideName = XMLString::transcode(name);
    XMLTransService::Codes result = XMLTransService::Ok;
    XMLTranscoder* transcoder =
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(wideName, result, kBlockSize);
    XMLString::release(&wideName);
    if (result == XMLTransService::Ok)
        fpTranscoder = transcoder;
    else
        delete transcoder;
}

ScoringTranscoder::~ScoringTranscoder() { delete fpTranscoder; }

std::string ScoringTranscoder::TranscodeTo(const XMLCh* text) const {
    std::string out;
    if (fpTranscoder == nullptr || text == nullptr || text[0] == 0) return out;
    AkVelmoraScore_820::TranscodeChunks::Encode(*fpTranscoder, text, XMLString::stringLen(text), out);
    return out;
}

} // namespace AkScoring_820

#ifndef PMMLCORE_TRANSCODECHUNKS_H
#define PMMLCORE_TRANSCODECHUNKS_H

// The chunked conversion shared by the UTF-16 strings and transcoders of the scoring side: successive calls of a
// parser transcoder, each into a buffer of 1000 output units, appending what each call
// produced and advancing by what it consumed, until the input is used up. A transcoder
// exception (a character the target cannot represent, input that cannot be decoded) ends the
// loop; the result keeps the chunks converted before.

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {
namespace TranscodeChunks {

/// Output units per transcoder call.
constexpr XMLSize_t kChunkUnits = 1000;

/// Appends `count` UTF-16 units of `text`, encoded, to `out`.
void Encode(XERCES_CPP_NAMESPACE::XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t count,
            std::string& out);
/// Appends `count` bytes of `bytes`, decoded, to `out`.
void Decode(XERCES_CPP_NAMESPACE::XMLTranscoder& transcoder, const XMLByte* bytes,
            XMLSize_t count, std::u16string& out);
/// Decodes `count` bytes into `out` (room for `capacity` units); answers the units written.
XMLSize_t DecodeInto(XERCES_CPP_NAMESPACE::XMLTranscoder& transcoder, const XMLByte* bytes,
                     XMLSize_t count, XMLCh* out, XMLSize_t capacity);

} // namespace TranscodeChunks
} // namespace AkVelmoraScore_820

#endif

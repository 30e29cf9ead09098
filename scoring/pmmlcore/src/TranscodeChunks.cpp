/*
 * Converts text between XMLCh units and bytes of another encoding, one bounded chunk at a time,
 * with a Xerces transcoder. Each loop advances by the input the transcoder reports as eaten and
 * collects what it produced. Encode and Decode append to the caller's string, while DecodeInto
 * fills a fixed buffer. An XMLException ends the conversion quietly, leaving the output of the
 * earlier chunks.
 */
#include "pmmlcore/TranscodeChunks.h"

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {
namespace TranscodeChunks {

void Encode(XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t count, std::string& out) {
    XMLByte chunk[kChunkUnits];
    XMLSize_t position = 0;
    try {
        while (position < count) {
            XMLSize_t eaten = 0;
            // UnRep_Throw makes a character the target encoding lacks raise an exception instead
            // of being replaced by a substitute.
            const XMLSize_t produced = transcoder.transcodeTo(
                text + position, count - position, chunk, kChunkUnits, eaten, XMLTranscoder::UnRep_Throw);
            out.append(reinterpret_cast<const char*>(chunk), produced);
            if (eaten == 0) break;  // nothing consumed: stop rather than loop
            position += eaten;
        }
    } catch (const XMLException&) {
        // The chunks converted before stay.
    }
}

XMLSize_t DecodeInto(XMLTranscoder& transcoder, const XMLByte* bytes, XMLSize_t count, XMLCh* out,
                     XMLSize_t capacity) {
    unsigned char sizes[kChunkUnits];
    XMLSize_t position = 0;
    XMLSize_t written = 0;
    try {
        while (position < count && written < capacity) {
            XMLSize_t eaten = 0;
            // The room is limited by the space left in out and by kChunkUnits, since sizes needs
            // an entry for each unit produced.
            const XMLSize_t room = std::min(kChunkUnits, capacity - written);
            const XMLSize_t produced = transcoder.transcodeFrom(bytes + position, count - position,
                                                                out + written, room, eaten, sizes);
            written += produced;
            if (eaten == 0) break;
            position += eaten;
        }
    } catch (const XMLException&) {
    }
    // No terminator is written, so the returned count is the only mark of where the text ends.
    return written;
}

void Decode(XMLTranscoder& transcoder, const XMLByte* bytes, XMLSize_t count, std::u16string& out) {
    XMLCh chunk[kChunkUnits];
    unsigned char sizes[kChunkUnits];
    XMLSize_t position = 0;
    try {
        while (position < count) {
            XMLSize_t eaten = 0;
            const XMLSize_t produced = transcoder.transcodeFrom(bytes + position, count - position,
                                                                chunk, kChunkUnits, eaten, sizes);
            // Appending XMLCh units directly relies on XMLCh being char16_t.
            out.append(chunk, produced);
            if (eaten == 0) break;
            position += eaten;
        }
    } catch (const XMLException&) {
    }
}

} // namespace TranscodeChunks
} // namespace AkVelmoraScore_820

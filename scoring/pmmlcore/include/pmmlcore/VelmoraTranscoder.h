#ifndef PMMLCORE_VELMORATRANSCODER_H
#define PMMLCORE_VELMORATRANSCODER_H

#include <xercesc/util/XercesDefs.hpp>

#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {

/// Converts the XML parser's UTF-16 texts into the caller's byte encoding and back, through the
/// parser's transcoding service. The parser platform must be initialised while it lives. An
/// object always holds a transcoder: an encoding the service does not know is refused when the
/// object is made.
class VelmoraTranscoder {
public:
    /// A transcoder for `encoding` (block size 4096). Throws VlmException 260303 with the name
    /// and "encoding" when the name is null or the transcoding service does not know it.
    explicit VelmoraTranscoder(const char* encoding);
    virtual ~VelmoraTranscoder();
    VelmoraTranscoder(const VelmoraTranscoder&) = delete;
    VelmoraTranscoder& operator=(const VelmoraTranscoder&) = delete;

    /// The NUL-terminated UTF-16 text in the transcoder's encoding, converted in chunks of
    /// 1000 bytes; empty for a null or empty text. A character the encoding cannot represent
    /// ends the conversion: the result holds the chunks converted before it.
    std::string transcodeTo(const XMLCh* text);
    /// The NUL-terminated text, read in the transcoder's encoding, as a new NUL-terminated
    /// UTF-16 buffer (one unit per input byte plus the terminator; free it with delete[]). A
    /// null text gives an empty buffer; input that cannot be decoded ends the conversion.
    XMLCh* ChangeChar2XML(const char* text);

private:
    std::string TranscodeInChunks(const XMLCh* text, XMLSize_t length);

    XERCES_CPP_NAMESPACE::XMLTranscoder* fpTranscoder;
    // Whether the encoding writes each ASCII character as its own byte, so that ASCII text
    // needs no conversion (the readers convert every name and value they read).
    bool fAsciiKept = false;
};

/// A new transcoder for `encoding`; throws VlmException 260303 (the name, "encoding") when the
/// transcoding service does not know the name, so a caller never holds a null transcoder.
std::unique_ptr<VelmoraTranscoder> CreateTranscoder(const std::string& encoding);

} // namespace AkVelmoraScore_820

#endif

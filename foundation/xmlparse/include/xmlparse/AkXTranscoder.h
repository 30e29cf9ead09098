#ifndef XMLPARSE_AKXTRANSCODER_H
#define XMLPARSE_AKXTRANSCODER_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

namespace AkXML_820 {

// Converts between a named encoding and the XML parser's UTF-16 strings through the parser
// library's transcoding service. The parser library must be initialised while the object lives.
// A conversion that fails part way (an exception of the transcoder, or input it cannot consume)
// gives an empty result, never a partial one.
class AkXTranscoder {
public:
    // A null name means "UTF-8". Invalid when the service has no transcoder for the name.
    explicit AkXTranscoder(const char* encoding = nullptr);
    ~AkXTranscoder();
    AkXTranscoder(const AkXTranscoder&) = delete;
    AkXTranscoder& operator=(const AkXTranscoder&) = delete;

    bool isValid() const { return fpTranscoder != nullptr; }

    // The NUL-terminated text converted to UTF-16, always ending with a 0 unit (a lone 0 unit
    // without a transcoder, for an empty text or on failure).
    std::vector<XMLCh> TranscodeFrom(const char* text);
    // The NUL-terminated UTF-16 text in the transcoder's encoding; empty without a transcoder,
    // on failure or when a character cannot be represented. An unpaired surrogate is written
    // as U+FFFD (so an encoding without that character gives an empty result).
    std::string TranscodeTo(const XMLCh* text);

private:
    XERCES_CPP_NAMESPACE::XMLTranscoder* fpTranscoder;
};

} // namespace AkXML_820

#endif

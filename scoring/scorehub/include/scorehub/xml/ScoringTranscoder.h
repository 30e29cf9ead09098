#ifndef SCOREHUB_SCORINGTRANSCODER_H
#define SCOREHUB_SCORINGTRANSCODER_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

namespace AkScoring_820 {

/// Converts the XML library's UTF-16 texts into a named narrow encoding (the scoring setting
/// "encoding", normally "UTF-8"). The XML library must be started while it lives. An encoding
/// the library does not know leaves the object invalid, and every conversion then gives an
/// empty text.
class ScoringTranscoder {
public:
    /// A transcoder for `encoding` (null or empty: "UTF-8"), block size 4096.
    explicit ScoringTranscoder(const char* encoding);
    virtual ~ScoringTranscoder();
    ScoringTranscoder(const ScoringTranscoder&) = delete;
    ScoringTranscoder& operator=(const ScoringTranscoder&) = delete;

    /// True when the library knew the encoding.
    bool IsValid() const { return fpTranscoder != nullptr; }
    /// The text in the encoding, converted in steps of at most 1000 bytes; empty for a null or
    /// empty text or an invalid transcoder. A character the encoding cannot represent ends the
    /// conversion with the text converted before it.
    std::string TranscodeTo(const XMLCh* text) const;

private:
    XERCES_CPP_NAMESPACE::XMLTranscoder* fpTranscoder = nullptr;
};

} // namespace AkScoring_820

#endif

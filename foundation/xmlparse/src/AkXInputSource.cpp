#include "xmlparse/AkXInputSource.h"

#include "AkXRawLimits.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <limits>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh kSystemId[] = {u'i', u's', u't', u'r', u'e', u'a', u'm', 0};

// Each block the parser asks for is one read on the caller's stream; no buffering of its own.
class AkXBinInputStream : public BinInputStream {
public:
    AkXBinInputStream(std::istream& stream, const XMLCh* encoding) : fStream(stream), fLimits(encoding) {}
    ~AkXBinInputStream() override = default;

    XMLFilePos curPos() const override {
        const std::streampos pos = fStream.tellg();
        return pos < 0 ? 0 : static_cast<XMLFilePos>(static_cast<std::streamoff>(pos));
    }

    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
        // A read refused for a limit ends the document: nothing after it is handed on.
        if (fRefused) return 0;
        const XMLSize_t cap = static_cast<XMLSize_t>(std::numeric_limits<std::streamsize>::max());
        const std::streamsize n = static_cast<std::streamsize>(maxToRead < cap ? maxToRead : cap);
        fStream.read(reinterpret_cast<char*>(toFill), n);
        const std::streamsize got = fStream.gcount();
        if (got <= 0) return 0;
        const XMLSize_t handedOn = fLimits.Feed(toFill, static_cast<XMLSize_t>(got));
        fRefused = fLimits.Stopped();
        return handedOn;
    }

    // No content type is known for a plain stream.
    const XMLCh* getContentType() const override { return nullptr; }

private:
    std::istream& fStream;
    // Refuses a name, attribute value, comment or processing instruction past its limit while
    // it is read, before the parser copies it.
    AkXRawLimits fLimits;
    bool fRefused = false;
};

} // namespace

AkXInputSource::AkXInputSource(std::istream& stream)
    : InputSource(kSystemId, XMLPlatformUtils::fgMemoryManager), fStream(stream) {}

AkXInputSource::~AkXInputSource() = default;

BinInputStream* AkXInputSource::makeStream() const {
    ClearRawLimitMessage();
    return new (getMemoryManager()) AkXBinInputStream(fStream, getEncoding());
}

} // namespace AkXML_820

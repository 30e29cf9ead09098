#include "xmlparse/AkXInputSource.h"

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
    explicit AkXBinInputStream(std::istream& stream) : fStream(stream) {}
    ~AkXBinInputStream() override = default;

    XMLFilePos curPos() const override {
        const std::streampos pos = fStream.tellg();
        return pos < 0 ? 0 : static_cast<XMLFilePos>(static_cast<std::streamoff>(pos));
    }

    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
        const XMLSize_t cap = static_cast<XMLSize_t>(std::numeric_limits<std::streamsize>::max());
        const std::streamsize n = static_cast<std::streamsize>(maxToRead < cap ? maxToRead : cap);
        fStream.read(reinterpret_cast<char*>(toFill), n);
        const std::streamsize got = fStream.gcount();
        return got > 0 ? static_cast<XMLSize_t>(got) : 0;
    }

    // No content type is known for a plain stream.
    const XMLCh* getContentType() const override { return nullptr; }

private:
    std::istream& fStream;
};

} // namespace

AkXInputSource::AkXInputSource(std::istream& stream)
    : InputSource(kSystemId, XMLPlatformUtils::fgMemoryManager), fStream(stream) {}

AkXInputSource::~AkXInputSource() = default;

BinInputStream* AkXInputSource::makeStream() const {
    return new (getMemoryManager()) AkXBinInputStream(fStream);
}

} // namespace AkXML_820

#ifndef NEURALFIT_TESTS_NNRECORDBYTES_H
#define NEURALFIT_TESTS_NNRECORDBYTES_H

// Binary records written by hand, to damage them on purpose: tags, 4-byte integers, doubles
// and texts in the machine's byte order, as the builder's records hold them.

#include <cstdint>
#include <cstring>
#include <string>

namespace nntest {

class Bytes {
public:
    Bytes& Tag(const char* tag) {
        fBytes.append(tag);
        return *this;
    }
    Bytes& Int(std::int32_t v) { return Raw(&v, sizeof v); }
    Bytes& Long(std::int64_t v) { return Raw(&v, sizeof v); }
    Bytes& Double(double v) { return Raw(&v, sizeof v); }
    Bytes& Text(const std::string& t) {
        Int(static_cast<std::int32_t>(t.size()));
        fBytes.append(t);
        return *this;
    }
    Bytes& Append(const std::string& bytes) {
        fBytes.append(bytes);
        return *this;
    }
    const std::string& Str() const { return fBytes; }

private:
    Bytes& Raw(const void* p, std::size_t n) {
        fBytes.append(static_cast<const char*>(p), n);
        return *this;
    }

    std::string fBytes;
};

} // namespace nntest

#endif

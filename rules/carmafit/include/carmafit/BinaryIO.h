#ifndef CARMAFIT_BINARYIO_H
#define CARMAFIT_BINARYIO_H

#include <istream>
#include <ostream>

// Native-order fields of the builders' binary saves: 4-byte ints, 8-byte doubles.
namespace ASSOC_NAMESPACE_800 {
namespace BinaryIO {

template <typename T>
void Write(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

/// False, value unchanged, when the stream cannot give the whole field.
template <typename T>
bool Read(std::istream& in, T& value) {
    T read{};
    if (!in.read(reinterpret_cast<char*>(&read), sizeof read)) return false;
    value = read;
    return true;
}

/// The tag's characters, without a terminator, must come next.
inline bool ReadTag(std::istream& in, const char* tag, int length) {
    char got[8] = {};
    if (length > 8 || !in.read(got, length)) return false;
    for (int i = 0; i < length; ++i) {
        if (got[i] != tag[i]) return false;
    }
    return true;
}

} // namespace BinaryIO
} // namespace ASSOC_NAMESPACE_800

#endif

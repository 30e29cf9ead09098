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

/// The most buckets a level table of a dictionary read from the rest of the stream needs: one
/// per 8 bytes left (a saved pair takes more), 1 << 20 when the stream cannot tell its size. A
/// restore sizes its tables by this rather than by the saved settings alone.
inline int RestoreBucketLimit(std::istream& in) {
    constexpr long long kUnsized = 1 << 20;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return static_cast<int>(kUnsized);
    in.seekg(0, std::ios::end);
    const std::istream::pos_type last = in.tellg();
    in.clear();
    in.seekg(here);
    if (last == std::istream::pos_type(-1)) return static_cast<int>(kUnsized);
    const long long rest = static_cast<long long>(last - here) / 8;
    return static_cast<int>(rest < 2 ? 2 : rest > kUnsized ? kUnsized : rest);
}

} // namespace BinaryIO
} // namespace ASSOC_NAMESPACE_800

#endif

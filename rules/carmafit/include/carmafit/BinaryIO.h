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

/// The bytes a restore may allocate for the tables it makes before it reads them: half the
/// bound of a document from outside (five times what is left of the stream and 32 MB, the 32 MB
/// alone when the stream cannot tell its size), the other half left to what it reads.
inline long long RestoreTableBudget(std::istream& in) {
    constexpr long long kBase = 32LL << 20;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return kBase;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type last = in.tellg();
    in.clear();
    in.seekg(here);
    if (last == std::istream::pos_type(-1)) return kBase;
    return kBase + 5 * static_cast<long long>(last - here);
}

} // namespace BinaryIO
} // namespace ASSOC_NAMESPACE_800

#endif

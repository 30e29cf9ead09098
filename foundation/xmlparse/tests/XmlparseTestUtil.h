#ifndef XMLPARSE_TESTS_XMLPARSETESTUTIL_H
#define XMLPARSE_TESTS_XMLPARSETESTUTIL_H

// Small helpers shared by the xmlparse tests: golden files and byte formatting.

#include <unicode/ucnv.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace xmlparse_test {

inline std::string GoldenPath(const std::string& name) {
    return std::string(AK_SOURCE_TESTS_DIR) + "/golden/" + name;
}

inline std::string ReadGolden(const std::string& name) {
    std::ifstream in(GoldenPath(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open golden file " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16 from little-endian bytes.
inline std::u16string FromLE16(const std::string& bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

// UTF-32 from little-endian bytes.
inline std::u32string FromLE32(const std::string& bytes) {
    std::u32string out(bytes.size() / 4, U'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[4 * i + k]);
        out[i] = static_cast<char32_t>(v);
    }
    return out;
}

// "41 C3 A9" from bytes, for readable failure messages.
inline std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (i > 0) out << ' ';
        out << kDigits[b >> 4] << kDigits[b & 15];
    }
    return out.str();
}

// Bytes from "41 C3 A9".
inline std::string Unhex(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) out.push_back(static_cast<char>(std::stoul(token, nullptr, 16)));
    return out;
}

// The converter name ICU gives a converter opened by name (to compare converters).
inline std::string CanonicalName(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &err);
    if (c == nullptr) return std::string();
    std::string result = ucnv_getName(c, &err);
    ucnv_close(c);
    return result;
}

inline std::string NameOf(UConverter* c) {
    if (c == nullptr) return std::string();
    UErrorCode err = U_ZERO_ERROR;
    return ucnv_getName(c, &err);
}

// Restores the default converter and UTF-8 mode when a test has changed them, and closes the
// converters the test installed.
class DefaultConverterGuard {
public:
    DefaultConverterGuard();
    ~DefaultConverterGuard();
    // Installs a new converter of that name as the default; the guard closes it afterwards.
    UConverter* Install(const char* name);

private:
    UConverter* fpSaved;
    int fSavedMode;
    std::vector<UConverter*> fvInstalled;
};

} // namespace xmlparse_test

#endif

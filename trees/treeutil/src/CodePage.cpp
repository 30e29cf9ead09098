#include "treeutil/CodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "statbase/xml/AkXMLFormat.h"

namespace xmlu_800 {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t OpenFromUtf8(const char* codeset) {
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == kNoConverter) cd = iconv_open(codeset, "utf8");
    return cd;
}

// A converter from UTF-8 to the locale's code set, with the fallbacks for names it refuses.
iconv_t OpenLocaleConverter() {
    const char* codeset = nl_langinfo(CODESET);
    std::string name = codeset != nullptr ? codeset : "";
    iconv_t cd = OpenFromUtf8(name.c_str());
    if (cd != kNoConverter) return cd;
    if (name.compare(0, 3, "ISO") == 0) {
        std::size_t start = 3;
        while (start < name.size() && name[start] == ' ') ++start;
        cd = OpenFromUtf8(name.substr(start).c_str());
        if (cd != kNoConverter) return cd;
    }
    return OpenFromUtf8("ISO-8859-1");
}

// The length of the UTF-8 sequence a lead byte starts (1 for a byte that starts none).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

} // namespace

std::string MbToUTF8(std::string text) { return AkXML_820::MbToUTF8(text); }

bool UTF8ToMb(const std::string& in, std::string& out) {
    out.clear();
    iconv_t cd = OpenLocaleConverter();
    if (cd == kNoConverter) {
        out = in;
        return false;
    }
    bool exact = true;
    std::string buffer(in.size() + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
        char* dst = buffer.data() + used;
        std::size_t dstLeft = buffer.size() - used;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = buffer.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2 + 16);
            continue;
        }
        // EILSEQ (a character the code set cannot hold, or bytes that are not UTF-8) or EINVAL
        // (a sequence cut off at the end): one "?" for it, then go on after it.
        exact = false;
        if (used + 1 > buffer.size()) buffer.resize(buffer.size() * 2 + 16);
        buffer[used++] = '?';
        std::size_t skip = SequenceLength(static_cast<unsigned char>(*src));
        if (skip > srcLeft) skip = srcLeft;
        // Do not skip over bytes that start the next character.
        for (std::size_t i = 1; i < skip; ++i) {
            if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) {
                skip = i;
                break;
            }
        }
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    for (;;) {
        char* dst = buffer.data() + used;
        std::size_t dstLeft = buffer.size() - used;
        std::size_t r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        used = buffer.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        buffer.resize(buffer.size() * 2 + 16);
    }
    iconv_close(cd);
    out.assign(buffer.data(), used);
    return exact;
}

} // namespace xmlu_800

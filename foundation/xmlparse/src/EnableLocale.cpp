#include "xmlparse/EnableLocale.h"

#include <atomic>
#include <clocale>
#include <cstring>

#if defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
#include <vector>
#endif

namespace AkXML_820 {

namespace {

std::atomic<bool> gLocaleEnabled{false};
std::atomic<bool> gSystemEncodingSet{false};
const char kSystemEncoding[] = "UTF-8";

#if defined(__APPLE__)
// The identifier of the user's current locale ("de_CH", "ja_JP", ...), or "en_US" when it
// cannot be had.
std::string CurrentLocaleIdentifier() {
    std::string id = "en_US";
    CFLocaleRef locale = CFLocaleCopyCurrent();
    if (locale == nullptr) return id;
    CFStringRef ident = CFLocaleGetIdentifier(locale);
    if (ident != nullptr) {
        CFRetain(ident);
        const CFIndex size =
            CFStringGetMaximumSizeForEncoding(CFStringGetLength(ident), kCFStringEncodingASCII) + 1;
        std::vector<char> buffer(static_cast<size_t>(size > 1 ? size : 1));
        if (CFStringGetCString(ident, buffer.data(), size, kCFStringEncodingASCII)) {
            id = buffer.data();
        }
        CFRelease(ident);
    }
    CFRelease(locale);
    return id;
}
#endif

} // namespace

std::string LocaleNameFromIdentifier(const std::string& identifier) {
    if (identifier.compare(0, 2, "en") == 0) return identifier + ".ISO8859-1";
    if (identifier == "ja_JP") return identifier + ".SJIS";
    if (identifier == "ko_KR") return identifier + ".cp949";
    if (identifier == "zh_CN") return identifier + ".GBK";
    if (identifier == "zh_TW") return identifier + ".BIG5";
    if (identifier == "ru_RU") return identifier + ".ISO8859-5";
    if (identifier == "nn_NO" || identifier == "nb_NO") return "no_NO.ISO8859-15";
    return identifier + ".ISO8859-15";
}

void EnableLocale() {
    if (gLocaleEnabled.exchange(true)) return;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current == nullptr || std::strcmp(current, "C") != 0) return;
#if defined(__APPLE__)
    const std::string name = LocaleNameFromIdentifier(CurrentLocaleIdentifier());
    // A name the C library rejects leaves the locale unchanged.
    std::setlocale(LC_CTYPE, name.c_str());
#else
    // The environment's locale; when it names no installed locale the call fails and the
    // locale stays "C".
    std::setlocale(LC_CTYPE, "");
#endif
}

const char* SystemEncoding() {
    if (!gSystemEncodingSet.load()) {
        EnableLocale();
        gSystemEncodingSet.store(true);
    }
    return kSystemEncoding;
}

} // namespace AkXML_820

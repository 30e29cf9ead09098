#ifndef XMLPARSE_ENABLELOCALE_H
#define XMLPARSE_ENABLELOCALE_H

#include <string>

namespace AkXML_820 {

// Sets the C library's character-type locale (LC_CTYPE) once per process from the platform's
// locale, and only while it is still the default "C" locale; a process that already chose a
// locale is left alone. Only LC_CTYPE is touched: number formatting (LC_NUMERIC) and the rest of
// the process locale, and the environment, stay as the host set them. The library runs it at
// load; later calls return at once.
//  - Linux and other POSIX systems: the locale named by the environment (what
//    setlocale(LC_CTYPE, "") resolves).
//  - macOS: the current CoreFoundation locale identifier with the code set of
//    LocaleNameFromIdentifier.
void EnableLocale();

// The C library locale name for a locale identifier of the form language_region:
//   "en..." -> id + ".ISO8859-1", "ja_JP" -> ".SJIS", "ko_KR" -> ".cp949", "zh_CN" -> ".GBK",
//   "zh_TW" -> ".BIG5", "ru_RU" -> ".ISO8859-5", "nn_NO"/"nb_NO" -> "no_NO.ISO8859-15",
//   anything else -> id + ".ISO8859-15". Identifiers of any length are kept whole.
std::string LocaleNameFromIdentifier(const std::string& identifier);

// The encoding of system texts (file names): always "UTF-8". The first call runs EnableLocale.
// The pointer stays valid for the life of the process.
const char* SystemEncoding();

} // namespace AkXML_820

#endif

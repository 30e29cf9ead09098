#ifndef XMLPARSE_VORNMBCONVERT_H
#define XMLPARSE_VORNMBCONVERT_H

// Conversion of texts between UTF-8, UTF-16, UTF-32 and the code page of an ICU converter, under
// one set of conventions.
//
// Buffer conversions take (target, target capacity in units, source, source length in units,
// optional status pointer) and return the number of units written, not counting a terminator:
//  1. A negative source length means a NUL-terminated source; one unit of the capacity is then
//     kept for the terminator and the output is NUL-terminated.
//  2. Output that does not fit is cut after the last whole character that fits; the units from
//     the cut up to the capacity are set to blanks (U+0020 or the byte 20); status 1.
//  3. When the output is shorter than the capacity and the source was given with a length, one
//     blank (not counted) is written right after the output.
//  4. Status: 1 target too small; 3 illegal or unmappable input or another failure; else 0.
//  5. The plain copies (generic form equal to the source form) copy the source; when it does not
//     fit, the copy is cut at a character boundary and the status is 1.
// A null converter means a private copy of the default converter; a converter given explicitly
// must not be used by another thread during the conversion. Conversions through a converter
// replace illegal and unmappable characters by "?" (one per maximal ill-formed subpart) and go
// on with status 3; the UTF-8/UTF-16 conversions answer status 3 and 0 units for an ill-formed
// sequence or an unpaired surrogate; the UTF-8/UTF-32 conversions stop at the first illegal
// value with status 3, counting what was converted before it.
//
// String conversions replace the target string and return the status; status 2 (with an empty
// target) when a working buffer cannot be had.

#include "xmlparse/VORNMBConverter.h"

#include <string>

namespace AkXML_820 {

// ---- Buffer conversions -------------------------------------------------------------------

// UTF-8 and UTF-16 through ICU's strict string conversion. direction != 0: UTF-8 (char) source
// to UTF-16 (char16_t) target; direction == 0: the opposite way.
int VORNMB8and16(int direction, void* target, int targetCapacity, const void* source, int sourceLength,
                 int* status);
int VORNMB8to16(char16_t* target, int targetCapacity, const char* source, int sourceLength, int* status);
int VORNMB16to8(char* target, int targetCapacity, const char16_t* source, int sourceLength, int* status);

// UTF-8 and UTF-32 through ConvertUTF8toUTF32 and ConvertUTF32toUTF8 in strict mode.
// direction != 0: UTF-8 (char) to UTF-32 (char32_t); direction == 0: the opposite way.
int VORNMB8and32(int direction, void* target, int targetCapacity, const void* source, int sourceLength,
                 int* status);

// A code page and UTF-8. direction != 0: from the code page.
int VORNMBCodePageAnd8(int direction, UConverter* converter, char* target, int targetCapacity,
                       const char* source, int sourceLength, int* status);
int VORNMBCodePageto8(UConverter* converter, char* target, int targetCapacity, const char* source,
                      int sourceLength, int* status);
int VORNMB8toCodePage(UConverter* converter, char* target, int targetCapacity, const char* source,
                      int sourceLength, int* status);

// A code page and UTF-16. direction != 0: from the code page (char) to UTF-16 (char16_t).
int VORNMBCodePageAnd16(int direction, UConverter* converter, void* target, int targetCapacity,
                        const void* source, int sourceLength, int* status);
int VORNMBCodePageto16(UConverter* converter, char16_t* target, int targetCapacity, const char* source,
                       int sourceLength, int* status);
int VORNMB16toCodePage(UConverter* converter, char* target, int targetCapacity, const char16_t* source,
                       int sourceLength, int* status);

// The generic form: UTF-8 in UTF-8 mode, the default converter's code page otherwise.
int VORNMB16toGeneric(char* target, int targetCapacity, const char16_t* source, int sourceLength, int* status);
int VORNMBGenericto16(char16_t* target, int targetCapacity, const char* source, int sourceLength, int* status);
int VORNMB8toGeneric(char* target, int targetCapacity, const char* source, int sourceLength, int* status);
int VORNMBGenericto8(char* target, int targetCapacity, const char* source, int sourceLength, int* status);
int VORNMBGenerictoCodePage(UConverter* converter, char* target, int targetCapacity, const char* source,
                            int sourceLength, int* status);
int VORNMBCodePagetoGeneric(UConverter* converter, char* target, int targetCapacity, const char* source,
                            int sourceLength, int* status);

// Number of bytes at the start of the text that form whole characters of the converter's code
// page converting without substitution; stops at a NUL, at the length (negative: up to the
// NUL) and at the first character that fails. A null converter means the default converter.
int VORNMBValidCount_C(UConverter* converter, const char* text, int length);

// ---- String conversions -------------------------------------------------------------------

int VORNMBU8ToU16(const std::string& source, std::u16string& target);
int VORNMBU16ToU8(const std::u16string& source, std::string& target);
int VORNMBCodePageToU16(const std::string& source, std::u16string& target, UConverter* converter = nullptr);
int VORNMBU16ToCodePage(const std::u16string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBCodePageToU8(const std::string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBU8ToCodePage(const std::string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBGenericToU16(const std::string& source, std::u16string& target, UConverter* converter = nullptr);
int VORNMBU16ToGeneric(const std::u16string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBGenericToU8(const std::string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBU8ToGeneric(const std::string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBCodePageToGeneric(const std::string& source, std::string& target, UConverter* converter = nullptr);
int VORNMBGenericToCodePage(const std::string& source, std::string& target, UConverter* converter = nullptr);

// ---- Transcoding into new NUL-terminated arrays ---------------------------------------------
// Owned by the caller, released with delete[]; null for a null text or when memory is short.

char16_t* VORNMBTranscodeU8(const char* utf8);          // UTF-8 to UTF-16
char* VORNMBTranscodeU8(const char16_t* utf16);         // UTF-16 to UTF-8
char16_t* VORNMBTranscodeCodePage(const char* text);    // default code page to UTF-16
char* VORNMBTranscodeCodePage(const char16_t* utf16);   // UTF-16 to the default code page
char16_t* VORNMBTranscodeGeneric(const char* text);     // generic form to UTF-16
char* VORNMBTranscodeGeneric(const char16_t* utf16);    // UTF-16 to the generic form

} // namespace AkXML_820

#endif

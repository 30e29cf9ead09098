#ifndef XMLPARSE_VORNMBSTRING_H
#define XMLPARSE_VORNMBSTRING_H

// Character-aware replacements for the C string functions, in three variants:
//  - names ending in _8 work on UTF-8 text;
//  - names ending in _C work on text in the current code page: the C library's multibyte
//    functions of the current LC_CTYPE locale, and the default ICU converter;
//  - names ending in _A (the generic form) call the UTF-8 form in UTF-8 mode and the code-page
//    form otherwise.
// Texts are NUL-terminated unless a length is given; lengths are in bytes; a negative length
// means up to the NUL.

#include "xmlparse/ConvertUTF.h"

#include <unicode/ucnv.h>

#include <cstddef>

namespace AkXML_820 {

// ---- UTF-8 ------------------------------------------------------------------------------------

// Byte length of the character at text by its lead byte (2 for C0..DF, 3 for E0..EF, 4 for
// F0..F7, 1 otherwise), or the number of bytes before a NUL that comes inside that length.
int VORNMBmbclen_8(const char* text);
// 0 for a null or empty text or a zero limit; 1 for a byte below 80; otherwise the length of the
// well-formed UTF-8 character that starts at text and fits in the limit, or -1.
int VORNMBmblen_8(const char* text, size_t limit);
// The first (last) character equal to the code point, or null; code points below 80 are found
// byte-wise (0 finds the terminator). The walk never passes the terminating NUL, even after a
// truncated sequence.
const char* VORNMBstrchr_8(const char* text, UTF32 codePoint);
const char* VORNMBstrrchr_8(const char* text, UTF32 codePoint);
// Compares character by character (-1, 0, 1); a byte that does not start a legal sequence is
// compared as its own value and sets *status to 3 (else 0). Without `exact` both sides are
// compared by their simple lower-case mappings. status must not be null.
int VORNMBBinaryCompare_8(bool exact, const char* text1, int length1, const char* text2, int length2,
                          int* status);
int VORNMBstrnicmp_8(const char* text1, const char* text2, size_t n);
// 1 when the texts are equal ignoring case, else 0.
int VORNMBqstricmp_8(const char* text1, int length1, const char* text2, int length2, int* status = nullptr);
// Byte offset of the first character of text that is one of the first 64 characters of set,
// else the length of text.
size_t VORNMBstrcspn_8(const char* text, const char* set);
// The length once ill-formed or incomplete sequences, surrogates and non-characters have been
// removed from the end.
int VORNMBCheckFinalChar_8(const char* text, int length);
// Copies the source bytes before a NUL and within the limit, cut back by VORNMBCheckFinalChar_8;
// returns the number copied; writes no terminator.
int VORNMBLimitedCopy_8(char* target, const char* source, size_t limit);
// VORNMBLimitedCopy_8, then zero bytes up to the limit; returns target.
char* VORNMBstrncpy_8(char* target, const char* source, size_t limit);
// Index of the start of the character before the byte index (one byte back when what precedes
// does not decode to a scalar value that is not a non-character).
int VORNMBPreviousIndex_8(const char* text, int index);
const char* VORNMBAnsiPrev_8(const char* start, const char* position);
const char* VORNMBstrinc_8(const char* text);

// ---- Code page ----------------------------------------------------------------------------------

// The C library's character length with a limit of 4; a NUL byte counts 1; a byte it rejects
// counts 2 when the next byte is not NUL, else 1.
int VORNMBmbclen_C(const char* text);
// The C library's character length (0 for NUL or a null text, -1 when rejected).
int VORNMBmblen_C(const char* text, size_t limit);
// The first (last) character whose first byte equals the low byte of c; for c 0 the terminator.
const char* VORNMBstrchr_C(const char* text, unsigned int c);
const char* VORNMBstrrchr_C(const char* text, unsigned int c);
// Byte length of the character at text[start], decoded with a private copy of the default
// converter, its code point stored; 0 (code point 0) at the end of the text or at a NUL; -1
// (code point 0) when it does not decode without substitution.
int VORNMBU32Get_C(UTF32* codePoint, const char* text, int start, int length);
// As VORNMBBinaryCompare_8, decoding with the converter (null: a private copy of the default).
int VORNMBBinaryCompare_C(bool exact, UConverter* converter, const char* text1, int length1,
                          const char* text2, int length2, int* status);
int VORNMBstrnicmp_C(const char* text1, const char* text2, size_t n);
int VORNMBqstricmp_C(const char* text1, int length1, const char* text2, int length2, int* status = nullptr);
// Byte offset of the first character of text (a byte that does not decode stands for itself)
// that occurs in set, else the length of text.
size_t VORNMBstrcspn_C(const char* text, const char* set);
// Copies the whole characters that fit within the limit, drops a last character the C library
// rejects, then zero bytes up to the limit; returns target.
char* VORNMBstrncpy_C(char* target, const char* source, size_t limit);
// 0 for a null text; the text's length when index is not below it; else the start of the
// character holding the byte at index (code pages of characters of one or two bytes).
int VORNMBFindStart_C(const char* text, int index);
bool VORNMBIsLeadByte_C(unsigned char byte);
const char* VORNMBAnsiPrev_C(const char* start, const char* position);
const char* VORNMBstrinc_C(const char* text);

// ---- Generic form ---------------------------------------------------------------------------

const char* VORNMBstrchr_A(const char* text, UTF32 c);
const char* VORNMBstrrchr_A(const char* text, UTF32 c);
size_t VORNMBstrcspn_A(const char* text, const char* set);
char* VORNMBstrncpy_A(char* target, const char* source, size_t limit);
int VORNMBstrnicmp_A(const char* text1, const char* text2, size_t n);
int VORNMBqstricmp_A(const char* text1, int length1, const char* text2, int length2, int* status = nullptr);
const char* VORNMBstrinc_A(const char* text);
const char* VORNMBAnsiPrev_A(const char* start, const char* position);

} // namespace AkXML_820

#endif

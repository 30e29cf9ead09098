#ifndef XMLPARSE_VORNMBCONVERTER_H
#define XMLPARSE_VORNMBCONVERTER_H

// Converters of the text-encoding layer: creation by name or code-page number, the process-wide
// default and system converters, the UTF-8 mode that selects the generic text form, the
// substitution callbacks, and the working-storage helpers of the conversions.
//
// The default converter, its sequence number, the UTF-8 mode and the system converter are
// process-wide and unguarded: they are set during load or by the host before texts are
// converted. Conversions given a null converter work on a private copy of the default one.

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstddef>

struct UCollator;

namespace AkXML_820 {

// Statuses of the conversions.
enum VORNMBStatus {
    VORNMB_OK = 0,         // converted completely
    VORNMB_TRUNCATED = 1,  // the target was too small; the output was cut at a character boundary
    VORNMB_NO_MEMORY = 2,  // a working buffer could not be had (string forms); the output is empty
    VORNMB_ILLEGAL = 3     // illegal or unmappable input (replaced by "?"), or another failure
};

// ICU warning values that the substitution callbacks leave in the ICU status.
const UErrorCode VORNMB_U_UNASSIGNED_WARNING = static_cast<UErrorCode>(-100);
const UErrorCode VORNMB_U_ILLEGAL_WARNING = static_cast<UErrorCode>(-101);

// Substitution callbacks installed on every converter the layer creates. Each substitutes a
// character without a mapping, or an ill-formed sequence (one substitution per maximal
// ill-formed subpart), by "?" (U+003F towards Unicode, the converter's substitution bytes, set
// to "?", towards the code page), and sets the ICU status to VORNMB_U_UNASSIGNED_WARNING or
// VORNMB_U_ILLEGAL_WARNING. While a conversion of this layer runs, the context counts the
// substitutions, since ICU may overwrite the warning status before the conversion returns.
void VORNMB_TO_U_CALLBACK_SUBSTITUTE(const void* context, UConverterToUnicodeArgs* args,
                                     const char* codeUnits, int32_t length,
                                     UConverterCallbackReason reason, UErrorCode* err);
void VORNMB_FROM_U_CALLBACK_SUBSTITUTE(const void* context, UConverterFromUnicodeArgs* args,
                                       const UChar* codeUnits, int32_t length, UChar32 codePoint,
                                       UConverterCallbackReason reason, UErrorCode* err);

// Opens a converter (owned by the caller; close with ucnv_close), or returns null.
//  - null name: a new converter of the default converter's name, or ICU's platform default
//    converter when there is no default converter yet;
//  - a whole decimal number from 1 to 99999: the code page of that number
//    (VORNMBCpNameFromNum_C); null when it has no name;
//  - any other name is opened unchanged; "windows-28591" (any case), when ICU does not know it,
//    opens ISO-8859-1.
// The converter gets the layer's substitution callbacks and the substitution string "?".
UConverter* VORNMBConverterNew_C(const char* name);
// The name given in UTF-8: converted to the default code page first (null when that fails).
UConverter* VORNMBConverterNew_8(const char* name);
// VORNMBConverterNew_8 in UTF-8 mode, else VORNMBConverterNew_C.
UConverter* VORNMBConverterNew_A(const char* name);

// Writes the converter name of a code-page number into buffer (bufferSize bytes including the
// terminator) and returns 1, or writes an empty text and returns 0. Tried in order: the
// layer's table (932 windows-31j, 936 GBK, 949 KS_C_5601-1987, 950 Big5, 1250..1258
// cp1250..cp1258, 28591 ISO-8859-1, 65001 UTF-8), "windows-%03ld", "cp%03ld"; the first that
// ICU knows is replaced by its IANA name when it has one. A name that does not fit the buffer
// gives 0.
int VORNMBCpNameFromNum_C(char* buffer, size_t bufferSize, long number);

// The default converter, created on first use from ICU's platform default.
UConverter* VORNMBGetDefaultConverter();
// Replaces the default converter (the old one is not closed; it stays the caller's) and
// increments the sequence number.
void VORNMBSetDefaultConverter(UConverter* converter);
// The default-converter sequence number: incremented each time the default converter is
// created or replaced, so that holders of converted texts can notice a change.
int VORNMBDefaultConverterID();

// The converter of system texts (file names), made at load from SystemEncoding().
UConverter* VORNMBGetSystemConverter();

// Stored for the host; no operation of the layer reads it.
void VORNMBSetDefaultCollator(UCollator* collator);
UCollator* VORNMBGetDefaultCollator();

// UTF-8 mode (on at load): when on, the generic text form is UTF-8; when off, it is the
// default converter's code page.
int qUTF8mode();
int SetUTF8mode(int flag);

// Working storage: the stack buffer when elementSize x count bytes fit into it, else a heap
// block of that size (null when it cannot be had).
void* VORNMBTempGet(void* stackBuffer, size_t stackSize, size_t elementSize, size_t count);
// Frees the block unless it is the stack buffer or null.
void VORNMBTempFree(void* stackBuffer, void* block);

} // namespace AkXML_820

#endif

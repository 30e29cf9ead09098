#ifndef XMLPARSE_VORNMBINTERNAL_H
#define XMLPARSE_VORNMBINTERNAL_H

// Helpers shared by the sources of the text-encoding layer; not part of the library's interface.

#include "xmlparse/VORNMBConverter.h"

#include <unicode/ucnv.h>

namespace AkXML_820 {
namespace detail {

// What the layer's substitution callbacks count while a conversion runs.
struct SubstitutionCount {
    int unassigned = 0;
    int illegal = 0;
    int Total() const { return unassigned + illegal; }
};

// For the life of the object, points the layer's callbacks installed on a converter at a fresh
// counter, and restores the previous context afterwards. Converters that carry other callbacks
// are left alone (their substitutions are then not counted).
class CallbackScope {
public:
    explicit CallbackScope(UConverter* converter);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    int Substitutions() const { return fCount.Total(); }

private:
    UConverter* fpConverter;
    SubstitutionCount fCount;
    bool fToInstalled = false;
    bool fFromInstalled = false;
    const void* fpOldToContext = nullptr;
    const void* fpOldFromContext = nullptr;
};

// The given converter, or a private copy of the default converter when it is null (closed by
// the destructor). Get() is null when no converter could be had.
class ConverterRef {
public:
    explicit ConverterRef(UConverter* given);
    ~ConverterRef();
    ConverterRef(const ConverterRef&) = delete;
    ConverterRef& operator=(const ConverterRef&) = delete;

    UConverter* Get() const { return fpConverter; }

private:
    UConverter* fpConverter;
    bool fOwned;
};

// A private copy of the given converter (of the default converter when null) whose callbacks
// stop on every illegal or unmappable sequence, so that a failed decode shows as an ICU error.
// Get() is null when no copy could be made.
class StrictConverterCopy {
public:
    explicit StrictConverterCopy(UConverter* given);
    ~StrictConverterCopy();
    StrictConverterCopy(const StrictConverterCopy&) = delete;
    StrictConverterCopy& operator=(const StrictConverterCopy&) = delete;

    UConverter* Get() const { return fpConverter; }

private:
    UConverter* fpConverter;
};

// A new UTF-8 converter carrying the layer's callbacks (owned by the caller), or null.
UConverter* NewUTF8Converter();

// The layer's status for an ICU status and a substitution count: 1 for a buffer overflow,
// 3 for any other failure, for the layer's own warnings and for any substitution, else 0.
int StatusFrom(UErrorCode err, int substitutions);

// Length of the longest prefix of the first n bytes of well-formed UTF-8 output that does not
// end inside a character.
int CompleteUTF8Prefix(const char* s, int n);

// Byte length of the next character at s in the converter's code page when it converts without
// substitution and lies within [s, limit), with its code point; 0 (and code point 0) otherwise,
// after which the converter is reset. The converter must stop on errors (StrictConverterCopy);
// successive calls carry the converter's state from one character to the next.
int DecodeOne(UConverter* strictConverter, const char* s, const char* limit, UChar32* codePoint);

} // namespace detail
} // namespace AkXML_820

#endif

/*
 * Opens ICU converters, holds the process-wide default and system converters, the default collator
 * and the UTF-8 mode flag, and supplies callbacks and helper classes for the conversions.
 * Converters opened here pass through FinishOpen, which installs callbacks that write a
 * replacement and go on. CallbackScope lends these callbacks a counter for one conversion, and
 * StatusFrom turns error code and count into a status. ConverterRef clones the shared default
 * converter when none is given, so that its state stays untouched. The default converter is
 * created on first use, which normally happens during the set-up at load time.
 */
#include "xmlparse/VORNMBConverter.h"

#include "VORNMBInternal.h"
#include "xmlparse/EnableLocale.h"
#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBString.h"

#include <unicode/ucnv_cb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace AkXML_820 {

namespace {

// Process-wide state, constant-initialised so that it is ready before the load-time set-up.
UConverter* gDefaultConverter = nullptr;
// Goes up whenever the default converter is created or set, so a caller holding something derived
// from it can compare numbers to notice a change.
int gDefaultConverterID = 0;
UCollator* gDefaultCollator = nullptr;
int gUtf8Mode = 1;
UConverter* gSystemConverter = nullptr;

struct CodePageName {
    long number;
    const char* name;
};

const CodePageName kCodePageNames[] = {
    {932, "windows-31j"}, {936, "GBK"},       {949, "KS_C_5601-1987"}, {950, "Big5"},
    {1250, "cp1250"},     {1251, "cp1251"},   {1252, "cp1252"},        {1253, "cp1253"},
    {1254, "cp1254"},     {1255, "cp1255"},   {1256, "cp1256"},        {1257, "cp1257"},
    {1258, "cp1258"},     {28591, "ISO-8859-1"}, {65001, "UTF-8"}};

// InstallLayerCallbacks leaves the context null, so substitutions outside a CallbackScope go
// uncounted. The const_cast is valid because the scope passes the address of its own non-const
// counter.
void CountSubstitution(const void* context, UConverterCallbackReason reason) {
    if (context == nullptr) return;
    auto* count = static_cast<detail::SubstitutionCount*>(const_cast<void*>(context));
    if (reason == UCNV_UNASSIGNED) ++count->unassigned;
    else ++count->illegal;
}

UErrorCode WarningFor(UConverterCallbackReason reason) {
    return reason == UCNV_UNASSIGNED ? VORNMB_U_UNASSIGNED_WARNING : VORNMB_U_ILLEGAL_WARNING;
}

// True when ICU knows the converter name.
bool KnownName(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    const uint16_t aliases = ucnv_countAliases(name, &err);
    return U_SUCCESS(err) && aliases > 0;
}

// A whole decimal number from 1 to 99999.
bool ParseCodePageNumber(const char* name, long* number) {
    if (name[0] == '\0') return false;
    long value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Tested at each digit, so value never passes 999999 and long input cannot overflow.
        // Leading zeros are accepted: "0932" gives 932.
        if (value > 99999) return false;
    }
    if (value < 1) return false;
    *number = value;
    return true;
}

// Each call gets a fresh error code because ICU does nothing when handed a failure, and one
// refusal must not block the next setting.
void InstallLayerCallbacks(UConverter* converter) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, VORNMB_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, VORNMB_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    // Converters whose characters are never one byte (UTF-16, UTF-32) refuse a one-byte
    // substitution and keep their own.
    err = U_ZERO_ERROR;
    ucnv_setSubstChars(converter, "?", 1, &err);
}

// The end of opening a converter for the layer: null when the open failed (a converter opened
// with an error is closed), else the converter carrying the layer's callbacks.
UConverter* FinishOpen(UConverter* converter, UErrorCode err) {
    if (converter == nullptr) return nullptr;
    if (U_FAILURE(err)) {
        ucnv_close(converter);
        return nullptr;
    }
    InstallLayerCallbacks(converter);
    return converter;
}

// Load-time set-up: the locale first, so that it is settled before any text is converted,
// then the system converter (which creates the default converter on the way).
struct LoadTimeSetUp {
    LoadTimeSetUp() {
        EnableLocale();
        gSystemConverter = VORNMBConverterNew_A(SystemEncoding());
    }
};
const LoadTimeSetUp gLoadTimeSetUp;

} // namespace

// ICU enters with err holding the failure that stopped the conversion; clearing it tells ICU to go
// on. If the target is full, the write sets an overflow error, which is kept because only a
// success is replaced by the warning.
void VORNMB_TO_U_CALLBACK_SUBSTITUTE(const void* context, UConverterToUnicodeArgs* args,
                                     const char* /*codeUnits*/, int32_t /*length*/,
                                     UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to substitute
    // Written through the callback interface, so that the "?" goes into the converter's
    // overflow buffer when the target is full.
    static const UChar kQuestionMark = 0x003F;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kQuestionMark, 1, 0, err);
    CountSubstitution(context, reason);
    if (U_SUCCESS(*err)) *err = WarningFor(reason);
}

void VORNMB_FROM_U_CALLBACK_SUBSTITUTE(const void* context, UConverterFromUnicodeArgs* args,
                                       const UChar* codeUnits, int32_t length, UChar32 codePoint,
                                       UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, err);
    CountSubstitution(context, reason);
    if (U_SUCCESS(*err)) *err = WarningFor(reason);
}

// Tries the table, then a windows- name, then a cp name, and takes the first that ICU knows. 37
// has no table entry, so windows-037 is tried and, if unknown, cp037. On failure, which includes a
// name too long for the buffer, it returns 0 and a usable buffer holds an empty string.
int VORNMBCpNameFromNum_C(char* buffer, size_t bufferSize, long number) {
    if (buffer == nullptr || bufferSize == 0) return 0;
    buffer[0] = '\0';
    char candidate[64];
    bool found = false;
    for (const CodePageName& entry : kCodePageNames) {
        if (entry.number == number) {
            if (KnownName(entry.name)) {
                std::snprintf(candidate, sizeof candidate, "%s", entry.name);
                found = true;
            }
            break;
        }
    }
    if (!found) {
        std::snprintf(candidate, sizeof candidate, "windows-%03ld", number);
        found = KnownName(candidate);
    }
    if (!found) {
        std::snprintf(candidate, sizeof candidate, "cp%03ld", number);
        found = KnownName(candidate);
    }
    if (!found) return 0;
    const char* chosen = candidate;
    UErrorCode err = U_ZERO_ERROR;
    const char* iana = ucnv_getStandardName(candidate, "IANA", &err);
    if (U_SUCCESS(err) && iana != nullptr) chosen = iana;
    const size_t length = std::strlen(chosen);
    if (length + 1 > bufferSize) return 0;
    std::memcpy(buffer, chosen, length + 1);
    return 1;
}

// A null name opens a further converter with the default's name, or ICU's own default when none is
// set; the caller owns the result. A number without a known name leaves converter null, and
// FinishOpen then returns null.
UConverter* VORNMBConverterNew_C(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* converter = nullptr;
    long number = 0;
    if (name == nullptr) {
        if (gDefaultConverter != nullptr) {
            const char* defaultName = ucnv_getName(gDefaultConverter, &err);
            if (U_SUCCESS(err)) converter = ucnv_open(defaultName, &err);
        } else {
            converter = ucnv_open(nullptr, &err);
        }
    } else if (ParseCodePageNumber(name, &number)) {
        char cpName[128];
        if (VORNMBCpNameFromNum_C(cpName, sizeof cpName, number)) converter = ucnv_open(cpName, &err);
    } else {
        converter = ucnv_open(name, &err);
        if ((converter == nullptr || U_FAILURE(err)) &&
            VORNMBqstricmp_C(name, -1, "windows-28591", -1, nullptr)) {
            if (converter != nullptr) ucnv_close(converter);
            err = U_ZERO_ERROR;
            converter = ucnv_open("ISO-8859-1", &err);
        }
    }
    return FinishOpen(converter, err);
}

// The name is converted to the default code page before VORNMBConverterNew_C sees it. The array
// leaves 59 bytes for it; a longer name, or one with characters that do not map, gives null
// instead of some other converter.
UConverter* VORNMBConverterNew_8(const char* name) {
    if (name == nullptr) return VORNMBConverterNew_C(nullptr);
    char cpName[60];
    int status = VORNMB_OK;
    VORNMB8toCodePage(nullptr, cpName, static_cast<int>(sizeof cpName), name, -1, &status);
    if (status != VORNMB_OK) return nullptr;
    return VORNMBConverterNew_C(cpName);
}

UConverter* VORNMBConverterNew_A(const char* name) {
    return qUTF8mode() ? VORNMBConverterNew_8(name) : VORNMBConverterNew_C(name);
}

// gDefaultConverter is still null when the first call opens it, so VORNMBConverterNew_C asks ICU
// for its default and does not come back here. The result stays shared, so callers must not close
// it.
UConverter* VORNMBGetDefaultConverter() {
    if (gDefaultConverter == nullptr) {
        UConverter* converter = VORNMBConverterNew_C(nullptr);
        if (converter != nullptr) {
            gDefaultConverter = converter;
            ++gDefaultConverterID;
        }
    }
    return gDefaultConverter;
}

// Stores the pointer itself, so the converter must stay open as long as it is the default. After
// null, the next VORNMBGetDefaultConverter creates a new one, which raises the ID once more.
void VORNMBSetDefaultConverter(UConverter* converter) {
    gDefaultConverter = converter;
    ++gDefaultConverterID;
}

int VORNMBDefaultConverterID() { return gDefaultConverterID; }

UConverter* VORNMBGetSystemConverter() {
    if (gSystemConverter == nullptr) gSystemConverter = VORNMBConverterNew_A(SystemEncoding());
    return gSystemConverter;
}

void VORNMBSetDefaultCollator(UCollator* collator) { gDefaultCollator = collator; }
UCollator* VORNMBGetDefaultCollator() { return gDefaultCollator; }

int qUTF8mode() { return gUtf8Mode ? 1 : 0; }

int SetUTF8mode(int flag) {
    gUtf8Mode = flag != 0 ? 1 : 0;
    return gUtf8Mode;
}

// The division guards the product against wrapping, and a size of 0 still asks malloc for 1 byte
// when there is no stack buffer, so null means failure.
void* VORNMBTempGet(void* stackBuffer, size_t stackSize, size_t elementSize, size_t count) {
    if (elementSize != 0 && count > std::numeric_limits<size_t>::max() / elementSize) return nullptr;
    const size_t bytes = elementSize * count;
    if (stackBuffer != nullptr && bytes <= stackSize) return stackBuffer;
    return std::malloc(bytes > 0 ? bytes : 1);
}

// stackBuffer must be the pointer given to VORNMBTempGet, since the comparison alone decides
// whether the block is freed.
void VORNMBTempFree(void* stackBuffer, void* block) {
    if (block != nullptr && block != stackBuffer) std::free(block);
}

namespace detail {

// Points the layer's callbacks at this object's counter and remembers the earlier contexts. Other
// callbacks are left alone and go uncounted. ICU holds the address of fCount until the destructor
// runs, so the converter must stay open longer than the scope lives.
CallbackScope::CallbackScope(UConverter* converter) : fpConverter(converter) {
    if (converter == nullptr) return;
    UConverterToUCallback toAction = nullptr;
    UConverterFromUCallback fromAction = nullptr;
    const void* toContext = nullptr;
    const void* fromContext = nullptr;
    ucnv_getToUCallBack(converter, &toAction, &toContext);
    ucnv_getFromUCallBack(converter, &fromAction, &fromContext);
    UErrorCode err = U_ZERO_ERROR;
    if (toAction == VORNMB_TO_U_CALLBACK_SUBSTITUTE) {
        ucnv_setToUCallBack(converter, toAction, &fCount, nullptr, nullptr, &err);
        fToInstalled = U_SUCCESS(err);
        fpOldToContext = toContext;
    }
    err = U_ZERO_ERROR;
    if (fromAction == VORNMB_FROM_U_CALLBACK_SUBSTITUTE) {
        ucnv_setFromUCallBack(converter, fromAction, &fCount, nullptr, nullptr, &err);
        fFromInstalled = U_SUCCESS(err);
        fpOldFromContext = fromContext;
    }
}

CallbackScope::~CallbackScope() {
    UErrorCode err = U_ZERO_ERROR;
    if (fToInstalled) {
        ucnv_setToUCallBack(fpConverter, VORNMB_TO_U_CALLBACK_SUBSTITUTE, fpOldToContext, nullptr,
                            nullptr, &err);
    }
    err = U_ZERO_ERROR;
    if (fFromInstalled) {
        ucnv_setFromUCallBack(fpConverter, VORNMB_FROM_U_CALLBACK_SUBSTITUTE, fpOldFromContext,
                              nullptr, nullptr, &err);
    }
}

// A converter passed in is used in place and not closed here. The pointer stays null when there is
// no default converter or cloning fails, so users must test it.
ConverterRef::ConverterRef(UConverter* given) : fpConverter(given), fOwned(false) {
    if (given != nullptr) return;
    UConverter* defaultConverter = VORNMBGetDefaultConverter();
    if (defaultConverter == nullptr) return;
    UErrorCode err = U_ZERO_ERROR;
    fpConverter = ucnv_clone(defaultConverter, &err);
    if (U_FAILURE(err) && fpConverter != nullptr) {
        ucnv_close(fpConverter);
        fpConverter = nullptr;
    }
    fOwned = fpConverter != nullptr;
}

ConverterRef::~ConverterRef() {
    if (fOwned) ucnv_close(fpConverter);
}

// The stop callbacks turn bad input into an error instead of a replacement, and working on a clone
// leaves the given converter's callbacks as they were. The reset is needed because a clone also
// copies the state of a conversion under way.
StrictConverterCopy::StrictConverterCopy(UConverter* given) : fpConverter(nullptr) {
    UConverter* source = given != nullptr ? given : VORNMBGetDefaultConverter();
    if (source == nullptr) return;
    UErrorCode err = U_ZERO_ERROR;
    fpConverter = ucnv_clone(source, &err);
    if (fpConverter != nullptr && U_SUCCESS(err)) {
        ucnv_setToUCallBack(fpConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFromUCallBack(fpConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_reset(fpConverter);
    }
    if (U_FAILURE(err) && fpConverter != nullptr) {
        ucnv_close(fpConverter);
        fpConverter = nullptr;
    }
}

StrictConverterCopy::~StrictConverterCopy() {
    if (fpConverter != nullptr) ucnv_close(fpConverter);
}

UConverter* NewUTF8Converter() {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &err);
    return FinishOpen(converter, err);
}

// Overflow is tested first, so a text that is both cut and partly replaced is VORNMB_TRUNCATED.
// The count is checked beside the warnings because later ICU steps can replace the code in err.
int StatusFrom(UErrorCode err, int substitutions) {
    if (err == U_BUFFER_OVERFLOW_ERROR) return VORNMB_TRUNCATED;
    if (U_FAILURE(err) || err == VORNMB_U_UNASSIGNED_WARNING || err == VORNMB_U_ILLEGAL_WARNING ||
        substitutions > 0) {
        return VORNMB_ILLEGAL;
    }
    return VORNMB_OK;
}

// For "a", E2, 82 with n = 3, the byte 82 is passed over, E2 at back = 2 announces 3 bytes, 3 > 2,
// and the result is 1. With the third byte AC present and n = 4, the character is whole and 4 is
// returned.
int CompleteUTF8Prefix(const char* s, int n) {
    // Find the lead byte of the last character within the last four bytes.
    for (int back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char b = static_cast<unsigned char>(s[n - back]);
        if (b < 0x80) return n;           // ASCII: the output ends on a whole character
        if (b >= 0xC0) {                  // a lead byte
            int length = 2;
            if (b >= 0xF0) length = 4;
            else if (b >= 0xE0) length = 3;
            return length > back ? n - back : n;
        }
    }
    return n;
}

// Returns the bytes used by one character, or 0 at the limit and for bytes that do not decode.
// Shift state carries over between successful calls, while a failure resets the converter so that
// a caller can resume at the next byte.
int DecodeOne(UConverter* strictConverter, const char* s, const char* limit, UChar32* codePoint) {
    *codePoint = 0;
    if (s >= limit) return 0;
    const char* p = s;
    UErrorCode err = U_ZERO_ERROR;
    const UChar32 c = ucnv_getNextUChar(strictConverter, &p, limit, &err);
    if (U_FAILURE(err) || p <= s) {
        ucnv_resetToUnicode(strictConverter);
        return 0;
    }
    *codePoint = c;
    return static_cast<int>(p - s);
}

} // namespace detail

} // namespace AkXML_820

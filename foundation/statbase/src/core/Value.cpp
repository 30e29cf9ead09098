/*
 * Holds one value of a changing kind as a tag, fType, and a payload, fU, whose live member the tag
 * selects. Strings, arrays and maps live on the heap with one owning value, so copies are deep,
 * moves hand the pointer over, and old content is freed when the kind changes. Assignment replaces
 * the kind, SetValue converts into a scalar kind already present, conversion operators demand the
 * exact kind, and the Get methods convert. Arrays and maps contain further values, so copying,
 * clearing, comparing and display recurse. The text helpers near the end serve the setters and
 * getters.
 */
#include "statbase/core/Value.h"

#include "statbase/core/AkException.h"
#include "statbase/core/AkStatusCodes.h"

#include "core/AkNumberCast.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace AkCommon_820 {

namespace {

// Relative tolerance of real equality (a hundred machine epsilons, written as the decimal constant).
constexpr double kRealTolerance = 2.22045e-14;
// One machine epsilon as the decimal constant used by IsZeroDiff.
constexpr double kEpsilon = 2.22045e-16;

// The three helpers are noreturn, so callers can go on to read the payload after the check without
// an else. The first two share one status code and differ only in message.
[[noreturn]] void ThrowTypeWrong() { throw AkException(AkStatusCodes::kValueTypeWrong, "Value type wrong!"); }
[[noreturn]] void ThrowNotArray() { throw AkException(AkStatusCodes::kValueTypeWrong, "This value is not an array!"); }
[[noreturn]] void ThrowOutOfBounds() { throw AkException(AkStatusCodes::kValueOutOfBounds, "Out of this array bounds!"); }

using AkXML_820::detail::SaturateToLongLong;

// Equality is relative to the larger magnitude: 100 and 100.000000000001 differ by about 1e-12,
// within 2.2e-12, and are equal, while 1 and 1.0000000000001 are not. NaN equals nothing, itself
// included, because every comparison with it fails.
bool RealsEqual(double a, double b) {
    if (a == 0.0 && b == 0.0)
        return true;
    // The missing marker is compared exactly and before the tolerance test, so that an ordinary
    // number close to it is not taken as missing.
    const bool aMissing = a == Value::SYSMISVALUE;
    const bool bMissing = b == Value::SYSMISVALUE;
    if (aMissing || bMissing)
        return aMissing && bMissing;
    // For finite numbers a == b is the same test as a - b being 0; it also makes an infinity
    // equal to itself, where a - b would be NaN. An infinity equals nothing else: the relative
    // test below would accept it against any non-zero number (inf <= tolerance * inf).
    if (a == b)
        return true;
    // Zero has no tolerance around it: 0 and 1e-300 are different.
    if (a == 0.0 || b == 0.0 || std::isinf(a) || std::isinf(b))
        return false;
    return std::fabs(a - b) <= kRealTolerance * std::max(std::fabs(a), std::fabs(b));
}

// Sizes are reported as int, so a count above INT_MAX is held at INT_MAX instead of wrapping to a
// negative number.
int ClampSize(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// Reads a number from the front of the text and reports success. Leading blanks are skipped and
// the rest after the number is not examined, so "12 apples" reads as 12.
template <typename T>
bool ReadClassic(const std::string& text, T& out) {
    std::istringstream in(text);
    // A new stream takes the global locale, which could change the decimal point or the digit
    // grouping.
    in.imbue(std::locale::classic());
    T v{};
    in >> v;
    // Text without a number and a number out of range both end here, with out untouched. The
    // stream may already have written 0 or a limit into v, which is why v is separate from out.
    if (in.fail())
        return false;
    out = v;
    return true;
}

} // namespace

const Value Value::NULL_VALUE;
const Value Value::BOOL_VALUE(false);
const Value Value::INTEGER_VALUE(0LL);
// The sample real holds the missing marker and not 0, unlike the bool and integer samples, which
// hold false and 0.
const Value Value::REAL_VALUE(Value::SYSMISVALUE);
const Value Value::STRING_VALUE("");

// ---------------------------------------------------------------------------------------------
// Construction, copy, destruction

Value::Value(const char* text) : fType(STRING_TYPE), fU(new std::string(text ? text : "")) {}

Value::Value(const std::string& text) : fType(STRING_TYPE), fU(new std::string(text)) {}

// Makes the payload for a deep copy. The array and map copies run the copy constructor of each
// contained value, which comes back here for nested content; other kinds are copied bit for bit.
Value::Payload Value::CopyPayload(unsigned short type, const Payload& p) {
    switch (type) {
    case STRING_TYPE:
        return Payload(new std::string(*p.fpS));
    case ARRAY_TYPE:
        return Payload(new Array(*p.fpA));
    case MAP_TYPE:
        return Payload(new Map(*p.fpM));
    default:
        return p;
    }
}

Value::Value(const Value& other) : fType(other.fType), fU(CopyPayload(other.fType, other.fU)) {}

// Takes over the heap pointer without allocating. Being noexcept, it also lets standard containers
// move values instead of copying them when they grow.
Value::Value(Value&& other) noexcept : fType(other.fType), fU(other.fU) {
    // The source must become null: with its old tag it would still own the same heap object, which
    // would then be freed twice.
    other.fType = NULL_TYPE;
    other.fU.fI = 0;
}

// Tag and payload have to change places together, since the tag decides which payload member may
// be read and freed.
void Value::Swap(Value& other) noexcept {
    std::swap(fType, other.fType);
    std::swap(fU, other.fU);
}

// The new content is built before the old one is freed, so that a value may be assigned a part
// of itself (an element, a member, its own text) and a failed copy leaves it as it was.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        // After the swap, copy owns the former content and releases it at the end of the block.
        Swap(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // The content is taken out first, so an element may be moved into its own array: the old
        // array is released only after the element's payload has left it.
        Value taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

// Replaces whatever kind was there, where SetValue(bool) would keep a scalar's kind. Clear comes
// first because writing fB would overwrite a heap pointer still needed for the delete.
Value& Value::operator=(bool v) {
    Clear();
    fType = BOOL_TYPE;
    fU.fB = v;
    return *this;
}

Value& Value::operator=(int v) { return *this = static_cast<long long>(v); }

Value& Value::operator=(long long v) {
    Clear();
    fType = INTEGER_TYPE;
    fU.fI = v;
    return *this;
}

Value& Value::AssignReal(double v) {
    Clear();
    fType = REAL_TYPE;
    fU.fD = v;
    return *this;
}

// Every assignment that replaces content with text ends here. The new string is complete before
// Clear runs, as text may point into this value's own string; if the allocation throws, nothing
// has changed.
void Value::ReplaceWithText(const char* text, std::size_t length) {
    std::string* s = new std::string(text, length);
    Clear();
    fType = STRING_TYPE;
    fU.fpS = s;
}

Value& Value::operator=(const char* text) {
    if (text == nullptr)
        text = "";
    // A C string ends at its first zero byte, whereas the std::string overload passes its size and
    // so keeps embedded zero bytes.
    ReplaceWithText(text, std::strlen(text));
    return *this;
}

Value& Value::operator=(const std::string& text) {
    ReplaceWithText(text.data(), text.size());
    return *this;
}

// Frees the content and returns the kind it had. Deleting an array or map destroys the values
// inside it, so nested content goes too.
unsigned short Value::Clear() noexcept {
    const unsigned short former = fType;
    switch (fType) {
    case STRING_TYPE:
        delete fU.fpS;
        break;
    case ARRAY_TYPE:
        delete fU.fpA;
        break;
    case MAP_TYPE:
        delete fU.fpM;
        break;
    default:
        break;
    }
    // Tag and payload are reset together, so a second call finds null and deletes nothing.
    fType = NULL_TYPE;
    fU.fI = 0;
    return former;
}

// Empties the leaves but keeps the structure: an array {1,{2,3}} remains an array of two, with a
// null and an array of two nulls. Map keys stay as well. A scalar or string itself becomes null
// and loses its kind.
void Value::ClearValue() noexcept {
    switch (fType) {
    case ARRAY_TYPE:
        for (Value& e : *fU.fpA)
            e.ClearValue();
        break;
    case MAP_TYPE:
        for (auto& member : *fU.fpM)
            member.second.ClearValue();
        break;
    default:
        Clear();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Setters that keep the kind

void Value::SetValue(bool v) {
    // A null value adopts bool, a scalar or string keeps its kind and receives the converted
    // value, and an array or map is dropped and replaced by a plain bool. The numeric overloads
    // follow the same scheme.
    switch (fType) {
    case NULL_TYPE:
    case BOOL_TYPE:
        fType = BOOL_TYPE;
        fU.fB = v;
        break;
    case INTEGER_TYPE:
        fU.fI = v ? 1 : 0;
        break;
    case REAL_TYPE:
        fU.fD = v ? 1.0 : 0.0;
        break;
    case STRING_TYPE:
        *fU.fpS = T2Str<bool>(v);
        break;
    default:
        *this = v;
        break;
    }
}

void Value::SetValue(int v) { SetValue(static_cast<long long>(v)); }

// SetValue(5) gives true in a bool, 5.0 in a real and "5" in a string. A real holds integers
// exactly only up to 2^53 in magnitude; larger ones may be rounded.
void Value::SetValue(long long v) {
    switch (fType) {
    case NULL_TYPE:
    case INTEGER_TYPE:
        fType = INTEGER_TYPE;
        fU.fI = v;
        break;
    case BOOL_TYPE:
        fU.fB = v != 0;
        break;
    case REAL_TYPE:
        fU.fD = static_cast<double>(v);
        break;
    case STRING_TYPE:
        *fU.fpS = T2Str<long long>(v);
        break;
    default:
        *this = v;
        break;
    }
}

void Value::SetValue(double v) {
    switch (fType) {
    case NULL_TYPE:
    case REAL_TYPE:
        fType = REAL_TYPE;
        fU.fD = v;
        break;
    case BOOL_TYPE:
        // Anything but zero is true here, NaN included, because NaN != 0.0 holds.
        fU.fB = v != 0.0;
        break;
    case INTEGER_TYPE:
        fU.fI = SaturateToLongLong(v);
        break;
    // T2Str keeps six significant digits, so 3.14159265 is stored in a string value as "3.14159".
    case STRING_TYPE:
        *fU.fpS = T2Str<double>(v);
        break;
    default:
        *this = v;
        break;
    }
}

// A null pointer counts as empty text. A string value keeps its string object and gets new
// characters; any other kind, numbers included, turns into a string.
void Value::SetValue(const char* text) {
    if (text == nullptr)
        text = "";
    if (fType == STRING_TYPE)
        fU.fpS->assign(text);
    else
        ReplaceWithText(text, std::strlen(text));
}

void Value::SetValue(const std::string& text) {
    if (fType == STRING_TYPE)
        fU.fpS->assign(text);
    else
        ReplaceWithText(text.data(), text.size());
}

// ---------------------------------------------------------------------------------------------
// Kind queries and typed access

int Value::Size() const {
    // Strings count bytes, arrays elements and maps members. Null and scalar kinds give -1, which
    // keeps them apart from an empty container with 0.
    switch (fType) {
    case STRING_TYPE:
        return ClampSize(fU.fpS->size());
    case ARRAY_TYPE:
        return ClampSize(fU.fpA->size());
    case MAP_TYPE:
        return ClampSize(fU.fpM->size());
    default:
        return -1;
    }
}

// This operator and the three after it never convert: an integer 1 read as bool, or an integer
// read as double, throws. Use the Get methods where another kind is acceptable.
Value::operator bool() const {
    if (fType != BOOL_TYPE)
        ThrowTypeWrong();
    return fU.fB;
}

Value::operator long long() const {
    if (fType != INTEGER_TYPE)
        ThrowTypeWrong();
    return fU.fI;
}

Value::operator double() const {
    if (fType != REAL_TYPE)
        ThrowTypeWrong();
    return fU.fD;
}

Value::operator std::string() const {
    if (fType != STRING_TYPE)
        ThrowTypeWrong();
    return *fU.fpS;
}

// The reference operators let a null value be filled in place: it first becomes a zero value of
// the requested kind. The reference points into this value's storage and must not be used after
// the kind changes.
Value::operator bool&() {
    if (fType == NULL_TYPE) {
        fType = BOOL_TYPE;
        fU.fB = false;
    } else if (fType != BOOL_TYPE) {
        ThrowTypeWrong();
    }
    return fU.fB;
}

Value::operator long long&() {
    if (fType == NULL_TYPE) {
        fType = INTEGER_TYPE;
        fU.fI = 0;
    } else if (fType != INTEGER_TYPE) {
        ThrowTypeWrong();
    }
    return fU.fI;
}

Value::operator double&() {
    if (fType == NULL_TYPE) {
        fType = REAL_TYPE;
        // A null value opened for writing starts at 0.0, whereas reading null through
        // RealOfOtherKind gives the missing marker.
        fU.fD = 0.0;
    } else if (fType != REAL_TYPE) {
        ThrowTypeWrong();
    }
    return fU.fD;
}

Value::operator std::string&() {
    if (fType == NULL_TYPE) {
        // Allocation precedes the tag change, so a throwing new leaves a valid null value and not
        // a string tag without a string.
        fU.fpS = new std::string();
        fType = STRING_TYPE;
    } else if (fType != STRING_TYPE) {
        ThrowTypeWrong();
    }
    return *fU.fpS;
}

// ---------------------------------------------------------------------------------------------
// Conversions that never raise

bool Value::GetBool() const {
    switch (fType) {
    case BOOL_TYPE:
        return fU.fB;
    case INTEGER_TYPE:
        return fU.fI != 0;
    case REAL_TYPE:
        return fU.fD != 0.0;  // missing and NaN read as true
    case STRING_TYPE: {
        bool b = false;
        // Str2T leaves b alone when the text is neither 0 nor 1, so such text reads as false.
        Str2T<bool>(*fU.fpS, b);
        return b;
    }
    case ARRAY_TYPE:
        return !fU.fpA->empty();
    case MAP_TYPE:
        return !fU.fpM->empty();
    default:
        return false;
    }
}

// Null and unreadable text give 0, and arrays and maps give their element count. "12 apples" gives
// 12.
long long Value::GetInteger() const {
    switch (fType) {
    case BOOL_TYPE:
        return fU.fB ? 1 : 0;
    case INTEGER_TYPE:
        return fU.fI;
    case REAL_TYPE:
        return SaturateToLongLong(fU.fD);
    case STRING_TYPE: {
        long long v = 0;
        Str2T<long long>(*fU.fpS, v);
        return v;
    }
    case ARRAY_TYPE:
        return static_cast<long long>(fU.fpA->size());
    case MAP_TYPE:
        return static_cast<long long>(fU.fpM->size());
    default:
        return 0;
    }
}

// Gives the real reading of any kind. Null and unreadable text become the missing marker, not 0,
// so they stay distinguishable from a true zero; containers give their element count.
double Value::RealOfOtherKind() const {
    switch (fType) {
    case BOOL_TYPE:
        return fU.fB ? 1.0 : 0.0;
    case INTEGER_TYPE:
        return static_cast<double>(fU.fI);
    case REAL_TYPE:
        return fU.fD;
    case STRING_TYPE: {
        double v = SYSMISVALUE;
        Str2T<double>(*fU.fpS, v);
        return v;
    }
    case ARRAY_TYPE:
        return static_cast<double>(fU.fpA->size());
    case MAP_TYPE:
        return static_cast<double>(fU.fpM->size());
    default:
        return SYSMISVALUE;
    }
}

std::string Value::GetString() const {
    switch (fType) {
    case BOOL_TYPE:
        return T2Str<bool>(fU.fB);
    case INTEGER_TYPE:
        return T2Str<long long>(fU.fI);
    case REAL_TYPE:
        return T2Str<double>(fU.fD);
    case STRING_TYPE:
        return *fU.fpS;
    case ARRAY_TYPE:
    case MAP_TYPE: {
        // The display form, with numbers in the classic form whatever the global locale is.
        std::ostringstream os;
        os.imbue(std::locale::classic());
        Display(os);
        return os.str();
    }
    default:
        return std::string();
    }
}

// Gives access to the text without a copy. Other kinds are not converted but share one static
// empty string, so the reference is valid in every case; for a string value it lasts only until
// that value changes.
const std::string& Value::GetStringRef() const {
    static const std::string empty;
    return fType == STRING_TYPE ? *fU.fpS : empty;
}

// ---------------------------------------------------------------------------------------------
// Arrays and maps

const Value& Value::operator[](int i) const {
    if (fType != ARRAY_TYPE)
        ThrowNotArray();
    // An index past the end raises AkException here. A negative index skips this test, turns into
    // a huge unsigned number in the cast, and makes at() throw std::out_of_range instead.
    if (i >= 0 && static_cast<std::size_t>(i) >= fU.fpA->size())
        ThrowOutOfBounds();
    return fU.fpA->at(static_cast<std::size_t>(i));  // a negative index fails this range check
}

// Writing may create and extend: on a null value, index 4 makes an array of five elements, all
// null until assigned. Kinds other than null and array are refused, not replaced.
Value& Value::operator[](int i) {
    if (fType == NULL_TYPE) {
        fU.fpA = new Array();
        fType = ARRAY_TYPE;
    } else if (fType != ARRAY_TYPE) {
        ThrowNotArray();
    }
    Array& a = *fU.fpA;
    // Growing may move the elements, so references obtained from earlier calls must not be kept
    // across it.
    if (i >= 0 && static_cast<std::size_t>(i) >= a.size())
        a.resize(static_cast<std::size_t>(i) + 1);
    return a.at(static_cast<std::size_t>(i));  // a negative index fails this range check
}

// Both checks come before any change, so a refused call leaves the value as it was. Shrinking
// drops elements from the end, and Resize(0) on null gives an empty array.
void Value::Resize(int n) {
    if (fType != NULL_TYPE && fType != ARRAY_TYPE)
        ThrowNotArray();
    if (n < 0)
        throw std::length_error("Value::Resize: negative element count");
    if (fType == NULL_TYPE) {
        fU.fpA = new Array(static_cast<std::size_t>(n));
        fType = ARRAY_TYPE;
    } else {
        fU.fpA->resize(static_cast<std::size_t>(n));
    }
}

// Unlike the integer index, this one does not refuse other kinds: scalar, string or array content
// is discarded and the value becomes a map with one null member. On a map, an absent name is
// inserted.
Value& Value::operator[](const std::string& name) {
    if (fType == MAP_TYPE)
        return (*fU.fpM)[name];
    // The key is copied into the new map before the old content is freed: name may be a text
    // held by this very value.
    std::unique_ptr<Map> map(new Map());
    Value& member = (*map)[name];
    Clear();
    // Clear cannot throw, so ownership passes from the unique_ptr without a gap. The map object
    // itself does not move, which keeps the member reference valid.
    fU.fpM = map.release();
    fType = MAP_TYPE;
    return member;
}

// The kind test must stand first, because fpM may be read only while the value is a map. Unlike
// operator[], the lookup inserts nothing.
bool Value::Contains(const std::string& name) const {
    return fType == MAP_TYPE && fU.fpM->count(name) != 0;
}

// Finds a member by its expected place in map order and confirms it by name. With keys a and b,
// (1, "b") gives the member while (0, "b") gives a null pointer. It steps from the beginning, so
// the cost grows with i.
Value* Value::MemberAt(int i, const std::string& name) {
    if (fType != MAP_TYPE || i < 0 || static_cast<std::size_t>(i) >= fU.fpM->size()) return nullptr;
    Map::iterator member = fU.fpM->begin();
    for (int step = 0; step < i; ++step) ++member;
    return member->first == name ? &member->second : nullptr;
}

std::vector<std::string> Value::Names() const {
    std::vector<std::string> names;
    if (fType == MAP_TYPE) {
        names.reserve(fU.fpM->size());
        for (const auto& member : *fU.fpM)
            names.push_back(member.first);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Comparisons and display

bool Value::operator==(const Value& other) const {
    // Kinds are not converted for equality: integer 1 and real 1.0 differ.
    if (fType != other.fType)
        return false;
    switch (fType) {
    case NULL_TYPE:
        return true;
    case BOOL_TYPE:
        return fU.fB == other.fU.fB;
    case INTEGER_TYPE:
        return fU.fI == other.fU.fI;
    case REAL_TYPE:
        return RealsEqual(fU.fD, other.fU.fD);
    case STRING_TYPE:
        return *fU.fpS == *other.fU.fpS;
    case ARRAY_TYPE:
        // Elements are compared with this same operator, so the real tolerance applies at every
        // depth.
        return *fU.fpA == *other.fU.fpA;  // same length, then element by element
    case MAP_TYPE:
        return *fU.fpM == *other.fU.fpM;  // same size, then keys and members in key order
    default:
        return false;
    }
}

// Values of different kinds are ordered by their text, so integer 10 comes before the string "9"
// because '1' sorts before '9'. Equal kinds use their own order.
bool Value::operator<(const Value& other) const {
    if (fType != other.fType)
        return GetString() < other.GetString();
    switch (fType) {
    case BOOL_TYPE:
        return !fU.fB && other.fU.fB;
    case INTEGER_TYPE:
        return fU.fI < other.fU.fI;
    case REAL_TYPE:
        // A missing real is unordered: it is not less than any real, and no real is less than it.
        if (fU.fD == SYSMISVALUE || other.fU.fD == SYSMISVALUE)
            return false;
        return fU.fD < other.fU.fD;
    case STRING_TYPE:
        return *fU.fpS < *other.fU.fpS;
    case ARRAY_TYPE:
        // The first differing element decides, and a prefix comes first: {1} is less than {1,0}.
        return std::lexicographical_compare(fU.fpA->begin(), fU.fpA->end(), other.fU.fpA->begin(),
                                            other.fU.fpA->end());
    case MAP_TYPE:
        return std::lexicographical_compare(
            fU.fpM->begin(), fU.fpM->end(), other.fU.fpM->begin(), other.fU.fpM->end(),
            [](const Map::value_type& x, const Map::value_type& y) {
                if (x.first != y.first)
                    return x.first < y.first;
                return x.second < y.second;
            });
    default:
        return false;  // null is never less than null
    }
}

// Writes arrays as {1,2} and maps as [a:1,b:2]. Null writes nothing, so {1,,2} has a null in the
// middle, and text appears without quotes or escapes.
std::ostream& Value::Display(std::ostream& os) const {
    switch (fType) {
    case BOOL_TYPE:
        os << fU.fB;
        break;
    case INTEGER_TYPE:
        os << fU.fI;
        break;
    case REAL_TYPE:
        // The caller's stream settings for precision and locale apply here, whereas GetString on a
        // real goes through T2Str.
        os << fU.fD;
        break;
    case STRING_TYPE:
        os << *fU.fpS;
        break;
    case ARRAY_TYPE: {
        os << '{';
        bool first = true;
        for (const Value& e : *fU.fpA) {
            if (!first)
                os << ',';
            first = false;
            e.Display(os);
        }
        os << '}';
        break;
    }
    case MAP_TYPE: {
        os << '[';
        bool first = true;
        for (const auto& member : *fU.fpM) {
            if (!first)
                os << ',';
            first = false;
            os << member.first << ':';
            member.second.Display(os);
        }
        os << ']';
        break;
    }
    default:
        break;
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const Value& v) { return v.Display(os); }

// Tests closeness with a tolerance given in machine epsilons: with factor 10, 1 and 1 + 1e-15
// count as equal since 1e-15 is below 2.2e-15. Unlike RealsEqual, it gives the missing marker no
// special treatment.
bool Value::IsZeroDiff(double a, double b, double factor) {
    // a == b is the test "a - b is 0" for finite numbers and also holds for equal infinities;
    // an infinity is never within a relative distance of anything else.
    if (a == b)
        return true;
    if (a == 0.0 || b == 0.0 || std::isinf(a) || std::isinf(b))
        return false;
    return std::fabs(a - b) <= factor * kEpsilon * std::max(std::fabs(a), std::fabs(b));
}

// ---------------------------------------------------------------------------------------------
// Text conversion helpers

template <>
std::string T2Str<double>(double value) {
    // Exactly what a default output stream writes in the classic locale ("%g"), but without any
    // dependence on the global or C locale.
    char buf[32];
    // Six significant digits turn 1234567 into "1.23457e+06". The longest results are far shorter
    // than the buffer, so r.ec needs no test.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so r.ptr has to mark the end.
    return std::string(buf, r.ptr);
}

template <>
std::string T2Str<bool>(bool value) {
    return value ? "1" : "0";
}

template <>
std::string T2Str<long long>(long long value) {
    // The longest result, -9223372036854775808, has 20 characters and fits.
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

template <>
void Str2T<double>(const std::string& text, double& target) {
    // The result of ReadClassic is dropped on purpose of the contract: on failure target keeps its
    // value, so callers preset the default they want.
    ReadClassic(text, target);
}

template <>
void Str2T<long long>(const std::string& text, long long& target) {
    ReadClassic(text, target);
}

template <>
void Str2T<bool>(const std::string& text, bool& target) {
    // Only the numbers 0 and 1 are accepted, the forms T2Str<bool> writes; "2" and "true" leave
    // target unchanged.
    long long v = 0;
    if (!ReadClassic(text, v))
        return;
    if (v == 0)
        target = false;
    else if (v == 1)
        target = true;
}

double Getsysmis() { return Value::SYSMISVALUE; }

double GetLocalInfinity() { return std::numeric_limits<double>::infinity(); }

bool IsLittleEndian() {
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#else
    const unsigned int one = 1;
    unsigned char first;
    // Looks at the lowest-addressed byte of the integer 1, which is 1 on a little-endian machine
    // and 0 on a big-endian one.
    std::memcpy(&first, &one, 1);
    return first == 1;
#endif
}

} // namespace AkCommon_820

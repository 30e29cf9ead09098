/*
 * Implements a text value whose ordering ignores trailing blanks, together with its copying and
 * its conversion to numbers. The relational operators all go through Compare, which answers only
 * for another string value; Equal is a separate test whose flags control the treatment of blanks.
 * Both read the other side through TextOf, which avoids a copy when the value is a StringValue.
 * The number conversions hand the text to ScoreNumberText.
 */
#include "pmmlcore/StringValue.h"

#include "pmmlcore/RememberedCast.h"

#include "ScoreNumberText.h"

#include <cfloat>
#include <climits>
#include <string_view>

namespace AkVelmoraScore_820 {

namespace {

// Saturates at INT_MAX, because a plain cast of a larger size would not keep its value.
int LengthOf(const std::string& s) {
    return s.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(s.size());
}

// The text without its trailing blanks (byte 32 only).
std::string_view WithoutTrailingBlanks(std::string_view s) {
    // Only blanks at the end go: "a b  " becomes "a b", and a text of blanks alone becomes empty.
    // The view borrows the caller's bytes.
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

} // namespace

StringValue::StringValue() : fText(static_cast<size_t>(MAX_STRING), '\0'), fLength(0) {}

// A null pointer becomes the empty text, since std::string must not be built from null. fText has
// to be declared before fLength, whose initializer reads it.
StringValue::StringValue(const char* s) : fText(s != nullptr ? s : ""), fLength(LengthOf(fText)) {}

StringValue::StringValue(const std::string& s) : fText(s), fLength(LengthOf(fText)) {}

StringValue::StringValue(const StringValue& other)
    : ScoreValue(other), fText(other.fText), fLength(LengthOf(fText)) {}

StringValue& StringValue::operator=(const StringValue& other) {
    if (this != &other) {
        fText = other.fText;
        fLength = other.fLength;
    }
    return *this;
}

void StringValue::SetValue(const ScoreValue* other) {
    if (other == this) return;
    if (other != nullptr && other->GetType() == STRING) {
        std::string scratch;
        fText = std::string(TextOf(*other, scratch));
    } else {
        fText.clear();
    }
}

ScoreValue* StringValue::GetValue() const { return new StringValue(fText); }

ScoreValue* StringValue::Clone() const { return new StringValue(*this); }

// Returns false and leaves order untouched when other is not a string. Otherwise order is -1, 0 or
// 1: "ab  " against "ab" gives 0, "ab" against "abc" gives -1.
bool StringValue::Compare(const ScoreValue& other, int& order) const {
    if (other.GetType() != STRING) return false;
    std::string scratch;
    // A blank text becomes empty, and the empty text is a prefix of (below) every other.
    const int c = WithoutTrailingBlanks(fText).compare(WithoutTrailingBlanks(TextOf(other, scratch)));
    order = (c < 0) ? -1 : (c > 0 ? 1 : 0);
    return true;
}

bool StringValue::operator==(const ScoreValue& other) const {
    int order = 0;
    return Compare(other, order) && order == 0;
}

bool StringValue::operator>(const ScoreValue& other) const {
    int order = 0;
    return Compare(other, order) && order > 0;
}

bool StringValue::operator<(const ScoreValue& other) const {
    int order = 0;
    return Compare(other, order) && order < 0;
}

// With a non-string both this and operator> are false, so one cannot be replaced by the negation
// of the other.
bool StringValue::operator<=(const ScoreValue& other) const {
    int order = 0;
    return Compare(other, order) && order <= 0;
}

bool StringValue::operator>=(const ScoreValue& other) const {
    int order = 0;
    return Compare(other, order) && order >= 0;
}

bool StringValue::Equal(const ScoreValue* other, bool noSpaceTrim, bool emptyStringOK) const {
    if (other == nullptr || other->GetType() != STRING) return false;
    std::string scratch;
    const std::string_view mine(fText);
    const std::string_view theirs = TextOf(*other, scratch);
    // Identical texts are equal whatever the flags say. After that noSpaceTrim settles it: "ab"
    // and "ab  " differ with it and match without it.
    if (mine == theirs) return true;
    if (noSpaceTrim) return false;
    const std::string_view mineTrimmed = WithoutTrailingBlanks(mine);
    const std::string_view theirsTrimmed = WithoutTrailingBlanks(theirs);
    if (mineTrimmed.empty() && theirsTrimmed.empty()) {
        // Both blank; with emptyStringOK an empty text is a value of its own.
        return !(emptyStringOK && (mine.empty() != theirs.empty()));
    }
    return mineTrimmed == theirsTrimmed;
}

int StringValue::GetInt() const { return ScoreNumberText::ReadInt(fText); }

double StringValue::GetDouble() const {
    double x = 0.0;
    // The sign of x picks the limit on overflow, so ReadLeading must set x in that case too.
    // Infinity, not-a-number and unreadable text all end as 0.
    switch (ScoreNumberText::ReadLeading(fText, x)) {
    case ScoreNumberText::Read::kNumber:
    case ScoreNumberText::Read::kUnderflow:
        return x;
    case ScoreNumberText::Read::kOverflow:
        // A stream that overflows stores the largest double of the sign.
        return x > 0 ? DBL_MAX : -DBL_MAX;
    case ScoreNumberText::Read::kNone:
    case ScoreNumberText::Read::kInfinity:
    case ScoreNumberText::Read::kNotANumber:
        break;
    }
    return 0.0;
}

// The view points either into value or into scratch, so both must outlive it and stay unchanged
// while it is used.
std::string_view StringValue::TextOf(const ScoreValue& value, std::string& scratch) {
    if (const auto* s = CastTo<const StringValue>(&value)) return s->fText;
    scratch = value.GetString();
    return scratch;
}

} // namespace AkVelmoraScore_820

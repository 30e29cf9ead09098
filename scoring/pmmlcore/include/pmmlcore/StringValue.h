#ifndef PMMLCORE_STRINGVALUE_H
#define PMMLCORE_STRINGVALUE_H

#include "pmmlcore/ScoreValue.h"

#include <string>
#include <string_view>

namespace AkVelmoraScore_820 {

/// A text (kind 1) with the width its field declares. A string is never system-missing. Texts
/// compare byte by byte as unsigned characters without their trailing blanks (byte 32 only);
/// a blank text is below every other.
class StringValue : public ScoreValue {
public:
    /// The length of the text of a default-constructed value.
    static const int MAX_STRING = 255;

    /// MAX_STRING NUL bytes, declared length 0.
    StringValue();
    StringValue(const char* s);
    StringValue(const std::string& s);
    /// The source's text; the declared length is that text's length.
    StringValue(const StringValue& other);
    /// The source's text and declared length.
    StringValue& operator=(const StringValue& other);
    ~StringValue() override = default;

    /// Replaces the text; the declared length stays.
    void SetString(const std::string& s) { fText = s; }
    void SetLength(int n) { fLength = n; }
    int GetLength() const { return fLength; }

    /// The text of a string value (kind 1); any other kind, or null, empties the text. The
    /// declared length stays.
    void SetValue(const ScoreValue* other) override;
    ScoreValue* GetValue() const override;
    ScoreValue* Clone() const override;
    bool operator==(const ScoreValue& other) const override;
    /// False for null or a non-string; true for identical texts; otherwise false with
    /// noSpaceTrim, else the trailing-blank rule, where an empty text and a text of blanks
    /// are unequal when emptyStringOK is set.
    bool Equal(const ScoreValue* other, bool noSpaceTrim, bool emptyStringOK) const override;
    /// Orderings of two strings without trailing blanks; false against another kind.
    bool operator>(const ScoreValue& other) const override;
    bool operator<(const ScoreValue& other) const override;
    bool operator<=(const ScoreValue& other) const override;
    bool operator>=(const ScoreValue& other) const override;
    bool IsSystemMissingValue() const override { return false; }
    /// The leading decimal integer of the text (after white space and a sign), saturated to
    /// the int range; 0 when there is none.
    int GetInt() const override;
    /// The leading number of the text read with '.' as decimal point; 0 when there is none.
    double GetDouble() const override;
    std::string GetString() const override { return fText; }
    /// The text itself, without a copy.
    const std::string& Text() const { return fText; }
    ValueType GetType() const override { return STRING; }

    /// The text of a string value (GetString) without a copy: the member of one of ours, else
    /// a copy kept in scratch.
    static std::string_view TextOf(const ScoreValue& value, std::string& scratch);

private:
    // -1, 0 or 1 as this text without trailing blanks orders against other's; false (and
    // order untouched) when other is not a string.
    bool Compare(const ScoreValue& other, int& order) const;

    std::string fText;
    int fLength = 0;
};

} // namespace AkVelmoraScore_820

#endif

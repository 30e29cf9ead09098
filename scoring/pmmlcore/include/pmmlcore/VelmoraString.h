#ifndef PMMLCORE_VELMORASTRING_H
#define PMMLCORE_VELMORASTRING_H

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <string>

namespace AkVelmoraScore_820 {

/// A small owning UTF-16 string for code that works with the XML parser's texts. The buffer is
/// NUL-terminated and null for a string that holds none (the empty string). Conversions from
/// NUL-terminated byte texts use the local code page through the parser's plain transcoding,
/// so the parser platform must be initialised for them; the UTF-8 conversions need it for the
/// parser's memory manager.
class VelmoraString {
public:
    VelmoraString() = default;
    /// A copy of the UTF-16 text; null gives the empty string.
    VelmoraString(const XMLCh* text);
    /// The text converted from the local code page; null gives the empty string.
    VelmoraString(const char* text);
    VelmoraString(const VelmoraString& other);
    VelmoraString(VelmoraString&& other) noexcept;
    ~VelmoraString();

    VelmoraString& operator=(const VelmoraString& other);
    VelmoraString& operator=(VelmoraString&& other) noexcept;
    VelmoraString& operator=(const XMLCh* text);
    VelmoraString& operator=(const char* text);

    /// Appends; a null or empty argument changes nothing.
    void append(const VelmoraString& other);
    void append(const XMLCh* text);
    void append(XMLCh unit);
    /// Appends the text converted from the local code page.
    void append(const char* text);

    /// Replaces the content; a null argument empties the string.
    void assign(const VelmoraString& other);
    void assign(const XMLCh* text);
    void assign(XMLCh unit);
    void assign(const char* text);

    /// The buffer; null for a string that holds none.
    const XMLCh* xc_str() const { return fpBuffer; }
    bool empty() const { return fpBuffer == nullptr || fpBuffer[0] == 0; }
    /// The number of UTF-16 code units.
    XMLSize_t length() const;

    /// A null or empty string equals a null or empty argument; otherwise code-unit equality.
    bool equals(const XMLCh* text) const;
    /// False when either string holds no buffer; otherwise code-unit equality.
    bool equals(const VelmoraString& other) const;
    bool operator==(const VelmoraString& other) const { return equals(other); }

    void clear();
    /// Whether `text` occurs in the string; false for a null argument or an empty string.
    bool ContainsString(const XMLCh* text) const;
    /// Replaces every occurrence of `from` (left to right, without overlap) by `to` (null reads
    /// as empty); answers the number of replacements, 0 for a null or empty `from`.
    int replaceSubstring(const XMLCh* from, const XMLCh* to);
    /// Removes the last `n` code units, all of them when `n` is at least the length.
    void truncateString(unsigned n);

    /// The string as UTF-8, converted in chunks of 1000 bytes.
    std::string toUTF8() const;
    /// Replaces the content with the decoded UTF-8 text (chunks of 1000 code units); input that
    /// cannot be decoded ends the conversion, keeping what was decoded before.
    void assignUTF8(const std::string& utf8);
    /// The decimal value of a string of digits, accumulated in unsigned 32-bit arithmetic
    /// (wrapping on overflow); 0 for an empty string or when any unit is not a digit.
    uint32_t convertToInteger() const;

private:
    void Replace(const XMLCh* text, XMLSize_t count);
    void Append(const XMLCh* text, XMLSize_t count);

    XMLCh* fpBuffer = nullptr;
};

} // namespace AkVelmoraScore_820

#endif

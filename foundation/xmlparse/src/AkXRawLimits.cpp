/*
 * Follows the raw bytes of a document with a small state machine and cuts the input off at the
 * first name, attribute value, comment or processing instruction that exceeds its limit. Feed
 * calls Start on the first block to decide whether the encoding can be followed, then passes each
 * byte to Step, which hands what follows "<!" to Bang. Count and Stop record a refusal, whose text
 * waits in a thread-local until TakeRawLimitMessage fetches it on the same thread. Markup or an
 * encoding the machine cannot follow sets kOff, which leaves the rest of the document to the
 * parser.
 */
#include "AkXRawLimits.h"

#include "xmlparse/AkXSafeParser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace AkXML_820 {

XERCES_CPP_NAMESPACE_USE

namespace {

// The refusal is kept per thread, so parses running on different threads do not see each other's
// message. The flag, not an empty text, tells whether there is one.
thread_local bool tHasMessage = false;
thread_local std::u16string tMessage;

// The watch's refusals, formatted with the limit.
const char* const kElementNameTooLong = "The name of an element has more than %llu characters; at most %llu are allowed";
const char* const kAttributeNameTooLong =
    "The name of an attribute has more than %llu characters; at most %llu are allowed";
// Has one placeholder where the name messages have two; Stop passes the limit twice to suit both.
const char* const kCommentTooLong = "A comment or processing instruction of the document is longer than %llu characters";

// The four white space characters of XML; the locale-dependent isspace would accept others.
bool IsSpace(XMLByte b) { return b == 0x20 || b == 0x09 || b == 0x0A || b == 0x0D; }
bool IsQuote(XMLByte b) { return b == '"' || b == '\''; }
// The second and later bytes of a UTF-8 sequence; a character counts once, at its first byte.
bool IsContinuation(XMLByte b) { return (b & 0xC0) == 0x80; }

// Encodings in which every markup character is the ASCII byte and no byte of a multibyte
// character is one of them.
bool IsWatchedEncoding(std::string name) {
    // Encoding names are case-insensitive, so "ISO-8859-1" becomes "iso-8859-1" and matches the
    // prefix test below.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name == "latin1" ||
           name.rfind("iso-8859-", 0) == 0 || name.rfind("windows-125", 0) == 0;
}

// The encoding named by an XML declaration at the start of text ("" when it names none);
// false when the declaration does not end within text.
bool DeclaredEncoding(const std::string& text, std::string& encoding) {
    encoding.clear();
    if (text.compare(0, 5, "<?xml") != 0) return true;
    const size_t end = text.find("?>");
    if (end == std::string::npos) return false;
    const std::string declaration = text.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string::npos) return true;
    // The first quote after the word opens the value and the next quote of the same kind closes
    // it: encoding='UTF-8' gives UTF-8. A missing quote answers false, and Start then leaves the
    // watch off.
    at = declaration.find_first_of("\"'", at);
    if (at == std::string::npos) return false;
    const size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string::npos) return false;
    encoding = declaration.substr(at + 1, close - at - 1);
    return true;
}

} // namespace

// Hands the message out once: a second call answers false until another refusal, and message is
// left untouched then.
bool TakeRawLimitMessage(std::u16string& message) {
    if (!tHasMessage) return false;
    message = tMessage;
    ClearRawLimitMessage();
    return true;
}

// Also called when a new input stream is made, so a refusal from an earlier parse is not taken for
// one of the next.
void ClearRawLimitMessage() {
    tHasMessage = false;
    tMessage.clear();
}

// An encoding set by the caller can only switch the watch off here; if it is one that can be
// followed, Start still examines the first bytes.
AkXRawLimits::AkXRawLimits(const XMLCh* encoding) {
    if (encoding == nullptr || encoding[0] == 0) return;
    std::string name;
    for (const XMLCh* c = encoding; *c != 0; ++c) name += *c < 0x80 ? static_cast<char>(*c) : '?';
    if (!IsWatchedEncoding(name)) fState = State::kOff;
}

// Answers how many leading bytes may go to the parser. If the byte at index 40 breaks a limit the
// result is 40, so that byte and those after it are held back; after a refusal the result is 0.
// States carry over between calls, so a name split across two blocks is counted as one.
XMLSize_t AkXRawLimits::Feed(const XMLByte* bytes, XMLSize_t count) {
    if (fStopped) return 0;
    if (fState == State::kStart) Start(bytes, count);
    for (XMLSize_t i = 0; i < count && fState != State::kOff; ++i) {
        Step(bytes[i]);
        if (fStopped) return i;
    }
    return count;
}

// Begins with kOff so that each early return leaves the watch off; kContent is set only after all
// checks pass. Nothing is consumed here: Feed then steps through the same bytes, where a byte
// order mark passes as content and the XML declaration as a processing instruction.
void AkXRawLimits::Start(const XMLByte* bytes, XMLSize_t count) {
    fState = State::kOff;
    XMLSize_t i = 0;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < count && IsSpace(bytes[i])) ++i;
    // The first markup byte must be "<" followed by a byte other than 0: not UTF-16, UTF-32 or
    // EBCDIC.
    if (i + 1 >= count || bytes[i] != '<' || bytes[i + 1] == 0) return;
    // The XML declaration must end within the first 1024 bytes of this block to be recognized.
    const std::string head(reinterpret_cast<const char*>(bytes) + i,
                           std::min<XMLSize_t>(count - i, 1024));
    std::string encoding;
    if (!DeclaredEncoding(head, encoding)) return;
    if (!encoding.empty() && !IsWatchedEncoding(encoding)) return;
    fState = State::kContent;
}

// With a limit of 3, the name "abcd" stops at "d", when fCount becomes 4; exactly 3 characters
// pass. In UTF-8 a two-byte character such as C3 A9 adds 1, at C3.
void AkXRawLimits::Count(XMLByte b, XMLSize_t limit, const char* message) {
    if (IsContinuation(b)) return;
    if (++fCount > limit) Stop(message, limit);
}

void AkXRawLimits::Stop(const char* message, XMLSize_t limit) {
    fState = State::kOff;
    char text[200];
    // The format may use one or both limit arguments, as printf ignores surplus ones. The text is
    // cut to fit the buffer.
    std::snprintf(text, sizeof text, message, static_cast<unsigned long long>(limit),
                  static_cast<unsigned long long>(limit));
    // Widens char by char, which is right only while the messages are plain ASCII.
    tMessage.assign(text, text + std::char_traits<char>::length(text));
    tHasMessage = true;
    fStopped = true;
}

// Collects the characters after "<!" in fKeyword until they identify the construct. fInSubset
// decides what is acceptable: CDATA and DOCTYPE outside the internal subset, ENTITY, ELEMENT,
// ATTLIST and NOTATION inside it, comments in both.
void AkXRawLimits::Bang(XMLByte b) {
    if (fKeyword.empty() && b == '-') {
        fKeyword = "-";
    } else if (fKeyword == "-") {
        if (b != '-') {
            fState = State::kOff;
            return;
        }
        fReturn = fInSubset ? State::kSubset : State::kContent;
        // The opening dashes do not count as marks, so "<!-->" does not close the comment it
        // opens.
        fMarks = 0;
        fCount = 0;
        fState = State::kComment;
    } else if (!fInSubset && (fKeyword.empty() ? b == '[' : fKeyword[0] == '[')) {
        static const std::string kCData = "[CDATA[";
        // Checked as a growing prefix: "[CD" goes on, "[CX" turns the watch off at the X.
        fKeyword += static_cast<char>(b);
        if (fKeyword == kCData) {
            fMarks = 0;
            fState = State::kCData;
        } else if (kCData.compare(0, fKeyword.size(), fKeyword) != 0) {
            fState = State::kOff;
        }
    } else if (b >= 'A' && b <= 'Z' && fKeyword.size() < 8) {
        // Eight letters are enough for the longest keyword, NOTATION; a ninth falls through to
        // kOff.
        fKeyword += static_cast<char>(b);
    } else if (IsSpace(b) && !fInSubset && fKeyword == "DOCTYPE") {
        fState = State::kDoctypeHead;
    } else if (IsSpace(b) && fInSubset && fKeyword == "ENTITY") {
        // A zero count also tells kEntityName that the name has not begun yet.
        fCount = 0;
        fState = State::kEntityName;
    } else if (IsSpace(b) && fInSubset && (fKeyword == "ELEMENT" || fKeyword == "ATTLIST" || fKeyword == "NOTATION")) {
        fState = State::kDeclRest;
    } else {
        fState = State::kOff;
    }
}

// Advances by one byte. A case that enters a counted state clears fCount first, and sets the state
// before calling Count, so that the kOff set by Stop is not overwritten.
void AkXRawLimits::Step(XMLByte b) {
    switch (fState) {
    case State::kStart:
    case State::kOff:
        return;
    case State::kContent:
        if (b == '<') fState = State::kTagOpen;
        return;
    case State::kTagOpen:
        if (b == '!') {
            fKeyword.clear();
            fInSubset = false;
            fState = State::kBang;
        } else if (b == '?') {
            fReturn = State::kContent;
            fMarks = 0;
            fCount = 0;
            fState = State::kPI;
        } else if (b == '/') {
            fState = State::kEndTag;
        } else if (IsSpace(b) || IsQuote(b) || b == '<' || b == '>' || b == '=') {
            fState = State::kOff;
        } else {
            fCount = 0;
            fState = State::kElementName;
            Count(b, kAkXNameLimit, kElementNameTooLong);
        }
        return;
    case State::kElementName:
        // A slash is treated like white space, so "<a/>" passes through kInTag and returns to
        // content at ">".
        if (IsSpace(b) || b == '/') {
            fState = State::kInTag;
        } else if (b == '>') {
            fState = State::kContent;
        } else if (IsQuote(b) || b == '<' || b == '=') {
            fState = State::kOff;
        } else {
            Count(b, kAkXNameLimit, kElementNameTooLong);
        }
        return;
    case State::kEndTag:
        // End tag names are not counted: in well-formed XML they repeat a start tag's name, which
        // was.
        if (b == '>') fState = State::kContent;
        return;
    case State::kInTag:
        if (IsSpace(b) || b == '/') return;
        if (b == '>') {
            fState = State::kContent;
        } else if (IsQuote(b) || b == '<' || b == '=') {
            fState = State::kOff;
        } else {
            fCount = 0;
            fState = State::kAttName;
            Count(b, kAkXNameLimit, kAttributeNameTooLong);
        }
        return;
    case State::kAttName:
        if (IsSpace(b)) {
            fState = State::kAfterAttName;
        } else if (b == '=') {
            fState = State::kAfterEquals;
        } else if (IsQuote(b) || b == '<' || b == '>' || b == '/') {
            fState = State::kOff;
        } else {
            Count(b, kAkXNameLimit, kAttributeNameTooLong);
        }
        return;
    case State::kAfterAttName:
        if (IsSpace(b)) return;
        fState = b == '=' ? State::kAfterEquals : State::kOff;
        return;
    case State::kAfterEquals:
        if (IsSpace(b)) return;
        if (IsQuote(b)) {
            fQuote = static_cast<char>(b);
            fCount = 0;
            fState = State::kAttValue;
        } else {
            fState = State::kOff;
        }
        return;
    case State::kAttValue:
        // References, line ends and white space are not counted: a reference may stand for
        // nothing, and white space may be collapsed by the attribute's declared type.
        if (b == static_cast<XMLByte>(fQuote)) {
            fState = State::kInTag;
        } else if (b == '&') {
            // Skips to the semicolon and keeps fCount and fQuote, so the value "a&amp;b" counts as
            // 2 characters.
            fState = State::kReference;
        } else if (b == '<') {
            fState = State::kOff;
        } else if (!IsSpace(b)) {
            Count(b, kAkXAttributeValueLimit,
                  "An attribute has a value of more than %llu characters; at most %llu are allowed");
        }
        return;
    case State::kReference:
        if (b == ';') {
            fState = State::kAttValue;
        } else if (b == static_cast<XMLByte>(fQuote) || b == '<' || b == '&') {
            fState = State::kOff;
        }
        return;
    case State::kBang:
        Bang(b);
        return;
    case State::kComment:
        if (b == '-') {
            // Closing takes two dashes directly before ">"; any other byte, even white space,
            // resets the marks. In "a--b-->" the first pair is dropped at "b" and the second
            // closes.
            ++fMarks;
        } else if (b == '>' && fMarks >= 2) {
            fState = fReturn;
        } else {
            fMarks = 0;
            if (!IsSpace(b))
                Count(b, kAkXTextLimit, kCommentTooLong);
        }
        return;
    case State::kPI:
        if (b == '?') {
            fMarks = 1;
        } else if (b == '>' && fMarks == 1) {
            // Returns to content or to the internal subset, whichever the instruction was opened
            // in.
            fState = fReturn;
        } else {
            fMarks = 0;
            if (!IsSpace(b))
                Count(b, kAkXTextLimit, kCommentTooLong);
        }
        return;
    case State::kCData:
        // The content is not counted, only searched for "]]>", so that a "<" in it is not taken
        // for a tag.
        if (b == ']') {
            ++fMarks;
        } else if (b == '>' && fMarks >= 2) {
            fState = State::kContent;
        } else {
            fMarks = 0;
        }
        return;
    case State::kDoctypeHead:
        // Quoted identifiers are skipped whole, so a "[" or ">" inside one does not open the
        // subset or end the declaration.
        if (IsQuote(b)) {
            fQuote = static_cast<char>(b);
            fState = State::kDoctypeQuote;
        } else if (b == '[') {
            fState = State::kSubset;
        } else if (b == '>') {
            fState = State::kContent;
        } else if (b == '<') {
            fState = State::kOff;
        }
        return;
    case State::kDoctypeQuote:
        if (b == static_cast<XMLByte>(fQuote)) fState = State::kDoctypeHead;
        return;
    case State::kSubset:
        if (b == '<') {
            fState = State::kSubsetTagOpen;
        } else if (b == ']') {
            fState = State::kDoctypeTail;
        } else if (IsQuote(b) || b == '>') {
            fState = State::kOff;
        }
        return;
    case State::kSubsetTagOpen:
        if (b == '!') {
            fKeyword.clear();
            fInSubset = true;
            fState = State::kBang;
        } else if (b == '?') {
            fReturn = State::kSubset;
            fMarks = 0;
            fCount = 0;
            fState = State::kPI;
        } else {
            fState = State::kOff;
        }
        return;
    case State::kEntityName:
        // "<!ENTITY name" or "<!ENTITY % name": white space and the "%" of a parameter entity
        // come before the name.
        if (fCount == 0 && (IsSpace(b) || b == '%')) return;
        if (IsSpace(b)) {
            fState = State::kDeclRest;
        } else if (IsQuote(b) || b == '<' || b == '>') {
            fState = State::kOff;
        } else {
            Count(b, kAkXNameLimit, "The name of an entity has more than %llu characters; at most %llu are allowed");
        }
        return;
    case State::kDeclRest:
        // Quoted text is skipped here too: in <!ATTLIST a b CDATA "x>y"> only the last ">" ends
        // the declaration.
        if (IsQuote(b)) {
            fQuote = static_cast<char>(b);
            fState = State::kDeclQuote;
        } else if (b == '>') {
            fState = State::kSubset;
        }
        return;
    case State::kDeclQuote:
        if (b == static_cast<XMLByte>(fQuote)) fState = State::kDeclRest;
        return;
    case State::kDoctypeTail:
        // Only white space may stand between the "]" of the subset and the closing ">".
        if (b == '>') {
            fState = State::kContent;
        } else if (!IsSpace(b)) {
            fState = State::kOff;
        }
        return;
    }
}

} // namespace AkXML_820

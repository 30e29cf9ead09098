#ifndef XMLPARSE_SRC_AKXRAWLIMITS_H
#define XMLPARSE_SRC_AKXRAWLIMITS_H

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

namespace AkXML_820 {

// Watches the bytes of a document as they are read, before the parser transcodes and copies
// them, and stops the read as soon as one name, attribute value, comment or processing
// instruction has passed its limit (kAkXNameLimit, kAkXAttributeValueLimit, kAkXTextLimit).
// The parser's own checks (AkXDocumentLimits) see such an item only once it is whole: a 50 MB
// attribute value is first read, transcoded and copied into buffers that double as they grow,
// costing seconds and some 200 MB before it is refused.
//
// The watch follows the markup of a document in an ASCII-compatible encoding (UTF-8, ASCII, the
// ISO-8859 and Windows code pages): tags, attribute values, comments, processing instructions,
// CDATA sections and the document type with its internal subset. It only ever refuses an item
// the parser would refuse too: what it counts is at most what the parser's count will be
// (characters outside references, line ends and white space; a multibyte character once). On
// anything it does not expect (another encoding, markup it does not follow) it stops watching
// and leaves the document to the parser's own checks.
class AkXRawLimits {
public:
    // encoding: the encoding the caller set on the input source (null or empty when none);
    // another than those above turns the watch off.
    explicit AkXRawLimits(const XMLCh* encoding = nullptr);

    // Follows the next bytes of the document and answers how many of them may be handed to the
    // parser: all of them, or, when an item passes its limit, those before the byte that passed
    // it. Then the message is left for the parser's error report on this thread
    // (TakeRawLimitMessage), and the stream ends there: the parser meets the end of the input
    // inside the item, a fatal error, whose report the limit-counting parsers give the message.
    // (No exception is thrown: the parser's reader leaks what it holds when its first read throws.)
    XMLSize_t Feed(const XMLByte* bytes, XMLSize_t count);
    bool Stopped() const { return fStopped; }

private:
    enum class State {
        kStart,         // before the first byte: the encoding is looked at
        kOff,           // not watching
        kContent,       // text between tags
        kTagOpen,       // after "<"
        kElementName,   // the name of a start tag
        kEndTag,        // an end tag
        kInTag,         // between the attributes of a start tag
        kAttName,       // an attribute name
        kAfterAttName,  // between an attribute name and "="
        kAfterEquals,   // between "=" and the opening quote
        kAttValue,      // an attribute value
        kReference,     // a reference inside an attribute value
        kBang,          // after "<!": the keyword
        kComment,       // a comment
        kPI,            // a processing instruction (the XML declaration included)
        kCData,         // a CDATA section
        kDoctypeHead,   // the document type before its internal subset
        kDoctypeQuote,  // a quoted literal of the document type's head
        kSubset,        // the internal subset
        kSubsetTagOpen, // "<" inside the internal subset
        kEntityName,    // the name of an entity declaration (or the white space before it)
        kDeclRest,      // the rest of a markup declaration
        kDeclQuote,     // a quoted literal of a markup declaration
        kDoctypeTail,   // after the "]" that closes the internal subset
    };

    void Start(const XMLByte* bytes, XMLSize_t count);
    void Step(XMLByte b);
    void Bang(XMLByte b);
    // Counts one more unit of the current item and stops the read past the limit.
    void Count(XMLByte b, XMLSize_t limit, const char* message);
    void Stop(const char* message, XMLSize_t limit);

    State fState = State::kStart;
    State fReturn = State::kContent; // where a comment or processing instruction returns to
    XMLSize_t fCount = 0;            // units of the current item
    int fMarks = 0;                  // "-", "]" or "?" just seen, for the end of a section
    char fQuote = 0;                 // the quote of the current literal or value
    bool fInSubset = false;          // the keyword after "<!" is inside the internal subset
    bool fStopped = false;           // an item passed its limit
    std::string fKeyword;            // the keyword after "<!" so far
};

// The message of the limit the watch above found on this thread, if any, cleared as it is
// taken. A new stream over a document clears it as well.
bool TakeRawLimitMessage(std::u16string& message);
void ClearRawLimitMessage();

} // namespace AkXML_820

#endif

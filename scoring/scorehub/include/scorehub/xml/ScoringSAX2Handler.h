#ifndef SCOREHUB_SCORINGSAX2HANDLER_H
#define SCOREHUB_SCORINGSAX2HANDLER_H

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace AkScoring_820 {

class ScoringTranscoder;

/// The base of the scoring road's SAX handlers: owns an XML formatter that writes UTF-8 back to
/// the handler (markup unescaped, attribute values and character data escaped, characters the
/// encoding cannot hold as character references) and a transcoder for the caller's encoding. A
/// parse is ended by throwing a HandlerState. The XML library must be started while it lives.
class ScoringSAX2Handler : public XERCES_CPP_NAMESPACE::DefaultHandler, public XERCES_CPP_NAMESPACE::XMLFormatTarget {
public:
    /// The value thrown to end a parse.
    enum HandlerState : std::int32_t {
        kWantedPartRead = 1, ///< the wanted part was read
        kParseError = 3,     ///< the parser reported an error
        kParseFatal = 4,     ///< the parser reported a fatal error
    };

    /// State 0, a formatter writing UTF-8 to this handler, a transcoder for `encoding`.
    explicit ScoringSAX2Handler(const std::string& encoding);
    ~ScoringSAX2Handler() override;
    ScoringSAX2Handler(const ScoringSAX2Handler&) = delete;
    ScoringSAX2Handler& operator=(const ScoringSAX2Handler&) = delete;

    /// Formats the text, escaped as character data, into the formatter.
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    /// Throws kParseError.
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    /// Throws kParseFatal.
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    /// Nothing.
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;
    /// Where the formatter's output goes; nothing in the base.
    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const formatter) override;

    /// The state of the pass.
    std::int32_t GetState() const { return fState; }

    /// Whether `text` equals `name`: with the transcoder, the transcoded text against `name`
    /// byte for byte; without one, `text` against `name` in the library's default conversion.
    bool IsEqual(const XMLCh* text, const char* name) const;
    /// The value of the attribute with that qualified name, or null.
    static const XMLCh* GetAttribute(const XERCES_CPP_NAMESPACE::Attributes& attrs, const char* name);
    /// The narrow form of `text` through the transcoder; empty for null.
    std::string ToString(const XMLCh* text) const;

protected:
    /// Writes the start tag with all attributes, in order, by qualified name.
    void WriteStartTag(const XMLCh* qname, const XERCES_CPP_NAMESPACE::Attributes& attrs);
    /// Writes the end tag.
    void WriteEndTag(const XMLCh* qname);
    /// Writes markup without escaping.
    void WriteMarkup(const XMLCh* text);

    std::unique_ptr<XERCES_CPP_NAMESPACE::XMLFormatter> fpFormatter;
    std::int32_t fState = 0;
    ScoringTranscoder* fpTranscoder = nullptr;
};

} // namespace AkScoring_820

#endif

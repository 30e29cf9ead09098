/*
 * Supplies the common ground for SAX2 handlers: callbacks that mostly do nothing until overridden,
 * name comparison, text conversion, and the rewriting of parsed elements as markup. Character data
 * and rebuilt tags pass through one XMLFormatter whose target is the handler itself, so the
 * formatted bytes arrive in writeChars. That method discards them here, and a derived handler has
 * to override it to keep the output. Errors and fatal errors leave the parse by a throw, while
 * warnings are ignored.
 */
#include "scorehub/xml/ScoringSAX2Handler.h"

#include "scorehub/xml/ScoringTranscoder.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

namespace {

constexpr char kFormatterEncoding[] = "UTF-8";

// The library's default conversion of a narrow name (the local code page), released on exit.
class WideName {
public:
    explicit WideName(const char* name) : fpText(XMLString::transcode(name)) {}
    ~WideName() { XMLString::release(&fpText); }
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;
    const XMLCh* Get() const { return fpText; }

private:
    XMLCh* fpText;
};

const XMLCh kOpen[] = {u'<', 0};
const XMLCh kOpenEnd[] = {u'<', u'/', 0};
const XMLCh kClose[] = {u'>', 0};
const XMLCh kSpace[] = {u' ', 0};
const XMLCh kAssignQuote[] = {u'=', u'"', 0};
const XMLCh kQuote[] = {u'"', 0};

} // namespace

// The given encoding applies to the transcoder only, and so to ToString and IsEqual; the
// formatter's markup is UTF-8 whatever is passed.
ScoringSAX2Handler::ScoringSAX2Handler(const std::string& encoding)
    : fpFormatter(std::make_unique<XMLFormatter>(kFormatterEncoding, this, XMLFormatter::NoEscapes,
                                                 XMLFormatter::UnRep_CharRef)),
      fpTranscoder(new ScoringTranscoder(encoding.c_str())) {}

ScoringSAX2Handler::~ScoringSAX2Handler() {
    // The formatter holds this handler as its target, so it goes first.
    fpFormatter.reset();
    delete fpTranscoder;
}

void ScoringSAX2Handler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // The parser has already resolved entities, so a literal ampersand or less-than sign in the
    // text must be escaped again.
    fpFormatter->formatBuf(chars, length, XMLFormatter::CharEscapes, XMLFormatter::UnRep_CharRef);
}

void ScoringSAX2Handler::error(const SAXParseException&) { throw kParseError; }

void ScoringSAX2Handler::fatalError(const SAXParseException&) { throw kParseFatal; }

void ScoringSAX2Handler::warning(const SAXParseException&) {}

void ScoringSAX2Handler::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const, const Attributes&) {}

void ScoringSAX2Handler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) {}

void ScoringSAX2Handler::ignorableWhitespace(const XMLCh* const, const XMLSize_t) {}

void ScoringSAX2Handler::processingInstruction(const XMLCh* const, const XMLCh* const) {}

void ScoringSAX2Handler::writeChars(const XMLByte* const, const XMLSize_t, XMLFormatter* const) {}

bool ScoringSAX2Handler::IsEqual(const XMLCh* text, const char* name) const {
    if (fpTranscoder != nullptr) return fpTranscoder->TranscodeTo(text) == name;
    const WideName wide(name);
    return XMLString::equals(text, wide.Get());
}

const XMLCh* ScoringSAX2Handler::GetAttribute(const Attributes& attrs, const char* name) {
    const WideName wide(name);
    // The lookup is by qualified name and gives null for an absent attribute; the text belongs to
    // the parser's attribute list.
    return attrs.getValue(wide.Get());
}

std::string ScoringSAX2Handler::ToString(const XMLCh* text) const {
    if (text == nullptr || fpTranscoder == nullptr) return std::string();
    return fpTranscoder->TranscodeTo(text);
}

// The formatter keeps the last escape mode streamed into it. Without the reset, the quote that
// closes an attribute value would itself be escaped.
void ScoringSAX2Handler::WriteMarkup(const XMLCh* text) {
    *fpFormatter << XMLFormatter::NoEscapes << text;
}

// The tag is always left open, even for an empty element, so each call needs a matching
// WriteEndTag.
void ScoringSAX2Handler::WriteStartTag(const XMLCh* qname, const Attributes& attrs) {
    WriteMarkup(kOpen);
    WriteMarkup(qname);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
        WriteMarkup(kSpace);
        WriteMarkup(attrs.getQName(i));
        WriteMarkup(kAssignQuote);
        *fpFormatter << XMLFormatter::AttrEscapes << attrs.getValue(i);
        WriteMarkup(kQuote);
    }
    WriteMarkup(kClose);
}

void ScoringSAX2Handler::WriteEndTag(const XMLCh* qname) {
    WriteMarkup(kOpenEnd);
    WriteMarkup(qname);
    WriteMarkup(kClose);
}

} // namespace AkScoring_820

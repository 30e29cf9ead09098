#include "scorehub/xml/ScoringBaseParser.h"

#include "scorehub/diag/ScoringException.h"
#include "scorehub/xml/ScoringTranscoder.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

namespace {

constexpr char kInvalidInteger[] = "Invalid integer string -- ";
constexpr char kInvalidDouble[] = "Invalid double string -- ";

// The library's default conversion of a narrow text to UTF-16 (the local code page).
struct WideText {
    explicit WideText(const char* text) : fpText(XMLString::transcode(text)) {}
    ~WideText() { XMLString::release(&fpText); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    XMLCh* fpText;
};

// The narrow text of a number: every unit must be ASCII (a number's characters all are), so
// the conversion needs no code page; false for any other unit, which no number holds.
bool AsciiText(const XMLCh* text, std::string& out) {
    out.clear();
    for (; *text != 0; ++text) {
        if (*text > 0x7F) return false;
        out.push_back(static_cast<char>(*text));
    }
    return true;
}

// The narrow form of a rejected text for an exception message.
std::string NarrowForMessage(const XMLCh* text) {
    char* narrow = XMLString::transcode(text);
    std::string result = narrow != nullptr ? narrow : "";
    XMLString::release(&narrow);
    return result;
}

// The classic ("C") locale for reading reals with a point whatever the process's locale; made
// once and kept for the life of the process.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar of integer texts: an optional leading sign, then at least one digit, nothing else.
bool IsIntegerText(const std::string& text) {
    size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
    if (start == text.size()) return false; // empty, or a lone sign
    for (size_t i = start; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// The grammar of real texts, rule by rule.
bool IsRealText(const std::string& text) {
    const size_t n = text.size();
    if (n == 0) return false;
    for (char c : text)
        if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
    const size_t lowerE = text.find('e');
    const size_t upperE = text.find('E');
    // Each mark neither first nor last and at most once; not both.
    for (char mark : {'e', 'E'}) {
        const size_t first = text.find(mark);
        if (first == std::string::npos) continue;
        if (first == 0 || first == n - 1 || text.find(mark, first + 1) != std::string::npos) return false;
    }
    if (lowerE != std::string::npos && upperE != std::string::npos) return false;
    const size_t mark = (lowerE != std::string::npos) ? lowerE : upperE;
    const bool hasMark = (mark != std::string::npos);
    const size_t firstMinus = text.find('-');
    const size_t firstPlus = text.find('+');
    if (!hasMark) {
        // A sign at most once, only first, and not both signs.
        for (char sign : {'-', '+'}) {
            const size_t first = text.find(sign);
            if (first == std::string::npos) continue;
            if (first != 0 || text.find(sign, first + 1) != std::string::npos) return false;
        }
        if (firstMinus != std::string::npos && firstPlus != std::string::npos) return false;
    }
    // The last of each sign: not last, and first or directly after the mark.
    for (char sign : {'-', '+'}) {
        const size_t last = text.rfind(sign);
        if (last == std::string::npos) continue;
        if (last == n - 1) return false;
        if (last != 0 && !(hasMark && last == mark + 1)) return false;
    }
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        if (text.find('.', point + 1) != std::string::npos || point == n - 1) return false;
        if (hasMark && (point > mark || point + 1 == mark)) return false;
    }
    return true;
}

} // namespace

ScoringBaseParser::~ScoringBaseParser() { delete fpTranscoder; }

DOMElement* ScoringBaseParser::GetFirstChildElement(DOMNode* node, const std::string& name) {
    return node == nullptr ? nullptr : AkXML_820::GetFirstChildElmt(node, name.c_str());
}

DOMElement* ScoringBaseParser::GetNextSiblingElement(DOMNode* node, const std::string& name) {
    return node == nullptr ? nullptr : AkXML_820::GetNextSiblingElmt(node, name.c_str());
}

DOMElement* ScoringBaseParser::GetFirstChildElement(DOMNode* node) {
    return node == nullptr ? nullptr : AkXML_820::GetFirstChildElmt(node, nullptr);
}

DOMElement* ScoringBaseParser::GetNextSiblingElement(DOMNode* node) {
    return node == nullptr ? nullptr : AkXML_820::GetNextSiblingElmt(node, nullptr);
}

DOMElement* ScoringBaseParser::AsElement(DOMNode* node, const std::string& name) {
    return AkXML_820::AsElement(node, name.c_str());
}

DOMElement* ScoringBaseParser::AsElement(DOMNode* node) { return AkXML_820::AsElement(node, nullptr); }

DOMNodeList* ScoringBaseParser::GetElementsByTagName(const DOMElement* element, const std::string& name) {
    if (element == nullptr) return nullptr;
    const WideText tag(name.c_str());
    return element->getElementsByTagName(tag.fpText);
}

DOMNodeList* ScoringBaseParser::GetElementsByTagName(const DOMDocument* document, const std::string& name) {
    if (document == nullptr) return nullptr;
    const WideText tag(name.c_str());
    return document->getElementsByTagName(tag.fpText);
}

const XMLCh* ScoringBaseParser::GetAttribute(const DOMElement* element, const std::string& name) {
    if (element == nullptr) return nullptr;
    const WideText attribute(name.c_str());
    // The attribute node tells an empty value from an absent attribute.
    const DOMAttr* node = element->getAttributeNode(attribute.fpText);
    return node == nullptr ? nullptr : node->getValue();
}

const XMLCh* ScoringBaseParser::GetAttribute(const DOMNode* node, const std::string& name) {
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
    return GetAttribute(static_cast<const DOMElement*>(node), name);
}

int ScoringBaseParser::GetIntAttribute(const DOMElement* element, const std::string& name, int& out) {
    const XMLCh* value = GetAttribute(element, name);
    if (value == nullptr) return -1;
    return ParseInt(value, out) ? 0 : 1;
}

int ScoringBaseParser::GetDoubleAttribute(const DOMElement* element, const std::string& name, double& out) {
    const XMLCh* value = GetAttribute(element, name);
    if (value == nullptr) return -1;
    return ParseDouble(value, out) ? 0 : 1;
}

bool ScoringBaseParser::TagNameEquals(const DOMElement* element, const std::string& name) {
    return element != nullptr && AkXML_820::TagNameEquals(element, name.c_str());
}

bool ScoringBaseParser::ParseInt(const XMLCh* text, int& out) {
    std::string narrow;
    return AsciiText(text, narrow) && ParseInt(narrow, out);
}

bool ScoringBaseParser::ParseInt(const std::string& text, int& out) {
    if (!IsIntegerText(text)) return false;
    // from_chars takes no '+'; it reports a value beyond int instead of wrapping.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    int value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) return false;
    out = value;
    return true;
}

bool ScoringBaseParser::ParseDouble(const XMLCh* text, double& out) {
    std::string narrow;
    return AsciiText(text, narrow) && ParseDouble(narrow, out);
}

bool ScoringBaseParser::ParseDouble(const std::string& text, double& out) {
    if (!IsRealText(text)) return false;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, ClassicLocale());
    // A text that the grammar lets through but that holds no number ("-e5"), or whose value
    // overflows a double, is not a valid real.
    if (end == text.c_str() || std::isinf(value)) return false;
    out = value;
    return true;
}

int ScoringBaseParser::VerifyInt(const XMLCh* text) {
    int value = 0;
    if (!ParseInt(text, value))
        throw ScoringException(ScoringException::kInvalidNumber, kInvalidInteger + NarrowForMessage(text));
    return value;
}

int ScoringBaseParser::VerifyInt(const std::string& text) {
    int value = 0;
    if (!ParseInt(text, value)) throw ScoringException(ScoringException::kInvalidNumber, kInvalidInteger + text);
    return value;
}

double ScoringBaseParser::VerifyDouble(const XMLCh* text) {
    double value = 0;
    if (!ParseDouble(text, value))
        throw ScoringException(ScoringException::kInvalidNumber, kInvalidDouble + NarrowForMessage(text));
    return value;
}

double ScoringBaseParser::VerifyDouble(const std::string& text) {
    double value = 0;
    if (!ParseDouble(text, value)) throw ScoringException(ScoringException::kInvalidNumber, kInvalidDouble + text);
    return value;
}

bool ScoringBaseParser::IsEqual(const XMLCh* text, const std::string& s) {
    if (text == nullptr) return s.empty();
    const WideText wide(s.c_str());
    return XMLString::equals(text, wide.fpText);
}

std::string ScoringBaseParser::ToString(int value) { return std::to_string(value); }

void ScoringBaseParser::CreateTranscoder(const std::string& encoding) {
    delete fpTranscoder;
    fpTranscoder = nullptr;
    fpTranscoder = new ScoringTranscoder(encoding.c_str());
}

void ScoringBaseParser::FreeTranscoder() {
    delete fpTranscoder;
    fpTranscoder = nullptr;
}

std::string ScoringBaseParser::ToString(const XMLCh* text) const {
    if (text == nullptr) return std::string();
    if (fpTranscoder != nullptr) return fpTranscoder->TranscodeTo(text);
    return NarrowForMessage(text);
}

bool ScoringBaseParser::IsEqualEx(const XMLCh* text, const std::string& s) const {
    if (fpTranscoder == nullptr) return IsEqual(text, s);
    return fpTranscoder->TranscodeTo(text) == s;
}

} // namespace AkScoring_820

/*
 * Gives document readers checked access to the DOM: child elements, attributes, and texts turned
 * into values. Text leaves the parser by two routes: ToString uses the transcoder once
 * CreateTranscoder has made one, while number and date texts go through LocalText. A number has to
 * pass a grammar check before it is converted. Missing nodes, missing attributes and malformed
 * values end in RaiseMessage, and the code after such a call relies on it not returning, since it
 * uses the pointer or value just refused.
 */
#include "pmmlcore/BaseTranslator.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "ParserText.h"
#include "ScoreNumberText.h"
#include "pmmlcore/RaiseMessage.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXName.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <charconv>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// Message ids of the checks.

// The parser text of a name, for the DOM lookups that take one.
std::vector<XMLCh> NameText(const std::string& name) { return AkXML_820::ToUTF16(name); }

size_t Count(const std::string& text, char c) {
    size_t n = 0;
    for (char x : text) n += x == c ? 1 : 0;
    return n;
}

// The sign rules of a number text for one sign character: without an exponent letter at most
// one, and only first; in every case the last one is not the last character and stands first
// or right after the exponent letter.
bool SignPlacementValid(const std::string& t, char sign, size_t exponentAt) {
    // For '-', "-1e-5" passes: the last sign is at 3, right after the exponent letter at 2. "1-5"
    // fails because without an exponent the sign has to come first, and "1e5-" fails because the
    // sign ends the text.
    const size_t count = Count(t, sign);
    if (count == 0) return true;
    if (exponentAt == std::string::npos && (count > 1 || t[0] != sign)) return false;
    const size_t last = t.rfind(sign);
    if (last == t.size() - 1) return false;
    return last == 0 || (exponentAt != std::string::npos && last == exponentAt + 1);
}

// The document grammar of a number (applied to a text already trimmed of spaces).
bool IsNumberText(const std::string& t) {
    if (t.empty()) return false;
    for (char letter : {'e', 'E'}) {
        const size_t first = t.find(letter);
        if (first == std::string::npos) continue;
        // An exponent letter needs text on both sides and may occur once, so "e5", "5e" and
        // "1e2e3" are refused.
        if (first == 0 || first == t.size() - 1 || Count(t, letter) != 1) return false;
    }
    const size_t lower = t.find('e');
    const size_t upper = t.find('E');
    // The loop above counts each letter by itself, so "1e2E3" gets through it and is caught here.
    if (lower != std::string::npos && upper != std::string::npos) return false;
    const size_t exponentAt = lower != std::string::npos ? lower : upper;
    if (!SignPlacementValid(t, '-', exponentAt) || !SignPlacementValid(t, '+', exponentAt)) return false;
    if (exponentAt == std::string::npos && Count(t, '-') > 0 && Count(t, '+') > 0) return false;
    const size_t points = Count(t, '.');
    if (points > 1) return false;
    if (points == 1) {
        const size_t point = t.find('.');
        // A point needs something after it: "5." and "." are refused, while ".5" is accepted.
        if (point == t.size() - 1) return false;
        // The point belongs before the exponent and may not touch it: "1.5e3" passes, "1e2.5" and
        // "1.e5" do not.
        if (exponentAt != std::string::npos && (point > exponentAt || point + 1 == exponentAt)) return false;
    }
    // The tests above look only at signs, points and exponent letters, so words such as "INF" and
    // "NaN" or a hexadecimal "0x1F" are refused here.
    for (char c : t) {
        const bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
        if (!allowed) return false;
    }
    return true;
}

// An integer text: not empty, at most one sign of each kind, only first and not alone, and
// otherwise digits; the value must fit an int.
bool ReadIntText(const std::string& text, int& value) {
    if (text.empty()) return false;
    for (char sign : {'-', '+'}) {
        const size_t count = Count(text, sign);
        if (count > 1 || (count == 1 && (text[0] != sign || text.size() == 1))) return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return false;
    }
    // std::from_chars reads a leading minus but not a leading plus, so the plus is stepped over:
    // "+42" is read from the 4.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // A value outside the range of int sets `error`, so it is refused and not wrapped or cut. The
    // test of `end` makes sure that the whole text was read.
    return error == std::errc() && end == last;
}

} // namespace

BaseTranslator::~BaseTranslator() { DeleteTranscoder(); }

// The pointer is reset so that a second call deletes nothing and ToString falls back to LocalText.
void BaseTranslator::DeleteTranscoder() {
    delete fpTranscoder;
    fpTranscoder = nullptr;
}

// The five forms here ignore their arguments and build nothing; a null answer means that this
// class offers no model for that kind of input.
ScoreModel* BaseTranslator::ParseFromTree(std::istream&, const std::string&) { return nullptr; }
ScoreModel* BaseTranslator::ParseFromTree(const std::string&, const std::string&) { return nullptr; }
ScoreModel* BaseTranslator::ParseFromTree(DOMElement*, ScoreDictionary*, ScoreDictionary*, const std::string&) {
    return nullptr;
}
ScoreModel* BaseTranslator::ParseFromTree(DOMElement*, ScoreModel*, const std::string&) { return nullptr; }
ScoreModel* BaseTranslator::ParseFromTree(std::istream&, const std::string&, const std::string&) { return nullptr; }

void BaseTranslator::CreateTranscoder(const std::string& encoding) {
    // An encoding the transcoding service does not know throws before anything changes.
    std::unique_ptr<VelmoraTranscoder> transcoder =
        AkVelmoraScore_820::CreateTranscoder(encoding.empty() ? std::string("UTF-8") : encoding);
    DeleteTranscoder();
    // From here on the raw member owns the transcoder, and DeleteTranscoder frees it.
    fpTranscoder = transcoder.release();
}

std::string BaseTranslator::ToString(const XMLCh* text) const {
    if (text == nullptr) return std::string();
    return fpTranscoder != nullptr ? fpTranscoder->transcodeTo(text) : LocalText(text);
}

// A string value keeps the document's characters, so it goes through ToString and its transcoder.
// A number can hold only digits, signs, a point and an exponent letter, so LocalText is enough for
// it. The caller owns the new value; a null variable or another variable type gives null.
ScoreValue* BaseTranslator::CarefullyMakeVarValue(const ScoreDictVar* var, const XMLCh* text) const {
    if (var == nullptr) return nullptr;
    switch (var->GetVarType()) {
    case ScoreDictVar::STRING_VAR:
        return new StringValue(ToString(text));
    case ScoreDictVar::kNUMERIC_VAR:
    case ScoreDictVar::DATE_TIME_VAR:
        return CarefullyMakeVarValue(var, LocalText(text));
    default:
        return nullptr;
    }
}

ScoreValue* BaseTranslator::CarefullyMakeVarValue(const ScoreDictVar* var, const std::string& text) const {
    if (var == nullptr) return nullptr;
    switch (var->GetVarType()) {
    case ScoreDictVar::STRING_VAR:
        return new StringValue(text);
    case ScoreDictVar::kNUMERIC_VAR:
        return new NumericValue(VerifyDouble(text));
    case ScoreDictVar::DATE_TIME_VAR:
        // The text of a date-time variable is read as a plain number here, not as a written date;
        // VerifyDateTime is the method that reads those. A malformed number raises a message and
        // no value is returned.
        return new DateTimeValue(VerifyDouble(text), var->GetDateTimeType());
    default:
        return nullptr;
    }
}

DOMElement* BaseTranslator::GetFirstChildElt(DOMNode* node) {
    return node != nullptr ? AkXML_820::GetFirstChildElmt(node, nullptr) : nullptr;
}

DOMElement* BaseTranslator::GetNextSiblingElt(DOMNode* node) {
    return node != nullptr ? AkXML_820::GetNextSiblingElmt(node, nullptr) : nullptr;
}

DOMElement* BaseTranslator::GetChildByTag(DOMNode* node, const std::string& name) {
    return node != nullptr ? AkXML_820::GetFirstChildElmt(node, name.c_str()) : nullptr;
}

// Unlike GetChildByTag this never hands back null: an absent child, or a null `node`, raises a
// message that names the tag.
DOMElement* BaseTranslator::GetChildByTagForced(DOMNode* node, const std::string& name) {
    DOMElement* child = GetChildByTag(node, name);
    if (child == nullptr) RaiseMessage(VlmMessageId::kMissingNode, name);
    return child;
}

// Takes over `name` and frees it with XMLString::release, so it has to come from the parser's own
// string allocation and the caller must not use it afterwards. The text is converted first because
// the release ends its life.
DOMElement* BaseTranslator::GetChildTag(DOMNode* node, XMLCh* name) {
    const std::string text = AkXML_820::ToUTF8(name);
    XMLString::release(&name);
    return GetChildByTag(node, text);
}

DOMElement* BaseTranslator::GetChildTagForced(DOMNode* node, XMLCh* name) {
    const std::string text = AkXML_820::ToUTF8(name);
    // Released before the lookup, so the name is freed even when the missing child raises a
    // message.
    XMLString::release(&name);
    return GetChildByTagForced(node, text);
}

DOMNodeList* BaseTranslator::GetElementsByTagName(const DOMElement* element, const std::string& name) {
    if (element == nullptr) RaiseMessage(VlmMessageId::kMissingNode, name);
    // The converted name is a temporary that lives until the end of this statement, which covers
    // the call.
    return element->getElementsByTagName(NameText(name).data());
}

std::vector<DOMElement*> BaseTranslator::GetDescendantsByTag(const DOMElement* element, const std::string& name) {
    if (element == nullptr) RaiseMessage(VlmMessageId::kMissingNode, name);
    return AkXML_820::ElementsBelow(element, name.c_str());
}

DOMNodeList* BaseTranslator::GetElementsByTagName(const DOMDocument* document, const std::string& name) {
    if (document == nullptr) RaiseMessage(VlmMessageId::kMissingNode, name);
    return document->getElementsByTagName(NameText(name).data());
}

// The readers ask every element for its attributes: the name goes to the DOM from the stack.
const XMLCh* BaseTranslator::GetAttribute(const DOMElement* element, const std::string& name) {
    // Static, so the pointer handed out stays valid after the return. Callers get this empty text
    // for a null element and for an absent attribute, and cannot tell either from an attribute
    // that is present but empty; GetAttributePresent can.
    static const XMLCh kEmpty[] = {0};
    if (element == nullptr) return kEmpty;
    const AkXML_820::AkXName text(name.c_str());
    const XMLCh* value = AkXML_820::AttributeValue(element, text.Get());
    return value != nullptr ? value : kEmpty;
}

bool BaseTranslator::IsBlank(const XMLCh* text) {
    if (text == nullptr) return true;
    for (; *text != 0; ++text) {
        // The white space of XML: space, tab, carriage return and line feed.
        if (*text != 0x20 && *text != 0x09 && *text != 0x0D && *text != 0x0A) return false;
    }
    return true;
}

const XMLCh* BaseTranslator::GetAttributeForced(const DOMElement* element, const std::string& name) {
    const XMLCh* value = GetAttributePresent(element, name);
    // An absent attribute or a null element has already raised a message in GetAttributePresent,
    // so `element` can be used here. What is left to refuse is an attribute that is present but
    // holds nothing except white space.
    if (IsBlank(value)) {
        RaiseMessage(VlmMessageId::kMissingAttribute, name, AkXML_820::ToUTF8(element->getTagName()));
    }
    return value;
}

// Asks only that the attribute exists: an empty or blank value is returned as it stands, where
// GetAttributeForced would refuse it.
const XMLCh* BaseTranslator::GetAttributePresent(const DOMElement* element, const std::string& name) {
    const AkXML_820::AkXName text(name.c_str());
    const XMLCh* value = element != nullptr ? AkXML_820::AttributeValue(element, text.Get()) : nullptr;
    if (value == nullptr) {
        RaiseMessage(VlmMessageId::kMissingAttribute, name, element != nullptr ? AkXML_820::ToUTF8(element->getTagName()) : std::string());
    }
    return value;
}

// Trims spaces, checks the grammar and only then converts: " 1.5e3 " becomes "1.5e3" and gives
// 1500. Empty text fails the grammar check, so it raises a message and does not count as 0.
double BaseTranslator::VerifyDouble(const std::string& text) {
    const std::string t = TrimBlanks(text);
    if (!IsNumberText(t)) RaiseMessage(VlmMessageId::kInvalidValueOfType, t, "double");
    // A number too large for a double ("1e999") is refused as "INF" spelled out is: kept as an
    // infinity it would reach every plug-in's arithmetic as a silent NaN or infinite score.
    double x = 0.0;
    const ScoreNumberText::Read read = ScoreNumberText::ReadLeading(t, x);
    if (read == ScoreNumberText::Read::kOverflow) RaiseMessage(VlmMessageId::kInvalidValueOfType, t, "double");
    // The number a numeric value of the text holds, read once.
    return ScoreNumberText::ValueRead(read, x);
}

double BaseTranslator::VerifyDouble(const XMLCh* text) { return VerifyDouble(LocalText(text)); }

// The text is not trimmed, so " 7" is refused here although VerifyDouble accepts it; "7.0" and
// "7e0" are refused as well.
int BaseTranslator::VerifyInt(const std::string& text) {
    int value = 0;
    if (!ReadIntText(text, value)) RaiseMessage(VlmMessageId::kInvalidValueOfType, text, "integer");
    return value;
}

int BaseTranslator::VerifyInt(const XMLCh* text) { return VerifyInt(LocalText(text)); }

double BaseTranslator::VerifyDateTime(const std::string& text, ScoreDictVar::DateTimeType type) {
    // Validity is tested first, so the value below is built only from text that fits the given
    // type.
    if (!DateTimeValue::IsValidDateTime(text, type)) RaiseMessage(VlmMessageId::kInvalidValueOfType, text, "dateTime");
    return DateTimeValue(text, type).GetDouble();
}

double BaseTranslator::VerifyDateTime(const XMLCh* text, ScoreDictVar::DateTimeType type) {
    return VerifyDateTime(LocalText(text), type);
}

// Strips only the space character, so a tab or line feed stays and makes VerifyDouble refuse the
// text. In "  12 " the first and last kept positions are 2 and 3, which gives the two characters
// "12".
std::string BaseTranslator::TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of spaces only comes back unchanged; the number grammar still refuses it because a
    // space is not an allowed character.
    if (first == std::string::npos) return text; // empty, or spaces only
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool BaseTranslator::IsEqual(const XMLCh* x, const std::string& s) {
    return AkXML_820::XStrEqualsUTF8Str(x, s.c_str());
}

bool BaseTranslator::IsEqual(const XMLCh* x, const char* s) { return AkXML_820::XStrEqualsUTF8Str(x, s); }

// With a transcoder the parser text is converted and compared byte by byte, so `s` has to be in
// the transcoder's output encoding. Without one, `s` is compared as UTF-8.
bool BaseTranslator::IsEqual(VelmoraTranscoder* transcoder, const XMLCh* x, const std::string& s) {
    if (transcoder == nullptr) return IsEqual(x, s);
    return transcoder->transcodeTo(x) == s;
}

} // namespace AkVelmoraScore_820

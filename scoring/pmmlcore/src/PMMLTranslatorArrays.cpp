// The array readers of the PMML translator base: numeric lists (Array and the basis-row
// elements) split at white space, and string lists scanned with quoting and escaped quotes.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

// The element that holds set members in the messages of the string reader.
constexpr const char* kSetPredicate = "SimpleSetPredicate";

// A count that is not required.
constexpr int kNoCount = -1;

// The white space that separates the entries of a numeric array: the delimiters of the XML
// library's string tokenizer.
bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The node's text: the value of its first child when that is text; empty otherwise.
const XMLCh* FirstChildText(const DOMNode* node) {
    const DOMNode* child = node->getFirstChild();
    if (child == nullptr) return nullptr;
    const DOMNode::NodeType kind = child->getNodeType();
    if (kind != DOMNode::TEXT_NODE && kind != DOMNode::CDATA_SECTION_NODE) return nullptr;
    return child->getNodeValue();
}

// Whether a parser text holds anything but the tokenizer's delimiters.
bool HasEntry(const XMLCh* text) {
    if (text == nullptr) return false;
    for (const XMLCh* p = text; *p != 0; ++p) {
        if (*p > 0x7f || !IsDelimiter(static_cast<char>(*p))) return true;
    }
    return false;
}

// The Array's "n" as a required count: absent or empty requires nothing.
int ArrayCount(const DOMElement* array) {
    const XMLCh* n = BaseTranslator::GetAttribute(array, Tags::XML_ATT_ARRAY_N);
    return IsEmpty(n) ? kNoCount : BaseTranslator::VerifyInt(n);
}

void CheckCount(int required, size_t entries) {
    if (required != kNoCount && static_cast<size_t>(required) != entries) {
        RaiseMessage(VlmMessageId::kArraySizeMismatch, std::to_string(required), Tags::XML_ATT_ARRAY_N, std::to_string(entries));
    }
}

// The numbers of a numeric array, each made by convert from its entry text.
template <typename Number, typename Convert>
std::vector<Number> ReadNumbers(const DOMElement* array, int expectedCount, Convert convert) {
    if (array == nullptr) {
        RaiseMessage(VlmMessageId::kMissingNode, std::string(Tags::XML_ELE_ARRAY) + ", " + Tags::XML_ELE_XBASISROW + "," +
                                      Tags::XML_ELE_UPERXBASISROW);
    }
    const std::string name = AkXML_820::ToUTF8(array->getTagName());
    int required = kNoCount;
    if (name == Tags::XML_ELE_XBASISROW || name == Tags::XML_ELE_UPERXBASISROW) {
        required = expectedCount;
    } else if (name == Tags::XML_ELE_ARRAY) {
        required = ArrayCount(array);
    } else {
        RaiseMessage(VlmMessageId::kInvalidValueExpect, name, Tags::XML_ELE_ARRAY);
    }
    if (array->getFirstChild() == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_ARRAY);

    const std::string text = AkXML_820::ToUTF8(FirstChildText(array));
    // Entry bounds first, so that the count is checked before any entry is converted.
    std::vector<std::pair<size_t, size_t>> bounds;
    for (size_t i = 0; i < text.size();) {
        if (IsDelimiter(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && !IsDelimiter(text[i])) ++i;
        bounds.emplace_back(start, i - start);
    }
    if (bounds.empty()) RaiseMessage(VlmMessageId::kEmptyIn, Tags::XML_ELE_VALUE, Tags::XML_ELE_ARRAY);
    CheckCount(required, bounds.size());

    std::vector<Number> numbers;
    numbers.reserve(bounds.size());
    for (const auto& [start, length] : bounds) numbers.push_back(convert(text.substr(start, length)));
    return numbers;
}

// One string entry as scanned, with its check of the array's type.
enum class EntryCheck { None, Real, Int };

void AppendEntry(std::vector<std::string>& entries, std::string text, bool escaped, EntryCheck check) {
    if (check == EntryCheck::Real) BaseTranslator::VerifyDouble(text);
    if (check == EntryCheck::Int) BaseTranslator::VerifyInt(text);
    if (escaped) {
        std::string plain;
        plain.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') ++i;
            plain.push_back(text[i]);
        }
        text.swap(plain);
    }
    entries.push_back(std::move(text));
}

// Splits a string array's text into its entries. A blank ends an unquoted entry; a line feed
// and a backslash-quote pair outside quotes neither start nor end one; a double quote starts a
// quoted entry (dropping an open unquoted one) that ends at the next quote not preceded by a
// backslash. A quote left open throws 260156 with the text.
std::vector<std::string> ScanStringEntries(const std::string& text, EntryCheck check) {
    std::vector<std::string> entries;
    const size_t size = text.size();
    bool open = false;
    size_t start = 0;
    size_t i = 0;
    while (i < size) {
        const char c = text[i];
        if (c == '\n') {
            ++i;
        } else if (c == '\\' && i + 1 < size && text[i + 1] == '"') {
            i += 2;
        } else if (c == '"') {
            open = false;
            bool escaped = false;
            size_t end = i + 1;
            for (; end < size; ++end) {
                if (text[end] != '"') continue;
                if (text[end - 1] != '\\') break;
                escaped = true;
            }
            if (end >= size) RaiseMessage(VlmMessageId::kInvalidContent, text, Tags::XML_ELE_ARRAY);
            AppendEntry(entries, text.substr(i + 1, end - i - 1), escaped, check);
            i = end + 1;
        } else if (c == ' ') {
            if (open) AppendEntry(entries, text.substr(start, i - start), false, check);
            open = false;
            ++i;
        } else {
            if (!open) start = i;
            open = true;
            ++i;
        }
    }
    if (open) {
        // An open entry starts at a character that is not a line feed, so it keeps at least that.
        size_t end = size;
        while (text[end - 1] == '\n') --end;
        AppendEntry(entries, text.substr(start, end - start), false, check);
    }
    return entries;
}

} // namespace

std::vector<double> PMMLTranslator::VerifyDoubleArray(const DOMElement* array, int expectedCount) {
    return ReadNumbers<double>(array, expectedCount, [](const std::string& entry) { return VerifyDouble(entry); });
}

std::vector<int> PMMLTranslator::VerifyIntArray(const DOMElement* array, int expectedCount) {
    return ReadNumbers<int>(array, expectedCount, [](const std::string& entry) { return VerifyInt(entry); });
}

std::vector<std::string> PMMLTranslator::ParseStrArray(const DOMElement* array) {
    if (array == nullptr) return {};
    return GetArrayElements(array, GetAttribute(array, Tags::XML_ATT_TYPE));
}

std::vector<std::string> PMMLTranslator::GetArrayElements(const DOMNode* array, const XMLCh* type) {
    const DOMElement* element =
        array != nullptr && array->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<const DOMElement*>(array)
                                                                           : nullptr;
    int required = element != nullptr ? ArrayCount(element) : kNoCount;
    if (required == 0) required = kNoCount;
    if (array == nullptr || array->getFirstChild() == nullptr) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_ARRAY, kSetPredicate);
    }
    const XMLCh* xText = FirstChildText(array);
    if (!HasEntry(xText)) RaiseMessage(VlmMessageId::kEmptyIn, Tags::XML_ELE_VALUE, Tags::XML_ELE_ARRAY);

    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    const std::string text = GetTranscoder()->transcodeTo(xText);
    EntryCheck check = EntryCheck::None;
    if (IsEqual(type, Tags::XML_VAL_ARRAY_TYPE_REAL)) check = EntryCheck::Real;
    if (IsEqual(type, Tags::XML_VAL_ARRAY_TYPE_INT)) check = EntryCheck::Int;
    std::vector<std::string> entries = ScanStringEntries(text, check);
    CheckCount(required, entries.size());
    return entries;
}

BaseTranslator::DOMElement* PMMLTranslator::GetArrayNode(const DOMNode* node) {
    for (DOMNode* child = node != nullptr ? node->getFirstChild() : nullptr; child != nullptr;
         child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && IsEqual(child->getNodeName(), Tags::XML_ELE_ARRAY)) {
            return static_cast<DOMElement*>(child);
        }
    }
    RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_ARRAY, kSetPredicate);
}

XMLCh* PMMLTranslator::ToUTF16(const char* text) const {
    VelmoraTranscoder* transcoder = GetTranscoder();
    return transcoder != nullptr ? transcoder->ChangeChar2XML(text) : nullptr;
}

bool PMMLTranslator::XStrEqualsUTF8Str(const XMLCh* x, const char* text) const {
    std::unique_ptr<XMLCh[]> converted(ToUTF16(text));
    if (converted == nullptr) return false;
    if (x == nullptr) return converted[0] == 0;
    for (size_t i = 0;; ++i) {
        if (x[i] != converted[i]) return false;
        if (x[i] == 0) return true;
    }
}

} // namespace AkVelmoraScore_820

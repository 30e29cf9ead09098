/*
 * Reads child elements, attributes and node lists of a DOM element through the static lookups of
 * BaseTranslator. A read first checks its arguments and gives its missing answer (null, empty
 * text, -1 or 0) when they cannot be used, whatever throwIfMissing says. Most then run the lookup
 * inside ReadOrMissing, where throwIfMissing decides whether a VlmException reaches the caller or
 * turns into that same missing answer. Attribute text is the exception: it picks between a plain
 * and a forced lookup and lets the forced one throw directly.
 */
#include "pmmlcore/DOMElemUtility.h"

#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmException.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// Runs a forced read: its result, or on a failed check the exception again when the caller
// asked for it and the missing answer otherwise.
template <typename Result, typename Read>
Result ReadOrMissing(Read read, Result missing, bool throwIfMissing) {
    try {
        return read();
    } catch (const VlmException&) {
        // The bare throw passes on the same exception object, so a class derived from VlmException
        // keeps its type. Exceptions of other types are not caught here and leave in either mode.
        if (throwIfMissing) throw;
        return missing;
    }
}

} // namespace

DOMElement* DOMElemUtility::GetChildElemByName(DOMElement* element, const std::string& name,
                                               bool throwIfMissing) const {
    if (fpTranslator == nullptr || element == nullptr || name.empty()) return nullptr;
    // Result is named explicitly because a bare nullptr would be deduced as std::nullptr_t, not as
    // an element pointer.
    return ReadOrMissing<DOMElement*>([&] { return BaseTranslator::GetChildByTagForced(element, name); }, nullptr,
                                      throwIfMissing);
}

std::string DOMElemUtility::GetAttributeToString(DOMElement* element, const std::string& name,
                                                 bool throwIfMissing) const {
    if (fpTranslator == nullptr || fpTranscoder == nullptr || element == nullptr || name.empty()) {
        return std::string();
    }
    // An optional attribute reads as written, white space included: only a required one is
    // refused when its value is empty or white space only.
    if (!throwIfMissing) return fpTranscoder->transcodeTo(BaseTranslator::GetAttribute(element, name));
    return fpTranscoder->transcodeTo(BaseTranslator::GetAttributeForced(element, name));
}

// A missing answer of -1 looks the same as an attribute that really holds "-1". A caller that must
// tell them apart passes throwIfMissing, and still gets -1 for a null element or an empty name.
int DOMElemUtility::GetAttributeToInt(DOMElement* element, const std::string& name, bool throwIfMissing) const {
    if (fpTranslator == nullptr || element == nullptr || name.empty()) return -1;
    return ReadOrMissing<int>(
        [&] { return BaseTranslator::VerifyInt(BaseTranslator::GetAttributeForced(element, name)); }, -1,
        throwIfMissing);
}

double DOMElemUtility::GetAttributeToDouble(DOMElement* element, const std::string& name,
                                            bool throwIfMissing) const {
    if (fpTranslator == nullptr || element == nullptr || name.empty()) return -1.0;
    return ReadOrMissing<double>(
        [&] { return BaseTranslator::VerifyDouble(BaseTranslator::GetAttributeForced(element, name)); }, -1.0,
        throwIfMissing);
}

unsigned long DOMElemUtility::GetNodeListLength(DOMElement* element, const std::string& name,
                                                bool throwIfMissing) const {
    if (fpTranslator == nullptr || element == nullptr || name.empty()) return 0;
    return ReadOrMissing<unsigned long>(
        [&] {
            const DOMNodeList* list = BaseTranslator::GetElementsByTagName(element, name);
            return list != nullptr ? static_cast<unsigned long>(list->getLength()) : 0UL;
        },
        0UL, throwIfMissing);
}

// The index counts from 0. An index past the end gives null even with throwIfMissing, because
// nothing is thrown for it. The list is looked up again on each call, so a loop over many items is
// better served by GetDOMNodeList.
DOMElement* DOMElemUtility::GetElemFromNodeList(DOMElement* element, const std::string& name, unsigned long index,
                                                bool throwIfMissing) const {
    if (fpTranslator == nullptr || element == nullptr || name.empty()) return nullptr;
    return ReadOrMissing<DOMElement*>(
        [&]() -> DOMElement* {
            const DOMNodeList* list = BaseTranslator::GetElementsByTagName(element, name);
            if (list == nullptr || index >= list->getLength()) return nullptr;
            return dynamic_cast<DOMElement*>(list->item(index));
        },
        nullptr, throwIfMissing);
}

DOMNodeList* DOMElemUtility::GetDOMNodeList(DOMElement* element, const std::string& name, bool throwIfMissing) const {
    if (element == nullptr || name.empty()) return nullptr;
    return ReadOrMissing<DOMNodeList*>(
        [&]() -> DOMNodeList* {
            DOMNodeList* list = BaseTranslator::GetElementsByTagName(element, name);
            // An empty list is turned into null, so a list that is returned has at least one item
            // and item 0 can be read without a length check.
            return list != nullptr && list->getLength() > 0 ? list : nullptr;
        },
        nullptr, throwIfMissing);
}

} // namespace AkVelmoraScore_820

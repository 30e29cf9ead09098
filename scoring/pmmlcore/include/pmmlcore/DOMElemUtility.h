#ifndef PMMLCORE_DOMELEMUTILITY_H
#define PMMLCORE_DOMELEMUTILITY_H

#include "pmmlcore/BaseTranslator.h"

#include <string>

namespace AkVelmoraScore_820 {

class PMMLTranslator;

/// Reads optional parts of a document for plug-in code: each operation takes a last argument
/// that says whether a missing or invalid item throws (the translator's VlmException) or gives
/// the operation's "missing" answer. Without a translator, for a null element or an empty name,
/// the missing answer comes at once. Lends the translator and the transcoder; lives no longer
/// than the translator.
class DOMElemUtility {
public:
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
    using DOMNodeList = XERCES_CPP_NAMESPACE::DOMNodeList;

    DOMElemUtility(PMMLTranslator* translator, VelmoraTranscoder* transcoder)
        : fpTranslator(translator), fpTranscoder(transcoder) {}
    virtual ~DOMElemUtility() = default;

    /// The first direct child element of that name; missing: null.
    DOMElement* GetChildElemByName(DOMElement* element, const std::string& name, bool throwIfMissing) const;
    /// The attribute in the output encoding (needs the transcoder); missing: the empty text.
    std::string GetAttributeToString(DOMElement* element, const std::string& name, bool throwIfMissing) const;
    /// The attribute as an integer; missing or not an integer: -1.
    int GetAttributeToInt(DOMElement* element, const std::string& name, bool throwIfMissing) const;
    /// The attribute as a number; missing or not a number: -1.
    double GetAttributeToDouble(DOMElement* element, const std::string& name, bool throwIfMissing) const;
    /// The number of descendant elements of that name; missing: 0.
    unsigned long GetNodeListLength(DOMElement* element, const std::string& name, bool throwIfMissing) const;
    /// The index-th descendant element of that name; missing or index not below the count: null.
    DOMElement* GetElemFromNodeList(DOMElement* element, const std::string& name, unsigned long index,
                                    bool throwIfMissing) const;
    /// The descendant elements of that name when there is at least one; missing: null. Does not
    /// need the translator.
    DOMNodeList* GetDOMNodeList(DOMElement* element, const std::string& name, bool throwIfMissing) const;

private:
    PMMLTranslator* fpTranslator;
    VelmoraTranscoder* fpTranscoder;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef SCOREHUB_SCORINGBASEPARSER_H
#define SCOREHUB_SCORINGBASEPARSER_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNode;
class DOMNodeList;
XERCES_CPP_NAMESPACE_END

namespace AkScoring_820 {

class ScoringTranscoder;

/// The base of the DOM readers of the scoring road: element navigation, attribute access,
/// strict number parsing and narrow-text conversion through an optional transcoder. Tag and
/// attribute names are compared exactly (no namespace handling). The XML library must be started
/// while its text operations run.
class ScoringBaseParser {
public:
    ScoringBaseParser() = default;
    /// Deletes the transcoder.
    virtual ~ScoringBaseParser();
    ScoringBaseParser(const ScoringBaseParser&) = delete;
    ScoringBaseParser& operator=(const ScoringBaseParser&) = delete;

    /// The first child element of `node` with that tag; null when `node` is null or none.
    static XERCES_CPP_NAMESPACE::DOMElement* GetFirstChildElement(XERCES_CPP_NAMESPACE::DOMNode* node,
                                                                  const std::string& name);
    /// The next following sibling element with that tag; null when `node` is null or none.
    static XERCES_CPP_NAMESPACE::DOMElement* GetNextSiblingElement(XERCES_CPP_NAMESPACE::DOMNode* node,
                                                                   const std::string& name);
    /// The first child element; null when `node` is null or none.
    static XERCES_CPP_NAMESPACE::DOMElement* GetFirstChildElement(XERCES_CPP_NAMESPACE::DOMNode* node);
    /// The next sibling element; null when `node` is null or none.
    static XERCES_CPP_NAMESPACE::DOMElement* GetNextSiblingElement(XERCES_CPP_NAMESPACE::DOMNode* node);
    /// `node` when it is an element with that tag, else null.
    static XERCES_CPP_NAMESPACE::DOMElement* AsElement(XERCES_CPP_NAMESPACE::DOMNode* node, const std::string& name);
    /// `node` when it is a non-null element, else null.
    static XERCES_CPP_NAMESPACE::DOMElement* AsElement(XERCES_CPP_NAMESPACE::DOMNode* node);
    /// The descendant elements of `element` with that tag in document order (the library's
    /// list, owned by the document); null for a null element.
    static XERCES_CPP_NAMESPACE::DOMNodeList* GetElementsByTagName(const XERCES_CPP_NAMESPACE::DOMElement* element,
                                                                   const std::string& name);
    /// The same over the whole document; null for a null document.
    static XERCES_CPP_NAMESPACE::DOMNodeList* GetElementsByTagName(const XERCES_CPP_NAMESPACE::DOMDocument* document,
                                                                   const std::string& name);
    /// The attribute's value (an empty value gives an empty text); null when `element` is null
    /// or has no such attribute.
    static const XMLCh* GetAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name);
    /// As above when `node` is a non-null element, else null.
    static const XMLCh* GetAttribute(const XERCES_CPP_NAMESPACE::DOMNode* node, const std::string& name);
    /// -1 when the attribute is absent (out unchanged), 0 when ParseInt read it into `out`, 1
    /// when it is present but not a valid integer (out unchanged).
    static int GetIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name, int& out);
    /// The same with ParseDouble.
    static int GetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name,
                                  double& out);
    /// True when `element` is non-null and its tag name equals `name`.
    static bool TagNameEquals(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name);

    /// True and `out` set when the text is an optional sign followed by digits ("+5", "-5",
    /// "007") whose value fits an int; false and `out` unchanged otherwise (the empty text, a
    /// lone sign, a misplaced sign, any other character, a value out of range). `text` must not
    /// be null.
    static bool ParseInt(const XMLCh* text, int& out);
    static bool ParseInt(const std::string& text, int& out);
    /// True and `out` set when the text is a decimal real: digits with at most one '.', not
    /// last and not directly before the exponent, one exponent mark 'e' or 'E' neither first nor
    /// last, a sign only first or directly after the mark. The value is read in the classic
    /// locale (a point as decimal separator, whatever the process's locale). False and `out`
    /// unchanged for any other text, for a text that holds no number and for a value beyond the
    /// range of a double. `text` must not be null.
    static bool ParseDouble(const XMLCh* text, double& out);
    static bool ParseDouble(const std::string& text, double& out);
    /// The integer value; throws ScoringException 3 "Invalid integer string -- <text>" when
    /// ParseInt refuses the text.
    static int VerifyInt(const XMLCh* text);
    static int VerifyInt(const std::string& text);
    /// The real value; throws ScoringException 3 "Invalid double string -- <text>" when
    /// ParseDouble refuses the text.
    static double VerifyDouble(const XMLCh* text);
    static double VerifyDouble(const std::string& text);
    /// True when `text` equals `s` unit for unit; a null `text` equals only the empty string.
    static bool IsEqual(const XMLCh* text, const std::string& s);
    /// The decimal text of `value`.
    static std::string ToString(int value);

    /// Replaces the transcoder by a new one for `encoding`.
    void CreateTranscoder(const std::string& encoding);
    /// Deletes the transcoder.
    void FreeTranscoder();
    /// The narrow form of `text`: empty for null; through the transcoder when one exists (an
    /// invalid one gives empty texts), otherwise the library's default conversion.
    std::string ToString(const XMLCh* text) const;
    /// With a transcoder: whether the transcoded text equals `s` byte for byte; without one, as
    /// IsEqual.
    bool IsEqualEx(const XMLCh* text, const std::string& s) const;

protected:
    ScoringTranscoder* fpTranscoder = nullptr;
};

} // namespace AkScoring_820

#endif

#ifndef PMMLCORE_BASETRANSLATOR_H
#define PMMLCORE_BASETRANSLATOR_H

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreTranslator.h"

#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMNodeList;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {

class ScoreValue;
class VelmoraTranscoder;

/// What every translator shares: DOM access with the required-element and required-attribute
/// checks, number and date-time checks of texts, and the conversion of parser texts to the
/// output encoding. Every check that fails throws a VlmException with its numbered message.
/// Only the whole-document entry is left to the derived translator; the other entries answer
/// null.
class BaseTranslator : public ScoreTranslator {
public:
    using DOMDocument = XERCES_CPP_NAMESPACE::DOMDocument;
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
    using DOMNode = XERCES_CPP_NAMESPACE::DOMNode;
    using DOMNodeList = XERCES_CPP_NAMESPACE::DOMNodeList;

    BaseTranslator() = default;
    BaseTranslator(const BaseTranslator&) = delete;
    BaseTranslator& operator=(const BaseTranslator&) = delete;
    /// Deletes the transcoder.
    ~BaseTranslator() override;

    ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding) override;
    ScoreModel* ParseFromTree(const std::string& fileName, const std::string& encoding) override;
    ScoreModel* ParseFromTree(DOMElement* element, ScoreDictionary* dataDict, ScoreDictionary* derivedDict,
                              const std::string& encoding) override;
    ScoreModel* ParseFromTree(DOMElement* element, ScoreModel* parent, const std::string& encoding) override;
    ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding, const std::string& auxText) override;
    using ScoreTranslator::ParseFromTree;

    /// Makes the translator's transcoder for the output encoding ("UTF-8" when empty), replacing
    /// one made before. An encoding the transcoding service does not know throws message 260303
    /// (the name, "encoding") and leaves the translator as it was.
    void CreateTranscoder(const std::string& encoding);
    /// The translator's transcoder; null before CreateTranscoder.
    VelmoraTranscoder* GetTranscoder() const { return fpTranscoder; }
    /// The parser text in the output encoding (without a transcoder: in the local code page);
    /// empty for null.
    std::string ToString(const XMLCh* text) const;
    /// A new value of the variable's type read from the text, owned by the caller: a string
    /// value of the text (the parser-text form needs the transcoder), a number (VerifyDouble) or
    /// a date-time value of the variable's date-time type whose text must be a number; null for
    /// a null variable or another type. A failed check throws before anything is made.
    ScoreValue* CarefullyMakeVarValue(const ScoreDictVar* var, const XMLCh* text) const;
    ScoreValue* CarefullyMakeVarValue(const ScoreDictVar* var, const std::string& text) const;

    /// The first child, or next sibling, that is an element; null for null or none.
    static DOMElement* GetFirstChildElt(DOMNode* node);
    static DOMElement* GetNextSiblingElt(DOMNode* node);
    /// The first direct child element whose tag name equals name exactly; null when none.
    static DOMElement* GetChildByTag(DOMNode* node, const std::string& name);
    /// As GetChildByTag; none throws message 260114 with the name.
    static DOMElement* GetChildByTagForced(DOMNode* node, const std::string& name);
    /// As GetChildByTag with a parser-text name, which this call takes over and releases.
    static DOMElement* GetChildTag(DOMNode* node, XMLCh* name);
    /// As GetChildTag; none throws message 260114 with the name.
    static DOMElement* GetChildTagForced(DOMNode* node, XMLCh* name);
    /// The descendant elements of that tag name in document order (a list the DOM owns); a
    /// null element or document throws message 260114 with the name.
    static DOMNodeList* GetElementsByTagName(const DOMElement* element, const std::string& name);
    static DOMNodeList* GetElementsByTagName(const DOMDocument* document, const std::string& name);
    /// The descendant elements of that tag name in document order, found by one walk of the
    /// element's subtree; a null element throws message 260114 with the name. The DOM keeps
    /// every list it makes in one table per document, searched at each request, so a reader
    /// that asks each of many elements for its own list spends the square of their number:
    /// this walk leaves nothing in the document.
    static std::vector<DOMElement*> GetDescendantsByTag(const DOMElement* element, const std::string& name);
    /// The attribute's parser text; a missing attribute reads as the empty text.
    static const XMLCh* GetAttribute(const DOMElement* element, const std::string& name);
    /// As GetAttribute for a required attribute: a missing attribute, or one whose value is
    /// empty or white space only (such an attribute counts as absent: it names nothing and is no
    /// value), throws message 260120 with the attribute's name and the element's tag name.
    static const XMLCh* GetAttributeForced(const DOMElement* element, const std::string& name);
    /// Whether a parser text is null, empty or XML white space only (spaces, tabs, carriage
    /// returns, line feeds): the value of a required attribute that is refused as an empty one.
    static bool IsBlank(const XMLCh* text);
    /// As GetAttributeForced for a required attribute whose empty value is a value of its own
    /// (the text of a category, the value of a predicate, a field's valid value): only a missing
    /// attribute throws message 260120; an empty one reads as the empty text.
    static const XMLCh* GetAttributePresent(const DOMElement* element, const std::string& name);
    /// A number in the document's form (the text trimmed of spaces, read in the classic
    /// locale); anything else throws message 260151 with the trimmed text and "double".
    static double VerifyDouble(const std::string& text);
    static double VerifyDouble(const XMLCh* text);
    /// A whole-text decimal integer with at most one leading sign that fits an int (not
    /// trimmed); anything else throws message 260151 with the text and "integer".
    static int VerifyInt(const std::string& text);
    static int VerifyInt(const XMLCh* text);
    /// A date-time text of the type as a number in the type's unit; an invalid text throws
    /// message 260151 with the text and "dateTime".
    static double VerifyDateTime(const std::string& text, ScoreDictVar::DateTimeType type);
    static double VerifyDateTime(const XMLCh* text, ScoreDictVar::DateTimeType type);
    /// The text without leading and trailing spaces (the space character only); a text of
    /// spaces only comes back unchanged.
    static std::string TrimBlanks(const std::string& text);
    /// Whether the parser text equals the text exactly: through the transcoder when one is
    /// given (the parser text in the output encoding, compared byte for byte), else as parser
    /// texts unit for unit.
    static bool IsEqual(const XMLCh* x, const std::string& s);
    // The same for a name given as a C string, compared without making a string of it.
    static bool IsEqual(const XMLCh* x, const char* s);
    static bool IsEqual(VelmoraTranscoder* transcoder, const XMLCh* x, const std::string& s);

protected:
    // Deletes the transcoder and forgets it.
    void DeleteTranscoder();

private:
    VelmoraTranscoder* fpTranscoder = nullptr;
};

} // namespace AkVelmoraScore_820

#endif

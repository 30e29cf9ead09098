#ifndef PMMLCORE_SCORETRANSLATOR_H
#define PMMLCORE_SCORETRANSLATOR_H

#include <xercesc/util/XercesDefs.hpp>

#include <istream>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {

class ScoreDictionary;
class ScoreModel;

/// Turns a model document, or one element of it, into a scoring model. Every entry answers a
/// new model owned by the caller, or null when the translator does not serve that entry; a
/// reader that fails throws a VlmException. Destroying the translator never destroys a model
/// it returned. An interface without data; the virtual slot order is part of the interface.
class ScoreTranslator {
public:
    virtual ~ScoreTranslator() = default;
    /// A whole parsed document.
    virtual ScoreModel* ParseFromTree(XERCES_CPP_NAMESPACE::DOMDocument* document, const std::string& encoding) = 0;
    /// A document stream.
    virtual ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding) = 0;
    /// A document file.
    virtual ScoreModel* ParseFromTree(const std::string& fileName, const std::string& encoding) = 0;
    /// A nested model element over given dictionaries.
    virtual ScoreModel* ParseFromTree(XERCES_CPP_NAMESPACE::DOMElement* element, ScoreDictionary* dataDict,
                                      ScoreDictionary* derivedDict, const std::string& encoding) = 0;
    /// A nested model element of a parent model.
    virtual ScoreModel* ParseFromTree(XERCES_CPP_NAMESPACE::DOMElement* element, ScoreModel* parent,
                                      const std::string& encoding) = 0;
    /// A document stream with an auxiliary text.
    virtual ScoreModel* ParseFromTree(std::istream& in, const std::string& encoding, const std::string& auxText) = 0;

protected:
    ScoreTranslator() = default;
    ScoreTranslator(const ScoreTranslator&) = default;
    ScoreTranslator& operator=(const ScoreTranslator&) = default;
};

} // namespace AkVelmoraScore_820

#endif

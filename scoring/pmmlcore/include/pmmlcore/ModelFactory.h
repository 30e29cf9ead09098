#ifndef PMMLCORE_MODELFACTORY_H
#define PMMLCORE_MODELFACTORY_H

#include <istream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreDictionary;
class ScoreModel;

/// Turns a model document into a scoring model: parses it (with the hardened parser), chooses
/// the model element by the names list, loads the plug-in that serves it and lets the plug-in's
/// translator build the model. Every failure is a VlmException with one numbered message;
/// exceptions of a translator pass through unchanged after the factory has released its
/// translator, parser and parser scope. The returned model belongs to the caller; null means
/// the translator built none. Static members only.
class ModelFactory {
public:
    /// The names list of the last top-level build, used by the nested forms given an empty
    /// list. Process-wide and not locked: the caller serialises builds on several threads.
    static std::vector<std::string> fModelNames;

    /// From a PMML file (UTF-8 name) with the names list read from namesFile ("modeldll.txt"
    /// when empty). 260103: the names file cannot be opened; 260104: the PMML file cannot be.
    static ScoreModel* MakeModelFromXML(const std::string& pmmlFile, const std::string& namesFile,
                                        const std::string& encoding);
    static ScoreModel* MakeModelFromXML(const std::string& pmmlFile, const std::string& namesFile,
                                        const std::string& encoding, const std::string& auxText);
    /// From a seekable document stream. The names list decides, in its own order, which model
    /// element is served ("vorn-ml" documents with a regression model and "Tree" documents serve
    /// their fixed element); a document with a "NearestNeighborModel" element goes to that
    /// translator's stream entry with the auxiliary text.
    static ScoreModel* MakeModelFromXML(std::istream& in, const std::vector<std::string>& names,
                                        const std::string& encoding);
    static ScoreModel* MakeModelFromXML(std::istream& in, const std::vector<std::string>& names,
                                        const std::string& encoding, const std::string& auxText);
    /// A nested model of a parent model from an element (a DOMElement) of a document that a
    /// top-level build still holds; an empty names list means fModelNames.
    static ScoreModel* MakeModelFromXML(void* element, const std::vector<std::string>& names, ScoreModel* parent,
                                        const std::string& encoding);
    /// A nested model over given data and derived-field dictionaries.
    static ScoreModel* MakeModelFromXML(void* element, const std::vector<std::string>& names,
                                        ScoreDictionary* dataDict, ScoreDictionary* derivedDict,
                                        const std::string& encoding);
    /// Reads a names file: every token between blanks, commas, tabs and newlines, in file
    /// order (at most 32,766 characters of a line). 260103 naming the file when it cannot be
    /// opened ("modeldll.txt" when the name is empty).
    static void GetModelNames(const std::string& fileName, std::vector<std::string>& list);
};

} // namespace AkVelmoraScore_820

#endif

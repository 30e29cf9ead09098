#ifndef PMMLCORE_MODELFACTORY_H
#define PMMLCORE_MODELFACTORY_H

#include <istream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreDictionary;
class ScoreModel;
class TransformationDictionary;

/// Turns a model document into a scoring model: parses it (with the hardened parser), chooses
/// the model element by the names list, loads the plug-in that serves it and lets the plug-in's
/// translator build the model. Every failure is a VlmException with one numbered message;
/// exceptions of a translator pass through unchanged after the factory has released its
/// translator, parser and parser scope. The returned model belongs to the caller; null means
/// the translator built none. Static members only.
class ModelFactory {
public:
    /// The names list of the last top-level build on the calling thread, used by the nested
    /// forms given an empty list. One per thread, so that builds on several threads at once
    /// neither race on it nor see each other's list; a nested build runs on the thread of its
    /// top-level build.
    static thread_local std::vector<std::string> fModelNames;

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
    /// From a document already parsed (a DOMDocument that stays the caller's): the checks, the
    /// choice of the model element and the plug-in's whole reading as for a parsed stream, without
    /// writing the document out and parsing it again. The nearest-neighbour plug-in reads only
    /// streams: a document with a "NearestNeighborModel" element goes through the stream form.
    static ScoreModel* MakeModelFromDocument(void* document, const std::vector<std::string>& names,
                                             const std::string& encoding);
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
    /// Reads only a PMML document's DataDictionary and TransformationDictionary, without a
    /// plug-in: the data dictionary goes to dataDict, and the derived fields come back as a new
    /// transformation dictionary with its derived record set up (null when it holds no
    /// DerivedField). Both belong to the caller. A document whose root is not "PMML" answers
    /// null and leaves dataDict as it was. Failures throw: 260103 for a file that cannot be
    /// opened (the name is used as given), 260110 without a root element, 260114 naming a
    /// missing dictionary element (dataDict untouched), and the readers' messages; a data
    /// dictionary already read stays in dataDict when the derived fields then fail. The
    /// encoding is the output encoding of the texts (UTF-8 when empty).
    static TransformationDictionary* GetTransformationDictionaryFromXML(const std::string& pmmlFile,
                                                                        ScoreDictionary*& dataDict,
                                                                        const std::string& encoding);
    static TransformationDictionary* GetTransformationDictionaryFromXML(std::istream& in, ScoreDictionary*& dataDict,
                                                                        const std::string& encoding);
};

} // namespace AkVelmoraScore_820

#endif

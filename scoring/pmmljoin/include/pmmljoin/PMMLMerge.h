#ifndef PMMLJOIN_PMMLMERGE_H
#define PMMLJOIN_PMMLMERGE_H

// Merges a transformation document (a PMML document whose TransformationDictionary holds
// derived fields) into a model document: the result holds the model document's root, header,
// build task and models, one DataDictionary of the fields a scorer must be given and one
// TransformationDictionary with every derived field. Each model's MiningSchema is rewritten so
// that it asks for the raw fields its derived mining fields are computed from; those derived
// mining fields are set aside in a "DerivedFields" extension of the schema.
//
// Tag names are compared exactly; the "name" attributes of fields are compared ignoring case.

#include "pmmljoin/PMMLMergeResult.h"
#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace PMMLMerge_810 {

class PMMLMerge {
public:
    /// Initialises the XML parser library (under the process-wide guard) for the object's life.
    PMMLMerge();
    /// A copy initialises the library again for its own life; it has no other state.
    PMMLMerge(const PMMLMerge&);
    PMMLMerge& operator=(const PMMLMerge&) { return *this; }
    /// Terminates the XML parser library again when this object initialised it.
    virtual ~PMMLMerge();

    /// Stream form: reads both streams to their end (each up to its first zero byte), then
    /// merges the texts as the text form does and writes the merged text to `merged` when the
    /// result is 0; nothing is written otherwise. An empty transformation text answers 300001,
    /// then an empty model text 300002; otherwise the text form's result.
    int mergePMML(std::istream& transformation, std::istream& model, std::ostream& merged, std::string& error);

    /// Text form: parses both texts (each up to its first zero byte) with the safe parser (the
    /// transformation text first) and
    /// merges them; on 0 `merged` receives the merged document as pretty-printed UTF-8 text
    /// without byte-order mark. A text that cannot be parsed answers 300001 (transformation) or
    /// 300002 (model); no exception leaves. Other results are the document form's, and 300004
    /// when the merged document cannot be written. `merged` is untouched unless the result is 0.
    int mergePMML(std::string transformation, std::string model, std::string& merged, std::string& error);

    /// Document form: checks both documents' shapes (300001, 300002) before anything is built,
    /// then assembles the merged document. On 0 `merged` receives a new document that the
    /// caller owns (release it); otherwise `merged` is untouched. The input documents are
    /// neither taken over nor changed. 300003 with the predicted field's name when a MiningSchema
    /// cannot be rewritten; 300004 with its text when the DOM implementation is missing or an
    /// exception is raised during the assembly; 300001 when derived fields refer to themselves.
    int mergePMML(XERCES_CPP_NAMESPACE::DOMDocument* transformation, XERCES_CPP_NAMESPACE::DOMDocument* model,
                  XERCES_CPP_NAMESPACE::DOMDocument*& merged, std::string& error);

    /// True when the document is a transformation document: root "PMML", then "Header",
    /// "DataDictionary", an optional "MiningBuildTask" and "TransformationDictionary".
    bool checkTransPMML(XERCES_CPP_NAMESPACE::DOMDocument* document);
    /// True when the document is a model document of version 4.1, 4.0, 3.2 or 3.1 with a
    /// header, a data dictionary and a run of models (or an Extension) after its dictionaries.
    bool checkModelPMML(XERCES_CPP_NAMESPACE::DOMDocument* document);

    /// The element that the "/"-separated path reaches from `node` (a document or an element),
    /// the last step's match counted by `index` from 0; null when a step finds nothing. An
    /// element step keeps a child element with that tag (applied to a document: the root); a
    /// step "@attr=value" keeps the element reached before it or one of its following siblings
    /// whose attribute equals the value ignoring case. An attribute step takes the rest of the
    /// path as its value, so a value may contain "/".
    XERCES_CPP_NAMESPACE::DOMElement* getTheElement(XERCES_CPP_NAMESPACE::DOMNode* node, std::string path, int index);
    /// The first child element of `parent` whose "name" equals that of `field` ignoring case
    /// (an absent name is the empty name); null when none.
    XERCES_CPP_NAMESPACE::DOMElement* findElement(XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                  XERCES_CPP_NAMESPACE::DOMElement* field);
    /// A copy of `element` in `document`: its attributes, its element children (copied the same
    /// way) and its text children, in document order; other kinds of node are dropped.
    XERCES_CPP_NAMESPACE::DOMElement* importElement(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                                    XERCES_CPP_NAMESPACE::DOMElement* element);
    /// The parser text as UTF-8 (empty for null).
    std::string transcode(const XMLCh* text);

    /// Moves the schema's mining fields that name derived fields of `transformations` into the
    /// schema's "DerivedFields" extension (inserted as its first child) and adds the raw fields
    /// they need as mining fields, each once, in first-seen order. False, with `error` the
    /// field's name, when a needed raw field is the schema's predicted field; false with `error`
    /// untouched when derived fields refer to themselves. True for a null schema or dictionary.
    bool processMiningSchema(XERCES_CPP_NAMESPACE::DOMElement* schema, XERCES_CPP_NAMESPACE::DOMElement* transformations,
                             std::string& error);
    /// Appends to `names` the fields that the expression under `element` names through
    /// FieldRef, Discretize, FieldColumnPair and NormContinuous, each once; always true.
    bool getRelativeVars(XERCES_CPP_NAMESPACE::DOMElement* element, std::vector<std::string>& names);
    /// Replaces every derived field in `names` by the fields it is computed from, until only
    /// raw fields are left. False, with `names` unspecified, when a derived field depends on
    /// itself directly or through other derived fields.
    bool getOriginalVars(XERCES_CPP_NAMESPACE::DOMElement* transformations, std::vector<std::string>& names);
    /// Appends a MiningField for each name that the schema lacks (ignoring case). False, with
    /// `error` the name, when the name is the schema's predicted field.
    bool addMiningFields(XERCES_CPP_NAMESPACE::DOMElement* schema, std::vector<std::string>& names, std::string& error);
    /// Removes and releases the derived field's "Value" child elements.
    void clearValues(XERCES_CPP_NAMESPACE::DOMElement* derivedField);
    /// Copies the data field's optype, values, intervals, invalid ranges and extensions onto the
    /// derived field (missing values and invalid ranges in a "MissingValues" extension, intervals
    /// in "VariableInterval" extensions).
    void copyValues(XERCES_CPP_NAMESPACE::DOMElement* dataField, XERCES_CPP_NAMESPACE::DOMElement* derivedField);

private:
    // Elements found by their "name" ignoring case, first in document order; built once where
    // the merge would otherwise search the same children once per field.
    class NameIndex;

    // getOriginalVars with the derived fields found through an index of the dictionary's
    // elements from its first DerivedField on.
    bool OriginalVars(std::vector<std::string>& names, const NameIndex& derived);
    // The mining-schema rewrite with its three outcomes: 0, kBadTransformation for a cycle of
    // derived fields, kSchemaNotRewritten with `error` set.
    int RewriteMiningSchema(XERCES_CPP_NAMESPACE::DOMElement* schema, XERCES_CPP_NAMESPACE::DOMElement* transformations,
                            std::string& error);
    // The assembly after the checks; exceptions reach the caller.
    int Assemble(XERCES_CPP_NAMESPACE::DOMDocument* transformation, XERCES_CPP_NAMESPACE::DOMDocument* model,
                 XERCES_CPP_NAMESPACE::DOMDocument*& merged, std::string& error);
    // The merged document written as UTF-8 text; 300004 when it cannot be written.
    int Serialise(XERCES_CPP_NAMESPACE::DOMDocument* document, std::string& text, std::string& error);

    AkXML_820::AkXPlatformInit fPlatform;
};

} // namespace PMMLMerge_810

#endif

#ifndef XMLPARSE_AKPMMLPARSER_H
#define XMLPARSE_AKPMMLPARSER_H

#include "xmlparse/AkXPlatformInit.h"

#include "statbase/core/AkStatus.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace AkXML_820 {

class AkXSafeDOMParser;
class AkXErrorCollector;
class AkVarList;
class AkUniStats;

// The DOM reader of a PMML document: parses a stream, requires the root "PMML" and its
// "DataDictionary", notes the "TransformationDictionary", and turns the dictionary's fields
// into variables of a variable list; it also reads the univariate statistics of a model
// element. The parser library is initialised for the reader's lifetime; the parser is made
// safe (AkXSafeParser.h) and never opens anything outside the document.
//
// Statuses: 103 set-up failed (for the reader's life); 104 the parse failed or gave no
// document; 105 the root is not "PMML"; 106 no "DataDictionary"; 107 no document held;
// 108 a required attribute absent; 109 a malformed value; 110 bins asked for and not found;
// 111 the variable list refused a field; 112 no model element; 113 a required element absent;
// 114 a bad frequency list; 115 an inconsistent histogram; 116 invalid statistics.
class AkPMMLParser {
public:
    AkPMMLParser();
    virtual ~AkPMMLParser();
    AkPMMLParser(const AkPMMLParser&) = delete;
    AkPMMLParser& operator=(const AkPMMLParser&) = delete;

    // Parses a document from the stream; every element obtained from an earlier document
    // becomes invalid. Returns the reader's new status.
    virtual AkCommon_820::AkStatus ParseToDOM(std::istream& stream);

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    std::string GetXercesMessage() const { return fMessage; }
    XERCES_CPP_NAMESPACE::DOMElement* GetRootElement() const { return fpRoot; }

    // Adds the DataField entries (all of them when names is empty, otherwise those whose name
    // is listed, in dictionary order) to the list as input variables: measurement level from
    // "optype", categories and their labels, user-missing values and range; "dataType" must be
    // "string", "double", "float" or "integer", and a numeric field's values must read as
    // numbers (109 otherwise). With useBins a continuous field must have a
    // Discretize in the TransformationDictionary (110 otherwise) and is binned at its cut points.
    // The first failing field ends the reading; the fields before it stay in the list. The
    // reader's own status does not change.
    AkCommon_820::AkStatus FillVarList(AkVarList& list, const std::vector<std::string>& names, bool useBins) const;

    // The bins of the field's first "Discretize" in the "TransformationDictionary": the first
    // interval's left margin, then every interval's right margin (absent or unreadable margins
    // give the lowest or highest finite double), and the "binValue" texts. True when found;
    // both outputs are emptied first.
    bool SetBinsFrTransDict(const std::string& field, std::vector<double>& cuts,
                            std::vector<std::string>& binValues) const;

    // Chooses the model element whose statistics are read; false (and nothing changes) unless
    // the status is OK and a document is held.
    bool SetModelElmt(XERCES_CPP_NAMESPACE::DOMElement* modelElement);

    // Reads the next UnivariateStats entry of the chosen model element into the record. The
    // cursor is the entry read last (null to start); it is moved to the entry read, and comes
    // back null when there is none more (the answer is then OK and the record unchanged). A
    // categorical entry gives a categorical record; one with NumericInfo a continuous record
    // with its summary values and its histogram (empty without ContStats). On a failure the
    // cursor rests on the failing entry and the record keeps its contents, except for 116
    // after the record was built: the record is then the entry's, and fails its validity test.
    // Statuses: the reader's own when not OK; 107 no document; 112 no model element; then as
    // listed above (108, 109, 113 to 116).
    AkCommon_820::AkStatus FillUniStats(AkUniStats& record, XERCES_CPP_NAMESPACE::DOMElement*& cursor) const;

protected:
    // Which field declarations are read, and how.
    enum FieldSource {
        PMMLDataFields,      // DataField entries, as a PMML reader
        SettingsDataFields,  // DataField entries, as a build-settings reader
        SettingsDerivedFields  // DerivedField entries, as a build-settings reader
    };
    // The filling shared by this reader and the build-settings reader.
    AkCommon_820::AkStatus FillFields(AkVarList& list, FieldSource source, const std::vector<std::string>* names,
                                      bool useBins) const;

    XERCES_CPP_NAMESPACE::DOMDocument* GetDocumentPtr() const { return fpDocument; }
    XERCES_CPP_NAMESPACE::DOMElement* GetDataDictionary() const { return fpDataDictionary; }
    XERCES_CPP_NAMESPACE::DOMElement* GetTransDictionary() const { return fpTransDictionary; }
    XERCES_CPP_NAMESPACE::DOMElement* GetModelElement() const { return fpModelElement; }
    void SetStatus(const AkCommon_820::AkStatus& status) { fStatus = status; }

private:
    void ClearDocument();

    AkXPlatformInit fPlatform;  // first member: the library outlives the parser
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXErrorCollector> fpErrors;
    std::unique_ptr<AkXSafeDOMParser> fpParser;
    std::string fMessage;
    XERCES_CPP_NAMESPACE::DOMDocument* fpDocument;
    XERCES_CPP_NAMESPACE::DOMElement* fpRoot;
    XERCES_CPP_NAMESPACE::DOMElement* fpDataDictionary;
    XERCES_CPP_NAMESPACE::DOMElement* fpTransDictionary;
    XERCES_CPP_NAMESPACE::DOMElement* fpModelElement;
};

} // namespace AkXML_820

#endif

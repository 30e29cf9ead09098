#ifndef KNNEVAL_KNNPARSERHANDLERS_H
#define KNNEVAL_KNNPARSERHANDLERS_H

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

// The SAX handlers that turn a NearestNeighborModel document into the builder's two inputs: a
// build-settings document (the copied or a generated build task, then the data and
// transformation dictionaries) and a ";"-separated training-data file. Every piece of copied
// XML goes through a formatter whose target is this object; writeChars routes the bytes to the
// settings document, the data file or the column bookkeeping.
class KnnParserHandlers : public XERCES_CPP_NAMESPACE::DefaultHandler, public XERCES_CPP_NAMESPACE::XMLFormatTarget {
public:
    // The case-identifier field added to the settings of a generated build task.
    static constexpr const char kIndexField[] = "$CNT_Index";

    // Creates both temporary files (see KNNMakeTempFile) and writes the XML declaration.
    // Throws KNNScoreError (level 4) when a file cannot be made; the formatter's XMLException
    // for an unknown encoding comes first, before any file exists.
    KnnParserHandlers(const std::string& encoding, XERCES_CPP_NAMESPACE::XMLFormatter::UnRepFlags unRep,
                      const std::string& prefix);
    ~KnnParserHandlers() override;
    KnnParserHandlers(const KnnParserHandlers&) = delete;
    KnnParserHandlers& operator=(const KnnParserHandlers&) = delete;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const formatter) override;

    bool SetCaseIDVar(const std::string& name) { fCaseIDVar = name; return true; }
    bool SetFocalVar(const std::string& name) { fFocalVar = name; return true; }
    bool SetDistMetric(const std::string& metric) { fDistMetric = metric; return true; }
    bool SetTarget(const std::string& name) { fTarget = name; return true; }
    bool SetInputs(const std::vector<std::string>& inputs) { fvInputs = inputs; return true; }
    bool SetNeedCreateMBT(bool on) { fCreateBuildTask = on; return true; }
    bool SetMiningBuildTaskExist(bool on) { fBuildTaskExists = on; return true; }
    bool SetNumOfDataField(int n) { fNumDataFields = n; return true; }
    bool SetVarNameListInDataFields(const std::map<std::string, int>& names) { fDataFieldNames = names; return true; }
    // The number of neighbours and the prediction function ("Mean" or "Median") of a
    // generated build task.
    bool SetSpecifiedK(int k) { fSpecifiedK = k; return true; }
    bool SetPredValFunc(const std::string& function) { fPredValFunc = function; return true; }

    bool IsNeedCreateMBT() const { return fCreateBuildTask; }
    bool IsMiningBuildTaskExist() const { return fBuildTaskExists; }
    std::string GetCaseIDVar() const { return fCaseIDVar; }
    std::string GetFocalVar() const { return fFocalVar; }
    std::string GetDistMetric() const { return fDistMetric; }
    std::string GetTarget() const { return fTarget; }
    std::vector<std::string> GetInputs() const { return fvInputs; }
    std::map<std::string, int> GetVarNameListInDataFields() const { return fDataFieldNames; }
    std::string GetXmlFileName() const { return fSettingsName; }
    std::string GetDataFileName() const { return fDataName; }
    int GetVarNum() const { return fVarNum; }
    std::vector<std::string> GetVarNames() const { return fvVarNames; }
    const std::vector<std::string>& GetPredictorVars() const { return fvPredictors; }
    const std::string& GetPredictedVar() const { return fPredicted; }
    /// The attribute texts of the model's Target elements, in document order, each an
    /// attribute name and value list.
    const std::vector<std::vector<std::pair<std::string, std::string>>>& GetTargets() const { return fvTargets; }
    const std::string& GetLastMessage() const { return fLastMessage; }

    // Appends the ";"-separated tokens of the text (no empty tokens) to the list.
    static bool GetData(const std::string& text, std::vector<std::string>& out);
    // Escapes "\" and ";" by a backslash, as the data file's reader expects.
    static std::string EscapeField(const std::string& value);

private:
    bool Is(const XMLCh* name, const char* literal) const;
    void Format(const XMLCh* text, XERCES_CPP_NAMESPACE::XMLFormatter::EscapeFlags flags);
    void Format(const std::string& ascii);
    void WriteSettings(const std::string& text);
    void WriteData(const std::string& text);
    void WriteStartTag(const XMLCh* qname, const XERCES_CPP_NAMESPACE::Attributes& attrs, bool raiseFieldCount);
    void WriteBuildTask();
    void CloseSettings();
    void AttributeSteps(const std::string& name, const XERCES_CPP_NAMESPACE::Attributes& attrs);
    void EndRow();
    void EndOldRow();
    std::string Report(const char* kind, const XERCES_CPP_NAMESPACE::SAXParseException& e) const;
    bool CopyingText() const { return fInBuildTask || fInDataDict || fInTransDict; }
    bool GeneratedTask() const { return !fBuildTaskExists || fCreateBuildTask; }
    bool IdDropped(const std::string& value) const;

    std::unique_ptr<XERCES_CPP_NAMESPACE::XMLFormatter> fpFormatter;
    std::string fSettingsName;
    std::string fDataName;
    std::FILE* fpSettings = nullptr;
    std::FILE* fpData = nullptr;
    std::string fLastMessage;

    bool fInPMML = false, fInBuildTask = false, fInDataDict = false, fInTransDict = false, fInTopExtension = false,
         fInModel = false, fInTrainingInstances = false, fInInstanceFields = false, fInInlineTable = false,
         fInRow = false, fInModelsList = false, fInSimpleTable = false, fRawDataTable = false,
         fInColumnNames = false, fInOldRow = false, fInMiningSchema = false;
    bool fIs41 = false;
    // Elements open at the handler's place: the document's own PMML is the root, at depth 0; an
    // element named PMML inside it (a copy in an Extension, say) opens and closes nothing.
    int fDepth = 0;
    bool fBuildTaskExists = true;
    bool fCreateBuildTask = false;
    bool fPendingIndexField = false;
    int fNumDataFields = 0;
    std::map<std::string, int> fDataFieldNames;
    std::string fCaseIDVar, fFocalVar, fDistMetric = "CityBlock", fTarget, fPredValFunc = "Mean";
    int fSpecifiedK = 3;
    std::vector<std::string> fvInputs;
    std::vector<std::string> fvPredictors;
    std::string fPredicted;
    std::vector<std::vector<std::pair<std::string, std::string>>> fvTargets;

    std::vector<std::string> fvColumnNames;
    std::map<std::string, std::string> fColumnValues;
    std::string fCurrentColumn;
    std::vector<std::string> fvVarNames;
    int fVarNum = 0;
    int fRowCounter = 1;
    int fModelCounter = 0;
    bool fColumnNamesDone = false;
    std::string fColumnNamesText;
    std::string fOldRowText;
};

} // namespace AkVelmoraScore_820

#endif

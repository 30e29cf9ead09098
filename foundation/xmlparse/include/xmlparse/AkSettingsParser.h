#ifndef XMLPARSE_AKSETTINGSPARSER_H
#define XMLPARSE_AKSETTINGSPARSER_H

#include "xmlparse/AkPMMLParser.h"

#include <string>
#include <vector>

namespace AkXML_820 {

// The reader of a build-settings document: a PMML-shaped document whose data and
// transformation dictionaries describe the fields and whose MiningBuildTask/Extension/Parameters
// element holds the builder's typed parameters.
//
// Every question starts from the reader's status (a failed parse answers its own status);
// then 107 when no document is held and 119 when the document has no Parameters. Items are
// found among the children of `parent` (null: the Parameters element) by tag name and "name"
// attribute, the first match winning; none gives the warning 120 and leaves the output alone.
// A warning is not OK: callers tell warnings from errors with IsError().
class AkSettingsParser : public AkPMMLParser {
public:
    enum ParameterType {
        PT_STRING = 0,
        PT_DOUBLE = 1,
        PT_INTEGER = 2,
        PT_BOOLEAN = 3,
        PT_ENUM = 4,
        PT_FIELDNAME = 5,
        PT_UNKNOWN = 6
    };

    AkSettingsParser();
    ~AkSettingsParser() override;

    // Parses the document and finds its Parameters element (119 when the
    // MiningBuildTask/Extension/Parameters chain is incomplete).
    AkCommon_820::AkStatus ParseToDOM(std::istream& stream) override;

    // One value from the "value" attribute of a Parameter. 109 for a value that does not read
    // (a negative integer is refused, and then already stored in the output); 121 when the
    // parameter holds a list instead; the warning 123 when it has no value.
    AkCommon_820::AkStatus GetParameter(const std::string& name, std::string& value,
                                        XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetParameter(const std::string& name, int& value,
                                        XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetParameter(const std::string& name, double& value,
                                        XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetParameter(const std::string& name, bool& value,
                                        XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;

    // The entries of the Parameter's ListValue, or its scalar "value" as a one-entry list. The
    // output is replaced only when the answer is OK. A list entry without a value is the error
    // 123; an empty ListValue or a parameter without any value is the warning 123; an entry
    // that does not read gives 109.
    AkCommon_820::AkStatus GetArray(const std::string& name, std::vector<std::string>& values,
                                    XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetArray(const std::string& name, std::vector<int>& values,
                                    XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetArray(const std::string& name, std::vector<double>& values,
                                    XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;

    // Field names of a parameter under Parameters: a list when "isList" is "true" (122 without
    // a ListValue, 108 for an entry without a value), else the scalar value (108 without it).
    AkCommon_820::AkStatus GetVariables(const std::string& name, std::vector<std::string>& names) const;
    // One field name: 121 when the parameter is a list, 108 without a value.
    AkCommon_820::AkStatus GetVariables(const std::string& name, std::string& fieldName) const;

    // The rows (ArrayParameter children, in order) of a MatrixParmeter, each the cells of its
    // Value children. A cell without a value, or one that does not read in the matrix's form,
    // gives 109 and leaves the output alone.
    AkCommon_820::AkStatus GetMatrix(const std::string& name, std::vector<std::vector<std::string> >& matrix,
                                     XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetMatrix(const std::string& name, std::vector<std::vector<int> >& matrix,
                                     XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;
    AkCommon_820::AkStatus GetMatrix(const std::string& name, std::vector<std::vector<double> >& matrix,
                                     XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;

    // The named ComplexParameter (a group that can be passed as parent), or null.
    XERCES_CPP_NAMESPACE::DOMElement* GetComplexParameter(const std::string& name,
                                                          XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;

    // The declared "type" of a Parameter; PT_UNKNOWN when anything is missing.
    ParameterType GetParameterType(const std::string& name, XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr) const;

    // Adds every DataField of the DataDictionary to the list (as AkPMMLParser::FillVarList,
    // also accepting "date", "time" and "dateTime", recording each field's storage type and
    // taking a continuous field's range from its Interval when it is not binned).
    AkCommon_820::AkStatus FillVarList(AkVarList& list, bool useBins) const;
    // Adds every DerivedField of the TransformationDictionary the same way, never binned; OK
    // and nothing added when the document has none.
    AkCommon_820::AkStatus FillTransDict(AkVarList& list) const;

    AkCommon_820::AkStatus GetTargetVars(std::vector<std::string>& names) const;        // GetArray "target"
    AkCommon_820::AkStatus GetPredictors(std::vector<std::string>& names) const;        // GetArray "inputs"
    AkCommon_820::AkStatus GetCatResponseVars(std::vector<std::string>& names) const;   // "CatResponses"
    AkCommon_820::AkStatus GetContResponseVars(std::vector<std::string>& names) const;  // "ContResponses"
    AkCommon_820::AkStatus GetCatPredictors(std::vector<std::string>& names) const;     // "CatPredictors"
    AkCommon_820::AkStatus GetContPredictors(std::vector<std::string>& names) const;    // "ContPredictors"
    AkCommon_820::AkStatus GetFrequencyWeight(std::string& name) const;                 // "FrequencyWeightVar"

private:
    AkCommon_820::AkStatus Precheck() const;
    XERCES_CPP_NAMESPACE::DOMElement* FindItem(const char* tag, const std::string& name,
                                               const XERCES_CPP_NAMESPACE::DOMElement* parent) const;
    template <typename T>
    AkCommon_820::AkStatus GetScalar(const std::string& name, T& value, const XERCES_CPP_NAMESPACE::DOMElement* parent) const;
    template <typename T>
    AkCommon_820::AkStatus GetList(const std::string& name, std::vector<T>& values,
                                   const XERCES_CPP_NAMESPACE::DOMElement* parent) const;
    template <typename T>
    AkCommon_820::AkStatus GetRows(const std::string& name, std::vector<std::vector<T> >& matrix,
                                   const XERCES_CPP_NAMESPACE::DOMElement* parent) const;

    XERCES_CPP_NAMESPACE::DOMElement* fpParameters;
};

} // namespace AkXML_820

#endif

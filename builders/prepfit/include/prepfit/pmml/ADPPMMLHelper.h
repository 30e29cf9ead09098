#ifndef PREPFIT_ADPPMMLHELPER_H
#define PREPFIT_ADPPMMLHELPER_H

// The element builders of the data preparation PMML document: the DataField of every original
// field, the function library and the DerivedField of every derived field, each with the
// Extension that tells what data preparation did with the field, and the small primitives and
// key texts that the rest of the document uses.

#include "prepfit/process/ADPOperationInfo.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "statbase/core/AkStatus.h"
#include "statbase/xml/XMLElement.h"

#include <string>
#include <utility>
#include <vector>

namespace AkXML_820 {
class IAkEncoder;
}

namespace AkADP_8_0_0 {
class ADPProcess;
class ADPVariableHandleInfo;
} // namespace AkADP_8_0_0

namespace ADPPMML_8_0_0 {

class ADPPMMLHelper {
public:
    explicit ADPPMMLHelper(const AkADP_8_0_0::ADPProcess& process);

    const AkADP_8_0_0::ADPProcess& GetProcess() const { return fProcess; }

    // ---- element primitives (the element belongs to the caller) ----
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name);
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name, const std::string& text);
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name, const std::string& attribute, const std::string& value);
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name, const std::string& attribute1, const std::string& value1,
                                                     const std::string& attribute2, const std::string& value2);
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name, const std::string& attribute1, const std::string& value1,
                                                     const std::string& attribute2, const std::string& value2,
                                                     const std::string& attribute3, const std::string& value3);
    /// A real as 15 significant digits in the classic locale ("%.15g").
    static std::string NumberText(double value);
    /// A real that reads back as the same double: NumberText when its 15 digits do, else the
    /// fewest digits up to 17 that do. Interval margins use it, so that a margin holds the
    /// extreme value it stands for.
    static std::string ExactNumberText(double value);
    /// The value in decimal, left-padded with "0" to width characters.
    static std::string ToString(int value, unsigned long width);
    /// The number of decimal digits of n (1 for 0 to 9).
    static unsigned long DigitsOf(size_t n);

    // ---- data dictionary ----
    AkCommon_820::AkStatus BuildDataField(AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* dataDictionary, int index);
    AkCommon_820::AkStatus BuildDataFieldCont(AkXML_820::XMLElement* dataField, const AkADP_8_0_0::ADPVariableHandleInfo* field);
    AkCommon_820::AkStatus BuildDataFieldCat(AkXML_820::XMLElement* dataField, const AkADP_8_0_0::ADPVariableHandleInfo* field);
    /// dataType by storage: 1 "integer", 2 "double", 3 "string", 4 "dateDaysSince[1970]",
    /// 5 "time", 6 "dateTime"; an undefined storage (0), since PMML requires the attribute,
    /// "double" for a continuous field and "string" for any other.
    static void AddDataTypeAttribute(AkXML_820::XMLElement* element, const AkADP_8_0_0::ADPVariableHandleInfo* field);
    static AkCommon_820::AkStatus AddCatOptype(AkXML_820::XMLElement* element, const AkADP_8_0_0::ADPVariableHandleInfo* field);
    void DisplayContMissingValues(const AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* dataField) const;
    void DisplayCatMissingValues(const AkXML_820::IAkEncoder* encoder, AkXML_820::XMLElement* dataField, bool stringValues) const;
    /// The backslash form of a text: a double quote as \" and a backslash as \\. This is the
    /// form of the entries of a PMML Array; attribute values stay raw (the writer escapes them
    /// for XML).
    static void ReplaceSpecialChar(std::string rawText, std::string& escapedText);

    // ---- transformation dictionary ----
    AkCommon_820::AkStatus BuildDerivedField(AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* transformationDictionary,
                                             int index);
    AkXML_820::XMLElement* BuildDerivedDataAttr(const AkADP_8_0_0::ADPVariableHandleInfo* field) const;
    AkCommon_820::AkStatus BuildDerivedFieldExtElement(AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* derivedField,
                                                       int index);
    AkCommon_820::AkStatus BuildDerivedVarValuesCont(AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* derivedField);
    AkCommon_820::AkStatus BuildDerivedVarValuesCat(AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* derivedField);

    // ---- function library ----
    AkCommon_820::AkStatus BuildDefineFunctions(AkXML_820::XMLElement* transformationDictionary);
    static void AddToDefineFunVector(std::vector<ADPOperation_8_0_0::DefineFunction>& collected,
                                     const ADPOperation_8_0_0::DefineFunction& value);
    void BuildOneDefineFunElement(AkXML_820::XMLElement* transformationDictionary, ADPOperation_8_0_0::DefineFunction value);
    AkCommon_820::AkStatus BuildDefineFunctionMod(AkXML_820::XMLElement* transformationDictionary);

    // ---- field annotations ----
    AkCommon_820::AkStatus BuildFieldActionElement(const AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* extension);
    AkCommon_820::AkStatus AddFieldActionParamAttr(AkXML_820::XMLElement* action, const AkADP_8_0_0::ADPVariableHandleInfo* field,
                                                   bool forExclusion);
    void AddActionParamFromParamList(AkXML_820::XMLElement* action, ADPOperation_8_0_0::Action actionValue, std::vector<double> reals,
                                     std::vector<std::string> texts) const;
    /// The reference date as MM/DD/YYYY and the reference time as hh:mm:ss.
    std::string GetRefDate() const;
    std::string GetRefTime() const;
    static std::string GetDateTimeString(int value);
    static std::string GetStepKEYString(ADPOperation_8_0_0::Step step);
    /// (reason code, reason key); two empty texts for an action without them.
    static std::pair<std::string, std::string> GetReasonCodeAndKey(ADPOperation_8_0_0::Action action);
    /// True for the actions whose exclusion is written as an Action element.
    static bool IsExclusionAction(int action);
    AkXML_820::XMLElement* BuildClassOfFieldElement(const AkADP_8_0_0::ADPVariableHandleInfo* field, int index) const;
    AkXML_820::XMLElement* BuildPredictivePowerElement(AkADP_8_0_0::ADPVariableHandleInfo* field) const;
    void BuildSourceFieldElement(const AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* extension) const;
    AkCommon_820::AkStatus BuildMissingTagElement(const AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* extension) const;

private:
    AkXML_820::XMLElement* NewExtension() const;

    const AkADP_8_0_0::ADPProcess& fProcess;
    std::vector<std::string> fvParameterNames;
    bool fModWritten = false;
};

} // namespace ADPPMML_8_0_0

#endif

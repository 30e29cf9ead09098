#ifndef PREPFIT_ADPPMMLEXPORTER_H
#define PREPFIT_ADPPMMLEXPORTER_H

// The PMML 4.1 document of the prepared fields: the header, the data dictionary of the original
// fields, the transformation dictionary (function library and derived fields) and the data
// preparation extension (summaries, univariate statistics, the target inverse). The whole tree
// is built in memory and written only when every stage succeeded, so a failed export leaves the
// stream untouched.

#include "prepfit/pmml/ADPPMMLHelper.h"

#include "statbase/core/AkStatus.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkADP_8_0_0 {
class ADPProcess;
class ADPVariableHandleInfo;
} // namespace AkADP_8_0_0

namespace ADPStatistic_8_0_0 {
class ADPUnivarCont;
class ADPUnivarContHistogram;
} // namespace ADPStatistic_8_0_0

namespace ADPPMML_8_0_0 {

/// The data preparation extension, the last child of the document's root.
class ADPModelPMML {
public:
    ADPModelPMML(const AkADP_8_0_0::ADPProcess& process, AkXML_820::XMLElement* root, ADPPMMLHelper& builder);
    virtual ~ADPModelPMML() = default;

    /// The summary, then the univariate statistics (a failure ends the stage with its status),
    /// then the target inverse.
    AkCommon_820::AkStatus BuildADPModelPmml();

    void BuildSumElement(AkXML_820::XMLElement* dataPreparation);
    void BuildProcessSumElement(AkXML_820::XMLElement* summary);
    void BuildStepSumElements(AkXML_820::XMLElement* summary);
    void BuildVariableSumElement(AkXML_820::XMLElement* summary);
    AkCommon_820::AkStatus BuildUnivariateStatsElement(AkXML_820::XMLElement* dataPreparation);
    AkCommon_820::AkStatus BuildTargetInverseElement(AkXML_820::XMLElement* dataPreparation);

    /// (enabled, done) per step 0 to 10, enabled from the settings.
    void FillInStepInfo(std::vector<std::pair<bool, bool>>& steps) const;
    void CheckTargetAndFeature(bool& hasTarget, bool& targetIsContinuous, bool& hasContinuousInput, bool& hasCategoricalInput) const;
    /// The names of the original inputs that no kept field comes from.
    void FindNeverUsedOriginalField(std::vector<std::string>& names) const;
    /// Whether the field is shown in the field list and the statistics.
    bool IsShown(const AkADP_8_0_0::ADPVariableHandleInfo* field) const;
    /// The field whose statistics follow those of the field at index; -1 for none.
    int FindOrignalVarIndx(const AkADP_8_0_0::ADPVariableHandleInfo* field, int index) const;
    AkCommon_820::AkStatus BuildOneVarUnivariateStatis(const AkADP_8_0_0::ADPVariableHandleInfo* field, AkXML_820::XMLElement* dataPreparation);

private:
    AkCommon_820::AkStatus BuildCatTargetInverseEle(const AkADP_8_0_0::ADPVariableHandleInfo* target, AkXML_820::XMLElement* targetInverse);
    AkCommon_820::AkStatus BuildContTArgetInverseEle(const AkADP_8_0_0::ADPVariableHandleInfo* target, AkXML_820::XMLElement* targetInverse);
    AkXML_820::XMLElement* BuildTargetInverseAtt(const AkADP_8_0_0::ADPVariableHandleInfo* target) const;

    const AkADP_8_0_0::ADPProcess& fProcess;
    AkXML_820::XMLElement* fpRoot;
    ADPPMMLHelper& fBuilder;
};

class ADPPMMLExporter {
public:
    explicit ADPPMMLExporter(const AkADP_8_0_0::ADPProcess& process);
    ~ADPPMMLExporter();
    ADPPMMLExporter(const ADPPMMLExporter&) = delete;
    ADPPMMLExporter& operator=(const ADPPMMLExporter&) = delete;

    /// Builds the document and writes it when every stage succeeded; application may be null.
    AkCommon_820::AkStatus ExportPMML(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* application);
    void WriteXMLTree(std::ostream& out);

    void BuildRoot();
    void BuildHeader(const AkCommon_820::AkApplicInfo4XML* application);
    AkCommon_820::AkStatus BuildDataDictionary();
    AkCommon_820::AkStatus BuildTransformationDictionary();
    AkCommon_820::AkStatus BuildADPModel();

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    const AkADP_8_0_0::ADPProcess& fProcess;
    AkCommon_820::AkStatus fStatus;
    AkXML_820::XMLElement* fpRoot = nullptr;
    ADPPMMLHelper fBuilder;
};

} // namespace ADPPMML_8_0_0

#endif

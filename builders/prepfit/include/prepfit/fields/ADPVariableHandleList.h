#ifndef PREPFIT_ADPVARIABLEHANDLELIST_H
#define PREPFIT_ADPVARIABLEHANDLELIST_H

#include "prepfit/process/ADPOperationInfo.h"
#include "prepfit/settings/ADPSettings.h"
#include "prepfit/statistics/ADPStatistics.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {
class ADPTransformRule;
}
namespace ADPStatistic_8_0_0 {
class ADPBoxCox;
}

namespace AkADP_8_0_0 {

/// The class of a field as the PMML writer reports it; the numbers are fixed.
enum ADPClassOfField : int {
    kClassOriginalPredictor = 0,
    kClassConstructedFeature = 1,
    kClassDerivedFromDateTime = 2,
    kClassTransformedFeature = 3,
    kClassTarget = 4,
    kClassTransformedTarget = 5,
    kClassFrequencyWeight = 6,
    kClassAnalysisWeight = 7,
};

/// Appends, in the order of `from`, every element that `into` does not hold yet, checking
/// against `into` as it grows (so repeats inside `from` are dropped too).
template <class T>
void MergeVectorNoDuplicate(std::vector<T>& into, const std::vector<T>& from) {
    for (const T& value : from) {
        if (std::find(into.begin(), into.end(), value) == into.end()) into.push_back(value);
    }
}

/// One field of the field list: its variable description, the transform rule of a derived field,
/// and the statistics the data passes gather for it. Owns all of them.
class ADPVariableHandleInfo final {
public:
    /// The measure level as data preparation sees it.
    enum ADPMeasureLevel : int32_t {
        MeasureUnknown = 0,
        MeasureScale = 1,
        MeasureNominal = 2,
        MeasureOrdinal = 3,
    };

    /// An original field: the variable is cloned; the weight flags come from the settings (the
    /// frequency weight first); univariate statistics by the variable's level.
    ADPVariableHandleInfo(const ADPSettings& settings, const AkXML_820::IAkVariable* variable, int index);
    /// A derived field keeping an existing description; needs a rule for the operation.
    ADPVariableHandleInfo(const ADPSettings& settings, const std::string& name, const AkXML_820::IAkVariable* variable,
                          const ADPOperation_8_0_0::ADPOperationInfo& operation, int index);
    /// A derived field with a new description of level 1 to 3 (another level is error 210014).
    ADPVariableHandleInfo(const ADPSettings& settings, const std::string& name, const std::string& label,
                          ADPMeasureLevel level, bool isTarget, AkXML_820::IAkVariable::VariableStorage storage,
                          const ADPOperation_8_0_0::ADPOperationInfo& operation, int index);
    ~ADPVariableHandleInfo();
    ADPVariableHandleInfo(const ADPVariableHandleInfo&) = delete;
    ADPVariableHandleInfo& operator=(const ADPVariableHandleInfo&) = delete;

    /// "Name = [..] [storage]" and the flags; with `detail` the statistics and whether they
    /// still need data.
    virtual void Display(std::ostream& out, bool detail) const;

    AkCommon_820::AkStatus CreateUnivariateStatistics(int index);
    AkCommon_820::AkStatus CreateOutlierStatistics(int index);
    AkCommon_820::AkStatus CreateBoxCoxStatistics(int index);
    AkCommon_820::AkStatus CreateHistogramStatistics(int index);
    AkCommon_820::AkStatus CreateBivariateStatistics(int featureIndex, int targetIndex, const ADPVariableHandleInfo* target);
    AkCommon_820::AkStatus CreatePredictivePowerStatistics(int featureIndex, int targetIndex, ADPVariableHandleInfo* target,
                                                           ADPStatistic_8_0_0::ADPStatistics* contCont);
    /// The predictive power against the target given to the last CreatePredictivePowerStatistics.
    AkCommon_820::AkStatus GetPredictivePowerValue(double& value);

    /// Whether a statistic of this field still needs records.
    bool IsNeedDoStatistics() const;
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record);
    AkCommon_820::AkStatus CollectStatisticInfo();

    std::string GetVariableName() const;
    void SetDerivedVarName(const std::string& name) { fDerivedName = name; }
    std::string GetVariableLabel() const { return fVariable->GetVariableLabel(); }
    const AkXML_820::IAkVariable* GetVariable() const { return fVariable; }
    AkXML_820::IAkVariable::VariableStorage GetVariableStorage() const { return fVariable->GetVariableStorage(); }
    ADPMeasureLevel GetMeasureLevel() const;
    bool IsScaleVariable() const { return GetMeasureLevel() == MeasureScale; }
    bool IsNominalCatVariable() const { return GetMeasureLevel() == MeasureNominal; }
    bool IsOrdinalCatVariable() const { return GetMeasureLevel() == MeasureOrdinal; }
    bool IsCategoricalVariable() const { return IsNominalCatVariable() || IsOrdinalCatVariable(); }
    bool IsTargetVariable() const;
    bool IsDateTimeVariable() const;
    bool IsDerived() const { return fDerived; }
    bool IsExcluded() const { return fExcluded; }
    bool IsFrequencyWeight() const { return fFrequencyWeight; }
    bool IsAnalysisWeight() const { return fAnalysisWeight; }
    const ADPOperation_8_0_0::ADPOperationInfo& GetExcludedOperation() const { return fExcludedOperation; }
    /// Sets the excluded flag and the excluding operation (also when the flag is false).
    void ExcludeThisVariable(const ADPOperation_8_0_0::ADPOperationInfo& operation, bool excluded);
    ADPTransformation_8_0_0::ADPTransformRule* GetTransformRule() const { return fTransformRule; }
    ADPStatistic_8_0_0::ADPStatistics* GetUnivariateStatistics() const { return fUnivariate; }
    ADPStatistic_8_0_0::ADPStatistics* GetBivariateStatistics() const { return fBivariate; }
    ADPStatistic_8_0_0::ADPStatistics* GetOutlierStatistics() const { return fOutlier; }
    ADPStatistic_8_0_0::ADPBoxCox* GetBoxCoxStatistics() const { return fBoxCox; }
    ADPStatistic_8_0_0::ADPStatistics* GetPredictivePowerStatistics() const { return fPredictivePower; }
    ADPStatistic_8_0_0::ADPStatistics* GetHistogramStatistics() const { return fHistogram; }
    bool HasPredictivePowerInfo() const { return fHasPredictivePowerInfo; }
    void HasPredictivePowerInfo(bool has) { fHasPredictivePowerInfo = has; }
    bool HasHistogramInfo() const { return fHasHistogramInfo; }
    void HasHistogramInfo(bool has) { fHasHistogramInfo = has; }
    const ADPSettings& GetSettings() const { return fSettings; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// "Integer", "Real", ... for storage 0 to 6; "unrecognized" otherwise.
    static std::string GetVariableStorageString(AkXML_820::IAkVariable::VariableStorage storage);

private:
    void MakeRuleAndStatistics(const ADPOperation_8_0_0::ADPOperationInfo& operation, int index);
    AkCommon_820::AkStatus CreatePredictivePowerStatisticsCatFeature(int featureIndex, int targetIndex,
                                                                     const ADPVariableHandleInfo* target);

    AkXML_820::IAkVariable* fVariable = nullptr;
    ADPTransformation_8_0_0::ADPTransformRule* fTransformRule = nullptr;
    ADPStatistic_8_0_0::ADPStatistics* fUnivariate = nullptr;
    ADPStatistic_8_0_0::ADPStatistics* fBivariate = nullptr;
    ADPStatistic_8_0_0::ADPStatistics* fOutlier = nullptr;
    ADPStatistic_8_0_0::ADPBoxCox* fBoxCox = nullptr;
    ADPStatistic_8_0_0::ADPStatistics* fPredictivePower = nullptr;
    ADPVariableHandleInfo* fPredictivePowerTarget = nullptr;
    ADPStatistic_8_0_0::ADPStatistics* fHistogram = nullptr;
    const ADPSettings& fSettings;
    bool fDerived = false;
    bool fExcluded = false;
    bool fFrequencyWeight = false;
    bool fAnalysisWeight = false;
    bool fHasPredictivePowerInfo = false;
    bool fHasHistogramInfo = false;
    ADPOperation_8_0_0::ADPOperationInfo fExcludedOperation;
    std::string fDerivedName;
    AkCommon_820::AkStatus fStatus;
};

/// The one registry of fields: the host's fields in dictionary order, then every derived field in
/// the order of derivation. An index never changes; fields are excluded, never removed.
class ADPVariableHandleList {
public:
    explicit ADPVariableHandleList(const ADPSettings& settings) : fSettings(settings) {}
    virtual ~ADPVariableHandleList();
    ADPVariableHandleList(const ADPVariableHandleList&) = delete;
    ADPVariableHandleList& operator=(const ADPVariableHandleList&) = delete;

    /// Appends an original field; its index, or -1 with the reason in the status.
    int AddVar(const AkXML_820::IAkVariable* variable);
    /// Appends a derived field keeping an existing description; -1 when no rule can be made.
    int AddVar(const std::string& name, const AkXML_820::IAkVariable* variable,
               const ADPOperation_8_0_0::ADPOperationInfo& operation);
    /// Appends a derived field with a new description; -1 when no rule can be made.
    int AddVar(const std::string& name, const std::string& label, ADPVariableHandleInfo::ADPMeasureLevel level,
               bool isTarget, AkXML_820::IAkVariable::VariableStorage storage,
               const ADPOperation_8_0_0::ADPOperationInfo& operation);

    /// The entry, or null outside 0 to Size() - 1.
    ADPVariableHandleInfo* GetVar(int index) const;
    int Size() const { return static_cast<int>(fvFields.size()); }
    /// The lowest index of a target that is not excluded; -1 without one.
    int GetValidTargetVarIndex() const;
    /// Follows the first reference of each rule back to an original field; -1 for an original
    /// field or a broken chain.
    int GetOriginalVarIndexOfDerivedVar(int index) const;
    std::vector<unsigned long> GetValidScaleFeatureIndex() const;
    std::vector<unsigned long> GetValidNominalFeatureIndex() const;
    std::vector<unsigned long> GetValidOrdinalFeatureIndex() const;
    std::vector<unsigned long> GetValidCatFeatureIndex() const;
    /// Fields neither excluded nor weights.
    int GetValidVarCount() const;
    void PrepareNeedStatisticsVarIndexs();
    const std::vector<int>& GetNeedStatisticsVarIndexs() const { return fvNeedStatistics; }
    AkCommon_820::AkStatus DoStatistics(const AkCommon_820::RawRecord& record);
    AkCommon_820::AkStatus CollectStatisticInfo();
    AkCommon_820::AkStatus CreateBivariateStatisticsContCont(const std::vector<int>& indexes);
    ADPStatistic_8_0_0::ADPStatistics* GetBivariateStatisticsContCont() const { return fContCont; }
    const ADPSettings& GetSettings() const { return fSettings; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The class the PMML writer reports for an existing field.
    ADPClassOfField GetClassOfField(int index) const;
    virtual void Display(std::ostream& out) const;

private:
    int Append(ADPVariableHandleInfo* entry);
    std::vector<unsigned long> ValidFeatures(bool scale, bool nominal, bool ordinal) const;

    const ADPSettings& fSettings;
    std::vector<ADPVariableHandleInfo*> fvFields;
    ADPStatistic_8_0_0::ADPStatistics* fContCont = nullptr;
    AkCommon_820::AkStatus fStatus;
    std::vector<int> fvNeedStatistics;
};

} // namespace AkADP_8_0_0

#endif

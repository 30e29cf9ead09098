#ifndef PREPFIT_ADPPROCESS_H
#define PREPFIT_ADPPROCESS_H

// The process of one build: it fills the field list from the host's dictionary, derives text and
// date/time fields before any record is read, then runs seven data passes (first, outlier,
// missing-value, Box-Cox, two bivariate passes and a final one). Each pass may read every record
// to gather statistics, lets the handlers decide, and creates the statistics of the next pass.

#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPReporter.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/process/ADPOperationInfo.h"
#include "prepfit/process/ADPSummaries.h"
#include "prepfit/settings/ADPSettings.h"
#include "prepfit/statistics/ADPStatistics.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/variables/AkVarList.h"

#include <memory>
#include <string>
#include <vector>

namespace ADPOperation_8_0_0 {

/// A yes/no question a data pass asks before one of its steps.
class IADPIsHandle {
public:
    virtual ~IADPIsHandle() = default;
    virtual bool IsHandle() = 0;
    virtual void SetWarningCollector(AkADP_8_0_0::ADPWarning* warnings) { fpWarnings = warnings; }

protected:
    AkADP_8_0_0::ADPWarning* fpWarnings = nullptr;
};

/// Whether outliers are to be handled: a valid continuous target (when targets are checked) or
/// a valid continuous feature (when features are).
class ADPIsHandleOutlier final : public IADPIsHandle {
public:
    explicit ADPIsHandleOutlier(const AkADP_8_0_0::ADPVariableHandleList& fields) : fFields(fields) {}
    bool IsHandle() override;

private:
    const AkADP_8_0_0::ADPVariableHandleList& fFields;
};

/// Whether the target is to be rescaled: a valid continuous target exists; warns 210101 when
/// rescaling is asked for without one.
class ADPIsHandleBoxCox final : public IADPIsHandle {
public:
    explicit ADPIsHandleBoxCox(const AkADP_8_0_0::ADPVariableHandleList& fields) : fFields(fields) {}
    bool IsHandle() override;

private:
    const AkADP_8_0_0::ADPVariableHandleList& fFields;
};

/// The operations of a pass worked out when the pass reaches its decisions.
class IADPOperationPreparation {
public:
    virtual ~IADPOperationPreparation() = default;
    virtual std::vector<ADPOperationInfo>& GetOperations() = 0;
    virtual void SetWarningCollector(AkADP_8_0_0::ADPWarning* warnings) { fpWarnings = warnings; }

protected:
    AkADP_8_0_0::ADPWarning* fpWarnings = nullptr;
};

/// The operations of the first bivariate pass, from the settings and the fields still valid.
class ADPBivariateDatapassOperations final : public IADPOperationPreparation {
public:
    explicit ADPBivariateDatapassOperations(const AkADP_8_0_0::ADPVariableHandleList& fields) : fFields(fields) {}
    std::vector<ADPOperationInfo>& GetOperations() override;

private:
    void Warn(long code);

    const AkADP_8_0_0::ADPVariableHandleList& fFields;
    std::vector<ADPOperationInfo> fvOperations;
};

} // namespace ADPOperation_8_0_0

namespace AkADP_8_0_0 {

/// One data pass: statistics over the records, decisions, then the statistics of the next pass,
/// each step behind its predicate (a null predicate answers true).
class ADPDataPass {
public:
    ADPDataPass(ADPCancelInfo& cancel, ADPVariableHandleList& fields, ADPSummary_8_0_0::ADPSummaries& summaries,
                ADPWarning* warnings)
        : fFields(fields), fCancel(cancel), fSummaries(summaries), fpWarnings(warnings) {}

    void SetOperations(const std::vector<ADPOperation_8_0_0::ADPOperationInfo>& operations) { fvOperations = operations; }
    void SetStatisticsAction(const std::vector<ADPStatistic_8_0_0::StatisticsAction>& actions) { fvActions = actions; }
    void SetpOperationPreparation(ADPOperation_8_0_0::IADPOperationPreparation* p) { fpPreparation = p; }
    void SetpIsDoDataPass(ADPOperation_8_0_0::IADPIsHandle* p) { fpDoPass = p; }
    void SetpIsDoDataStatistics(ADPOperation_8_0_0::IADPIsHandle* p) { fpDoStatistics = p; }
    void SetpIsGenerateTransformrule(ADPOperation_8_0_0::IADPIsHandle* p) { fpGenerateRules = p; }
    void SetpIsDoStatisticsActions(ADPOperation_8_0_0::IADPIsHandle* p) { fpDoActions = p; }
    void SetReporter(ADPReporter* reporter) { fpReporter = reporter; }

    bool IsDoDatapass() { return Ask(fpDoPass); }
    bool IsDoDataStatistics() { return Ask(fpDoStatistics); }
    bool IsDoTransformRuleGenerator() { return Ask(fpGenerateRules); }
    bool IsDoStatisticsAction() { return Ask(fpDoActions); }

    /// Runs the pass. A record narrower than the dictionary ends it with 210010, a null record
    /// while the source reports more with 210001, a cancel with 1.
    AkCommon_820::AkStatus DoADPDataPass(AkCommon_820::MultiPassRawRecordIter& records);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const std::vector<ADPOperation_8_0_0::ADPOperationInfo>& GetOperations() const { return fvOperations; }
    const std::vector<ADPStatistic_8_0_0::StatisticsAction>& GetStatisticsActions() const { return fvActions; }

private:
    static bool Ask(ADPOperation_8_0_0::IADPIsHandle* predicate) { return predicate == nullptr || predicate->IsHandle(); }
    AkCommon_820::AkStatus ReadRecords(AkCommon_820::MultiPassRawRecordIter& records);

    ADPVariableHandleList& fFields;
    ADPCancelInfo& fCancel;
    ADPSummary_8_0_0::ADPSummaries& fSummaries;
    ADPReporter* fpReporter = nullptr;
    AkCommon_820::AkStatus fStatus;
    std::vector<ADPOperation_8_0_0::ADPOperationInfo> fvOperations;
    std::vector<ADPStatistic_8_0_0::StatisticsAction> fvActions;
    ADPOperation_8_0_0::IADPOperationPreparation* fpPreparation = nullptr;
    ADPOperation_8_0_0::IADPIsHandle* fpDoPass = nullptr;
    ADPOperation_8_0_0::IADPIsHandle* fpDoStatistics = nullptr;
    ADPOperation_8_0_0::IADPIsHandle* fpGenerateRules = nullptr;
    ADPOperation_8_0_0::IADPIsHandle* fpDoActions = nullptr;
    ADPWarning* fpWarnings;
};

/// The plan and run of one build.
class ADPProcess {
public:
    ADPProcess(const ADPSettings& settings, const AkXML_820::AkVarList& fields, ADPCancelInfo& cancel);
    ~ADPProcess();
    ADPProcess(const ADPProcess&) = delete;
    ADPProcess& operator=(const ADPProcess&) = delete;

    void SetWarningCollector(ADPWarning* warnings) { fpWarnings = warnings; }
    /// Plans, runs the seven passes, renames the derived fields and computes the summaries. The
    /// first error; else the last warning collected; else the summaries' status.
    AkCommon_820::AkStatus HandleData(AkCommon_820::MultiPassRawRecordIter& records);

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const ADPSettings& GetSettings() const { return fSettings; }
    const AkXML_820::AkVarList& GetVarList() const { return fVarList; }
    const std::vector<ADPDataPass*>& GetDataPasses() const { return fvPasses; }
    const ADPVariableHandleList& GetVariableHandleList() const { return fFields; }
    const ADPSummary_8_0_0::ADPSummaries& GetSummary() const { return fSummaries; }

    /// The final names: a derived target takes the original's name and the target suffix; every
    /// other kept derived field but a constructed one the original's name and the feature suffix,
    /// or the suffix of its nearest date/time ancestor.
    void ChangeTransformedVariablesName(ADPVariableHandleList& fields) const;
    /// The nearest field up the chain of first references (the field itself included) made by
    /// the date/time step; -1 when the chain reaches an original field first.
    static int FindDateTimeTransformationToOriginalVar(const ADPVariableHandleList& fields, int index);
    /// The name suffix of a date/time action; empty for every other action.
    static std::string GetHandleDateTimeExtensionName(const ADPSettings& settings,
                                                      const ADPOperation_8_0_0::ADPOperationInfo& operation);

    AkCommon_820::AkStatus PrepareOperation();
    AkCommon_820::AkStatus PrepareBeforeDatapass();
    AkCommon_820::AkStatus PrepareFirstDatapass();
    AkCommon_820::AkStatus PrepareOutlierDatapass();
    AkCommon_820::AkStatus PrepareBoxCoxDatapass();
    AkCommon_820::AkStatus PrepareBivariateDatapass();

private:
    ADPDataPass* NewPass();
    template <class T>
    T* NewPredicate();

    const ADPSettings& fSettings;
    const AkXML_820::AkVarList& fVarList;
    ADPCancelInfo& fCancel;
    AkCommon_820::AkStatus fStatus;
    ADPVariableHandleList fFields;
    std::vector<ADPDataPass*> fvPasses;
    std::vector<ADPOperation_8_0_0::IADPOperationPreparation*> fvPreparations;
    std::vector<ADPOperation_8_0_0::IADPIsHandle*> fvPredicates;
    ADPSummary_8_0_0::ADPSummaries fSummaries;
    ADPWarning* fpWarnings = nullptr;
    std::unique_ptr<ADPReporter> fpReporter;
};

} // namespace AkADP_8_0_0

#endif

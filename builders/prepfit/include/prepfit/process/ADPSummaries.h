#ifndef PREPFIT_ADPSUMMARIES_H
#define PREPFIT_ADPSUMMARIES_H

// What data preparation did, for the host and the document: a process summary (field counts and
// time), a step summary (fields in and out per step, one action record per action used and a
// count per action) and a field summary (per kept derived field the operations that made it and
// the original fields it comes from). The step counts are recorded while operations run; the
// rest is computed once at the end of a build that did not fail.

#include "prepfit/process/ADPOperationInfo.h"

#include "statbase/core/AkStatus.h"

#include <ctime>
#include <string>
#include <vector>

namespace AkADP_8_0_0 {
class ADPVariableHandleInfo;
class ADPVariableHandleList;
}

namespace ADPSummary_8_0_0 {

/// Field counts by class and the processor time of the build.
class ADPProcessSummary {
public:
    explicit ADPProcessSummary(const AkADP_8_0_0::ADPVariableHandleList& fields);

    int GetTargetNumber() const { return fTargetNumber; }
    int GetOriginalInputFieldsNumber() const { return fOriginalInputNumber; }
    int GetRecommendedTotalNumber() const { return fRecTotalNumber; }
    int GetRecOriginalFieldsNumber() const { return fRecOriginalNumber; }
    int GetRecTransOfOrigFieldsNumber() const { return fRecTransformedNumber; }
    int GetRecDerivedFromDateTimeNumber() const { return fRecDateTimeNumber; }
    int GetRecConstructedNumber() const { return fRecConstructedNumber; }
    int GetRecTargetNumber() const { return fRecTargetNumber; }
    int GetRecTransTargetNumber() const { return fRecTransTargetNumber; }
    int GetOriginalNotUsedNumber() const { return fOriginalNotUsedNumber; }
    /// Seconds, set by ComputeProcessSumInfo.
    double GetProcessTime() const { return fProcessTime; }
    /// (current clock - start clock) / 1,000,000.
    double GetProcessElapsedTime() const;
    /// The start clock takes the current clock, the current clock the reading.
    void SetCurrentTime(unsigned long clockReading);
    /// Counts every field by its class; not reset, run once per build.
    void ComputeProcessSumInfo();

private:
    const AkADP_8_0_0::ADPVariableHandleList& fFields;
    int fTargetNumber = 0;
    int fOriginalInputNumber = 0;
    int fRecTotalNumber = 0;
    int fRecOriginalNumber = 0;
    int fRecTransformedNumber = 0;
    int fRecDateTimeNumber = 0;
    int fRecConstructedNumber = 0;
    int fOriginalNotUsedNumber = 0;
    int fRecTargetNumber = 0;
    int fRecTransTargetNumber = 0;
    unsigned long fStartClock;
    unsigned long fCurrentClock;
    double fProcessTime = 0.0;
};

/// One action used in a step, with the parameters it was used with.
class ActionInfo {
public:
    ActionInfo(ADPOperation_8_0_0::Action action, const std::vector<double>& numbers, const std::vector<std::string>& texts)
        : fAction(action), fvNumbers(numbers), fvTexts(texts) {}
    virtual ~ActionInfo() = default;

    ADPOperation_8_0_0::Action GetActionStep() const { return fAction; }
    void SetActionStep(ADPOperation_8_0_0::Action action) { fAction = action; }
    const std::vector<double>& GetNumericParam() const { return fvNumbers; }
    void SetNumericParam(const std::vector<double>& numbers) { fvNumbers = numbers; }
    const std::vector<std::string>& GetStringParam() const { return fvTexts; }
    void SetStringParam(const std::vector<std::string>& texts) { fvTexts = texts; }

private:
    ADPOperation_8_0_0::Action fAction;
    std::vector<double> fvNumbers;
    std::vector<std::string> fvTexts;
};

/// One step: fields in (at its first operation) and out (after its last), and its actions.
class ADPStepSummaryInfo {
public:
    explicit ADPStepSummaryInfo(ADPOperation_8_0_0::Step step) : fStep(step) {}
    ~ADPStepSummaryInfo();
    ADPStepSummaryInfo(const ADPStepSummaryInfo&) = delete;
    ADPStepSummaryInfo& operator=(const ADPStepSummaryInfo&) = delete;

    ADPOperation_8_0_0::Step GetStep() const { return fStep; }
    int GetNumOfInputFeatures() const { return fInput; }
    int GetNumOfOutputFeatures() const { return fOutput; }
    void SetNumOfInputFeatures(int n) { fInput = n; }
    void SetNumOfOutputFeatures(int n) { fOutput = n; }
    const std::vector<ActionInfo*>& GetActionInfos() const { return fvActions; }
    void AddOneActionInfo(ADPOperation_8_0_0::Action action, const std::vector<double>& numbers,
                          const std::vector<std::string>& texts);

private:
    ADPOperation_8_0_0::Step fStep;
    int fInput = 0;
    int fOutput = 0;
    std::vector<ActionInfo*> fvActions;
};

/// The eleven steps and a count per action.
class ADPStepSummary {
public:
    explicit ADPStepSummary(const AkADP_8_0_0::ADPVariableHandleList& fields);
    ~ADPStepSummary();
    ADPStepSummary(const ADPStepSummary&) = delete;
    ADPStepSummary& operator=(const ADPStepSummary&) = delete;

    /// The first operation of a step sets both counts, later ones the output count only;
    /// 210041 for a step outside 0 to 10.
    AkCommon_820::AkStatus AddFieldNumToStep(ADPOperation_8_0_0::Step step, int inputCount, int outputCount);
    /// One action record per action used, from the first field met that used it.
    AkCommon_820::AkStatus FillInActionsInfo();
    /// Indexed by step 0 to 10; null for a step never met.
    const std::vector<ADPStepSummaryInfo*>& GetStepSumInfos() const { return fvSteps; }
    /// Indexed by action 0 to 50.
    const std::vector<int>& GetNumOfEachAction() const { return fvActionCounts; }

    AkCommon_820::AkStatus SetOneTransRuleActionForStepSum(const AkADP_8_0_0::ADPVariableHandleInfo* field, bool withParameters);
    AkCommon_820::AkStatus SetOneExcludedActionForStepSum(const AkADP_8_0_0::ADPVariableHandleInfo* field, bool withParameters);
    AkCommon_820::AkStatus GetParamsFromTransRule(const AkADP_8_0_0::ADPVariableHandleInfo* field, std::vector<double>& numbers,
                                                  std::vector<std::string>& texts) const;
    void GetParamFromExcludedOperation(const AkADP_8_0_0::ADPVariableHandleInfo* field, std::vector<double>& numbers) const;

private:
    ADPStepSummaryInfo* StepRecord(ADPOperation_8_0_0::Step step);

    const AkADP_8_0_0::ADPVariableHandleList& fFields;
    std::vector<ADPStepSummaryInfo*> fvSteps;
    std::vector<int> fvActionCounts;
    std::vector<bool> fvSeen;
};

/// One operation in the chain of a derived field.
class VarActionSum {
public:
    VarActionSum(const ADPOperation_8_0_0::ADPOperationInfo& operation, const std::vector<double>& numbers,
                 const std::vector<std::string>& texts)
        : fOperation(operation), fvNumbers(numbers), fvTexts(texts) {}
    const ADPOperation_8_0_0::ADPOperationInfo& GetOperation() const { return fOperation; }
    const std::vector<double>& GetNumericParam() const { return fvNumbers; }
    const std::vector<std::string>& GetStringParam() const { return fvTexts; }

private:
    ADPOperation_8_0_0::ADPOperationInfo fOperation;
    std::vector<double> fvNumbers;
    std::vector<std::string> fvTexts;
};

/// The chain of one derived field: its own operation first, then its ancestors', and the names
/// of the original fields it comes from.
class ADPVarSumInfo {
public:
    ADPVarSumInfo(const AkADP_8_0_0::ADPVariableHandleList& fields, const AkADP_8_0_0::ADPVariableHandleInfo* field)
        : fFields(fields), fpField(field) {}
    virtual ~ADPVarSumInfo();
    ADPVarSumInfo(const ADPVarSumInfo&) = delete;
    ADPVarSumInfo& operator=(const ADPVarSumInfo&) = delete;

    void AddOneVarActionSum(const ADPOperation_8_0_0::ADPOperationInfo& operation, const std::vector<double>& numbers,
                            const std::vector<std::string>& texts);
    void SetOriginalField(const std::string& name) { fvOriginals.push_back(name); }
    const std::vector<std::string>& GetOriginalField() const { return fvOriginals; }
    const std::vector<VarActionSum*>& GetVarActionSum() const { return fvActions; }
    const AkADP_8_0_0::ADPVariableHandleInfo* GetField() const { return fpField; }

private:
    [[maybe_unused]] const AkADP_8_0_0::ADPVariableHandleList& fFields;
    const AkADP_8_0_0::ADPVariableHandleInfo* fpField;
    std::vector<VarActionSum*> fvActions;
    std::vector<std::string> fvOriginals;
};

/// One chain per field index (null for fields not summarised).
class ADPVarSummary {
public:
    explicit ADPVarSummary(const AkADP_8_0_0::ADPVariableHandleList& fields) : fFields(fields) {}
    ~ADPVarSummary();
    ADPVarSummary(const ADPVarSummary&) = delete;
    ADPVarSummary& operator=(const ADPVarSummary&) = delete;

    AkCommon_820::AkStatus GenerateVarSumInfo();
    const std::vector<ADPVarSumInfo*>& GetVarSumInfos() const { return fvInfos; }
    /// Every numeric and every text parameter of the field's rule.
    static void GetParams(const AkADP_8_0_0::ADPVariableHandleInfo* field, std::vector<double>& numbers,
                          std::vector<std::string>& texts);
    AkCommon_820::AkStatus AddVarActionsList(int index, const AkADP_8_0_0::ADPVariableHandleInfo* field,
                                             const std::vector<double>& numbers, const std::vector<std::string>& texts);
    /// The chains of the derived members of a constructed field, each at its own index.
    AkCommon_820::AkStatus GetActListForConstructFeaSourceField(const std::vector<int>& indexes);

private:
    const AkADP_8_0_0::ADPVariableHandleList& fFields;
    std::vector<ADPVarSumInfo*> fvInfos;
};

/// The three summaries of one build.
class ADPSummaries {
public:
    explicit ADPSummaries(const AkADP_8_0_0::ADPVariableHandleList& fields)
        : fStepSummary(fields), fProcessSummary(fields), fVarSummary(fields) {}

    void SetProcessTime(unsigned long clockReading) { fProcessSummary.SetCurrentTime(clockReading); }
    void SetStepFieldNum(const ADPOperation_8_0_0::ADPOperationInfo& operation, int inputCount, int outputCount) {
        fStepSummary.AddFieldNumToStep(operation.GetStep(), inputCount, outputCount);
    }
    /// Process summary, step actions, then field chains; the first error is answered.
    AkCommon_820::AkStatus DoSummary();

    const ADPStepSummary& GetStepSum() const { return fStepSummary; }
    const ADPProcessSummary& GetProcessSum() const { return fProcessSummary; }
    const std::vector<ADPVarSumInfo*>& GetVariableSum() const { return fVarSummary.GetVarSumInfos(); }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    ADPStepSummary fStepSummary;
    ADPProcessSummary fProcessSummary;
    ADPVarSummary fVarSummary;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ADPSummary_8_0_0

#endif

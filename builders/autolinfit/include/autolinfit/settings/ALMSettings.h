#ifndef AUTOLINFIT_ALMSETTINGS_H
#define AUTOLINFIT_ALMSETTINGS_H

#include "autolinfit/settings/ALMConst.h"
#include "lsqcore/AkRegSettings.h"
#include "statbase/core/AkStatus.h"

#include <ostream>
#include <vector>

namespace AkALM_820 {

/// The settings of an automatic linear modeling build: the regression settings (dependent,
/// factors, covariates, main effects, intercept, weights, confidence level, tolerance and the
/// host's hooks) and the selection options. The settings parser fills it from the host's
/// settings tree; the algorithm keeps a copy, which the builder reads. Copying copies every
/// field; the hooks are shared.
class ALMSettings : public ReVero_820::AkRegSettings {
public:
    ALMSettings();
    ALMSettings(const ALMSettings&) = default;
    ALMSettings& operator=(const ALMSettings&) = default;
    ~ALMSettings() override;

    using ReVero_820::AkRegSettings::IsValidSettings;
    using ReVero_820::AkRegSettings::Display;

    /// Registers one more dependent. Refused (false) for a negative index, an index already
    /// listed, or an index that already has a role; otherwise the index is appended, becomes
    /// the regression dependent and gets the dependent kind.
    bool SetDependent(int index) override;
    /// Error 301 without a dependent, else error 302 with neither intercept nor effect, else OK.
    virtual AkCommon_820::AkStatus IsValidSettings() const;
    /// Writes the selection settings between "ALMSettings display start" and
    /// "End of display ALMSettings object" to the stream.
    virtual void Display(std::ostream& out) const;

    /// SetDependent for each index in order; true when every one was accepted (also for none).
    bool SetDependents(const std::vector<int>& indices);
    const std::vector<int>& GetDepVarsIndices() const { return fvDepVars; }
    int GetNDepVars() const { return fNDepVars; }
    /// The number of entries of the variable kinds minus one.
    int GetMaxIndex() const { return static_cast<int>(GetVariableTypes().size()) - 1; }

    /// Stored clamped to [0, 1].
    void SetProbIn(double p);
    double GetProbIn() const { return fProbIn; }
    /// Stored clamped to [0, 1].
    void SetProbOut(double p);
    double GetProbOut() const { return fProbOut; }
    void SetMaxNIterations(unsigned int n) { fMaxNIterations = n; }
    unsigned int GetMaxNIterations() const { return fMaxNIterations; }
    void SetMinNEffects(unsigned int n) { fMinNEffects = n; }
    unsigned int GetMinNEffects() const { return fMinNEffects; }
    void SetMaxNEffects(unsigned int n) { fMaxNEffects = n; }
    unsigned int GetMaxNEffects() const { return fMaxNEffects; }
    void SetToleranceToEnter(double t) { fToleranceToEnter = t; }
    double GetToleranceToEnter() const { return fToleranceToEnter; }
    void SetSelectionMethod(ALMConst_820::SelectionMethod m) { fSelectionMethod = m; }
    ALMConst_820::SelectionMethod GetSelectionMethod() const { return fSelectionMethod; }
    void SetSelectCriterion(ALMConst_820::SelectCriterion c) { fSelectCriterion = c; }
    ALMConst_820::SelectCriterion GetSelectCriterion() const { return fSelectCriterion; }
    void SetComputeMeansMethod(ALMConst_820::ComputeMeansMethod m) { fComputeMeansMethod = m; }
    ALMConst_820::ComputeMeansMethod GetComputeMeansMethod() const { return fComputeMeansMethod; }
    void SetRuleEnterOrRemove(ALMConst_820::RulesEnterOrRemove r) { fRuleEnterOrRemove = r; }
    ALMConst_820::RulesEnterOrRemove GetRuleEnterOrRemove() const { return fRuleEnterOrRemove; }
    void SetMaxEffectsForSubset(int n) { fMaxEffsForSubset = n; }
    int GetMaxEffsForSubset() const { return fMaxEffsForSubset; }
    /// Stored when 1 <= n <= 100, else 10 is stored.
    void SetTopNModelForBestSubsets(int n);
    int GetTopNForSubset() const { return fTopNForSubset; }
    void SetAutoOutlierRemoveFlag(bool on) { fbCooksDistance = on; }
    bool GetAutoOutlierRemoveFlag() const { return fbCooksDistance; }
    void SetNSkippedReports(int n) { fNSkippedReports = n; }
    int GetNSkippedReportes() const { return fNSkippedReports; }
    void SetRecordIDVar(int index) { fRecordIDVar = index; }
    int GetRecordIDVar() const { return fRecordIDVar; }
    void SetAutoDataPreparation(bool on) { fbAutoDataPreparation = on; }
    bool GetAutoDataPreparation() const { return fbAutoDataPreparation; }
    void SetModelID(int id) { fModelID = id; }
    int GetModelID() const { return fModelID; }
    void SetRandomSeed(double seed) { fRandomSeed = seed; }
    double GetRandomSeed() const { return fRandomSeed; }
    void SetUseCustomMaxSteps(bool on) { fbUseCustomMaxSteps = on; }
    bool GetUseCustomMaxSteps() const { return fbUseCustomMaxSteps; }
    void SetUseCustomMaxEffects(bool on) { fbUseCustomMaxEffects = on; }
    bool GetUseCustomMaxEffects() const { return fbUseCustomMaxEffects; }
    void SetIsAllContinuous(bool on) { fbAllContinuous = on; }
    bool IsAllContinuous() const { return fbAllContinuous; }
    void SetIgnoreFillFactorTable(bool on) { fbIgnoreFactorTables = on; }
    bool IgnoreFillFactorTable() const { return fbIgnoreFactorTables; }
    void SetExportPMML(bool regressionModel) { fbExportRegModel = regressionModel; }
    bool IsExportRegModel() const { return fbExportRegModel; }

private:
    std::vector<int> fvDepVars;
    int fNDepVars = 0;
    double fProbIn = 0.05;
    double fProbOut = 0.1;
    unsigned int fMaxNIterations = 0;
    unsigned int fMinNEffects = 0;
    unsigned int fMaxNEffects = 0;
    double fToleranceToEnter = 0.0001;
    ALMConst_820::SelectionMethod fSelectionMethod = ALMConst_820::kNone;
    ALMConst_820::SelectCriterion fSelectCriterion = ALMConst_820::kFStats;
    ALMConst_820::ComputeMeansMethod fComputeMeansMethod = ALMConst_820::kMeansXProdBuff;
    ALMConst_820::RulesEnterOrRemove fRuleEnterOrRemove = ALMConst_820::kRulesERNone;
    int fMaxEffsForSubset = 30;
    int fTopNForSubset = 10;
    bool fbCooksDistance = false;
    int fNSkippedReports = 0;
    int fRecordIDVar = -1;
    bool fbAutoDataPreparation = false;
    int fModelID = 0;
    double fRandomSeed = -1.0;
    bool fbUseCustomMaxSteps = false;
    bool fbUseCustomMaxEffects = false;
    bool fbAllContinuous = false;
    bool fbIgnoreFactorTables = false;
    bool fbExportRegModel = false;
};

} // namespace AkALM_820

#endif

#ifndef AUTOLINFIT_ALMTABRIXEXPORTER_H
#define AUTOLINFIT_ALMTABRIXEXPORTER_H

#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/output/ALMDiagnosticsInfo.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkStatus.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkALM_820 {

class ALMCollectStats;
class ALMOutputStats;

/// Writes the statistical-output ("Tabrix") document of a built automatic linear model: the
/// settings that were used, the data model of the variables and, under "PMMLModel", the
/// predictive summary, the model diagnostics (fit summary, residual and target histograms,
/// Cook's distances, observed-by-predicted and P-P plot data, estimated means, effect tests) and
/// the training summary (build warnings, selection history, parameter estimates).
///
/// One writer serves one export call. The whole tree is built in memory and written once at
/// the end, so a failing section leaves the stream untouched. The settings, the variable list
/// and the output statistics are read, never changed, and must outlive the writer.
class ALMTabrixExporter {
public:
    /// Stores the references and the pointer (none owned) and collects the variable indices of
    /// every model effect of the settings (factors first, then covariates).
    ALMTabrixExporter(const ALMSettings& settings, const AkXML_820::AkVarList& variables, const ALMOutputStats* stats);
    /// Deletes the document tree of the last export.
    virtual ~ALMTabrixExporter();
    ALMTabrixExporter(const ALMTabrixExporter&) = delete;
    ALMTabrixExporter& operator=(const ALMTabrixExporter&) = delete;

    /// Builds the document and writes it, formatted, to out. The application information is not
    /// used. Answers: 250039 (nothing written) when out is not in a good state before the
    /// export, or is not after the write; 6 (nothing written) without output statistics; the
    /// data-model builder's error (nothing written); OK otherwise, also when no root element
    /// can be made (then nothing is written).
    AkCommon_820::AkStatus ExportTabrix(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* info);

    /// The tree of the last export; null before the first.
    const AkXML_820::XMLElement* GetRoot() const { return fpRoot; }

    // ------------------------------------------------------------ frame

    /// Replaces the tree by a "Tabrix" root with its namespace, schema-instance, version and
    /// schema-location attributes.
    void BuildRoot();
    /// Appends "BuildSettings" with the 14 settings echoed; always OK.
    AkCommon_820::AkStatus BuildSettings(AkXML_820::XMLElement* root);
    /// Appends the data model of every variable; the data-model builder's status (on an error
    /// nothing is appended).
    AkCommon_820::AkStatus BuildDataModel(AkXML_820::XMLElement* root);
    /// Appends "PMMLModel" with the predictive summary, the diagnostics and the training
    /// summary; always OK.
    AkCommon_820::AkStatus BuildPMMLModel(AkXML_820::XMLElement* root);
    /// Not part of the document ExportTabrix writes: adds to the root a "Header" with the
    /// host's copyright text (or the shared notice), an "Application" with the host's name and
    /// version (or "LinearRegressionModel" and "1.0") and a "Timestamp" with the current time.
    void BuildHeader(const AkCommon_820::AkApplicInfo4XML* info);

    // ------------------------------------------------------------ predictive and training summary

    void BuildPredictiveSummary(AkXML_820::XMLElement* model);
    void BuildTrainingSummary(AkXML_820::XMLElement* model);
    /// One warning "Message" per entry of the output statistics' warning list, in list order.
    void BuildMessagesElement(AkXML_820::XMLElement* summary);
    /// "IterationHistory" with one "Iteration" per collected candidate model; a forward
    /// stepwise run with an intercept leaves out its first (intercept-only) model. Nothing is
    /// appended when no model remains.
    void BuildIterations(AkXML_820::XMLElement* summary);
    /// The same as BuildIterations.
    void BuildIterationHistory(AkXML_820::XMLElement* summary);
    /// The statistics of the candidate that the selection criterion looks at.
    void BuildStatEleBasedOnCriteria(AkXML_820::XMLElement* iteration, const ALMCollectStats* model);
    /// "ParameterEstimates" with one "ParameterStats" per parameter of the output statistics.
    void BuildParameterEstimates(AkXML_820::XMLElement* summary);
    /// "Counts" with the given total frequency and the variable list's record counts.
    void BuildCountElement(AkXML_820::XMLElement* parent, double totalFreq);

    // ------------------------------------------------------------ model diagnostics

    void BuildModelDiagnostics(AkXML_820::XMLElement* model);
    void BuildModelSummary(AkXML_820::XMLElement* diagnostics);
    /// The residual histogram when its count is not zero, then the target histogram.
    void BuildHistogram(AkXML_820::XMLElement* diagnostics);
    void BuildOneHistogram(const ALMHistogram& histogram, const std::string& description, const std::string& feature,
                           const std::string& field, const std::string& statistic, AkXML_820::XMLElement* parent);
    /// Nothing when no record is an outlier.
    void BuildCooksDistance(AkXML_820::XMLElement* diagnostics);
    void BuildScatterPlot(AkXML_820::XMLElement* diagnostics);
    /// out gets in's length; each count truncated toward zero.
    static void ChangeDoubleToIntegerForFrequency(const std::vector<double>& in, std::vector<int>& out);
    void BuildPPPlot(AkXML_820::XMLElement* diagnostics);
    /// Not part of the document ExportTabrix writes: the normal Q-Q plot of the residuals.
    void BuildQQPlot(AkXML_820::XMLElement* diagnostics);
    void BuildEMMEANS(AkXML_820::XMLElement* diagnostics);
    /// One "ModelTestStats" per type III record of a model effect (the intercept's is skipped).
    void BuildModelTestStats(AkXML_820::XMLElement* diagnostics);
    /// The label is not written.
    void BuildOneModelTestStatsEle(const std::string& name, const std::string& label, const ALMTypeIIIStats& stats,
                                   AkXML_820::XMLElement* parent);

    // ------------------------------------------------------------ small builders

    /// "Parameter" with "name" and a text or numeric "value" (a missing number leaves "value"
    /// out). The caller owns the element.
    static AkXML_820::XMLElement* BuildOneParameter(const std::string& name, const std::string& value);
    static AkXML_820::XMLElement* BuildOneParameter(const std::string& name, double value);
    /// Appends a "Statistic"; a missing value leaves "value" out.
    static void BuildOneNumericStatElement(AkXML_820::XMLElement* parent, const std::string& name, double value);
    /// Per number a real "PrintableValue" with its "NumberFormat".
    static void AddNumericWarningMessageParams(AkXML_820::XMLElement* list, const std::vector<double>& numbers);
    /// One "PrintableVList" of the texts, each a string "PrintableValue" with its "StringFormat".
    static void AddStringWarningMessageParams(AkXML_820::XMLElement* list, const std::vector<std::string>& texts);

    // ------------------------------------------------------------ lookups

    std::string GetTargetName() const;
    /// Empty for a negative or unknown index.
    std::string GetVariableName(int index) const;
    std::string GetVarSelecMethod() const;
    std::string GetCriterion() const;
    std::string GetIfADP() const;
    /// The host's message key of a warning code; empty for a code the document does not know.
    static std::string GetWarningMessageKey(long code);
    /// Effect -1: "Intercept". A model effect: its variables' names (labels) joined by "*".
    /// Any other index leaves name and label unchanged.
    void FindEffectNameLabel(int effect, std::string& name, std::string& label) const;
    /// Per effect its factors' variable indices followed by its covariates'.
    static void GenerateIndexesEffectsUsed(std::vector<std::vector<int>>& out,
                                           const std::vector<ReVero_820::AkModelEffect>& effects);
    /// Fills the effect variables from the settings' model effects.
    void GetVarsIndexesForAllEffects();

private:
    // The total frequency of the summaries: the variable list's weighted count when the build
    // did not fill the factor tables, else the output statistics' frequency weight.
    double GetTotalFrequency() const;
    // The selected model's summary statistics; all missing when there is no selected model.
    ALMModelSumStats GetSelectedSummary() const;

    const ALMSettings& fSettings;
    const std::vector<ReVero_820::AkModelEffect>* fpModelEffects;  // the settings' model effects
    const AkXML_820::AkVarList& fVarList;
    const ALMOutputStats* fpOutputStats;
    AkXML_820::XMLElement* fpRoot = nullptr;  // owned; null until the first export
    std::vector<std::vector<int>> fvEffectVars;
};

} // namespace AkALM_820

#endif

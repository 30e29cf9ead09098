// The frame of the statistical-output document and its settings echo, predictive summary and
// training summary (warnings, selection history, parameter estimates).
#include "autolinfit/output/ALMTabrixExporter.h"

#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMXMLTags.h"
#include "autolinfit/settings/ALMConst.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkRegrTabrixUtil.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <ctime>
#include <memory>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
namespace ax = ALMXMLTags_820;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// Texts of the document that neither vocabulary table names.
const char kCommonType[] = "ALM";       // the value of the "CommonBrenvikType" setting
const char kAlgorithmName[] = "ALM";    // the predictive summary's algorithm
const char kInterceptName[] = "Intercept";
const char kEffectJoin[] = "*";         // joins the variable names of an interaction
const char kFormatWidth[] = "-1";       // the printable values' width: as wide as needed

// Flags go into the document as the vocabulary's words for true and false, which lets them share
// the text version of BuildOneParameter.
const std::string& BoolText(bool value) { return value ? ax::XML_VAL_TRUE : ax::XML_VAL_FALSE; }

} // namespace

// fpModelEffects points into settings, so settings must outlive the exporter. stats may be null at
// this stage: the constructor does not touch it, and ExportTabrix turns a null into an error.
ALMTabrixExporter::ALMTabrixExporter(const ALMSettings& settings, const AkXML_820::AkVarList& variables,
                                     const ALMOutputStats* stats)
    : fSettings(settings), fpModelEffects(&settings.GetModelEffects()), fVarList(variables), fpOutputStats(stats) {
    // The variable list of each effect is worked out once here; effects changed in the settings
    // later would not show in the names.
    GetVarsIndexesForAllEffects();
}

// The exporter owns the element tree and keeps it after an export, until the next export or its
// own end. Elements added to the tree must not be deleted separately.
ALMTabrixExporter::~ALMTabrixExporter() { delete fpRoot; }

// ---------------------------------------------------------------------------- frame

AkStatus ALMTabrixExporter::ExportTabrix(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* /*info*/) {
    // A tree left by an earlier call is released first, and the pointer is cleared so that the
    // early returns below do not leave it dangling for the destructor.
    delete fpRoot;
    fpRoot = nullptr;
    // A stream that already failed would swallow the document and the caller would believe it
    // written.
    if (!out.good()) return ALMStatus::Error(ALMStatus::kOutputFileError);
    // Checked before any section is built, because the builders use fpOutputStats without testing
    // it again.
    if (fpOutputStats == nullptr) return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    BuildRoot();
    if (fpRoot == nullptr) return AkStatus();
    // The whole tree is built before anything is written: if a section fails, its status is
    // returned and the stream has received nothing. The order of the three calls is the order in
    // which the sections join the root.
    AkStatus status = BuildSettings(fpRoot);
    if (!status.IsError()) status = BuildDataModel(fpRoot);
    if (!status.IsError()) status = BuildPMMLModel(fpRoot);
    if (status.IsError()) return status;
    AkXML_820::WriteTree(out, nullptr, fpRoot, true);
    // Buffered output can fail late, so the stream is flushed before its state is read; without
    // that, a full disk could go unreported here.
    out.flush();
    if (!out.good()) return ALMStatus::Error(ALMStatus::kOutputFileError);
    return status;
}

void ALMTabrixExporter::BuildRoot() {
    delete fpRoot;
    fpRoot = AkTabrixUtil::BuildRoot();
}

// Each setting becomes one name and value parameter. Numbers take the overload that drops a
// missing value, flags and choices are given as text, and a weight index with no variable behind
// it yields an empty name. There is no failing path, so the status is a default one.
AkStatus ALMTabrixExporter::BuildSettings(XMLElement* root) {
    XMLElement* settings = XMLElement::Create(tx::XML_ELE_BUILDSETTINGS);
    root->AddElement(settings);
    settings->AddElement(BuildOneParameter(ax::XML_VAL_TARGETFIELD, GetTargetName()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_VARSELECTIONMETHOD, GetVarSelecMethod()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_CRITERIAFORENTRYORREMOVE, GetCriterion()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_AUTODATAPREPARATION, GetIfADP()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_CONFIDENCELEVEL, fSettings.GetConfidenceLevel()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_CIN, fSettings.GetProbIn()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_COUT, fSettings.GetProbOut()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_UseCustomMaxEffects, BoolText(fSettings.GetUseCustomMaxEffects())));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_MaxNEffects, static_cast<double>(fSettings.GetMaxNEffects())));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_UseCustomMaxSteps, BoolText(fSettings.GetUseCustomMaxSteps())));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_MaxNIterations, static_cast<double>(fSettings.GetMaxNIterations())));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_RandomSeed, fSettings.GetRandomSeed()));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_ANALYSISWEIGHT, GetVariableName(fSettings.GetRegrWeightVar())));
    settings->AddElement(BuildOneParameter(ax::XML_VAL_COMMONBRENVIKTYPE, kCommonType));
    return AkStatus();
}

AkStatus ALMTabrixExporter::BuildDataModel(XMLElement* root) {
    // An empty index list asks the data-model builder for every variable.
    AkCommon_820::AkPMMLExporter exporter(nullptr);
    XMLElement* dataModel = nullptr;
    const AkStatus status = exporter.ExportDataModel(fVarList, std::vector<int>(), dataModel);
    if (status.IsError()) {
        // On failure the element has not joined the tree yet, so it has to be deleted here; once
        // added to root below, it belongs to the tree.
        delete dataModel;
        return status;
    }
    if (dataModel != nullptr) root->AddElement(dataModel);
    return status;
}

AkStatus ALMTabrixExporter::BuildPMMLModel(XMLElement* root) {
    // The model element is attached before its parts are built, so they hang in the tree from the
    // start. The calls set the order predictive summary, diagnostics, training summary.
    XMLElement* model = XMLElement::Create(tx::XML_ELE_PMMLMODEL);
    model->AddAttribute(tx::XML_ATT_MODELID, static_cast<double>(fSettings.GetModelID()));
    model->AddAttribute(tx::XML_ATT_MODELTYPE, ax::XML_VAL_MODELTYPE);
    root->AddElement(model);
    BuildPredictiveSummary(model);
    BuildModelDiagnostics(model);
    BuildTrainingSummary(model);
    return AkStatus();
}

void ALMTabrixExporter::BuildHeader(const AkCommon_820::AkApplicInfo4XML* info) {
    // BuildRoot must have run, as without a root the call does nothing. info may be null, and each
    // of its texts falls back on its own: an application with a name but no version keeps its name
    // and gets the default version.
    if (fpRoot == nullptr) return;
    const bool hasInfo = info != nullptr;
    XMLElement* header = XMLElement::Create(pm::XML_ELE_HEADER);
    header->AddAttribute(pm::XML_ATT_HEADRIGHT,
                         hasInfo && !info->fCopyright.empty() ? info->fCopyright : tx::XML_VAL_HEADRIGHT);
    XMLElement* application = XMLElement::Create(pm::XML_ELE_APPLICATION);
    application->AddAttribute(pm::XML_ATT_NAME,
                              hasInfo && !info->fAppName.empty() ? info->fAppName : ax::XML_VAL_MODEL_NAME_ALM);
    application->AddAttribute(pm::XML_ATT_VERSION,
                              hasInfo && !info->fAppVersion.empty() ? info->fAppVersion : ax::XML_VAL_HEADVERSION);
    header->AddElement(application);
    const std::time_t now = std::time(nullptr);
    // ctime_r needs room for at least 26 characters. It gives local time and ends the text with a
    // line break, which is cut off below; if it fails, the timestamp is written with empty text.
    char text[64] = {};
    std::string stamp;
    if (ctime_r(&now, text) != nullptr) stamp = text;
    if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
    XMLElement* timestamp = XMLElement::Create(pm::XML_ELE_TIMESTAMP);
    timestamp->AddElement(AkXML_820::XMLString::Create(stamp));
    header->AddElement(timestamp);
    fpRoot->AddElement(header);
}

// ---------------------------------------------------------------------------- small builders

XMLElement* ALMTabrixExporter::BuildOneParameter(const std::string& name, const std::string& value) {
    return AkTabrixUtil::CreateElem(pm::XML_ELE_PARAMETER, pm::XML_ATT_NAME, name, pm::XML_ATT_VALUE, value);
}

// A missing number still gives a parameter with its name, just without a value attribute.
XMLElement* ALMTabrixExporter::BuildOneParameter(const std::string& name, double value) {
    XMLElement* parameter = AkTabrixUtil::CreateElem(pm::XML_ELE_PARAMETER, pm::XML_ATT_NAME, name);
    if (!AkMV::IsMissing(value)) parameter->AddAttribute(pm::XML_ATT_VALUE, value);
    return parameter;
}

void ALMTabrixExporter::BuildOneNumericStatElement(XMLElement* parent, const std::string& name, double value) {
    parent->AddElement(AkTabrixUtil::CreateElemStatistic(name, value));
}

// Only the total frequency comes from the caller. The other four numbers are read from the
// variable list, so they describe the whole data and repeat unchanged wherever this element is
// used, also inside a histogram.
void ALMTabrixExporter::BuildCountElement(XMLElement* parent, double totalFreq) {
    XMLElement* counts = XMLElement::Create(tx::XML_ELE_COUNTS);
    counts->AddAttribute(tx::XML_ATT_TOTALFREQ, totalFreq);
    counts->AddAttribute(tx::XML_ATT_TOTALCOUNT, fVarList.GetUnWeightedCount());
    counts->AddAttribute(tx::XML_ATT_DROPPEDCOUNT, fVarList.GetDroppedCount());
    counts->AddAttribute(tx::XML_ATT_BADWEIGHTCOUNT, fVarList.GetBadWeightCount());
    counts->AddAttribute(tx::XML_ATT_DROPPEDFREQ, fVarList.GetWeightedDroppedCount());
    parent->AddElement(counts);
}

// ---------------------------------------------------------------------------- lookups

std::string ALMTabrixExporter::GetVariableName(int index) const {
    // A negative index, used for a variable that is not set, and an index without a variable both
    // end in an empty name, so callers need no check of their own.
    const AkXML_820::IAkVariable* variable = index >= 0 ? fVarList.GetVarAt(index) : nullptr;
    return variable != nullptr ? variable->GetVariableName() : std::string();
}

std::string ALMTabrixExporter::GetTargetName() const {
    const std::vector<int>& dependents = fSettings.GetDepVarsIndices();
    // The first dependent variable is the target, as in the scoring pass.
    return dependents.empty() ? std::string() : GetVariableName(dependents.front());
}

std::string ALMTabrixExporter::GetVarSelecMethod() const {
    switch (fSettings.GetSelectionMethod()) {
    case ALMConst_820::kForwardStepwise: return ax::XML_VAL_FORWARDSTEPWISE;
    case ALMConst_820::kAutoModelSelection: return ax::XML_VAL_AUTOMODELSELECTION;
    case ALMConst_820::kForwardSeletion: return ax::XML_VAL_FORWARDSELECTION;
    case ALMConst_820::kBackwardElimination: return ax::XML_VAL_BACKWARDELIMINATION;
    case ALMConst_820::kBackwardStepwise: return ax::XML_VAL_BACKWARDSTEPWISE;
    default: return ax::XML_VAL_NONE;
    }
}

std::string ALMTabrixExporter::GetCriterion() const {
    switch (fSettings.GetSelectCriterion()) {
    case ALMConst_820::kASE: return ax::XML_VAL_ASE;
    case ALMConst_820::kARS: return ax::XML_VAL_ARS;
    case ALMConst_820::kFStats: return ax::XML_VAL_FSTATS;
    case ALMConst_820::kAuto: return ax::XML_VAL_AUTO;
    // AICC is the answer for kAICC as well as for a code not listed, so a new criterion needs its
    // own case here and in BuildStatEleBasedOnCriteria.
    default: return ax::XML_VAL_AICC;
    }
}

std::string ALMTabrixExporter::GetIfADP() const { return BoolText(fSettings.GetAutoDataPreparation()); }

// Maps a status code to a message key, not to readable text. A code not listed gives an empty key,
// and BuildMessagesElement still writes the message with it, so a new warning needs a case here.
std::string ALMTabrixExporter::GetWarningMessageKey(long code) {
    switch (code) {
    case ALMStatus::kMaxStepsReached: return ax::XML_KEY_REACHMAXSTEPS;
    case ALMStatus::kMoreParamsThanCases: return ax::XML_KEY_NOTENOUGHCASES;
    case ALMStatus::kNotAllEffectsEntered: return ax::XML_KEY_NOTALLEFFECTSSELECTEDFORNONE;
    case ALMStatus::kMaxEffectsReached: return ax::XML_KEY_REACHMAXEFFECTS;
    case ALMStatus::kPerfectFit: return ax::XML_KEY_PERFECTFIT;
    case ALMStatus::kNoCooksOutlier: return ax::XML_KEY_ZEROOUTLIEROFCOOKSDISTANCE;
    case ALMStatus::kTooManyEffectsForSubsets: return ax::XML_KEY_TOOMANYEFFECTSFORBESTSUBSETS;
    case ALMStatus::kConstantPredictorsRemoved: return ax::XML_KEY_CONSTANTEFFECTS;
    case ALMStatus::kNoEffectSelected: return ax::XML_KEY_NOEFFECTSSELECTED;
    case ALMStatus::kRecordsExcluded: return ax::XML_KEY_EXCLUDEDRECORDS;
    case ALMStatus::kNotAllEffectsSelected: return ax::XML_KEY_NotAllEffectsSelectedForBestSubs;
    default: return std::string();
    }
}

void ALMTabrixExporter::FindEffectNameLabel(int effect, std::string& name, std::string& label) const {
    if (effect == -1) {
        name = kInterceptName;
        label = kInterceptName;
        return;
    }
    // An index outside the effects returns with both strings as the caller passed them, so a
    // caller that reuses its strings depends on valid indexes.
    if (effect < 0 || effect >= static_cast<int>(fvEffectVars.size())) return;
    name.clear();
    label.clear();
    for (int index : fvEffectVars[static_cast<std::size_t>(effect)]) {
        const AkXML_820::IAkVariable* variable = fVarList.GetVarAt(index);
        // The join sign is added only once the name has some text, so it never leads: variables
        // region and age give region*age, and a single variable gives just its name.
        if (!name.empty()) {
            name += kEffectJoin;
            label += kEffectJoin;
        }
        if (variable == nullptr) continue;
        name += variable->GetVariableName();
        label += variable->GetVariableLabel();
    }
}

// The result has one entry per effect at the effect's own position, which lets an effect index be
// used on it directly. Within an entry the factors come before the covariates: factors {2, 4} and
// covariate {7} give {2, 4, 7}, and names are joined in that order.
void ALMTabrixExporter::GenerateIndexesEffectsUsed(std::vector<std::vector<int>>& out,
                                                   const std::vector<ReVero_820::AkModelEffect>& effects) {
    out.clear();
    out.reserve(effects.size());
    for (const ReVero_820::AkModelEffect& effect : effects) {
        std::vector<int> indices = effect.GetFactors();
        const std::vector<int> covariates = effect.GetCovariates();
        indices.insert(indices.end(), covariates.begin(), covariates.end());
        out.push_back(std::move(indices));
    }
}

void ALMTabrixExporter::GetVarsIndexesForAllEffects() { GenerateIndexesEffectsUsed(fvEffectVars, *fpModelEffects); }

// Takes the variable list's weighted count when the settings ignore the fill factor table,
// otherwise the total collected in the output statistics. The second needs fpOutputStats, which
// ExportTabrix has checked.
double ALMTabrixExporter::GetTotalFrequency() const {
    return fSettings.IgnoreFillFactorTable() ? fVarList.GetWeightedCount() : fpOutputStats->GetTotalFreqWeight();
}

// A default summary stands in when no model was selected, so callers read its fields without
// testing a pointer.
ALMModelSumStats ALMTabrixExporter::GetSelectedSummary() const {
    const ALMCollectStats* selected = fpOutputStats->GetSelectedModelCollectStats();
    return selected != nullptr ? selected->GetModelSummaryStats() : ALMModelSumStats();
}

// ---------------------------------------------------------------------------- predictive summary

void ALMTabrixExporter::BuildPredictiveSummary(XMLElement* model) {
    XMLElement* summary = XMLElement::Create(tx::XML_ELE_PREDICTIVESUMMARY);
    summary->AddAttribute(tx::XML_ATT_TARGETFIELD, GetTargetName());
    summary->AddAttribute(tx::XML_ATT_DATAUSAGE, tx::XML_VAL_DATAUSAGE_TRAINING);
    summary->AddAttribute(tx::XML_VAL_ALGORITHMNAME, kAlgorithmName);
    model->AddElement(summary);

    BuildCountElement(summary, GetTotalFrequency());
    // Without a selected model (a build that stopped early) the sizes are unknown.
    const ALMCollectStats* selected = fpOutputStats->GetSelectedModelCollectStats();
    double predictors = AkMV::Missing();
    double modelSize = AkMV::Missing();
    if (selected != nullptr) {
        predictors = selected->GetSelectedEffects().InSet();
        const ReVero_820::AkBitSet& redundant = selected->GetRedundancyIndicators();
        // Redundant parameters are taken off: 10 flags with 3 set leave a model size of 7.
        // predictors counts effects, so an effect with several parameters is one there and can be
        // several here.
        modelSize = redundant.Size() - redundant.InSet();
    }
    BuildOneNumericStatElement(summary, tx::XML_VAL_PREDICTORS, predictors);
    BuildOneNumericStatElement(summary, tx::XML_VAL_MODELSIZE, modelSize);
    // Accuracy is the adjusted R square unchanged, the same figure the diagnostics show.
    BuildOneNumericStatElement(summary, tx::XML_VAL_ACCURACY, GetSelectedSummary().adjRSquare);
}

// ---------------------------------------------------------------------------- training summary

void ALMTabrixExporter::BuildTrainingSummary(XMLElement* model) {
    XMLElement* summary = XMLElement::Create(tx::XML_ELE_TRAININGSUMMARY);
    model->AddElement(summary);
    BuildMessagesElement(summary);
    // Without a selection method there are no steps to list, so the history is omitted; messages
    // and parameter estimates do not depend on the method.
    if (fSettings.GetSelectionMethod() != ALMConst_820::kNone) BuildIterationHistory(summary);
    BuildParameterEstimates(summary);
}

// Each warning becomes a message holding one printable list, whose pattern is a key and whose
// entries are the warning's parameters. With no parameters the list has a pattern and no entries.
void ALMTabrixExporter::BuildMessagesElement(XMLElement* summary) {
    for (const ALMErrorHelper& warning : fpOutputStats->GetWarnings().GetMessages()) {
        XMLElement* message = AkTabrixUtil::CreateElem(tx::XML_ELE_MESSAGE, pm::XML_ATT_TYPE, tx::XML_VAL_WARNING);
        summary->AddElement(message);
        XMLElement* list =
            AkTabrixUtil::CreateElem(tx::XML_ELE_PRINTABLELIST, tx::XML_ATT_PATTERN,
                                     GetWarningMessageKey(warning.GetStauts().GetErrorCode()), tx::XML_ATT_ISKEY,
                                     tx::XML_VAL_TRUE);
        message->AddElement(list);
        // Numbers before texts: the host's message patterns number their placeholders so.
        if (!warning.GetNumberParams().empty()) AddNumericWarningMessageParams(list, warning.GetNumberParams());
        if (!warning.GetStrParams().empty()) AddStringWarningMessageParams(list, warning.GetStrParams());
    }
}

// The value attribute is given the number as it is; just the format asks for zero decimals, so a
// fraction is not rounded here.
void ALMTabrixExporter::AddNumericWarningMessageParams(XMLElement* list, const std::vector<double>& numbers) {
    for (double number : numbers) {
        XMLElement* value = XMLElement::Create(tx::XML_ELE_PRINTABLEVALUE);
        value->AddAttribute(pm::XML_ATT_VALUE, number);
        value->AddAttribute(tx::XML_ATT_STORAGE, tx::XML_VAL_REAL);
        XMLElement* format = XMLElement::Create(tx::XML_ELE_NUMBERFORMAT);
        format->AddAttribute(pm::XML_ATT_NAME, std::string());
        format->AddAttribute(tx::XML_ATT_FORMATTYPE, tx::XML_VAL_STANDARD);
        format->AddAttribute(tx::XML_ATT_WIDTH, kFormatWidth);
        format->AddAttribute(tx::XML_ATT_DECIMALPLACES, 0.0);
        format->AddAttribute(tx::XML_ATT_DECIMALSYMBOL, tx::XML_VAL_LOCAL);
        format->AddAttribute(tx::XML_ATT_GROUPINGSYMBOL, tx::XML_VAL_LOCAL);
        value->AddElement(format);
        list->AddElement(value);
    }
}

// The texts go into one nested list with a pattern of its own, so together they fill a single
// place in the outer list: the number 3 with texts a and b gives two entries, 3 and the list of a
// and b.
void ALMTabrixExporter::AddStringWarningMessageParams(XMLElement* list, const std::vector<std::string>& texts) {
    XMLElement* vlist = AkTabrixUtil::CreateElem(tx::XML_ELE_PRINTABLEVLIST, tx::XML_ATT_PATTERN,
                                                 ax::XML_KEY_VARIABLELISTPATTERN, tx::XML_ATT_ISKEY, tx::XML_VAL_TRUE);
    list->AddElement(vlist);
    for (const std::string& text : texts) {
        XMLElement* value = AkTabrixUtil::CreateElem(tx::XML_ELE_PRINTABLEVALUE, pm::XML_ATT_VALUE, text,
                                                     tx::XML_ATT_STORAGE, tx::XML_VAL_STRING);
        value->AddElement(AkTabrixUtil::CreateElem(tx::XML_ELE_STRINGFORMAT, pm::XML_ATT_NAME, std::string(),
                                                   tx::XML_ATT_WIDTH, kFormatWidth, tx::XML_ATT_HEXADECIMAL,
                                                   tx::XML_VAL_FALSE));
        vlist->AddElement(value);
    }
}

void ALMTabrixExporter::BuildIterationHistory(XMLElement* summary) { BuildIterations(summary); }

void ALMTabrixExporter::BuildIterations(XMLElement* summary) {
    const std::vector<ALMCollectStats*>& models = fpOutputStats->GetModelsCollectStats();
    // A forward stepwise run with an intercept starts from the intercept-only model, which is
    // not a step of the selection.
    const std::size_t start =
        fSettings.GetSelectionMethod() == ALMConst_820::kForwardStepwise && fSettings.GetInterceptUse() ? 1 : 0;
    // Leaves out the history element altogether if no step remains, for example when the
    // intercept-only model is the sole one.
    if (start >= models.size()) return;
    XMLElement* history = XMLElement::Create(tx::XML_ELE_ITERATIONHISTORY);
    summary->AddElement(history);
    std::vector<std::string> names;
    // Numbering starts at 1 whatever start is: with four models and start 1, models 1 to 3 become
    // iterations 1 to 3, and with start 0 models 0 to 3 become 1 to 4.
    for (std::size_t m = start; m < models.size(); ++m) {
        const ALMCollectStats* model = models[m];
        XMLElement* iteration =
            AkTabrixUtil::CreateElem(ax::XML_ELE_ITERATION, ax::XML_ATT_ITERATIONNUMBER, static_cast<double>(m - start + 1));
        history->AddElement(iteration);
        // A null model keeps its numbered element, so the later numbers still match the positions
        // in the list.
        if (model == nullptr) continue;
        BuildStatEleBasedOnCriteria(iteration, model);
        const ReVero_820::AkBitSet& effects = model->GetSelectedEffects();
        if (effects.InSet() == 0) continue;
        names.clear();
        // The bit positions are used as effect indexes into fvEffectVars, so both must follow the
        // order of the model effects in the settings.
        for (int e = 0; e < effects.Size(); ++e) {
            if (!effects.IsIn(e)) continue;
            std::string name, label;
            FindEffectNameLabel(e, name, label);
            names.push_back(name);
        }
        iteration->AddElement(AkTabrixUtil::CreateElemArray(names));
    }
}

// Writes just the criterion that the settings name for the selection. AICC is read from the
// model's information criteria and not from the summary, and the F criterion takes four
// statistics: the change, both degrees of freedom and the significance.
void ALMTabrixExporter::BuildStatEleBasedOnCriteria(XMLElement* iteration, const ALMCollectStats* model) {
    const ALMModelSumStats& sum = model->GetModelSummaryStats();
    switch (fSettings.GetSelectCriterion()) {
    case ALMConst_820::kASE:
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_ASE, sum.ase);
        break;
    case ALMConst_820::kARS:
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_ADJUSTEDRSQUARE, sum.adjRSquare);
        break;
    case ALMConst_820::kAICC:
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_AICC, model->GetModelInfoCriteria().aicc);
        break;
    case ALMConst_820::kFStats:
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_FCHANGE, sum.fChange);
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_DEGREEOFFREEDOMONE, sum.df1);
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_DEGREEOFFREEDOMTWO, sum.df2);
        BuildOneNumericStatElement(iteration, ax::XML_VAL_ALM_SIGOFFCHANGE, sum.fChangeSignificance);
        break;
    // kAuto arrives here too, so such an iteration lists its effects without a statistic.
    default:
        break;
    }
}

// The estimates element is attached while empty and then passed by reference for the shared
// regression helper to fill from the parameter statistics.
void ALMTabrixExporter::BuildParameterEstimates(XMLElement* summary) {
    XMLElement* estimates = XMLElement::Create(tx::XML_ELE_PARAMESTIMATES);
    summary->AddElement(estimates);
    ReVero_820::AkRegrTabrixUtil::AddAllElemParamStats(fpOutputStats->GetParamStats(), fSettings, fVarList,
                                                       fpOutputStats->GetParameters(), *estimates, false, false);
}

} // namespace AkALM_820

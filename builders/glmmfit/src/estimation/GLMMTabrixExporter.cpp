/*
 * Turns the settings and results of a mixed model into an XML tree and writes it to a stream.
 * ExportTabrix drives the work: it makes the root, lets BuildSettings, BuildDataModel and
 * BuildPMMLModel each hang a section under it, and serialises the tree once they have all
 * succeeded. The settings section is mostly built from small helpers that create an element, fill
 * it and hand it to a parent. Field names and nesting levels of the fixed effects are worked out
 * once in the constructor and reused, while those of random effects are worked out while the
 * settings are written, so the settings section has to come before the model section.
 */
#include "glmmfit/estimation/GLMMTabrixExporter.h"

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkTabrixUtil;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkModelEffect;
namespace gx = GLMMXMLTags_800;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// Measurement level of the ordinal copies the settings reader makes of a field: only a field of
// this level has its name prefix stripped for display.
constexpr int kOrdinalCopyLevel = IAkVariable::NumericCategoricalLevel;

// Tells whether a variable has categories, which decides if a target gets reference category
// settings.
bool IsCategoricalLevel(int level) {
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

// A new element with its "name" attribute: a setting ("Parameter") or a structure's "Attribute".
XMLElement* NamedElement(const std::string& element, const std::string& name) {
    // The element is returned without a parent, so the caller has to attach it with AddElement or
    // it is leaked.
    XMLElement* e = XMLElement::Create(element);
    e->AddAttribute(pm::XML_ATT_NAME, name);
    return e;
}

// Returns a reference to one of two namespace constants, so no temporary string is involved and
// the result can be kept.
const std::string& BoolText(bool value) { return value ? gx::XML_VAL_TRUE : gx::XML_VAL_FALSE; }

// A list of "Value" elements: texts as they are, integers in the numeric form.
XMLElement* ValueList(const std::vector<std::string>& values) {
    // An empty input still yields a list element without children, which lets callers attach the
    // result without a null check.
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    for (const std::string& value : values) list->AddElement(AkTabrixUtil::CreateElem(pm::XML_ELE_VALUE, pm::XML_ATT_VALUE, value));
    return list;
}

XMLElement* ValueList(const std::vector<int>& values) {
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    // Each integer is widened to double to go through the numeric form of CreateElem. The order of
    // the input is kept, because nesting levels are matched to field names by position.
    for (int value : values)
        list->AddElement(AkTabrixUtil::CreateElem(pm::XML_ELE_VALUE, pm::XML_ATT_VALUE, static_cast<double>(value)));
    return list;
}

// The texts of the convergence-type settings: 1 absolute, 2 relative, else empty.
std::string ConvergeTypeText(AkConst::AkConvType type) {
    switch (type) {
    case AkConst::CONV_ABSOLUTE: return "Absolute";
    case AkConst::CONV_RELATIVE: return "Relative";
    }
    // Reached for a type that is neither absolute nor relative. The caller then writes the setting
    // with an empty value instead of leaving it out.
    return std::string();
}

} // namespace

// Empties all the lists as a set, since one left filled would carry its entries into the next use
// of the same object. A list added to the struct has to be cleared here as well.
void GLMMTabrixExporter::ContrastLists::Clear() {
    columns.clear();
    categories.clear();
    estimates.clear();
    stdErrors.clear();
    tValues.clear();
    dfs.clear();
    adjustedSigs.clear();
    lowerBounds.clear();
    upperBounds.clear();
}

GLMMTabrixExporter::GLMMTabrixExporter(const GLMMSettings& settings, const AkXML_820::AkVarList& variables,
                                       GLMMOutputStats* stats, const AkCommon_820::AkWarnings& warnings)
    : fSettings(settings),
      fpModelEffects(&settings.GetModelEffects()),
      fVarList(variables),
      fpOutputStats(stats),
      fWarnings(warnings),
      fpEmmeansQueries(stats != nullptr ? GLMMEmmeansQueries::ForOutputStats(*stats) : nullptr) {
    // Runs in the body because GetVariableName reads fVarList, which must be initialised by then.
    // fpModelEffects points at the effects of the caller's settings object, so that object has to
    // outlive the exporter. Null statistics are accepted and leave the emmeans queries null too.
    GenerateEffectsInformation(*fpModelEffects, fvFixedEffectVarIndices, fvFixedEffectFieldNames,
                               fvFixedEffectNestLevels);
}

// The tree of the last export lives until here, because ExportTabrix keeps it after writing. The
// statistics pointer is not deleted, so it stays the caller's to manage.
GLMMTabrixExporter::~GLMMTabrixExporter() { delete fpRoot; }

// Repeats the computation of the constructor from the current model effects. The three lists are
// replaced and not appended to, so calling this more than once does not duplicate effects.
void GLMMTabrixExporter::GetInformationForAllEffects() {
    GenerateEffectsInformation(*fpModelEffects, fvFixedEffectVarIndices, fvFixedEffectFieldNames,
                               fvFixedEffectNestLevels);
}

// ---------------------------------------------------------------------------- frame

AkStatus GLMMTabrixExporter::ExportTabrix(std::ostream& out) {
    // Frees the tree of an earlier call, so one exporter can export repeatedly. The pointer is
    // reset at once because it would otherwise dangle if BuildRoot did not supply a new tree, and
    // the destructor would delete it a second time.
    delete fpRoot;
    fpRoot = nullptr;
    BuildRoot();
    if (fpRoot == nullptr) return AkStatus();
    // Must come before BuildPMMLModel: writing the random blocks fills fvRandomEffectVarIndices,
    // which the predictor count in the summary relies on.
    AkStatus status = BuildSettings(fpRoot);
    // An error in any section returns before WriteTree, so the stream receives nothing from a
    // failed export. The partial tree stays in fpRoot and is freed by the next export or by the
    // destructor.
    if (status.IsError()) return status;
    status = BuildDataModel(fpRoot);
    if (status.IsError()) return status;
    status = BuildPMMLModel(fpRoot);
    if (status.IsError()) return status;
    AkXML_820::WriteTree(out, nullptr, fpRoot, true);
    // Warnings of the sections are in the writer's warning list; the export itself succeeded.
    return AkStatus();
}

// Overwrites fpRoot without freeing it, so the caller must have deleted the old tree first, as
// ExportTabrix does.
void GLMMTabrixExporter::BuildRoot() { fpRoot = AkTabrixUtil::BuildRoot(); }

AkStatus GLMMTabrixExporter::BuildSettings(XMLElement* root) {
    // Attached to the root before it is filled, so the tree owns the section from the start and
    // the steps below only append to it. The order of the calls is the order of the parameters in
    // the output.
    XMLElement* settings = XMLElement::Create(tx::XML_ELE_BUILDSETTINGS);
    root->AddElement(settings);

    const int target = fSettings.GetDependent();
    const IAkVariable* targetVariable = fVarList.GetVarAt(target);
    BuildOneParameter(settings, gx::XML_VAL_TARGETFIELD, GetTargetName());
    // Reference settings make sense just for a target with categories; for other targets both
    // parameters are left out.
    if (targetVariable != nullptr && IsCategoricalLevel(targetVariable->GetMeasureLevel())) {
        const int reference = fSettings.GetRefCategOfTarget();
        // A negative reference means that none was chosen. The flag is then false and no reference
        // value follows; with reference 2 the flag is true and the value is the text the encoder
        // decodes from 2.
        BuildOneParameter(settings, gx::XML_VAL_CUSTOMTARGETREFERENCE, BoolText(reference >= 0));
        const AkXML_820::IAkEncoder* encoder = targetVariable->GetEncoder();
        if (reference >= 0)
            BuildOneParameter(settings, gx::XML_VAL_TARGETREFERENCEVALUE,
                              encoder != nullptr ? encoder->Decode(reference) : std::string());
    }

    const int trials = fSettings.GetTrials();
    const double trialsValue = fSettings.GetTrialsValue();
    // Trials can come from a field or from a fixed number, and either one turns the flag on. With
    // trials -1 and a value of 10 the output has the flag true and the value 10, but no trials
    // field.
    BuildOneParameter(settings, gx::XML_VAL_USETRIALS, BoolText(trials != -1 || !AkMV::IsMissing(trialsValue)));
    if (trials != -1) BuildOneParameter(settings, gx::XML_VAL_TRIALSFIELD, GetVariableName(trials));
    if (!AkMV::IsMissing(trialsValue)) BuildOneParameter(settings, gx::XML_VAL_TRIALSVALUE, trialsValue);

    BuildOneParameter(settings, gx::XML_VAL_DISTRIBUTIONOFTARGET, GetDistributeOfTarget());
    BuildOneParameter(settings, gx::XML_VAL_LINKFUNCTIONTYPE, GetLinkFunctionType());
    // Tested here because the numeric BuildOneParameter would still add the parameter for a
    // missing number, just without its value attribute.
    if (!AkMV::IsMissing(fSettings.GetLinkParam()))
        BuildOneParameter(settings, gx::XML_VAL_LINKFUNCTIONPARAM, fSettings.GetLinkParam());
    BuildOneParameter(settings, gx::XML_ATT_DISTLINKCOMBINATION, fSettings.GetDistriLinkComb());
    BuildOneParameter(settings, gx::XML_ATT_MAXITERATION, static_cast<double>(fSettings.GetMaxIterations()));
    BuildOneParameter(settings, gx::XML_ATT_DEGRESSGREEDOM, GetDegreesFreedom());
    BuildOneParameter(settings, gx::XML_ATT_ASYMEFFCOV, GetAsymEffCov());

    // The effect list leaves out the intercept, which is reported by the separate flag on the next
    // line.
    BuildFixedEffectList(settings);
    BuildOneParameter(settings, gx::XML_VAL_INTERCEPT, BoolText(fSettings.GetInterceptUse()));
    // An index of -1 stands for no weight field, and the parameter is then absent instead of
    // empty. The regression weight below follows the same rule.
    if (fSettings.GetFrequencyWeightVar() != -1)
        BuildOneParameter(settings, gx::XML_VAL_FREQWEIGHTFIELD, GetVariableName(fSettings.GetFrequencyWeightVar()));
    if (fSettings.GetRegrWeightVar() != -1)
        BuildOneParameter(settings, gx::XML_VAL_REGRESSIONWEIGHTFIELD, GetVariableName(fSettings.GetRegrWeightVar()));

    BuildDataStructureSetting(settings);
    BuildOffsetSetting(settings);
    BuildSortSetting(settings);
    BuildOneParameter(settings, gx::XML_VAL_CIN, fSettings.GetConfidenceLevel());
    BuildEMMeans(settings);
    BuildEmmeansCovariates(settings);
    BuildPAdjustmentSetting(settings);
    BuildRandomSpecs(settings);

    // The minimum and type of a convergence criterion are written as a pair, and only when its
    // check is switched on. A reader of the output can therefore take their absence to mean that
    // the criterion was not used. The Hessian and log-likelihood criteria work alike.
    if (fSettings.GetparameterCheck()) {
        BuildOneParameter(settings, gx::XML_VAL_PARAMETERCONVINNMIN, fSettings.GetParamEstConCriterion());
        BuildOneParameter(settings, gx::XML_VAL_PARAMETERCONVINNTYPE, ConvergeTypeText(fSettings.GetPConvergeType()));
    }
    if (fSettings.GethessianCheck()) {
        BuildOneParameter(settings, gx::XML_VAL_HESSIANCONVMIN, fSettings.GetToleranceHessian());
        BuildOneParameter(settings, gx::XML_VAL_HESSIANCONVTYPE, ConvergeTypeText(fSettings.GetHConvergeType()));
    }
    if (fSettings.GetloglikelihoodCheck()) {
        BuildOneParameter(settings, gx::XML_VAL_LOGLIKELIHOODCONVMIN, fSettings.GetLLConCriterion());
        BuildOneParameter(settings, gx::XML_VAL_LOGLIKELIHODDCONVTYPE, ConvergeTypeText(fSettings.GetLConvergeType()));
    }
    BuildOneParameter(settings, gx::XML_VAL_MAXFISHERITERNUM, static_cast<double>(fSettings.GetMaxFisherIterNum()));
    BuildOneParameter(settings, gx::XML_VAL_SINGTOLERANCE, fSettings.GetTolerance());
    return AkStatus();
}

AkStatus GLMMTabrixExporter::BuildDataModel(XMLElement* root) {
    // An empty list asks the data-model builder for every variable.
    std::vector<int> indices;
    // Artificial variables are kept out of the data model by listing the indices of all the
    // others. With five variables and artificial ones {3, 4}, the list becomes {0, 1, 2}. Without
    // artificial variables the list stays empty, which selects everything.
    const std::vector<int>& artificial = fSettings.GetArtificialVars();
    if (!artificial.empty()) {
        const int size = fVarList.Size();
        for (int i = 0; i < size; ++i)
            if (std::find(artificial.begin(), artificial.end(), i) == artificial.end()) indices.push_back(i);
    }
    AkCommon_820::AkPMMLExporter exporter(nullptr);
    XMLElement* dataModel = nullptr;
    const AkStatus status = exporter.ExportDataModel(fVarList, indices, dataModel);
    if (status.IsError()) {
        // The model has not been attached to the root yet, so nothing else would free it. Deleting
        // a null pointer is harmless if the exporter failed before creating one.
        delete dataModel;
        return status;
    }
    if (dataModel != nullptr) root->AddElement(dataModel);
    return status;
}

AkStatus GLMMTabrixExporter::BuildPMMLModel(XMLElement* root) {
    // The model joins the tree before its parts are built, so an early return on error leaves no
    // loose element behind.
    XMLElement* model = XMLElement::Create(tx::XML_ELE_PMMLMODEL);
    model->AddAttribute(tx::XML_ATT_MODELID, static_cast<double>(fSettings.GetModelID()));
    root->AddElement(model);
    model->AddAttribute(tx::XML_ATT_MODELTYPE, gx::XML_VAL_MODELTYPE);

    BuildPredictiveSummary(model);
    AkStatus status = BuildModelDiagnostics(model);
    if (status.IsError()) return status;
    status = BuildTrainingSummary(model);
    if (status.IsError()) return status;

    // Everything below reads the output statistics. Without them the model section ends after the
    // summary and diagnostics, with the status of the last successful step.
    if (fpOutputStats == nullptr) return status;
    const auto& basic = fpOutputStats->GetGammaBasicParameters();
    // The position of a parameter set serves as its map number, so the numbering runs from zero
    // over the sets in the order the statistics hold them.
    for (std::size_t i = 0; i < basic.size(); ++i) BuildStringMap(model, static_cast<int>(i), basic[i]);
    const std::vector<ReVero_820::AkRegrParameter>& measures = fpOutputStats->GetRepeatedMeasParameters();
    // Only the covariance types listed here get a map for the repeated measures; others, such as
    // AR1 or CS, fall to the default and add nothing.
    switch (fSettings.GetRepeated().GetCovarianceType()) {
    case GLMMConst_800::COVAR_DIAG:
    case GLMMConst_800::COVAR_VC:
    case GLMMConst_800::COVAR_AD1:
    case GLMMConst_800::COVAR_ARH1:
    case GLMMConst_800::COVAR_CSH:
    case GLMMConst_800::COVAR_HF:
    case GLMMConst_800::COVAR_TPH:
    case GLMMConst_800::COVAR_UNR:
        // Continues the numbering after the basic sets so that no number is used twice: with two
        // basic sets numbered 0 and 1, the repeated measures get 2.
        if (!measures.empty()) BuildStringMap(model, static_cast<int>(basic.size()), measures);
        break;
    default:
        break;
    }
    return status;
}

// ---------------------------------------------------------------------------- settings echo

void GLMMTabrixExporter::BuildFixedEffectList(XMLElement* buildSettings) {
    // Reads the lists prepared by the constructor. They are empty when the model has no effects or
    // just an intercept, and then the whole parameter is omitted.
    if (fvFixedEffectFieldNames.empty()) return;
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_FIXEDEFFECTLIST);
    BuildStructValueList(parameter, fvFixedEffectFieldNames, fvFixedEffectNestLevels);
    buildSettings->AddElement(parameter);
}

void GLMMTabrixExporter::BuildDataStructureSetting(XMLElement* buildSettings) {
    // The four parts are independent parameters. The first three are skipped when they have no
    // effects, subjects or groups, while the covariance type is written in every case.
    BuildRepeatedMeasure(buildSettings);
    BuildResidualSubjectSpec(buildSettings);
    BuildResidualGroupSpec(buildSettings);
    BuildResidualCovarType(buildSettings);
}

void GLMMTabrixExporter::BuildRepeatedMeasure(XMLElement* buildSettings) {
    const std::vector<AkModelEffect>& effects = fSettings.GetRepeated().GetEffects();
    if (effects.empty()) return;
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_REPEATEDMEASURE);
    // Attached before the number of effects is checked, so with two or more effects the parameter
    // still appears with its name but without a structure.
    buildSettings->AddElement(parameter);
    // The structure is shown only for a block of exactly one effect.
    if (effects.size() != 1) return;
    const AkModelEffect& effect = effects.front();
    std::vector<int> levels;
    // The stored levels must be reversed first, because ComputeFieldNameAndNestLevelForOneEffect
    // expects them already counted from the outermost value.
    UpdateFactorsNestLevels(effect.GetFactorLevels(), levels);
    std::vector<std::string> names;
    std::vector<int> outLevels;
    // Both output vectors start empty and are left so if the effect's lists do not fit together.
    // The structure is then written with empty field and level lists.
    ComputeFieldNameAndNestLevelForOneEffect(effect.GetFactors(), levels, effect.GetCovariates(),
                                             effect.GetCovMultiplicities(), effect.GetFactorsInParens(),
                                             effect.GetVarsIndicesForTheEffectInSetting(), names, outLevels);
    parameter->AddElement(CreateOneEffectStruct(names, outLevels));
}

void GLMMTabrixExporter::BuildResidualSubjectSpec(XMLElement* buildSettings) {
    const std::vector<int>& subjects = fSettings.GetRepeated().GetSubjectVars();
    if (subjects.empty()) return;
    std::vector<std::string> names;
    names.reserve(subjects.size());
    for (int subject : subjects) names.push_back(GetVariableName(subject));
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_RESIDUALSUBJECTSPEC);
    // The subject fields are presented in the form of one effect with no nesting, so each gets
    // level 0. Subjects {4, 7} give two names and the levels {0, 0}.
    parameter->AddElement(CreateOneEffectStruct(names, std::vector<int>(subjects.size(), 0)));
    buildSettings->AddElement(parameter);
}

void GLMMTabrixExporter::BuildResidualGroupSpec(XMLElement* buildSettings) {
    const std::vector<int>& groups = fSettings.GetRepeated().GetGroupVars();
    if (groups.empty()) return;
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_RESIDUALGROUPSPEC);
    // Groups are written as a plain list of names, unlike the subjects, which carry nesting
    // levels.
    BuildVariablesList(parameter, groups);
    buildSettings->AddElement(parameter);
}

void GLMMTabrixExporter::BuildResidualCovarType(XMLElement* buildSettings) {
    const GLMMRandomSpec& repeated = fSettings.GetRepeated();
    BuildOneParameter(buildSettings, gx::XML_VAL_RESIDUALCOVARIANCETYPE, GetCovarTypeName(repeated.GetCovarianceType()));
    // Written for every covariance type, whether or not the type makes use of it.
    BuildOneParameter(buildSettings, gx::XML_VAL_RESIDUALCOVARIANCETBAND, static_cast<double>(repeated.GetT4TP()));
}

void GLMMTabrixExporter::BuildOffsetSetting(XMLElement* buildSettings) {
    const int offset = fSettings.GetOffset();
    const double value = fSettings.GetOffsetValue();
    // The field takes precedence over the fixed value in this text, and none is reported when both
    // are absent. The two parameters below are tested independently: with offset 3 and value 1.5
    // the text names the variable, and both the field and the value are written.
    const std::string& use = offset != -1                ? gx::XML_VAL_USEOFFSET_VARIABLE
                             : !AkMV::IsMissing(value) ? gx::XML_VAL_USEOFFSET_VALUE
                                                       : gx::XML_VAL_USEOFFSET_NONE;
    BuildOneParameter(buildSettings, gx::XML_VAL_USEOFFSET, use);
    if (offset != -1) BuildOneParameter(buildSettings, gx::XML_VAL_OFFSETFIELD, GetVariableName(offset));
    if (!AkMV::IsMissing(value)) BuildOneParameter(buildSettings, gx::XML_VAL_OFFSETVALUE, value);
}

void GLMMTabrixExporter::BuildSortSetting(XMLElement* buildSettings) {
    // An order that GetSortOrder does not know gives an empty text, but the parameter is still
    // present.
    BuildOneParameter(buildSettings, gx::XML_VAL_SORTTARGET, GetSortOrder(fSettings.GetTargetSortOrder()));
    BuildOneParameter(buildSettings, gx::XML_VAL_SORTFACTORS, GetSortOrder(fSettings.GetFactorsSortOrder()));
}

void GLMMTabrixExporter::BuildEMMeans(XMLElement* buildSettings) {
    const std::vector<AkEmmeansSpec>& requests = fSettings.GetEmmeans();
    // Without requests the parameter is left out altogether, so a list that is present has at
    // least one structure.
    if (requests.empty()) return;
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    for (const AkEmmeansSpec& request : requests) list->AddElement(BuildOneStructValueForEmmeans(request));
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_SETTINGEMMEANS);
    parameter->AddElement(list);
    buildSettings->AddElement(parameter);
}

XMLElement* GLMMTabrixExporter::BuildOneStructValueForEmmeans(const AkEmmeansSpec& request) {
    XMLElement* structure = XMLElement::Create(tx::XML_ELE_STRUCTUREDVALUE);
    const std::vector<int>& factors = request.GetFactors();
    const std::vector<int>& levels = request.GetFactorsNestLevel();
    // Names and levels are matched by position, so the factors are shown only if both vectors have
    // the same length. The levels are written as the request holds them, without the reversal
    // applied to model effects.
    if (!factors.empty() && factors.size() == levels.size()) {
        std::vector<std::string> names;
        names.reserve(factors.size());
        for (int factor : factors) names.push_back(GetVariableName(factor));
        XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, gx::XML_VAL_SETTINGFACTORS);
        attribute->AddElement(CreateOneEffectStruct(names, levels));
        structure->AddElement(attribute);
    }
    // A constant: every structure in this list comes from a request for means, so there is no
    // setting to consult.
    structure->AddElement(BuildAttributeElement(gx::XML_VAL_TRUE, gx::XML_VAL_ESTIMATEMEANS));
    structure->AddElement(BuildAttributeElement(GetContrastType(request.GetContrastType()), gx::XML_VAL_CONTRASTTYPE));
    const std::vector<int>& compare = request.GetCompareFactors();
    if (!compare.empty()) {
        // Only the first compare factor is used, and the reference category below is decoded with
        // the encoder of that same factor, since category codes have meaning only within their own
        // variable.
        const int factor = compare.front();
        structure->AddElement(BuildAttributeElement(GetVariableName(factor), gx::XML_VAL_COMPAREFACTOR));
        // Here -1 means that no reference category was given. A factor without an encoder still
        // gets the attribute, with an empty text.
        if (request.GetRefCateg() != -1) {
            const AkXML_820::IAkEncoder* encoder = fVarList.GetEncoderAt(factor);
            structure->AddElement(BuildAttributeElement(
                encoder != nullptr ? encoder->Decode(request.GetRefCateg()) : std::string(), gx::XML_VAL_REFERENCEVALUE));
        }
    }
    structure->AddElement(BuildAttributeElement(GetReferTypeName(request.GetReferenceType()), gx::XML_VAL_REFERENCETYPE));
    return structure;
}

void GLMMTabrixExporter::BuildEmmeansCovariates(XMLElement* buildSettings) {
    const std::vector<AkEmmeansSpec>& requests = fSettings.GetEmmeans();
    if (requests.empty()) return;
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_EMMEANSCOVARIATES);
    // Attached before the covariates are looked at, so requests without covariate values leave a
    // parameter that has a name and no list.
    buildSettings->AddElement(parameter);
    // Only the first request's covariate values are echoed.
    const std::vector<std::pair<int, double>>& covariates = requests.front().GetCovariates();
    if (covariates.empty()) return;
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    for (const std::pair<int, double>& covariate : covariates) {
        XMLElement* structure = XMLElement::Create(tx::XML_ELE_STRUCTUREDVALUE);
        structure->AddElement(BuildAttributeElement(GetVariableName(covariate.first), gx::XML_VAL_FIELD));
        // A missing value means that the covariate is held at its mean, so no number is written. A
        // value of 2.5 gives two attributes instead: the number 2.5, and a constant kind saying
        // that an explicit value was used.
        if (AkMV::IsMissing(covariate.second)) {
            structure->AddElement(BuildAttributeElement(gx::XML_VAL_CONSTANT_MEAN, gx::XML_VAL_CONSTANT));
        } else {
            structure->AddElement(BuildAttributeElement(covariate.second, gx::XML_VAL_VALUE));
            structure->AddElement(BuildAttributeElement(gx::XML_VAL_VALUE, gx::XML_VAL_CONSTANT));
        }
        list->AddElement(structure);
    }
    parameter->AddElement(list);
}

void GLMMTabrixExporter::BuildPAdjustmentSetting(XMLElement* buildSettings) {
    const std::vector<AkEmmeansSpec>& requests = fSettings.GetEmmeans();
    // One adjustment is written for the whole model, taken from the first request. Without any
    // request the parameter is still written, with LSD as its value.
    BuildOneParameter(buildSettings, gx::XML_VAL_PADJUSTMENT,
                      requests.empty() ? gx::XML_VAL_PADJUSTMENT_LSD : GetPAdjustment(requests.front().GetPAdjust()));
}

void GLMMTabrixExporter::BuildRandomSpecs(XMLElement* buildSettings) {
    const std::vector<GLMMRandomSpec>& blocks = fSettings.GetRandomSpecs();
    if (blocks.empty()) return;
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    // Blocks keep their order from the settings, one structure per block, including blocks that
    // have no effects.
    for (const GLMMRandomSpec& block : blocks) list->AddElement(BuildOneStructValForRandomSpecsSetting(block));
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, gx::XML_VAL_RANDOMSPECS);
    parameter->AddElement(list);
    buildSettings->AddElement(parameter);
}

XMLElement* GLMMTabrixExporter::BuildOneStructValForRandomSpecsSetting(const GLMMRandomSpec& block) {
    XMLElement* structure = XMLElement::Create(tx::XML_ELE_STRUCTUREDVALUE);
    const std::vector<AkModelEffect>& effects = block.GetEffects();
    if (!effects.empty()) {
        // The block's field lists stay in the writer for the predictor count of the summary.
        std::vector<std::vector<std::string>> names;
        std::vector<std::vector<int>> levels;
        GenerateEffectsInformation(effects, fvRandomEffectVarIndices, names, levels);
        // The intercept is not among the generated names, which is why it needs its own attribute
        // below. A block of an intercept and effect A lists A alone with the flag true; a block of
        // just an intercept gives an empty list with the flag true.
        XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, gx::XML_VAL_EFFECTLIST);
        BuildStructValueList(attribute, names, levels);
        structure->AddElement(attribute);
        const bool intercept =
            std::any_of(effects.begin(), effects.end(), [](const AkModelEffect& e) { return e.IsIntercept(); });
        structure->AddElement(BuildAttributeElement(BoolText(intercept), gx::XML_VAL_INTERCEPT));
    }
    const std::vector<int>& subjects = block.GetSubjectVars();
    std::vector<std::string> subjectNames;
    subjectNames.reserve(subjects.size());
    for (int subject : subjects) subjectNames.push_back(GetVariableName(subject));
    // Subjects and groups are always written for a random block, even as empty lists, whereas the
    // residual settings omit them when there are none.
    XMLElement* subjectAttribute = NamedElement(tx::XML_ELE_ATTRIBUTE, gx::XML_VAL_SUBJECTSPEC);
    subjectAttribute->AddElement(CreateOneEffectStruct(subjectNames, std::vector<int>(subjects.size(), 0)));
    structure->AddElement(subjectAttribute);
    XMLElement* groupAttribute = NamedElement(tx::XML_ELE_ATTRIBUTE, gx::XML_VAL_GROUPSPEC);
    BuildVariablesList(groupAttribute, block.GetGroupVars());
    structure->AddElement(groupAttribute);
    structure->AddElement(BuildAttributeElement(GetCovarTypeName(block.GetCovarianceType()), gx::XML_VAL_COVARIANCETYPE));
    structure->AddElement(BuildAttributeElement(static_cast<double>(block.GetT4TP()), gx::XML_VAL_COVARIANCETBAND));
    return structure;
}

// ---------------------------------------------------------------------------- element helpers

void GLMMTabrixExporter::AddNumberAttribute(XMLElement* element, const std::string& name, double value) {
    // Missing and non-finite numbers never reach the output as text; the attribute is left out.
    // Callers add the element regardless, so an absent value in the output means that no usable
    // number was available.
    if (AkMV::IsMissing(value) || !std::isfinite(value)) return;
    element->AddAttribute(name, value);
}

void GLMMTabrixExporter::BuildOneParameter(XMLElement* parent, const std::string& name, const std::string& text) {
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, name);
    parameter->AddAttribute(pm::XML_ATT_VALUE, text);
    parent->AddElement(parameter);
}

void GLMMTabrixExporter::BuildOneParameter(XMLElement* parent, const std::string& name, double number) {
    XMLElement* parameter = NamedElement(pm::XML_ELE_PARAMETER, name);
    AddNumberAttribute(parameter, pm::XML_ATT_VALUE, number);
    parent->AddElement(parameter);
}

// The value comes first and the name second, the reverse of BuildOneParameter. Both are strings
// here, so swapped arguments compile without complaint and exchange the two attributes in the
// output.
XMLElement* GLMMTabrixExporter::BuildAttributeElement(const std::string& value, const std::string& name) {
    XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, name);
    attribute->AddAttribute(pm::XML_ATT_VALUE, value);
    return attribute;
}

XMLElement* GLMMTabrixExporter::BuildAttributeElement(double number, const std::string& name) {
    XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, name);
    AddNumberAttribute(attribute, pm::XML_ATT_VALUE, number);
    return attribute;
}

XMLElement* GLMMTabrixExporter::BuildAttributeElement(const std::vector<std::string>& values, const std::string& name) {
    XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, name);
    attribute->AddElement(ValueList(values));
    return attribute;
}

XMLElement* GLMMTabrixExporter::BuildAttributeElement(const std::vector<int>& values, const std::string& name) {
    XMLElement* attribute = NamedElement(tx::XML_ELE_ATTRIBUTE, name);
    attribute->AddElement(ValueList(values));
    return attribute;
}

XMLElement* GLMMTabrixExporter::CreateOneEffectStruct(const std::vector<std::string>& names,
                                                      const std::vector<int>& levels) {
    XMLElement* structure = XMLElement::Create(tx::XML_ELE_STRUCTUREDVALUE);
    // Fields and levels become two separate lists tied together by position alone. Their lengths
    // are not compared here, so callers must pass vectors of equal size.
    structure->AddElement(BuildAttributeElement(names, tx::XML_VAL_FIELDS));
    structure->AddElement(BuildAttributeElement(levels, tx::XML_VAL_NESTINGLEVELS));
    return structure;
}

void GLMMTabrixExporter::BuildStructValueList(XMLElement* parent, const std::vector<std::vector<std::string>>& names,
                                              const std::vector<std::vector<int>>& levels) {
    XMLElement* list = XMLElement::Create(tx::XML_ELE_LISTVALUE);
    // The outer vectors must agree in length, as names[k] and levels[k] describe the same effect.
    // If they do not, or if there are no effects, an empty list is attached.
    if (!names.empty() && names.size() == levels.size())
        for (std::size_t k = 0; k < names.size(); ++k) list->AddElement(CreateOneEffectStruct(names[k], levels[k]));
    parent->AddElement(list);
}

void GLMMTabrixExporter::BuildVariablesList(XMLElement* parent, const std::vector<int>& indices) {
    std::vector<std::string> names;
    names.reserve(indices.size());
    // An index without a variable contributes an empty name instead of being dropped, so the list
    // is as long as the input.
    for (int index : indices) names.push_back(GetVariableName(index));
    parent->AddElement(ValueList(names));
}

// ---------------------------------------------------------------------------- names and value tables

std::string GLMMTabrixExporter::GetVariableName(int index) const {
    // Negative indices are used in the settings for a field that is not set. They and unknown
    // variables give an empty name, so callers need no check of their own.
    if (index < 0) return std::string();
    const IAkVariable* variable = fVarList.GetVarAt(index);
    if (variable == nullptr) return std::string();
    std::string name = variable->GetVariableName();
    const std::size_t prefixLength = std::strlen(GLMMConst_800::kPrefixString);
    // Both conditions are required: a field of another level may have a name that happens to begin
    // with the prefix, and it must be kept whole. A name shorter than the prefix simply compares
    // unequal.
    if (variable->GetMeasureLevel() == kOrdinalCopyLevel && name.compare(0, prefixLength, GLMMConst_800::kPrefixString) == 0)
        name.erase(0, prefixLength);
    return name;
}

std::string GLMMTabrixExporter::GetTargetName() const {
    // Uses the stored name as it is, without the prefix handling of GetVariableName.
    const IAkVariable* variable = fVarList.GetVarAt(fSettings.GetDependent());
    return variable != nullptr ? variable->GetVariableName() : std::string();
}

std::string GLMMTabrixExporter::GetDistributeOfTarget() const {
    switch (fSettings.GetDistType()) {
    case AkConst::DIST_NORMAL: return gx::XML_VAL_DISTOFTARGET_NORMAL;
    case AkConst::DIST_BINOMIAL: return gx::XML_VAL_DISTOFTARGET_BINOMIAL;
    case AkConst::DIST_GAMMA: return gx::XML_VAL_DISTOFTARGET_GAMMA;
    case AkConst::DIST_INVERSE_GAUSSIAN: return gx::XML_VAL_DISTOFTARGET_IGAUSS;
    case AkConst::DIST_NEGATIVE_BINOMIAL: return gx::XML_VAL_DISTOFTARGET_NEGBIN;
    case AkConst::DIST_POISSON: return gx::XML_VAL_DISTOFTARGET_POISSON;
    case AkConst::DIST_ORDINAL_MULTINOMIAL: return gx::XML_VAL_DISTOFTARGET_ORDINAL_MULTINOMIAL;
    case AkConst::DIST_NOMINAL_MULTINOMIAL: return gx::XML_VAL_DISTOFTARGET_NOMINAL;
    // A distribution outside this table gives an empty text, and BuildSettings writes the
    // parameter with that empty value.
    default: return std::string();
    }
}

std::string GLMMTabrixExporter::GetLinkFunctionType() const {
    // The generalized logit that the mixed-model settings give a nominal target.
    constexpr int kGeneralizedLogit = 15;
    // Held as an int so that the switch below can mix enumerators with kGeneralizedLogit. That
    // number has to differ from the link labels listed there, or the switch would not compile.
    const int link = fSettings.GetLinkType();
    const AkConst::DistType dist = fSettings.GetDistType();
    // The cumulative links of an ordinal target are written under the same names as their plain
    // counterparts, so a cumulative logit appears as logit. A link not listed here falls through
    // to the general table, which is how the cumulative Cauchit gets its name.
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        switch (link) {
        case AkConst::LINK_CUM_CLOGLOG: return gx::XML_VAL_LINKFUNCTIONTYPE_CLOGLOG;
        case AkConst::LINK_CUM_LOGIT: return gx::XML_VAL_LINKFUNCTIONTYPE_LOGIT;
        case AkConst::LINK_CUM_NEGATIVE_LOGLOG: return gx::XML_VAL_LINKFUNCTIONTYPE_NLOGLOG;
        case AkConst::LINK_CUM_PROBIT: return gx::XML_VAL_LINKFUNCTIONTYPE_PROBIT;
        default: break;
        }
    }
    // Must precede the general table, which gives the same link its own generalized logit name. A
    // nominal target therefore shows logit, and any other distribution with this link shows the
    // generalized name.
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL && link == kGeneralizedLogit)
        return gx::XML_VAL_LINKFUNCTIONTYPE_LOGIT;
    switch (link) {
    case AkConst::LINK_CLOGLOG: return gx::XML_VAL_LINKFUNCTIONTYPE_CLOGLOG;
    case AkConst::LINK_IDENTITY: return gx::XML_VAL_LINKFUNCTYPE_IDENTITY;
    case AkConst::LINK_LOG: return gx::XML_VAL_LINKFUNCTIONTYPE_LOG;
    case AkConst::LINK_LOG_COMPLEMENT: return gx::XML_VAL_LINKFUNCTIONTYPE_LOGC;
    case AkConst::LINK_LOGIT: return gx::XML_VAL_LINKFUNCTIONTYPE_LOGIT;
    case AkConst::LINK_NEGATIVE_LOGLOG: return gx::XML_VAL_LINKFUNCTIONTYPE_NLOGLOG;
    case AkConst::LINK_POWER: return gx::XML_VAL_LINKFUNCTIONTYPE_POWER;
    case AkConst::LINK_PROBIT: return gx::XML_VAL_LINKFUNCTIONTYPE_PROBIT;
    case AkConst::LINK_CUM_CAUCHIT: return gx::XML_VAL_LINKFUNCTIONTYPE_CAUCHIT;
    case kGeneralizedLogit: return gx::XML_VAL_LINKFUNCTIONTYPE_GLOGIT;
    default: return std::string();
    }
}

std::string GLMMTabrixExporter::GetDegreesFreedom() const {
    // Every type other than Satterthwaite is reported as residual, so a new type added to the
    // settings would need its own case here.
    return fSettings.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE
               ? gx::XML_VAL_DEGREESFREEDOM_SATTERTHWAITE
               : gx::XML_VAL_DEGREESFREEDOM_RESIDUAL;
}

std::string GLMMTabrixExporter::GetAsymEffCov() const {
    // Robust is the only type singled out; all others are reported as model based.
    return fSettings.GetCovbType() == AkConst::COVB_ROBUST ? gx::XML_VAL_ASYMEFFCOVTYPE_ROBUST
                                                           : gx::XML_VAL_ASYMEFFCOVTYPE_MODEL;
}

std::string GLMMTabrixExporter::GetCovarTypeName(GLMMConst_800::CovarType type) {
    // There is no default label, so compilers that check switches over enumerations can point out
    // a type that has no name yet. At run time such a type gives an empty text.
    switch (type) {
    case GLMMConst_800::COVAR_AR1: return gx::XML_VAL_AR1;
    case GLMMConst_800::COVAR_ARMA11: return gx::XML_VAL_ARMA11;
    case GLMMConst_800::COVAR_CS: return gx::XML_VAL_CS;
    case GLMMConst_800::COVAR_DIAG: return gx::XML_VAL_DIAG;
    case GLMMConst_800::COVAR_ID: return gx::XML_VAL_ID;
    case GLMMConst_800::COVAR_TP: return gx::XML_VAL_TP;
    case GLMMConst_800::COVAR_TPT: return gx::XML_VAL_TPt;
    case GLMMConst_800::COVAR_UN: return gx::XML_VAL_UN;
    case GLMMConst_800::COVAR_VC: return gx::XML_VAL_VC;
    case GLMMConst_800::COVAR_AD1: return gx::XML_VAL_AD1;
    case GLMMConst_800::COVAR_ARH1: return gx::XML_VAL_ARH1;
    case GLMMConst_800::COVAR_CSH: return gx::XML_VAL_CSH;
    case GLMMConst_800::COVAR_CSR: return gx::XML_VAL_CSR;
    case GLMMConst_800::COVAR_FA1: return gx::XML_VAL_FA1;
    case GLMMConst_800::COVAR_HF: return gx::XML_VAL_HF;
    case GLMMConst_800::COVAR_TPH: return gx::XML_VAL_TPH;
    case GLMMConst_800::COVAR_UNR: return gx::XML_VAL_UNR;
    case GLMMConst_800::COVAR_FAH1: return gx::XML_VAL_FAH1;
    }
    return std::string();
}

std::string GLMMTabrixExporter::GetSortOrder(AkConst::AkCategOrder order) {
    switch (order) {
    case AkConst::CATEG_ASCENDING: return gx::XML_VAL_SORT_ASC;
    case AkConst::CATEG_DESCENDING: return gx::XML_VAL_SORT_DESC;
    case AkConst::CATEG_DATA: return gx::XML_VAL_SORT_DATA;
    }
    return std::string();
}

std::string GLMMTabrixExporter::GetContrastType(AkConst::AkContrastType type) {
    switch (type) {
    case AkConst::CONTRAST_SIMPLE: return gx::XML_VAL_CONTRASTTYPE_SIMPLE;
    case AkConst::CONTRAST_DEVIATION: return gx::XML_VAL_CONTRASTTYPE_DEVIATION;
    case AkConst::CONTRAST_PAIRWISE: return gx::XML_VAL_CONTRASTTYPE_PAIRWISE;
    // Unlike the other tables, an unlisted contrast type gives the text for none and not an empty
    // string.
    default: return gx::XML_VAL_CONTRASTTYPE_NONE;
    }
}

std::string GLMMTabrixExporter::GetReferTypeName(AkConst::AkReferenceType type) {
    // A two-way choice: whatever is not a reference by value is reported as the last category.
    return type == AkConst::REFERENCE_BY_VALUE ? gx::XML_VAL_VALUE : gx::XML_VAL_REFERENCETYPE_LAST;
}

std::string GLMMTabrixExporter::GetPAdjustment(AkConst::AkPAdjustMethod method) {
    switch (method) {
    case AkConst::PADJ_LSD: return gx::XML_VAL_PADJUSTMENT_LSD;
    case AkConst::PADJ_SEQ_BONFERRONI: return gx::XML_VAL_PADJUSTMENT_SEQBONFERRONI;
    case AkConst::PADJ_SEQ_SIDAK: return gx::XML_VAL_PADJUSTMENT_SEQSIDAK;
    default: return std::string();
    }
}

// ---------------------------------------------------------------------------- effect naming and nesting

void GLMMTabrixExporter::GenerateEffectsInformation(const std::vector<AkModelEffect>& effects,
                                                    std::vector<std::vector<int>>& indices,
                                                    std::vector<std::vector<std::string>>& names,
                                                    std::vector<std::vector<int>>& levels) const {
    // The intercept has no fields, so it is counted out in advance. The three outputs then have
    // one slot per remaining effect and stay parallel: an intercept, A and A*B give a count of 2.
    const std::size_t count = static_cast<std::size_t>(
        std::count_if(effects.begin(), effects.end(), [](const AkModelEffect& e) { return !e.IsIntercept(); }));
    // Assigning replaces earlier contents, so the member vectors passed in can be reused from call
    // to call without old effects remaining.
    indices.assign(count, {});
    names.assign(count, {});
    levels.assign(count, {});
    std::size_t k = 0;
    std::vector<int> transformed;
    for (const AkModelEffect& effect : effects) {
        // Skips without advancing k, by the same test as in the count above. The two tests must
        // stay the same, or k could run past the end of the outputs.
        if (effect.IsIntercept()) continue;
        indices[k] = effect.GetVarsIndicesForTheEffectInSetting();
        UpdateFactorsNestLevels(effect.GetFactorLevels(), transformed);
        // If the effect's lists do not fit together, names[k] and levels[k] remain empty while
        // indices[k] keeps the settings' fields, so the slot is not lost.
        ComputeFieldNameAndNestLevelForOneEffect(effect.GetFactors(), transformed, effect.GetCovariates(),
                                                 effect.GetCovMultiplicities(), effect.GetFactorsInParens(),
                                                 indices[k], names[k], levels[k]);
        ++k;
    }
}

// Reverses the nesting scale by subtracting each level from the highest one: {0, 1, 2} becomes {2,
// 1, 0}, and equal levels such as {1, 1} become {0, 0}. The output is cleared before the input is
// read, so the two must not be the same vector.
void GLMMTabrixExporter::UpdateFactorsNestLevels(const std::vector<int>& levels, std::vector<int>& out) {
    out.clear();
    // max_element returns the end iterator for an empty range, which must not be dereferenced.
    if (levels.empty()) return;
    const int top = *std::max_element(levels.begin(), levels.end());
    out.reserve(levels.size());
    for (int level : levels) out.push_back(top - level);
}

// Produces one name and one level for each entry of positions, in the order the effect was written
// in the settings. The levels must already have been through UpdateFactorsNestLevels and run
// parallel to the factors, as multiplicities do to the covariates. When sizes disagree it returns
// without touching the outputs, so callers should pass in empty vectors.
void GLMMTabrixExporter::ComputeFieldNameAndNestLevelForOneEffect(
    const std::vector<int>& factors, const std::vector<int>& levels, const std::vector<int>& covariates,
    const std::vector<int>& multiplicities, bool factorsInParens, const std::vector<int>& positions,
    std::vector<std::string>& names, std::vector<int>& outLevels) const {
    if (factors.size() != levels.size() || covariates.size() != multiplicities.size()) return;
    std::size_t n = factors.size();
    // A covariate fills as many positions as its multiplicity, and a negative multiplicity counts
    // as zero. Factor 3 with covariate 5 of multiplicity 2 gives n = 3, which fits the positions
    // {3, 5, 5}.
    for (int m : multiplicities) n += static_cast<std::size_t>(std::max(m, 0));
    if (n != positions.size()) return;
    names.assign(n, std::string());
    // Zero is the final level for covariates, which never receive another one below. A variable
    // found in neither list keeps this level and an empty name.
    outLevels.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int variable = positions[i];
        // Covariates are matched before factors.
        if (std::find(covariates.begin(), covariates.end(), variable) != covariates.end()) {
            names[i] = GetVariableName(variable);
            continue;
        }
        const auto factor = std::find(factors.begin(), factors.end(), variable);
        if (factor == factors.end()) continue;
        names[i] = GetVariableName(variable);
        // Factors in parentheses sit one level deeper, so each is raised by one: reversed levels
        // {1, 0} become {2, 1}. The iterator distance gives the factor's place in the factors
        // vector, which is also its place in levels.
        outLevels[i] = levels[static_cast<std::size_t>(factor - factors.begin())] + (factorsInParens ? 1 : 0);
    }
}

} // namespace AkGLMM_800

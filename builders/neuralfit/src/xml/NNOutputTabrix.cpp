/*
 * Builds an element tree that describes the variables, the build settings and, target by target, a
 * summary with optional diagnostics, then writes it to a stream. ImportNNOutVarInfo has to succeed
 * first, because CreateOutputTabrix refuses to run while fNOutVars is 0; the stop reason is
 * imported the same way beforehand. CreateOutputTabrix then fills the tree in document order
 * through AddDataModel, AddBuildSettings and AddTarget. Names and counts come from fVisiter, which
 * reads the same variable list as fVarList. The settings may be null, which drops the build
 * settings and the diagnostics and makes the algorithm unknown.
 */
#include "neuralfit/xml/NNOutputTabrix.h"

#include "neuralfit/settings/NeuralSettings.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/AkDataModelTags.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include <cmath>
#include <memory>

namespace AkNeural_820 {

using AkXML_820::XMLElement;
using namespace NNXMLTags_820;
namespace P = AkPMMLTags;
namespace D = AkDataModelTags;

namespace {

// The new element is linked into the parent before it is returned, so callers fill it in place and
// must not add it a second time.
XMLElement* Child(XMLElement* parent, const std::string& name) {
    XMLElement* child = XMLElement::Create(name);
    parent->AddElement(child);
    return child;
}

// The value is left to the caller, since some statistics are written with a name alone.
XMLElement* Statistic(XMLElement* parent, const std::string& name) {
    XMLElement* statistic = Child(parent, XML_STAT_STATISTICS);
    statistic->AddAttribute(P::XML_ATT_NAME, name);
    return statistic;
}

// One Coordinates element holding an empty array: the writer is given no fit figures.
void Coordinates(XMLElement* parent, const std::string& feature, const std::string* field, bool predicted,
                 const std::string& type) {
    XMLElement* coordinates = Child(parent, XML_RSTAT_COORDINATES);
    coordinates->AddAttribute(P::XML_ATT_FEATURE, feature);
    // A null field leaves the attribute out; the frequency coordinates use this because they
    // belong to no variable.
    if (field != nullptr) coordinates->AddAttribute(P::XML_ATT_FIELD, *field);
    if (predicted) coordinates->AddAttribute(XML_RSTAT_STATISTIC, std::string("predicted"));
    XMLElement* array = Child(coordinates, P::XML_ELE_ARRAY);
    array->AddAttribute(P::XML_ATT_TYPE, type);
    array->AddAttribute(P::XML_ATT_LOWER_N, 0.0);
}

} // namespace

// No targets are known yet: fNOutVars stays 0 until ImportNNOutVarInfo accepts a count.
NNOutputTabrix::NNOutputTabrix(const NNVarList* list, NeuralSettings* settings,
                               const AkCommon_820::AkApplicInfo4XML* appInfo)
    : fVarList(list), fVisiter(list), fSettings(settings), fAppInfo(appInfo), fNOutVars(0) {}

// Accepts the targets' category counts if n agrees with both the variable list's output count and
// the vector's length. For two outputs, n = 2 with {3, 1} is taken, while n = 2 with {3} is
// refused. A refusal leaves the earlier values untouched, and success replaces them, so fNOutVars
// and fOutCategories keep the same length.
bool NNOutputTabrix::ImportNNOutVarInfo(int n, const std::vector<int>& categories) {
    if (n != fVisiter.GetOutputVarCount() || static_cast<int>(categories.size()) != n) return false;
    fNOutVars = n;
    fOutCategories = categories;
    return true;
}

// An empty reason is refused and the stored one is kept.
bool NNOutputTabrix::ImportNNStopReason(const std::string& reason) {
    if (reason.empty()) return false;
    fStopReason = reason;
    return true;
}

// The result says whether the target index is valid; the answer itself goes into categorical,
// which is left alone when the index is out of range. One category marks a continuous target, so
// with {3, 1} target 0 gives true and target 1 gives false.
bool NNOutputTabrix::IsNNClassification(int target, bool& categorical) const {
    if (target < 0 || target >= static_cast<int>(fOutCategories.size())) return false;
    categorical = fOutCategories[static_cast<std::size_t>(target)] != 1;
    return true;
}

// Null settings count as type 0 and so give the unknown name. The return is by reference, so the
// three names have to stay string objects of one type: mixing in a literal would make the
// conditional produce a temporary and leave the reference dangling.
const std::string& NNOutputTabrix::AlgorithmName() const {
    const int type = fSettings ? static_cast<int>(fSettings->GetAlgorithmType()) : 0;
    return type == 1 ? XML_ALG_MLP : (type == 2 ? XML_ALG_RBF : XML_ALG_UNKNOWN);
}

// Returns false for missing input before anything is built, and for an unnamed last target when
// diagnostics are wanted. In both cases nothing has been written to out, because WriteTree is the
// last step.
bool NNOutputTabrix::CreateOutputTabrix(const std::string& modelId, const std::vector<int>& modelSizes,
                                        std::ostream& out) {
    if (fNOutVars <= 0 || fOutCategories.empty() || modelId.empty() || modelSizes.empty() || fVarList == nullptr) {
        return false;
    }
    // The unique_ptr releases the root on the refused path as well as after writing.
    std::unique_ptr<XMLElement> root(XMLElement::Create(XML_STAT_XML));
    root->AddAttribute(XML_STAT_XMLNSPM, XML_STAT_ORLIX_EXTENSION);
    root->AddAttribute(P::XML_ATT_XMLNSXSI, P::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(P::XML_ATT_VERSION, XML_STAT_XML_VERSION);
    root->AddAttribute(P::XML_ATT_SCHEMALOC, XML_STAT_SCHEMA_LOCATION);
    AddDataModel(root.get());
    AddBuildSettings(root.get());
    XMLElement* model = Child(root.get(), XML_STAT_PMML_MODEL);
    bool lastNamed = false;
    for (int i = 0; i < fNOutVars; ++i) {
        // The model's own attributes and the training summary are written once, on the first pass,
        // which puts the training summary ahead of the target summaries.
        if (i == 0) {
            model->AddAttribute(XML_VAL_MODELID, modelId);
            model->AddAttribute(XML_STAT_MODEL_TYPE, XML_ELE_NNMODEL);
            Child(model, XML_STAT_TRAIN_SUMMARY)->AddAttribute(XML_STAT_STOPPINGRULE, fStopReason);
        }
        // modelSizes may be shorter than the number of targets. With sizes {12} and two targets,
        // target 0 gets 12 and target 1 gets 0, which AddTarget treats as unknown.
        const int size = i < static_cast<int>(modelSizes.size()) ? modelSizes[static_cast<std::size_t>(i)] : 0;
        lastNamed = AddTarget(model, i, size);
    }
    const bool explain = fSettings != nullptr && fSettings->GetOutputMEInfo();
    // This test has to stay ahead of WriteTree, so that a refused report leaves the stream
    // untouched.
    if (explain && !lastNamed) return false;
    AkXML_820::WriteTree(out, nullptr, root.get(), true);
    return true;
}

// Writes one field element per list position, whatever its role. The caller has already checked
// that fVarList is not null.
void NNOutputTabrix::AddDataModel(XMLElement* root) const {
    XMLElement* dataModel = Child(root, D::XML_ELE_DATAMODEL);
    // A clone goes into the tree, so the variable list's own element is not linked under a second
    // parent.
    if (const XMLElement* formats = fVarList->GetFieldFormatsElement()) dataModel->AddElement(formats->Clone());
    XMLElement* fields = Child(dataModel, D::XML_ELE_FIELDS);
    fields->AddAttribute(D::XML_ATT_COUNT, static_cast<double>(fVarList->Size()));
    for (int pos = 0; pos < fVarList->Size(); ++pos) {
        const INNVariable* var = fVarList->GetVarAt(pos);
        XMLElement* field = Child(fields, D::XML_ELE_FIELD);
        if (const XMLElement* format = var->GetFieldFormatElement()) field->AddElement(format->Clone());
        field->AddAttribute(D::XML_ATT_NAME, var->GetVariableName());
        const std::string label = var->GetVariableLabel();
        if (!label.empty()) field->AddAttribute(D::XML_ATT_DISPLAYLABEL, label);
        const int level = var->GetMeasureLevel();
        // A level that is neither continuous nor categorical gets no measure attribute.
        if (level == INNVariable::ContinuousLevel) {
            field->AddAttribute(D::XML_ATT_MEASURE, D::XML_VAL_CONTINUOUS);
        } else if (level == INNVariable::NumericCategoricalLevel || level == INNVariable::StringCategoricalLevel) {
            bool cont = false, binary = false, ordinal = false;
            int nCat = 0, trueIndex = 0;
            // The result can be ignored because the flags start as false: if the call fails or
            // sets no flags, the field is written as nominal.
            fVisiter.IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal);
            // Binary is tested before ordinal, so a variable with both flags is written as a flag.
            field->AddAttribute(D::XML_ATT_MEASURE,
                                binary ? D::XML_VAL_FLAG : (ordinal ? D::XML_VAL_ORDINAL : D::XML_VAL_NOMINAL));
        }
        switch (var->GetVariableStorage()) {
        case INNVariable::IntegerStorage: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_INTEGER); break;
        case INNVariable::StringStorage: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_STRING); break;
        case INNVariable::DateStorage: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_DATE); break;
        case INNVariable::TimeStorage: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_TIME); break;
        case INNVariable::TimestampStorage: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_TIMESTAMP); break;
        // Storage that matches no case above is written as real.
        default: field->AddAttribute(D::XML_ATT_STORAGE, D::XML_VAL_REAL); break;
        }
        const int role = var->GetVariableRole();
        // Roles other than output and unused are written as input.
        field->AddAttribute(D::XML_ATT_ROLE, role == INNVariable::OutputRole
                                                 ? D::XML_VAL_TARGET
                                                 : (role == INNVariable::UnusedRole ? D::XML_VAL_NONE : D::XML_VAL_INPUT));
    }
}

// Writes the user interface settings as name and value parameters, followed by the algorithm name.
// With null settings or no pairs the whole element is left out, the algorithm name included.
void NNOutputTabrix::AddBuildSettings(XMLElement* root) const {
    if (fSettings == nullptr || fSettings->GetUISettings().empty()) return;
    const NeuralSettings::UISettings& pairs = fSettings->GetUISettings();
    XMLElement* build = Child(root, XML_STAT_BUILDSETTINGS);
    // The extra one is the algorithm parameter added after the loop, so five pairs give a count of
    // 6. Adding another parameter here means raising this count too.
    build->AddAttribute(XML_STAT_COUNT, static_cast<double>(pairs.size() + 1));
    for (const auto& pair : pairs) {
        XMLElement* parameter = Child(build, P::XML_ELE_PARAMETER);
        parameter->AddAttribute(P::XML_ATT_NAME, pair.first);
        parameter->AddAttribute(P::XML_ATT_VALUE, pair.second);
    }
    XMLElement* type = Child(build, P::XML_ELE_PARAMETER);
    type->AddAttribute(P::XML_ATT_NAME, XML_STAT_ComponentType);
    type->AddAttribute(P::XML_ATT_VALUE, AlgorithmName());
}

// Shared by the target summary and the observed-by-predicted data, so both show the same figure; a
// weighted count of 149.7 is written as 149.
void NNOutputTabrix::AddCounts(XMLElement* parent) const {
    // The weighted record count truncated toward zero.
    Child(parent, XML_STAT_PMCOUNTS)->AddAttribute(P::XML_ATT_TOTALFREQ, std::trunc(fVisiter.GetWeightedCount()));
}

// Returns whether the target has a non-empty name. An unnamed target still leaves an empty summary
// in the model, and an empty diagnostics element when these are wanted, so the elements keep their
// place by target.
bool NNOutputTabrix::AddTarget(XMLElement* model, int target, int modelSize) const {
    const bool explain = fSettings != nullptr && fSettings->GetOutputMEInfo();
    std::string name;
    const bool named = fVisiter.GetOutVarName(target, name) && !name.empty();
    XMLElement* summary = Child(model, XML_STAT_PRESUMMARY);
    if (named) {
        summary->AddAttribute(XML_TARGET_FIELD, name);
        summary->AddAttribute(XML_DATAUSAGE, XML_TRAINING);
        summary->AddAttribute(P::XML_ATT_ALGORITHMNAME, AlgorithmName());
        AddCounts(summary);
        XMLElement* predictors = Statistic(summary, XML_STAT_PREDICTORS);
        const int inputs = fVisiter.GetInputVarCount();
        // The predictors and model size statistics are present even when the number is not
        // positive; just their value attribute is then missing.
        if (inputs > 0) predictors->AddAttribute(P::XML_ATT_VALUE, static_cast<double>(inputs));
        XMLElement* size = Statistic(summary, XML_STAT_MODELSIZE);
        if (modelSize > 0) size->AddAttribute(P::XML_ATT_VALUE, static_cast<double>(modelSize));
        if (explain) Statistic(summary, XML_ACCURACY)->AddAttribute(P::XML_ATT_VALUE, std::string());
    }
    // Without diagnostics the work ends here, and the caller does not use the result in that case.
    if (!explain) return named;
    XMLElement* diagnostics = Child(model, XML_RSTAT_MODELDIAGNOSTICS);
    if (!named) return false;
    diagnostics->AddAttribute(XML_TARGET_FIELD, name);
    diagnostics->AddAttribute(XML_DATAUSAGE, XML_TRAINING);
    bool categorical = false;
    // The result is not needed: CreateOutputTabrix passes indexes below fNOutVars, which equals
    // the length of fOutCategories.
    IsNNClassification(target, categorical);
    // A categorical target gets accuracy alone. A continuous one gets R squared and three
    // coordinate sets: observed, predicted and frequency.
    if (categorical) {
        Statistic(diagnostics, XML_ACCURACY)->AddAttribute(P::XML_ATT_VALUE, std::string());
        return true;
    }
    Statistic(diagnostics, XML_R_SQUARED)->AddAttribute(P::XML_ATT_VALUE, std::string());
    XMLElement* bivariate = Child(diagnostics, XML_RSTAT_BIVARIATEDATA);
    bivariate->AddAttribute(P::XML_ATT_DESCRIPTION, XML_RSTAT_OBSERVEDBYPREDICTED);
    AddCounts(bivariate);
    Coordinates(bivariate, XML_RSTAT_OBSERVED, &name, false, "real");
    Coordinates(bivariate, XML_RSTAT_STATISTIC, &name, true, "real");
    Coordinates(bivariate, XML_RSTAT_FREQUENCY, nullptr, false, "int");
    return true;
}

} // namespace AkNeural_820

/*
 * Writes a fitted nearest-neighbour model as a PMML document. ExportPMML builds one XML tree under
 * fpRoot: header, settings, data dictionary, then the training rows and, for each response model,
 * its options, schema, selection history, neighbour tables and quality figures. Parts handed to
 * AddElement belong to the tree; neighbour tables not yet handed over stay in member lists that
 * the destructor frees. Errors collect in fStatus, and the tree goes to the stream only if that is
 * still good at the end. The neighbour pass runs with the first model and its results serve the
 * later ones.
 */
#include "knnfit/pmml/KNNPMMLExporter.h"

#include "knnfit/common/KNNPMMLTags.h"
#include "knnfit/common/KNNStatus.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/model/KNNModel.h"
#include "knnfit/model/KNNPredictionSummary.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/pmml/KNNPMMLHelper.h"
#include "knnfit/pmml/KNNPMMLPrediction.h"
#include "knnfit/pmml/KNNXMLArchiveElement.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/selection/KNNAutoKSelection.h"
#include "knnfit/selection/KNNFeatureSelection.h"
#include "knnfit/selection/KNNModelSelection.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLWriter.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

namespace Tags = KNNPMMLTags_800;
namespace Pmml = AkPMMLTags;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;

namespace {

const char kFieldPropertiesName[] = "DataDictionaryFieldProperties";
const char kFlagTrueValueName[] = "flagTypeTrueValue";
const char kNeighbourTable[] = "neighborsDistances";
const char kProbabilityTable[] = "predictionProbability";

std::string Bool(bool value) { return value ? Tags::XML_VAL_TRUE : Tags::XML_VAL_FALSE; }

// A backslash before every ";" and every backslash, so that a reader splitting a row at ";"
// gets the category text back.
std::string EscapeSeparators(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The backslash is escaped as well, since otherwise a text ending in one would seem to
        // escape the separator that follows it. The text a;b is written as a\;b.
        if (c == ';' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

XMLElement* Extension(const std::string& name) {
    XMLElement* element = XMLElement::Create(Pmml::XML_ELE_EXTENSION);
    element->AddAttribute(Pmml::XML_ATT_EXTENDER, Pmml::XML_VAL_VORNCOM);
    element->AddAttribute(Tags::XML_ATT_NAME, name);
    return element;
}

} // namespace

// References to the settings, dictionary, model and preparation are stored, so they must outlive
// the exporter. Without targets fTargetCount is 0 while fModelCount is 1, because KNNModel adds
// one model for the plain neighbour search; the code below keeps the two counts apart for that
// reason.
KNNPMMLExporter::KNNPMMLExporter(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, KNNModel& model,
                                 const KNNDataPreparation& preparation, KNNCancelInfo& cancel, bool spool)
    : fSettings(settings),
      fDictionary(dictionary),
      fModel(model),
      fPreparation(preparation),
      fCancel(cancel),
      fUtf8(true),
      fSpool(spool),
      fShared(model.IsSharedNeighbours()),
      fTargetCount(static_cast<unsigned>(settings.GetCatResVar().size() + settings.GetContResVar().size())),
      fModelCount(static_cast<unsigned>(model.GetAllModels().size())),
      fvModels(model.GetAllModels()),
      fpListener(settings.GetProgressListener()),
      fpReporter(settings.GetReporter()) {}

// BuildNeighborsDistances sets an entry to null when the tree takes the table, so just the tables
// that were never attached are freed here, for instance after a cancelled pass. Deleting a null
// entry does nothing.
KNNPMMLExporter::~KNNPMMLExporter() {
    for (XMLElement* table : fvNeighbourTables) delete table;
    for (XMLElement* table : fvProbabilityTables) delete table;
}

AkStatus KNNPMMLExporter::ExportPMML(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* application) {
    // Has to come first: the tables built below receive fUtf8 when they are made, and WriteXMLTree
    // picks its writer from the same flag. Without application data the flag is false.
    fUtf8 = application != nullptr && application->fOption;
    fpRoot.reset(BuildRoot());
    fpRoot->AddElement(BuildHeader(application));
    fpRoot->AddElement(BuildSettings());
    fpRoot->AddElement(BuildDataDictionary());
    if (!fSettings.GetFiledFormat().empty()) BuildFieldFormat();
    BuildKNNModel();
    // A cancelled pass or a spool file failure leaves an error here, and the stream then receives
    // nothing at all instead of a partial document.
    if (fStatus.IsOK()) {
        StartStage();
        WriteXMLTree(out);
        EndStage(KNNReporter::kWritePMML);
    }
    return fStatus;
}

void KNNPMMLExporter::WriteXMLTree(std::ostream& out) const {
    if (fUtf8)
        AkXML_820::WriteTreeUTF8(out, nullptr, fpRoot.get(), true);
    else
        AkXML_820::WriteTree(out, nullptr, fpRoot.get(), true);
    out.flush();
}

void KNNPMMLExporter::StartStage() {
    if (fpReporter != nullptr) fpReporter->StartStage();
}

void KNNPMMLExporter::EndStage(int stage) {
    if (fpReporter != nullptr) fpReporter->EndStage(stage, fpListener);
}

// ---------------------------------------------------------------- root, header, settings

XMLElement* KNNPMMLExporter::BuildRoot() const {
    XMLElement* root = XMLElement::Create(Pmml::XML_ELE_PMMLMODEL);
    root->AddAttribute(Pmml::XML_ATT_VERSION, Pmml::XML_VAL_PMMLVERSION41);
    root->AddAttribute(Pmml::XML_ATT_XMLNS, Pmml::XML_VAL_PMMLNAMESPACE41);
    root->AddAttribute(Pmml::XML_ATT_XMLNSXSI, Pmml::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(Pmml::XML_ATT_SCHEMALOC, Pmml::XML_VAL_SCHEMAFILE41);
    return root;
}

XMLElement* KNNPMMLExporter::BuildHeader(const AkCommon_820::AkApplicInfo4XML* application) const {
    XMLElement* header = XMLElement::Create(Pmml::XML_ELE_HEADER);
    const bool ownCopyright = application != nullptr && !application->fCopyright.empty();
    header->AddAttribute(Pmml::XML_ATT_HEADRIGHT, ownCopyright ? application->fCopyright : Tags::XML_VAL_HEADRIGHT);
    XMLElement* app = XMLElement::Create(Pmml::XML_ELE_APPLICATION);
    const bool ownName = application != nullptr && !application->fAppName.empty();
    app->AddAttribute(Pmml::XML_ATT_NAME, ownName ? application->fAppName : Tags::XML_VAL_HEADKNN);
    if (application != nullptr && !application->fAppVersion.empty())
        app->AddAttribute(Pmml::XML_ATT_VERSION, application->fAppVersion);
    header->AddElement(app);
    return header;
}

std::string KNNPMMLExporter::FieldName(int position) const {
    // A position without a variable yields an empty name instead of an error, so the calling code
    // can build its row or attribute regardless.
    const IAkVariable* field = fDictionary.GetVarAt(position);
    return field != nullptr ? field->GetVariableName() : std::string();
}

std::string KNNPMMLExporter::FeatureNames(const std::vector<int>& positions, const std::string& separator) const {
    std::string names;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i > 0) names += separator;
        names += FieldName(positions[i]);
    }
    return names;
}

XMLElement* KNNPMMLExporter::BuildParameterElement(const std::string& name, const std::string& type,
                                                   const std::string& value) const {
    XMLElement* parameter = XMLElement::Create(Tags::XML_ELE_PARAMETER);
    parameter->AddAttribute(Tags::XML_ATT_NAME, name);
    parameter->AddAttribute(Tags::XML_ATT_TYPE, type);
    parameter->AddAttribute(Tags::XML_ATT_VALUE, value);
    return parameter;
}

// The written value is the field's name, not its position. A negative position, which marks an
// unset field, writes no parameter.
void KNNPMMLExporter::BuildParameterVar(XMLElement* parent, int position, const std::string& name,
                                        const std::string& type) const {
    if (position >= 0) parent->AddElement(BuildParameterElement(name, type, FieldName(position)));
}

void KNNPMMLExporter::BuildParameterListValue(XMLElement* parent, const std::string& name,
                                              const std::vector<int>& positions) const {
    // An empty list is left out entirely, and negative positions inside a list are passed over.
    if (positions.empty()) return;
    XMLElement* parameter = XMLElement::Create(Tags::XML_ELE_PARAMETER);
    parameter->AddAttribute(Tags::XML_ATT_NAME, name);
    XMLElement* list = XMLElement::Create(Tags::XML_ELE_LISTVALUE);
    for (int position : positions) {
        if (position < 0) continue;
        XMLElement* value = XMLElement::Create(Pmml::XML_ELE_VALUE);
        value->AddAttribute(Tags::XML_ATT_VALUE, FieldName(position));
        list->AddElement(value);
    }
    parameter->AddElement(list);
    parent->AddElement(parameter);
}

XMLElement* KNNPMMLExporter::BuildSettings() const {
    XMLElement* task = XMLElement::Create(Tags::XML_ELE_MININGBUILDTASK);
    XMLElement* extension = Extension(Tags::XML_VAL_VORNMODELSETTINGS);
    XMLElement* p = XMLElement::Create(Tags::XML_ELE_PARAMETERS);
    const KNNSettings& s = fSettings;
    BuildParameterVar(p, s.GetCaseIDVar(), Tags::XML_VAL_CASEIDVAR, Tags::XML_VAL_FIELDNAME);
    BuildParameterVar(p, s.GetCaseLabelVar(), Tags::XML_VAL_CASELABELVAR, Tags::XML_VAL_FIELDNAME);
    BuildParameterVar(p, s.GetVFoldVariable(), Tags::XML_VAL_VFOLDVAR, Tags::XML_VAL_FIELDNAME);
    BuildParameterVar(p, s.GetFocalCaseVariable(), Tags::XML_VAL_FOCALVAR, Tags::XML_VAL_FIELDNAME);
    // The reader takes "RescaleMethod" as a boolean whose true means normalised.
    p->AddElement(BuildParameterElement(Tags::XML_VAL_RESCALEMETHOD, Tags::XML_VAL_ENUM,
                                        Bool(s.GetRescaleMeth() == KNNConst_800::Normalized)));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_DISTMETRIC, Tags::XML_VAL_ENUM,
                                        s.GetDistanceMetric() == KNNConst_800::Euclidean ? Tags::XML_VAL_EUCLIDEAN
                                                                                        : Tags::XML_VAL_CITYBLOCK));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_COMPUTEPREDVALFUNC, Tags::XML_VAL_ENUM,
                                        s.GetComputePredValFunc() == KNNConst_800::Mean ? Tags::XML_VAL_MEAN
                                                                                        : Tags::XML_VAL_MEDIAN));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_USECASELABELS, Tags::XML_VAL_BOOLEN,
                                        Bool(s.GetCaseLabelVar() != KNNSettings::kNoField)));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_ISFEATUREIMPORTANCE, Tags::XML_VAL_BOOLEN, Bool(s.IsFeaImportance())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_ISFEATURESELECTION, Tags::XML_VAL_BOOLEN, Bool(s.IsFeaSelection())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_ISAUTOFEATURESELECTION, Tags::XML_VAL_BOOLEN,
                                        Bool(s.IsAutoFeaSelection())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_ISFEATUREWEIGHT, Tags::XML_VAL_BOOLEN, Bool(s.IsFeaWeight())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_ISAUTOKSELECTION, Tags::XML_VAL_BOOLEN, Bool(s.IsAutoKSelection())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_NSPECIFIEDFEATURES, Tags::XML_VAL_INTEGER,
                                        std::to_string(s.GetSpecifiedFeaNum())));
    // Either the range or the single K is written, never both, so the parameter present tells
    // which way K was settled.
    if (s.IsAutoKSelection()) {
        p->AddElement(BuildParameterElement(Tags::XML_VAL_MINK, Tags::XML_VAL_INTEGER, std::to_string(s.GetMinK())));
        p->AddElement(BuildParameterElement(Tags::XML_VAL_MAXK, Tags::XML_VAL_INTEGER, std::to_string(s.GetMaxK())));
    } else {
        p->AddElement(
            BuildParameterElement(Tags::XML_VAL_SPECIFIEDK, Tags::XML_VAL_INTEGER, std::to_string(s.GetSingleK())));
    }
    p->AddElement(
        BuildParameterElement(Tags::XML_VAL_VFOLDVALUE, Tags::XML_VAL_INTEGER, std::to_string(s.GetVFoldValue())));
    // A value of exactly -1.0 marks an unset range, and the parameter is then omitted.
    if (s.GetSpecifiedErrRange() != -1.0)
        p->AddElement(BuildParameterElement(Tags::XML_VAL_SPECIFIEDERRRANGE, Tags::XML_VAL_DOUBLE,
                                            KNNPMMLHelper::Real(s.GetSpecifiedErrRange())));
    p->AddElement(BuildParameterElement(Tags::XML_VAL_TEMPFILEDIR, Tags::XML_VAL_STRING, s.GetTempDir()));
    BuildParameterListValue(p, Tags::XML_VAL_FORCEDVARIABLES, s.GetForcedFeature());
    BuildParameterListValue(p, Tags::XML_VAL_TARGET, s.GetResList());
    BuildParameterListValue(p, Tags::XML_VAL_PREDICTORS, s.GetFeaList());
    extension->AddElement(p);
    task->AddElement(extension);
    return task;
}

// ---------------------------------------------------------------- data dictionary

XMLElement* KNNPMMLExporter::BuildDataDictionary() const {
    XMLElement* dictionary = XMLElement::Create(Pmml::XML_ELE_DATADICTIONARY);
    const int count = fDictionary.Size();
    for (int position = 0; position < count; ++position) dictionary->AddElement(BuildDataField(position));
    dictionary->AddAttribute(Pmml::XML_ATT_NUMBEROFFIELDS, static_cast<double>(count));
    return dictionary;
}

XMLElement* KNNPMMLExporter::BuildDataField(int position) const {
    const IAkVariable* field = fDictionary.GetVarAt(position);
    XMLElement* element = XMLElement::Create(Pmml::XML_ELE_DATAFIELD);
    if (field == nullptr) return element;
    element->AddAttribute(Pmml::XML_ATT_NAME, field->GetVariableName());
    if (!field->GetVariableLabel().empty()) element->AddAttribute("displayName", field->GetVariableLabel());
    const IAkVariable::MeasureLevel level = field->GetMeasureLevel();
    std::string dataType;
    if (level == IAkVariable::ContinuousLevel) {
        element->AddAttribute(Pmml::XML_ATT_OPTYPE, "continuous");
        // Among continuous fields the case ID is typed as integer; it is recognised by its name.
        dataType = field->GetVariableName() == FieldName(fSettings.GetCaseIDVar()) ? "integer" : "double";
    } else if (level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel) {
        element->AddAttribute(Pmml::XML_ATT_OPTYPE, Pmml::XML_VAL_CATEGORICAL);
        dataType = level == IAkVariable::NumericCategoricalLevel ? "double" : Pmml::XML_VAL_STRING;
    } else {
        // At any other measure level the element carries just its name and label, with no type and
        // no values.
        return element;
    }
    // Date and time storage overrides the type chosen from the measure level, so a continuous
    // field stored as a date is written as date, not double.
    switch (field->GetVariableStorage()) {
        case IAkVariable::DateStorage: dataType = "date"; break;
        case IAkVariable::TimeStorage: dataType = "time"; break;
        case IAkVariable::TimestampStorage: dataType = "dateTime"; break;
        default: break;
    }
    element->AddAttribute(Pmml::XML_ATT_DATATYPE, dataType);

    if (level == IAkVariable::ContinuousLevel) {
        XMLElement* interval = XMLElement::Create("Interval");
        interval->AddAttribute("closure", "openClosed");
        // The margins remain 0 when the field is not an AkContVar, since the limits are read
        // through that class.
        double low = 0.0, high = 0.0;
        if (const auto* cont = dynamic_cast<const AkXML_820::AkContVar*>(field)) {
            low = cont->GetMin();
            high = cont->GetMax();
        }
        interval->AddAttribute("leftMargin", KNNPMMLHelper::Real(low));
        interval->AddAttribute("rightMargin", KNNPMMLHelper::Real(high));
        element->AddElement(interval);
        return element;
    }
    // Without an encoder no category values are written, whatever the category count says. Numeric
    // categories are written as decoded numbers and string ones as decoded text; a label is added
    // just where the label list is long enough.
    const AkXML_820::IAkEncoder* encoder = field->GetEncoder();
    const std::vector<std::string>* labels = encoder != nullptr ? encoder->GetValueLabels() : nullptr;
    const int categories = field->GetNumberOfCategories();
    for (int i = 0; i < categories && encoder != nullptr; ++i) {
        XMLElement* value = XMLElement::Create(Pmml::XML_ELE_VALUE);
        value->AddAttribute(Pmml::XML_ATT_VALUE, level == IAkVariable::NumericCategoricalLevel
                                                     ? KNNPMMLHelper::Real(encoder->DecodeNum(i))
                                                     : encoder->Decode(i));
        if (labels != nullptr && labels->size() > static_cast<size_t>(i))
            value->AddAttribute("displayValue", (*labels)[static_cast<size_t>(i)]);
        value->AddAttribute("property", "valid");
        element->AddElement(value);
    }
    // Of the categorical fields, just a string focal field gets this extension, which holds the
    // focal value given in the settings.
    if (position == fSettings.GetFocalCaseVariable() && level == IAkVariable::StringCategoricalLevel) {
        XMLElement* flag = Extension(kFlagTrueValueName);
        flag->AddAttribute(Tags::XML_ATT_VALUE, fSettings.GetStringFocalCaseValue());
        element->AddElement(flag);
    }
    return element;
}

void KNNPMMLExporter::BuildFieldFormat() {
    // An archive element is used here whatever fSpool says, so even an export with plain tables
    // can fail with a spool file error.
    auto* element = KNNPMML_800::KNNXMLArchiveElement::Create(Pmml::XML_ELE_EXTENSION, fUtf8, fSettings.GetTempDir());
    if (element == nullptr) {
        fStatus = KNNStatus::Error(KNNStatus::kSpoolFileNotMade);
        return;
    }
    element->AddAttribute(Pmml::XML_ATT_EXTENDER, Pmml::XML_VAL_VORNCOM);
    element->AddAttribute(Tags::XML_ATT_NAME, kFieldPropertiesName);
    // The settings reader kept the text only when it is well-formed element content.
    element->AddElement(fSettings.GetFiledFormat());
    // The root takes the element before the check, so it is freed with the tree even if its temp
    // file turns out bad.
    fpRoot->AddElement(element);
    CheckTempFileError(element);
}

// ---------------------------------------------------------------- models

void KNNPMMLExporter::BuildKNNModel() {
    // The containers are attached to the root before they are filled. Whatever stops the work
    // later, the elements added so far already hang in the tree and are freed with it.
    XMLElement* models = Extension(Tags::XML_VAL_VORNMODELS);
    XMLElement* list = XMLElement::Create("NearestNeighborModels");
    models->AddElement(list);
    fpRoot->AddElement(models);

    StartStage();
    if (XMLElement* original = BuildOriginalData()) list->AddElement(original);
    // The stage is closed before the status is tested, so a failed or cancelled table still ends
    // its stage.
    EndStage(KNNReporter::kWriteOrigToDisk);
    if (fStatus.IsError()) return;

    StartStage();
    // With no targets and one model this gives a single round; the model count in the loop
    // condition keeps fvModels[i] in range if there were more targets than models.
    const unsigned loops = std::max(fTargetCount, fModelCount);
    unsigned i = 0;
    for (; i < loops && i < fModelCount; ++i) {
        const KNNSingleResponseModel* model = fvModels[i];
        const std::string response = fTargetCount > 0 ? FieldName(model->GetResponseIndex()) : std::string();
        XMLElement* element = XMLElement::Create("NearestNeighborModel");
        element->AddAttribute(Tags::XML_ATT_MODELNAME, response);
        element->AddAttribute(Tags::XML_ATT_RESPONSE, response);
        list->AddElement(element);
        element->AddElement(BuildAnalysisOptions(i));
        element->AddElement(BuildMiningSchema(i));
        if (fTargetCount > 0) {
            // The joint case must be tested first, since both switches are then on and a later
            // branch would match with a history that lacks the other half. A feature selection
            // that is neither automatic nor given a number of 0 or more yields no history.
            XMLElement* history = nullptr;
            if (fSettings.IsFeaSelection() && fSettings.IsAutoKSelection())
                history = BuildFeatureKSelection(i);
            else if (fSettings.IsFeaSelection() &&
                     (fSettings.IsAutoFeaSelection() || fSettings.GetSpecifiedFeaNum() >= 0))
                history = BuildFeatureSelection(i);
            else if (fSettings.IsAutoKSelection())
                history = BuildKSelection(i);
            if (history != nullptr) element->AddElement(history);
        }
        // Must precede BuildModelQuality: the neighbour pass fills the error sums and the
        // classified pairs which the quality tables read.
        BuildNeighborsDistances(element, i);
        if (fStatus.IsError()) break;
        if (fTargetCount > 0) element->AddElement(BuildModelQuality(i));
    }
    // After a break i is still below loops, so an interrupted stage is not reported as finished.
    if (i == loops) EndStage(KNNReporter::kCompDisSaveToDisk);
}

// Callers treat a null result as a spool file that could not be made and set kSpoolFileNotMade.
// The caller holds the table until it is added to the tree.
XMLElement* KNNPMMLExporter::MakeTable(const std::string& name) {
    return KNNPMMLHelper::BuildTable(name, fSpool ? KNNPMMLHelper::kSpooled : KNNPMMLHelper::kPlain, fUtf8,
                                     fSettings.GetTempDir());
}

// The cast yields null for a plain table, which has no file that could fail. For a spooled one the
// call belongs after its content has been added, so that failures while writing the rows can show
// up.
void KNNPMMLExporter::CheckTempFileError(XMLElement* table) {
    const auto* spooled = dynamic_cast<const KNNPMML_800::KNNXMLArchiveElement*>(table);
    if (spooled != nullptr && spooled->IsTempFileError()) fStatus = KNNStatus::Error(KNNStatus::kSpoolFileNotWritten);
}

// ---------------------------------------------------------------- training data

XMLElement* KNNPMMLExporter::BuildOriginalData() {
    XMLElement* table = MakeTable("originalData");
    if (table == nullptr) {
        fStatus = KNNStatus::Error(KNNStatus::kSpoolFileNotMade);
        return nullptr;
    }
    // Column names and rows share one layout: under ID;size;owner a first row may read 1;3.5;yes.
    // The ID is a running number from 1, not the value of the case ID field.
    std::string columns = "ID";
    for (int f = 0; f < fDictionary.Size(); ++f) columns += ";" + FieldName(f);
    KNNPMMLHelper::BuildRowColumnNames(table, columns);
    int number = 1;
    for (const double* record : fPreparation.GetTrainingDataSetIndex()) {
        // Cancelling leaves a partial table, which is still returned so that the tree can own it;
        // the error status keeps it from being written.
        if (fCancel.IsCancel()) {
            fStatus = KNNStatus::Error(KNNStatus::kCancelled);
            break;
        }
        KNNPMMLHelper::BuildRow(table, std::to_string(number++) + DecodeRecord(record));
    }
    CheckTempFileError(table);
    return table;
}

std::string KNNPMMLExporter::DecodeRecord(const double* record) const {
    std::string text;
    // The width is the smaller of the two counts, so that the index stays within both the
    // dictionary and the settings' field total.
    const int width = std::min(fDictionary.Size(), fSettings.GetTotalVarNum());
    for (int f = 0; f < width; ++f) {
        text += ';';
        text += DecodeVariable(record[f], static_cast<unsigned>(f));
    }
    return text;
}

bool KNNPMMLExporter::NeedRescale(int f) const {
    // The preparation rescales a continuous field only when the settings use it (a field no
    // list names is stored as read), so decoding inverts exactly what it did.
    const std::vector<int>& contTargets = fSettings.GetContResVar();
    const std::vector<int>& used = fSettings.GetUsedVar();
    // Continuous targets, the focal field and the case ID keep their raw scale and must be
    // excluded here, or DecodeVariable would stretch values that were never compressed.
    return fSettings.GetRescaleMeth() == KNNConst_800::Normalized &&
           std::find(contTargets.begin(), contTargets.end(), f) == contTargets.end() &&
           f != fSettings.GetFocalCaseVariable() && f != fSettings.GetCaseIDVar() &&
           std::find(used.begin(), used.end(), f) != used.end();
}

std::string KNNPMMLExporter::DecodeVariable(double x, unsigned f) const {
    const IAkVariable* field = fDictionary.GetVarAt(static_cast<int>(f));
    if (field == nullptr) return std::string();
    const AkXML_820::IAkEncoder* encoder = field->GetEncoder();
    const int categories = field->GetNumberOfCategories();
    // Category codes are stored as doubles. The finite test and the range test come before any
    // cast to int; with 3 categories 2.7 passes and is read as code 2, while 3.0 and -1.0 fail.
    const bool isCode = std::isfinite(x) && x > -1.0 && std::trunc(x) < static_cast<double>(categories);
    switch (field->GetMeasureLevel()) {
        case IAkVariable::ContinuousLevel: {
            // Missing values are sorted out before the rescaling, which would otherwise do
            // arithmetic on the missing marker.
            if (AkMV::IsMissing(x) || (encoder != nullptr && encoder->IsMissing(x)))
                return KNNPMMLHelper::Real(AkMV::Missing());
            // Inverts a scaling to the range -1 to 1: x = -1 gives the minimum and x = 1 the
            // maximum. With limits 10 and 30, x = 0.5 gives 1.5 * 20 * 0.5 + 10 = 25.
            if (NeedRescale(static_cast<int>(f))) {
                const auto* cont = dynamic_cast<const AkXML_820::AkContVar*>(field);
                if (cont != nullptr) return KNNPMMLHelper::Real((x + 1.0) * (cont->GetMax() - cont->GetMin()) * 0.5 + cont->GetMin());
            }
            return KNNPMMLHelper::Real(x);
        }
        case IAkVariable::NumericCategoricalLevel:
            if (encoder == nullptr || !isCode) return KNNPMMLHelper::Real(AkMV::Missing());
            return KNNPMMLHelper::Real(encoder->DecodeNum(static_cast<int>(x)));
        case IAkVariable::StringCategoricalLevel:
            // Strings have three outcomes: -1 for a missing value or a field without encoder, an
            // empty text for a number that is no code, and otherwise the decoded text, escaped
            // since it may contain the row separator.
            if (x == -1.0 || encoder == nullptr || encoder->IsMissing(KNNPMMLHelper::Real(x))) return "-1";
            if (!isCode) return std::string();
            return EscapeSeparators(encoder->Decode(static_cast<int>(x)));
        default:
            return std::string();
    }
}

std::vector<std::string> KNNPMMLExporter::GetVariableValue(int f) const {
    std::vector<std::string> values;
    const IAkVariable* field = fDictionary.GetVarAt(f);
    const int categories = field != nullptr ? field->GetNumberOfCategories() : 0;
    // Going through DecodeVariable gives the same spelling, escapes included, as in the data rows.
    // The index in the result equals the category code.
    for (int i = 0; i < categories; ++i) values.push_back(DecodeVariable(i, static_cast<unsigned>(f)));
    return values;
}

// ---------------------------------------------------------------- options, schema, histories

XMLElement* KNNPMMLExporter::BuildAnalysisOptions(unsigned i) const {
    const KNNSingleResponseModel* model = fvModels[i];
    XMLElement* table = KNNPMMLHelper::BuildTable("AnalysisOptions", KNNPMMLHelper::kPlain, fUtf8, std::string());
    KNNPMMLHelper::BuildRowColumnNames(
        table, "distanceMetric;continuousTransformation;categoricalTransformationselected;continuousPrediction;K;"
               "selectedFeatures");
    // The values must follow the order of the column names above. K and the feature count come
    // from the model, the rest from the settings, so the rows of two models can differ in just
    // those two.
    std::string row = fSettings.GetDistanceMetric() == KNNConst_800::Euclidean ? Tags::XML_VAL_EUCLIDEAN
                                                                               : Tags::XML_VAL_CITYBLOCK;
    row += ";";
    row += fSettings.GetRescaleMeth() == KNNConst_800::Normalized ? Tags::XML_VAL_NORMALIZED : Tags::XML_VAL_NOTNORMALIZED;
    row += ";one-of-c;";
    row += fSettings.GetComputePredValFunc() == KNNConst_800::Mean ? Tags::XML_VAL_MEAN : Tags::XML_VAL_MEDIAN;
    row += ";" + std::to_string(model->GetNumberOfK());
    // Forced features are subtracted, so 5 features with 2 forced give 3. The casts to int keep
    // the subtraction signed, where size_t would wrap around below zero.
    row += ";" + std::to_string(static_cast<int>(model->GetFeatureList().size()) -
                                static_cast<int>(fSettings.GetForcedFeature().size()));
    KNNPMMLHelper::BuildRow(table, row);
    return table;
}

XMLElement* KNNPMMLExporter::BuildMiningSchema(unsigned i) const {
    const KNNSingleResponseModel* model = fvModels[i];
    XMLElement* schema = XMLElement::Create(Pmml::XML_ELE_MININGSCHEMA);
    const std::vector<int>& features = model->GetFeatureList();
    const std::vector<double>& importance = model->GetFeatureImportance();
    const std::vector<double>& weights = model->GetFeatureWeight();
    // The loop runs over the candidate fields, so that those the model does not use are listed
    // too, as supplementary.
    for (int candidate : fSettings.GetFeaList()) {
        XMLElement* field = XMLElement::Create(Pmml::XML_ELE_MININGFIELD);
        field->AddAttribute(Pmml::XML_ATT_MININGFIELDNAME, FieldName(candidate));
        const auto found = std::find(features.begin(), features.end(), candidate);
        if (found == features.end()) {
            field->AddAttribute(Pmml::XML_ATT_MININGFIELDUSE, Tags::XML_VAL_MININGFIELDSUPPL);
        } else {
            // Importance and weight are stored in the order of the model's own list, not of the
            // candidates. With candidates 4, 6, 9 and the model list 9, 4, field 4 has position 1.
            // The size checks cover lists that are shorter or empty.
            const size_t at = static_cast<size_t>(found - features.begin());
            if (fSettings.IsFeaImportance() && at < importance.size())
                field->AddAttribute(Tags::XML_ATT_IMPORTANCE, KNNPMMLHelper::Real(importance[at]));
            field->AddAttribute(Pmml::XML_ATT_MININGFIELDUSE, "active");
            if (fSettings.IsFeaWeight() && at < weights.size()) {
                XMLElement* weight = XMLElement::Create(Pmml::XML_ELE_EXTENSION);
                weight->AddAttribute(Tags::XML_ATT_NAME, Tags::XML_ATT_WEIGHT);
                weight->AddAttribute(Tags::XML_ATT_VALUE, KNNPMMLHelper::Real(weights[at]));
                field->AddElement(weight);
            }
        }
        schema->AddElement(field);
    }
    // The target comes last and is absent in a model made for plain neighbour search.
    if (fTargetCount > 0) {
        XMLElement* target = XMLElement::Create(Pmml::XML_ELE_MININGFIELD);
        target->AddAttribute(Pmml::XML_ATT_MININGFIELDNAME, FieldName(model->GetResponseIndex()));
        target->AddAttribute(Pmml::XML_ATT_MININGFIELDUSE, "predicted");
        schema->AddElement(target);
    }
    return schema;
}

// Makes a history table: its "Metadata" and column names.
XMLElement* KNNPMMLExporter::BuildHistoryTable(const std::string& name, const std::string& columns) const {
    XMLElement* table = KNNPMMLHelper::BuildTable(name, KNNPMMLHelper::kPlain, fUtf8, std::string());
    XMLElement* metadata = XMLElement::Create(Tags::XML_ELE_METADATA);
    metadata->AddAttribute(Tags::XML_ATT_NAME, "method");
    metadata->AddAttribute(Tags::XML_ATT_VALUE, "forwardSelection");
    table->AddElement(metadata);
    KNNPMMLHelper::BuildRowColumnNames(table, columns);
    return table;
}

// kColumn carries its own trailing separator or is empty, so one routine serves both tables, with
// and without a K column.
void KNNPMMLExporter::AddSelectionSteps(XMLElement* table, const std::vector<int>& features,
                                        const std::vector<double>& errors, const std::string& kColumn,
                                        const char* selected) const {
    // With forced features the first error is theirs (step 0); every later error belongs to the
    // feature added at its step, the lists aligned from their ends.
    const std::vector<int>& forced = fSettings.GetForcedFeature();
    // Traced with 5 features, 2 of them forced, and 4 errors: error 0 fills the step 0 row; for j
    // = 1 the position is 5 - 4 + 1 = 2, the first feature after the forced ones, and j = 3
    // reaches position 4, the last.
    size_t first = 0;
    if (!forced.empty() && !errors.empty()) {
        KNNPMMLHelper::BuildRow(table, "0;" + FeatureNames(forced, "+") + ";" + kColumn +
                                           KNNPMMLHelper::Real(errors[0]) + ";no");
        first = 1;
    }
    for (size_t j = first; j < errors.size(); ++j) {
        // The subtraction is done in signed long since it can go negative when there are more
        // errors than features; the name is then empty.
        const long at = static_cast<long>(features.size()) - static_cast<long>(errors.size()) + static_cast<long>(j);
        const std::string name = at >= 0 ? FieldName(features[static_cast<size_t>(at)]) : std::string();
        KNNPMMLHelper::BuildRow(table, std::to_string(j - first + 1) + ";" + name + ";" + kColumn +
                                           KNNPMMLHelper::Real(errors[j]) + ";" + selected);
    }
}

XMLElement* KNNPMMLExporter::BuildFeatureKSelection(unsigned i) const {
    XMLElement* table = BuildHistoryTable("FeatureKSelection", "model;features;K;error;selected");
    const KNNModelSelection* selection = fModel.GetModelSelection();
    const KNNBothKAndFeaSelection* joint = selection != nullptr ? selection->GetBothKAndFeaSelection() : nullptr;
    // Without a joint selection the table still goes out, with its column names but no rows.
    if (joint == nullptr) return table;
    const int minK = fSettings.GetMinK();
    const int maxK = fSettings.GetMaxK();
    // If no K is recorded for this model, -1 is used, which matches no K of the range, and the
    // rows are marked no.
    const int chosenK = i < joint->GetSeletedK().size() ? joint->GetSeletedK()[i] : -1;
    for (int k = minK; k <= maxK; ++k) {
        // Entries are grouped by model, then by K. For a range of 3 to 5, model 1 and K 4 give 1 *
        // 3 + 1 = 4.
        const size_t entry = static_cast<size_t>(i) * static_cast<size_t>(maxK - minK + 1) + static_cast<size_t>(k - minK);
        if (entry >= joint->GetFeatureList().size() || entry >= joint->GetErrorList().size()) break;
        AddSelectionSteps(table, joint->GetFeatureList()[entry], joint->GetErrorList()[entry], std::to_string(k) + ";",
                          k == chosenK ? "yes" : "no");
    }
    return table;
}

XMLElement* KNNPMMLExporter::BuildFeatureSelection(unsigned i) const {
    XMLElement* table = BuildHistoryTable("FeatureSelection", "model;features;error;selected");
    const KNNModelSelection* selection = fModel.GetModelSelection();
    const KNNFeatureSelection* forward = selection != nullptr ? selection->GetFeatureSelection() : nullptr;
    // No rival K competes here, so the rows of added features are marked yes; a row for forced
    // features is still marked no by AddSelectionSteps.
    if (forward != nullptr && i < forward->GetFeatureList().size() && i < forward->GetFeatureErrors().size())
        AddSelectionSteps(table, forward->GetFeatureList()[i], forward->GetFeatureErrors()[i], std::string(), "yes");
    return table;
}

XMLElement* KNNPMMLExporter::BuildKSelection(unsigned i) const {
    XMLElement* table = KNNPMMLHelper::BuildTable("KSelection", KNNPMMLHelper::kPlain, fUtf8, std::string());
    KNNPMMLHelper::BuildRowColumnNames(table, "K;error");
    const KNNModelSelection* selection = fModel.GetModelSelection();
    const KNNAutoKSelection* kSelection = selection != nullptr ? selection->GetAutoKSelettion() : nullptr;
    if (kSelection == nullptr || i >= kSelection->GetPredResult().size()) return table;
    // The errors are stored without their K. They run upward from the minimum, so for a minimum of
    // 3 the first three rows carry K 3, 4 and 5.
    int k = fSettings.GetMinK();
    for (double error : kSelection->GetPredResult()[i])
        KNNPMMLHelper::BuildRow(table, std::to_string(k++) + ";" + KNNPMMLHelper::Real(error));
    return table;
}

// ---------------------------------------------------------------- neighbour tables, quality

bool KNNPMMLExporter::FillNeighbourTables() {
    fvNeighbourTables.clear();
    fvProbabilityTables.clear();
    fvSummaries.clear();
    // A model without a target contributes a null summary, which switches prediction off in the
    // pass while neighbours are still found.
    for (const KNNSingleResponseModel* model : fvModels) fvSummaries.push_back(model->GetPredictSummary());
    fpPrediction = std::make_unique<KNNPMMLPrediction>(fvSummaries, fPreparation.GetTrainingDataSetIndex(), fCancel);
    const bool noTarget = fTargetCount == 0;
    const int caseId = fSettings.GetCaseIDVar();
    const std::string caseIdName = FieldName(caseId);
    const std::vector<const double*>& rows = fPreparation.GetTrainingDataSetIndex();

    // Makes model m's tables (appended to the writer's lists); false when one was not made.
    const auto makeTables = [&](unsigned m) {
        XMLElement* neighbours = MakeTable(kNeighbourTable);
        if (neighbours == nullptr) return false;
        // The table is stored at once, so the destructor can free it if the next one is not made.
        // A null is stored where a model has no probabilities, which keeps both lists indexed by
        // model.
        fvNeighbourTables.push_back(neighbours);
        if (noTarget || fvModels[m]->IsContinuous()) {
            fvProbabilityTables.push_back(nullptr);
            return true;
        }
        XMLElement* probabilities = MakeTable(kProbabilityTable);
        fvProbabilityTables.push_back(probabilities);
        return probabilities != nullptr;
    };
    const auto continuous = [&](unsigned m) { return noTarget || fvModels[m]->IsContinuous(); };

    if (fShared) {
        int largestK = fvModels[0]->GetNumberOfK();
        std::vector<int> kList;
        std::vector<bool> continuousList;
        std::vector<std::vector<std::string>> texts;
        for (unsigned m = 0; m < fModelCount; ++m) {
            if (!makeTables(m)) {
                fStatus = KNNStatus::Error(KNNStatus::kSpoolFileNotMade);
                return false;
            }
            kList.push_back(fvModels[m]->GetNumberOfK());
            largestK = std::max(largestK, kList.back());
            continuousList.push_back(continuous(m));
            // Texts are added for categorical models alone, so this list can be shorter than
            // kList: two categorical models and one continuous give 2 entries beside 3 Ks.
            if (!continuous(m)) texts.push_back(GetVariableValue(fvModels[m]->GetResponseIndex()));
        }
        fpPrediction->Reset(noTarget, kList, caseId, caseIdName, continuousList, texts, fvNeighbourTables,
                            fvProbabilityTables);
        // In shared mode KNNModel::BuildModel prepared just the first model's search, so that one
        // must be used, with the largest K so that the neighbours reach far enough for every
        // model. The -1 means no fold group, so the pass covers all training rows.
        if (!fpPrediction->Summary(fvModels[0], rows, -1, largestK).IsOK()) {
            fStatus = KNNStatus::Error(KNNStatus::kNeighbourPassFailed);
            return false;
        }
        fpPrediction->SavePredError();
        return true;
    }
    for (unsigned m = 0; m < fModelCount; ++m) {
        if (!makeTables(m)) {
            fStatus = KNNStatus::Error(KNNStatus::kSpoolFileNotMade);
            return false;
        }
        // Summary clears the summaries it holds before a pass. Giving it just model m's summary
        // leaves the classified pairs of earlier models in place for their confusion matrices.
        fpPrediction->SetPredictionSummary({fvSummaries[m]});
        std::vector<std::vector<std::string>> texts;
        if (!continuous(m)) texts.push_back(GetVariableValue(fvModels[m]->GetResponseIndex()));
        fpPrediction->Reset(noTarget, {fvModels[m]->GetNumberOfK()}, caseId, caseIdName, {continuous(m)}, texts,
                            {fvNeighbourTables[m]}, {fvProbabilityTables[m]});
        if (!fpPrediction->Summary(fvModels[m], rows, -1, fvModels[m]->GetNumberOfK()).IsOK()) {
            fStatus = KNNStatus::Error(KNNStatus::kNeighbourPassFailed);
            return false;
        }
        // Called before the next round, whose Summary starts by resetting the running error sums.
        fpPrediction->SavePredError();
    }
    return true;
}

void KNNPMMLExporter::BuildNeighborsDistances(XMLElement* element, unsigned m) {
    // The first call makes the tables of all models, so the models have to be exported in order
    // from 0. Later calls just hand over their own tables.
    if (m == 0 && !FillNeighbourTables()) return;
    if (m >= fvNeighbourTables.size() || fvNeighbourTables[m] == nullptr) return;
    XMLElement* neighbours = fvNeighbourTables[m];
    fvNeighbourTables[m] = nullptr;  // the tree owns it now
    element->AddElement(neighbours);
    CheckTempFileError(neighbours);
    if (fTargetCount > 0 && m < fvProbabilityTables.size() && fvProbabilityTables[m] != nullptr) {
        XMLElement* probabilities = fvProbabilityTables[m];
        // Without this the destructor would delete a table that the tree also frees.
        fvProbabilityTables[m] = nullptr;
        element->AddElement(probabilities);
        CheckTempFileError(probabilities);
    }
}

XMLElement* KNNPMMLExporter::BuildModelQuality(unsigned i) const {
    const KNNSingleResponseModel* model = fvModels[i];
    const int response = model->GetResponseIndex();
    XMLElement* quality = XMLElement::Create(Tags::XML_ELE_COMPLEXTABLE);
    quality->AddAttribute(Tags::XML_ATT_NAME, "modelQuality");
    XMLElement* summary = KNNPMMLHelper::BuildTable("errorSummary", KNNPMMLHelper::kPlain, fUtf8, std::string());
    KNNPMMLHelper::BuildRowColumnNames(summary, model->IsContinuous() ? "response;sumOfSquaredError"
                                                                      : "response;percentIncorrectlyClassifiedCases");
    const std::vector<double> errors = fpPrediction != nullptr ? fpPrediction->GetPredError() : std::vector<double>();
    // A missing value stands in if the pass left no error for this model.
    const double error = i < errors.size() ? errors[i] : AkMV::Missing();
    KNNPMMLHelper::BuildRow(summary, FieldName(response) + ";" + KNNPMMLHelper::Real(error));
    quality->AddElement(summary);
    if (!model->IsContinuous() && model->GetPredictSummary() != nullptr) {
        std::vector<std::vector<int>> counts;
        // Rows are observed codes and columns predicted ones; the column names come from
        // GetVariableValue in the same code order, with separators in them already escaped.
        model->GetPredictSummary()->GetConfusionMatrix(counts);
        XMLElement* matrix = KNNPMMLHelper::BuildTable("confusionMatrix", KNNPMMLHelper::kPlain, fUtf8, std::string());
        const std::vector<std::string> texts = GetVariableValue(response);
        std::string columns;
        for (size_t c = 0; c < texts.size(); ++c) columns += (c > 0 ? ";" : "") + texts[c];
        KNNPMMLHelper::BuildRowColumnNames(matrix, columns);
        for (const std::vector<int>& row : counts) KNNPMMLHelper::BuildRow(matrix, row);
        quality->AddElement(matrix);
    }
    return quality;
}

} // namespace KNN_800

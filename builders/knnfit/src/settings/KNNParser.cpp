/*
 * Turns an XML settings document into a KNNSettings object and a variable dictionary. ParserXML
 * loads the document, rejects unknown vocabulary, and then runs a fixed sequence of steps that
 * each read a few parameters, check them and store them in the settings. Later steps rely on what
 * earlier ones stored, so their order matters. The steps share fStatus, and the first error ends
 * the parse; a warning lets it go on. Names become field indices in the dictionary, and fvUsedVar
 * gathers the fields the model needs.
 */
#include "knnfit/settings/KNNParser.h"

#include "knnfit/common/KNNPMMLTags.h"
#include "knnfit/common/KNNStatus.h"
#include "knnfit/common/KNNWarning.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkPower.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXSafeParser.h"
#include "xmlparse/AkXUnreadItems.h"

#include <xercesc/sax/HandlerBase.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

namespace KNN_800 {

using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
namespace Tags = KNNPMMLTags_800;

namespace {

// Most features that a feature selection without a requested number selects.
constexpr int kDefaultMaxSelectedFeatures = 20;
// Interval ends within this many units of 2^-52 of the extreme finite doubles are the
// dictionary's "no interval given" values.
constexpr double kExtremeTolerance = 1.0;

// True when the text is well-formed XML element content (elements, text, references to the
// predefined entities; no document type, no declaration, no undeclared namespace prefix) as
// the hardened parser reads it.
// The document writer copies the field-format text into its output unchanged, so anything
// else could break the document or inject markup into it.
bool IsWellFormedContent(const std::string& text) {
    // Declared before the parser so that the XML platform is up before the parser is built and is
    // released after the parser is destroyed.
    AkXML_820::AkXPlatformInit init;
    if (!init.IsOK()) return false;
    AkXML_820::AkXSafeDOMParser parser;
    XERCES_CPP_NAMESPACE::HandlerBase errors;  // every error and fatal error throws
    parser.setErrorHandler(&errors);
    // Namespace processing is what turns an undeclared prefix, as in <a:b/>, into an error.
    parser.setDoNamespaces(true);
    // The text is judged as the content of one root element. Plain text or <b>x</b> passes, an
    // unclosed <b> fails, and text that closes the wrapper and opens another fails because a
    // document has a single root.
    std::istringstream in("<?xml version=\"1.0\" encoding=\"UTF-8\"?><fieldFormat>" + text + "</fieldFormat>");
    AkXML_820::AkXInputSource source(in);
    try {
        // Whatever the parser throws means the text can't be used, so it becomes a plain false.
        parser.parse(source);
    } catch (...) {
        return false;
    }
    // The error count also catches an error that was recorded without an exception reaching the
    // handler above.
    return parser.getErrorCount() == 0 && parser.getDocument() != nullptr;
}

bool IsExtreme(double value, double extreme) { return ReVero_820::AkPower::AlmostEqual(value, extreme, kExtremeTolerance); }

bool Contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The parameter names of the document: the keys the reader reads, then the vocabulary's keys it
// carries without effect. Any other name (a misspelt "target" or "MaxK") would leave its
// default standing, a model other than the one the document asks for.
const std::string* const kKnownKeys[] = {
    &Tags::XML_VAL_CASEIDVAR,          &Tags::XML_VAL_USECASELABELS,       &Tags::XML_VAL_CASELABELVAR,
    &Tags::XML_VAL_FOCALVAR,           &Tags::XML_VAL_FOCALCASEVALUE,      &Tags::XML_VAL_TARGET,
    &Tags::XML_VAL_PREDICTORS,         &Tags::XML_VAL_RESCALEMETHOD,       &Tags::XML_VAL_DISTMETRIC,
    &Tags::XML_VAL_TEMPFILEDIR,        &Tags::kFieldFormatKey,             &Tags::XML_VAL_COMPUTEPREDVALFUNC,
    &Tags::XML_VAL_ISFEATUREWEIGHT,    &Tags::XML_VAL_ISFEATURESELECTION,  &Tags::XML_VAL_FORCEDVARIABLES,
    &Tags::XML_VAL_ISAUTOFEATURESELECTION, &Tags::XML_VAL_SPECIFIEDERRRANGE, &Tags::XML_VAL_NSPECIFIEDFEATURES,
    &Tags::XML_VAL_ISAUTOKSELECTION,   &Tags::XML_VAL_MINK,                &Tags::XML_VAL_MAXK,
    &Tags::XML_VAL_SPECIFIEDK,         &Tags::XML_VAL_VFOLDVAR,            &Tags::XML_VAL_VFOLDVALUE,
    &Tags::XML_VAL_SPECIFIEDFEATURE,   &Tags::XML_VAL_SPECIFIEDWEIGHT,
    // carried without effect
    &Tags::XML_VAL_ISFEATUREIMPORTANCE, &Tags::XML_VAL_ORDINARYCASEVALUE,  &Tags::XML_VAL_TEMPFILENAME,
    &Tags::XML_VAL_CATRESPONSES,       &Tags::XML_VAL_CONTRESPONSES,       &Tags::XML_VAL_CATPREDICTORS,
    &Tags::XML_VAL_CONTPREDICTORS};

// Compares the exact text, including case. A key that a new step reads must also be added to
// kKnownKeys, or CheckVocabulary rejects documents that use it.
bool IsKnownKey(const std::string& name) {
    for (const std::string* key : kKnownKeys)
        if (name == *key) return true;
    return false;
}

} // namespace

KNNParser::KNNParser() : fpSettings(nullptr), fpVarList(nullptr) {}

KNNParser::~KNNParser() {
    delete fpVarList;
    delete fpSettings;
}

// Records the error in fStatus and returns it, so a step can report and leave in one statement.
AkStatus KNNParser::Fail(long code) {
    fStatus = KNNStatus::Error(code);
    return fStatus;
}

// Keeps the list free of duplicates and in order of first use, since one field can be marked by
// several steps.
void KNNParser::MarkUsed(int field) {
    if (!Contains(fvUsedVar, field)) fvUsedVar.push_back(field);
}

// An index without a variable counts as not categorical. A false result therefore doesn't prove
// that the field is continuous.
bool KNNParser::IsCategorical(int field) const {
    const IAkVariable* v = fpVarList->GetVarAt(field);
    return v != nullptr && (v->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel ||
                            v->GetMeasureLevel() == IAkVariable::StringCategoricalLevel);
}

bool KNNParser::IsContinuous(int field) const {
    const IAkVariable* v = fpVarList->GetVarAt(field);
    return v != nullptr && v->GetMeasureLevel() == IAkVariable::ContinuousLevel;
}

// Parses one document from start to end and returns the final fStatus. On an error the settings
// may be partly filled and must not be used.
AkStatus KNNParser::ParserXML(std::istream& in) {
    // A parser can be used again: results of the previous call are deleted here, so pointers to
    // them become invalid.
    delete fpVarList;
    delete fpSettings;
    fpVarList = new AkXML_820::AkVarList();
    fpSettings = new KNNSettings();
    fvUsedVar.clear();
    fvUnreadItems.clear();
    fStatus = AkStatus();

    if (!in.good()) return Fail(KNNStatus::kStreamNotGood);

    Reader reader;
    // Reader errors don't pass through Fail, so they are copied into fStatus by hand on return.
    AkStatus running = reader.ParseToDOM(in);
    if (running.IsError()) return fStatus = running;
    running = reader.FillVarList(*fpVarList, false);
    if (running.IsError()) return fStatus = running;
    reader.FillTransDict(*fpVarList);  // a document without derived fields is as good
    // Runs before any setting is read, so a misspelt key is reported as such and not as a missing
    // value.
    running = CheckVocabulary(reader);
    if (running.IsError()) return fStatus = running;

    AkStatus selectionWarning;
    bool haveSelectionWarning = false;
    using Step = AkStatus (KNNParser::*)(const Reader&);
    // Case ID, label, focal field and targets must come before the features: FillOutFeatureVar
    // drops the first three from the feature list and refuses a feature that is also a target.
    const Step commonSteps[] = {&KNNParser::FillOutCaseID,        &KNNParser::FillOutCaseLabel,
                                &KNNParser::FillOutFocalCaseSet,  &KNNParser::FillOutResponseVar,
                                &KNNParser::FillOutFeatureVar,    &KNNParser::FillOutRescaleMethod,
                                &KNNParser::FillOutDistMetric,    &KNNParser::FillOutTempFileOutput,
                                &KNNParser::FillFormatExtension};
    for (Step step : commonSteps) {
        running = (this->*step)(reader);
        if (running.IsError()) return fStatus = running;
    }
    // Without targets there is no prediction to tune, so just the fixed k is read and the keys for
    // selection, weights and prediction are not consulted.
    if (fpSettings->GetResList().empty()) {
        running = GetSpecifiedK(reader);
    } else {
        // Feature selection must stay last here, because the warning test after the loop looks at
        // the status of the last step run.
        const Step targetSteps[] = {&KNNParser::FillOutComputePredValFunc, &KNNParser::FillOutFeaImporWeight,
                                    &KNNParser::FillOutFeaSelection};
        for (Step step : targetSteps) {
            running = (this->*step)(reader);
            if (running.IsError()) return fStatus = running;
        }
        // GetSpecifiedK later overwrites fStatus, which would lose this warning, so it is set
        // aside and put back at the end.
        if (running.IsWarning()) {
            selectionWarning = running;
            haveSelectionWarning = true;
        }
        // K selection asks whether feature selection is on, and the weight check needs all the
        // selection flags, so this order is required.
        running = FillOutKSelection(reader);
        if (!running.IsError()) running = FillOutSpecifiedFeaWeight(reader);
        if (!running.IsError()) running = IsValidSpecifedFeaWeight();
    }
    if (!running.IsError()) running = CheckDictionary();

    if (running.IsError()) return fStatus = running;
    // The saved warning returns only over an OK status. A non-OK status left by a later step takes
    // precedence.
    if (fStatus.IsOK() && haveSelectionWarning) fStatus = selectionWarning;
    return fStatus;
}

// Collects each unread item in fvUnreadItems before failing, so the user can see all the
// complaints at once and not just the first.
AkStatus KNNParser::CheckVocabulary(const Reader& reader) {
    using XERCES_CPP_NAMESPACE::DOMElement;
    AkXML_820::NoteUnreadDictionaryItems(reader.GetRootElement(), fvUnreadItems);
    const DOMElement* parameters = AkXML_820::GetFirstChildElmt(
        AkXML_820::GetFirstChildElmt(AkXML_820::GetFirstChildElmt(reader.GetRootElement(), "MiningBuildTask"),
                                     "Extension"),
        "Parameters");
    AkXML_820::NoteUnreadChildren(parameters, {"Parameter"}, "Parameters", fvUnreadItems);
    // Looks at names alone; whether the value of a known parameter makes sense is left to the step
    // that reads it.
    for (const DOMElement* e = AkXML_820::GetFirstChildElmt(parameters, "Parameter"); e != nullptr;
         e = AkXML_820::GetNextSiblingElmt(e, "Parameter")) {
        const XMLCh* name = AkXML_820::GetAttribute(e, "name");
        const std::string key = AkXML_820::ToUTF8(name);
        if (name == nullptr)
            fvUnreadItems.push_back("Parameters: a Parameter element without a name attribute");
        else if (!IsKnownKey(key))
            fvUnreadItems.push_back("Parameters: a parameter " + key + " is not read there");
        AkXML_820::NoteUnreadParameterItems(e, key, fvUnreadItems);
    }
    if (fvUnreadItems.empty()) return fStatus;
    return Fail(KNNStatus::kUnknownSetting);
}

// The case ID is mandatory and must be continuous. Unreadable, absent, unknown and wrongly typed
// names each have their own error code.
AkStatus KNNParser::FillOutCaseID(const Reader& reader) {
    std::string name;
    const AkStatus read = reader.GetParameter(Tags::XML_VAL_CASEIDVAR, name);
    if (read.IsError()) return Fail(KNNStatus::kBadCaseIDVar);
    if (!read.IsOK() || name.empty()) return Fail(KNNStatus::kNoCaseIDVar);
    const int field = fpVarList->FindVariable(name);
    if (field < 0) return Fail(KNNStatus::kUnknownCaseIDVar);
    if (!IsContinuous(field)) return Fail(KNNStatus::kCaseIDNotContinuous);
    fpSettings->SetCaseIDVar(field);
    MarkUsed(field);
    return fStatus;
}

AkStatus KNNParser::FillOutCaseLabel(const Reader& reader) {
    bool useLabels = false;
    // An unreadable flag counts as no labels. Once labels are asked for, though, a known
    // categorical field must be named.
    if (reader.GetParameter(Tags::XML_VAL_USECASELABELS, useLabels).IsError()) useLabels = false;
    if (!useLabels) return fStatus;
    std::string name;
    const AkStatus read = reader.GetParameter(Tags::XML_VAL_CASELABELVAR, name);
    if (!read.IsOK() || name.empty()) return Fail(KNNStatus::kNoCaseLabelVar);
    const int field = fpVarList->FindVariable(name);
    if (field < 0) return Fail(KNNStatus::kUnknownCaseLabelVar);
    if (!IsCategorical(field)) return Fail(KNNStatus::kCaseLabelNotCategorical);
    fpSettings->SetCaseLabelVar(field);
    MarkUsed(field);
    return fStatus;
}

AkStatus KNNParser::FillOutFocalCaseSet(const Reader& reader) {
    std::string name;
    const AkStatus read = reader.GetParameter(Tags::XML_VAL_FOCALVAR, name);
    if (!read.IsOK() || name.empty()) {
        // Fail is called without returning so that the indicator value below is still stored. The
        // error stays in fStatus and ends the parse on return.
        Fail(KNNStatus::kNoFocalVar);
    } else {
        const int field = fpVarList->FindVariable(name);
        if (field < 0) {
            Fail(KNNStatus::kUnknownFocalVar);
        } else {
            fpSettings->SetFocalCaseVarVal(field, 0, 0, true);
            MarkUsed(field);
        }
    }
    // The indicator value is kept whatever became of the field.
    std::string focalValue;
    reader.GetParameter(Tags::XML_VAL_FOCALCASEVALUE, focalValue);
    fpSettings->SetStringFocalCaseValue(focalValue);
    return fStatus;
}

// Splits names into categorical fields and the rest, setting flags instead of stopping. With A
// categorical and B continuous, the names A, B, A give cat {A}, cont {B} and repeatedName true.
void KNNParser::SeperateVarToCatContVarIndx(const std::vector<std::string>& names, std::vector<int>& cat,
                                            std::vector<int>& cont, bool& unknownName, bool& repeatedName) const {
    cat.clear();
    cont.clear();
    unknownName = false;
    repeatedName = false;
    for (const std::string& name : names) {
        const int field = fpVarList->FindVariable(name);
        if (field < 0) {
            unknownName = true;
            continue;
        }
        // A field's level puts it in the same list each time, so looking in that one list is
        // enough to find a repeat.
        std::vector<int>& list = IsCategorical(field) ? cat : cont;
        if (Contains(list, field))
            repeatedName = true;
        else
            list.push_back(field);
    }
}

// Returns 0 on success or the code of the first fault, in which case indices is only partly
// filled. Document order is kept, which FillOutSpecifiedFeaWeight needs to pair fields with
// weights.
long KNNParser::ConvNameToIndex(const std::vector<std::string>& names, long unknownCode,
                                std::vector<int>& indices) const {
    indices.clear();
    for (const std::string& name : names) {
        const int field = fpVarList->FindVariable(name);
        if (field < 0) return unknownCode;
        if (Contains(indices, field)) return KNNStatus::kRepeatedName;
        indices.push_back(field);
    }
    return 0;
}

AkStatus KNNParser::FillOutResponseVar(const Reader& reader) {
    std::vector<std::string> names;
    // An empty target list is no error; ParserXML then takes its branch without targets.
    if (reader.GetTargetVars(names).IsError()) return Fail(KNNStatus::kBadTarget);
    std::vector<int> cat, cont;
    bool unknownName = false, repeatedName = false;
    SeperateVarToCatContVarIndx(names, cat, cont, unknownName, repeatedName);
    if (unknownName) return Fail(KNNStatus::kUnknownTarget);
    if (repeatedName) return Fail(KNNStatus::kRepeatedName);
    fpSettings->SetCatResVar(cat);
    fpSettings->SetContResVar(cont);
    // Categorical targets come first whatever the document order: a continuous Y1 followed by a
    // categorical Y2 yields Y2, Y1.
    std::vector<int> all = cat;
    all.insert(all.end(), cont.begin(), cont.end());
    fpSettings->SetResList(all);
    for (int field : all) MarkUsed(field);
    return fStatus;
}

AkStatus KNNParser::FillOutFeatureVar(const Reader& reader) {
    std::vector<std::string> names;
    if (reader.GetPredictors(names).IsError()) return Fail(KNNStatus::kBadInputs);
    std::vector<int> cat, cont;
    bool unknownName = false, repeatedName = false;
    SeperateVarToCatContVarIndx(names, cat, cont, unknownName, repeatedName);
    if (unknownName) return Fail(KNNStatus::kUnknownInput);
    if (repeatedName) return Fail(KNNStatus::kRepeatedName);
    // Targets were sorted into kinds by the same test, so comparing like with like finds any
    // overlap.
    for (int field : cat)
        if (Contains(fpSettings->GetCatResVar(), field)) return Fail(KNNStatus::kFeatureIsTarget);
    for (int field : cont)
        if (Contains(fpSettings->GetContResVar(), field)) return Fail(KNNStatus::kFeatureIsTarget);
    fpSettings->SetCatFeaVar(cat);
    fpSettings->SetContFeaVar(cont);
    if (cat.empty() && cont.empty()) return Fail(KNNStatus::kNoInput);
    std::vector<int> all = cat;
    all.insert(all.end(), cont.begin(), cont.end());
    // The combined feature list is in ascending field order, unlike the target list, which keeps
    // its categorical fields first.
    std::sort(all.begin(), all.end());
    fpSettings->SetFeaNum(static_cast<int>(all.size()));
    fpSettings->SetFeaList(all);
    const AkStatus check = CheckValidateFeatureList();
    if (check.IsError()) return check;
    // Marks only the features that survived the removal; the count is then set again. Five
    // predictors of which one is the case label give 5 at first and 4 here.
    for (int field : fpSettings->GetFeaList()) MarkUsed(field);
    fpSettings->SetFeaNum(static_cast<int>(fpSettings->GetFeaList().size()));
    return fStatus;
}

// Returns a new list in the original order, so a sorted feature list stays sorted.
std::vector<int> KNNParser::RemoveFromFeatureList(const std::vector<int>& list, const std::vector<int>& excluded) {
    std::vector<int> kept;
    for (int field : list)
        if (!Contains(excluded, field)) kept.push_back(field);
    return kept;
}

AkStatus KNNParser::CheckValidateFeatureList() {
    std::vector<int> excluded;
    // The label is optional and is kNoField when unused, so unset fields are passed over.
    for (int field : {fpSettings->GetCaseIDVar(), fpSettings->GetCaseLabelVar(), fpSettings->GetFocalCaseVariable()})
        if (field != KNNSettings::kNoField) excluded.push_back(field);
    // The categorical, continuous and combined lists describe the same features and must be
    // reduced together.
    fpSettings->SetCatFeaVar(RemoveFromFeatureList(fpSettings->GetCatFeaVar(), excluded));
    fpSettings->SetContFeaVar(RemoveFromFeatureList(fpSettings->GetContFeaVar(), excluded));
    const std::vector<int> kept = RemoveFromFeatureList(fpSettings->GetFeaList(), excluded);
    if (kept.empty()) return Fail(KNNStatus::kNoFeatureLeft);
    fpSettings->SetFeaList(kept);
    fStatus = AkStatus();
    return fStatus;
}

AkStatus KNNParser::FillOutRescaleMethod(const Reader& reader) {
    // Normalizing is the default, and a document has to turn it off explicitly.
    bool normalized = true;
    if (reader.GetParameter(Tags::XML_VAL_RESCALEMETHOD, normalized).IsError())
        return Fail(KNNStatus::kBadRescaleMethod);
    fpSettings->SetRescaleMeth(normalized ? KNNConst_800::Normalized : KNNConst_800::NotNormalized);
    return fStatus;
}

AkStatus KNNParser::FillOutDistMetric(const Reader& reader) {
    std::string word = Tags::XML_VAL_EUCLIDEAN;
    if (reader.GetParameter(Tags::XML_VAL_DISTMETRIC, word).IsError()) return Fail(KNNStatus::kBadDistMetric);
    // A word that is neither metric is an error and does not fall back to Euclidean, so the model
    // can't silently use another distance.
    if (word == Tags::XML_VAL_EUCLIDEAN)
        fpSettings->SetDistanceMetric(KNNConst_800::Euclidean);
    else if (word == Tags::XML_VAL_CITYBLOCK)
        fpSettings->SetDistanceMetric(KNNConst_800::CityBlock);
    else
        return Fail(KNNStatus::kBadDistMetric);
    return fStatus;
}

AkStatus KNNParser::FillOutTempFileOutput(const Reader& reader) {
    std::string folder = Tags::kDefaultTempDir;
    if (reader.GetParameter(Tags::XML_VAL_TEMPFILEDIR, folder).IsError()) return Fail(KNNStatus::kBadTempFileDir);
    fpSettings->SetTempDir(folder);
    return fStatus;
}

// The format is optional, so a bad value becomes empty text and this step raises no error of its
// own.
AkStatus KNNParser::FillFormatExtension(const Reader& reader) {
    std::string format;
    if (reader.GetParameter(Tags::kFieldFormatKey, format).IsError()) format.clear();
    // Text that is not well-formed content is dropped like an unreadable value.
    if (!format.empty() && !IsWellFormedContent(format)) format.clear();
    fpSettings->SetFiledFormat(format);
    return fStatus;
}

AkStatus KNNParser::FillOutComputePredValFunc(const Reader& reader) {
    // The mean applies unless the document says otherwise; any word besides the two accepted ones
    // is an error.
    std::string word = Tags::XML_VAL_MEAN;
    if (reader.GetParameter(Tags::XML_VAL_COMPUTEPREDVALFUNC, word).IsError())
        return Fail(KNNStatus::kBadComputePredValFunc);
    if (word == Tags::XML_VAL_MEAN)
        fpSettings->SetComputePredValFunc(KNNConst_800::Mean);
    else if (word == Tags::XML_VAL_MEDIAN)
        fpSettings->SetComputePredValFunc(KNNConst_800::Median);
    else
        return Fail(KNNStatus::kBadComputePredValFunc);
    return fStatus;
}

AkStatus KNNParser::FillOutFeaImporWeight(const Reader& reader) {
    bool weight = false;
    if (reader.GetParameter(Tags::XML_VAL_ISFEATUREWEIGHT, weight).IsError()) return Fail(KNNStatus::kBadFeatureWeight);
    // One parameter drives both flags, because SelectModel computes weights only after importance.
    // The separate importance key has no effect.
    fpSettings->SetFeaImportance(weight);
    fpSettings->SetFeaWeight(weight);
    return fStatus;
}

AkStatus KNNParser::FillOutFeaSelection(const Reader& reader) {
    bool selection = false;
    if (reader.GetParameter(Tags::XML_VAL_ISFEATURESELECTION, selection).IsError())
        return Fail(KNNStatus::kBadFeatureSelection);
    fpSettings->SetFeaSelection(selection);
    // With selection off, the dependent settings are given fixed values and the remaining
    // selection keys are not read.
    if (!selection) {
        fpSettings->SetForcedFeature({});
        fpSettings->SetSpecifiedFeaNum(0);
        fpSettings->SetSpecifiedErrRange(KNNSettings::kDefaultErrRange);
        return fStatus;
    }

    std::vector<std::string> forcedNames;
    if (reader.GetArray(Tags::XML_VAL_FORCEDVARIABLES, forcedNames).IsError())
        return Fail(KNNStatus::kBadForcedVariables);
    if (!forcedNames.empty()) {
        std::vector<int> forced;
        const long fault = ConvNameToIndex(forcedNames, KNNStatus::kUnknownForcedVariable, forced);
        if (fault != 0) return Fail(fault);
        std::vector<int> kept;
        // A forced name that is also a target is dropped without an error, since a target can't
        // serve as a feature.
        for (int field : forced)
            if (!Contains(fpSettings->GetCatResVar(), field) && !Contains(fpSettings->GetContResVar(), field))
                kept.push_back(field);
        fpSettings->SetForcedFeature(kept);
        for (int field : kept) MarkUsed(field);
    }

    bool automatic = false;
    if (reader.GetParameter(Tags::XML_VAL_ISAUTOFEATURESELECTION, automatic).IsError())
        return Fail(KNNStatus::kBadAutoFeatureSelection);
    fpSettings->SetAutoFeaSelection(automatic);

    if (automatic) {
        // Automatic mode has no requested number, so -1 stands in for it; SelectModel admits this
        // case through the automatic flag instead.
        fpSettings->SetSpecifiedFeaNum(-1);
        double range = KNNSettings::kDefaultErrRange;
        // The test is written as a negated range so that NaN, which fails both comparisons, is
        // rejected too.
        if (reader.GetParameter(Tags::XML_VAL_SPECIFIEDERRRANGE, range).IsError() || !(range >= 0.0 && range <= 1.0))
            return Fail(KNNStatus::kBadErrRange);
        fpSettings->SetSpecifiedErrRange(range);
        return fStatus;
    }

    // A fixed number n of features to select besides the f forced names (as listed).
    fpSettings->SetSpecifiedErrRange(-1.0);
    const int forcedCount = static_cast<int>(forcedNames.size());
    const int featureCount = fpSettings->GetFeaNum();
    // The default fills up to 20 features in total, forced ones included. With 30 features and 3
    // forced names n is 17; with 4 features and 1 forced name it is 3.
    int n = std::max(std::min(featureCount, kDefaultMaxSelectedFeatures) - forcedCount, 0);
    if (reader.GetParameter(Tags::XML_VAL_NSPECIFIEDFEATURES, n).IsError())
        return Fail(KNNStatus::kBadSpecifiedFeaNum);
    // With 10 features and 3 forced names, n = 7 is accepted because 10 fit, and n = 9 is lowered
    // to 7 with a warning. With no forced names, n = 0 is an error, as nothing would be selected.
    if (n >= 0 && n + forcedCount > 0 && n + forcedCount <= featureCount) {
        fpSettings->SetSpecifiedFeaNum(n);
    } else if (n + forcedCount > featureCount) {
        fpSettings->SetSpecifiedFeaNum(featureCount - forcedCount);
        fStatus = KNNStatus::Warning(KNNStatus::kSpecifiedFeaNumLowered);
        KNNWarning::GetInstance()->AddWarning(fStatus);
    } else {
        return Fail(KNNStatus::kBadSpecifiedFeaNum);
    }
    return fStatus;
}

AkStatus KNNParser::GetSpecifiedK(const Reader& reader) {
    int k = KNNSettings::kDefaultSingleK;
    const AkStatus read = reader.GetParameter(Tags::XML_VAL_SPECIFIEDK, k);
    if (read.IsError() || k < 1) return Fail(KNNStatus::kBadSpecifiedK);
    fpSettings->SetSingleK(k);
    // Replaces whatever fStatus held, including an earlier warning, which is why ParserXML saves
    // the one from feature selection.
    fStatus = read;
    return fStatus;
}

AkStatus KNNParser::FillOutKSelection(const Reader& reader) {
    bool automatic = false;
    // An unreadable flag is not an error here: the setting just keeps the value it had.
    if (!reader.GetParameter(Tags::XML_VAL_ISAUTOKSELECTION, automatic).IsError())
        fpSettings->SetAutoKSelection(automatic);

    int minK = KNNSettings::kDefaultMinK;
    int maxK = KNNSettings::kDefaultMaxK;
    const bool minBad = reader.GetParameter(Tags::XML_VAL_MINK, minK).IsError();
    const bool maxBad = reader.GetParameter(Tags::XML_VAL_MAXK, maxK).IsError();
    // The bounds are checked even when k is not chosen automatically. They must be positive and
    // strictly ordered, so 3 and 3 is refused while 3 and 5 passes.
    if (minBad || maxBad || !(minK > 0 && maxK > 0 && minK < maxK)) return Fail(KNNStatus::kBadMinMaxK);
    fpSettings->SetMinMaxK(minK, maxK);

    const AkStatus k = GetSpecifiedK(reader);
    if (k.IsError()) return k;
    // Folds are needed only when k is chosen without feature selection. CheckDictionary tests the
    // same condition, so the two must change together.
    if (fpSettings->IsAutoKSelection() && !fpSettings->IsFeaSelection()) return FillOutVFold(reader);
    return fStatus;
}

AkStatus KNNParser::FillOutVFold(const Reader& reader) {
    std::string name;
    const AkStatus read = reader.GetParameter(Tags::XML_VAL_VFOLDVAR, name);
    if (!read.IsOK() || name.empty()) return Fail(KNNStatus::kNoVFoldVar);
    int folds = KNNSettings::kDefaultVFoldValue;
    // Cross-validation needs at least two folds: one to hold out and one to fit on.
    if (reader.GetParameter(Tags::XML_VAL_VFOLDVALUE, folds).IsError() || folds < 2)
        return Fail(KNNStatus::kBadVFoldValue);
    const int field = fpVarList->FindVariable(name);
    if (field < 0) return Fail(KNNStatus::kUnknownVFoldVar);
    if (!IsCategorical(field)) return Fail(KNNStatus::kVFoldNotCategorical);
    fpSettings->SetVFoldVarVal(field, folds);
    MarkUsed(field);

    // The fold field assigns cases to folds; it does not also measure distances.
    if (Contains(fpSettings->GetFeaList(), field)) {
        // The feature lists and their count shrink together. The field stays in fvUsedVar, since
        // the model still needs it for the folds.
        const std::vector<int> excluded{field};
        fpSettings->SetCatFeaVar(RemoveFromFeatureList(fpSettings->GetCatFeaVar(), excluded));
        fpSettings->SetContFeaVar(RemoveFromFeatureList(fpSettings->GetContFeaVar(), excluded));
        const std::vector<int> kept = RemoveFromFeatureList(fpSettings->GetFeaList(), excluded);
        if (kept.empty()) return Fail(KNNStatus::kNoFeatureLeft);
        fpSettings->SetFeaList(kept);
        fpSettings->SetFeaNum(static_cast<int>(kept.size()));
    }
    return fStatus;
}

AkStatus KNNParser::FillOutSpecifiedFeaWeight(const Reader& reader) {
    std::vector<std::string> names;
    if (reader.GetArray(Tags::XML_VAL_SPECIFIEDFEATURE, names).IsError()) return Fail(KNNStatus::kBadSpecifiedFeature);
    std::vector<int> fields;
    // An unknown name and a repeated one share a single error code here, unlike for the forced
    // variables.
    if (ConvNameToIndex(names, KNNStatus::kBadSpecifiedFeature, fields) != 0)
        return Fail(KNNStatus::kBadSpecifiedFeature);
    fpSettings->SetSpecifiedFeature(fields);
    // Weights are matched to fields by position and are read only if fields were named.
    // IsValidSpecifedFeaWeight compares the two lengths afterwards.
    if (!names.empty()) {
        std::vector<double> weights;
        if (reader.GetArray(Tags::XML_VAL_SPECIFIEDWEIGHT, weights).IsError())
            return Fail(KNNStatus::kBadSpecifiedFeature);
        fpSettings->SetSpecifiedFeatureWeight(weights);
    }
    return fStatus;
}

AkStatus KNNParser::IsValidSpecifedFeaWeight() {
    const KNNSettings& s = *fpSettings;
    if (s.GetSpecifiedFeature().empty()) return fStatus;
    // Fixed weights can't be combined with a stage that selects features or k or computes weights.
    if (s.IsFeaSelection() || s.IsAutoKSelection() || s.IsFeaImportance() || s.IsFeaWeight())
        return Fail(KNNStatus::kFixedWeightConflict);
    if (s.GetSpecifiedFeature().size() != s.GetSpecifiedFeatureWeight().size())
        return Fail(KNNStatus::kFixedWeightConflict);
    return fStatus;
}

// Checks the dictionary against the finished settings, and stores the variable count and used
// fields only if all is well.
AkStatus KNNParser::CheckDictionary() {
    const double epsilon = ReVero_820::AkPower::gMachineEpsilon;
    for (int i = 0; i < fpVarList->Size(); ++i) {
        // The case ID and focal field are exempt from the interval check; other continuous fields
        // are checked even if the model doesn't use them.
        if (!IsContinuous(i) || i == fpSettings->GetCaseIDVar() || i == fpSettings->GetFocalCaseVariable()) continue;
        const auto* field = dynamic_cast<const AkXML_820::AkContVar*>(fpVarList->GetVarAt(i));
        if (field == nullptr) continue;
        const double lo = field->GetMin();
        const double hi = field->GetMax();
        // One end at its extreme value is enough to count as no interval given, so a field with a
        // minimum but no maximum fails.
        if (IsExtreme(lo, -DBL_MAX) || IsExtreme(hi, DBL_MAX)) {
            fStatus = KNNStatus::Error(KNNStatus::kNoFieldInterval);
        } else if (std::fabs(hi - lo) < epsilon) {
            fStatus = KNNStatus::Error(KNNStatus::kEmptyFieldInterval);
            // Records the index of the field with the empty interval, for example one whose
            // minimum and maximum are both 5. The loop goes on, so a later fault replaces this
            // one.
            fStatus.SetDiscreteDatum(0, i);
        }
    }
    if (fStatus.IsError()) return fStatus;
    if (fpSettings->IsAutoKSelection() && !fpSettings->IsFeaSelection()) {
        const IAkVariable* fold = fpVarList->GetVarAt(fpSettings->GetVFoldVariable());
        // The requested fold count must equal the number of categories: a fold field with 5
        // categories and a request for 10 folds is an error.
        if (fold == nullptr || fold->GetNumberOfCategories() != fpSettings->GetVFoldValue())
            return Fail(KNNStatus::kVFoldCountMismatch);
    }
    fpSettings->SetTotalVarNum(fpVarList->Size());
    fpSettings->SetUsedVar(fvUsedVar);
    return fStatus;
}

} // namespace KNN_800

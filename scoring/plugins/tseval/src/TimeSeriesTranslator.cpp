/*
 * Turns the DOM tree of a PMML time series document into a TimeSeriesModel that the caller owns.
 * ParseFromTree drives the work and passes one model through every step: version, data dictionary,
 * derived fields, mining field roles, then the smoothing forecaster and the series. The order
 * matters, because the dictionary step leaves its result in fpDataDictionary, where the mining
 * schema step looks up its fields before it records the order field in fpOrderField. The element
 * readers share a convention: an absent optional attribute leaves the preset value of its field
 * alone, unusable content either returns false, so that the caller drops or refuses the element,
 * or raises a message.
 */
#include "tseval/TimeSeriesTranslator.h"

#include "tseval/TimeSeriesModel.h"
#include "tseval/TimeSeriesMsgTags.h"

#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;
using namespace TimeSeriesTags;

namespace {

// Compared with text that has already been lower-cased, so it must itself stay in lower case.
constexpr char kFalseText[] = "false";

// A whole text read as a number in the classic form; false for anything else.
bool ReadNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    std::istringstream in(text);
    // The number format must not follow the global locale: with a decimal comma in force, "1.5"
    // would stop at the point and be refused.
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    if (in.fail()) return false;
    in >> std::ws;
    // Trailing white space is allowed and nothing else: "12 " reads as 12, while "12 x" stops at
    // the x and is refused.
    if (!in.eof()) return false;
    // Written only on success, so a refused text leaves the caller's value as it was.
    out = v;
    return true;
}

// As ReadNumber; a number too large for a double ("1e999", which the stream reads as the
// largest double and marks failed) is refused, as the shared number reader refuses it, rather
// than left at the default like other text that is no number.
bool ReadFiniteNumber(const std::string& text, double& out) {
    if (ReadNumber(text, out)) return true;
    // ReadNumber reports only that it failed, so the text is read a second time to tell an
    // overflow from text that is no number.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    // The absolute value covers both signs, since "-1e999" comes back as the lowest double. Text
    // such as "abc" leaves v at 0 and ends in a plain false.
    if (in.fail() && std::fabs(v) == std::numeric_limits<double>::max())
        RaiseMessage(kInvalidValueOfType, text, XML_VAL_DOUBLE);
    return false;
}

// Judges the value and not the spelling: "12", "12.0" and "1e3" give 12, 12 and 1000. "12.5" fails
// the trunc test, and a refused text leaves out unchanged.
bool ReadInteger(const std::string& text, int& out) {
    double v = 0.0;
    // The range first: casting a number beyond every integer ("1e308") is undefined.
    if (!ReadNumber(text, v) || !(v >= INT_MIN && v <= INT_MAX) || v != std::trunc(v)) return false;
    // Exact by now: the value has no fraction and lies within the range of int.
    out = static_cast<int>(v);
    return true;
}

// The code of text in a table of (text, code) pairs; false when it is not there.
bool Lookup(const std::string& text, std::initializer_list<std::pair<const char*, int>> table, int& code) {
    // The comparison is exact, case included, and the first matching entry wins.
    for (const auto& entry : table) {
        if (text == entry.first) {
            code = entry.second;
            return true;
        }
    }
    // The code stays untouched here, so whatever the caller put into it beforehand serves as the
    // default for unknown text.
    return false;
}

// The elements named name below element, in document order.
std::vector<BaseTranslator::DOMElement*> Descendants(BaseTranslator::DOMElement* element, const char* name) {
    // The search covers the whole subtree and not just the direct children, so an element nested
    // deeper is found as well. Callers that want direct children use GetChildByTag instead.
    std::vector<BaseTranslator::DOMElement*> out;
    const BaseTranslator::DOMNodeList* list = BaseTranslator::GetElementsByTagName(element, name);
    if (list == nullptr) return out;
    const XMLSize_t count = list->getLength(); // a walk of the subtree: read once
    for (XMLSize_t i = 0; i < count; ++i) {
        auto* e = dynamic_cast<BaseTranslator::DOMElement*>(list->item(i));
        // Null entries are left out, so callers can use each pointer without a test.
        if (e != nullptr) out.push_back(e);
    }
    return out;
}

} // namespace

// ---- attribute kinds ----

namespace {

// A short-lived view of one element that pairs it with the utility used to read it. It owns
// neither pointer, so both must outlive it. The Keep methods write a field only when there is a
// usable value, which lets the defaults of the target structures stand for absent attributes.
struct Attributes {
    const DOMElemUtility* utility;
    BaseTranslator::DOMElement* element;

    bool Has(const char* name) const {
        // A null element counts as one without attributes, so the Keep methods and OptionalNumber
        // do nothing harmful on it.
        if (element == nullptr) return false;
        XMLCh* wide = XERCES_CPP_NAMESPACE::XMLString::transcode(name);
        // True for an attribute that is present but empty. Given is the stricter test, for
        // attributes that must carry a value.
        const bool present = element->hasAttribute(wide);
        // The transcoded name is allocated by Xerces and must be given back through its own
        // release, so the result is taken first and returned afterwards.
        XERCES_CPP_NAMESPACE::XMLString::release(&wide);
        return present;
    }
    std::string Text(const char* name) const { return utility->GetAttributeToString(element, name, false); }
    // Present with a value: a required attribute written empty or white space only counts as
    // absent.
    bool Given(const char* name) const {
        return element != nullptr && !BaseTranslator::IsBlank(BaseTranslator::GetAttribute(element, name));
    }
    // Kept: stored only when present and a number; a number too large for a double is refused.
    void KeepNumber(const char* name, double& field) const {
        double v = 0.0;
        if (Has(name) && ReadFiniteNumber(Text(name), v)) field = v;
    }
    void KeepInt(const char* name, int& field) const {
        int v = 0;
        // Text that is no integer, such as "2.5", is passed over silently and the field keeps its
        // value; no message is raised for it.
        if (Has(name) && ReadInteger(Text(name), v)) field = v;
    }
    void KeepText(const char* name, std::string& field) const {
        // An attribute that is present but empty does overwrite the field, unlike in the number
        // readers, where empty text is no number.
        if (Has(name)) field = Text(name);
    }
    // Optional number: -1 when absent or not a number; a number too large for a double is refused.
    double OptionalNumber(const char* name) const {
        double v = -1.0;
        // The caller can't tell a written "-1" from an absent attribute, so -1 is reserved for "no
        // value".
        if (!Has(name) || !ReadFiniteNumber(Text(name), v)) return -1.0;
        return v;
    }
};

} // namespace

VelmoraTranscoder* TimeSeriesTranslator::GetVelmoraTranscoder(const std::string& encoding) {
    // The encoding counts only on the call that creates the transcoder; afterwards the existing
    // one is returned whatever encoding is passed.
    if (GetTranscoder() == nullptr) CreateTranscoder(encoding);
    return GetTranscoder();
}

BaseTranslator::DOMElement* TimeSeriesTranslator::GetRootElement(DOMDocument* document) {
    return document != nullptr ? document->getDocumentElement() : nullptr;
}

BaseTranslator::DOMElement* TimeSeriesTranslator::GetTimeSeriesModel(DOMElement* root, DOMElemUtility* utility) {
    if (root == nullptr || utility == nullptr) return nullptr;
    return GetChildByTagForced(root, XML_ELE_TIMESERIESMODEL);
}

TimeSeriesModel* TimeSeriesTranslator::CreateTimeSeriesModel(DOMElement* modelElement) {
    // The caller takes ownership. Without a model element there is no model, and the steps of
    // ParseFromTree then return at their null checks.
    return modelElement != nullptr ? new TimeSeriesModel() : nullptr;
}

// Returns a model the caller must delete, or null when there is no document or no model came
// about. Content that is refused leaves through the exception raised for it, not through a null
// result.
ScoreModel* TimeSeriesTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", TRACE_PARSETREE);
    if (document == nullptr) {
        log->TraceText(1, "Exit:%s", TRACE_PARSETREE);
        return nullptr;
    }
    // Must come before the utility is built, because the utility is handed the transcoder this
    // call makes sure of.
    GetVelmoraTranscoder(encoding);
    DOMElemUtility utility(this, GetTranscoder());
    DOMElement* root = GetRootElement(document);
    DOMElement* modelElement = GetTimeSeriesModel(root, &utility);

    std::string scorable = utility.GetAttributeToString(modelElement, XML_ATT_RM_IS_SCORABLE, false);
    // Lower-casing makes "FALSE" and "False" match as well. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only an explicit false refuses the model; any other text lets the parse go on.
    if (scorable == kFalseText) RaiseMessage(kElementFalse, XML_ATT_RM_IS_SCORABLE, XML_ELE_PMML);

    // Held by a unique_ptr until the end, so that a step that raises does not leak the half-filled
    // model.
    std::unique_ptr<TimeSeriesModel> model(CreateTimeSeriesModel(modelElement));
    SetVerionInfo(root, &utility, model.get());
    // Must run before the next two steps: derived fields are built against the model's dictionary,
    // and the mining fields are looked up in fpDataDictionary.
    SetDataDirectionary(root, &utility, model.get());
    SetTransformDirectionary(root, &utility, model.get());
    SetScoreDictVars(modelElement, &utility, model.get());
    SetTimeSeriesModel(modelElement, &utility, model.get());
    log->TraceText(1, "Exit:%s", TRACE_PARSETREE);
    return model.release();
}

void TimeSeriesTranslator::SetVerionInfo(DOMElement* root, DOMElemUtility* utility, ScoreModel* model) {
    if (root == nullptr || utility == nullptr || model == nullptr) return;
    // The search runs over the whole document and only the first Application element in document
    // order supplies the version. Without one, or with an empty version, the model gets no version
    // info.
    const std::vector<DOMElement*> applications = Descendants(root, XML_ELE_APPLICATION);
    if (applications.empty()) return;
    const std::string version = utility->GetAttributeToString(applications.front(), XML_ATT_VERSION, false);
    if (!version.empty()) model->SetVersionInfo(new VersionInfo(version));
}

void TimeSeriesTranslator::SetDataDirectionary(DOMElement* root, DOMElemUtility* utility, ScoreModel* model) {
    if (root == nullptr || utility == nullptr || model == nullptr) return;
    DOMElement* dictionary = GetChildByTag(root, XML_ELE_DATADICTIONARY);
    if (dictionary == nullptr) return;
    ScoreDictionary* read = ParseDictionary(dictionary, false);
    if (read == nullptr) return;
    // The translator and the model refer to the same dictionary object. The variables looked up
    // later, among them the order field, are pointers obtained from it, so they are of use only as
    // long as it exists.
    fpDataDictionary = read;
    model->SetScoreDictionary(read);
}

void TimeSeriesTranslator::SetTransformDirectionary(DOMElement* root, DOMElemUtility* utility, ScoreModel* model) {
    if (root == nullptr || utility == nullptr || model == nullptr) return;
    // Derived fields exist from PMML 3 on.
    const std::string version = utility->GetAttributeToString(root, XML_ATT_VERSION, false);
    if (!IsPMMLVersion3Or4(version)) return;
    DOMElement* source = GetChildByTag(root, XML_ELE_TRANSFORMATION);
    if (source == nullptr) return;
    try {
        // Held locally until it is complete: if setting up the case record raises, the object is
        // freed and the model never sees a half-prepared dictionary.
        std::unique_ptr<TransformationDictionary> derived(HandleTransformationDictionary(source, model->GetDictionary()));
        if (derived) {
            // Done before the handover, so the model only receives derived fields whose case
            // record is ready.
            derived->SetUpDerivedCaseRecord();
            model->SetTransformationScoreDictionary(derived.release());
        }
    } catch (const VlmException&) {
        // The model is read without derived fields.
    }
}

void TimeSeriesTranslator::SetScoreDictVars(DOMElement* modelElement, DOMElemUtility* utility, TimeSeriesModel* model) {
    if (modelElement == nullptr || utility == nullptr || model == nullptr) return;
    // Cleared first, so that an order field found in an earlier parse can't satisfy the check
    // below.
    fpOrderField = nullptr;
    DOMElement* schema = GetChildByTag(modelElement, XML_ELE_MININGSCHEMA);
    if (schema != nullptr) {
        for (DOMElement* field = GetFirstChildElt(schema); field != nullptr; field = GetNextSiblingElt(field)) {
            // Extensions may stand among the mining fields. Every other child element is treated
            // as a mining field and must have a name.
            if (IsEqual(field->getTagName(), XML_ELE_EXTENSION)) continue;
            ParseMiningFieldToDictVar(field, utility, model);
        }
    }
    // A time series needs a field that gives the order of its values. This also fires when the
    // mining schema itself is absent, or when the order field is not in the data dictionary and
    // was therefore skipped.
    if (fpOrderField == nullptr) RaiseMessage(kMissingElementWithValue, XML_ATT_MF_FUT_ORDER, XML_ATT_MININGFIELD_USAGETYPE,
                                              XML_ELE_MININGSCHEMA);
    // The order field is a predictor too, but it is added only after the loop, so its name follows
    // those of all active fields wherever it stood in the schema.
    model->AddPredictorVarName(fpOrderField->GetName());
}

void TimeSeriesTranslator::ParseMiningFieldToDictVar(DOMElement* field, DOMElemUtility* utility, TimeSeriesModel* model) {
    if (field == nullptr || utility == nullptr || model == nullptr) return;
    const Attributes a{utility, field};
    // A blank name is refused like an absent one.
    if (!a.Given(XML_ATT_MININGFIELD_NAME)) RaiseMessage(kMissingAttribute, XML_ATT_MININGFIELD_NAME, ToString(field->getTagName()));
    const std::string name = a.Text(XML_ATT_MININGFIELD_NAME);
    if (name.empty() || fpDataDictionary == nullptr) return;
    const ScoreDictVar* var = fpDataDictionary->GetVar(name);
    // A field the data dictionary does not know is skipped without a message, and it gets neither
    // a role nor a replacement value.
    if (var == nullptr) return;
    SetDictVarRole(field, utility, model, var);
    SetDictVarMissValueReplacement(field, utility, model, var);
}

void TimeSeriesTranslator::SetDictVarRole(DOMElement* field, DOMElemUtility* utility, TimeSeriesModel* model,
                                          const ScoreDictVar* var) {
    if (field == nullptr || utility == nullptr || model == nullptr || var == nullptr) return;
    const Attributes a{utility, field};
    // A field without a usage type counts as active. One with a usage type outside the three
    // handled here gets no role, which is not the same as leaving the attribute out.
    ScoreModel::VarRole role = ScoreModel::kRolePredictor;
    if (a.Has(XML_ATT_MININGFIELD_USAGETYPE)) {
        const std::string usage = a.Text(XML_ATT_MININGFIELD_USAGETYPE);
        role = usage == XML_ATT_MF_FUT_ACTIVE      ? ScoreModel::kRolePredictor
               : usage == XML_ATT_MF_FUT_PREDICTED ? ScoreModel::kRoleTarget
               : usage == XML_ATT_MF_FUT_ORDER     ? TimeSeriesModel::kRoleOrder
                                                   : ScoreModel::kRoleNone;
    }
    const std::string& name = var->GetName();
    model->SetVarRole(name, role);
    // The role is read back from the model, so the lists below follow the role it holds and not
    // the one asked for.
    const ScoreModel::VarRole now = model->GetVarRole(name);
    if (now == ScoreModel::kRolePredictor) {
        model->AddPredictorVarName(name);
    } else if (now == TimeSeriesModel::kRoleOrder) {
        // With several order fields the last one read wins, here and in the call to the model.
        fpOrderField = var;
        model->SetOrderField(var);
    }
}

void TimeSeriesTranslator::SetDictVarMissValueReplacement(DOMElement* field, DOMElemUtility* utility, ScoreModel* model,
                                                          const ScoreDictVar* var) {
    if (field == nullptr || utility == nullptr || model == nullptr || var == nullptr) return;
    const std::string text = utility->GetAttributeToString(field, XML_ATT_MININGFIELD_MISSREPLACE, false);
    const int level = var->GetMLevel();
    // No replacement text, or a measurement level outside the range from CONTINUOUS to NOMINAL,
    // means there is nothing to replace with, and the model's policy stays as it is.
    if (text.empty() || level < ScoreDictVar::CONTINUOUS || level > ScoreDictVar::NOMINAL) return;
    std::unique_ptr<ScoreValue> value;
    if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
        value = std::make_unique<StringValue>(text);
    } else {
        // A numeric replacement must be a number: other text is refused rather than stored
        // as some number.
        double number = 0.0;
        // The whole text must be a number: "1,5" stops at the comma and is refused.
        if (!ReadNumber(text, number)) RaiseMessage(kInvalidValueOfType, text, XML_VAL_DOUBLE);
        value = std::make_unique<NumericValue>(number);
    }
    auto* stats = new VarStats();
    stats->SetMissingReplacement(value.get());
    const_cast<ScoreDictVar*>(var)->SetVarStats(stats);
    // The policy belongs to the model and not to the field, so a single field with a replacement
    // value switches it.
    model->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
}

void TimeSeriesTranslator::SetTimeSeriesModel(DOMElement* modelElement, DOMElemUtility* utility, TimeSeriesModel* model) {
    if (modelElement == nullptr || utility == nullptr || model == nullptr) return;
    const Attributes a{utility, modelElement};
    const std::string modelName = a.Text(XML_ATT_MODELNAME);
    if (!modelName.empty()) model->SetModelName(modelName);

    // Function name and best fit are mandatory. Each is checked twice: first that it has a value,
    // then that the value is the one kind handled here. Both failures raise the same message.
    if (!a.Given(XML_ATT_FUNCTIONNAME)) RaiseMessage(kMissingAttribute, XML_ATT_FUNCTIONNAME, XML_ELE_TIMESERIESMODEL);
    const std::string function = a.Text(XML_ATT_FUNCTIONNAME);
    model->SetFunctionName(function);
    if (!function.empty() && function != XML_ATT_TIMESERIES)
        RaiseMessage(kMissingAttribute, XML_ATT_FUNCTIONNAME, XML_ELE_TIMESERIESMODEL);
    model->FunctionNameToType(function);

    const std::string algorithm = a.Text(XML_ATT_MODELALGO);
    if (!algorithm.empty()) model->SetAlgorithmName(algorithm);

    if (!a.Given(XML_ATT_BESTFIT)) RaiseMessage(kMissingAttribute, XML_ATT_BESTFIT, XML_ELE_TIMESERIESMODEL);
    const std::string bestFit = a.Text(XML_ATT_BESTFIT);
    model->SetBestFit(bestFit);
    // Exponential smoothing is the only method accepted as best fit, and the comparison is exact,
    // case included.
    if (!bestFit.empty() && bestFit != XML_ATT_EXPONENTIALSMOOTHING)
        RaiseMessage(kMissingAttribute, XML_ATT_BESTFIT, XML_ELE_TIMESERIESMODEL);

    DOMElement* smoothing = GetChildByTag(modelElement, XML_ELE_EXPONENTIALSMOOTHING);
    // A model without this element is still accepted; it simply gets no forecaster.
    if (smoothing != nullptr) {
        auto forecaster = std::make_unique<ExponentialSmoothing>();
        // A combination of trend and season without a model (or a seasonal period below 2)
        // would answer nothing but missing values: refused here.
        if (!ParseExponentialSmoothing(smoothing, utility, *forecaster) || !forecaster->ConstructModel())
            RaiseMessage(kErrorInProcess, XML_ELE_EXPONENTIALSMOOTHING);
        // Handed over only once the model inside the forecaster has been constructed; a refused
        // one is freed by the unique_ptr.
        model->SetExponentialSmoothing(forecaster.release());
    }
    for (DOMElement* element : Descendants(modelElement, XML_ELE_TIMESERIES)) {
        auto series = std::make_unique<TimeSeries>();
        // A series that can't be used is dropped without a message, while the others are kept.
        if (ParseTimeSeries(element, utility, *series)) model->AddTimeSeries(series.release());
    }
}

// Settles which variable is the target. An empty targetName is filled in from the model's own
// target; a given one must equal that target or, if the model has none, be found in the
// dictionary, and then gets the target role. Returns false on a conflict, on an unknown name or
// for a variable that can't serve as target.
bool TimeSeriesTranslator::SetTargetScoreDictVar(DOMElement* modelElement, DOMElemUtility* utility,
                                                 std::string& targetName, ScoreModel* model) {
    if (modelElement == nullptr || utility == nullptr || model == nullptr) return false;
    DOMElement* targets = GetChildByTag(modelElement, XML_ELE_TARGETS);
    // Done before the target is asked for, so the Targets element has been applied to the
    // dictionary by the time the variable is checked.
    if (targets != nullptr && fpDataDictionary != nullptr) HandleTargets(targets, fpDataDictionary);
    const ScoreDictVar* target = model->GetTargetVar();
    const std::string current = target != nullptr ? target->GetName() : std::string();
    if (targetName.empty()) {
        if (current.empty()) return false;
        targetName = current;
    } else if (current.empty()) {
        const ScoreDictionary* data = model->GetDictionary();
        if (data == nullptr || data->GetVar(targetName) == nullptr) return false;
        model->SetVarRole(targetName, ScoreModel::kRoleTarget);
    } else if (targetName != current) {
        // The model already has a different target, and the given name does not override it.
        return false;
    }
    return ValidTargetScoreDictVar(model);
}

bool TimeSeriesTranslator::ValidTargetScoreDictVar(ScoreModel* model) {
    // Measurement level 3 is no level a target can have.
    constexpr int kUnusableLevel = 3;
    const ScoreDictVar* target = model != nullptr ? model->GetTargetVar() : nullptr;
    // A target must also have at least one category.
    return target != nullptr && static_cast<int>(target->GetMLevel()) != kUnusableLevel && target->GetNumberOfCats() > 0;
}

// ---- content readers ----

bool TimeSeriesTranslator::ParseExponentialSmoothing(DOMElement* element, DOMElemUtility* utility,
                                                     ExponentialSmoothing& forecaster) {
    // False means the smoothing can't be used, and SetTimeSeriesModel turns that into a message.
    // The forecaster may be partly filled by then, so it must not be used after false.
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    for (DOMElement* extension : Descendants(element, XML_ELE_EXTENSION)) {
        if (utility->GetAttributeToString(extension, XML_ATT_EXT_NAME, false) != XML_VAL_ERRVARIANCE) continue;
        // The error variance has no attribute of its own and comes from an extension. An extension
        // with the right name but no usable value sets -1.
        forecaster.SetErrVariance(Attributes{utility, extension}.OptionalNumber(XML_ATT_EXT_VALUE));
        // Only the first extension with this name counts.
        break;
    }
    // Starts from the forecaster's present value, so that an absent attribute writes the same
    // value back.
    double rmse = forecaster.GetRMSE();
    a.KeepNumber(XML_ATT_RMSE, rmse);
    forecaster.SetRMSE(rmse);
    // An absent or empty attribute means no transformation; text outside the table is refused,
    // because ignoring it would put the forecast on the wrong scale.
    int transformation = TSTransformSpec::kNone;
    const std::string transformText = a.Text(XML_ATT_TRANSFORMATION);
    if (!transformText.empty() &&
        !Lookup(transformText,
                {{XML_VAL_NONE, TSTransformSpec::kNone}, {XML_ATT_LOGARITHMIC, TSTransformSpec::kLog},
                 {XML_ATT_SQUAREROOT, TSTransformSpec::kSquareRoot}},
                transformation))
        RaiseMessage(kInvalidAttributeValueIn, transformText, XML_ATT_TRANSFORMATION, XML_ELE_EXPONENTIALSMOOTHING);
    forecaster.SetTransformation(transformation);

    DOMElement* levelElement = GetChildByTag(element, XML_ELE_LEVEL);
    if (levelElement != nullptr) {
        ExponentialSmoothing::EXP_LEVEL level;
        ParseExpLevel(levelElement, utility, level);
        forecaster.SetLevel(level);
    }
    DOMElement* trendElement = GetChildByTag(element, XML_ELE_TREND_EXPOSMOOTH);
    // The PMML element takes precedence; the vendor's spelling is looked for only when that one is
    // absent.
    if (trendElement == nullptr) trendElement = GetChildByTag(element, XML_ELE_TREND);
    if (trendElement != nullptr) {
        ExponentialSmoothing::EXP_TREND trend;
        ParseExpTrend(trendElement, utility, trend);
        forecaster.SetTrend(trend);
    }
    DOMElement* seasonElement = GetChildByTag(element, XML_ELE_SEASONALITY);
    // Starts as true, so that a missing seasonality does not count against the element.
    bool seasonAccepted = true;
    if (seasonElement != nullptr) {
        ExponentialSmoothing::EXP_SEASONALITY season;
        seasonAccepted = ParseExpSeasonality(seasonElement, utility, season);
        if (seasonAccepted) forecaster.SetSeasonalityExpoSmooth(season);
    }
    // At least one of level, trend and seasonality must be there, and a seasonality that is there
    // must be usable. A level alone is enough, but a level with a rejected seasonality array is
    // not.
    const bool accepted =
        (levelElement != nullptr || trendElement != nullptr || seasonElement != nullptr) && seasonAccepted;
    if (!accepted) return false;
    // Read last, so that values are only collected for a smoothing that has been accepted.
    for (DOMElement* valueElement : Descendants(element, XML_ELE_TIMEVALUE)) {
        TimeSeries::TS_TIMEVALUE value;
        ParseTimeValue(valueElement, utility, value);
        forecaster.AddTimeValue(value);
    }
    return true;
}

bool TimeSeriesTranslator::ParseExpLevel(DOMElement* element, DOMElemUtility* utility,
                                         ExponentialSmoothing::EXP_LEVEL& level) {
    if (element == nullptr || utility == nullptr) return false;
    // All four attributes are optional, and whichever is missing keeps the default of the
    // structure.
    const Attributes a{utility, element};
    a.KeepNumber(XML_ATT_ALPHA, level.alpha);
    a.KeepNumber(XML_ATT_SMOOTHEDVALUE, level.smoothedValue);
    a.KeepNumber(XML_ATT_QUADRATICSMOOTHEDVALUE, level.quadraticSmoothedValue);
    a.KeepNumber(XML_ATT_CUBICSMOOTHEDVALUE, level.cubicSmoothedValue);
    return true;
}

bool TimeSeriesTranslator::ParseExpTrend(DOMElement* element, DOMElemUtility* utility,
                                         ExponentialSmoothing::EXP_TREND& trend) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // PMML's own element means an additive trend when it names none; the vendor's "Trend" none.
    const std::string elementName = ToString(element->getTagName());
    const bool standard = elementName == XML_ELE_TREND_EXPOSMOOTH;
    if (!a.Has(XML_ATT_TREND)) {
        // The codes are those of the table below, with 0 for no trend. Without the attribute, the
        // PMML element therefore yields 1 and the vendor's element 0.
        trend.trend = standard ? 1 : 0;
    } else {
        const std::string text = a.Text(XML_ATT_TREND);
        // Once the attribute is present its text must match; the default by element name no longer
        // applies. A damped additive trend, for instance, gives 2.
        if (!Lookup(text,
                    {{XML_ATT_ADDITIVE, 1}, {XML_ATT_DAMPEDADDITIVE, 2}, {XML_ATT_MULTIPLICATIVES, 3},
                     {XML_ATT_DAMPEDMULTIPLICATIVE, 4}, {XML_ATT_DOUBLEEXPONENTIAL, 5}},
                    trend.trend))
            RaiseMessage(kInvalidAttributeValueIn, text, XML_ATT_TREND, elementName);
    }
    a.KeepNumber(XML_ATT_SVM_GAMMA, trend.gamma);
    a.KeepNumber(XML_ATT_PHI, trend.phi);
    a.KeepNumber(XML_ATT_SMOOTHEDVALUE, trend.smoothedValue);
    return true;
}

bool TimeSeriesTranslator::ParseExpSeasonality(DOMElement* element, DOMElemUtility* utility,
                                               ExponentialSmoothing::EXP_SEASONALITY& seasonality) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // The type has no default, so an absent one is refused just like an unknown one.
    if (!Lookup(a.Text(XML_ATT_TYPE), {{XML_ATT_ADDITIVE, 1}, {XML_ATT_MULTIPLICATIVES, 2}}, seasonality.type))
        RaiseMessage(kErrorInProcess, XML_ELE_SEASONALITY);
    if (!a.Has(XML_ATT_PERIOD))
        RaiseMessage(kMissingAttributeOfIn, XML_ATT_PERIOD, XML_ELE_SEASONALITY, XML_ELE_EXPONENTIALSMOOTHING);
    const std::string periodText = a.Text(XML_ATT_PERIOD);
    // "12" and "12.0" both give 12. A period of 1 also passes here and is left for ConstructModel
    // to refuse.
    if (!ReadInteger(periodText, seasonality.period)) {
        // A whole number beyond every int ("1e308") is named as the value out of range; any
        // other text is an absent integer.
        double v = 0.0;
        // "3000000000" is whole but too large for a 32-bit int and is reported with its value.
        // "12.5" and "abc" fail this test and are reported as a missing period below.
        if (ReadNumber(periodText, v) && v == std::trunc(v))
            RaiseMessage(kInvalidAttributeValueIn, periodText, XML_ATT_PERIOD, XML_ELE_SEASONALITY);
        RaiseMessage(kMissingAttributeOfIn, XML_ATT_PERIOD, XML_ELE_SEASONALITY, XML_ELE_EXPONENTIALSMOOTHING);
    }
    a.KeepText(XML_ATT_UNIT, seasonality.unit);
    a.KeepInt(XML_ATT_PHASE, seasonality.phase);
    a.KeepNumber(XML_ATT_DELTA, seasonality.delta);
    DOMElement* array = GetChildByTag(element, XML_ELE_ARRAY);
    // The seasonal values are optional, but an array that is present must be usable, or the whole
    // smoothing is refused.
    if (array == nullptr) return true;
    std::vector<double> values;
    if (!ParseRealArray(array, utility, values)) return false;
    seasonality.values = values;
    return true;
}

bool TimeSeriesTranslator::ParseTimeSeries(DOMElement* element, DOMElemUtility* utility, TimeSeries& series) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // A series without a usage counts as original; text outside the table is refused.
    int usage = TimeSeries::kOriginal;
    const std::string usageText = a.Text(XML_ATT_USAGE);
    if (!usageText.empty() &&
        !Lookup(usageText,
                {{XML_ATT_ORIGINAL, TimeSeries::kOriginal}, {XML_ATT_LOGICAL, TimeSeries::kLogical},
                 {XML_ATT_PREDICTION, TimeSeries::kPrediction}},
                usage))
        RaiseMessage(kInvalidAttributeValueIn, usageText, XML_ATT_USAGE, XML_ELE_TIMESERIES);
    series.SetUsage(usage);
    // Both times start from the series' own defaults, so an absent attribute leaves them as they
    // are.
    double start = series.GetStartTime();
    double end = series.GetEndTime();
    a.KeepNumber(XML_ATT_STARTTIME, start);
    a.KeepNumber(XML_ATT_ENDTIME, end);
    series.SetStartTime(start);
    series.SetEndTime(end);
    TimeSeries::TS_INTERMETHOD method;
    // Unlike the usage, an unknown or absent interpolation method is no error: the series simply
    // keeps the method it has.
    if (Lookup(a.Text(XML_ATT_INTERPOLATIONMETHOD),
               {{XML_VAL_NONE, 0}, {XML_ATT_LINEAR, 1}, {XML_ATT_EXPONENTIALSPLINE, 2}, {XML_ATT_CUBICSPLINE, 3}},
               method.method))
        series.SetInterpolationMethodType(method);
    DOMElement* anchorElement = GetChildByTag(element, XML_ELE_TIMEANCHOR);
    if (anchorElement != nullptr) {
        TimeSeries::TS_TIMEANCHOR anchor;
        ParseTimeAnchor(anchorElement, utility, anchor);
        series.SetTimeAnchors(anchor);
    }
    bool anyException = false;
    // Starts as true and is consulted only when at least one exception was found.
    bool allExceptions = true;
    // The search takes in the subtree, so exceptions written inside the time anchor are met here
    // as well as in ParseTimeAnchor.
    for (DOMElement* e : Descendants(element, XML_ELE_TIMEEXCEPTION)) {
        anyException = true;
        TimeSeries::TS_TIMEEXCPTION exception;
        if (!ParseTimeException(e, utility, exception)) {
            allExceptions = false;
            // Reading stops at the first unusable exception; those before it stay in the series.
            break;
        }
        series.AddTimeException(exception);
    }
    bool anyValue = false;
    for (DOMElement* v : Descendants(element, XML_ELE_TIMEVALUE)) {
        TimeSeries::TS_TIMEVALUE value;
        ParseTimeValue(v, utility, value);
        series.AddTimeValue(value);
        anyValue = true;
    }
    // Values decide first: a series that has them is kept even if an exception was unusable.
    // Without values, any exceptions decide, so one bad exception rejects the series even if it
    // has an anchor. With neither, the anchor alone is enough.
    if (anyValue) return true;
    if (anyException) return allExceptions;
    return anchorElement != nullptr;
}

bool TimeSeriesTranslator::ParseTimeAnchor(DOMElement* element, DOMElemUtility* utility,
                                           TimeSeries::TS_TIMEANCHOR& anchor) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // The codes run in groups of four by unit, and within a group by starting year 0, 1960, 1970
    // and 1980: seconds since 1970 give 7, days since 1960 give 10. Years have a single entry, 17.
    // An unknown type leaves the default of the structure.
    Lookup(a.Text(XML_ATT_TYPE),
           {{XML_ATT_DATETIMEMILLISECDONDSSINCE0, 1}, {XML_ATT_DATETIMEMILLISECDONDSSINCE1960, 2},
            {XML_ATT_DATETIMEMILLISECDONDSSINCE1970, 3}, {XML_ATT_DATETIMEMILLISECDONDSSINCE1980, 4},
            {XML_ATT_DATETIMESECDONDSSINCE0, 5}, {XML_ATT_DATETIMESECDONDSSINCE1960, 6},
            {XML_ATT_DATETIMESECDONDSSINCE1970, 7}, {XML_ATT_DATETIMESECDONDSSINCE1980, 8},
            {XML_ATT_DATEDAYSSINCE0, 9}, {XML_ATT_DATEDAYSSINCE1960, 10}, {XML_ATT_DATEDAYSSINCE1970, 11},
            {XML_ATT_DATEDAYSSINCE1980, 12}, {XML_ATT_DATEMONTHSSINCE0, 13}, {XML_ATT_DATEMONTHSSINCE1960, 14},
            {XML_ATT_DATEMONTHSSINCE1970, 15}, {XML_ATT_DATEMONTHSSINCE1980, 16}, {XML_ATT_DATEYEARSSINCE0, 17}},
           anchor.type);
    a.KeepInt(XML_ATT_OFFSET, anchor.offset);
    a.KeepInt(XML_ATT_STEPSIZE, anchor.stepsize);
    a.KeepText(XML_ATT_DATAFIELD_DISPLAYNAME, anchor.displayName);
    for (DOMElement* c : Descendants(element, XML_ELE_TIMECYCLE)) {
        TimeSeries::TS_TIMECYCLE cycle;
        // An unusable cycle or exception is left out, and the anchor is still accepted.
        if (ParseTimeCycle(c, utility, cycle)) anchor.cycles.push_back(cycle);
    }
    for (DOMElement* e : Descendants(element, XML_ELE_TIMEEXCEPTION)) {
        TimeSeries::TS_TIMEEXCPTION exception;
        if (ParseTimeException(e, utility, exception)) anchor.exceptions.push_back(exception);
    }
    return true;
}

bool TimeSeriesTranslator::ParseTimeCycle(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMECYCLE& cycle) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    a.KeepInt(XML_VORN_TRANFUNC_LENGTH, cycle.length);
    // An unknown type is not refused; the cycle keeps the default of its structure.
    Lookup(a.Text(XML_ATT_TYPE),
           {{XML_ATT_INCLUDEALL, 1}, {XML_ATT_INCLUDEFROMTO, 2}, {XML_ATT_EXCLUDEFROMTO, 3}, {XML_ATT_INCLUDESET, 4},
            {XML_ATT_EXCLUDESET, 5}},
           cycle.type);
    a.KeepText(XML_ATT_DATAFIELD_DISPLAYNAME, cycle.displayName);
    DOMElement* array = GetChildByTag(element, XML_ELE_ARRAY);
    // A cycle is complete without an array, for example when its type includes everything. An
    // array that is present but unusable rejects the cycle.
    if (array == nullptr) return true;
    std::vector<int> values;
    if (!ParseIntArray(array, utility, values)) return false;
    cycle.values = values;
    return true;
}

bool TimeSeriesTranslator::ParseTimeException(DOMElement* element, DOMElemUtility* utility,
                                              TimeSeries::TS_TIMEEXCPTION& exception) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    Lookup(a.Text(XML_ATT_TYPE), {{XML_ATT_EXCLUDE, 1}, {XML_ATT_INCLUDE, 2}}, exception.type);
    a.KeepInt(XML_ATT_COUNT, exception.count);
    DOMElement* array = GetChildByTag(element, XML_ELE_ARRAY);
    // Here the array is required, unlike in a cycle: an exception that lists no values is
    // rejected.
    if (array == nullptr) return false;
    std::vector<int> values;
    if (!ParseIntArray(array, utility, values)) return false;
    exception.values = values;
    return true;
}

bool TimeSeriesTranslator::ParseTimeValue(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMEVALUE& value) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // The value is the one attribute a time value can't do without. It must read as a number, so
    // "abc" is refused with the same message as an absent attribute, and so is the too large
    // "1e999".
    if (!a.Has(XML_ATT_VALUE) || !ReadNumber(a.Text(XML_ATT_VALUE), value.value))
        RaiseMessage(kMissingAttributeOfIn, XML_ATT_VALUE, XML_ELE_TIMEVALUE, XML_ELE_EXPONENTIALSMOOTHING);
    // Index, time and standard error are optional and keep their defaults when absent.
    a.KeepInt(XML_ATT_INDEX, value.index);
    a.KeepNumber(XML_VAL_TIME, value.time);
    a.KeepNumber(XML_ATT_VAL_MINING_STANDARDERROR, value.standardError);
    return true;
}

namespace {

// The "n" of an array as the core's readers take it: 0 when absent or not an integer.
int ArrayCount(const DOMElemUtility* utility, BaseTranslator::DOMElement* element) {
    int n = 0;
    // The count starts at 0 and KeepInt writes only an integer, which yields the 0 for everything
    // else.
    Attributes{utility, element}.KeepInt(XML_ATT_ARRAY_N, n);
    return n;
}

} // namespace

bool TimeSeriesTranslator::ParseRealArray(DOMElement* element, DOMElemUtility* utility, std::vector<double>& values) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    // A missing or blank type raises a message, whereas a type other than real only returns false
    // and leaves the decision to the caller.
    if (!a.Given(XML_ATT_ARRAY_TYPE)) RaiseMessage(kMissingAttribute, XML_ATT_ARRAY_TYPE, XML_ELE_ARRAY);
    if (a.Text(XML_ATT_ARRAY_TYPE) != XML_VAL_ARRAY_TYPE_REAL) return false;
    const std::vector<double> read = VerifyDoubleArray(element, ArrayCount(utility, element));
    // Assigned once the reading has succeeded, so an exception on the way leaves the caller's
    // vector unchanged.
    values = read;
    // An array without elements counts as unusable, so a caller that gets true has at least one
    // value.
    return !values.empty();
}

bool TimeSeriesTranslator::ParseIntArray(DOMElement* element, DOMElemUtility* utility, std::vector<int>& values) {
    if (element == nullptr || utility == nullptr) return false;
    const Attributes a{utility, element};
    if (!a.Given(XML_ATT_ARRAY_TYPE)) RaiseMessage(kMissingAttribute, XML_ATT_ARRAY_TYPE, XML_ELE_ARRAY);
    // The integer counterpart of ParseRealArray is just as strict: an array declared as real is
    // rejected even if all its numbers are whole. Cycles and exceptions depend on this result to
    // decide whether they are kept.
    if (a.Text(XML_ATT_ARRAY_TYPE) != XML_VAL_ARRAY_TYPE_INT) return false;
    const std::vector<int> read = VerifyIntArray(element, ArrayCount(utility, element));
    values = read;
    return !values.empty();
}

} // namespace AkVelmoraScore_820

/*
 * Scores a Cox regression model at future times and writes one group of results for each time. The
 * constructor parses the settings, collects the target's true and false values and describes the
 * time and stratum fields; Scorable shapes the output that DoScore fills. For each group
 * AdjustScoreValue finds the time, SetWarningCodes checks it against the model's largest time,
 * ComputeScoreValue runs the model and ExportScoreValue writes the values. Without future time
 * mode, Scorable and Score pass to the base scorer. The current record and the allowed time are
 * member state, so one scorer handles one record at a time.
 */
#include "pmmlscorer/CoxScorer.h"

#include "pmmlscorer/ScoringValueRecord.h"

#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/vocab/AkScoreTags.h"

#include "genregeval/CoxRegModel.h"
#include "genregeval/CoxRegResult.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using namespace AkVelmoraScore_820;

namespace {

const char* const kTraceFile = "scoring.log";

// The scorer's own settings keys beside the score-output table.
const char* const kDataModelKey = "InputDataModelForCox";
const char* const kFutureIndexKey = "futuretimeIndex";
const char* const kPastIndexKey = "PastSurIndex";
const char* const kFutureStorageKey = "futuretimeStorage";
const char* const kPastStorageKey = "PastSurStorage";

const char* const kIntervals = "Intervals";
const char* const kFields = "Fields";

std::string TextSetting(const AkSettings& settings, const std::string& key) {
    std::string value;
    settings.GetSettingValByName<std::string>(key, value);
    return value;
}

// Tries the setting as a number first, then as text read by Str2Double. A setting that is absent
// or holds no number gives 0.
double RealSetting(const AkSettings& settings, const char* key) {
    double value = 0.0;
    if (settings.GetSettingValByName<double>(key, value)) return value;
    std::string text;
    if (settings.GetSettingValByName<std::string>(key, text) && CoxScorer::Str2Double(text, value)) return value;
    return 0.0;
}

const char* StorageText(IAkVariable::VariableStorage storage) {
    switch (storage) {
    case IAkVariable::StringStorage: return "string";
    case IAkVariable::IntegerStorage: return "integer";
    default: return "real";
    }
}

// Both ends are allowed: with a limit of 50 the times 0 and 50 pass, while 50.1 and -1 are
// outside.
bool Outside(double t, double allowed) { return t > allowed || t < 0.0; }

} // namespace

// Picks the target's two flag values out of the descriptor by their markers. A value with another
// marker is passed over, and of several values with the same marker the last one stays.
void CoxScoreSettings::SetTargetVar(const VORNPeerConstant::fieldinfo& descriptor) {
    targetDescriptor = descriptor;
    for (const VORNPeerConstant::cat_value& value : descriptor.values) {
        if (value.marker == "true") targetTrueValue = value.value;
        else if (value.marker == "false") targetFalseValue = value.value;
    }
}

void CoxScoreSettings::SetStratumVar(const VORNPeerConstant::fieldinfo& descriptor) {
    stratumDescriptor = descriptor;
    for (const VORNPeerConstant::cat_value& value : descriptor.values) stratumCategories.push_back(value.value);
}

// ParseSettings must come before the rest, because it creates fpCoxSettings and decides on future
// time mode. Without that mode the constructor stops there, and the steps for input names, target
// values and time fields are not needed.
CoxScorer::CoxScorer(AkSettings& settings, AkVarList& varList, ScoreModel* model)
    : ScoringVelmoraScorer(settings, varList, model) {
    InitWarnSpecifiedMap();
    ParseSettings(settings);
    if (!fFutureTimeMode) return;

    std::vector<std::string> targets;
    fVarList.GetVarNames(fvInputNames, targets);
    // Fallbacks for the input names: first the whole variable list, then the model's predictors.
    // PrepareScore looks for the stratum field among these names, so with an empty list it would
    // find no stratum to describe.
    if (fvInputNames.empty())
        for (int i = 0; i < fVarList.Size(); ++i) fvInputNames.push_back(fVarList.GetVarAt(i)->GetVariableName());
    if (fvInputNames.empty() && model != nullptr)
        if (const ScoreDictionary* predictors = PredictorDictionary()) {
            for (const ScoreDictVar* var : predictors->GetScoreDictVars()) fvInputNames.push_back(var->GetName());
        }

    // The model's flag values come first: the settings container answers the first value stored.
    if (model != nullptr) {
        if (const ScoreDictVar* target = model->GetTargetVar()) {
            const std::string trueValue = target->GetFalgTypeTrueValue();
            if (!trueValue.empty()) {
                settings.AddSetting(AkScoreTags::AkSCORE_COX_TRUEVALUR1, trueValue, false);
                // Labels equal to the true value are skipped and the others are offered as the
                // false value. As the first value stored counts, the first differing label wins
                // when the target has more than two.
                if (const ScoreValueLabelSet* labels = target->GetValueLabels())
                    for (const ScoreValueLabel* label : labels->GetAllValueLabels())
                        if (label != nullptr && label->GetValue() != nullptr && label->GetValue()->GetString() != trueValue)
                            settings.AddSetting(AkScoreTags::AkSCORE_COX_FALSEVALUE1, label->GetValue()->GetString(), false);
            }
        }
    }
    const std::vector<const IAkVariable*> responses = [this] {
        std::vector<const IAkVariable*> found;
        for (int index : fVarList.GetResponseVarIndices())
            if (const IAkVariable* var = fVarList.GetVarAt(index)) found.push_back(var);
        return found;
    }();
    // Only the first response variable is taken as the target. Its storage later decides whether
    // ExportScoreValue writes the prediction as text, integer or real.
    if (!responses.empty()) {
        const IAkVariable* target = responses.front();
        fpCoxSettings->SetTargetVar(target->GetVariableName(), target->GetVariableStorage());
        (void)ParseDataModel(TextSetting(settings, kDataModelKey), target->GetVariableName());
    }
    // Must follow ParseDataModel, which stores both keys from the variable list. ReadTime accepts
    // only "integer" and "real", so a storage left empty here means that the field is not read.
    fFutureTimeStorage = TextSetting(settings, kFutureStorageKey);
    fPastTimeStorage = TextSetting(settings, kPastStorageKey);
    const double futureIndex = RealSetting(settings, kFutureIndexKey);
    const double pastIndex = RealSetting(settings, kPastIndexKey);
    (void)PrepareScore(fFutureTimeStorage, fPastTimeStorage, static_cast<int>(pastIndex), static_cast<int>(futureIndex));
}

CoxScorer::~CoxScorer() = default;

void CoxScorer::InitWarnSpecifiedMap() {
    // One flag for each kind of warning. Raise sets it, so that a kind is reported once and not
    // again for each record and group.
    for (const char* key : {"Int", "IntGrp", "Fld", "FldGrp", "Pst", "MaxMin", "SumPst"}) fWarningIssued[key] = false;
}

namespace {

// Stream extraction of one number in the classic locale; text after it is ignored.
template <typename T>
bool ReadNumber(const std::string& text, T& out) {
    // The classic locale makes the decimal sign a point whatever the global locale is. The text
    // "12.5 days" gives 12.5 as a double and 12 as an int. An empty text, or a number too large
    // for the type, fails and leaves the caller's value unchanged.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    if (in.fail() || in.bad()) return false;
    out = value;
    return true;
}

} // namespace

bool CoxScorer::Str2Double(const std::string& text, double& out) { return ReadNumber(text, out); }

bool CoxScorer::Str2Int(const std::string& text, int& out) { return ReadNumber(text, out); }

void CoxScorer::ParseSettings(AkSettings& settings) {
    logTrace(kTraceFile, 2, "Enter:%s", "ParseSettings");
    fpCoxSettings = std::make_unique<CoxScoreSettings>();
    CoxScoreSettings& cox = *fpCoxSettings;
    cox.SetFutureTimeType(TextSetting(settings, AkScoreTags::AkSCORE_COX_FUTURE_TIME_AS));
    if (cox.futureTimeType == kIntervals) {
        const std::string interval = TextSetting(settings, AkScoreTags::AkSCORE_COX_TIME_INTERVAL);
        double length = 0.0;
        // An interval that is empty or not a number leaves the default length in place.
        if (!interval.empty() && Str2Double(interval, length)) cox.SetFutureTimeInterval(length);
        const std::string count = TextSetting(settings, AkScoreTags::AkSCORE_COX_NUM_FUTURE_TIMES);
        int n = 0;
        // Below 1, negative counts included, there is no future time.
        if (!count.empty() && Str2Int(count, n)) cox.SetFutureTimeNum(n > 0 ? static_cast<std::uint64_t>(n) : 0);
    } else if (cox.futureTimeType == kFields) {
        const std::string field = TextSetting(settings, AkScoreTags::AkSCORE_COX_TIME_FIELD);
        // The field is the only source of the future time in this mode, so its name is required.
        // The exception passes through the constructor, and no scorer comes into being.
        if (field.empty()) {
            logTrace(kTraceFile, 2, "Exit :%s.", "ParseSettings");
            throw std::invalid_argument("future times from a field need the field's name");
        }
        cox.SetFutureTimeFieldName(field);
    }
    cox.SetPastSurvivalTimeFldNam(TextSetting(settings, AkScoreTags::AkSCORE_COX_PAST_SURVIVAL_TIME));
    const std::string all = TextSetting(settings, AkScoreTags::AkSCORE_COX_ALL_PROBABILITIES);
    // An absent flag keeps its default, while a text other than "true" switches it off. The hazard
    // flag below follows the same rule.
    if (!all.empty()) cox.SetAllProbabilitiesFlag(all == "true");
    const std::string hazard = TextSetting(settings, AkScoreTags::AkSCORE_COX_CUMULATIVE_HAZARD);
    if (!hazard.empty()) cox.SetCumulativeHazardFlag(hazard == "true");
    // Comes last because the group size depends on the two flags and the number of groups on the
    // time type and count.
    ConfigureScoreGroupInfo();
    logTrace(kTraceFile, 2, "Exit :%s.", "ParseSettings");
}

// Works out the shape of the output. Prediction and probability make a group of 2; the cumulative
// hazard adds 1, and all probabilities add 2. Three intervals with both flags on give 3 groups of
// 5, hence 15 predictions. A time type other than the two known ones switches future time mode
// off.
void CoxScorer::ConfigureScoreGroupInfo() {
    CoxScoreSettings& cox = *fpCoxSettings;
    fFutureTimeMode = true;
    if (cox.futureTimeType == kIntervals) cox.SetScoreGroupNum(cox.futureTimeNum);
    else if (cox.futureTimeType == kFields) cox.SetScoreGroupNum(1);
    else fFutureTimeMode = false;
    std::uint64_t size = 2;
    if (cox.cumulativeHazard && cox.allProbabilities) size = 5;
    else if (cox.allProbabilities) size = 4;
    else if (cox.cumulativeHazard) size = 3;
    cox.SetScoreGroupSize(size);
    cox.SetPredictionNum(size * cox.scoreGroupNum);
}

// Adds the target's flag values from the XML data model and the storage of the time fields to the
// settings, then reads the target values back. The answer is true when at least one target value
// is known, whether it came from this XML or was stored before.
bool CoxScorer::ParseDataModel(const std::string& xml, const std::string& targetName) {
    logTrace(kTraceFile, 2, "Enter:%s", "ParseDataModel");
    AkSettings& settings = *fpSettings;
    if (!xml.empty()) {
        // Declared outside the try block so that it outlives the parser, which owns the document
        // and the nodes read below.
        const AkXML_820::AkXPlatformInit platform;
        try {
            AkXML_820::AkXSafeDOMParser parser;
            std::istringstream in(xml);
            AkXML_820::AkXInputSource source(in);
            parser.parse(source);
            const xercesc::DOMDocument* document = parser.getErrorCount() == 0 ? parser.getDocument() : nullptr;
            const xercesc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
            if (root != nullptr) {
                const std::vector<XMLCh> fieldsTag = AkXML_820::ToUTF16("Fields");
                // This finds Fields elements at any depth below the root, whereas the loop inside
                // looks for Field elements among the direct children only.
                xercesc::DOMNodeList* fieldsList = root->getElementsByTagName(fieldsTag.data());
                // A list's length is a walk of its subtree: each is read once, then in order.
                const XMLSize_t fieldsCount = fieldsList != nullptr ? fieldsList->getLength() : 0;
                for (XMLSize_t i = 0; i < fieldsCount; ++i) {
                    const auto* fields = dynamic_cast<const xercesc::DOMElement*>(fieldsList->item(i));
                    for (const xercesc::DOMNode* child = fields != nullptr ? fields->getFirstChild() : nullptr;
                         child != nullptr; child = child->getNextSibling()) {
                        const xercesc::DOMElement* field = AkXML_820::AsElement(child, "Field");
                        if (field == nullptr || AkXML_820::ToUTF8(AkXML_820::GetAttribute(field, "name")) != targetName)
                            continue;
                        const std::vector<XMLCh> valueTag = AkXML_820::ToUTF16("Value");
                        xercesc::DOMNodeList* values = field->getElementsByTagName(valueTag.data());
                        const XMLSize_t valueCount = values != nullptr ? values->getLength() : 0;
                        for (XMLSize_t v = 0; v < valueCount; ++v) {
                            const xercesc::DOMNode* value = values->item(v);
                            const std::string flag = AkXML_820::ToUTF8(AkXML_820::GetAttribute(value, "flagValue"));
                            const std::string text = AkXML_820::ToUTF8(AkXML_820::GetAttribute(value, "value"));
                            // The model's own flag values were stored earlier, so a value added
                            // here takes effect only where none was present.
                            if (flag == "true") settings.AddSetting(AkScoreTags::AkSCORE_COX_TRUEVALUR1, text, false);
                            else if (flag == "false") settings.AddSetting(AkScoreTags::AkSCORE_COX_FALSEVALUE1, text, false);
                        }
                    }
                }
            }
        } catch (...) {
            // A data model that does not parse gives no target values.
        }
    }
    const CoxScoreSettings& cox = *fpCoxSettings;
    // A field without a name, or one the variable list does not hold, stores nothing. Integer
    // storage is kept as such and every other storage is recorded as "real".
    auto storeStorage = [&](const std::string& field, const char* key) {
        const IAkVariable* var = field.empty() ? nullptr : fVarList.GetVariable(field);
        if (var == nullptr) return;
        settings.AddSetting(key, var->GetVariableStorage() == IAkVariable::IntegerStorage ? "integer" : "real", false);
    };
    storeStorage(cox.futureTimeFieldName, kFutureStorageKey);
    storeStorage(cox.pastSurvivalTimeFieldName, kPastStorageKey);
    // Read back from the settings and not taken from the XML directly, so that the value stored
    // first wins. This also runs when the XML is empty or does not parse.
    fTargetTrueValue = TextSetting(settings, AkScoreTags::AkSCORE_COX_TRUEVALUR1);
    fTargetFalseValue = TextSetting(settings, AkScoreTags::AkSCORE_COX_FALSEVALUE1);
    logTrace(kTraceFile, 2, "Exit :%s.", "ParseDataModel");
    return !fTargetTrueValue.empty() || !fTargetFalseValue.empty();
}

// Completes the settings with what only the model and the variable list can tell. The survival
// time name taken from the model is the variable that ComputeScoreValue overwrites with each time
// it scores.
AkStatus CoxScorer::PrepareScore(const std::string& futureStorage, const std::string& pastStorage, int pastIndex,
                                 int futureIndex) {
    logTrace(kTraceFile, 2, "Enter:%s", "PrepareScore");
    CoxScoreSettings& cox = *fpCoxSettings;
    const auto* coxModel = dynamic_cast<const CoxRegModel*>(GetModel());
    if (coxModel != nullptr) cox.SetSurvivalTimeVarName(coxModel->GetEndTimeVariableName());
    cox.futureTimeDescriptor.storage = futureStorage;
    cox.futureTimeDescriptor.index = static_cast<std::uint32_t>(futureIndex);
    cox.pastSurvivalTimeDescriptor.storage = pastStorage;
    cox.pastSurvivalTimeDescriptor.index = static_cast<std::uint32_t>(pastIndex);
    const std::string stratum = coxModel != nullptr ? coxModel->GetStratumVariableName() : std::string();
    // The index recorded is the stratum's position in fvInputNames. A stratum field that is not in
    // the variable list is described as "real", which in turn decides how StratumKey spells the
    // key.
    for (size_t i = 0; !stratum.empty() && i < fvInputNames.size(); ++i) {
        if (fvInputNames[i] != stratum) continue;
        VORNPeerConstant::fieldinfo descriptor;
        descriptor.name = stratum;
        descriptor.index = static_cast<std::uint32_t>(i);
        const IAkVariable* var = fVarList.GetVariable(stratum);
        descriptor.storage = var != nullptr ? StorageText(var->GetVariableStorage()) : "real";
        cox.SetStratumVar(descriptor);
        break;
    }
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "PrepareScore", 0L);
    return AkStatus();
}

bool CoxScorer::IsReady() {
    const bool ready = ScoringVelmoraScorer::IsReady();
    if (!fFutureTimeMode) return ready;
    if (ready) {
        ScoringValueRecord* record = OwnValueRecord();
        // The time fields may lie outside the model, so they get a place in the own record,
        // starting at 0. The IndexOf test keeps a repeated call from adding them twice, which
        // matters because FillScoreRecord calls this for each record it copies.
        for (const std::string* name : {&fpCoxSettings->pastSurvivalTimeFieldName, &fpCoxSettings->futureTimeFieldName})
            if (!name->empty() && record->IndexOf(*name) < 0) record->Add(*name, new NumericValue(0.0), nullptr);
    }
    return true;
}

AkStatus CoxScorer::Scorable(ValueRecord& output) {
    logTrace(kTraceFile, 2, "Enter:%s", "Scorable");
    if (!fFutureTimeMode) return ScoringVelmoraScorer::Scorable(output);
    // The base class shapes its outputs first and the groups are then added beside them; the
    // status returned is the base class's.
    const AkStatus status = ScoringVelmoraScorer::Scorable(output);
    const CoxScoreSettings& cox = *fpCoxSettings;
    Value& groups = output[AkScoreTags::AkSCORE_COX_CUMHAZARD];
    // Emptied before the resize, so that groups from an earlier call with another shape do not
    // remain.
    groups = Value();
    groups.Resize(static_cast<int>(cox.scoreGroupNum));
    const Value& predicted = cox.targetStorage == IAkVariable::StringStorage    ? Value::STRING_VALUE
                             : cox.targetStorage == IAkVariable::IntegerStorage ? Value::INTEGER_VALUE
                                                                                : Value::REAL_VALUE;
    for (std::uint64_t i = 0; i < cox.scoreGroupNum; ++i) {
        Value& group = groups[static_cast<int>(i)];
        group[AkScoreTags::AkSCORE_COX_PREDICTION] = predicted;
        group[AkScoreTags::AkSCORE_COX_PROBABILITY] = Value::REAL_VALUE;
        // The slots change their content with the size. AkSCORE_COX_PROBABILITY_0 is the hazard at
        // size 3 but the survival at 4 and 5, and at 5 the hazard moves to
        // AkSCORE_COX_PROBABILITY_2. ExportScoreValue relies on the same layout, so the two must
        // be changed together.
        if (cox.scoreGroupSize >= 3) group[AkScoreTags::AkSCORE_COX_PROBABILITY_0] = Value::REAL_VALUE;
        if (cox.scoreGroupSize >= 4) group[AkScoreTags::AkSCORE_COX_PROBABILITY_1] = Value::REAL_VALUE;
        if (cox.scoreGroupSize == 5) group[AkScoreTags::AkSCORE_COX_PROBABILITY_2] = Value::REAL_VALUE;
    }
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "Scorable", status.GetErrorCode());
    return status;
}

const ScoreCaseRecord* CoxScorer::FillScoreRecord(const ValueRecord& input) {
    // A null answer makes Score leave the output as it is.
    if (!fFutureTimeMode || !IsReady()) return nullptr;
    CopyInput(input);
    // The time fields need not be model fields: their numbers go in by name.
    ScoringValueRecord* record = OwnValueRecord();
    for (const std::string* name : {&fpCoxSettings->futureTimeFieldName, &fpCoxSettings->pastSurvivalTimeFieldName}) {
        if (name->empty() || FindVar(*name) != nullptr) continue;
        const int at = input.IndexOf(*name);
        if (at >= 0) record->SetValue(*name, input[at].GetReal());
    }
    return record->GetCaseRecord();
}

AkStatus CoxScorer::Score(const ValueRecord& input, ValueRecord& output) {
    if (!fFutureTimeMode) return ScoringVelmoraScorer::Score(input, output);
    const ScoreCaseRecord* record = nullptr;
    // A ScoringValueRecord already has a case record, which is scored directly without a copy. Any
    // other input is first copied into the scorer's own record.
    if (const auto* own = dynamic_cast<const ScoringValueRecord*>(&input)) record = own->GetCaseRecord();
    else record = FillScoreRecord(input);
    if (record != nullptr) (void)DoScore(record, output);
    return AkStatus();
}

AkStatus CoxScorer::DoScore(const ScoreCaseRecord* record, ValueRecord& output) {
    // ReadTime and StratumKey read from fpCurrent, so it has to be set before the first group is
    // scored.
    fpCurrent = record;
    const int at = output.IndexOf(AkScoreTags::AkSCORE_COX_CUMHAZARD);
    // Takes the results when the output has no place for groups, so that scoring and its warnings
    // still run.
    Value spare;
    for (std::uint64_t i = 0; i < fpCoxSettings->scoreGroupNum; ++i) {
        // Set anew for each group, so that the numbers of one time cannot leak into the next.
        double s = 0.0;
        double h = 0.0;
        bool ok = true;
        (void)AdjustScoreValue(record, i, s, h, ok);
        Value& element = at >= 0 ? output[at][static_cast<int>(i)] : spare;
        ExportScoreValue(i, s, h, ok, element, fTargetTrueValue, fTargetFalseValue);
    }
    return AkStatus();
}

// Reads a time field of the current record. The answer is false, with the caller's number
// unchanged, when the storage is not numeric, no record is set, or the value is absent or system
// missing.
bool CoxScorer::ReadTime(const std::string& name, const std::string& storage, double& out) const {
    if (storage != "integer" && storage != "real") return false;
    const ScoreValue* value = fpCurrent != nullptr ? fpCurrent->Get(name) : nullptr;
    if (value == nullptr || value->IsSystemMissingValue()) return false;
    out = storage == "integer" ? static_cast<double>(value->GetInt()) : value->GetDouble();
    return true;
}

// Finds the time of one group and scores it. The flag starts as false and only ComputeScoreValue
// can raise it, so each early return leads ExportScoreValue to write missing values for the group.
bool CoxScorer::AdjustScoreValue(const ScoreCaseRecord* record, std::uint64_t group, double& s, double& h, bool& ok) {
    ok = false;
    const CoxScoreSettings& cox = *fpCoxSettings;
    double t = 0.0;
    if (cox.futureTimeType == kIntervals) {
        // Groups count from 0 but the first time is one full interval: a length of 12 gives 12, 24
        // and 36 for groups 0, 1 and 2.
        t = static_cast<double>(group + 1) * cox.futureTimeInterval;
    } else if (cox.futureTimeType == kFields) {
        if (cox.futureTimeFieldName.empty()) return false;
        if (!ReadTime(cox.futureTimeFieldName, fFutureTimeStorage, t)) return false;
    } else {
        return false;
    }
    bool inRange = false;
    // Two answers come back. The return value is false when the model supplies no largest times at
    // all, while inRange tells whether this particular time may be scored.
    if (!SetWarningCodes(record, cox.futureTimeType, t, inRange)) return false;
    if (inRange) return ComputeScoreValue(record, t, s, h, ok);
    return false;
}

// Spells the record's stratum value as a key of fStratumMaxTimes. The lookup compares whole
// strings, so the spelling has to be the model's own: an integer 2 must become "2" and not "2.0".
// False means that the record has no usable stratum value.
bool CoxScorer::StratumKey(std::string& key) const {
    const auto* coxModel = dynamic_cast<const CoxRegModel*>(GetModel());
    if (coxModel == nullptr) return false;
    const ScoreValue* value = fpCurrent != nullptr ? fpCurrent->Get(coxModel->GetStratumVariableName()) : nullptr;
    if (value == nullptr || value->IsSystemMissingValue()) return false;
    const std::string& storage = fpCoxSettings->stratumDescriptor.storage;
    if (storage == "string") key = value->GetString();
    else if (storage == "integer") key = std::to_string(value->GetInt());
    // A real stratum value is keyed as the general regression model keys its strata.
    else key = NumericCategoryKey(value->GetDouble());
    return true;
}

// Adds a code unless its kind was reported before or the list already holds it. The flag is
// separate from the list, so a kind stays quiet after its first report even if the list has been
// emptied since.
void CoxScorer::Raise(const char* key, std::int32_t code) {
    bool& issued = fWarningIssued[key];
    if (issued || std::find(fvWarningCodes.begin(), fvWarningCodes.end(), code) != fvWarningCodes.end()) return;
    fvWarningCodes.push_back(code);
    issued = true;
}

// Checks one future time, and the past time if there is one, against the largest time of the model
// or of the record's stratum. A result of true with the flag down means that the check was made
// and the time must not be scored.
bool CoxScorer::SetWarningCodes(const ScoreCaseRecord*, const std::string& type, double time, bool& ok) {
    ok = true;
    const CoxScoreSettings& cox = *fpCoxSettings;
    const bool fields = type == kFields;
    bool hasPast = false;
    double past = 0.0;
    if (!cox.pastSurvivalTimeFieldName.empty()) {
        // A past time that cannot be read rules the group out without a warning code.
        if (!ReadTime(cox.pastSurvivalTimeFieldName, fPastTimeStorage, past)) {
            ok = false;
            return true;
        }
        hasPast = true;
    }
    // Fetched from the model on first use. A flag marks this, because an empty map is also a
    // possible result and must not cause a new fetch for each group.
    if (!fMapRead) {
        if (const auto* coxModel = dynamic_cast<const CoxRegModel*>(GetModel()))
            fStratumMaxTimes = coxModel->GetStratumCatValMaxMap();
        fMapRead = true;
    }
    if (fStratumMaxTimes.empty()) return false;
    // With a single entry the limit is looked up under the key for no stratum, and the record's
    // stratum value is not read. With several entries the stratum decides.
    if (fStratumMaxTimes.size() == 1) {
        const auto found = fStratumMaxTimes.find(CoxRegModel::kNoStratumKey);
        fAllowedTime = found != fStratumMaxTimes.end() ? found->second : 0.0;
        if (Outside(time, fAllowedTime)) {
            ok = false;
            if (fields) Raise("Fld", VORNPeerErrorCode::COX_FIELD_TIME_OUTOFRANGE_WARN);
            else Raise("Int", VORNPeerErrorCode::COX_INTERVALS_TIME_OUTOFRANGE_WARN);
            Raise("MaxMin", VORNPeerErrorCode::COX_MAXMIN_WARN);
        }
    } else {
        std::string key;
        if (!StratumKey(key)) {
            ok = false;
            return true;
        }
        const auto found = fStratumMaxTimes.find(key);
        // A stratum without an entry gets the limit 0, so each time above 0 counts as out of
        // range.
        fAllowedTime = found != fStratumMaxTimes.end() ? found->second : 0.0;
        if (Outside(time, fAllowedTime)) {
            ok = false;
            if (fields) Raise("FldGrp", VORNPeerErrorCode::COX_FIELD_TIME_OUTOFRANGE_WARN);
            else Raise("IntGrp", VORNPeerErrorCode::COX_INTERVALS_TIME_OUTOFRANGEGRP_WARN);
            Raise("MaxMin", VORNPeerErrorCode::COX_MAXMIN_WARN);
        }
    }
    // Runs even if the future time has already failed, so that one pass gathers the past-time
    // warnings as well. It needs fAllowedTime, which both branches above have set.
    if (hasPast) SetPastTimeWarnCode(past, past + time, ok);
    return true;
}

void CoxScorer::SetPastTimeWarnCode(double past, double total, bool& ok) {
    if (Outside(past, fAllowedTime)) {
        ok = false;
        Raise("Pst", VORNPeerErrorCode::COX_PASTSURTIME_OUTOFRANGE_WARN);
        Raise("MaxMin", VORNPeerErrorCode::COX_MAXMIN_WARN);
    }
    // The total needs its own test: with a limit of 50, a past time of 30 and a future time of 24
    // each pass alone, but their sum of 54 does not.
    if (Outside(total, fAllowedTime)) {
        ok = false;
        Raise("SumPst", VORNPeerErrorCode::COX_TOTAL_TIME_OUTOFRANGE);
        Raise("MaxMin", VORNPeerErrorCode::COX_MAXMIN_WARN);
    }
}

// Scores the model at the given time, or, with a past survival time, gives the outcome on
// condition of having survived so far: the survival at past plus future is divided by the survival
// at the past time, and the hazards are subtracted. With survivals of 0.6 and 0.8 the result is
// 0.75; with hazards of 0.51 and 0.22 it is 0.29.
bool CoxScorer::ComputeScoreValue(const ScoreCaseRecord* record, double time, double& s, double& h, bool& ok) {
    ok = true;
    const CoxScoreSettings& cox = *fpCoxSettings;
    // The end time is an input of the model, so each time to be scored is written into the record
    // itself, even into a caller's. It is not put back: afterwards the record holds the last time
    // scored.
    auto* target = const_cast<ScoreCaseRecord*>(record);
    // The end-time slot of the own record is looked up once; a caller's record goes by name.
    const bool own = record == OwnValueRecord()->GetCaseRecord();
    // The value -2 marks a slot not yet looked up. A negative answer from GetIndex sends the
    // writes by name instead.
    if (own && fEndTimeSlot == -2) fEndTimeSlot = target->GetIndex(cox.survivalTimeVarName);
    const int slot = own ? fEndTimeSlot : -1;
    // A reference to the slot, so that GetScore can fill it and the next call finds the same
    // result. The numbers must be copied out before the second end time is scored.
    ScoreResult*& result = ResultSlot();
    // Scores at one end time; false on an error status, values left alone without a result.
    auto at = [&](double t, double& survival, double& hazard) {
        if (slot >= 0) target->SetValue(slot, t);
        else target->SetValue(cox.survivalTimeVarName, t);
        if (!GetModel()->GetScore(record, result, false).IsOK()) return false;
        if (result == nullptr) return true;
        const ScoreValue* prediction = result->GetPrediction();
        survival = prediction != nullptr ? prediction->GetDouble() : Value::SYSMISVALUE;
        if (const auto* cox = dynamic_cast<const CoxRegResult*>(result)) hazard = cox->GetCumHazardValue();
        return true;
    };
    // Without a past time the model's survival and hazard are the answer as they stand.
    if (cox.pastSurvivalTimeFieldName.empty()) {
        if (!at(time, s, h)) ok = false;
        return ok;
    }
    double past = 0.0;
    if (!ReadTime(cox.pastSurvivalTimeFieldName, fPastTimeStorage, past)) {
        ok = false;
        return false;
    }
    // The total time comes first and starts from the caller's values, which remain if the model
    // gives no result.
    double s1 = s, h1 = h;
    if (!at(time + past, s1, h1)) {
        ok = false;
        s1 = 0.0;
        h1 = 0.0;
    }
    // Survival 1 and hazard 0 are neutral here: dividing by the one and subtracting the other
    // leaves the values at the total time unchanged when the past time gives no result.
    double s0 = 1.0, h0 = 0.0;
    if (!at(past, s0, h0)) {
        ok = false;
        s0 = 1.0;
        h0 = 0.0;
    }
    // A survival of 0 at the past time leaves no quotient to form, so the survival becomes missing
    // and the group invalid.
    if (s0 == 0.0) {
        s = Value::SYSMISVALUE;
        ok = false;
    } else {
        s = s1 / s0;
    }
    h = h1 - h0;
    return ok;
}

// Writes one group in the layout that Scorable prepared. When the flag is down, the probabilities
// and the hazard become system missing and no target value is chosen.
void CoxScorer::ExportScoreValue(std::uint64_t, double s, double h, bool ok, Value& element, const std::string& trueValue,
                                 const std::string& falseValue) {
    const CoxScoreSettings& cox = *fpCoxSettings;
    Value& predicted = element[AkScoreTags::AkSCORE_COX_PREDICTION];
    predicted = Value::REAL_VALUE;
    if (ok) {
        // The survival decides between the two target values: 0.3 gives the true value and 0.8 the
        // false one. A tie at 0.5 goes to the true value.
        const std::string& chosen = s <= 0.5 ? trueValue : falseValue;
        if (cox.targetStorage == IAkVariable::StringStorage) {
            predicted = chosen;
        } else if (cox.targetStorage == IAkVariable::IntegerStorage) {
            int n = 0;
            // If the chosen text does not start with a number, the prediction stays at the
            // REAL_VALUE set above. The real branch below behaves alike.
            if (Str2Int(chosen, n)) predicted = n;
        } else {
            double x = 0.0;
            if (Str2Double(chosen, x)) predicted = x;
        }
        // A single valid group is enough to clear this for the whole scorer.
        fAllCasesInvalid = false;
    }
    const double missing = Value::SYSMISVALUE;
    // The probability belongs to the value predicted, so it is never below 0.5 for a survival
    // between 0 and 1: a survival of 0.3 is reported as 0.7.
    element[AkScoreTags::AkSCORE_COX_PROBABILITY] = ok ? (s >= 0.5 ? s : 1.0 - s) : missing;
    if (cox.scoreGroupSize == 3) {
        element[AkScoreTags::AkSCORE_COX_PROBABILITY_0] = ok ? h : missing;
    } else if (cox.scoreGroupSize >= 4) {
        element[AkScoreTags::AkSCORE_COX_PROBABILITY_0] = ok ? s : missing;
        element[AkScoreTags::AkSCORE_COX_PROBABILITY_1] = ok ? 1.0 - s : missing;
        if (cox.scoreGroupSize == 5) element[AkScoreTags::AkSCORE_COX_PROBABILITY_2] = ok ? h : missing;
    }
}

// Tells whether the input fields cover the dictionary with fitting types. Inputs that the
// dictionary does not know are ignored, so five fields can match a dictionary of three.
bool CoxScorer::IsDataMatchPMML(const ScoreDictionary* dictionary) const {
    if (dictionary == nullptr) return false;
    int count = 0;
    for (const std::string& name : fvInputNames) {
        const ScoreDictVar* var = dictionary->GetVar(name);
        if (var == nullptr) continue;
        ++count;
        const IAkVariable* field = fVarList.GetVariable(name);
        // A name missing from the variable list counts as not a string, so it fits a numeric
        // variable but fails a string one.
        const bool stringField = field != nullptr && field->GetVariableStorage() == IAkVariable::StringStorage;
        if (var->GetVarType() == ScoreDictVar::kNUMERIC_VAR && stringField) return false;
        if (var->GetVarType() == ScoreDictVar::STRING_VAR && !stringField) return false;
    }
    // Each match was counted once for its input name, so equality with the dictionary's size means
    // complete cover only while fvInputNames holds no name twice.
    return count == static_cast<int>(dictionary->GetScoreDictVars().size());
}

} // namespace AkScoring_820

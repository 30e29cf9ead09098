#include "scorehub/model/ScoringModel.h"

#include "fieldxform/AkTransformation.h"
#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringAdjustedPropensity.h"
#include "scorehub/scorer/ScoringOutputField.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "statbase/variables/IAkEncoder.h"

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkTransformNS_8_0_0::AkTransformation;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

namespace {
const std::string kUnknown = "UNKNOWN";
AkStatus NoModel() { return ScoringStatus::Error(ScoringStatus::kNoModel); }
} // namespace

// ---- ScoringAbsModel ----

ScoringAbsModel::ScoringAbsModel() = default;

ScoringAbsModel::ScoringAbsModel(const AkSettings& settings, const AkVarList& variables)
    : fSettings(settings), fVarList(variables) {}

ScoringAbsModel::~ScoringAbsModel() {
    delete fpTransformation;
    delete fpPropensity;
    delete fpRecord;
}

std::string ScoringAbsModel::GetModelType() const { return kUnknown; }

int ScoringAbsModel::GetType() const { return fpRecord != nullptr ? fpRecord->GetModelType() : 0; }

void ScoringAbsModel::SetType(int type) {
    if (fpRecord != nullptr) fpRecord->SetModelType(static_cast<AkScoringConst::ModelType>(type));
}

std::string ScoringAbsModel::GetAlgName() const { return fpRecord != nullptr ? fpRecord->GetAlgorithmName() : ""; }
void ScoringAbsModel::SetAlgName(const std::string& name) {
    if (fpRecord != nullptr && !name.empty()) fpRecord->SetAlgorithmName(name);
}
std::string ScoringAbsModel::GetModelName() const { return fpRecord != nullptr ? fpRecord->GetModelName() : ""; }
void ScoringAbsModel::SetModelName(const std::string& name) {
    if (fpRecord != nullptr && !name.empty()) fpRecord->SetModelName(name);
}
std::string ScoringAbsModel::GetVersion() const { return fpRecord != nullptr ? fpRecord->GetVersion() : ""; }
void ScoringAbsModel::SetVersion(const std::string& version) {
    if (fpRecord != nullptr && !version.empty()) fpRecord->SetVersion(version);
}
std::string ScoringAbsModel::GetModelID() const { return fpRecord != nullptr ? fpRecord->GetModelID() : ""; }
void ScoringAbsModel::SetModelID(const std::string& id) {
    if (fpRecord != nullptr && !id.empty()) fpRecord->SetModelID(id);
}
std::string ScoringAbsModel::GetAppName() const { return fpRecord != nullptr ? fpRecord->GetAppName() : ""; }
void ScoringAbsModel::SetAppName(const std::string& name) {
    if (fpRecord != nullptr && !name.empty()) fpRecord->SetAppName(name);
}
std::string ScoringAbsModel::GetAppVersion() const { return fpRecord != nullptr ? fpRecord->GetAppVersion() : ""; }
void ScoringAbsModel::SetAppVersion(const std::string& version) {
    if (fpRecord != nullptr && !version.empty()) fpRecord->SetAppVersion(version);
}

void ScoringAbsModel::SetTransformation(AkTransformation* transformation) {
    if (transformation == fpTransformation) return;
    delete fpTransformation;
    fpTransformation = transformation;
}

void ScoringAbsModel::SetDerivedFields(const std::vector<std::string>& names) {
    if (!names.empty()) fvDerivedFields = names;
}

void ScoringAbsModel::SetAdjustedPropensity(ScoringAdjustedPropensity* propensity) {
    if (propensity == fpPropensity) return;
    delete fpPropensity;
    fpPropensity = propensity;
}

void ScoringAbsModel::SetScoreModelAtts(ScoringModelAttr* record) {
    if (record == nullptr || record == fpRecord) return;
    delete fpRecord;
    fpRecord = record;
}

const std::vector<ScoringOutputField*>& ScoringAbsModel::GetOutputFields() const {
    return fpRecord != nullptr ? fpRecord->GetOutputFields() : fvEmptyOutputFields;
}

ScoringOutputField* ScoringAbsModel::GetOutputField(const std::string& feature, const std::string& value) const {
    if (fpRecord == nullptr || feature.empty()) return nullptr;
    for (ScoringOutputField* field : fpRecord->GetOutputFields())
        if (field->GetFeature() == feature && (value.empty() || field->GetValue() == value)) return field;
    return nullptr;
}

void ScoringAbsModel::Display(std::ostream&) const {}

ValueRecord* ScoringAbsModel::GetValueRecord(int size) { return new ValueRecord(size); }

// ---- ScoringSoloModel ----

ScoringSoloModel::ScoringSoloModel(const AkSettings& settings, const AkVarList& variables)
    : ScoringAbsModel(settings, variables) {}

ScoringSoloModel::ScoringSoloModel(const AkSettings& settings, const AkVarList& variables, IAkScore* scorer)
    : ScoringAbsModel(settings, variables), fpScorer(scorer) {}

ScoringSoloModel::~ScoringSoloModel() { delete fpScorer; }

void ScoringSoloModel::SetScorer(IAkScore* scorer) {
    if (fpScorer == nullptr) fpScorer = scorer;
}

std::string ScoringSoloModel::GetModelType() const { return fpScorer != nullptr ? fpScorer->GetType() : kUnknown; }

ValueRecord* ScoringSoloModel::GetValueRecord(int size) {
    if (fpScorer != nullptr && (fpTransformation == nullptr || (!fNeedDerivedPredictor && fvDerivedFields.empty())))
        return fpScorer->GetValueRecord(size);
    return new ValueRecord(size);
}

void ScoringSoloModel::SetUpDerivedNames() {
    fDerivedSetUp = true;
    if (fNeedDerivedPredictor) {
        // The names the transformation adds, learnt once from an empty record.
        ValueRecord names;
        (void)fpTransformation->GetDerivedVariableInfo(names, false);
        fvSetUpNames = names.Names(true);
    } else {
        fvSetUpNames = fvDerivedFields;
    }
}

AkStatus ScoringSoloModel::Score(ValueRecord& input, ValueRecord& output) {
    if (fpScorer == nullptr) return NoModel();
    AkStatus status;
    if (fpTransformation != nullptr && (fNeedDerivedPredictor || !fvDerivedFields.empty())) {
        if (!fDerivedSetUp) SetUpDerivedNames();
        // Every input gets the derived names it lacks: hosts may pass a new record per row.
        for (const std::string& name : fvSetUpNames)
            if (input.IndexOf(name) < 0) input.Add(name, Value());
        status = fpTransformation->Transform(input);
    }
    if (status.IsOK()) status = fpScorer->Score(input, output);
    if (status.IsOK() && fpPropensity != nullptr) {
        if (output.IndexOf(AkScoreTags::AkSCORE_ADJUSTEDPROPENSITY) >= 0)
            (void)fpPropensity->ComputeAdjustedPropensity(output);
        else if (output.IndexOf(AkScoreTags::AkSCORE_RAWPROPENSITY) >= 0)
            (void)fpPropensity->ComputeRawPropensity(output);
    }
    // A host that writes every record with its status must not find the record before's
    // values beside a failure: the scorers leave the output as it was when they refuse.
    if (status.IsError()) output.ClearValues();
    return status;
}

AkStatus ScoringSoloModel::Scorable(ValueRecord& output) {
    if (fpScorer == nullptr) return NoModel();
    const AkStatus status = fpScorer->Scorable(output);
    if (status.IsOK() && fpPropensity != nullptr && output.IndexOf(AkScoreTags::AkSCORE_PREDICTION) >= 0 &&
        output.IndexOf(AkScoreTags::AkSCORE_PROBABILITY) >= 0) {
        output.Add(AkScoreTags::AkSCORE_RAWPROPENSITY, Value());
        if (fpPropensity->IsAdjustedPropensity()) output.Add(AkScoreTags::AkSCORE_ADJUSTEDPROPENSITY, Value());
    }
    return status;
}

// ---- ScoringCompositeModel ----

const AkSettings& ScoringCompositeModel::GetSettings() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? fSettings : first->GetSettings();
}
AkSettings& ScoringCompositeModel::GetSettings() {
    ScoringModel* first = FirstPart();
    return first == nullptr ? fSettings : first->GetSettings();
}
int ScoringCompositeModel::GetType() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? ScoringAbsModel::GetType() : first->GetType();
}
std::string ScoringCompositeModel::GetModelType() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? ScoringAbsModel::GetModelType() : first->GetModelType();
}
std::string ScoringCompositeModel::GetSubType() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? ScoringAbsModel::GetSubType() : first->GetSubType();
}

// ---- ScoringMultiModel ----

ScoringMultiModel::~ScoringMultiModel() {
    for (ScoringModel* model : fvModels) delete model;
}

void ScoringMultiModel::AddModel(const std::string& id, ScoringModel* model) {
    fvIds.push_back(id);
    fvModels.push_back(model);
}

void ScoringMultiModel::SetModels(const std::vector<ScoringModel*>& models) {
    if (fvModels.empty()) fvModels = models;
}

const AkVarList& ScoringMultiModel::GetVarList() const {
    return fvModels.empty() ? fVarList : static_cast<const ScoringModel*>(fvModels.front())->GetVarList();
}
AkVarList& ScoringMultiModel::GetVarList() { return fvModels.empty() ? fVarList : fvModels.front()->GetVarList(); }

AkStatus ScoringMultiModel::Score(ValueRecord& input, ValueRecord& output) {
    if (fvModels.empty()) return NoModel();
    const std::vector<std::string> names = output.Names(true);
    AkStatus first;
    bool anyFailed = false;
    bool anyScored = false;
    for (std::size_t i = 0; i < fvModels.size(); ++i) {
        ValueRecord part(2);
        for (const std::string& name : names) part.Add(name, Value());
        const AkStatus status = fvModels[i]->Score(input, part);
        const std::string& partId = i < fvIds.size() ? fvIds[i] : std::string();
        if (!status.IsOK()) {
            if (!anyFailed) first = status;
            anyFailed = true;
            // The part's members hold no value for this record, not the record before's.
            for (const std::string& name : names)
                if (output[name].Contains(partId)) output[name][partId].ClearValue();
            continue;
        }
        anyScored = true;
        for (int j = 0; j < part.Size(); ++j) output[part.GetName(j)][partId] = part[j];
    }
    // Answering OK when every part failed would hide the failure from the caller.
    return anyScored ? AkStatus() : first;
}

AkStatus ScoringMultiModel::Scorable(ValueRecord& output) {
    if (fvModels.empty()) return NoModel();
    for (std::size_t i = 0; i < fvModels.size(); ++i) {
        ValueRecord part(2);
        (void)fvModels[i]->Scorable(part);
        const std::string& id = i < fvIds.size() ? fvIds[i] : std::string();
        for (int j = 0; j < part.Size(); ++j) output[part.GetName(j)][id] = part[j];
    }
    return AkStatus();
}

// ---- ScoringSplitModel ----

bool ScoringSplitKeyLess::operator()(const std::vector<Value>& a, const std::vector<Value>& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] < b[i]) return true;
        if (b[i] < a[i]) return false;
    }
    return a.size() < b.size();
}

ScoringSplitModel::~ScoringSplitModel() {
    for (auto& entry : fModels) delete entry.second;
}

bool ScoringSplitModel::AddModel(const Key& splitValues, ScoringModel* model) {
    for (const Value& v : splitValues)
        if (v.IsMissing()) return false;
    if (fModels.find(splitValues) != fModels.end()) return false;
    fModels.emplace(splitValues, model);
    return true;
}

void ScoringSplitModel::SetModel(const ModelMap& models) {
    if (fModels.empty()) fModels = models;
}

std::string ScoringSplitModel::GetAppName() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? ScoringAbsModel::GetAppName() : first->GetAppName();
}
std::string ScoringSplitModel::GetAppVersion() const {
    const ScoringModel* first = FirstPart();
    return first == nullptr ? ScoringAbsModel::GetAppVersion() : first->GetAppVersion();
}

std::vector<std::string> ScoringSplitModel::GetDerivedFields() const {
    if (fvDerivedFields.empty() && !fModels.empty() && !fMerged) {
        fMerged = true;
        for (const auto& entry : fModels)
            for (const std::string& name : entry.second->GetDerivedFields()) fvMergedDerived.push_back(name);
    }
    return fvDerivedFields.empty() ? fvMergedDerived : fvDerivedFields;
}

AkStatus ScoringSplitModel::Scorable(ValueRecord& output) {
    AkStatus status = NoModel();
    for (auto& entry : fModels) status = entry.second->Scorable(output);
    fSingleTarget.clear();
    fTargetNames.clear();
    for (const auto& entry : fModels) {
        const AkVarList& list = static_cast<const ScoringModel*>(entry.second)->GetVarList();
        const std::vector<int> targets = list.GetResponseVarIndices();
        fSingleTarget[entry.second] = targets.size() < 2;
        if (targets.size() >= 2)
            fAnyMultiTarget = true;
        else if (!targets.empty() && list.GetVarAt(targets.front()) != nullptr)
            fTargetNames[entry.second] = list.GetVarAt(targets.front())->GetVariableName();
    }
    return status;
}

AkStatus ScoringSplitModel::Score(ValueRecord& input, ValueRecord& output) {
    output.ClearValues();
    if (fModels.empty()) return NoModel();
    if (fvSplitPositions.size() != fvSplitFields.size() || fvSplitFields.empty()) {
        fvSplitPositions.clear();
        for (const std::string& field : fvSplitFields) {
            const int position = input.IndexOf(field);
            if (position < 0) {
                fvSplitPositions.clear();
                return ScoringStatus::Error(ScoringStatus::kInputMissing);
            }
            fvSplitPositions.push_back(position);
        }
        fKey.resize(fvSplitPositions.size());
    }
    for (std::size_t i = 0; i < fvSplitPositions.size(); ++i) {
        const int position = fvSplitPositions[i];
        if (position >= input.Size()) return ScoringStatus::Error(ScoringStatus::kInputMissing);
        const Value& v = input[position];
        // A missing value has no place in the keys' ordering: no model is stored under it.
        if (v.IsMissing()) return NoModel();
        fKey[i] = v;
    }
    const auto found = fModels.find(fKey);
    if (found == fModels.end()) return NoModel();
    ScoringModel* model = found->second;
    const AkStatus status = model->Score(input, output);
    if (fAnyMultiTarget) {
        const auto single = fSingleTarget.find(model);
        const auto name = fTargetNames.find(model);
        if (single != fSingleTarget.end() && single->second && name != fTargetNames.end()) {
            for (int j = 0; j < output.Size(); ++j) {
                Value wrapped;
                wrapped[name->second] = output[j];
                output[j] = std::move(wrapped);
            }
        }
    }
    return status;
}

const AkVarList& ScoringSplitModel::GetVarList() const {
    MergeVarList();
    return fVarList;
}

AkVarList& ScoringSplitModel::GetVarList() {
    MergeVarList();
    return fVarList;
}

void ScoringSplitModel::MergeVarList() const {
    if (fVarList.Size() > 0 || fModels.empty()) return;
    // The merged list is a cache of the parts' lists, built on first use.
    AkVarList& merged = const_cast<AkVarList&>(fVarList);
    auto it = fModels.begin();
    merged = static_cast<const ScoringModel*>(it->second)->GetVarList();
    for (++it; it != fModels.end(); ++it) {
        const AkVarList& other = static_cast<const ScoringModel*>(it->second)->GetVarList();
        for (int i = 0; i < other.Size(); ++i) {
            const IAkVariable* var = other.GetVarAt(i);
            if (var == nullptr) continue;
            const std::string name = var->GetVariableName();
            const int level = var->GetMeasureLevel();
            IAkVariable* target = merged.GetVariable(name);
            if (target != nullptr) {
                const int targetLevel = target->GetMeasureLevel();
                AkXML_820::IAkEncoder* to = target->GetEncoder();
                const AkXML_820::IAkEncoder* from = var->GetEncoder();
                if ((targetLevel == IAkVariable::NumericCategoricalLevel ||
                     targetLevel == IAkVariable::StringCategoricalLevel) &&
                    to != nullptr && from != nullptr) {
                    const int n = from->GetNumberOfCategories();
                    for (int c = 0; c < n; ++c) {
                        if (targetLevel == IAkVariable::StringCategoricalLevel)
                            (void)to->Encode(from->Decode(c));
                        else
                            (void)to->Encode(from->DecodeNum(c));
                    }
                    target->UpdateNumberOfCategories();
                }
                if (var->GetVariableRole() == IAkVariable::InputRole)
                    merged.SetVariableRole(merged.FindVariable(name), IAkVariable::InputRole);
            } else if (level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel) {
                merged.AddCatVar(name, var->GetVariableLabel(), var->GetNumberOfCategories(),
                                 static_cast<IAkVariable::MeasureLevel>(level), var->GetVariableRole());
            } else if (level == IAkVariable::ContinuousLevel) {
                merged.AddContVar(name, var->GetVariableLabel(), var->GetVariableRole());
            }
        }
    }
}

} // namespace AkScoring_820

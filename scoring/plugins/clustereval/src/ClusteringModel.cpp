/*
 * Holds the setup of a clustering model and the helpers that look up fields, normalise numbers,
 * read case values and fill output fields. Setters for field names, normalisation, encodings,
 * target names and weights advance the setup revision, so that anything prepared from the older
 * data can be told to be stale. Reading by slot needs SetRecordIndexes first, because it stores
 * the slots in the dictionary variables that RecordValue consults. SetOutputFields likewise has to
 * precede FillOutputFields, which points into the id and display lists it builds.
 */
#include "clustereval/ClusteringModel.h"

#include "pmmlcore/ScoreResult.h"

#include "clustereval/VlmClusterVarList.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <algorithm>
#include <string>

namespace AkVelmoraScore_820 {

// Only two policies are kept: any policy other than kMVPolicyMissing is stored as
// kMVPolicyEncodingReplaces.
void ClusteringModel::SetMissingValuePolicy(MVPolicy policy) {
    BaseModel::SetMissingValuePolicy(policy == kMVPolicyMissing ? kMVPolicyMissing : kMVPolicyEncodingReplaces);
}

// Returns a new dictionary of cloned variables, which the caller must delete. The result is null,
// not an empty dictionary, when no variable has the role or there is no data dictionary.
ScoreDictionary* ClusteringModel::GetVarsOfRole(VarRole role) const {
    const ScoreDictionary* data = GetDictionary();
    if (data == nullptr) return nullptr;
    auto* chosen = new BaseDictionary();
    for (const ScoreDictVar* var : data->GetScoreDictVars()) {
        if (var == nullptr || GetVarRole(var) != role) continue;
        chosen->AddVar(var->GetName(), var->Clone());
    }
    if (chosen->Size() == 0) {
        delete chosen;
        return nullptr;
    }
    return chosen;
}

void ClusteringModel::SetFieldNames(const std::vector<std::string>& names) {
    fvFieldNames = names;
    AdvanceSetupRevision();
}

// The four lists run parallel, with one entry per continuous field. They are replaced together and
// the revision advances after the last one, since a plan in CentreCaseEncoder keeps pointers to
// their entries.
void ClusteringModel::SetNormInfo(const std::vector<std::vector<double>>& slopes,
                                  const std::vector<std::vector<double>>& intercepts,
                                  const std::vector<std::vector<double>>& breakPoints,
                                  const OutlierMethods& outlierMethods) {
    fvNormSlopes = slopes;
    fvNormIntercepts = intercepts;
    fvNormBreakPoints = breakPoints;
    fvNormOutlierMethods = outlierMethods;
    AdvanceSetupRevision();
}

void ClusteringModel::SetEncodingMap(const EncodingMap& encodingMap) {
    fEncodingMap = encodingMap;
    AdvanceSetupRevision();
}

void ClusteringModel::SetStringVarCategories(const StringCategories& stringCategories) {
    fStringCategories = stringCategories;
    AdvanceSetupRevision();
}

void ClusteringModel::AddPredictor(ScoreDictVar* var) { fvPredictors.push_back(var); }

void ClusteringModel::SetTargetVar(const ScoreDictVar* var) {
    fpTargetVar = var;
    fvTargetCategoryNames.clear();
    const ScoreValueLabelSet* labels = var != nullptr ? var->GetValueLabels() : nullptr;
    if (labels != nullptr) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            // A null label still adds an empty name, so the names keep the same positions as the
            // labels.
            fvTargetCategoryNames.push_back(label != nullptr ? label->GetLabel() : std::string());
        }
    }
    TakeTargetCategoryNames();
}

void ClusteringModel::SetPredictedClusterIds(const std::vector<std::string>& ids) {
    fvTargetCategoryNames = ids;
    TakeTargetCategoryNames();
}

// Called after each replacement of the names. A tie keeps the earlier name: "low", "high", "wide"
// gives "high". An empty list leaves the longest name empty.
void ClusteringModel::TakeTargetCategoryNames() {
    fLongestTargetCategoryName.clear();
    for (const std::string& name : fvTargetCategoryNames) {
        if (name.size() > fLongestTargetCategoryName.size()) fLongestTargetCategoryName = name;
    }
    AdvanceSetupRevision();
}

void ClusteringModel::SetMissingValueWeights(const std::vector<double>& weights) {
    fvMissingValueWeights = weights;
    AdvanceSetupRevision();
}

const ScoreDictVar* ClusteringModel::FindFieldVar(const std::string& name) const {
    const ScoreDictionary* data = GetDictionary();
    const ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
    if (var == nullptr && GetTransformationDictionary() != nullptr) var = GetTransformationDictionary()->GetVar(name);
    return var;
}

// Searches like FindFieldVar, but raises an error for an unknown name. fromDerived is only ever
// set to true, so the caller must initialise it to false.
ScoreDictVar* ClusteringModel::ResolveFieldVar(const std::string& name, bool& fromDerived) const {
    ScoreDictionary* data = GetDictionary();
    ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
    if (var == nullptr && GetTransformationDictionary() != nullptr) {
        var = GetTransformationDictionary()->GetVar(name);
        if (var != nullptr) fromDerived = true;
    }
    if (var == nullptr) {
        RaiseMessage(VlmMessageId::kMissingVariableInEither, name, PMMLModelTags::XML_ELE_DATADICTIONARY,
                     PMMLModelTags::XML_ELE_TRANSFORMATION);
    }
    return var;
}

// A continuous variable without statistics is entered with mean 0 and variance 1, so it still gets
// its place in the list. The deviation is squared because the list takes a variance.
void ClusteringModel::AddClusterVar(const ScoreDictVar& var, VlmClusterVarList& list) {
    if (var.GetMLevel() != ScoreDictVar::CONTINUOUS) {
        list.AddCatVar(var.GetNumberOfCats(), var.GetMLevel());
        return;
    }
    const ScoreVarStats* stats = var.GetVarStats();
    const double sd = stats != nullptr ? stats->GetStddev() : 1.0;
    list.AddContVar(stats != nullptr ? stats->GetMean() : 0.0, sd * sd);
}

void ClusteringModel::CheckClusterVectorLength(size_t length, size_t expected) {
    if (length != expected) {
        RaiseMessage(VlmMessageId::kArraySizeNotCategoryCount, std::to_string(length), PMMLModelTags::XML_ELE_CLUSTER,
                     std::to_string(expected));
    }
}

// Returns x unchanged when field j has no slopes or intercepts. With points 0, 10, 20, slopes
// 0.08, 0.02 and intercepts 0, 0.6, an x of 15 lies in segment 1 and gives 0.9. An inner point
// belongs to the segment that starts there, so 10 uses segment 1, whereas
// CentreCaseEncoder::Segment would use segment 0.
double ClusteringModel::NormaliseBySegment(size_t j, double x) const {
    if (fvNormSlopes.empty() || fvNormIntercepts.empty() || j >= fvNormSlopes.size() || j >= fvNormIntercepts.size()) {
        return x;
    }
    const std::vector<double>& a = fvNormSlopes[j];
    const std::vector<double>& b = fvNormIntercepts[j];
    const size_t segments = std::min(a.size(), b.size());
    if (a.empty() || segments == 0) return x;
    if (a.size() == 1) return x * a[0] + b[0];
    static const std::vector<double> kNoPoints;
    const std::vector<double>& t = j < fvNormBreakPoints.size() ? fvNormBreakPoints[j] : kNoPoints;
    const long n = static_cast<long>(t.size());
    long k = n - 2;
    if (n >= 1 && x <= t[0]) {
        k = 0;
    } else if (n >= 1 && x >= t[static_cast<size_t>(n - 1)]) {
        k = n - 2;
    } else {
        for (long s = 0; s + 1 < n; ++s) {
            if (t[static_cast<size_t>(s)] <= x && x < t[static_cast<size_t>(s + 1)]) {
                k = s;
                break;
            }
        }
    }
    // Without points k is negative and segment 0 is used; a segment beyond the shorter of the two
    // lists falls back to the last complete pair.
    size_t s = k > 0 ? static_cast<size_t>(k) : 0;
    if (s >= segments) s = segments - 1;
    return x * a[s] + b[s];
}

// Stores each variable's slot in the dictionary itself, so the slots are shared by all users of
// these variables and fit the layout of this record. The record must not be null. Derived
// variables are indexed only when the case record carries them too.
void ClusteringModel::SetRecordIndexes(const ScoreCaseRecord* record, bool derivedGiven) {
    auto index = [record](ScoreDictionary* dictionary) {
        if (dictionary == nullptr) return;
        for (ScoreDictVar* var : dictionary->GetScoreDictVars()) {
            if (var != nullptr) var->SetValueIndex(record->GetIndex(var->GetName()));
        }
    };
    index(GetDictionary());
    if (derivedGiven) index(GetTransformationDictionary());
}

const ScoreValue* ClusteringModel::RecordValue(const ScoreCaseRecord* record, const ScoreDictVar* var) {
    if (record == nullptr || var == nullptr) return nullptr;
    const ScoreValue* value = record->HasMap() ? record->Get(var->GetValueIndex()) : nullptr;
    // An empty slot is not final: the value is looked up by name as well, which also serves
    // records without a map.
    return value != nullptr ? value : record->Get(var->GetName());
}

// With derivedGiven, a derived variable is read from the case record first; without it, only from
// the derived record. Plain variables try the case record and then the derived one. The variable
// must not be null.
const ScoreValue* ClusteringModel::CaseValue(const ScoreDictVar* var, const ScoreCaseRecord* record,
                                             const ScoreCaseRecord* derived, bool derivedGiven) {
    const ScoreValue* value = nullptr;
    if (!var->IsDerivedVariable() || derivedGiven) value = RecordValue(record, var);
    if (value == nullptr && derived != nullptr) value = RecordValue(derived, var);
    return value;
}

void ClusteringModel::SetOutputFields(const OutputFieldSet& fields, const std::vector<std::string>& clusterIds,
                                      const std::vector<std::string>& displayValues) {
    fOutputFields = fields;
    fOutputFields.ResolveEntityValues(clusterIds);
    fvClusterIds.assign(clusterIds.begin(), clusterIds.end());
    fvClusterIdValues.clear();
    // Takes the addresses of the stored ids, so it must run after fvClusterIds is complete: a
    // later change to that vector could move its elements and leave the pointers dangling.
    for (const StringValue& id : fvClusterIds) fvClusterIdValues.push_back(&id);
    fvClusterDisplayValues.assign(displayValues.begin(), displayValues.end());
}

// Does nothing without output fields or when the result is not also a ScoreResultField. A winner
// outside the known ids, such as -1, still fills the fields, but with no entity set.
void ClusteringModel::FillOutputFields(const ScoreCaseRecord* record, ScoreResult* result, int winner,
                                       double affinity, const std::vector<double>* clusterAffinities) const {
    if (fOutputFields.IsEmpty() || result == nullptr) return;
    auto* fields = dynamic_cast<ScoreResultField*>(result);
    if (fields == nullptr) return;
    OutputFieldSet::Entities entities;
    if (winner >= 0 && static_cast<size_t>(winner) < fvClusterIdValues.size()) {
        entities.ids = &fvClusterIdValues[static_cast<size_t>(winner)];
        // Points at this call's own parameter and describes a list of one entry, the winner, so
        // entities must not be kept beyond the call.
        entities.affinities = &affinity;
        entities.count = 1;
        if (static_cast<size_t>(winner) < fvClusterDisplayValues.size())
            entities.displayValue = &fvClusterDisplayValues[static_cast<size_t>(winner)];
        if (clusterAffinities != nullptr) {
            entities.fixedAffinities = clusterAffinities->data();
            entities.fixedCount = clusterAffinities->size();
        }
    }
    fOutputFields.Fill(record, *result, &entities, *fields);
}

} // namespace AkVelmoraScore_820

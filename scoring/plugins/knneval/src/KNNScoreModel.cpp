/*
 * Scores a case against a nearest-neighbour model by handing it to an algorithm object and
 * unpacking the flat vector of numbers that comes back. GetScore drives this:
 * GetRecordFromScoreCase encodes the case into fRecord, the algorithm scores it, and
 * GetScoreResult spreads the first result vector over a classification, regression or
 * neighbours-only result. The setters prepare that path beforehand. The record and result buffers
 * are members reused from call to call, so one model object scores one case at a time.
 */
#include "knneval/KNNScoreModel.h"

#include "knneval/KNNResults.h"
#include "knneval/KNNStatus.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/TransformationDictionary.h"

#include "statbase/core/AkMV.h"

#include <cmath>

using AkCommon_820::AkMV;
using AkXML_820::IAkVariable;

namespace AkVelmoraScore_820 {

namespace {

constexpr const char kIndexField[] = "$CNT_Index";

AkScore::AkStatus Failure(long code) { return ScoreStatus::Error(code); }

} // namespace

double KNNRegResult::GetKPrediction(int i) const {
    return i >= 0 && i < static_cast<int>(fvKPredictions.size()) ? fvKPredictions[i] : NumericValue::gSysmisValue;
}

bool KNNClsResult::AddValuePercent(ScoreValue* value, double percent) {
    PutValuePercent(value, percent, 0);
    return true;
}

// Keeps one pair per value: a value that FindPercentPair locates has its percentage overwritten,
// another is appended. Putting 0.3 and then 0.5 for a located value leaves 0.5.
void KNNClsResult::PutValuePercent(ScoreValue* value, double percent, size_t hint) {
    const std::ptrdiff_t i = FindPercentPair(fvPercents, value, hint);
    if (i >= 0) {
        fvPercents[static_cast<size_t>(i)].second = percent;
    } else {
        fvPercents.emplace_back(value, percent);
    }
}

// Matches by value, not by pointer, so an equal value held in another object finds its pair. The
// -1.0 for no match cannot be confused with a percentage of 0.
double KNNClsResult::GetPercent(const ScoreValue* value) const {
    for (const ValuePercent& entry : fvPercents) {
        if (entry.first != nullptr && value != nullptr && *entry.first == *value) return entry.second;
    }
    return -1.0;
}

KNNScoreModel::~KNNScoreModel() {
    delete fpAlgorithm;
    delete fpEncoder;
}

// Takes ownership of the algorithm and frees the one before. A null is refused and leaves the
// current one in place.
bool KNNScoreModel::SetAlgorithm(AkCommon_820::IAkAlgorithm* algorithm) {
    if (algorithm == nullptr) return false;
    delete fpAlgorithm;
    fpAlgorithm = algorithm;
    return true;
}

bool KNNScoreModel::SetVarList(const AkXML_820::AkVarList& list) {
    fVarList = list;
    // The encoder was built on the former list, so it is dropped and GetRecordFromScoreCase builds
    // it again, with the variable names, on the next case. The case label encoder came out of that
    // list too and is looked up again by its kept name.
    delete fpEncoder;
    fpEncoder = nullptr;
    fpCaseLabelEncoder = nullptr;
    if (!fCaseLabelName.empty()) SetCaseLabelVar(fCaseLabelName);
    return true;
}

bool KNNScoreModel::SetTargetVar(const ScoreDictVar* target) {
    fpTarget = target;
    fvTargetCategories.clear();
    if (target == nullptr) return true;
    SetVarRole(target, kRoleTarget);
    if (const ScoreValueLabelSet* labels = target->GetValueLabels()) {
        // The order matters: GetScoreResult gives the j-th percentage to the j-th category. The
        // entries are pointers taken from the labels, so the target must stay alive while the
        // model uses them.
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) fvTargetCategories.push_back(label->GetValue());
    }
    return true;
}

bool KNNScoreModel::SetPredictorVars(const std::vector<std::string>& names) {
    fvPredictors = names;
    for (const std::string& name : names) SetVarRole(name, kRolePredictor);
    return true;
}

bool KNNScoreModel::SetCaseLabelVar(const std::string& name) {
    fCaseLabelName = name;
    fpCaseLabelEncoder = nullptr;
    if (!name.empty()) fpCaseLabelEncoder = fVarList.GetEncoderAt(fVarList.FindVariable(name));
    return true;
}

int KNNScoreModel::GetModelType() const {
    if (fpTarget == nullptr) return kTypeNoTarget;
    return fpTarget->GetMLevel() == ScoreDictVar::CONTINUOUS ? kTypeRegression : kTypeClassification;
}

// Returns a new dictionary of clones that the caller must delete, or null when no variable has the
// role.
ScoreDictionary* KNNScoreModel::GetVarsOfRole(VarRole role) const {
    ScoreDictionary* dictionary = GetDictionary();
    if (dictionary == nullptr) return nullptr;
    auto* out = new BaseDictionary();
    bool any = false;
    for (ScoreDictVar* var : dictionary->GetScoreDictVars()) {
        if (GetVarRole(var) != role) continue;
        out->AddVar(var->GetName(), var->Clone());
        any = true;
    }
    if (!any) {
        delete out;
        return nullptr;
    }
    return out;
}

void KNNScoreModel::Display(std::ostream& out) const {
    out << "\nBegin display of NearestNeighbor Model." << std::endl;
    if (fpAlgorithm != nullptr) {
        fpAlgorithm->Display(out);
    } else {
        out << "\nNull of NearestNeighbor Model." << std::endl;
    }
    out << "End display of NearestNeighbor Model." << std::endl;
}

bool KNNScoreModel::GetRecordFromScoreCase(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    if (record == nullptr) return false;
    if (fpEncoder == nullptr) {
        fpEncoder = new KNNEncoder(&fVarList);
        fvVarNames.clear();
        for (int v = 0; v < fVarList.Size(); ++v) fvVarNames.push_back(fVarList.GetVarAt(v)->GetVariableName());
    }
    const int n = fVarList.Size();
    if (n == 0) return false;
    if (fRecord.Size() != n) fRecord.Resize(n);
    for (int v = 0; v < n; ++v) {
        const std::string& name = fvVarNames[v];
        if (v == 0 && name == kIndexField) {
            // A case with an index leaves out the training case of that index when it lies at
            // distance 0, so the scored case goes without one.
            fRecord[v] = AkMV::Missing();
            continue;
        }
        const ScoreValue* value = record->Get(name);
        // Derived values only fill gaps: a name found in the record wins.
        if (value == nullptr && derived != nullptr) value = derived->Get(name);
        const bool missing = value == nullptr || value->IsSystemMissingValue();
        const int level = fpEncoder->GetMeasureLevel(v);
        // Numbers reach the builder as doubles; only string categories go by their text, and a
        // text where a number is needed counts as missing.
        if (level == IAkVariable::StringCategoricalLevel) {
            fRecord[v] = fpEncoder->Encode(missing ? std::string(".") : value->GetString(), v);
        } else if (missing || value->GetType() == ScoreValue::STRING) {
            // A missing numeric category is coded -1.0, while a missing number of another level
            // gets the missing marker.
            fRecord[v] = level == IAkVariable::NumericCategoricalLevel ? -1.0 : AkMV::Missing();
        } else {
            double x = value->GetDouble();
            if (level != IAkVariable::NumericCategoricalLevel && static_cast<size_t>(v) < fvSinglePrecisionVars.size() &&
                fvSinglePrecisionVars[v] != 0) {
                // The training data is rounded in the same way: 0.1 becomes about 0.100000001 in
                // single precision, so an unrounded 0.1 would lie slightly off an equal training
                // case.
                x = ToSinglePrecision(x);
            }
            fRecord[v] = fpEncoder->Encode(x, v);
        }
    }
    return true;
}

bool KNNScoreModel::GetScoreResult(ScoreResult* result, const std::vector<double>& v) const {
    const int n = static_cast<int>(v.size());
    const int type = result->GetScoreResultType();
    int k = 0;
    int c = 0;
    if (type == ScoreResult::RT_KNN_CLS) {
        c = fpTarget != nullptr ? static_cast<int>(fvTargetCategories.size()) : 0;
        // With c categories and k neighbours the vector holds 4k + c numbers: two runs of k for
        // the neighbours, c percentages, k predictions and k case label codes. For c = 2 and n =
        // 14, k is 3 and the runs start at 0, 3, 6, 8 and 11. A size that does not fit is refused
        // before anything is stored in the result.
        if (n < c || (n - c) % 4 != 0) return false;
        k = (n - c) / 4;
    } else if (type == ScoreResult::RT_KNN_REG) {
        if (n % 4 != 0) return false;
        k = n / 4;
    } else if (type == ScoreResult::RT_KNN_NO_RES) {
        if (n % 3 != 0) return false;
        k = n / 3;
    } else {
        return false;
    }
    KNNNeighbors* neighbors = nullptr;
    if (type == ScoreResult::RT_KNN_CLS) {
        auto* cls = static_cast<KNNClsResult*>(result);
        double confidence = 0.0;
        for (int j = 0; j < c; ++j) {
            cls->PutValuePercent(const_cast<ScoreValue*>(fvTargetCategories[j]), v[2 * k + j], static_cast<size_t>(j));
            confidence = std::max(confidence, v[2 * k + j]);
        }
        cls->SetConfidence(confidence);
        for (int j = n - 2 * k; j < n - k; ++j) cls->AddKPrediction(v[j]);
        neighbors = cls;
    } else if (type == ScoreResult::RT_KNN_REG) {
        auto* reg = static_cast<KNNRegResult*>(result);
        for (int j = 2 * k; j < n - k; ++j) reg->AddKPrediction(fTargetRescale.Apply(v[j]));
        neighbors = reg;
    } else {
        neighbors = static_cast<KNNNoResResult*>(result);
    }
    // The label codes are the last k numbers in all three layouts, hence n - k.
    for (int j = 0; j < k; ++j) neighbors->AddNearestNeighbor(v[j], v[k + j], DecodeCaseLabelVar(v[n - k + j]));
    return true;
}

std::string KNNScoreModel::DecodeCaseLabelVar(double x) const {
    // A negative code or NaN gives an empty label, and the test must precede the cast, since
    // converting NaN to int is undefined.
    if (fpCaseLabelEncoder == nullptr || x < 0 || std::isnan(x)) return std::string();
    return fpCaseLabelEncoder->Decode(static_cast<int>(x));
}

AkScore::AkStatus KNNScoreModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return Failure(KNNStatus::kNullRecord);
    if (fpAlgorithm == nullptr) return Failure(KNNStatus::kNoAlgorithm);
    const ScoreCaseRecord* derived = nullptr;
    TransformationDictionary* transformations = GetTransformationDictionary();
    // Derived values are computed only when a predictor needs them and the caller has not said,
    // through derivedGiven, that they are supplied already.
    if (fDerivedPredictors && transformations != nullptr && !derivedGiven)
        derived = transformations->GetValuesForDerivedVars(record, GetDictionary());
    if (!GetRecordFromScoreCase(record, derived)) return Failure(KNNStatus::kBadRecord);

    // The caller's former result is freed, so it must be null or allocated with new. Failures
    // above leave it untouched; failures below leave a new result without scores.
    delete result;
    switch (GetModelType()) {
    case kTypeClassification: result = new KNNClsResult(fpTarget); break;
    case kTypeRegression: result = new KNNRegResult(fpTarget); break;
    default: result = new KNNNoResResult(); break;
    }
    fvResults.clear();
    if (fpAlgorithm->Score(fRecord, fvValues, fvResults).IsError()) return Failure(KNNStatus::kScoreFailed);
    if (fvResults.empty() || !GetScoreResult(result, fvResults.front())) return Failure(KNNStatus::kBadRecord);
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820

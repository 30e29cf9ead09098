/*
 * Scores a case against the clusters of an anomaly detection model: it finds the cluster with the
 * smallest distance, turns that distance into an anomaly index and lists the fields that
 * contribute most. Setup runs in the order SetMissPropVar (if used), SetupCVL, SetClusterStats,
 * because the later steps size or check their vectors by what the earlier ones left. GetScore
 * reads the case into fvStatus, fvNumbers and fvFound, lets ComputeDistance split each cluster's
 * distance into one deviation per field, and ranks the best cluster's deviations with
 * SelectTopValues. This working state lives in members, so one model object can score only one
 * case at a time.
 */
#include "clustereval/AnomalyDetectionModel.h"

#include "CategoryCodeTable.h"

#include "clustereval/VlmCFRecord.h"
#include "clustereval/VlmClusterStats.h"
#include "clustereval/VlmClusterVarList.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformationDictionary.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;
// The smallest tie tolerance of the reason order, in units of 2^-52, with categorical fields.
constexpr double kCategoricalTieUnits = 5000.0;
// The tie tolerance grows by this many units per case of the last visited cluster.
constexpr double kTieUnitsPerCase = 10.0;
// The offset added to a category number before its integer part is taken.
constexpr double kCategoryRounding = 0.2;

// A warning never replaces an error; any later code replaces an earlier one of its severity.
void Assign(AkScore::AkStatus& status, const AkScore::AkStatus& code) {
    if (code.IsWarning() && status.IsError()) return;
    status = code;
}

} // namespace

class AnomalyDetectionModel::ModelImp {
public:
    std::vector<VlmClusterStats> fvClusters;
    // Null until SetupCVL has run; SetClusterStats does nothing without it.
    std::unique_ptr<VlmClusterVarList> fpVarList;
    bool fMissPropVarAdded = false;
    int64_t fTotalCases = 0;
    // Deviations by field position, with one more entry at the end when the missing-proportion
    // variable is used. GetScore swaps fvCurrent with fvBest whenever a cluster becomes the best
    // so far, so both must keep the same length.
    std::vector<double> fvCurrent;
    std::vector<double> fvBest;
};

// How a categorical field gets its category number. encoded stays false when the encoding map has
// no entry for the field, and CategoryOf then gives -1 for every value.
struct AnomalyDetectionModel::CategoryPlan {
    bool encoded = false;
    CategoryCodeTable numericCodes;
};

AnomalyDetectionModel::AnomalyDetectionModel() : fpImp(std::make_unique<ModelImp>()) {
    SetMissingValuePolicy(kMVPolicyEncodingReplaces);
}

// Defined here because a std::unique_ptr member needs the complete type, such as ModelImp, where
// its object is deleted.
AnomalyDetectionModel::~AnomalyDetectionModel() = default;

const std::vector<VlmClusterStats>& AnomalyDetectionModel::GetClusters() const { return fpImp->fvClusters; }
// Holds the deviations of the last case that reached the cluster loop; a case that ends earlier
// leaves the former values in place.
const std::vector<double>& AnomalyDetectionModel::GetBestDeviations() const { return fpImp->fvBest; }

// Must come before SetupCVL, which adds this variable's variance and the extra deviation entry
// only if the flags are already set.
void AnomalyDetectionModel::SetMissPropVar(const std::string& name) {
    fMissPropVarName = name;
    fMissPropVarSet = true;
    fpImp->fMissPropVarAdded = true;
}

// Builds the variable list and the per-field lookups in field order. Everything indexed by field
// position later (plans, deviations, cluster positions) relies on this order.
void AnomalyDetectionModel::SetupCVL() {
    const std::vector<std::string>& names = FieldNames();
    auto list = std::make_unique<VlmClusterVarList>(1);
    fvFieldVars.assign(names.size(), nullptr);
    fvContOrdinal.assign(names.size(), -1);
    fvOverallVariances.clear();
    fHasCategorical = false;
    int continuous = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        ScoreDictVar* var = ResolveFieldVar(names[i], fUsesDerivedFields);
        fvFieldVars[i] = var;
        AddClusterVar(*var, *list);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            auto variance = fOverallVarianceMap.find(names[i]);
            fvOverallVariances.push_back(variance != fOverallVarianceMap.end() ? variance->second : 0.0);
            // Maps a field position to its place among the continuous fields; categorical fields
            // keep -1. Fields continuous, categorical, continuous give 0, -1, 1.
            fvContOrdinal[i] = continuous++;
        } else {
            fHasCategorical = true;
        }
    }
    if (fMissPropVarSet) {
        auto variance = fOverallVarianceMap.find(fMissPropVarName);
        // Must stay the last entry: ComputeDistance reads it with back(). The variable is not put
        // in the list itself, so its extra place is added separately wherever sizes are computed.
        fvOverallVariances.push_back(variance != fOverallVarianceMap.end() ? variance->second : 0.0);
    }
    fpImp->fpVarList = std::move(list);
    // The old clusters were built against the old list, so SetClusterStats has to be called again
    // after each setup.
    fpImp->fvClusters.clear();
    const size_t entries = names.size() + (fpImp->fMissPropVarAdded ? 1 : 0);
    fpImp->fvCurrent.assign(entries, 0.0);
    fpImp->fvBest.assign(entries, 0.0);
    // PrepareCategories compares the setup revision with the one it last built for, and so
    // rebuilds its tables after this.
    AdvanceSetupRevision();
}

// Builds one VlmClusterStats per entry of means. Means and variances hold the continuous fields in
// order, then the missing proportion if used; category counts hold the categorical fields' slices
// end to end, so two fields of 3 and 2 categories need 5 counts per cluster.
void AnomalyDetectionModel::SetClusterStats(const std::vector<int>& counts, const std::vector<std::vector<double>>& means,
                                            const std::vector<std::vector<double>>& variances,
                                            const std::vector<std::vector<int>>& categoryCounts) {
    if (!fpImp->fpVarList) return;
    const size_t clusters = means.size();
    const VlmClusterVarList& list = *fpImp->fpVarList;
    const size_t continuous = static_cast<size_t>(list.GetNumContVar()) + (fpImp->fMissPropVarAdded ? 1 : 0);
    size_t categories = 0;
    for (auto it = list.Begin(); it != list.End(); ++it) {
        if ((*it)->GetType() == VlmClusterVar::kCategoricalType) {
            categories += static_cast<size_t>(static_cast<const VlmCatVar*>(*it)->GetNumCategories());
        }
    }
    // Every vector the deviations read must match the variable list.
    CheckClusterVectorLength(counts.size(), clusters);
    CheckClusterVectorLength(variances.size(), clusters);
    CheckClusterVectorLength(categoryCounts.size(), clusters);
    for (size_t k = 0; k < clusters; ++k) {
        CheckClusterVectorLength(means[k].size(), continuous);
        CheckClusterVectorLength(variances[k].size(), continuous);
        CheckClusterVectorLength(categoryCounts[k].size(), categories);
    }
    // Cleared only after all the length checks above have run.
    fpImp->fvClusters.clear();
    fpImp->fTotalCases = 0;
    for (size_t k = 0; k < clusters; ++k) {
        const VlmCFRecord feature(counts[k], means[k], variances[k], categoryCounts[k]);
        VlmClusterStats stats(&feature, list, fpImp->fMissPropVarAdded);
        stats.SetId(static_cast<int>(k));
        fpImp->fvClusters.push_back(std::move(stats));
        fpImp->fTotalCases += counts[k];
    }
}

// The growth of the log-likelihood term of one continuous field when x joins a cluster of n cases
// with mean m and variance v; s is the field's overall variance. The merged mean and variance are
// computed with divisor n + 1. With n = 1, m = 0, v = 0, s = 1 and x = 2 they are 1 and 1, and the
// result is 0.5 * 2 * ln 2, about 0.693.
double AnomalyDetectionModel::ComputeContDist(double n, double m, double v, double s, double x) {
    const double mNew = n / (n + 1.0) * m + x / (n + 1.0);
    const double vNew = n / (n + 1.0) * ((mNew - m) * (mNew - m) + v) + (mNew - x) * (mNew - x) / (n + 1.0);
    return 0.5 * ((n + 1.0) * std::log(vNew / s + 1.0) - n * std::log(v / s + 1.0));
}

namespace {

// The categorical counterpart of ComputeContDist: (n + 1) times the entropy after the case joins,
// minus n times the entropy before. With n = 4, proportions 0.75 and 0.25 and category 1, the
// entropies are about 0.673 and 0.562, which gives about 1.116.
double CatDist(double n, const double* proportions, size_t count, double number) {
    const long x = static_cast<long>(number + kCategoryRounding);
    double sumAll = 0.0, logAll = 0.0, sumOthers = 0.0, logOthers = 0.0;
    double cx = 0.0;
    for (size_t j = 0; j < count; ++j) {
        // Turns the proportion back into a whole case count, rounding to the nearest: 0.25 of 4
        // cases gives 1.
        const double c = std::floor(proportions[j] * n + 0.5);
        // Taken before the skip below, so that a category without cases in the cluster still
        // counts as 0 and then gets q = 1 / (n + 1).
        if (static_cast<long>(j) == x) cx = c;
        // Empty categories add nothing to an entropy, and log(0) would spoil the sums.
        if (!(proportions[j] > 0.0 && c > 0.0)) continue;
        sumAll += c;
        logAll += c * std::log(c);
        if (static_cast<long>(j) != x) {
            sumOthers += c;
            logOthers += c * std::log(c);
        }
    }
    // a is the negative entropy before the case joins. b is the same sum over n + 1 cases without
    // the case's own category, whose term s is added separately because its count grows by one.
    const double a = (logAll - std::log(n) * sumAll) / n;
    const double b = (logOthers - std::log(n + 1.0) * sumOthers) / (n + 1.0);
    double s = 0.0;
    if (x >= 0 && static_cast<size_t>(x) < count) {
        const double q = (cx + 1.0) / (n + 1.0);
        s = q * std::log(q);
    }
    const double e = -s - b;
    // Equals (n + 1) * e + n * a.
    return (a + e) * n + e;
}

} // namespace

double AnomalyDetectionModel::ComputeCatDist(double n, const std::vector<double>& proportions, double x) {
    return CatDist(n, proportions.data(), proportions.size(), x);
}

// Fills order with positions into deviations, largest first, leaving out system-missing ones.
// Equality within a tolerance is not transitive, so this comparison would not meet the ordering
// rules of std::sort. Deviations 1, 3, 3 give the order 1, 2, 0.
void AnomalyDetectionModel::SelectTopValues(const std::vector<double>& deviations, double tolerance,
                                            std::vector<int>& order) {
    order.clear();
    // Insertion in order: a deviation goes before the first entry it beats; within the tolerance
    // the lower position stays first.
    for (size_t i = 0; i < deviations.size(); ++i) {
        const double d = deviations[i];
        if (NumericValue::IsSystemMissingValue(d)) continue;
        size_t at = order.size();
        for (size_t j = 0; j < order.size(); ++j) {
            const double other = deviations[static_cast<size_t>(order[j])];
            if (!ReVero_820::AkPower::AlmostEqual(d, other, tolerance) && d > other) {
                at = j;
                break;
            }
        }
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int>(i));
    }
}

// Six significant digits, independent of the locale: 1234567 becomes 1.23457e+06. to_chars writes
// no terminating zero, so the string is built from the end pointer.
std::string AnomalyDetectionModel::ToString(double x) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::general, 6);
    return std::string(buffer, written.ptr);
}

std::string AnomalyDetectionModel::ValueText(const ScoreValue* value) const {
    if (value == nullptr) return kNoValueText;
    return value->GetType() == ScoreValue::NUMERIC ? ToString(value->GetDouble()) : value->GetString();
}

// Rebuilds the category plans only when the setup revision has changed since the last build, so
// GetScore can call it for each case.
void AnomalyDetectionModel::PrepareCategories() {
    if (fCategoriesReady && fCategoryRevision == GetSetupRevision()) return;
    fvCategoryPlans.assign(fvFieldVars.size(), CategoryPlan());
    const std::vector<std::string>& names = FieldNames();
    for (size_t i = 0; i < fvFieldVars.size() && i < names.size(); ++i) {
        const ScoreDictVar* var = fvFieldVars[i];
        if (var == nullptr || var->GetMLevel() == ScoreDictVar::CONTINUOUS) continue;
        auto codes = GetEncodingMap().find(names[i]);
        if (codes == GetEncodingMap().end()) continue;
        fvCategoryPlans[i].encoded = true;
        fvCategoryPlans[i].numericCodes.Build(var, &codes->second, nullptr);
    }
    fCategoryRevision = GetSetupRevision();
    fCategoriesReady = true;
}

// The category number of value in field i, or -1 when there is none. Numeric variables look it up
// in the prepared table, others ask the variable's encoder; GetScore treats -1 as an unknown
// category.
int AnomalyDetectionModel::CategoryOf(size_t i, const ScoreValue* value) const {
    const CategoryPlan& plan = fvCategoryPlans[i];
    const ScoreDictVar* var = fvFieldVars[i];
    if (!plan.encoded || value == nullptr) return -1;
    if (var->GetVarType() == ScoreDictVar::kNUMERIC_VAR) return plan.numericCodes.Code(var, value);
    const ScoreEncoder* encoder = var->GetEncoder();
    if (encoder == nullptr) return -1;
    const int code = encoder->EncodeConst(value);
    return code >= 0 ? code : -1;
}

// The sum of the case's deviations from cluster k, which are left in fvCurrent by field position.
// It reads fvStatus and fvNumbers, so GetScore must have filled them for this case first. Every
// entry is written again, so nothing of an earlier cluster remains after a swap.
double AnomalyDetectionModel::ComputeDistance(size_t k, double missingProportion) {
    const VlmClusterStats& cluster = fpImp->fvClusters[k];
    const double n = static_cast<double>(cluster.GetCaseCount());
    std::vector<double>& deviations = fpImp->fvCurrent;
    double gdi = 0.0;
    for (size_t i = 0; i < fvFieldVars.size(); ++i) {
        const int position = static_cast<int>(i);
        double deviation = 0.0;
        if (fvStatus[i] == kNumber) {
            const double s = fvOverallVariances[static_cast<size_t>(fvContOrdinal[i])];
            deviation = ComputeContDist(n, cluster.GetMeanOfContVar(position), cluster.GetVarianceOfContVar(position), s,
                                        fvNumbers[i]);
        } else if (fvStatus[i] == kCategory) {
            const double* proportions = nullptr;
            size_t count = 0;
            if (cluster.GetProportionsOfCatVar(position, proportions, count)) {
                deviation = CatDist(n, proportions, count, fvNumbers[i]);
            }
        }
        deviations[i] = deviation;
        gdi += deviation;
    }
    if (fpImp->fMissPropVarAdded) {
        const int position = static_cast<int>(fvFieldVars.size());
        const double deviation =
            ComputeContDist(n, cluster.GetMeanOfContVar(position), cluster.GetVarianceOfContVar(position),
                            fvOverallVariances.back(), missingProportion);
        deviations[fvFieldVars.size()] = deviation;
        gdi += deviation;
    }
    return gdi;
}

// Fills the result for a case that gets no index. The reasons then name the fields with unknown
// categories, up to fNumberOfReasons, and the list is emptied if there are none; a negative limit
// counts as 0.
void AnomalyDetectionModel::SetMissingOutputs(AnomalyDetectionResult* result, const std::vector<int>& unknownFields) {
    result->SetClusterID(kNoValueText);
    result->SetClusterSizeProportion(kSysmis);
    result->SetClusterSize(0);
    result->SetAnomalyIndex(kSysmis);
    std::vector<AnomalyDetectionResult::VlmADOutVarInfo>& reasons = result->GetAnomalousVariableInfo();
    const size_t count = std::min(unknownFields.size(), static_cast<size_t>(std::max(fNumberOfReasons, 0)));
    reasons.resize(count);
    const std::vector<std::string>& names = FieldNames();
    for (size_t r = 0; r < count; ++r) {
        const size_t i = static_cast<size_t>(unknownFields[r]);
        reasons[r].varName = names[i];
        reasons[r].varValue = ValueText(fvFound[i]);
        reasons[r].normValue = kNoValueText;
        reasons[r].varImpact = kSysmis;
    }
}

// Scores one record. A null record returns an error and leaves result untouched; otherwise result
// always points to an AnomalyDetectionResult on return, even when the case could not be scored.
AkScore::AkStatus AnomalyDetectionModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    if (!fIndexReady) {
        for (size_t i = 0; i < fvFieldVars.size(); ++i) fvFieldVars[i]->SetEncodedValueIndex(static_cast<int>(i));
        if (record->HasMap()) SetRecordIndexes(record, derivedGiven);
        fIndexReady = true;
    }
    AnomalyDetectionResult* out = nullptr;
    if (result != nullptr && result->GetScoreResultType() == ScoreResult::RT_ANOMALY_DETECTION) {
        out = dynamic_cast<AnomalyDetectionResult*>(result);
    }
    if (out == nullptr) {
        // A result of another type is replaced through the reference, so the object passed in must
        // be one that can be deleted here.
        delete result;
        const ScoreDictVar* target = GetClusterTargetVar();
        if (target != nullptr && target->GetName() == kClusterIdVariable) target = nullptr;
        out = new AnomalyDetectionResult(target);
        result = out;
    }
    PrepareCategories();
    TransformationDictionary* derivedFields = GetTransformationDictionary();
    const ScoreCaseRecord* derived = nullptr;
    if (fUsesDerivedFields && derivedFields != nullptr && !derivedGiven) {
        derived = derivedFields->GetValuesForDerivedVars(record, GetDictionary());
    }

    const size_t fields = fvFieldVars.size();
    fvNumbers.assign(fields, 0.0);
    fvFound.assign(fields, nullptr);
    fvStatus.assign(fields, kNoValue);
    fvUnknown.clear();
    fvGdis.clear();
    AkScore::AkStatus status;
    bool aborted = false;
    int missing = 0;
    for (size_t i = 0; i < fields; ++i) {
        const ScoreDictVar* var = fvFieldVars[i];
        const ScoreValue* value = CaseValue(fvFieldVars[i], record, derived, derivedGiven);
        fvFound[i] = value;
        // A number that is not finite (NaN, an infinity) gives no deviation: it is missing.
        const bool isMissing = value == nullptr || var->IsMissingValue(value) ||
                               (value->GetType() == ScoreValue::NUMERIC && !std::isfinite(value->GetDouble()));
        const ScoreVarStats* stats = var->GetVarStats();
        const ScoreValue* replacement = stats != nullptr ? stats->GetMissingReplacement() : nullptr;
        // Tells a value that is present but missing from one that is absent altogether.
        const AkScore::AkStatus noValue =
            ScoreStatus::Error(value != nullptr ? ScoreStatus::kMissingInputValue : ScoreStatus::kInvalidRecord);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            const size_t j = static_cast<size_t>(fvContOrdinal[i]);
            if (!isMissing) {
                fvStatus[i] = kNumber;
                fvNumbers[i] = NormaliseBySegment(j, value->GetDouble());
            } else if (replacement != nullptr && !replacement->IsSystemMissingValue()) {
                fvStatus[i] = kNumber;
                // The reasons report fvFound, so they show the replacement and not the missing
                // value.
                fvFound[i] = replacement;
                fvNumbers[i] = NormaliseBySegment(j, replacement->GetDouble());
                ++missing;
            } else {
                // A case without this value cannot be scored: an error, whatever stood in for it.
                ++missing;
                // The loop still goes on, so that unknown categories in later fields are collected
                // for SetMissingOutputs.
                aborted = true;
                Assign(status, noValue);
            }
            continue;
        }
        const ScoreValue* category = value;
        if (isMissing) {
            if (replacement == nullptr) {
                ++missing;
                aborted = true;
                Assign(status, noValue);
                continue;
            }
            category = replacement;
            fvFound[i] = replacement;
            ++missing;
        } else if (!var->IsValidValue(value)) {
            // Only a warning, but the case gets no index: any entry in fvUnknown leads to
            // SetMissingOutputs after the loop.
            fvStatus[i] = kUnknownCategory;
            fvUnknown.push_back(static_cast<int>(i));
            Assign(status, ScoreStatus::Warning(ScoreStatus::kNoMissingValueFallback));
            ++missing;
            continue;
        }
        const int code = CategoryOf(i, category);
        if (code < 0) {
            fvStatus[i] = kUnknownCategory;
            fvUnknown.push_back(static_cast<int>(i));
            Assign(status, ScoreStatus::Warning(ScoreStatus::kNoMissingValueFallback));
            ++missing;
            continue;
        }
        fvStatus[i] = kCategory;
        fvNumbers[i] = static_cast<double>(code);
    }
    const size_t visited = std::min(fvMeanClusterDistances.size(), fpImp->fvClusters.size());
    if (!aborted && fvUnknown.empty() && visited == 0) {
        Assign(status, ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback));
        aborted = true;
    }
    if (aborted || !fvUnknown.empty()) {
        SetMissingOutputs(out, fvUnknown);
        return status;
    }

    // Only replaced values are still counted here, since other missing values have already ended
    // the call. One replaced value among four fields gives 0.25.
    const double missingProportion = fields > 0 ? static_cast<double>(missing) / static_cast<double>(fields) : 0.0;
    size_t peer = 0;
    double bestGdi = std::numeric_limits<double>::max();
    double w = 0.0;
    for (size_t k = 0; k < visited; ++k) {
        const double gdi = ComputeDistance(k, missingProportion);
        fvGdis.push_back(gdi);
        w += static_cast<double>(fpImp->fvClusters[k].GetCaseCount()) * gdi;
        // The first cluster is taken whatever its distance, so fvBest never keeps an earlier
        // case's deviations. On a tie the lower cluster stays.
        if (k == 0 || gdi < bestGdi) {
            bestGdi = gdi;
            peer = k;
            std::swap(fpImp->fvCurrent, fpImp->fvBest);
        }
    }
    const VlmClusterStats& group = fpImp->fvClusters[peer];
    const double np = static_cast<double>(group.GetCaseCount());
    const double total = static_cast<double>(fpImp->fTotalCases);
    double index = 0.0;
    if (fvMeanClusterDistances[peer] > 0.0) {
        // Distance relative to the peer cluster's own mean distance: 3.0 against a mean of 1.5
        // gives 2.
        index = bestGdi / fvMeanClusterDistances[peer];
    } else if (bestGdi > 0.0 && w - np * bestGdi != 0.0) {
        // Without a usable mean, the distance is compared with the case-weighted mean over the
        // other clusters. For clusters of 10 and 30 cases at distances 2 and 4, w is 140, the
        // others' mean is (140 - 20) / 30 = 4 and the index is 0.5. With a single cluster the
        // difference is 0, which would mean 0 / 0, so the last branch applies.
        index = bestGdi / ((w - np * bestGdi) / (total - np));
    } else {
        // Mean cluster size over the peer's size: 40 cases in 2 clusters with a peer of 10 give 2.
        index = total / static_cast<double>(fvMeanClusterDistances.size()) / np;
    }

    // Values so large that a distance overflows give no index: the case cannot be scored.
    if (!std::isfinite(index)) {
        SetMissingOutputs(out, fvUnknown);
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }

    // visited is at least 1 here, because a model with no cluster to visit has already returned.
    const double lastCount = static_cast<double>(fpImp->fvClusters[visited - 1].GetCaseCount());
    // A last cluster of 400 cases gives 5000 units, one of 600 gives 6000.
    const double tolerance = fHasCategorical ? std::max(kCategoricalTieUnits, kTieUnitsPerCase * lastCount) : 1.0;
    const std::vector<double>& best = fpImp->fvBest;
    SelectTopValues(best, tolerance, fvOrder);
    const size_t count = std::min(fvOrder.size(), static_cast<size_t>(std::max(fNumberOfReasons, 0)));
    std::vector<AnomalyDetectionResult::VlmADOutVarInfo>& reasons = out->GetAnomalousVariableInfo();
    reasons.resize(count);
    const std::vector<std::string>& names = FieldNames();
    for (size_t r = 0; r < count; ++r) {
        const size_t i = static_cast<size_t>(fvOrder[r]);
        const double deviation = best[i];
        AnomalyDetectionResult::VlmADOutVarInfo& reason = reasons[r];
        if (bestGdi > 0.0) {
            reason.varImpact = deviation / bestGdi;
        } else {
            // With no distance to share out, fields with a zero deviation get equal parts, such as
            // 0.25 for four entries.
            reason.varImpact = deviation != 0.0 ? 1.0 : 1.0 / static_cast<double>(best.size());
        }
        // The position after the last field is the missing proportion, which has no entry in
        // names, fvStatus or fvFound and must be handled before they are read.
        if (i == fields) {
            reason.varName = fMissPropVarName;
            reason.varValue = ToString(missingProportion);
            double mean = 0.0, variance = 0.0;
            reason.normValue = group.GetMeanVarMissPropVar(mean, variance) ? ToString(mean) : kNoValueText;
            continue;
        }
        reason.varName = names[i];
        if (fvStatus[i] == kNumber) {
            // The value as found, before NormaliseBySegment.
            reason.varValue = fvFound[i] != nullptr ? ToString(fvFound[i]->GetDouble()) : kNoValueText;
            reason.normValue = ToString(group.GetMeanOfContVar(static_cast<int>(i)));
            continue;
        }
        reason.varValue = ValueText(fvFound[i]);
        int mode = -1;
        const ScoreValueLabelSet* labels = fvFieldVars[i]->GetValueLabels();
        reason.normValue = kNoValueText;
        // The mode is a category number used as a position in the value labels, hence the range
        // check.
        if (group.GetModeCatIndex(static_cast<int>(i), mode) && labels != nullptr && mode >= 0 &&
            mode < labels->Size()) {
            reason.normValue = ValueText(labels->GetAllValueLabels()[static_cast<size_t>(mode)]->GetValue());
        }
    }
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    out->SetClusterID(peer < labels.size() ? labels[peer] : std::string(kNoValueText));
    out->SetClusterSize(static_cast<int>(group.GetCaseCount()));
    out->SetClusterSizeProportion(np / total);
    out->SetAnomalyIndex(index);
    return status;
}

void AnomalyDetectionModel::Display(std::ostream& out) const {
    out << "AnomalyDetectionModel Display:\n";
    out << "Distance Measure Method: Loglikelihood\n";
    out << " Predictor Names: ";
    for (const std::string& name : FieldNames()) out << name << "; ";
    out << "\nOveral name: variances:\n";
    for (const auto& entry : fOverallVarianceMap) out << entry.first << ": " << entry.second << "\n";
    out << "Overall variances:\n";
    for (double v : fvOverallVariances) out << "variance:" << v << "\n";
    out << "MeanClusterDistance:\n";
    for (size_t i = 0; i < fvMeanClusterDistances.size(); ++i) out << "clust" << i << ": " << fvMeanClusterDistances[i] << "\n";
    for (const VlmClusterStats& cluster : fpImp->fvClusters) cluster.Display(out);
    out << "End AnomalyDetectionModel Display:\n";
}

} // namespace AkVelmoraScore_820

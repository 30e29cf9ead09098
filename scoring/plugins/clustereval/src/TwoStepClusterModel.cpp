/*
 * Assigns a case to the nearest of a set of clusters and reports the label, with the distance and
 * per-cluster probabilities if asked. SetupCVL lays the fields out and builds the distance object,
 * so the measure and the adjustment must be set before it, and SetClusterStats and
 * SetCatVarCntIndex come after it. GetScore then turns each record into a one-case VlmCFRecord in
 * the same layout and measures it against every cluster. The working vectors and the case record
 * are members reused from call to call, so one model object can score only one record at a time.
 */
#include "clustereval/TwoStepClusterModel.h"

#include "CategoryCodeTable.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/VlmCFRecord.h"
#include "clustereval/VlmClusterStats.h"
#include "clustereval/VlmClusterVarList.h"
#include "clustereval/VlmIDistance.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <cmath>
#include <limits>
#include <string>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;

} // namespace

// The distance is constructed from the variable list, so fpDistance is declared after fpVarList:
// members are destroyed in reverse order and the list outlives the distance.
class TwoStepClusterModel::ModelImp {
public:
    int64_t fTotalCases = 0;
    std::vector<VlmClusterStats> fvClusters;
    std::unique_ptr<VlmClusterVarList> fpVarList;
    std::unique_ptr<VlmIDistance> fpDistance;
    double fNoiseVolume = 1.0;
    bool fHandleNoise = false;
    bool fLogLikelihood = true;
};

// What is needed to turn a value of one categorical field into a category index: the lookup table
// and the number of categories that bounds its codes. Continuous fields keep an empty plan so that
// plans and fields share the same index.
struct TwoStepClusterModel::CategoryPlan {
    CategoryCodeTable table;
    int categories = 0;
};

TwoStepClusterModel::TwoStepClusterModel()
    : fpImp(std::make_unique<ModelImp>()), fAdjustment(NumericValue::GetSysmisValue()) {
    SetMissingValuePolicy(kMVPolicyEncodingReplaces);
}

// The model owns the label values that SetPercentages creates on first use.
TwoStepClusterModel::~TwoStepClusterModel() {
    for (ScoreValue* value : fvClusterValues) delete value;
}

// SetupCVL hands the number to the log-likelihood distance, so a later call does not reach a
// distance already built. The flag also changes GetScore: once it is set, a missing field is
// marked as missing and scoring goes on instead of ending with an error.
void TwoStepClusterModel::SetAdjustment(double adjustment) {
    fAdjustment = adjustment;
    fAdjustmentGiven = true;
}

// Choose the measure before SetupCVL. The flag decides which distance class is created there, and
// SetCatVarCntIndex relies on it for its cast.
void TwoStepClusterModel::SetDistMeasure(bool logLikelihood) { fpImp->fLogLikelihood = logLikelihood; }
void TwoStepClusterModel::SetNoiseVolume(double volume) { fpImp->fNoiseVolume = volume; }
double TwoStepClusterModel::GetNoiseVolume() const { return fpImp->fNoiseVolume; }
void TwoStepClusterModel::SetHandleNoise(bool on) { fpImp->fHandleNoise = on; }
bool TwoStepClusterModel::GetHandleNoise() const { return fpImp->fHandleNoise; }
const std::vector<VlmClusterStats>& TwoStepClusterModel::GetClusters() const { return fpImp->fvClusters; }

// Gives each field its place in the vectors that clusters and cases share. Continuous and
// categorical fields are numbered separately, and each categorical field gets a slice of one flat
// count vector. For continuous, 3 categories, continuous, 2 categories, the ordinals are 0, 0, 1,
// 1, the slice starts are -1, 0, -1, 3 and fCategoryTotal is 5. Running it again drops the
// clusters, since their vectors follow the old layout.
void TwoStepClusterModel::SetupCVL() {
    const std::vector<std::string>& names = FieldNames();
    auto list = std::make_unique<VlmClusterVarList>(1);
    fvFieldVars.assign(names.size(), nullptr);
    fvOrdinal.assign(names.size(), -1);
    fvSliceStart.assign(names.size(), -1);
    fNumContinuous = fNumCategorical = fCategoryTotal = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        ScoreDictVar* var = ResolveFieldVar(names[i], fUsesDerivedFields);
        fvFieldVars[i] = var;
        AddClusterVar(*var, *list);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            fvOrdinal[i] = fNumContinuous++;
        } else {
            fvOrdinal[i] = fNumCategorical++;
            fvSliceStart[i] = fCategoryTotal;
            fCategoryTotal += var->GetNumberOfCats();
        }
    }
    fpImp->fpVarList = std::move(list);
    if (fpImp->fLogLikelihood) {
        auto distance = std::make_unique<VlmLogLikelihoodDist>(*fpImp->fpVarList);
        distance->SetAdjustment(fAdjustment);
        fpImp->fpDistance = std::move(distance);
    } else {
        fpImp->fpDistance = std::make_unique<VlmEuclideanDist>(*fpImp->fpVarList);
    }
    fpImp->fvClusters.clear();
    // Makes PrepareCategories rebuild its tables on the next score, as they were built for the
    // previous field variables.
    AdvanceSetupRevision();
}

// Does nothing until SetupCVL has built the variable list. The number of clusters is taken from
// means, and the position in the vectors becomes the cluster's id. The two non-missing arguments
// may be shorter than that or hold empty entries; such a cluster gets an empty count vector.
void TwoStepClusterModel::SetClusterStats(const std::vector<int>& counts, const std::vector<std::vector<double>>& means,
                                          const std::vector<std::vector<double>>& variances,
                                          const std::vector<std::vector<int>>& categoryCounts,
                                          const std::vector<double>& distThresholds,
                                          const std::vector<std::vector<int>>& contNonMissing,
                                          const std::vector<std::vector<int>>& catNonMissing) {
    if (!fpImp->fpVarList) return;
    const size_t clusters = means.size();
    const size_t continuous = static_cast<size_t>(fNumContinuous);
    const size_t categorical = static_cast<size_t>(fNumCategorical);
    // Every vector a distance reads must match the variable list.
    CheckClusterVectorLength(counts.size(), clusters);
    CheckClusterVectorLength(variances.size(), clusters);
    CheckClusterVectorLength(categoryCounts.size(), clusters);
    CheckClusterVectorLength(distThresholds.size(), clusters);
    for (size_t k = 0; k < clusters; ++k) {
        CheckClusterVectorLength(means[k].size(), continuous);
        CheckClusterVectorLength(variances[k].size(), continuous);
        CheckClusterVectorLength(categoryCounts[k].size(), static_cast<size_t>(fCategoryTotal));
        if (k < contNonMissing.size() && !contNonMissing[k].empty()) CheckClusterVectorLength(contNonMissing[k].size(), continuous);
        if (k < catNonMissing.size() && !catNonMissing[k].empty()) CheckClusterVectorLength(catNonMissing[k].size(), categorical);
    }
    static const std::vector<int> kNone;
    fpImp->fvClusters.clear();
    fpImp->fTotalCases = 0;
    for (size_t k = 0; k < clusters; ++k) {
        const VlmCFRecord feature(counts[k], means[k], variances[k], categoryCounts[k],
                                  k < contNonMissing.size() ? contNonMissing[k] : kNone,
                                  k < catNonMissing.size() ? catNonMissing[k] : kNone);
        VlmClusterStats stats(&feature, *fpImp->fpVarList, false);
        stats.SetId(static_cast<int>(k));
        stats.SetDistThreshold(distThresholds[k]);
        fpImp->fvClusters.push_back(std::move(stats));
        fpImp->fTotalCases += counts[k];
    }
    // The total is known only after the loop, so the distance receives it last.
    fpImp->fpDistance->SetTotalCases(static_cast<long>(fpImp->fTotalCases));
}

// The cast holds because SetupCVL creates a VlmLogLikelihoodDist whenever fLogLikelihood is set.
// With the Euclidean measure the call has no effect.
void TwoStepClusterModel::SetCatVarCntIndex(const std::vector<int>& ends) {
    if (!fpImp->fLogLikelihood || !fpImp->fpDistance) return;
    static_cast<VlmLogLikelihoodDist*>(fpImp->fpDistance.get())->SetCatVarCntIndex(ends);
}

void TwoStepClusterModel::Finish() {
    const size_t clusters = fpImp->fvClusters.size();
    if (clusters == 0) return;
    fvDistances.assign(clusters, 0.0);
    fvProbabilities.assign(clusters, 0.0);
}

// Returns -1 for an empty vector; ComputeProbs then has no elements to apply it to.
double TwoStepClusterModel::GetMinVal(const std::vector<double>& values) {
    if (values.empty()) return -1.0;
    double smallest = values[0];
    for (double v : values) {
        if (v < smallest) smallest = v;
    }
    return smallest;
}

// Turns distances into probabilities that sum to 1, the nearest cluster getting the largest.
// Subtracting the smallest distance does not change the ratios but keeps the sum at 1 or more: for
// 1000 and 1001 the terms are 1 and 0.368, giving 0.731 and 0.269. Without the shift both
// exponentials would underflow to 0 and the division would be 0 / 0.
void TwoStepClusterModel::ComputeProbs(std::vector<double>& distances) {
    const double smallest = GetMinVal(distances);
    double sum = 0.0;
    for (double d : distances) sum += std::exp(-(d - smallest));
    fvProbabilities.resize(distances.size());
    for (size_t k = 0; k < distances.size(); ++k) fvProbabilities[k] = std::exp(-(distances[k] - smallest)) / sum;
}

// Builds the category tables on the first score and again only when the setup revision has moved.
// A categorical field without an entry in the encoding map keeps its category count but has no
// table built.
void TwoStepClusterModel::PrepareCategories() {
    if (fCategoriesReady && fCategoryRevision == GetSetupRevision()) return;
    fvCategoryPlans.assign(fvFieldVars.size(), CategoryPlan());
    const std::vector<std::string>& names = FieldNames();
    for (size_t i = 0; i < fvFieldVars.size() && i < names.size(); ++i) {
        const ScoreDictVar* var = fvFieldVars[i];
        if (var == nullptr || var->GetMLevel() == ScoreDictVar::CONTINUOUS) continue;
        fvCategoryPlans[i].categories = var->GetNumberOfCats();
        auto codes = GetEncodingMap().find(names[i]);
        if (codes == GetEncodingMap().end()) continue;
        auto strings = GetStringVarCategories().find(names[i]);
        fvCategoryPlans[i].table.Build(var, &codes->second,
                                       strings != GetStringVarCategories().end() ? strings->second : nullptr);
    }
    fCategoryRevision = GetSetupRevision();
    fCategoriesReady = true;
}

// Returns -1 for a code outside the field's own range. The check protects the flat count vector:
// with 3 categories and a slice start of 0, code 3 would land on the first slot of the next field.
int TwoStepClusterModel::CategoryOf(size_t field, const ScoreValue* value) const {
    const CategoryPlan& plan = fvCategoryPlans[field];
    const int code = plan.table.Code(fvFieldVars[field], value);
    return code >= 0 && code < plan.categories ? code : -1;
}

// The label values are created once and reused for later results. A cluster beyond the end of the
// label list gets an empty label. With missing set, each percentage is the system missing value.
void TwoStepClusterModel::SetPercentages(ClusteringResult* result, bool missing) {
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    const size_t clusters = fpImp->fvClusters.size();
    if (fvClusterValues.empty()) {
        for (size_t k = 0; k < clusters; ++k) {
            fvClusterValues.push_back(new StringValue(k < labels.size() ? labels[k] : std::string()));
        }
    }
    for (size_t k = 0; k < clusters && k < fvClusterValues.size(); ++k) {
        const double percent = missing ? kSysmis : (k < fvProbabilities.size() ? fvProbabilities[k] : kSysmis);
        // The value is added only when SetPercent reports that it could not set it, so a reused
        // result does not collect a second entry.
        if (!result->SetPercent(fvClusterValues[k], percent, k)) result->AddValuePercent(fvClusterValues[k], percent);
    }
}

// Blanks the optional outputs as well as the prediction, so that a reused result does not show
// numbers from an earlier case.
void TwoStepClusterModel::SetMissingOutputs(ClusteringResult* result) {
    result->SetPredictionText(std::string(), GetLongestTargetCategoryName());
    if (fOutputDist) result->SetDistance(kSysmis);
    if (fOutputProbs) SetPercentages(result, true);
}

AkScore::AkStatus TwoStepClusterModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    // The indexes are set from the first record that has a map and then kept for the records that
    // follow.
    if (!fIndexReady && record->HasMap()) {
        SetRecordIndexes(record, derivedGiven);
        fIndexReady = true;
    }
    ClusteringResult* out = ClusteringResult::Acquire(result, GetClusterTargetVar());
    const size_t clusters = fpImp->fvClusters.size();
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    // Requiring a label for every cluster here is what allows labels[winner] to be read without a
    // check at the end.
    if (clusters == 0 || labels.size() < clusters || !fpImp->fpDistance) {
        SetMissingOutputs(out);
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }
    PrepareCategories();
    TransformationDictionary* derivedFields = GetTransformationDictionary();
    const ScoreCaseRecord* derived = nullptr;
    // Derived values are computed here only when the caller has not already supplied them with the
    // record.
    if (fUsesDerivedFields && derivedFields != nullptr && !derivedGiven) {
        derived = derivedFields->GetValuesForDerivedVars(record, GetDictionary());
    }

    // The vectors are reused, so each must be reset: a count of 1 left from the last case would
    // put this one in two categories. The variances stay 0 because a single case has no spread.
    fvMeans.assign(static_cast<size_t>(fNumContinuous), 0.0);
    fvVariances.assign(static_cast<size_t>(fNumContinuous), 0.0);
    fvCounts.assign(static_cast<size_t>(fCategoryTotal), 0);
    // With an adjustment, each field starts as present (1) and is set to 0 when its value turns
    // out to be missing. Without one, the vectors stay empty, since any missing value ends the
    // scoring.
    if (fAdjustmentGiven) {
        fvContNonMissing.assign(static_cast<size_t>(fNumContinuous), 1);
        fvCatNonMissing.assign(static_cast<size_t>(fNumCategorical), 1);
    } else {
        fvContNonMissing.clear();
        fvCatNonMissing.clear();
    }
    for (size_t i = 0; i < fvFieldVars.size(); ++i) {
        const ScoreDictVar* var = fvFieldVars[i];
        const ScoreValue* value = CaseValue(fvFieldVars[i], record, derived, derivedGiven);
        // A continuous number that is not finite (NaN, an infinity) has no log-likelihood
        // distance to any cluster: it is a missing value.
        const bool nonFinite = value != nullptr && var->GetMLevel() == ScoreDictVar::CONTINUOUS &&
                               value->GetType() == ScoreValue::NUMERIC && !std::isfinite(value->GetDouble());
        const bool valid = value != nullptr && var->IsValidValue(value) && !nonFinite;
        if (!valid && !fAdjustmentGiven) {
            SetMissingOutputs(out);
            return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
        }
        const size_t ordinal = static_cast<size_t>(fvOrdinal[i]);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            double x = value != nullptr && !nonFinite ? value->GetDouble() : kSysmis;
            // A missing value skips normalisation, and its non-missing count of 0 marks the system
            // missing number stored as the mean.
            if (fAdjustmentGiven && NumericValue::IsSystemMissingValue(x)) {
                fvContNonMissing[ordinal] = 0;
            } else {
                x = NormaliseBySegment(ordinal, x);
            }
            fvMeans[ordinal] = x;
            continue;
        }
        const int category = valid ? CategoryOf(i, value) : -1;
        // A valid value with no known category is handled as missing: an error without an
        // adjustment, otherwise a count of 0 and an all-zero slice.
        if (category < 0) {
            if (!fAdjustmentGiven) {
                SetMissingOutputs(out);
                return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
            }
            fvCatNonMissing[ordinal] = 0;
            continue;
        }
        // With a slice start of 3 and category 1, slot 4 is set.
        fvCounts[static_cast<size_t>(fvSliceStart[i] + category)] = 1;
    }
    if (!fpCase) {
        fpCase = std::make_unique<VlmCFRecord>(1, fvMeans, fvVariances, fvCounts, fvContNonMissing, fvCatNonMissing);
    } else {
        fpCase->SetMeans(fvMeans);
        fpCase->SetVariances(fvVariances);
        fpCase->SetNB(fvCounts);
        fpCase->SetCntOfNonContMissing(fvContNonMissing);
        fpCase->SetCntOfNonCatMissing(fvCatNonMissing);
        // A zta kept from the previous case would not belong to the numbers just set.
        fpCase->SetZta(VlmCFRecord::kNotComputed);
    }
    fpCase->SetTightness(0.0);

    const bool thresholdSet = !NumericValue::IsEqual(kNoOutlierThreshold, fOutlierThreshold);
    // The probabilities and the outlier score need the distance to every cluster; the prediction
    // alone needs only the smallest.
    const bool keepDistances = fOutputProbs || thresholdSet;
    if (keepDistances && fvDistances.size() != clusters) fvDistances.assign(clusters, 0.0);
    double smallest = std::numeric_limits<double>::max();
    size_t winner = 0;
    for (size_t k = 0; k < clusters; ++k) {
        const double d = fpImp->fpDistance->GetDistance(fpCase.get(), fpImp->fvClusters[k].GetCFRecord());
        // The Euclidean distance is rooted only for output. The winner is chosen on the unrooted
        // number, which has the same order.
        if (keepDistances) fvDistances[k] = fpImp->fLogLikelihood ? d : std::sqrt(d);
        // The strict comparison gives a tie to the lower index: distances 2, 1, 1 choose cluster
        // 1.
        if (d < smallest) {
            smallest = d;
            winner = k;
        }
    }
    if (keepDistances) ComputeProbs(fvDistances);
    // The outlier score is the average of distance over cluster threshold, weighted by
    // probability. Distances 1 and 2 with thresholds of 2 give 0.5 * 0.731 + 1 * 0.269 = 0.634. A
    // case above fOutlierThreshold gets kNoClusterLabel and missing outputs, yet the status is the
    // same as for a normal score.
    if (thresholdSet) {
        double score = 0.0;
        for (size_t k = 0; k < clusters; ++k) {
            score += fvDistances[k] / fpImp->fvClusters[k].GetDistThreshold() * fvProbabilities[k];
        }
        if (score > fOutlierThreshold) {
            out->SetPredictionText(kNoClusterLabel, GetLongestTargetCategoryName());
            if (fOutputDist) out->SetDistance(kSysmis);
            if (fOutputProbs) SetPercentages(out, true);
            return AkScore::AkStatus();
        }
    }
    // The test uses smallest as GetDistance returned it, before any square root. Unlike an
    // outlier, a noise case keeps its distance and percentages and only its label is replaced.
    const bool noise = fpImp->fHandleNoise && smallest > fpImp->fNoiseVolume;
    if (fOutputDist) out->SetDistance(fpImp->fLogLikelihood ? smallest : std::sqrt(smallest));
    if (fOutputProbs) SetPercentages(out, false);
    out->SetPredictionText(noise ? std::string(kNoClusterLabel) : labels[winner], GetLongestTargetCategoryName());
    return AkScore::AkStatus();
}

void TwoStepClusterModel::Display(std::ostream& out) const {
    out << "TwoStepClusterModel Display:\n";
    out << "Predictor Variable Name:\n";
    const std::vector<std::string>& names = FieldNames();
    for (size_t i = 0; i < names.size(); ++i) {
        out << names[i] << "; ";
        if ((i + 1) % 10 == 0) out << "\n";
    }
    out << "\n";
    if (fpImp->fHandleNoise) out << "Noise Volume: " << fpImp->fNoiseVolume << "\n";
    out << "\nNumber Of Clusters: " << fpImp->fvClusters.size() << "\n";
    out << "Cluster stats:\n";
    for (const VlmClusterStats& stats : fpImp->fvClusters) stats.Display(out);
    out << "Distance Measure Method: " << (fpImp->fLogLikelihood ? "Loglikelihood" : "Euclidian") << "\n";
    out << "End of TwoStepClusterModel.\n";
}

} // namespace AkVelmoraScore_820

/*
 * Turns a scale feature into an ordinal one with the help of a categorical target: target
 * categories whose feature means lie close together are pooled, and the feature is cut between
 * neighbouring pools. SupervisedBinning runs the steps in a fixed order because they pass results
 * on through members: the sorted records feed the pooling, the pool means and deviations feed the
 * cut points, and the cut points go into the rule of a new feature. The source feature is excluded
 * once its replacement has been added.
 */
#include "prepfit/transformation/ADPBinningHandler.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

bool MMNWInfoLess(const MMNWInfo& a, const MMNWInfo& b) { return a.mean < b.mean; }

ADPSupervisedBinningHandler::ADPSupervisedBinningHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                                         AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    if (!Settings().IsSupervisedBinning()) return;
    const ADPVariableHandleInfo* target = fFields.GetVar(fFields.GetValidTargetVarIndex());
    if (target == nullptr || !target->IsCategoricalVariable()) AddWarning(Status::kNoCatTargetForBinning);
    if (fFields.GetValidScaleFeatureIndex().empty()) AddWarning(Status::kNoContFeatureForBinning);
}

bool ADPSupervisedBinningHandler::IsSupportOperationInSetting(const ADPSettings& settings) const {
    const ADPVariableHandleInfo* target = fFields.GetVar(fFields.GetValidTargetVarIndex());
    return settings.IsSupervisedBinning() && target != nullptr && target->IsCategoricalVariable();
}

AkStatus ADPSupervisedBinningHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) {
    if (!field->IsScaleVariable() || field->IsTargetVariable() || fOperation.GetAction() != kBinContFeature) return AkStatus();
    return SupervisedBinning(field, index);
}

// The pooling and cut steps append to these vectors, so without a reset the records and pools of
// the previous field would mix into the next one.
void ADPSupervisedBinningHandler::Reset() {
    fCount = 0;
    fValid = 0.0;
    fCritical = 0.0;
    fvPoolMeans.clear();
    fvPoolDeviations.clear();
    fvCuts.clear();
    fvRecords.clear();
}

AkStatus ADPSupervisedBinningHandler::SupervisedBinning(ADPVariableHandleInfo* field, int index) {
    Reset();
    const AkStatus status = SortMeanOfX(field);
    if (status.IsError()) return status;
    DoSupervisedBinning(Settings().GetSupervisedBinningPvalue());
    ComputeCutPointOfBins();
    return CreateNewFeatureForBinning(field, index);
}

AkStatus ADPSupervisedBinningHandler::SortMeanOfX(const ADPVariableHandleInfo* field) {
    const auto* bivariate = dynamic_cast<const ADPBivarCatTargetCont*>(field->GetBivariateStatistics());
    if (bivariate == nullptr) return Status::Error(Status::kPairwiseStatsUnfit);
    // Target categories without records have no mean to order by.
    for (const MMNWInfo& info : bivariate->GetStatisticsInfo().GetMMNWInfo()) {
        if (info.N > 0) fvRecords.push_back(info);
    }
    std::stable_sort(fvRecords.begin(), fvRecords.end(), MMNWInfoLess);
    // Counts the categories that were kept, not those of the target, so that fCount - 1 is the
    // last valid index into fvRecords.
    fCount = fvRecords.size();
    fValid = bivariate->GetStatisticsInfo().GetNumberOfValid();
    return AkStatus();
}

// Gives the largest difference between two category means that still counts as equal: the pooled
// within-category variance s2 / (fValid - k), times the average reciprocal weight h / k, scaled by
// an F quantile with k - 1 and fValid - k degrees of freedom.
double ADPSupervisedBinningHandler::CalculateCritical(double pValue) const {
    const double k = static_cast<double>(fCount);
    // With as many valid records as categories, fValid - k is 0 and the formula would divide by
    // it. The full span of the means plus 1 exceeds every difference, so all categories fall into
    // one pool.
    if (std::trunc(fValid) == k) return (fvRecords.back().mean - fvRecords.front().mean) + 1.0;
    const double f = ReVero_820::AkDistFun::IdfF(1.0 - pValue, k - 1.0, fValid - k);
    double s2 = 0.0;
    double h = 0.0;
    for (const MMNWInfo& info : fvRecords) {
        s2 += info.M2;
        h += 1.0 / info.W;
    }
    return std::sqrt(s2 * h / (k * (fValid - k))) * std::sqrt(2.0 * (k - 1.0) * f);
}

void ADPSupervisedBinningHandler::DoSupervisedBinning(double pValue) {
    // Without this return, fCount - 1 would wrap around to a huge index. No pools means no cut
    // points.
    if (fCount == 0) return;
    // With fewer than two categories, or a critical range that is not a number (the quantile
    // failed, a category of weight 0), everything is one pool.
    fCritical = fCount < 2 ? 0.0 : CalculateCritical(pValue);
    if (fCount < 2 || !std::isfinite(fCritical) || fCritical < 0.0) {
        CalculateMeanSD(0, fCount - 1);
        return;
    }
    size_t i = 0;
    while (i < fCount) {
        // Searches down from the far end for the last category within range of category i, so each
        // pool is as wide as possible. Means 1, 2, 5, 6 with a critical range of 1.5 give the
        // pools {1, 2} and {5, 6}. The negated test also treats a NaN difference as out of range,
        // and j stops at i at the latest, so the outer loop advances.
        size_t j = fCount - 1;
        while (j > i && !(std::fabs(fvRecords[j].mean - fvRecords[i].mean) <= fCritical)) --j;
        CalculateMeanSD(i, j);
        i = j + 1;
    }
}

// Pools the categories first to last, both included, from their summaries alone, without going
// back to the records.
void ADPSupervisedBinningHandler::CalculateMeanSD(size_t first, size_t last) {
    double mean = 0.0;
    double w = 0.0;
    for (size_t c = first; c <= last; ++c) {
        w += fvRecords[c].W;
        // Running weighted mean; the guard avoids 0 / 0 while the total weight is still zero.
        if (w > 0) mean += fvRecords[c].W * (fvRecords[c].mean - mean) / w;
    }
    double s = 0.0;
    double count = 0.0;
    for (size_t c = first; c <= last; ++c) {
        const double d = mean - fvRecords[c].mean;
        // The squared deviation around the pool mean is the spread between the categories plus the
        // spread M2 inside each. Means 1 and 3 with W = 2 and M2 = 0 give a pool mean of 2 and s =
        // 2 + 2 = 4.
        s += d * d * fvRecords[c].W + fvRecords[c].M2;
        count += fvRecords[c].N;
    }
    fvPoolMeans.push_back(mean);
    fvPoolDeviations.push_back(count == 1.0 ? 0.0 : std::sqrt(s / (count - 1.0)));
}

void ADPSupervisedBinningHandler::ComputeCutPointOfBins() {
    for (size_t q = 0; q + 1 < fvPoolMeans.size(); ++q) {
        const double m = fvPoolMeans[q];
        const double s = fvPoolDeviations[q];
        // The cut divides the gap in proportion to the deviations and so lies nearer to the
        // tighter pool: means 10 and 20 with deviations 1 and 3 give about 12.5. The tiny
        // constants keep the divisor above zero, and two deviations of 0 give the midpoint.
        fvCuts.push_back(m + (s + 1e-11) * (fvPoolMeans[q + 1] - m) / (s + fvPoolDeviations[q + 1] + 2e-11));
    }
}

AkStatus ADPSupervisedBinningHandler::CreateNewFeatureForBinning(ADPVariableHandleInfo* field, int index) {
    const int added = fFields.AddVar(field->GetVariableName() + Settings().GetSuffixCreateOrdinalFeatureCont(), field->GetVariableLabel(),
                                     ADPVariableHandleInfo::MeasureOrdinal, false, IAkVariable::RealStorage, fOperation);
    if (added < 0) return fFields.GetStatus();
    // The source is excluded only after AddVar has succeeded, so a failed addition leaves it in
    // use. The field pointer is used again below, which relies on AddVar leaving existing handles
    // in place.
    field->ExcludeThisVariable(fOperation, true);
    ADPTransformRule* base = fFields.GetVar(added)->GetTransformRule();
    base->AddFieldRef(field->GetVariableName(), index);
    auto* rule = dynamic_cast<ADPSupervisedBinningDiscretizationRule*>(base);
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    rule->SetCutPointOfBins(fvCuts);
    const auto* univariate = dynamic_cast<const ADPUnivarCont*>(field->GetUnivariateStatistics());
    if (univariate == nullptr) return Status::Error(Status::kWrongClass);
    rule->SetMax(univariate->GetMax());
    rule->SetMin(univariate->GetMin());
    return AkStatus();
}

} // namespace ADPTransformation_8_0_0

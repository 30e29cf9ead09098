/*
 * Replaces groups of strongly correlated scale features by one weighted sum each, and can then
 * drop features that add little about the target once that sum is known. DoTransformation lowers a
 * correlation threshold step by step; each round builds at most one new feature from the pairwise
 * correlation and covariance matrices. Candidates and groups hold positions in these matrices, and
 * Indexes translates them into positions in the field list. The rounds share one candidate list,
 * which shrinks as fields are excluded.
 */
#include "prepfit/transformation/ADPConstructFeatureHandler.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkEigenValues.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <algorithm>
#include <cmath>

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using ADPStatistic_8_0_0::ADPBivarContCont;
using ReVero_820::AkSymMatrix;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {

// Upper limit for the number of source features combined into one constructed feature.
constexpr int kMaxGroupSize = 5;

// Returns null if the list has no pairwise statistics of this class. DoTransformation checks for
// that once, and the helpers it calls then use the result directly.
const ADPBivarContCont* Pairs(const AkADP_8_0_0::ADPVariableHandleList& fields) {
    return dynamic_cast<const ADPBivarContCont*>(fields.GetBivariateStatisticsContCont());
}

} // namespace

// Fixes the width of the running number from the scale fields in use at construction time: 12 such
// fields give two digits, so the first names end in 01, 02 and so on.
ADPConstructFeatureHandler::ADPConstructFeatureSubfix::ADPConstructFeatureSubfix(const AkADP_8_0_0::ADPVariableHandleList& fields) {
    int continuous = 0;
    for (int i = 0; i < fields.Size(); ++i) {
        if (fields.GetVar(i)->IsScaleVariable() && !fields.GetVar(i)->IsExcluded()) ++continuous;
    }
    fWidth = static_cast<int>(std::to_string(continuous).size());
}

std::string ADPConstructFeatureHandler::ADPConstructFeatureSubfix::AddAndGetNewSubfix() {
    std::string text = std::to_string(++fCount);
    // Pads with leading zeros up to the fixed width; a longer number is kept whole.
    if (static_cast<int>(text.size()) < fWidth) text.insert(0, static_cast<size_t>(fWidth) - text.size(), '0');
    return text;
}

// Prepares two different exclusion reasons: one for features absorbed into a constructed one, the
// other for features dropped by the selection that follows.
ADPConstructFeatureHandler::ADPConstructFeatureHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                                       AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings), fSubfix(fields),
      fMemberExclusion(kHandleContinuousFeatures, kExcludeContFeatureOfConstruct),
      fSelectionExclusion(kHandleContinuousFeatures, kExcludeContFeature) {
    if (Settings().IsFeatureConstruction() && fFields.GetValidScaleFeatureIndex().empty()) AddWarning(Status::kNoContFeatureForConstruction);
}

AkStatus ADPConstructFeatureHandler::CheckOperationType() {
    return fOperation == ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature) ? AkStatus()
                                                                                           : Status::Error(Status::kWrongOperation);
}

bool ADPConstructFeatureHandler::IsSupportOperationInSetting(const ADPSettings& settings) const {
    return settings.IsFeatureConstruction();
}

double ADPConstructFeatureHandler::CalculatePValue(double r, double n, bool partial) {
    return CorrelationPValueComplement(r, n, partial);
}

// The entry at a matrix position is the index of that variable in the field list. Mixing up the
// two kinds of index would address the wrong field.
const std::vector<int>& ADPConstructFeatureHandler::Indexes() const { return Pairs(fFields)->GetVariableIndex(); }

AkStatus ADPConstructFeatureHandler::DoTransformation() {
    AkStatus status = CheckOperationType();
    if (status.IsError()) return status;
    if (fFields.GetValidVarCount() == 0 || !IsSupportOperationInSetting(Settings())) return status;
    const ADPBivarContCont* pairs = Pairs(fFields);
    if (pairs == nullptr) return Status::Error(Status::kPairwiseStatsUnfit);
    const int size = static_cast<int>(pairs->GetVariableIndex().size());
    // Matrix rows are addressed through the variable index, so both matrices must have exactly one
    // row per entry before any element is read.
    if (pairs->GetCorrelationSymMatrix().GetNRows() != size || pairs->GetCovarianceSymMatrix().GetNRows() != size)
        return Status::Error(Status::kPairwiseStatsUnfit);
    const int target = fFields.GetValidTargetVarIndex();
    int targetPosition = -1;
    std::vector<int> candidates;
    for (int k = 0; k < size; ++k) {
        // The target is kept out of the candidates, since it must not become part of a feature.
        // Its position stays -1 if there is no target or the matrices do not contain it, which
        // later turns off the selection.
        if (pairs->GetVariableIndex()[k] == target && target != -1) targetPosition = k;
        else candidates.push_back(k);
    }
    // Nine thresholds from 0.9 by repeated subtraction; the last lies just above 0.1.
    for (double threshold = 0.9; threshold > 0.1; threshold -= 0.1) {
        status = ConstructFeatureAndFeatureSelection(threshold, targetPosition, candidates);
        if (status.IsError() || candidates.size() < 2) break;
    }
    return status;
}

// Runs one round at a given threshold. Finding no group is a normal outcome and leaves the next,
// lower threshold to try.
AkStatus ADPConstructFeatureHandler::ConstructFeatureAndFeatureSelection(double threshold, int targetPosition, std::vector<int>& candidates) {
    RemoveExcludedVars(candidates);
    if (candidates.size() < 2) return AkStatus();
    std::vector<int> group;
    AkStatus status = FindConstructFeatures(threshold, candidates, group);
    if (status.IsError() || group.empty()) return status;
    std::vector<double> weights;
    status = CalculateCoefficientOfConstructFeatures(group, weights);
    if (status.IsError()) return status;
    status = ConstructFeatures(group, weights);
    if (status.IsError()) return status;
    // Building the feature has just excluded its members, so they must leave the list before the
    // selection tests the remaining candidates.
    RemoveExcludedVars(candidates);
    if (!candidates.empty()) status = FeatureSelection(targetPosition, group, candidates, weights);
    return status;
}

void ADPConstructFeatureHandler::RemoveExcludedVars(std::vector<int>& candidates) const {
    const std::vector<int>& indexes = Indexes();
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [this, &indexes](int c) {
                                        const ADPVariableHandleInfo* field = fFields.GetVar(indexes[static_cast<size_t>(c)]);
                                        return field == nullptr || field->IsExcluded();
                                    }),
                     candidates.end());
}

// Returns the first unvisited candidate in list order whose correlation with the member exceeds
// the threshold, not the strongest one, or -1 if there is none.
int ADPConstructFeatureHandler::FindVarInCorrelationMatrix(double threshold, int member, const std::vector<int>& visited,
                                                           const AkSymMatrix& correlations, const std::vector<int>& candidates) const {
    for (int c : candidates) {
        if (std::find(visited.begin(), visited.end(), c) != visited.end()) continue;
        if (std::fabs(correlations.GetElem(member, c)) > threshold) return c;
    }
    return -1;
}

AkStatus ADPConstructFeatureHandler::FindConstructFeatures(double threshold, const std::vector<int>& candidates, std::vector<int>& group) const {
    group.clear();
    const AkSymMatrix& r = Pairs(fFields)->GetCorrelationSymMatrix();
    // Starting from the threshold with a strict comparison means that a pair must exceed it to be
    // chosen; a NaN correlation fails the comparison and is passed over.
    double best = threshold;
    int first = -1;
    int second = -1;
    for (size_t i = 1; i < candidates.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const double v = std::fabs(r.GetElem(candidates[i], candidates[j]));
            if (v > best) {
                best = v;
                first = candidates[i];
                second = candidates[j];
            }
        }
    }
    if (first == -1) return AkStatus();
    group = {first, second};
    std::vector<int> visited = group;
    // Grows the group from the strongest pair. At a threshold of 0.7 with AB 0.95, AC 0.8, BC
    // 0.75, AD 0.75 and BD 0.3, C joins A and B, whereas D is found through A but rejected because
    // of B.
    while (group.size() < static_cast<size_t>(kMaxGroupSize)) {
        int found = -1;
        for (int member : group) {
            found = FindVarInCorrelationMatrix(threshold, member, visited, r, candidates);
            if (found != -1) break;
        }
        if (found == -1) break;
        // A rejected candidate is marked as well. It could not qualify later, since the group only
        // grows, and without the mark the same candidate would be found again without end.
        visited.push_back(found);
        const bool withAll = std::all_of(group.begin(), group.end(),
                                         [&r, found, threshold](int member) { return std::fabs(r.GetElem(member, found)) > threshold; });
        if (withAll) group.push_back(found);
    }
    return AkStatus();
}

// Derives the weights from the first eigenvector of the group's covariance matrix, so the new
// feature follows the direction that belongs to values[0].
AkStatus ADPConstructFeatureHandler::CalculateCoefficientOfConstructFeatures(const std::vector<int>& group, std::vector<double>& weights) const {
    const AkSymMatrix& c = Pairs(fFields)->GetCovarianceSymMatrix();
    const int k = static_cast<int>(group.size());
    AkSymMatrix s(k, true);
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j <= i; ++j) s.SetElem(i, j, c.GetElem(group[static_cast<size_t>(i)], group[static_cast<size_t>(j)]));
    }
    ReVero_820::AkEigenValues eigen;
    eigen.SetHMatrix(s);
    std::vector<double> values;
    ReVero_820::AkRectMatrix vectors;
    if (eigen.GetSorted(values, vectors, true) != k) return Status::Error(Status::kValueOutOfRange);
    // An eigenvector is determined only up to its sign. Making the first component non-negative
    // gives the same weights whichever sign the solver returns.
    const double sign = vectors.GetElem(0, 0) < 0 ? -1.0 : 1.0;
    weights.clear();
    // Dividing a unit eigenvector by the root of its eigenvalue gives the sum a variance of 1. Two
    // members with variance 1 and covariance 0.8 have the eigenvalue 1.8 and weights of about
    // 0.527, and 0.527 squared times 3.6 is about 1.
    for (int j = 0; j < k; ++j) weights.push_back(vectors.GetElem(0, j) * sign / std::sqrt(values[0]));
    return AkStatus();
}

AkStatus ADPConstructFeatureHandler::ConstructFeatures(const std::vector<int>& group, const std::vector<double>& weights) {
    const std::string name = Settings().GetRootNameForConstructedFea() + fSubfix.AddAndGetNewSubfix();
    const int added = fFields.AddVar(name, name, ADPVariableHandleInfo::MeasureScale, false, AkXML_820::IAkVariable::RealStorage, fOperation);
    if (added < 0) return fFields.GetStatus();
    ADPTransformRule* rule = fFields.GetVar(added)->GetTransformRule();
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    const std::vector<int>& indexes = Indexes();
    for (size_t i = 0; i < group.size(); ++i) {
        const int index = indexes[static_cast<size_t>(group[i])];
        ADPVariableHandleInfo* member = fFields.GetVar(index);
        if (member == nullptr) return Status::Error(Status::kMissingItem);
        rule->AddFieldRef(member->GetVariableName(), index);
        // The rule receives a field reference and a weight in the same pass, so the i-th parameter
        // belongs to the i-th reference. Both calls must stay in step.
        rule->AddDoubleParameter(weights[i]);
        member->ExcludeThisVariable(fMemberExclusion, true);
    }
    return AkStatus();
}

// Computes the correlation between x and the constructed feature from the covariances alone,
// without forming its values. The covariance is the weighted sum over the members, and the
// variance is the full quadratic form of the weights.
double ADPConstructFeatureHandler::CalculateRxz(int x, const std::vector<int>& group, const std::vector<double>& weights) const {
    const AkSymMatrix& c = Pairs(fFields)->GetCovarianceSymMatrix();
    double covariance = 0.0;
    double variance = 0.0;
    for (size_t i = 0; i < group.size(); ++i) {
        covariance += weights[i] * c.GetElem(group[i], x);
        for (size_t j = 0; j < group.size(); ++j) variance += weights[i] * weights[j] * c.GetElem(group[i], group[j]);
    }
    return covariance / std::sqrt(c.GetElem(x, x) * variance);
}

// Correlation of x and y after removing what the constructed feature explains in both. With rxy
// 0.5, rxz 0.6 and ryz 0.5 the result is 0.2 / (0.8 * 0.866), about 0.289.
double ADPConstructFeatureHandler::CalculatePartialCorrelation(int x, int y, const std::vector<int>& group,
                                                               const std::vector<double>& weights) const {
    const double rxy = Pairs(fFields)->GetCorrelationSymMatrix().GetElem(x, y);
    const double rxz = CalculateRxz(x, group, weights);
    const double ryz = CalculateRxz(y, group, weights);
    // If the constructed feature explains x or y almost completely, nothing is left to correlate
    // and the divisor would approach zero, so the result is set to 0.
    if (1.0 - rxz * rxz < 1e-10 || 1.0 - ryz * ryz < 1e-10) return 0.0;
    const double r = (rxy - rxz * ryz) / (std::sqrt(1.0 - rxz * rxz) * std::sqrt(1.0 - ryz * ryz));
    // Rounding can push the quotient slightly beyond 1 or -1, which is not a valid correlation.
    return std::min(1.0, std::max(-1.0, r));
}

AkStatus ADPConstructFeatureHandler::FeatureSelection(int targetPosition, const std::vector<int>& group, const std::vector<int>& candidates,
                                                      const std::vector<double>& weights) {
    if (!Settings().IsFeatureSelection() || targetPosition == -1 || group.empty()) return AkStatus();
    const ADPBivarContCont* pairs = Pairs(fFields);
    const int size = static_cast<int>(Indexes().size());
    // The matrix of valid counts is not covered by the check in DoTransformation, so its size is
    // tested here before it is read.
    if (pairs->GetCorrelationSymMatrix().GetNRows() != size || pairs->GetNumberOfValidSymMatrix().GetNRows() != size)
        return Status::Error(Status::kPairwiseStatsUnfit);
    for (int c : candidates) {
        const double r = CalculatePartialCorrelation(c, targetPosition, group, weights);
        // Uses the number of valid records of this particular pair, which can differ from one
        // candidate to the next.
        const double n = pairs->GetNumberOfValidSymMatrix().GetElem(c, targetPosition);
        // The one-sided p-value from the upper tail, as the continuous selection computes it.
        const double p = CorrelationSignificance(r, n, true);
        if (AkCommon_820::AkMV::IsMissing(p)) return Status::Error(Status::kComputationFailed);
        // A large p-value means that the candidate shows no clear relation to the target beyond
        // the constructed feature, so it is excluded. RemoveExcludedVars takes it off the
        // candidate list at the start of the next round.
        if (p > Settings().GetFeatureSelectionPvalue()) {
            ADPVariableHandleInfo* field = fFields.GetVar(Indexes()[static_cast<size_t>(c)]);
            if (field == nullptr || !CanTransformed(field)) return Status::Error(Status::kPairwiseStatsUnfit);
            field->ExcludeThisVariable(fSelectionExclusion, true);
        }
    }
    return AkStatus();
}

} // namespace ADPTransformation_8_0_0

#include "knnfit/search/KNNKdNode.h"

#include "statbase/core/AkDisplay.h"

#include <cfloat>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace KNN_800 {

using AkCommon_820::AkStatus;
using namespace AkDisplay_820;

namespace {

// The step of the box distance across a categorical cut, as a difference of the metric's
// term: 0.25 w (Euclidean) or 0.5 w (city block), below the 2 w of a category mismatch.
constexpr double kCategoricalCutStep = 0.5;

std::string Indent(int depth) {
    std::string text = "    ";
    for (int i = 0; i < depth; ++i) text += "..";
    return text;
}

// A number as the display helpers write it ("%g", classic locale).
std::string Number(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

} // namespace

double KNNSearchBound(const KNNMinKValues& list) {
    const int k = list.GetCapacity();
    return list.GetActiveNum() >= k && k > 0 ? list.GetNodes()[static_cast<size_t>(k - 1)].distance : DBL_MAX;
}

KNNKdSplit::KNNKdSplit(int cutColumn, double cutValue, double lowBound, double highBound, bool continuous,
                       const KNNFeatureList* features, const std::vector<double>* weights, int nodeNumber,
                       KNNKdNode* low, KNNKdNode* high)
    : fCutColumn(cutColumn),
      fCutValue(cutValue),
      fHighBound(highBound),
      fLowBound(lowBound),
      fpLow(low),
      fpHigh(high),
      fContinuous(continuous),
      fpFeatures(features),
      fpWeights(weights),
      fNodeNumber(nodeNumber) {}

KNNKdSplit::~KNNKdSplit() {
    delete fpLow;
    delete fpHigh;
}

AkStatus KNNKdSplit::FindNN(double boxDistance, double const* query, KNNMinKValues* list, KNNDistance* distance,
                            bool ownCase) const {
    const double w = (*fpWeights)[static_cast<size_t>(fCutColumn)];
    const double q = query[fCutColumn];
    double cutDiff = 0.0;
    if (fContinuous)
        cutDiff = -distance->CompPandBoxDiff(fCutValue, q, w);
    else
        cutDiff = distance->CompPandBoxDiff(fCutValue, q, w) == 0.0 ? kCategoricalCutStep : -kCategoricalCutStep;
    const bool lowIsNear = cutDiff < 0.0;

    AkStatus status = (lowIsNear ? fpLow : fpHigh)->FindNN(boxDistance, query, list, distance, ownCase);
    if (status.IsError()) return status;

    double boxDiff = 0.0;
    if (fContinuous) {
        boxDiff = lowIsNear ? distance->CompPandBoxDiff(fLowBound, q, w) : -distance->CompPandBoxDiff(fHighBound, q, w);
        if (boxDiff < 0.0) boxDiff = 0.0;
    }
    const double termWeight = fContinuous ? 1.0 : w;
    double cutTerm = 0.0, boxTerm = 0.0;
    status = distance->CompPow(cutDiff, termWeight, true, cutTerm);
    if (status.IsError()) return status;
    status = distance->CompPow(boxDiff, termWeight, true, boxTerm);
    if (status.IsError()) return status;
    const double farDistance = boxDistance + cutTerm - boxTerm;
    if (KNNSearchBound(*list) > farDistance)
        return (lowIsNear ? fpHigh : fpLow)->FindNN(farDistance, query, list, distance, ownCase);
    return status;
}

void KNNKdSplit::Print(int depth) const {
    fpHigh->Print(depth + 1);
    DisplayText(1, Indent(depth) + "Node Num " + std::to_string(fNodeNumber) + " Split cd " + std::to_string(fCutColumn) +
                       " cv " + Number(fCutValue) + " lbnd " + Number(fLowBound) + " hbnd " + Number(fHighBound));
    fpLow->Print(depth + 1);
}

void KNNKdSplit::Dump() const {
    DisplayI("Split", fCutColumn);
    DisplayD("cv", fCutValue);
    DisplayD("lbnd", fLowBound);
    DisplayD("hbnd", fHighBound);
    fpLow->Dump();
    fpHigh->Dump();
}

KNNKdLeaf::KNNKdLeaf(std::vector<int> bucket, const std::vector<const double*>* rows,
                     const std::vector<double>* weights, const KNNFeatureList* features, int nodeNumber,
                     int caseIdColumn)
    : fPointCount(static_cast<int>(bucket.size())),
      fvBucket(std::move(bucket)),
      fpRows(rows),
      fpWeights(weights),
      fpFeatures(features),
      fNodeNumber(nodeNumber),
      fCaseIdColumn(caseIdColumn) {}

AkStatus KNNKdLeaf::FindNN(double, double const* query, KNNMinKValues* list, KNNDistance* distance,
                           bool ownCase) const {
    const int k = list->GetCapacity();
    std::vector<KNNMKnode>& nodes = list->GetNodes();
    const std::vector<double>& weights = *fpWeights;
    double bound = KNNSearchBound(*list);
    for (int position : fvBucket) {
        const double* row = (*fpRows)[static_cast<size_t>(position)];
        double sum = 0.0;
        bool within = true;
        for (const auto& feature : *fpFeatures) {
            const int column = feature.first;
            double d = query[column] - row[column];
            if (!feature.second) d = d == 0.0 ? 0.0 : 2.0;
            double term = 0.0;
            const AkStatus status = distance->CompPow(d, weights[static_cast<size_t>(column)], feature.second, term);
            if (status.IsError()) return status;
            sum += term;
            if (sum > bound) {
                within = false;
                break;
            }
        }
        if (!within) continue;
        // The query's own training case: at distance 0 with the same whole case identifier.
        if (!ownCase && sum == 0.0 && fCaseIdColumn >= 0 && std::trunc(row[fCaseIdColumn]) == query[fCaseIdColumn])
            continue;
        int j = list->GetActiveNum();
        while (j > 0 && nodes[static_cast<size_t>(j - 1)].distance > sum) {
            nodes[static_cast<size_t>(j)] = nodes[static_cast<size_t>(j - 1)];
            --j;
        }
        nodes[static_cast<size_t>(j)].distance = sum;
        nodes[static_cast<size_t>(j)].row = position;
        if (list->GetActiveNum() < k) list->SetActiveNum(list->GetActiveNum() + 1);
        bound = KNNSearchBound(*list);
    }
    return AkStatus();
}

void KNNKdLeaf::Print(int depth) const {
    std::string bucket;
    for (int position : fvBucket) bucket += " " + std::to_string(position);
    DisplayText(1, Indent(depth) + "Leaf n " + std::to_string(fPointCount) + " Node Num " + std::to_string(fNodeNumber) +
                       " Leaves are" + bucket);
}

void KNNKdLeaf::Dump() const {
    DisplayText(1, "Dump the entire leaves start");
    DisplayI("The leaves numbers are", fPointCount);
    DisplayIV("The leaves are", fvBucket);
    DisplayText(1, "End of dump the entire leaves");
    DisplayText(1, "");
}

} // namespace KNN_800

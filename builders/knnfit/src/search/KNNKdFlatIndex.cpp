/*
 * Searches K nearest neighbours in a k-d tree stored as arrays, with weights, scales and case
 * identifiers copied in while it is built, so that a search no longer needs the training rows.
 * Reset fixes the features and metric and must precede everything else; splits and leaves are then
 * added in depth-first order, with SetHigh linking each high child once its index is known. Search
 * picks one of four compiled variants by metric and by whether all features are continuous, then
 * walks the tree recursively and narrows the caller's list in place. Failure travels up as a plain
 * bool and becomes a status only at the top.
 */
#include "knnfit/search/KNNKdFlatIndex.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/search/KNNDistance.h"
#include "knnfit/search/KNNKdNode.h"

#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// The step of the box distance across a categorical cut, as a difference of the metric's
// term: 0.25 w (Euclidean) or 0.5 w (city block), below the 2 w of a category mismatch.
constexpr double kCategoricalCutStep = 0.5;

// The term of a difference under a weight, as KNNEuclideanDis::CompPow and
// KNNCityblockDis::CompPow make it; false where the Euclidean square is not representable.
template <bool kEuclidean>
inline bool Term(double difference, double weight, bool continuous, double& term) {
    // The metric is a template argument, so each compiled variant keeps just one of the two
    // branches in its inner loop.
    if (kEuclidean) {
        if (!continuous) {
            term = weight * difference;
            return true;
        }
        if (std::fabs(difference) > kKNNSquareCheckFrom && KNNSquareOverflows(difference)) return false;
        term = weight * (difference * difference);
        return true;
    }
    term = weight * std::fabs(difference);
    return true;
}

} // namespace

// Weights are indexed by column number, not by feature position, so the vector must reach the
// highest column used.
void KNNKdFlatIndex::Reset(const std::vector<std::pair<int, bool>>& features, const std::vector<double>& weights,
                           bool euclidean, int caseIdColumn) {
    fvNodes.clear();
    fvValues.clear();
    fvPositions.clear();
    fvCaseIds.clear();
    fvColumns.clear();
    fvWeights.clear();
    fvContinuous.clear();
    for (const auto& feature : features) {
        fvColumns.push_back(feature.first);
        fvWeights.push_back(weights[static_cast<size_t>(feature.first)]);
        fvContinuous.push_back(feature.second ? 1 : 0);
    }
    // Two layouts are kept: fvWeights in feature order for the leaf loop, and this one by column
    // for AddSplit.
    fvColumnWeights = weights;
    fEuclidean = euclidean;
    fAllContinuous = true;
    // One categorical feature is enough to select the general search, which looks at the flag of
    // each feature.
    for (const auto& feature : features) fAllContinuous = fAllContinuous && feature.second;
    fCaseIdColumn = caseIdColumn;
}

// Changes only capacity, never content. If no leaf is empty, n rows make at most n leaves and n -
// 1 splits, so 2 n nodes suffice: 4 rows need 7 at most.
void KNNKdFlatIndex::Reserve(int rows) {
    if (rows <= 0) return;
    const size_t n = static_cast<size_t>(rows);
    fvNodes.reserve(2 * n);
    fvValues.reserve(n * fvColumns.size());
    fvPositions.reserve(n);
    if (fCaseIdColumn >= 0) fvCaseIds.reserve(n);
}

int KNNKdFlatIndex::AddSplit(int column, double cutValue, double lowBound, double highBound, bool continuous) {
    Node node;
    node.cutValue = cutValue;
    node.lowBound = lowBound;
    node.highBound = highBound;
    // Weight and scale are stored in the node itself, so descending needs no lookup by column. For
    // the Euclidean metric the scale is the root, as the scaled difference is squared later.
    node.weight = fvColumnWeights[static_cast<size_t>(column)];
    node.scale = fEuclidean ? std::sqrt(node.weight) : node.weight;
    node.column = column;
    node.continuous = continuous;
    fvNodes.push_back(node);
    // The caller keeps this index for SetHigh. The next node added becomes the low child, because
    // SearchNode expects it at index + 1.
    return Size() - 1;
}

// Until this is called the split has no usable high child. The same field means something else in
// a leaf, where it is the first point, so it must be given a split's index.
void KNNKdFlatIndex::SetHigh(int split, int high) { fvNodes[static_cast<size_t>(split)].next = high; }

void KNNKdFlatIndex::AddLeaf(const std::vector<int>& positions, const std::vector<const double*>& rows) {
    Node node;
    // Taken before the loop below adds to fvPositions, so it marks the leaf's first point. The
    // column is left at its default, which SearchNode must see as negative to recognise a leaf.
    node.next = static_cast<int>(fvPositions.size());
    node.count = static_cast<int>(positions.size());
    fvNodes.push_back(node);
    for (int position : positions) {
        // Each position goes through all arrays in step: point p has its position at p, its
        // identifier at p and its values from p times the number of features.
        const double* row = rows[static_cast<size_t>(position)];
        for (int column : fvColumns) fvValues.push_back(row[column]);
        fvPositions.push_back(position);
        // Truncated once here, so the search can compare directly with the query's identifier,
        // which is not truncated and therefore has to be whole to match.
        if (fCaseIdColumn >= 0) fvCaseIds.push_back(std::trunc(row[fCaseIdColumn]));
    }
}

AkStatus KNNKdFlatIndex::Search(double boxDistance, const double* query, KNNMinKValues* list, bool ownCase) const {
    // An empty index is no error; the list is simply left as it was.
    if (fvNodes.empty()) return AkStatus();
    bool ok = true;
    if (fEuclidean)
        ok = fAllContinuous ? SearchNode<true, true>(0, boxDistance, query, list, ownCase)
                            : SearchNode<true, false>(0, boxDistance, query, list, ownCase);
    else
        ok = fAllContinuous ? SearchNode<false, true>(0, boxDistance, query, list, ownCase)
                            : SearchNode<false, false>(0, boxDistance, query, list, ownCase);
    return ok ? AkStatus() : KNNStatus::Error(KNNStatus::kNoNeighbour);
}

// The nearer child first, then the farther one when its box is strictly nearer than the K-th
// neighbour (KNNKdSplit::FindNN).
template <bool kEuclidean, bool kAllContinuous>
bool KNNKdFlatIndex::SearchNode(int index, double boxDistance, const double* query, KNNMinKValues* list,
                                bool ownCase) const {
    const Node& node = fvNodes[static_cast<size_t>(index)];
    // A negative column marks a leaf and ends the recursion.
    if (node.column < 0) return SearchLeaf<kEuclidean, kAllContinuous>(node, query, list, ownCase);

    const double q = query[node.column];
    const double scaled = (node.cutValue - q) * node.scale;  // KNNDistance::CompPandBoxDiff
    double cutDiff = 0.0;
    if (node.continuous)
        cutDiff = -scaled;
    else
        cutDiff = scaled == 0.0 ? kCategoricalCutStep : -kCategoricalCutStep;
    const bool lowIsNear = cutDiff < 0.0;
    const int low = index + 1;
    const int high = node.next;

    // This call may fill or tighten the list, so the bound further down has to be read after it
    // and not before.
    if (!SearchNode<kEuclidean, kAllContinuous>(lowIsNear ? low : high, boxDistance, query, list, ownCase)) return false;

    double boxDiff = 0.0;
    if (node.continuous) {
        // The distance from the query to the near box's outer edge in this column, which
        // boxDistance already includes. In city block with weight 2, query 10, cut 5 and high
        // bound 8, the cut term is 10 and this one 4, so the far box lies 6 farther.
        boxDiff = lowIsNear ? (node.lowBound - q) * node.scale : -((node.highBound - q) * node.scale);
        // A query inside the box edge gives a negative value, which means there is nothing to take
        // out.
        if (boxDiff < 0.0) boxDiff = 0.0;
    }
    // Avoids applying the weight twice, as continuous differences were multiplied by the scale
    // above. A categorical step with weight 3 adds 0.75 in the Euclidean metric and 1.5 in city
    // block.
    const double termWeight = node.continuous ? 1.0 : node.weight;
    double cutTerm = 0.0, boxTerm = 0.0;
    // A square too large to represent ends the entire search, not just this branch.
    if (!Term<kEuclidean>(cutDiff, termWeight, true, cutTerm)) return false;
    if (!Term<kEuclidean>(boxDiff, termWeight, true, boxTerm)) return false;
    const double farDistance = boxDistance + cutTerm - boxTerm;
    // On equality the far box is skipped, since its rows could only tie with the K-th neighbour.
    if (KNNSearchBound(*list) > farDistance)
        return SearchNode<kEuclidean, kAllContinuous>(lowIsNear ? high : low, farDistance, query, list, ownCase);
    return true;
}

// Every row of the leaf against the K-th neighbour, terms summed in feature order and the sum
// abandoned once it exceeds the bound (KNNKdLeaf::FindNN).
template <bool kEuclidean, bool kAllContinuous>
bool KNNKdFlatIndex::SearchLeaf(const Node& leaf, const double* query, KNNMinKValues* list, bool ownCase) const {
    const int k = list->GetCapacity();
    // A reference into the caller's list, so every insertion below changes it directly.
    std::vector<KNNMKnode>& nodes = list->GetNodes();
    const size_t featureCount = fvColumns.size();
    const int* columns = fvColumns.data();
    const double* weights = fvWeights.data();
    const char* continuous = fvContinuous.data();
    double bound = KNNSearchBound(*list);
    for (int point = leaf.next; point < leaf.next + leaf.count; ++point) {
        const double* values = fvValues.data() + static_cast<size_t>(point) * featureCount;
        double sum = 0.0;
        bool within = true;
        for (size_t f = 0; f < featureCount; ++f) {
            double d = query[columns[f]] - values[f];
            // When kAllContinuous is true the flag array is never read and the category test below
            // disappears.
            const bool isContinuous = kAllContinuous || continuous[f] != 0;
            // Categories have no distance, only equal or different. The 2 is weighted but not
            // squared by Term, which gives 2 w for a mismatch in either metric.
            if (!isContinuous) d = d == 0.0 ? 0.0 : 2.0;
            double term = 0.0;
            if (!Term<kEuclidean>(d, weights[f], isContinuous, term)) return false;
            sum += term;
            // Stopping early saves the remaining features: with a bound of 9 and terms 5 and 6,
            // the row is dropped at 11. A sum equal to the bound passes on.
            if (sum > bound) {
                within = false;
                break;
            }
        }
        if (!within) continue;
        // The query's own training case: at distance 0 with the same whole case identifier.
        if (!ownCase && sum == 0.0 && fCaseIdColumn >= 0 && fvCaseIds[static_cast<size_t>(point)] == query[fCaseIdColumn])
            continue;
        // Starts behind the last active entry and moves larger distances back by one. With a full
        // list this uses index k, so one entry beyond the capacity must exist. A row that only
        // ties with the K-th neighbour lands there and changes none of the first k.
        int j = list->GetActiveNum();
        while (j > 0 && nodes[static_cast<size_t>(j - 1)].distance > sum) {
            nodes[static_cast<size_t>(j)] = nodes[static_cast<size_t>(j - 1)];
            --j;
        }
        nodes[static_cast<size_t>(j)].distance = sum;
        // Stores the row's position in the training data, not its place in the leaf arrays, which
        // callers do not know.
        nodes[static_cast<size_t>(j)].row = fvPositions[static_cast<size_t>(point)];
        // The count stops at k, so an entry pushed to index k falls out of the active list.
        if (list->GetActiveNum() < k) list->SetActiveNum(list->GetActiveNum() + 1);
        bound = KNNSearchBound(*list);
    }
    return true;
}

} // namespace KNN_800

/*
 * Finds the K nearest training rows with a k-d tree held in plain arrays. Reset names the features
 * and rows, SetWeights prepares the metric, and the tree is then appended node by node, parents
 * before children. A cut's low child lies directly behind it and its high child is reached by a
 * stored index; buckets hold ranges of slots whose feature values are copied into one block.
 * FindNN descends to the nearer side first and visits the farther one only if it could still
 * improve the list. Euclidean distances remain squared sums throughout, so the box distance passed
 * in must be one too.
 */
#include "knnfit/search/KNNFlatKdTree.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/search/KNNDistance.h"
#include "knnfit/search/KNNKdNode.h"

#include <cfloat>
#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// The step of the box distance across a categorical cut, as in the linked tree.
constexpr double kCategoricalCutStep = 0.5;

inline size_t U(int i) { return static_cast<size_t>(i); }

// KNNSearchBound, inlined for the search's loops.
inline double Bound(const KNNMinKValues& list) {
    // Until the list is full, any row is acceptable, hence DBL_MAX. Once it is full, the K-th
    // distance is the one to beat.
    const int k = list.GetCapacity();
    return list.GetActiveNum() >= k && k > 0 ? list.GetNodes()[U(k - 1)].distance : DBL_MAX;
}

// The metric's term of a difference, as KNNEuclideanDis and KNNCityblockDis compute it: false
// when the Euclidean square of a continuous difference would overflow.
template <bool kEuclidean>
inline bool Term(double difference, double weight, bool continuous, double& term) {
    if (!kEuclidean) {
        term = weight * std::fabs(difference);
        return true;
    }
    // A categorical difference arrives as 0 or 2 and is not squared, so a mismatch adds 2 w under
    // both metrics.
    if (!continuous) {
        term = weight * difference;
        return true;
    }
    // The cheap comparison comes first so that ordinary differences avoid the function call.
    if (std::fabs(difference) > kKNNSquareCheckFrom && KNNSquareOverflows(difference)) return false;
    term = weight * (difference * difference);
    return true;
}

} // namespace

// The rows are kept by pointer and read again during the search for case identifiers, so they must
// stay alive and unchanged in order. A negative caseIdColumn turns the check for the query's own
// case off.
void KNNFlatKdTree::Reset(const KNNFeatureList& features, const std::vector<const double*>* rows, int caseIdColumn) {
    Clear();
    fvFeatureColumns.clear();
    fvFeatureContinuous.clear();
    for (const auto& feature : features) {
        fvFeatureColumns.push_back(feature.first);
        // Held as char because SearchBucket wants a raw pointer to the flags, which
        // std::vector<bool> cannot give.
        fvFeatureContinuous.push_back(feature.second ? 1 : 0);
    }
    fpRows = rows;
    fCaseIdColumn = caseIdColumn;
}

// Drops the tree but keeps the features, weights and rows, so a new tree can be appended straight
// away.
void KNNFlatKdTree::Clear() {
    fvNodes.clear();
    fvPositions.clear();
    fvValues.clear();
}

// Returns the new node's index so that its high child can be linked later. The low subtree must be
// appended immediately afterwards, as Search takes index + 1 for it.
int KNNFlatKdTree::AppendCut(int cutColumn, double cutValue, double lowBound, double highBound, bool continuous) {
    Node node;
    node.cutColumn = cutColumn;
    node.cutValue = cutValue;
    node.lowBound = lowBound;
    node.highBound = highBound;
    node.continuous = continuous;
    fvNodes.push_back(node);
    return static_cast<int>(fvNodes.size()) - 1;
}

void KNNFlatKdTree::AppendBucket(const std::vector<int>& positions) {
    Node node;
    // Read before the positions are added, so it is the bucket's first slot.
    node.first = static_cast<int>(fvPositions.size());
    node.count = static_cast<int>(positions.size());
    fvNodes.push_back(node);
    for (int position : positions) {
        fvPositions.push_back(position);
        const double* row = (*fpRows)[U(position)];
        // Values follow feature order, one full set per slot. With 3 features, slot 4 starts at
        // value 12.
        for (int column : fvFeatureColumns) fvValues.push_back(row[column]);
    }
}

// Needs the feature columns, so it belongs after Reset. The argument is indexed by column, whereas
// fvFeatureWeights follows feature order for the bucket loop.
void KNNFlatKdTree::SetWeights(const std::vector<double>& weights, bool euclidean) {
    fEuclidean = euclidean;
    fvWeights = weights;
    fvScales.resize(weights.size());
    // The root lets a scaled difference be squared directly: weight 4 and difference 3 give 2 * 3
    // = 6, and 36 equals 4 * 9.
    for (size_t c = 0; c < weights.size(); ++c) fvScales[c] = euclidean ? std::sqrt(weights[c]) : weights[c];
    fvFeatureWeights.clear();
    for (int column : fvFeatureColumns) fvFeatureWeights.push_back(weights[U(column)]);
}

AkStatus KNNFlatKdTree::FindNN(double boxDistance, double const* query, KNNMinKValues& list, bool ownCase) const {
    if (fvNodes.empty()) return AkStatus();
    return fEuclidean ? Search<true>(0, boxDistance, query, list, ownCase)
                      : Search<false>(0, boxDistance, query, list, ownCase);
}

template <bool kEuclidean>
AkStatus KNNFlatKdTree::Search(int index, double boxDistance, double const* query, KNNMinKValues& list,
                               bool ownCase) const {
    const Node& node = fvNodes[U(index)];
    if (node.high < 0) return SearchBucket<kEuclidean>(node, query, list, ownCase);

    const int column = node.cutColumn;
    const double scale = fvScales[U(column)];
    const double q = query[column];
    // The cut's difference as the metric scales it (CompPandBoxDiff), negated for a
    // continuous column; a categorical cut steps by a fixed share.
    double cutDiff = 0.0;
    // For a continuous column the sign tells the side: negative means the query lies below the
    // cut. A query exactly on the cut goes to the high child, as does a category equal to the cut
    // value.
    if (node.continuous)
        cutDiff = -((node.cutValue - q) * scale);
    else
        cutDiff = (node.cutValue - q) * scale == 0.0 ? kCategoricalCutStep : -kCategoricalCutStep;
    const bool lowIsNear = cutDiff < 0.0;
    const int nearChild = lowIsNear ? index + 1 : node.high;
    const int farChild = lowIsNear ? node.high : index + 1;

    // Searching the near side first tightens the bound that decides below whether the far side is
    // needed.
    AkStatus status = Search<kEuclidean>(nearChild, boxDistance, query, list, ownCase);
    if (status.IsError()) return status;

    double boxDiff = 0.0;
    if (node.continuous) {
        // How far the query already lies outside the box on the near side, zero if inside. This
        // share is part of boxDistance and must be taken out before the cut's larger one goes in.
        // With Euclidean weight 1, query 1, low bound 3 and cut 5, the far box is 16 - 4 = 12
        // farther.
        boxDiff = lowIsNear ? (node.lowBound - q) * scale : -((node.highBound - q) * scale);
        if (boxDiff < 0.0) boxDiff = 0.0;
    }
    // Continuous differences already contain the weight through scale; the fixed categorical step
    // does not, so it gets the weight here.
    const double termWeight = node.continuous ? 1.0 : fvWeights[U(column)];
    double cutTerm = 0.0, boxTerm = 0.0;
    if (!Term<kEuclidean>(cutDiff, termWeight, true, cutTerm) || !Term<kEuclidean>(boxDiff, termWeight, true, boxTerm))
        return KNNStatus::Error(KNNStatus::kNoNeighbour);
    const double farDistance = boxDistance + cutTerm - boxTerm;
    // Strictly greater: a box exactly as far as the K-th neighbour cannot hold a closer row.
    if (Bound(list) > farDistance) return Search<kEuclidean>(farChild, farDistance, query, list, ownCase);
    return status;
}

template <bool kEuclidean>
AkStatus KNNFlatKdTree::SearchBucket(const Node& node, double const* query, KNNMinKValues& list, bool ownCase) const {
    const int k = list.GetCapacity();
    std::vector<KNNMKnode>& nodes = list.GetNodes();
    const size_t nFeatures = fvFeatureColumns.size();
    const int* columns = fvFeatureColumns.data();
    const char* continuous = fvFeatureContinuous.data();
    const double* weights = fvFeatureWeights.data();
    double bound = Bound(list);
    for (int slot = node.first; slot < node.first + node.count; ++slot) {
        const double* values = fvValues.data() + U(slot) * nFeatures;
        double sum = 0.0;
        bool within = true;
        for (size_t f = 0; f < nFeatures; ++f) {
            double d = query[columns[f]] - values[f];
            if (continuous[f] == 0) d = d == 0.0 ? 0.0 : 2.0;
            double term = 0.0;
            if (!Term<kEuclidean>(d, weights[f], continuous[f] != 0, term))
                return KNNStatus::Error(KNNStatus::kNoNeighbour);
            sum += term;
            // With non-negative weights the sum can only grow, so the remaining features cannot
            // bring the row back under the bound.
            if (sum > bound) {
                within = false;
                break;
            }
        }
        if (!within) continue;
        const int position = fvPositions[U(slot)];
        // The query's own training case: at distance 0 with the same whole case identifier.
        if (!ownCase && sum == 0.0 && fCaseIdColumn >= 0 &&
            std::trunc((*fpRows)[U(position)][fCaseIdColumn]) == query[fCaseIdColumn])
            continue;
        // Insertion from the back keeps the list sorted, and rows at equal distance stay in the
        // order found. When the list is full the shift writes to index k, so the vector must have
        // at least k + 1 entries. With k = 3 and distances 1, 4, 9, a sum of 2 gives 1, 2, 4 and
        // pushes 9 into the extra entry.
        int j = list.GetActiveNum();
        while (j > 0 && nodes[U(j - 1)].distance > sum) {
            nodes[U(j)] = nodes[U(j - 1)];
            --j;
        }
        nodes[U(j)].distance = sum;
        nodes[U(j)].row = position;
        if (list.GetActiveNum() < k) list.SetActiveNum(list.GetActiveNum() + 1);
        // The K-th distance may just have dropped, and the next rows should be cut off by the new
        // value.
        bound = Bound(list);
    }
    return AkStatus();
}

} // namespace KNN_800

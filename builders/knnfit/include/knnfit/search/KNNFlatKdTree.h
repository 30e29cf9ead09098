#ifndef KNNFIT_KNNFLATKDTREE_H
#define KNNFIT_KNNFLATKDTREE_H

#include "knnfit/search/KNNKdNode.h"
#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"

#include <cstddef>
#include <vector>

namespace KNN_800 {

/// The k-d tree laid out for the search: the nodes in one array in depth-first order (a cut's
/// low child right after it), and the rows of every bucket side by side with their feature
/// values copied in feature order. The search visits the nodes and rows in the order of the
/// linked tree and computes every box step and distance term with the same operations, so it
/// finds the same neighbours at the same distances; it only spares the pointer chasing, the
/// virtual calls and the status objects of every term.
class KNNFlatKdTree {
public:
    /// A cut (high >= 0: the index of its high child) or a bucket (high < 0: its rows at
    /// first .. first + count - 1).
    struct Node {
        int cutColumn = 0;
        int high = -1;
        int first = 0;
        int count = 0;
        double cutValue = 0.0;
        double lowBound = 0.0;
        double highBound = 0.0;
        bool continuous = true;
    };

    /// Empties the tree and fixes what every row copy holds: the features (column, whether
    /// continuous) in order, the rows they are read from and the case-identifier column (-1
    /// for none).
    void Reset(const KNNFeatureList& features, const std::vector<const double*>* rows, int caseIdColumn);
    /// Appends a cut and answers its index; its high child's index is set with SetHigh once the
    /// low subtree is appended.
    int AppendCut(int cutColumn, double cutValue, double lowBound, double highBound, bool continuous);
    void SetHigh(int cut, int high) { fvNodes[static_cast<std::size_t>(cut)].high = high; }
    /// Appends a bucket of the rows at these positions.
    void AppendBucket(const std::vector<int>& positions);
    bool Empty() const { return fvNodes.empty(); }
    /// The number of nodes appended.
    int Size() const { return static_cast<int>(fvNodes.size()); }
    void Clear();

    /// Sets the weight of every column (the tree's weights, fixed until the next Reset).
    void SetWeights(const std::vector<double>& weights, bool euclidean);

    /// Searches from the root, whose box is boxDistance from the query (in summed terms), into
    /// the list, under the metric SetWeights named. An overflowing Euclidean term ends the
    /// search with its status, as in the linked tree.
    AkCommon_820::AkStatus FindNN(double boxDistance, double const* query, KNNMinKValues& list, bool ownCase) const;

private:
    template <bool kEuclidean>
    AkCommon_820::AkStatus Search(int index, double boxDistance, double const* query, KNNMinKValues& list,
                                  bool ownCase) const;
    template <bool kEuclidean>
    AkCommon_820::AkStatus SearchBucket(const Node& node, double const* query, KNNMinKValues& list, bool ownCase) const;

    std::vector<Node> fvNodes;
    std::vector<int> fvPositions;
    std::vector<double> fvValues;       // per bucket row, the feature values in feature order
    std::vector<int> fvFeatureColumns;
    std::vector<char> fvFeatureContinuous;
    std::vector<double> fvFeatureWeights;
    std::vector<double> fvWeights;      // per column
    std::vector<double> fvScales;       // per column: the square root of the weight (Euclidean) or the weight
    const std::vector<const double*>* fpRows = nullptr;
    int fCaseIdColumn = -1;
    bool fEuclidean = true;
};

} // namespace KNN_800

#endif

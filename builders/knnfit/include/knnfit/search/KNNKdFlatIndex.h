#ifndef KNNFIT_KNNKDFLATINDEX_H
#define KNNFIT_KNNKDFLATINDEX_H

#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace KNN_800 {

/// The k-d tree laid out for searching: its nodes in one array, depth first (each split directly
/// followed by its low subtree), and the feature values of the rows of every leaf copied into one
/// block in the order the leaves come. The search visits the nodes and rows in the same order
/// and sums the same terms as the node objects describe them, so its answer is the same to the
/// last bit; it only saves the pointer chasing, the virtual calls and the scattered row reads.
class KNNKdFlatIndex {
public:
    /// Empties the index and fixes what every search reads: the features (column, continuous) in
    /// the order terms are summed, the weight of each column, the metric, and the column of the
    /// case identifier (negative for none).
    void Reset(const std::vector<std::pair<int, bool>>& features, const std::vector<double>& weights,
               bool euclidean, int caseIdColumn);
    /// Makes room for a tree over that many rows (at most two nodes a row).
    void Reserve(int rows);
    /// Appends a split of the column at the cut with the box bounds of the column (all
    /// unweighted) and answers its index; its low subtree is appended next, and SetHigh names
    /// the first node of its high subtree.
    int AddSplit(int column, double cutValue, double lowBound, double highBound, bool continuous);
    void SetHigh(int split, int high);
    /// Appends a leaf over the rows at these positions of the row list.
    void AddLeaf(const std::vector<int>& positions, const std::vector<const double*>& rows);
    /// The index the next node gets.
    int Size() const { return static_cast<int>(fvNodes.size()); }
    bool Empty() const { return fvNodes.empty(); }

    /// Searches the tree, whose box is boxDistance from the query (in summed terms), into the
    /// list; 200064 when a square of a difference is not representable (the search stops).
    AkCommon_820::AkStatus Search(double boxDistance, const double* query, KNNMinKValues* list, bool ownCase) const;

private:
    struct Node {
        double cutValue = 0.0;   // split: the cut, unweighted
        double lowBound = 0.0;   // split: the column's box, unweighted
        double highBound = 0.0;
        double weight = 0.0;     // split: the cut column's weight
        double scale = 0.0;      // split: sqrt(weight) (Euclidean) or weight (city block)
        int column = -1;         // split: the cut column; -1 for a leaf
        int next = 0;            // split: the first node of the high subtree; leaf: its first row
        int count = 0;           // leaf: its number of rows
        bool continuous = true;  // split: a continuous cut
    };

    // kAllContinuous: every feature is continuous, so the leaves skip the categorical test.
    template <bool kEuclidean, bool kAllContinuous>
    bool SearchNode(int node, double boxDistance, const double* query, KNNMinKValues* list, bool ownCase) const;
    template <bool kEuclidean, bool kAllContinuous>
    bool SearchLeaf(const Node& leaf, const double* query, KNNMinKValues* list, bool ownCase) const;

    std::vector<Node> fvNodes;
    std::vector<double> fvValues;     // row-major: the features of each leaf row, in feature order
    std::vector<int> fvPositions;     // the position of each leaf row in the row list
    std::vector<double> fvCaseIds;    // the whole case identifier of each leaf row (with a case-ID column)
    std::vector<int> fvColumns;       // per feature: its column
    std::vector<double> fvWeights;    // per feature: its weight
    std::vector<char> fvContinuous;   // per feature: continuous
    std::vector<double> fvColumnWeights;  // per column: its weight
    int fCaseIdColumn = -1;
    bool fEuclidean = true;
    bool fAllContinuous = true;
};

} // namespace KNN_800

#endif

#ifndef KNNFIT_KNNKDNODE_H
#define KNNFIT_KNNKDNODE_H

#include "knnfit/search/KNNKdFlatIndex.h"
#include "knnfit/search/KNNMinKValues.h"

#include <cfloat>
#include <cstddef>
#include <utility>
#include <vector>

namespace KNN_800 {

/// The features of a tree: (column, continuous) in the order distances are summed.
using KNNFeatureList = std::vector<std::pair<int, bool>>;

/// A node of the k-d tree.
class KNNKdNode {
public:
    virtual ~KNNKdNode() = default;
    /// The diagnostic outline of the subtree, indented by depth.
    virtual void Print(int depth) const = 0;
    /// The diagnostic dump of the subtree.
    virtual void Dump() const = 0;
    /// Appends the subtree to the search layout, depth first, low subtree before high.
    virtual void AppendTo(KNNKdFlatIndex& index) const = 0;
};

/// A cut of one column: the rows below the cut (a continuous column) or without the cut
/// category (a categorical one) in the low child, the others in the high child.
class KNNKdSplit : public KNNKdNode {
public:
    /// Owns both children. The cut and the bounds are unweighted.
    KNNKdSplit(int cutColumn, double cutValue, double lowBound, double highBound, bool continuous, int nodeNumber,
               KNNKdNode* low, KNNKdNode* high);
    ~KNNKdSplit() override;
    KNNKdSplit(const KNNKdSplit&) = delete;
    KNNKdSplit& operator=(const KNNKdSplit&) = delete;

    void Print(int depth) const override;
    void Dump() const override;
    void AppendTo(KNNKdFlatIndex& index) const override;

private:
    int fCutColumn;
    double fCutValue;
    double fHighBound;
    double fLowBound;
    KNNKdNode* fpLow;
    KNNKdNode* fpHigh;
    bool fContinuous;
    int fNodeNumber;
};

/// A bucket of training rows, searched one by one.
class KNNKdLeaf : public KNNKdNode {
public:
    KNNKdLeaf(std::vector<int> bucket, const std::vector<const double*>* rows, int nodeNumber);

    void Print(int depth) const override;
    void Dump() const override;
    void AppendTo(KNNKdFlatIndex& index) const override;

private:
    int fPointCount;
    std::vector<int> fvBucket;
    const std::vector<const double*>* fpRows;
    int fNodeNumber;
};

/// The search bound of a list: the distance of its last entry when it is full, else the largest
/// finite double.
inline double KNNSearchBound(const KNNMinKValues& list) {
    const int k = list.GetCapacity();
    return list.GetActiveNum() >= k && k > 0 ? list.GetNodes()[static_cast<std::size_t>(k - 1)].distance : DBL_MAX;
}

} // namespace KNN_800

#endif

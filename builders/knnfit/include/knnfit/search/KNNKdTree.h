#ifndef KNNFIT_KNNKDTREE_H
#define KNNFIT_KNNKDTREE_H

#include "knnfit/search/IKNNNearestNeighbor.h"
#include "knnfit/search/KNNDistance.h"
#include "knnfit/search/KNNKdFlatIndex.h"
#include "knnfit/search/KNNKdNode.h"

#include <utility>
#include <vector>

namespace KNN_800 {

/// a > b and a < b: the orders the tree sorts row values by.
bool SortUsingGreaterThan(double a, double b);
bool SortUsingLessThan(double a, double b);

/// The k-d tree over the training rows: built in weighted coordinates by the sliding-midpoint
/// rule (categorical features cut by one category), searched depth first, nearer child first,
/// the farther child only when its box is strictly nearer than the K-th neighbour. Exact: it
/// answers what a comparison with every indexed row answers, and among equally distant rows the
/// first one reached stays.
class KNNKdTree : public IKNNNearestNeighbor {
public:
    /// Over the preparation's rows, with the metric its settings name and weights of 1.
    explicit KNNKdTree(KNNDataPreparation const& preparation);
    ~KNNKdTree() override;
    KNNKdTree(const KNNKdTree&) = delete;
    KNNKdTree& operator=(const KNNKdTree&) = delete;

    AkCommon_820::AkStatus Optimize(std::vector<int> const& features, int fold,
                                    std::vector<double> const* weights) override;
    KNNMinKValues* FindNN(double const* query, int k, bool ownCase) override;
    void Clear() override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display() const override;
    /// The indexed rows when the flag is true, then the tree's outline.
    virtual void Print(bool withPoints) const;
    /// As Display, the rows only when the flag is true, ending with the nodes' dumps.
    virtual void Dump(bool withPoints) const;

    /// The number of indexed rows.
    int GetPointCount() const { return fPointCount; }

private:
    // (high, low) per column.
    using Bound = std::pair<double, double>;

    void SkeletonTree();
    void GetRealPtsNumAndIndx(int fold);
    void ComputeBndBoxWithWeight();
    void ContBndItem(int column, int start, int count);
    void CatBndItem(int column, int start, int count);
    int CatValDist(int column, int start, int count) const;
    KNNKdNode* recursiveKdTree(int start, int count, int nodeNumber);
    bool CheckIfAllSpreadRZero() const;
    void KdSplitter(int start, int count, int& cutColumn, double& cutValue, bool& continuous, int& lowCount);
    double ContSpreadPoint(int column, int start, int count) const;
    int CatSpreadPoint(int column, int categories, int start, int count, double& score) const;
    void ComputeMaxMinVal(int column, int start, int count, double& minValue, double& maxValue) const;
    void ContDoSplit(int column, double cutValue, int start, int count, int& br1, int& br2);
    int CatDoSplit(int column, double cutValue, int start, int count);
    void PtsIndxSort(int start, int count);
    bool IsContOrCat(int column) const;
    void ModiBndBoxForChild(int start, int count);
    void UpdateCatFeatureBndBox(int start, int count);
    void RestoreBndBoxWithoutWeight();
    double CompBoxDistance(double const* query, AkCommon_820::AkStatus& status) const;
    // m(c): the square root of the column's weight (Euclidean) or the weight (city block).
    double Scale(int column) const;
    double Weighted(int position, int column) const;

    const KNNDataPreparation* fpPreparation;
    KNNFeatureList fvFeatures;
    std::vector<std::pair<int, int>> fvCatTable;
    int fPointCount;
    int fBucketSize;
    int fColumnCount;
    const std::vector<const double*>* fpRows;
    std::vector<int> fvIndex;
    KNNKdNode* fpRoot;
    KNNKdFlatIndex fFlat;  // the tree laid out for FindNN
    std::vector<Bound> fvBox;
    AkCommon_820::AkStatus fStatus;
    bool fEuclidean;
    std::vector<double> fvWeights;
    KNNMinKValues* fpNeighbours;
    KNNDistance* fpDistance;
    int fLastK;
    int fFoldColumn;
    int fCaseIdColumn;
    mutable std::vector<int> fvCategoryCounts;  // scratch of the categorical cut, sized once per build
};

} // namespace KNN_800

#endif

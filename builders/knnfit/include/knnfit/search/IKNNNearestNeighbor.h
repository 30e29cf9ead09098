#ifndef KNNFIT_IKNNNEARESTNEIGHBOR_H
#define KNNFIT_IKNNNEARESTNEIGHBOR_H

#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"

#include <vector>

namespace KNN_800 {

class KNNDataPreparation;

/// The exact K-nearest-neighbour search over the prepared training rows.
class IKNNNearestNeighbor {
public:
    virtual ~IKNNNearestNeighbor() = default;

    /// Builds the structure over the given feature fields (distances are summed in this order),
    /// over every row (fold -1) or the rows outside the fold; weights, one per feature, replace
    /// the weights in force (null keeps them). Answers the build status.
    virtual AkCommon_820::AkStatus Optimize(std::vector<int> const& features, int fold,
                                            std::vector<double> const* weights) = 0;
    /// The structure's own list of up to k rows nearest to the query, nearest first, with their
    /// reported distances; overwritten by the next call. With the own-case flag false a row at
    /// distance exactly 0 whose truncated case identifier equals the query's is not taken. The
    /// list comes back with no entry when a distance overflows (200064) or nothing is built.
    virtual KNNMinKValues* FindNN(double const* query, int k, bool ownCase) = 0;
    /// Releases the built structure; needed before the next Optimize.
    virtual void Clear() = 0;
    /// The status of the last build or search.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// The diagnostic dump.
    virtual void Display() const = 0;

    /// A new k-d tree over the preparation when the flag is true, null otherwise; owned by the
    /// caller.
    static IKNNNearestNeighbor* CreateNearestNeighbor(bool kdTree, KNNDataPreparation const& preparation);
};

} // namespace KNN_800

#endif

#ifndef KNNFIT_KNNMINKVALUES_H
#define KNNFIT_KNNMINKVALUES_H

#include <vector>

namespace KNN_800 {

/// One neighbour: its distance and the position of its training row.
struct KNNMKnode {
    double distance = 0.0;
    int row = 0;
};

/// The reusable list of the nearest neighbours: capacity + 1 nodes, the first active ones in
/// ascending order of distance; the last node is the scratch slot of a candidate that falls off.
class KNNMinKValues {
public:
    explicit KNNMinKValues(int capacity);

    int GetCapacity() const { return fCapacity; }
    int GetActiveNum() const { return fActiveNum; }
    /// Narrows (or sets) the number of nodes in use: the k nearest without a new search.
    void SetActiveNum(int n) { fActiveNum = n; }
    const std::vector<KNNMKnode>& GetNodes() const { return fvNodes; }
    std::vector<KNNMKnode>& GetNodes() { return fvNodes; }
    /// Replaces the nodes.
    void SetNNResult(const std::vector<KNNMKnode>& nodes) { fvNodes = nodes; }

    /// The diagnostic dump for the case at the given row.
    void display(int originalCase) const;

private:
    int fCapacity;
    int fActiveNum;
    std::vector<KNNMKnode> fvNodes;
};

} // namespace KNN_800

#endif

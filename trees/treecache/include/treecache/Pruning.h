#ifndef TREECACHE_PRUNING_H
#define TREECACHE_PRUNING_H

#include <limits>
#include <unordered_map>
#include <vector>

#include "treecache/StatNodeImp.h"
#include "treesettings/Specs.h"

// Minimal cost-complexity pruning of a binary tree: the nested sequence of subtrees made by
// cutting the weakest link again and again, and the choice of one of them.
namespace statcom_800 {

// The pruning state of one node.
class PruningWork {
public:
    PruningWork() = default;
    explicit PruningWork(double risk) : fNodeRisk(risk), fBranchRisk(risk) {}
    void Init(int leaves, double nodeRisk, double branchRisk, double minComplexity, int ranking) {
        fLeaves = leaves;
        fNodeRisk = nodeRisk;
        fBranchRisk = branchRisk;
        fMinComplexity = minComplexity;
        fRanking = ranking;
    }
    // +infinity for a single leaf, else max(0, (R(t) - R(T_t)) / (leaves - 1)).
    double GetComplexity() const;
    int GetCutRanking() const { return fRanking; }
    void SetCutRanking(int k) { fRanking = k; }

    double fNodeRisk = 0;
    double fBranchRisk = 0;
    double fMinComplexity = std::numeric_limits<double>::infinity();
    int fLeaves = 1;
    int fRanking = -1;
};

using PruningMap = std::unordered_map<const StatNodeImp*, PruningWork>;

// Builds the entries of the subtree from the nodes' relative risks of the sample.
void SetupPruningWork(const StatNodeImp* node, PruningMap& map, tree_800::DataSample sample);
const StatNodeImp* FindWeakestLink(const StatNodeImp* start, const PruningMap& map, double alpha, double minimum);
// Makes the node a leaf cut at step k and brings its ancestors up to date.
void UpdateAncestors(const StatNodeImp* node, PruningMap& map, int k);
// The weakest-link sequence of the tree as the map holds it: sequence[i] is the root's entry
// after i cuts (the last one the single node), cuts[i - 1] the node cut at step i.
void BuildPruningSequence(const StatNodeImp* root, PruningMap& map, std::vector<PruningWork>* sequence,
                          std::vector<const StatNodeImp*>* cuts);
int LS_SelectSubtree(const StatNodeImp* root, const PruningMap& map, const std::vector<PruningWork>& sequence,
                     const tree_800::PruningSpec& spec);
int TS_SelectSubtree(const StatNodeImp* root, PruningMap& map, const std::vector<const StatNodeImp*>& cuts,
                     const tree_800::PruningSpec& spec);
int Select_SE_Subtree(const std::vector<PruningWork>& sequence, int start, double threshold);
// The sum of the leaves' relative risks.
double ComputeRisk(const StatNodeImp* root, tree_800::DataSample sample);
// The standard error of that risk; with a map and k > 0 the nodes cut at steps 1 .. k are
// leaves.
double ComputeRiskStd(const StatNodeImp* root, const PruningMap* map, tree_800::DataSample sample, int k);

} // namespace statcom_800

#endif

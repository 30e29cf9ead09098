/*
 * Performs cost-complexity pruning: it cuts a tree step by step at its weakest node, then picks
 * one tree from the resulting sequence. SetupPruningWork fills the map from the leaves up,
 * BuildPruningSequence makes the cuts and records their step numbers in that map, and
 * LS_SelectSubtree or TS_SelectSubtree returns the number of the chosen step. TS_SelectSubtree
 * refills the same map with test sample risks, so the learning sample's entries are lost once it
 * runs. ComputeRiskStd reads the recorded steps to find the leaves of a given tree.
 */
#include "treecache/Pruning.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "treecache/AlgSettingsUtil.h"
#include "treecommon/SystemMissing.h"

namespace statcom_800 {

using tree_800::DataSample;
using tree_800::kTestSample;

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// The entry of a split node from its two children's entries.
void Combine(const StatNodeImp* node, PruningMap& map) {
    PruningWork& w = map[node];
    const PruningWork& a = map[node->GetStatChild(0)];
    const PruningWork& b = map[node->GetStatChild(1)];
    w.fLeaves = a.fLeaves + b.fLeaves;
    w.fBranchRisk = a.fBranchRisk + b.fBranchRisk;
    // Must come last, as GetComplexity uses the leaves and branch risk set just above. Children
    // with minima 0.03 and 0.05 under a node of complexity 0.02 give 0.02.
    w.fMinComplexity = std::min({a.fMinComplexity, b.fMinComplexity, w.GetComplexity()});
}

const PruningWork& Entry(const PruningMap& map, const StatNodeImp* node) { return map.at(node); }

// A node counts as a leaf when it has no children, or when it was cut at steps 1 .. k.
bool IsPrunedLeaf(const StatNodeImp* node, const PruningMap* map, int k) {
    if (node->GetNumChildren() == 0) return true;
    if (map == nullptr || k <= 0) return false;
    auto it = map->find(node);
    // A node cut at step 3 is a leaf for k = 3 or 4, but still a split for k = 2.
    return it != map->end() && it->second.fRanking >= 1 && it->second.fRanking <= k;
}

// Stops at the highest cut on each path, so older cuts beneath it are not visited. The visitor is
// passed on by reference, which lets one set of sums grow across the recursion.
template <typename Visit>
void VisitPrunedLeaves(const StatNodeImp* node, const PruningMap* map, int k, Visit&& visit) {
    if (IsPrunedLeaf(node, map, k)) {
        visit(node);
        return;
    }
    for (unsigned i = 0; i < node->GetNumChildren(); ++i) VisitPrunedLeaves(node->GetStatChild(static_cast<int>(i)), map, k, visit);
}

double Finish(double var) {
    // Rounding can leave a tiny negative variance, which counts as zero. NaN and infinity fail the
    // next test and give the missing value.
    if (var < 0) var = 0;
    return var < DBL_MAX ? std::sqrt(var) : systemMissingValue();
}

} // namespace

// The rise in risk per leaf removed: node risk 0.30, branch risk 0.18 and 4 leaves give 0.12 / 3 =
// 0.04. A single leaf gets infinity, which avoids dividing by zero and keeps it from being the
// weakest link.
double PruningWork::GetComplexity() const {
    if (fLeaves == 1) return kInfinity;
    return std::max(0.0, (fNodeRisk - fBranchRisk) / (fLeaves - 1));
}

// Children are filled before their parent is combined. Existing entries are replaced, which is how
// TS_SelectSubtree starts afresh on a used map.
void SetupPruningWork(const StatNodeImp* node, PruningMap& map, DataSample sample) {
    map[node] = PruningWork(node->GetRelativeRisk(sample));
    if (node->GetNumChildren() < 2) return;
    SetupPruningWork(node->GetStatChild(0), map, sample);
    SetupPruningWork(node->GetStatChild(1), map, sample);
    Combine(node, map);
}

// Walks down from start to the node whose own complexity is the minimum, within a relative 1e-10.
// With the root at 0.05 and a minimum of 0.02, it follows the child whose branch holds 0.02 until
// that node is reached.
const StatNodeImp* FindWeakestLink(const StatNodeImp* start, const PruningMap& map, double alpha, double minimum) {
    const StatNodeImp* node = start;
    for (;;) {
        if (alpha <= 1e-10) return node;
        if (alpha - minimum <= std::max(minimum, alpha) * 1e-10) return node;
        if (node->GetNumChildren() < 2) return node;
        const StatNodeImp* child0 = node->GetStatChild(0);
        // Exact equality works because minima are copied upward and never recalculated. If both
        // children match, the first is taken.
        node = Entry(map, child0).fMinComplexity == minimum ? child0 : node->GetStatChild(1);
        alpha = Entry(map, node).GetComplexity();
    }
}

// Turns the node into a leaf cut at step k, then recalculates only its ancestors, from the parent
// up to the root. Entries below the node go stale but are no longer reached from above.
void UpdateAncestors(const StatNodeImp* node, PruningMap& map, int k) {
    PruningWork& w = map[node];
    w.Init(1, w.fNodeRisk, w.fNodeRisk, kInfinity, k);
    for (const StatNodeImp* p = node->GetStatParent(); p != nullptr; p = p->GetStatParent()) Combine(p, map);
}

// After the loop, sequence[k] describes the tree after k cuts and cuts[k - 1] is the node cut at
// step k, so the sequence is one entry longer. A root without children is still cut once, giving
// two entries.
void BuildPruningSequence(const StatNodeImp* root, PruningMap& map, std::vector<PruningWork>* sequence,
                          std::vector<const StatNodeImp*>* cuts) {
    int k = 1;
    do {
        // A copy is needed, because UpdateAncestors changes the root's entry.
        const PruningWork w = map[root];
        sequence->push_back(w);
        const StatNodeImp* n = FindWeakestLink(root, map, w.GetComplexity(), w.fMinComplexity);
        cuts->push_back(n);
        UpdateAncestors(n, map, k);
        ++k;
    } while (map[root].fLeaves != 1);
    sequence->push_back(map[root]);
}

int Select_SE_Subtree(const std::vector<PruningWork>& sequence, int start, double threshold) {
    int best = start;
    for (int i = start; i < static_cast<int>(sequence.size()); ++i) {
        if (sequence[static_cast<std::size_t>(i)].fBranchRisk <= threshold) best = i;
    }
    return best;
}

int LS_SelectSubtree(const StatNodeImp* root, const PruningMap& map, const std::vector<PruningWork>& sequence,
                     const tree_800::PruningSpec& spec) {
    const double r0 = sequence.front().fBranchRisk;
    int c = 0;
    // Moves to the smallest tree before the risk first exceeds that of the full tree: 0.10, 0.10,
    // 0.12 gives 1. The sequence must not be empty.
    for (std::size_t i = 1; i < sequence.size() && sequence[i].fBranchRisk <= r0; ++i) c = static_cast<int>(i);
    if (spec.GetMinRiskFlag()) return c;
    // The map must still hold the cut steps from BuildPruningSequence, since they define the
    // leaves at step c.
    const double se = ComputeRiskStd(root, &map, tree_800::kLearningSample, c);
    return Select_SE_Subtree(sequence, c, r0 + spec.GetSEFactor() * se);
}

int TS_SelectSubtree(const StatNodeImp* root, PruningMap& map, const std::vector<const StatNodeImp*>& cuts,
                     const tree_800::PruningSpec& spec) {
    SetupPruningWork(root, map, kTestSample);
    double best = map[root].fBranchRisk;
    int h = 0;
    std::vector<PruningWork> list{map[root]};
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // Repeats the cuts in their recorded order, now measured on the test sample, so the
        // positions in list match the step numbers.
        UpdateAncestors(cuts[i], map, k);
        const double d = map[root].fBranchRisk;
        list.push_back(map[root]);
        // Equal risk moves on to the later step, so ties favour the smaller tree.
        if (d <= best) {
            best = d;
            h = k;
        }
    }
    if (spec.GetMinRiskFlag()) return h;
    const double se = ComputeRiskStd(root, &map, kTestSample, h);
    return Select_SE_Subtree(list, h, best + spec.GetSEFactor() * se);
}

double ComputeRisk(const StatNodeImp* root, DataSample sample) {
    double risk = 0;
    // Without a map no cut counts, so the sum runs over the leaves of the whole tree.
    VisitPrunedLeaves(root, nullptr, 0, [&](const StatNodeImp* leaf) { risk += leaf->GetRelativeRisk(sample); });
    return risk;
}

double ComputeRiskStd(const StatNodeImp* root, const PruningMap* map, DataSample sample, int k) {
    const tree_800::AlgSettings* s = root->GetAlgSettings();
    const double total = root->GetNodeSize(sample);
    // Written this way so that NaN is turned away along with zero and negative sizes.
    if (!(total > 0)) return systemMissingValue();
    // The root's kind of information decides the method: regression here, classification further
    // down.
    if (const StatRegInfoImp* rootInfo = root->GetStatRegInfoImp(sample)) {
        (void)rootInfo;
        double s1 = 0;
        double s2 = 0;
        VisitPrunedLeaves(root, map, k, [&](const StatNodeImp* leaf) {
            const StatRegInfoImp* info = leaf->GetStatRegInfoImp(sample);
            const double share = leaf->GetNodeSize(sample) / total;
            // A leaf none of the sample reaches adds nothing (its moments are missing), as in
            // the risk itself (StatNodeImp::GetRelativeRisk).
            if (info == nullptr || share == 0) return;
            s1 += share * info->GetNodeRisk();
            s2 += share * info->GetLocSqDeviation() / total;
        });
        // s2 was already divided by the total. With total 100, s1 = 4 and s2 = 0.48, the variance
        // is 0.48 - 16 / 100 = 0.32.
        return Finish(s2 - s1 * s1 / total);
    }
    const StatClsInfoImp* rootInfo = root->GetStatClsInfoImp(sample);
    if (rootInfo == nullptr) return systemMissingValue();
    const int n = rootInfo->GetNumClasses();
    const tree_800::CostImp* cost = AlgSettingsUtil::GetCost(s);
    // A cost matrix for a different number of classes is ignored, and every wrong assignment then
    // costs 1.
    const double* matrix = cost != nullptr && cost->GetNumClasses() == n ? cost->GetMatrix(1) : nullptr;
    std::vector<double> s1(static_cast<std::size_t>(n), 0.0);
    std::vector<double> s2(static_cast<std::size_t>(n), 0.0);
    VisitPrunedLeaves(root, map, k, [&](const StatNodeImp* leaf) {
        const StatClsInfoImp* info = leaf->GetStatClsInfoImp(sample);
        const int a = leaf->GetAssignment();
        if (info == nullptr || a < 0) return;
        for (int i = 0; i < n; ++i) {
            // The row is the assigned class and the column the actual one.
            const double c = matrix != nullptr ? matrix[a * n + i] : (a == i ? 0.0 : 1.0);
            s1[static_cast<std::size_t>(i)] += c * info->GetCountOf(i);
            s2[static_cast<std::size_t>(i)] += c * c * info->GetCountOf(i);
        }
    });
    const tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(s);
    const int vector = sample == kTestSample ? 3 : 0;
    std::vector<double> pi(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // Without priors for every class the root's distribution stands in for them.
        pi[static_cast<std::size_t>(i)] = priors != nullptr && priors->GetNumClasses() >= n
                                              ? priors->Get(i, vector)
                                              : rootInfo->GetCountOf(i) / total;
    }
    const bool empirical = priors == nullptr || (priors->GetPriorType() == tree_800::kPriorsEmpirical && !priors->GetAltered());
    double var = 0;
    if (empirical) {
        // Treats all cases as one pool. With unit costs, 100 cases, 20 of them wrong, and priors
        // equal to the class shares, this gives (0.2 - 0.04) / 100 = 0.0016.
        double r = 0;
        double sum2 = 0;
        for (int i = 0; i < n; ++i) {
            const double big = rootInfo->GetCountOf(i);
            sum2 += s2[static_cast<std::size_t>(i)];
            if (big > 0) r += pi[static_cast<std::size_t>(i)] * s1[static_cast<std::size_t>(i)] / big;
        }
        var = (sum2 / total - r * r) / total;
    } else {
        // Each class adds its own variance, weighted by its prior. A class of 50 with 10 wrong at
        // unit cost and prior 0.5 adds 0.01 * 0.01 * (10 - 100 / 50) = 0.0008.
        for (int i = 0; i < n; ++i) {
            const double big = rootInfo->GetCountOf(i);
            // A class with no cases would divide by zero, so it adds nothing.
            if (!(big > 0)) continue;
            const double f = pi[static_cast<std::size_t>(i)] / big;
            var += f * f * (s2[static_cast<std::size_t>(i)] - s1[static_cast<std::size_t>(i)] * s1[static_cast<std::size_t>(i)] / big);
        }
    }
    return Finish(var);
}

} // namespace statcom_800

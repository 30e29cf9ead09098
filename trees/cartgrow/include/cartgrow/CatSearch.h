#ifndef CARTGROW_CATSEARCH_H
#define CARTGROW_CATSEARCH_H

#include <vector>

#include "cartgrow/CartPredictor.h"
#include "cartgrow/TMatrix.h"
#include "treecache/StatNodeInfo.h"

namespace cart_800 {

// The best binary split of a nominal predictor for a classification target, and its best
// surrogate split for a given primary split. With more than two classes weighing in the node
// every binary partition of the categories present in the node is visited once in Gray-code
// order, one category moving per step and its class counts moved with it; the last present
// category never moves, so it always goes right with the complement of the candidate set. With
// two classes the best partition is one of the m - 1 splits of the categories ordered by the
// first class's share, so only those are measured; the partition kept is the one the Gray-order
// loop keeps, ties included. A surrogate's agreement with the primary adds up category by
// category, so its search measures only the partitions that agree most and least (each category
// on the side where its weight agrees more, those that weigh alike placed as the first such
// partition in Gray order) and keeps the sets the Gray-order loop over every partition keeps.
//
// The counts hold one row per category code and k columns per block: block 0 the records the
// primary sent left (or every record in a competitor pass), 1 those it sent right, 2 those it
// could not place.
class ClsCatPredictor : public CatPredictor {
public:
    ClsCatPredictor() = default;
    ~ClsCatPredictor() override = default;

    void Init(const statcom_800::StatPredictor* src) override;
    bool SetComputationEngine(const ClsEngine* engine) override;
    bool InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode, const tree_800::SplitRuleImp* rule,
                         bool primaryMissing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    // The rows of a view in memory in one loop, the same counts in the same order as Update
    // row by row (a user's rule with children goes row by row).
    void UpdateRows(const skg_800::ViewTemplate& view, const double* rows, std::size_t n,
                    const signed char* children) override;
    void Compact(const skg_800::ViewTemplate* t) override;
    statcom_800::StatPredictor* ChildClone() const override;
    // The caller owns the rule.
    tree_800::SplitRuleImp* GetBestSplit() override;

    // The rows (the first `rows` when 1 <= rows < used rows, else all used) with a positive cell
    // among the first `cols` columns (every used column when cols < 1 or cols >= used columns).
    static int GetNumPresentLevels(const TMatrix<double>& m, int rows, int cols);
    // totals[j] = the sum of column j (j < k); present = the rows with a positive cell among the
    // first k columns, in row order, padded with -1 up to m entries.
    static void ComputeAggregateCounts(int m, const TMatrix<double>& c, int k, double* totals, int* present);

    const TMatrix<double>& GetCounts() const { return fCounts; }

private:
    int NumClasses() const { return fK; }
    int MaxCategories() const;
    // Once per node, after its first pass: the categories seen and the constant, constant-target
    // and too-many-categories marks from the counts of a competitor pass.
    void ComputeTotalStats();
    tree_800::NSplitRule* ComputeBestCompetitor();
    // With at most two classes weighing in the search: the categories ordered by key (the first
    // class's share) and only the m - 1 splits of that order measured, keeping the partition
    // the search over every partition keeps.
    tree_800::NSplitRule* ComputeOrderedCompetitor(const std::vector<int>& present, const std::vector<double>& key,
                                                   const double* totals);
    tree_800::NSplitRule* ComputeBestSurrogate();
    // The surrogate's own improvement over every record of its mapped categories and its
    // default child.
    void ComputeSurrogateImprovement(tree_800::NSplitRule& rule);

    TMatrix<double> fCounts;
    const ClsEngine* fpEngine = nullptr;
    int fK = 0;
    int fBlocks = 0;
};

// The best binary split of a nominal predictor for a scale target by the fall in squared
// error, and its best surrogate split for a given primary split (agreement weighted by frequency
// x case weight). The competitor search measures the m - 1 splits of the categories ordered by
// mean (the best partition is among them) and keeps the partition the Gray-order loop over every
// partition keeps; the surrogate search puts each category on the side where more of its weight
// agrees with the primary (or, the other way round, disagrees) and keeps the partition the loop
// over every partition keeps. The statistics hold element category + block x n, n the category
// entries.
class RegCatPredictor : public CatPredictor {
public:
    // root: the root's learning-sample information; its weighted count normalises improvements.
    explicit RegCatPredictor(const statcom_800::StatRegInfoImp* root);
    ~RegCatPredictor() override = default;

    void Init(const statcom_800::StatPredictor* src) override;
    bool InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode, const tree_800::SplitRuleImp* rule,
                         bool primaryMissing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    void Compact(const skg_800::ViewTemplate* t) override;
    statcom_800::StatPredictor* ChildClone() const override;
    tree_800::SplitRuleImp* GetBestSplit() override;

    // The categories with a positive weighted count in block 0 or, in a surrogate pass, in
    // block 1.
    int CheckNumPresentLevels() const;

private:
    double RootCount() const { return fpRoot != nullptr ? fpRoot->GetTWeightedCount() : 0.0; }
    int MaxCategories() const;
    double Weight(int category, int block) const;
    bool IsPresentCategory(int category) const;
    // Pools blocks 0 (and 1 in a surrogate pass) of the present categories into total, lists
    // those in present (when given) and sums block 1's weights into rightWeight (when given).
    void ComputeAggregateCounts(statcom_800::RegTargetStats& total, std::vector<int>* present,
                                double* rightWeight) const;
    // Room for category c, keeping the blocks apart.
    void GrowCategories(int c);
    void ComputeTotalStats();
    tree_800::NSplitRule* ComputeBestCompetitor();
    // The categories ordered by mean and only the m - 1 splits of that order measured, keeping
    // the partition the search over every partition keeps.
    tree_800::NSplitRule* ComputeOrderedCompetitor(const statcom_800::RegTargetStats& total,
                                                   const std::vector<int>& present);
    tree_800::NSplitRule* ComputeBestSurrogate();
    void ComputeSurrogateImprovement(tree_800::NSplitRule& rule);

    std::vector<statcom_800::RegTargetStats> fStats;
    int fN = 0;
    int fBlocks = 0;
    const statcom_800::StatRegInfoImp* fpRoot;
};

} // namespace cart_800

#endif

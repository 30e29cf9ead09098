#ifndef TREECACHE_GAINSIMP_H
#define TREECACHE_GAINSIMP_H

#include <vector>

#include "treecache/StatNodeImp.h"
#include "treesettings/TreeStatistics.h"

namespace statcom_800 {

// One row of a gains table: the nodes it summarises and its stored values.
class GainsRowStorage {
public:
    void Init(int n);
    // No nodes; every value system-missing.
    void ClearStats();
    // Appends the node unless it is the last one appended.
    void AddLinkToNode(const tree_800::Node* node);
    std::vector<const tree_800::Node*> fNodes;
    std::vector<double> fValues;
};

// A gains table of a grown tree: one row per leaf ordered by gain score, or per cumulative
// step, or per percentile of the cases. Column codes 0 to 13 (size, size share, category
// count, category share, score, index, percentile, cases to the percentile, aliases 8 to 11,
// average expense, return on investment).
class GainsImp : public tree_800::GainsIntf {
public:
    GainsImp(const tree_800::GainsSettings& settings, const StatNodeImp& root);
    int GetNumRows() const override { return static_cast<int>(fRows.size()); }
    int GetNumNodes(int row) const override;
    const tree_800::Node* GetNode(int row, int i) const override;
    bool HasColumn(int code) const override;
    double GetValue(int row, int code) const override;
    tree_800::GainsIntf* Clone() const override { return new GainsImp(*this); }

    double Get(const GainsRowStorage& row, int code) const;
    int GetColumnPos(int code) const { return code >= 0 && code <= 13 ? fPos[code] : -1; }
    void InitRowStorage(GainsRowStorage* row) const { row->Init(GetNumColumns()); }
    int GetNumColumns() const;

    static double ComputeClassGainScore(const StatNodeImp& node, int c, tree_800::DataSample s, double x);
    double ComputeNodeGainScore(const StatNodeImp& node, tree_800::DataSample s, bool profit) const;
    double ComputeNodeGainIndex(const StatNodeImp& node, tree_800::DataSample s) const;
    double ComputeClassGainIndex(const StatNodeImp& node, int c, tree_800::DataSample s) const;

private:
    GainsImp(const tree_800::GainsSettings& settings, const StatNodeImp& root, bool basic);
    void SetPositions(bool classification);
    void BuildBasic();
    void BuildCumulative(const GainsImp& basic);
    void BuildPercentiles(const GainsImp& basic);
    void Set(GainsRowStorage& row, int code, double v) const;

    tree_800::GainsSettings fSettings;
    const StatNodeImp* fpRoot;
    std::vector<GainsRowStorage> fRows;
    int fPos[14];
    int fOffset = 0;
};

} // namespace statcom_800

#endif

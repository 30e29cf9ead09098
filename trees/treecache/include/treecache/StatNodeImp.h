#ifndef TREECACHE_STATNODEIMP_H
#define TREECACHE_STATNODEIMP_H

#include <cstdint>
#include <string>
#include <vector>

#include "treecache/Canceler.h"
#include "treecache/NodeDataSource.h"
#include "treecache/StatNodeInfo.h"
#include "treecache/StatPredictor.h"
#include "treecache/TArray.h"
#include "treecache/TreeProgressReport.h"
#include "treecommon/Progress.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"

namespace statcom_800 {

// What every node of one tree shares: the target's limits seen by the root's data pass, the
// id counter and the settings copy (owned).
class CommonNodeData {
public:
    static const int fNumTargetBins;

    CommonNodeData();
    CommonNodeData(const CommonNodeData&) = delete;
    CommonNodeData& operator=(const CommonNodeData&) = delete;
    ~CommonNodeData();

    unsigned AllocateId() { return fIdCounter++; }
    void ResetIdBase() { fIdCounter = 0; }
    bool HasTargetLimits() const { return fTargetMax >= fTargetMin; }
    int GetNumBins() const { return fNumTargetBins; }
    double GetTargetMin() const { return fTargetMin; }
    double GetTargetMax() const { return fTargetMax; }
    void WidenTargetLimits(double y);
    void ResetTargetLimits();
    // Takes the settings over (deleting earlier ones).
    void SetSettings(tree_800::AlgSettings* settings);
    const tree_800::AlgSettings* GetSettings() const { return fpSettings; }
    tree_800::AlgSettings* GetSettings() { return fpSettings; }

private:
    double fTargetMin;
    double fTargetMax;
    std::uint32_t fIdCounter = 0;
    tree_800::AlgSettings* fpSettings = nullptr;
};

// The tree node of the growers: the node's cached records, one predictor state per
// predictor, the learning and test statistics, the stop flags, competitor and surrogate
// handling, the check of a user's split and the class assignment from priors and costs.
class StatNodeImp : public tree_800::NodeImp {
public:
    // Terminal status bits.
    static constexpr std::uint32_t kBelowParentSize = 0x001;
    static constexpr std::uint32_t kMaxDepth = 0x002;
    static constexpr std::uint32_t kBelowChildSize = 0x004;
    static constexpr std::uint32_t kPure = 0x010;
    static constexpr std::uint32_t kNoValidSplit = 0x020;
    static constexpr std::uint32_t kForcedTerminal = 0x040;
    static constexpr std::uint32_t kBelowParentPercent = 0x080;
    static constexpr std::uint32_t kBelowChildPercent = 0x100;
    static constexpr std::uint32_t kTerminalMask = 0xFFF;
    static constexpr std::uint32_t kTestCurrent = 0x1000;
    // Data-source ownership: owned; owned and each child gets a stub clone of it.
    static constexpr std::uint32_t kOwnsSource = 0x2000;
    static constexpr std::uint32_t kOwnsSourceStubs = 0x4000;
    static constexpr std::uint32_t kOwnershipMask = kOwnsSource | kOwnsSourceStubs;
    static constexpr unsigned kChildrenRemoved = 4;

    explicit StatNodeImp(CommonNodeData& data);
    // A fresh node of the same tree: only the other's node data is taken.
    StatNodeImp(const StatNodeImp& other);
    StatNodeImp& operator=(const StatNodeImp&) = delete;
    ~StatNodeImp() override;

    double GetNodeSize(tree_800::DataSample s) const override;
    double GetUnweightedNodeSize(tree_800::DataSample s) const override;
    // Classification: the class info's percent size (priors taken into account); regression:
    // the share of the root's count. System-missing without the information.
    double GetPercentageNodeSize(tree_800::DataSample s) const override;
    int GetAssignment() const override;

    virtual int GetNumPredictors() const;
    // Removes the children; with merge the branch's data first comes back to this node, and
    // when that fails nothing changes and the answer is false.
    virtual bool RemoveChildren(bool merge);
    virtual bool IsClassificationNode() const;
    virtual StatNodeImp* ChildClone() const = 0;
    virtual int GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                                TreeProgressReport& report, const tree_800::SplitRuleImp* rule) = 0;
    virtual int CheckStopRules();

    void RefreshId() { SetId(fpData->AllocateId()); }
    void SetGrowthState(unsigned s) { fGrowthState = s; }
    unsigned GetGrowthState() const { return fGrowthState; }
    StatNodeImp* GetRoot();
    const StatNodeImp* GetRoot() const;
    bool Parent(StatNodeImp*& out) const;
    bool Child(int i, StatNodeImp*& out) const;
    StatNodeImp* GetStatChild(int i) const;
    StatNodeImp* GetStatParent() const;
    void AddChild(StatNodeImp* child);
    skg_800::NodeDataSource* GetDataSource() const { return fpSource; }
    void SetDataSource(skg_800::NodeDataSource* source, bool own);
    bool OwnsDataSource() const { return (fStatus & kOwnershipMask) != 0; }
    // Sets the ownership bits to 0x4000 (children get stub clones).
    void SetStubOwnership() { fStatus = (fStatus & ~kOwnershipMask) | kOwnsSourceStubs; }
    bool MergeBranchDataSources();
    void RemoveCustomCompetitors();
    void SortCompetitors();
    void SortSurrogates();
    void AddCompetitor(tree_800::SplitRuleImp* rule, bool sort);
    void AddSurrogate(tree_800::SplitRuleImp* rule);
    void TruncateCompetitors();
    void TruncateSurrogates();
    tree_800::SplitRuleImp* FindMatchingCompetitor(const tree_800::SplitRuleImp& rule) const;
    void CreateChildrenNodes(const tree_800::SplitRuleImp* rule);
    void CompactPredictors(const skg_800::ViewTemplate* view);
    int CheckChildSizeStopRules();
    int CheckCustomRule(const tree_800::SplitRuleImp& rule) const;
    int CheckRuleMappings(const tree_800::SplitRuleImp& rule) const;
    int CheckBinaryRuleMappings(const tree_800::SplitRuleImp& rule) const;
    std::uint32_t GetTerminalStatus() const { return fStatus & kTerminalMask; }
    void AddTerminalStatus(std::uint32_t bits) { fStatus |= (bits & kTerminalMask); }
    void ClearTerminalStatus() { fStatus &= ~kTerminalMask; }
    bool IsTerminal() const { return GetTerminalStatus() != 0; }
    bool IsForcedTerminal() const { return GetTerminalStatus() == kForcedTerminal; }
    bool HasForcedSplit() const;
    void UpdateNodeTable(const skg_800::Observation& o);
    void ComputeNodeAssignment();
    bool NeedsHistogramCounts() const;
    // The histogram bin of a target value within the tree's target limits.
    int GetTargetBin(double y) const;
    int GetNumProgressSlices() const;
    StatClsInfoImp* GetStatClsInfoImp(tree_800::DataSample s) const { return fpCls[s]; }
    StatRegInfoImp* GetStatRegInfoImp(tree_800::DataSample s) const { return fpReg[s]; }
    double GetAbsoluteRisk(tree_800::DataSample s) const;
    double GetRelativeRisk(tree_800::DataSample s) const;
    const tree_800::AlgSettings* GetAlgSettings() const { return fpData->GetSettings(); }
    CommonNodeData& GetNodeData() const { return *fpData; }
    const TArray<double>& GetWeightedClassCounts() const { return fWeighted; }

    // The predictor states (owned).
    std::vector<StatPredictor*>& GetPredictors() { return fPredictors; }
    const std::vector<StatPredictor*>& GetPredictors() const { return fPredictors; }
    StatPredictor* GetPredictor(int i) const;
    void AddPredictor(StatPredictor* p) { fPredictors.push_back(p); }

    void ResetTestStatistics();
    void UpdateTestStatistics(double target, double weight);
    void SetTestStatisticsCurrent();
    bool AreTestStatisticsCurrent() const { return (fStatus & kTestCurrent) != 0; }

    std::string ToString() const;

private:
    void Construct();

    std::uint32_t fStatus = 0;
    skg_800::NodeDataSource* fpSource = nullptr;
    CommonNodeData* fpData;
    TArray<double> fWeighted;
    std::vector<StatPredictor*> fPredictors;
    unsigned fGrowthState = 0;
    // The infos the base owns, as their own class.
    StatClsInfoImp* fpCls[2] = {nullptr, nullptr};
    StatRegInfoImp* fpReg[2] = {nullptr, nullptr};
};

// Prefix order within a subtree: a node before its children, children in order.
template <typename NodeT>
class PrefixStatNodeIteratorT {
public:
    // The node after `current` within the subtree of `top`: top when current is null; null at
    // the end.
    static NodeT* PrefixFindNext(NodeT* top, NodeT* current) {
        if (current == nullptr) return top;
        if (current->GetNumChildren() > 0) return current->GetStatChild(0);
        NodeT* node = current;
        while (node != top && node != nullptr) {
            NodeT* parent = node->GetStatParent();
            if (parent == nullptr) return nullptr;
            const unsigned n = parent->GetNumChildren();
            for (unsigned i = 0; i + 1 < n; ++i) {
                if (parent->GetStatChild(static_cast<int>(i)) == node) return parent->GetStatChild(static_cast<int>(i + 1));
            }
            node = parent;
        }
        return nullptr;
    }
};
using PrefixStatNodeIterator = PrefixStatNodeIteratorT<StatNodeImp>;
using ConstPrefixStatNodeIterator = PrefixStatNodeIteratorT<const StatNodeImp>;

} // namespace statcom_800

#endif

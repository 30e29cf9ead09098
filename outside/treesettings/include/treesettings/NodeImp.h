#ifndef TREESETTINGS_NODEIMP_H
#define TREESETTINGS_NODEIMP_H

#include <memory>
#include <vector>

#include "treesettings/NodeInfo.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeTypes.h"

namespace tree_800 {

// A node of a tree. It owns its children, its competitor splits (competitor 0 is the split the
// node is split by), its surrogate splits, its predictor information and the information of
// each sample it is given.
class NodeImp {
public:
    NodeImp() = default;
    NodeImp(const NodeImp&) = delete;
    NodeImp& operator=(const NodeImp&) = delete;
    virtual ~NodeImp();

    unsigned GetId() const { return fId; }
    void SetId(unsigned id) { fId = id; }
    NodeImp* GetParent() const { return fpParent; }
    bool IsRoot() const { return fpParent == nullptr; }

    unsigned GetNumChildren() const { return static_cast<unsigned>(fChildren.size()); }
    NodeImp* GetChild(unsigned i) const { return i < fChildren.size() ? fChildren[i] : nullptr; }
    // Takes the child over and makes this node its parent.
    void AddChild(NodeImp* child);
    // Deletes the children (and their branches); with the flag the split rules go as well.
    void RemoveChildren(bool removeRules);
    // Entry j of the order is the new position of child j; false, with nothing changed, when
    // the order is not a permutation of the children.
    bool ReorderSiblings(const std::vector<int>& order);
    // The position of the child with the largest learning size; -1 without children.
    int GetBiggestChildPos() const;

    unsigned GetNumCompetitors() const { return static_cast<unsigned>(fCompetitors.size()); }
    const SplitRuleImp* GetCompetitorImp(unsigned i) const;
    // A new copy (caller owns), null outside the list.
    SplitRuleImp* GetCompetitor(unsigned i) const;
    void AddCompetitor(SplitRuleImp* rule) { fCompetitors.emplace_back(rule); }
    unsigned GetNumSurrogates() const { return static_cast<unsigned>(fSurrogates.size()); }
    const SplitRuleImp* GetSurrogateImp(unsigned i) const;
    SplitRuleImp* GetSurrogate(unsigned i) const;
    void AddSurrogate(SplitRuleImp* rule) { fSurrogates.emplace_back(rule); }

    // Takes the information over; null when the node has none of that kind.
    void SetClsInfo(DataSample s, ClsInfoImp* info) { fCls[s].reset(info); }
    void SetRegInfo(DataSample s, RegInfoImp* info) { fReg[s].reset(info); }
    const ClsInfoImp* GetClsInfo(DataSample s) const { return fCls[s].get(); }
    const RegInfoImp* GetRegInfo(DataSample s) const { return fReg[s].get(); }

    // The sizes set by SetNodeSize; a node class that counts its records answers its own.
    virtual double GetNodeSize(DataSample s) const { return fSize[s]; }
    virtual double GetUnweightedNodeSize(DataSample s) const { return fUnweightedSize[s]; }
    void SetNodeSize(DataSample s, double weighted, double unweighted) {
        fSize[s] = weighted;
        fUnweightedSize[s] = unweighted;
    }
    // The node's size over the root's in that sample; 0 when the root is empty.
    double GetPercentSize(DataSample s) const;
    // The node's share of the sample as its node class measures it (by default GetPercentSize).
    virtual double GetPercentageNodeSize(DataSample s) const { return GetPercentSize(s); }
    // The predicted class of the learning sample; -1 without class information.
    virtual int GetAssignment() const;

    // Predictor information, taken over; null when absent.
    void SetPredictor(int i, PredictorImp* p);
    const PredictorImp* GetPredictor(int i) const;
    bool GetPredictorRange(int i, double* low, double* high) const;

    // The child a record goes to: the split (competitor 0), else each surrogate in order, else
    // the split's default child; -1 when none of them routes it or the node has no split.
    virtual int Classify(const double* values) const;
    // Follows the record down while Classify routes it and answers the node where it stops.
    // With a target node: that node when the record reaches it, else null.
    const NodeImp* DropObservationThroughTree(const double* values, const NodeImp* target = nullptr) const;

protected:
    // The lists themselves, for node classes that order, insert and remove splits.
    std::vector<NodeImp*>& ChildList() { return fChildren; }
    std::vector<std::unique_ptr<SplitRuleImp>>& CompetitorList() { return fCompetitors; }
    std::vector<std::unique_ptr<SplitRuleImp>>& SurrogateList() { return fSurrogates; }

private:
    unsigned fId = 0;
    NodeImp* fpParent = nullptr;
    std::vector<NodeImp*> fChildren;
    std::vector<std::unique_ptr<SplitRuleImp>> fCompetitors;
    std::vector<std::unique_ptr<SplitRuleImp>> fSurrogates;
    std::vector<std::unique_ptr<PredictorImp>> fPredictors;
    std::unique_ptr<ClsInfoImp> fCls[2];
    std::unique_ptr<RegInfoImp> fReg[2];
    double fSize[2] = {0, 0};
    double fUnweightedSize[2] = {0, 0};
};
using Node = NodeImp;

// Visits a tree node before its children, children in order. HasMore answers 0 while nodes
// remain.
class PrefixNodeIterator {
public:
    explicit PrefixNodeIterator(const Node* root);
    int HasMore() const { return fStack.empty() ? 1 : 0; }
    // The next node; null when none remains.
    const Node* Next();

private:
    std::vector<const Node*> fStack;
};

} // namespace tree_800

#endif

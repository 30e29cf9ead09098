/*
 * Holds the tree's nodes with their figures per sample, and sends records down the tree. A node
 * owns its children and rules: the first competitor is the split in force, and the surrogates
 * stand in when that split cannot place a record. Classify picks a child within one node, and
 * DropObservationThroughTree repeats it until it meets a leaf, the target or a record that cannot
 * be placed. Rules name children by position, so their mappings and the child list must agree on
 * the order.
 */
#include "treesettings/NodeImp.h"

#include "treecommon/SystemMissing.h"

namespace tree_800 {

ClsInfoImp::ClsInfoImp(int numClasses)
    : fCounts(static_cast<std::size_t>(numClasses < 0 ? 0 : numClasses), 0.0),
      fProbabilities(fCounts.size(), -1.0) {}

// The total moves by the difference, so setting a class twice does not count it twice: 8 and then
// 5 leaves 5 in fTotal. Unlike AddClassCount, this does not grow the list, so the class must
// already exist.
void ClsInfoImp::SetClassCount(int i, double count) {
    fTotal += count - fCounts[static_cast<std::size_t>(i)];
    fCounts[static_cast<std::size_t>(i)] = count;
}

void ClsInfoImp::AddClassCount(int i, double w) {
    if (static_cast<std::size_t>(i) >= fCounts.size()) {
        fCounts.resize(static_cast<std::size_t>(i) + 1, 0.0);
        fProbabilities.resize(fCounts.size(), -1.0);
    }
    fCounts[static_cast<std::size_t>(i)] += w;
    fTotal += w;
}

void ClsInfoImp::Reset(int n) {
    fCounts.assign(static_cast<std::size_t>(n < 0 ? 0 : n), 0.0);
    fProbabilities.assign(fCounts.size(), -1.0);
    fTotal = 0;
    fRecords = 0;
}

double ClsInfoImp::GetClassPercent(int i) const {
    return fTotal > 0 ? fCounts[static_cast<std::size_t>(i)] / fTotal : 0.0;
}

RegInfoImp::RegInfoImp()
    : fMean(systemMissingValue()), fMin(systemMissingValue()), fMax(systemMissingValue()) {}

double RegInfoImp::GetStatistic(int flag) const {
    auto it = fStatistics.find(flag);
    return it == fStatistics.end() ? systemMissingValue() : it->second;
}

NodeImp::~NodeImp() {
    for (NodeImp* child : fChildren) delete child;
}

void NodeImp::AddChild(NodeImp* child) {
    child->fpParent = this;
    fChildren.push_back(child);
}

// Without removeRules the split stays on a node that is now a leaf; DropObservationThroughTree
// looks for children before it asks the rules, so the walk still ends here.
void NodeImp::RemoveChildren(bool removeRules) {
    for (NodeImp* child : fChildren) delete child;
    fChildren.clear();
    if (removeRules) {
        fCompetitors.clear();
        fSurrogates.clear();
    }
}

bool NodeImp::ReorderSiblings(const std::vector<int>& order) {
    const std::size_t n = fChildren.size();
    if (order.size() != n) return false;
    std::vector<NodeImp*> moved(n, nullptr);
    for (std::size_t j = 0; j < n; ++j) {
        const int to = order[j];
        // A duplicate shows up as a slot that is already filled. The new order is built aside, so
        // a rejected one leaves the children as they were.
        if (to < 0 || static_cast<std::size_t>(to) >= n || moved[static_cast<std::size_t>(to)] != nullptr) {
            return false;
        }
        moved[static_cast<std::size_t>(to)] = fChildren[j];
    }
    fChildren.swap(moved);
    return true;
}

int NodeImp::GetBiggestChildPos() const {
    int best = -1;
    for (std::size_t i = 0; i < fChildren.size(); ++i) {
        // Strictly greater, so the first of equally large children wins; a node without children
        // gives -1.
        if (best < 0 || fChildren[i]->GetNodeSize(kLearningSample) >
                            fChildren[static_cast<std::size_t>(best)]->GetNodeSize(kLearningSample)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

const SplitRuleImp* NodeImp::GetCompetitorImp(unsigned i) const {
    return i < fCompetitors.size() ? fCompetitors[i].get() : nullptr;
}
// Returns a copy that the caller must delete, while GetCompetitorImp lends the node's own rule.
SplitRuleImp* NodeImp::GetCompetitor(unsigned i) const {
    const SplitRuleImp* r = GetCompetitorImp(i);
    return r != nullptr ? r->Clone() : nullptr;
}
const SplitRuleImp* NodeImp::GetSurrogateImp(unsigned i) const {
    return i < fSurrogates.size() ? fSurrogates[i].get() : nullptr;
}
SplitRuleImp* NodeImp::GetSurrogate(unsigned i) const {
    const SplitRuleImp* r = GetSurrogateImp(i);
    return r != nullptr ? r->Clone() : nullptr;
}

double NodeImp::GetPercentSize(DataSample s) const {
    const NodeImp* root = this;
    while (root->fpParent != nullptr) root = root->fpParent;
    const double total = root->GetNodeSize(s);
    return total > 0 ? GetNodeSize(s) / total : 0.0;
}

int NodeImp::GetAssignment() const {
    const ClsInfoImp* info = GetClsInfo(kLearningSample);
    return info != nullptr ? info->GetPrediction() : -1;
}

void NodeImp::SetPredictor(int i, PredictorImp* p) {
    // The node takes ownership of p, so a rejected index has to delete it here or it would leak.
    if (i < 0) {
        delete p;
        return;
    }
    if (static_cast<std::size_t>(i) >= fPredictors.size()) fPredictors.resize(static_cast<std::size_t>(i) + 1);
    fPredictors[static_cast<std::size_t>(i)].reset(p);
}

const PredictorImp* NodeImp::GetPredictor(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= fPredictors.size()) return nullptr;
    return fPredictors[static_cast<std::size_t>(i)].get();
}

bool NodeImp::GetPredictorRange(int i, double* low, double* high) const {
    const PredictorImp* p = GetPredictor(i);
    if (p == nullptr) return false;
    if (low != nullptr) *low = p->GetLow();
    if (high != nullptr) *high = p->GetHigh();
    return true;
}

int NodeImp::Classify(const double* values) const {
    if (fCompetitors.empty()) return -1;
    int child = fCompetitors[0]->Route(values);
    if (child >= 0) return child;
    for (const auto& surrogate : fSurrogates) {
        child = surrogate->Route(values);
        if (child >= 0) return child;
    }
    // A default position beyond the existing children counts as no default.
    const int fallback = fCompetitors[0]->GetDefaultChild();
    return fallback >= 0 && static_cast<std::size_t>(fallback) < fChildren.size() ? fallback : -1;
}

const NodeImp* NodeImp::DropObservationThroughTree(const double* values, const NodeImp* target) const {
    const NodeImp* node = this;
    while (node != target) {
        if (node->fChildren.empty()) break;
        const int child = node->Classify(values);
        // A rule limits its answer by its own child count, which may differ from the number of
        // children attached here.
        if (child < 0 || static_cast<std::size_t>(child) >= node->fChildren.size()) break;
        node = node->fChildren[static_cast<std::size_t>(child)];
    }
    // With a target, ending anywhere else means that the record does not reach it.
    if (target != nullptr) return node == target ? node : nullptr;
    return node;
}

PrefixNodeIterator::PrefixNodeIterator(const Node* root) {
    if (root != nullptr) fStack.push_back(root);
}

const Node* PrefixNodeIterator::Next() {
    if (fStack.empty()) return nullptr;
    const Node* node = fStack.back();
    fStack.pop_back();
    // Children are pushed last to first so that child 0 is popped next: a parent comes before its
    // children, and siblings come in order.
    for (unsigned i = node->GetNumChildren(); i-- > 0;) fStack.push_back(node->GetChild(i));
    return node;
}

} // namespace tree_800

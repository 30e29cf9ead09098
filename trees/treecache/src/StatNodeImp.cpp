/*
 * Holds one decision-tree node's statistics, candidate split rules and data source. Construct
 * sizes the per-sample statistics from the shared settings, with index 0 for the learning sample
 * and index 1 for the test sample. UpdateNodeTable then takes records one at a time, and
 * ComputeNodeAssignment turns class counts into probabilities, a prediction and a size share, all
 * relative to the root. Root counts must therefore be complete before any node is assigned, and
 * the root's regression records must be seen before deeper nodes are binned. Stop checks leave
 * their reasons as bits in fStatus, which also carries source ownership.
 */
#include "treecache/StatNodeImp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"
#include "treecache/SplitRuleSort.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeutil/SkUtils.h"

namespace statcom_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using tree_800::DataSample;
using tree_800::kLearningSample;
using tree_800::kTestSample;
using tree_800::SplitRuleImp;

// Both the histogram size passed to Init and the index from GetTargetBin come from this constant,
// so bin indexes stay within 0 to 9.
const int CommonNodeData::fNumTargetBins = 10;

// The limits start inverted so that the first target sets both: with y = 5, min(inf, 5) and
// max(-inf, 5) are both 5.
CommonNodeData::CommonNodeData() : fTargetMin(skg_800::GetInfinity()), fTargetMax(-skg_800::GetInfinity()) {}

CommonNodeData::~CommonNodeData() { delete fpSettings; }

void CommonNodeData::WidenTargetLimits(double y) {
    fTargetMin = std::min(fTargetMin, y);
    fTargetMax = std::max(fTargetMax, y);
}

void CommonNodeData::ResetTargetLimits() {
    fTargetMin = skg_800::GetInfinity();
    fTargetMax = -skg_800::GetInfinity();
}

// Takes ownership of the settings. Passing the pointer already held must not delete it, or the
// stored pointer would dangle.
void CommonNodeData::SetSettings(tree_800::AlgSettings* settings) {
    if (settings != fpSettings) delete fpSettings;
    fpSettings = settings;
}

StatNodeImp::StatNodeImp(CommonNodeData& data) : fpData(&data) { Construct(); }

// Shares only the common data with the other node. The base is default-built and Construct
// allocates a new id and empty statistics, so no counts, rules or children are carried over.
StatNodeImp::StatNodeImp(const StatNodeImp& other) : tree_800::NodeImp(), fpData(other.fpData) { Construct(); }

void StatNodeImp::Construct() {
    SetId(fpData->AllocateId());
    const tree_800::AlgSettings* s = fpData->GetSettings();
    const bool test = s != nullptr && s->GetValidationSpec().GetValidationType() == tree_800::kValidationTestSample;
    // Without a test sample there is nothing to gather, so the test statistics count as current
    // from the start.
    if (!test) fStatus |= kTestCurrent;
    if (s == nullptr) return;
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    if (AlgSettingsUtil::IsForClassificationTree(s)) {
        const int n = AlgSettingsUtil::GetNumClasses(s);
        for (int i = 0; i < (test ? 2 : 1); ++i) {
            fpCls[i] = new StatClsInfoImp();
            fpCls[i]->Init(n);
            SetClsInfo(static_cast<DataSample>(i), fpCls[i]);
        }
        // A non-zero capacity here later tells UpdateNodeTable and ComputeNodeAssignment to work
        // with case-weighted counts.
        if (core.GetCaseWeightFlag() && n > 0) fWeighted.Init(n, false);
    } else {
        const bool type2 = s->GetAlgorithmType() == tree_800::kChaidRegression;
        for (int i = 0; i < (test ? 2 : 1); ++i) {
            fpReg[i] = new StatRegInfoImp();
            fpReg[i]->Init(CommonNodeData::fNumTargetBins, core.GetFreqWeightFlag(), core.GetCaseWeightFlag(), type2,
                           i == 1);
            SetRegInfo(static_cast<DataSample>(i), fpReg[i]);
        }
    }
}

StatNodeImp::~StatNodeImp() {
    // Children may borrow fpSource, so they are detached before it is deleted. The base version is
    // called directly because no merge of their data is wanted here.
    NodeImp::RemoveChildren(false);
    if (OwnsDataSource()) delete fpSource;
    fpSource = nullptr;
    for (StatPredictor* p : fPredictors) delete p;
    fWeighted.Free();
}

double StatNodeImp::GetNodeSize(DataSample s) const {
    if (fpCls[s] != nullptr) return fpCls[s]->GetCount();
    if (fpReg[s] != nullptr) return fpReg[s]->GetCount();
    return 0.0;
}

// A regression node keeps a separate record count only when a frequency weight is in use;
// otherwise its ordinary count is returned.
double StatNodeImp::GetUnweightedNodeSize(DataSample s) const {
    if (fpCls[s] != nullptr) return fpCls[s]->GetRecordCount();
    if (fpReg[s] != nullptr) {
        return fpReg[s]->KeepsStatistic(StatRegInfoImp::kRecords) ? fpReg[s]->GetStatistic(StatRegInfoImp::kRecords)
                                                                 : fpReg[s]->GetCount();
    }
    return 0.0;
}

// For classes this returns a stored share, which ComputeNodeAssignment or SetTestStatisticsCurrent
// must have set. For regression it is computed on demand: 50 in the node and 200 in the root give
// 0.25.
double StatNodeImp::GetPercentageNodeSize(DataSample s) const {
    if (fpCls[s] != nullptr) return fpCls[s]->GetPercentSize();
    if (fpReg[s] != nullptr) {
        const double total = GetRoot()->GetNodeSize(s);
        return total > 0 ? fpReg[s]->GetCount() / total : systemMissingValue();
    }
    return systemMissingValue();
}

int StatNodeImp::GetAssignment() const { return fpCls[0] != nullptr ? fpCls[0]->GetPrediction() : -1; }

int StatNodeImp::GetNumPredictors() const {
    const tree_800::AlgSettings* s = GetAlgSettings();
    return s != nullptr ? s->GetCoreSettings().GetNumPredictors() : 0;
}

bool StatNodeImp::IsClassificationNode() const {
    const tree_800::AlgSettings* s = GetAlgSettings();
    return s == nullptr || AlgSettingsUtil::IsForClassificationTree(s);
}

StatNodeImp* StatNodeImp::GetRoot() {
    StatNodeImp* node = this;
    while (node->GetStatParent() != nullptr) node = node->GetStatParent();
    return node;
}

const StatNodeImp* StatNodeImp::GetRoot() const {
    const StatNodeImp* node = this;
    while (node->GetStatParent() != nullptr) node = node->GetStatParent();
    return node;
}

StatNodeImp* StatNodeImp::GetStatParent() const { return static_cast<StatNodeImp*>(GetParent()); }

StatNodeImp* StatNodeImp::GetStatChild(int i) const {
    return i < 0 ? nullptr : static_cast<StatNodeImp*>(GetChild(static_cast<unsigned>(i)));
}

bool StatNodeImp::Parent(StatNodeImp*& out) const {
    out = GetStatParent();
    return out != nullptr;
}

// On a bad index out is left untouched, unlike Parent, which writes a null pointer when there is
// no parent.
bool StatNodeImp::Child(int i, StatNodeImp*& out) const {
    if (i < 0 || static_cast<unsigned>(i) >= GetNumChildren()) return false;
    out = GetStatChild(i);
    return true;
}

StatPredictor* StatNodeImp::GetPredictor(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < fPredictors.size() ? fPredictors[static_cast<std::size_t>(i)]
                                                                      : nullptr;
}

void StatNodeImp::AddChild(StatNodeImp* child) {
    NodeImp::AddChild(child);
    // A node that owns its source in stub mode gives each child a stub clone of its own. Otherwise
    // the child borrows the same pointer, so this node's source must outlive the child's use of
    // it.
    if ((fStatus & kOwnershipMask) == kOwnsSourceStubs && fpSource != nullptr) {
        child->SetDataSource(fpSource->StubClone(), true);
    } else {
        child->SetDataSource(fpSource, false);
    }
}

void StatNodeImp::SetDataSource(skg_800::NodeDataSource* source, bool own) {
    // Only a source this node owns is deleted: a borrowed one belongs to an ancestor.
    if (source != fpSource && OwnsDataSource()) delete fpSource;
    fpSource = source;
    if (own) {
        // An existing stub mark is kept when the source is replaced, so that AddChild goes on
        // cloning stubs for later children.
        if ((fStatus & kOwnsSourceStubs) == 0) fStatus |= kOwnsSource;
    } else {
        // Clearing both ownership bits keeps the destructor from deleting a source that another
        // node owns.
        fStatus &= ~kOwnershipMask;
    }
}

// With merge set, the data held by the leaves is pulled up first. If that fails or throws, the
// method returns false before the growth state or the children have been changed.
bool StatNodeImp::RemoveChildren(bool merge) {
    if (merge) {
        bool merged = false;
        try {
            merged = MergeBranchDataSources();
        } catch (...) {
            merged = false;
        }
        if (!merged) return false;
    }
    fGrowthState = kChildrenRemoved;
    // Only the merging path readies the node to be split again: forced rules go, the remaining
    // competitors are re-sorted and the predictors may update once more.
    if (merge) {
        RemoveCustomCompetitors();
        SortCompetitors();
        for (StatPredictor* p : fPredictors) p->AllowUpdate(StatPredictor::kUpdate4);
    }
    NodeImp::RemoveChildren(false);
    return true;
}

bool StatNodeImp::MergeBranchDataSources() {
    // A node that still has its own source needs nothing from its descendants, and that counts as
    // success.
    if (GetNumChildren() == 0 || fpSource != nullptr) return true;
    std::vector<skg_800::NodeDataSource*> sources;
    for (StatNodeImp* node = PrefixStatNodeIterator::PrefixFindNext(this, nullptr); node != nullptr;
         node = PrefixStatNodeIterator::PrefixFindNext(this, node)) {
        if (node->GetNumChildren() == 0 && node->fpSource != nullptr) sources.push_back(node->fpSource);
    }
    if (sources.empty()) return true;
    // The stub receives the combined data. While the unique_ptr holds it, a failed or throwing
    // merge frees it; only success hands it to this node as an owned source.
    std::unique_ptr<skg_800::NodeDataSource> stub(sources.front()->StubClone());
    if (stub->MergeFrom(sources) != 0) return false;
    SetDataSource(stub.release(), true);
    return true;
}

// Drops the rules that lack kRuleProperty1. The list owns its rules, so pointers to the erased
// ones become invalid.
void StatNodeImp::RemoveCustomCompetitors() {
    auto& list = CompetitorList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<SplitRuleImp>& r) {
                                  return !r->HasProperty(tree_800::kRuleProperty1);
                              }),
               list.end());
}

namespace {

// Sorts with the tolerant predicate. The predicate's ties are not transitive, so only a
// stable merge sort is safe with it: an unstable sort may step outside the range.
void SortRules(std::vector<std::unique_ptr<SplitRuleImp>>& list, const SplitRuleSortPredicate& less) {
    std::stable_sort(list.begin(), list.end(),
                     [&less](const std::unique_ptr<SplitRuleImp>& a, const std::unique_ptr<SplitRuleImp>& b) {
                         return less(a.get(), b.get());
                     });
}

} // namespace

void StatNodeImp::SortCompetitors() {
    auto& list = CompetitorList();
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (list.empty() || s == nullptr) return;
    const SplitRuleSortPredicate less(s->GetAlgorithmType(), false);
    if (s->GetAlgorithmType() != tree_800::kQuest) {
        SortRules(list, less);
        return;
    }
    // For QUEST, rules with a chi-square statistic and those without are sorted apart, then merged
    // by comparing the two heads. When the predicate does not put the chi-square rule first, as in
    // a tie, the other rule goes ahead.
    std::vector<std::unique_ptr<SplitRuleImp>> chi;
    std::vector<std::unique_ptr<SplitRuleImp>> other;
    for (auto& r : list) (r->HasStatistic(tree_800::kChiSquare) ? chi : other).push_back(std::move(r));
    SortRules(chi, less);
    SortRules(other, less);
    // The entries were moved from and are now null, so they must be cleared before the list is
    // refilled.
    list.clear();
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < chi.size() && b < other.size()) {
        if (less(chi[a].get(), other[b].get())) {
            list.push_back(std::move(chi[a++]));
        } else {
            list.push_back(std::move(other[b++]));
        }
    }
    for (; a < chi.size(); ++a) list.push_back(std::move(chi[a]));
    for (; b < other.size(); ++b) list.push_back(std::move(other[b]));
}

void StatNodeImp::SortSurrogates() {
    auto& list = SurrogateList();
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (list.empty() || s == nullptr) return;
    SortRules(list, SplitRuleSortPredicate(s->GetAlgorithmType(), true));
}

// Takes ownership of the rule. One without kRuleProperty1 first evicts its own kind, so it
// replaces an earlier forced rule. It goes to the front, and stays there only if no sort follows.
void StatNodeImp::AddCompetitor(SplitRuleImp* rule, bool sort) {
    if (rule == nullptr) return;
    if (!rule->HasProperty(tree_800::kRuleProperty1)) RemoveCustomCompetitors();
    auto& list = CompetitorList();
    list.insert(list.begin(), std::unique_ptr<SplitRuleImp>(rule));
    if (sort) SortCompetitors();
}

// Takes ownership and inserts at the front, so until SortSurrogates runs the latest surrogate
// comes first.
void StatNodeImp::AddSurrogate(SplitRuleImp* rule) {
    if (rule == nullptr) return;
    auto& list = SurrogateList();
    list.insert(list.begin(), std::unique_ptr<SplitRuleImp>(rule));
}

void StatNodeImp::TruncateCompetitors() {
    auto& list = CompetitorList();
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (s == nullptr) return;
    std::size_t m = static_cast<std::size_t>(std::max(s->GetMaxCompetitors(), 0));
    // A custom rule at the front does not use up the limit: with a maximum of 5, the list may hold
    // that rule plus 5 others.
    if (!list.empty() && list.front()->HasProperty(tree_800::kRuleCustom)) ++m;
    if (list.size() > m) list.resize(m);
}

void StatNodeImp::TruncateSurrogates() {
    auto& list = SurrogateList();
    const std::size_t m = static_cast<std::size_t>(std::max(AlgSettingsUtil::GetMaxNumSurrogates(GetAlgSettings()), 0));
    if (list.size() > m) list.resize(m);
}

// Returns a clone that the caller must own, marked as custom, or null if nothing matches. The
// competitor in the list keeps its own properties.
SplitRuleImp* StatNodeImp::FindMatchingCompetitor(const SplitRuleImp& rule) const {
    for (unsigned i = 0; i < GetNumCompetitors(); ++i) {
        const SplitRuleImp* c = GetCompetitorImp(i);
        const int cmp = c->Compare(rule);
        // A comparison result of 1 is good enough only when the given rule has no children of its
        // own; otherwise the result must be 0.
        if (cmp == 0 || (cmp == 1 && rule.GetNumChildren() == 0)) {
            SplitRuleImp* clone = c->Clone();
            if (clone == nullptr) continue;
            clone->SetProperty(tree_800::kRuleCustom, true);
            return clone;
        }
    }
    return nullptr;
}

void StatNodeImp::CreateChildrenNodes(const SplitRuleImp* rule) {
    const SplitRuleImp* first = GetCompetitorImp(0);
    if (rule == nullptr) rule = first;
    if (rule == nullptr) return;
    int n = rule->GetNumChildren();
    // The first competitor gets one extra child when it names neither a missing-value child nor a
    // default child, so a two-way rule then makes three nodes. Any other rule gets exactly its own
    // number.
    if (rule == first && rule->GetMissingValueMapping() < 0 && rule->GetDefaultChild() < 0) ++n;
    for (int i = 0; i < n; ++i) AddChild(ChildClone());
}

void StatNodeImp::CompactPredictors(const skg_800::ViewTemplate* view) {
    for (StatPredictor* p : fPredictors) p->Compact(view);
}

// All checks run even after one has failed, so several reasons can be set together. Bits are only
// added here, never cleared.
int StatNodeImp::CheckStopRules() {
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (s == nullptr) return static_cast<int>(GetTerminalStatus());
    const tree_800::StopRule& stop = s->GetStopRule();
    int depth = 0;
    for (const StatNodeImp* p = GetStatParent(); p != nullptr; p = p->GetStatParent()) ++depth;
    // The root has depth 0, so a maximum depth of 3 stops nodes at depth 3 and allows splits at
    // depths 0 to 2.
    if (depth >= stop.GetMaxDepth()) fStatus |= kMaxDepth;
    const double size = GetNodeSize(kLearningSample);
    if (size < stop.GetMinParentSize()) fStatus |= kBelowParentSize;
    const double rootSize = GetRoot()->GetNodeSize(kLearningSample);
    // The limit is a percentage of the root: 30 of 1000 is 0.03, which falls below a 5 percent
    // limit of 0.05. The rootSize test avoids dividing by zero.
    if (rootSize > 0 && size / rootSize < stop.GetMinParentPercent() / 100.0) fStatus |= kBelowParentPercent;
    if (fpCls[0] != nullptr) {
        const tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(s);
        int classes = 0;
        // Two usable classes are enough to show that the node is not pure, so counting stops
        // there. A class with a count below 1 or a prior of zero does not qualify.
        for (int c = 0; c < fpCls[0]->GetNumClasses() && classes < 2; ++c) {
            if (fpCls[0]->GetClassCount(c) < 1.0) continue;
            if (priors != nullptr && c < priors->GetNumClasses() && !(priors->Get(c) > 0)) continue;
            ++classes;
        }
        if (classes < 2) fStatus |= kPure;
    } else if (fpReg[0] != nullptr) {
        // The negated comparison makes a NaN deviation count as pure as well.
        if (!(fpReg[0]->GetStdDev() >= MathUtils::TOLERANCE)) fStatus |= kPure;
    }
    return static_cast<int>(GetTerminalStatus());
}

// Needs the children to exist with their learning statistics filled. A single undersized child is
// enough to flag this parent, and only the two child-size bits are returned.
int StatNodeImp::CheckChildSizeStopRules() {
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (s == nullptr) return 0;
    const tree_800::StopRule& stop = s->GetStopRule();
    const double rootSize = GetRoot()->GetNodeSize(kLearningSample);
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        const double size = GetStatChild(static_cast<int>(i))->GetNodeSize(kLearningSample);
        if (size < stop.GetMinChildSize()) fStatus |= kBelowChildSize;
        if (rootSize > 0 && size / rootSize < stop.GetMinChildPercent() / 100.0) fStatus |= kBelowChildPercent;
    }
    return static_cast<int>(fStatus & (kBelowChildSize | kBelowChildPercent));
}

// Returns 0 when the rule is acceptable, otherwise a status code. The order of the tests decides
// which code is reported when several apply.
int StatNodeImp::CheckCustomRule(const SplitRuleImp& rule) const {
    const int index = rule.GetPredictorIndex();
    if (index < 0 || index >= GetNumPredictors()) return static_cast<int>(codes::kRuleCutOutOfRange);
    const StatPredictor* p = GetPredictor(index);
    if (p != nullptr && p->SeesTargetConstant()) return static_cast<int>(codes::kNothingGrown);
    if (p != nullptr && p->IsConstant()) return static_cast<int>(codes::kRuleNotValid);
    if (rule.GetNumChildren() == 1) return static_cast<int>(codes::kRuleCutOutOfRange);
    if ((GetTerminalStatus() & (kPure | kNoValidSplit)) != 0) return static_cast<int>(codes::kNothingGrown);
    // A rule without children names only a predictor, so there are no mappings to check.
    if (rule.GetNumChildren() < 2) return 0;
    const tree_800::AlgSettings* s = GetAlgSettings();
    // The settings cannot be null at this point: without them GetNumPredictors returns 0 and the
    // index test above has already rejected the rule.
    const tree_800::AlgorithmType type = s->GetAlgorithmType();
    // The rule must map missing values exactly when the predictor has them and processes them; one
    // without the other is a mismatch.
    const bool missingOk = p == nullptr || ((p->HasMissingValues() && p->ProcessesMissingValues()) ==
                                            (rule.GetMissingValueMapping() >= 0));
    if (type == tree_800::kChaidRegression || type == tree_800::kChaidClassification) {
        return missingOk ? 0 : static_cast<int>(codes::kRuleCutOutOfRange);
    }
    // Only the two CHAID types, handled above, accept more than two children.
    if (rule.GetNumChildren() > 2) return static_cast<int>(codes::kRuleCutOutOfRange);
    try {
        if (AlgSettingsUtil::GetPredictorMeasure(s, index) == global_800::kNominal) return CheckRuleMappings(rule);
    } catch (...) {
        return static_cast<int>(codes::kRuleCutOutOfRange);
    }
    if (dynamic_cast<const tree_800::OSplitRule*>(&rule) == nullptr) return static_cast<int>(codes::kRuleCutOutOfRange);
    return CheckBinaryRuleMappings(rule);
}

// Accepts a nominal rule only if each observed value maps to an existing child and no child is
// left empty. With values 1, 2 and 3 all mapped to child 0 of two, child 1 receives nothing and
// the rule is rejected. If the predictor cannot supply its values, the rule passes unchecked.
int StatNodeImp::CheckRuleMappings(const SplitRuleImp& rule) const {
    const StatPredictor* p = GetPredictor(rule.GetPredictorIndex());
    int n = 0;
    if (p == nullptr || !p->GetNumValues(&n) || n <= 0) return 0;
    std::vector<double> values(static_cast<std::size_t>(n));
    if (!p->GetValues(values.data(), n)) return 0;
    const auto* nominal = dynamic_cast<const tree_800::NSplitRule*>(&rule);
    if (nominal == nullptr) return static_cast<int>(codes::kRuleCutOutOfRange);
    const int kids = rule.GetNumChildren();
    std::vector<bool> receives(static_cast<std::size_t>(std::max(kids, 0)), false);
    const bool missing = p->HasMissingValues() && p->ProcessesMissingValues();
    if (missing != (rule.GetMissingValueMapping() >= 0)) return static_cast<int>(codes::kRuleCutOutOfRange);
    if (rule.GetMissingValueMapping() >= 0 && rule.GetMissingValueMapping() < kids) {
        // Missing values count as content, so a child that receives nothing else is still not
        // empty.
        receives[static_cast<std::size_t>(rule.GetMissingValueMapping())] = true;
    }
    for (double v : values) {
        const int child = nominal->GetCatMapping(static_cast<int>(v));
        if (child < 0 || child >= kids) return static_cast<int>(codes::kRuleCutOutOfRange);
        receives[static_cast<std::size_t>(child)] = true;
    }
    for (bool r : receives) {
        if (!r) return static_cast<int>(codes::kRuleCutOutOfRange);
    }
    return 0;
}

int StatNodeImp::CheckBinaryRuleMappings(const SplitRuleImp& rule) const {
    const StatPredictor* p = GetPredictor(rule.GetPredictorIndex());
    double low = 0;
    double high = 0;
    if (p == nullptr || !p->GetValueRange(&low, &high)) return 0;
    const auto* ordered = dynamic_cast<const tree_800::OSplitRule*>(&rule);
    if (ordered == nullptr) return static_cast<int>(codes::kRuleCutOutOfRange);
    const double cut = ordered->GetCutPoint();
    // A missing cut point is valid only if the predictor has missing values and processes them.
    if (cut == systemMissingValue()) {
        return p->HasMissingValues() && p->ProcessesMissingValues() ? 0 : static_cast<int>(codes::kRuleCutOutOfRange);
    }
    // The bounds are deliberately uneven. With values from 1 to 5, a cut at 5 is rejected while a
    // cut at 1 is accepted.
    if (cut > high - MathUtils::TOLERANCE || cut < low - MathUtils::TOLERANCE) {
        return static_cast<int>(codes::kRuleCutOutOfRange);
    }
    return 0;
}

// Looks only at the front competitor, which is where AddCompetitor puts a forced rule when it is
// not asked to sort.
bool StatNodeImp::HasForcedSplit() const {
    const SplitRuleImp* first = GetCompetitorImp(0);
    return first != nullptr && !first->HasProperty(tree_800::kRuleProperty1);
}

// Maps a target to one of equal-width bins over the shared limits: with limits 0 and 50, y = 12
// gives 10 * 12 / 50 = 2.4, hence bin 2. Targets outside the limits, as test records may have,
// fall into the end bins.
int StatNodeImp::GetTargetBin(double y) const {
    const int bins = CommonNodeData::fNumTargetBins;
    const double lo = fpData->GetTargetMin();
    const double hi = fpData->GetTargetMax();
    // Equal limits must return here, as the formula below would divide by zero.
    if (y <= lo || lo == hi) return 0;
    if (y >= hi) return bins - 1;
    const int bin = static_cast<int>(std::floor(bins * (y - lo) / (hi - lo)));
    return std::min(std::max(bin, 0), bins - 1);
}

void StatNodeImp::UpdateNodeTable(const skg_800::Observation& o) {
    const double y = o.GetTarget();
    const double f = o.GetFreqWeight();
    if (fpCls[0] != nullptr) {
        // A code outside the classes (negative, missing, too large) counts nowhere.
        if (!(y >= 0 && y < fpCls[0]->GetNumClasses())) return;
        const int c = static_cast<int>(y);
        fpCls[0]->UpdateClassCount(c, f);
        if (fWeighted.GetCapacity() > 0) fWeighted.AddAtGrow(c, f * o.GetCaseWeight());
        return;
    }
    if (fpReg[0] == nullptr) return;
    // The root cannot be binned yet, because the limits are known only after all its records have
    // been seen. It widens them instead, and its bins stay empty for NeedsHistogramCounts to
    // report.
    if (GetParent() != nullptr) {
        fpReg[0]->UpdateBinCount(GetTargetBin(y), f);
    } else {
        fpData->WidenTargetLimits(y);
    }
    fpReg[0]->UpdateStatistics(y, f, o.GetCaseWeight());
}

// Weighs each class by its share of the root's count times its prior. With root counts 80 and 20,
// node counts 30 and 10 and priors of 0.5, the values are 0.1875 and 0.25, so at equal costs class
// 1 is predicted although class 0 has more records.
void StatNodeImp::ComputeNodeAssignment() {
    StatClsInfoImp* info = fpCls[0];
    if (info == nullptr) return;
    const StatNodeImp* root = GetRoot();
    const StatClsInfoImp* rootInfo = root->fpCls[0];
    const int n = info->GetNumClasses();
    const bool weighted = fWeighted.GetCapacity() > 0;
    auto count = [weighted](const StatNodeImp* node, int c) {
        return weighted ? node->fWeighted.Get(c) : node->fpCls[0]->GetCountOf(c);
    };
    const tree_800::AlgSettings* s = GetAlgSettings();
    const tree_800::PriorsImp* priors = s != nullptr ? AlgSettingsUtil::GetPriors(s) : nullptr;
    const tree_800::CostImp* cost = s != nullptr ? AlgSettingsUtil::GetCost(s) : nullptr;
    const double* pi = priors != nullptr && priors->GetNumClasses() >= n ? priors->GetValues(2) : nullptr;
    const double* matrix = cost != nullptr && cost->GetNumClasses() == n ? cost->GetMatrix(1) : nullptr;
    double rootTotal = 0;
    for (int c = 0; c < n; ++c) rootTotal += count(root, c);
    std::vector<double> p(static_cast<std::size_t>(n), 0.0);
    double sum = 0;
    for (int c = 0; c < n; ++c) {
        const double big = count(root, c);
        if (big > 0) {
            // Without priors the root's own distribution stands in for them.
            const double prior = pi != nullptr ? pi[c] : big / rootTotal;
            p[static_cast<std::size_t>(c)] = count(this, c) / big * prior;
        }
        sum += p[static_cast<std::size_t>(c)];
    }
    // If no class has weight, the stored probabilities are left as they were rather than divided
    // by zero.
    if (sum > 0) {
        for (int c = 0; c < n; ++c) info->SetClassProbability(c, p[static_cast<std::size_t>(c)] / sum);
    }
    int best = -1;
    double bestCost = DBL_MAX;
    const double tol = 1e-10 * n;
    for (int j = 0; j < n; ++j) {
        double costJ = 0;
        for (int k = 0; k < n; ++k) {
            if (!(count(root, k) > 0)) continue;
            // Rows are predicted classes and columns actual ones. Without a matching matrix, each
            // wrong class costs 1.
            const double c = matrix != nullptr ? matrix[j * n + k] : (j == k ? 0.0 : 1.0);
            costJ += p[static_cast<std::size_t>(k)] * c;
        }
        // A later class must be cheaper by more than the tolerance, so rounding noise cannot
        // change the choice and ties keep the lower index.
        if (costJ + tol < bestCost) {
            best = j;
            // In a near tie, a class present in the node displaces a chosen class that has no
            // count there.
            bestCost = costJ;
        } else if (costJ < bestCost + tol && best >= 0 && info->GetCountOf(best) == 0 && info->GetCountOf(j) > 0) {
            best = j;
            bestCost = costJ;
        }
    }
    info->SetPrediction(best);
    if (rootInfo != nullptr) {
        const double* pi1 = priors != nullptr && priors->GetNumClasses() >= n ? priors->GetValues(1) : nullptr;
        if (pi1 != nullptr) {
            info->SetPercentSize(info->ComputeNodePercent(pi1, *rootInfo));
        } else {
            info->SetPercentSize(rootInfo->GetCount() > 0 ? info->GetCount() / rootInfo->GetCount()
                                                          : systemMissingValue());
        }
    }
}

// True only for a regression node whose bins are all empty, as the root's are after its first
// pass.
bool StatNodeImp::NeedsHistogramCounts() const {
    if (fpReg[0] == nullptr) return false;
    for (int b = 0; b < fpReg[0]->GetNumBins(); ++b) {
        if (fpReg[0]->GetBinSize(b) > 0) return false;
    }
    return true;
}

int StatNodeImp::GetNumProgressSlices() const {
    return fpSource != nullptr ? 7 * static_cast<int>(fpSource->GetNodeDataViews().size()) : 7;
}

double StatNodeImp::GetAbsoluteRisk(DataSample s) const {
    if (fpReg[s] != nullptr) return fpReg[s]->GetNodeRisk();
    const StatClsInfoImp* info = fpCls[s];
    const StatClsInfoImp* rootInfo = GetRoot()->fpCls[s];
    if (info == nullptr || rootInfo == nullptr) return systemMissingValue();
    const tree_800::AlgSettings* st = GetAlgSettings();
    const tree_800::PriorsImp* priors = st != nullptr ? AlgSettingsUtil::GetPriors(st) : nullptr;
    const tree_800::CostImp* cost = st != nullptr ? AlgSettingsUtil::GetCost(st) : nullptr;
    const int vector = s == kTestSample ? 3 : 1;
    // Class risk needs priors covering all the node's classes; otherwise it is reported as
    // missing.
    if (priors == nullptr || priors->GetNumClasses() < info->GetNumClasses()) return systemMissingValue();
    return info->GetNodeRisk(priors->GetValues(vector), cost, *rootInfo);
}

// Scales the node's own risk by its share of the sample, so a share of 0.25 and a risk of 8
// contribute 2.
double StatNodeImp::GetRelativeRisk(DataSample s) const {
    const double p = GetPercentageNodeSize(s);
    if (p == systemMissingValue()) return p;
    // A node none of the sample reaches adds nothing to the risk, though its own risk (the mean
    // deviation of no records) is missing: a test-sample leaf of a regression tree often is one.
    if (p == 0) return 0.0;
    const double risk = GetAbsoluteRisk(s);
    return risk == systemMissingValue() ? risk : p * risk;
}

void StatNodeImp::ResetTestStatistics() {
    if (fpCls[1] != nullptr) {
        fpCls[1]->Reset(fpCls[0] != nullptr ? fpCls[0]->GetNumClasses() : 0);
        // The test sample measures the learning prediction and does not choose its own.
        if (fpCls[0] != nullptr) fpCls[1]->SetPrediction(fpCls[0]->GetPrediction());
    }
    if (fpReg[1] != nullptr && fpReg[0] != nullptr) {
        const tree_800::AlgSettings* s = GetAlgSettings();
        const tree_800::CoreSettings& core = s->GetCoreSettings();
        fpReg[1]->Init(CommonNodeData::fNumTargetBins, core.GetFreqWeightFlag(), core.GetCaseWeightFlag(),
                       s->GetAlgorithmType() == tree_800::kChaidRegression, true);
        // Init does not keep a prediction for test statistics. Setting it explicitly also marks it
        // as kept, so GetPrediction returns the learning value instead of the test mean.
        fpReg[1]->SetExtendedStatistic(StatRegInfoImp::kPrediction, fpReg[0]->GetPrediction());
    }
    fStatus &= ~kTestCurrent;
}

void StatNodeImp::UpdateTestStatistics(double target, double weight) {
    if (fpCls[1] != nullptr && fpCls[0] != nullptr) {
        if (!(target >= 0 && target < fpCls[0]->GetNumClasses())) return;
        fpCls[1]->UpdateClassCount(static_cast<int>(target), weight);
        return;
    }
    if (fpReg[1] != nullptr && fpReg[0] != nullptr) {
        fpReg[1]->UpdateBinCount(GetTargetBin(target), weight);
        fpReg[1]->UpdateStatistics(target, weight, 1.0);
        // UpdateStatistics has just moved the running prediction towards this target, so the
        // learning value is restored after each record.
        fpReg[1]->SetExtendedStatistic(StatRegInfoImp::kPrediction, fpReg[0]->GetPrediction());
    }
}

// Call this once all test records are in, including the root's, because the class share stored
// here is relative to the root's test counts.
void StatNodeImp::SetTestStatisticsCurrent() {
    fStatus |= kTestCurrent;
    if (fpCls[1] == nullptr) return;
    const tree_800::AlgSettings* s = GetAlgSettings();
    const tree_800::PriorsImp* priors = s != nullptr ? AlgSettingsUtil::GetPriors(s) : nullptr;
    const StatClsInfoImp* rootInfo = GetRoot()->fpCls[1];
    if (priors != nullptr && rootInfo != nullptr && priors->GetNumClasses() >= fpCls[1]->GetNumClasses()) {
        fpCls[1]->SetPercentSize(fpCls[1]->ComputeNodePercent(priors->GetValues(3), *rootInfo));
    }
}

std::string StatNodeImp::ToString() const {
    // The longest piece, a 10-digit index with its label and a 20-character address, stays under
    // 64 characters.
    char buf[64];
    std::string out = "\nobject = StatNodeImp\naddress = ";
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(reinterpret_cast<std::intptr_t>(this)));
    out += buf;
    out += "\nNumber of Children Nodes = ";
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(GetNumChildren()));
    out += buf;
    out += "\n";
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        std::snprintf(buf, sizeof buf, "%u child_address =  %ld\n", i,
                      static_cast<long>(reinterpret_cast<std::intptr_t>(GetChild(i))));
        out += "Child ";
        out += buf;
    }
    return out;
}

} // namespace statcom_800

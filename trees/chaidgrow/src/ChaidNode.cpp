/*
 * Runs the growth of one tree node: it sets up a predictor object per configured predictor, feeds
 * them the node's records and turns their best splits into ranked competitors. A pass has a fixed
 * order: PreparePass decides what to collect, Update is called for the records, and
 * GrowCompetitors searches and finishes. The three share fPassBits, which PreparePass sets and a
 * completed GrowCompetitors clears.
 */
#include "chaidgrow/ChaidNode.h"

#include <algorithm>
#include <memory>

#include "treecache/AlgSettingsUtil.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace chaid_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using statcom_800::AlgSettingsUtil;
using statcom_800::StatPredictor;
using tree_800::kLearningSample;

// The answer is a new object the caller owns. It has the branches of rule and whichever of the
// listed statistics split holds; kRuleProperty1 is carried over because CheckStopRules compares
// the p-value with the split level only when it is set.
tree_800::SplitRuleImp* TakeOverBranches(const tree_800::SplitRuleImp& split, const tree_800::SplitRuleImp& rule) {
    tree_800::SplitRuleImp* given = rule.Clone();
    for (tree_800::StatisticFlag f : {tree_800::kChiSquare, tree_800::kFStatistic, tree_800::kPValue,
                                      tree_800::kAdjustedPValue, tree_800::kDF1, tree_800::kDF2}) {
        double v = 0.0;
        if (split.GetStatistic(f, &v)) given->SetStatistic(f, v);
    }
    given->SetProperty(tree_800::kRuleProperty1, split.HasProperty(tree_800::kRuleProperty1));
    given->SetProperty(tree_800::kRuleCustom, true);
    return given;
}

// Without settings the node is left with no predictors. The target type picks the predictor class,
// and one class serves the whole node.
ChaidNode::ChaidNode(statcom_800::CommonNodeData& data) : StatNodeImp(data) {
    const tree_800::AlgSettings* s = data.GetSettings();
    if (s == nullptr) return;
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    const bool classification = IsClassificationNode();
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        ChaidPredictor* p = classification ? static_cast<ChaidPredictor*>(new ClsChaidPredictor())
                                           : static_cast<ChaidPredictor*>(new RegChaidPredictor());
        p->SetMissingValue(core.GetPredictorSettings(i)->GetMissingValueCode());
        p->SetGlobData(i, s);
        AddPredictor(p);
    }
}

// Builds a child from its parent: predictors come from ChildClone, not from the settings again.
ChaidNode::ChaidNode(const ChaidNode& parent) : StatNodeImp(parent) {
    for (const StatPredictor* p : parent.GetPredictors()) AddPredictor(p->ChildClone());
}

const skg_800::ViewTemplate* ChaidNode::FirstTemplate() const {
    const skg_800::NodeDataSource* source = GetDataSource();
    if (source == nullptr || source->GetNodeDataViews().empty()) return nullptr;
    return &source->GetNodeDataViews()[0]->GetTemplate();
}

bool ChaidNode::IsNominal(int i) const {
    return AlgSettingsUtil::GetPredictorMeasure(GetAlgSettings(), i) == global_800::kNominal;
}

// Answers whether the pass has anything to collect. With a rule only the predictor it names is
// prepared, and the node table is not filled.
bool ChaidNode::PreparePass(const tree_800::SplitRuleImp* rule) {
    fPassBits = 0;
    if (GetNodeData().HasTargetLimits() && NeedsHistogramCounts()) fPassBits |= kFillHistogram;
    const skg_800::ViewTemplate* view = FirstTemplate();
    auto prepare = [&](StatPredictor* p) {
        if (p != nullptr && p->InitializeState(view, StatPredictor::kUpdate2, rule, true)) fPassBits |= kFillPredictors;
    };
    if (rule != nullptr) {
        prepare(GetPredictor(rule->GetPredictorIndex()));
    } else {
        // GrowCompetitors leaves the growth state at 4, so a repeated search on this node does not
        // fill the node table a second time.
        if (GetGrowthState() == 0) fPassBits |= kFillNodeTable;
        for (StatPredictor* p : GetPredictors()) prepare(p);
    }
    return fPassBits != 0;
}

int ChaidNode::Update(const skg_800::Observation& obs) {
    if (fPassBits == 0) return 0;
    if ((fPassBits & kFillNodeTable) != 0) {
        UpdateNodeTable(obs);
    } else if ((fPassBits & kFillHistogram) != 0) {
        // The bin count is updated here only when the node table is not being filled in this pass.
        statcom_800::StatRegInfoImp* info = GetStatRegInfoImp(kLearningSample);
        if (info != nullptr) info->UpdateBinCount(GetTargetBin(obs.GetTarget()), obs.GetFreqWeight());
    }
    if ((fPassBits & kFillPredictors) == 0) return 0;
    int result = 0;
    for (StatPredictor* p : GetPredictors()) {
        // A refused record leads to a warning only if the predictor has too many categories, and
        // the remaining predictors still get the record.
        if (!p->Update(obs, -1) && p->HasTooManyCategories()) result = static_cast<int>(codes::kGrownWithWarning);
    }
    return result;
}

// Searches all predictors, or just the one the rule names. Each split found is owned here until
// AddCompetitor receives it.
int ChaidNode::GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                               statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) {
    const tree_800::AlgSettings* s = GetAlgSettings();
    const skg_800::ViewTemplate* view = FirstTemplate();
    // The minimum child size is fixed once, at the root's first search; children inherit it.
    if (GetStatParent() == nullptr && (fPassBits & kFillNodeTable) != 0 && s != nullptr) {
        const tree_800::StopRule& stop = s->GetStopRule();
        // The larger of the two limits wins: 5 percent of 200 cases is 10, so a minimum size of 30
        // gives 30.
        const double m = std::max(stop.GetMinChildPercent() * GetNodeSize(kLearningSample) / 100.0,
                                  static_cast<double>(stop.GetMinChildSize()));
        for (StatPredictor* p : GetPredictors()) static_cast<ChaidPredictor*>(p)->SetMinChildSize(m);
    }
    int first = 0;
    int last = GetNumPredictors();
    if (rule != nullptr) {
        first = rule->GetPredictorIndex();
        last = first + 1;
        // An index out of range empties the loop, so nothing is searched and the result stays 0.
        if (first < 0 || first >= GetNumPredictors()) first = last = 0;
    }
    int result = 0;
    const int count = last - first;
    for (int i = first; i < last; ++i) {
        // Cancelling returns before the ranking and the stop rules, and leaves the growth state
        // and fPassBits as they were; competitors already added stay.
        if (canceler != nullptr && canceler->CheckCancel()) {
            CompactPredictors(view);
            return static_cast<int>(codes::kCancelled);
        }
        ChaidPredictor* p = GetChaidPredictor(i);
        tree_800::SplitRuleImp* split = nullptr;
        // With a maximum of one category a nominal predictor is not searched and counts as having
        // no split.
        if (!(s != nullptr && s->GetMaxCategories() == 1 && IsNominal(i))) split = p->GetBestSplit();
        if (split == nullptr) {
            // Finding no split is reported only when a rule asked for this predictor; in a full
            // search it is an ordinary outcome.
            if (rule != nullptr) result = static_cast<int>(codes::kNothingGrown);
        } else if (rule != nullptr) {
            split->SetProperty(tree_800::kRuleCustom, true);
            if (rule->GetNumChildren() > 0) {
                // The node splits as the rule says; the search's statistics stay with it.
                tree_800::SplitRuleImp* given = TakeOverBranches(*split, *rule);
                // The old split can go only now, after TakeOverBranches has read its statistics.
                delete split;
                split = given;
            }
            AddCompetitor(split, true);
        } else {
            AddCompetitor(split, false);
        }
        p->Compact(view);
        if (listener != nullptr) {
            // The fraction counts the current predictor as done: the third of four reports 0.75.
            report.SetPercentNode(static_cast<double>(i - first + 1) / count);
            listener->Progress(&report);
        }
    }
    if (GetNumCompetitors() > 0) {
        // Ranking must precede both the truncation and CheckStopRules, which takes competitor 0 as
        // the best split.
        SortCompetitors();
        TruncateCompetitors();
    }
    // Stop rules and the node assignment belong to the pass that filled the node table, so this
    // test has to come before fPassBits is cleared.
    if ((fPassBits & kFillNodeTable) != 0) {
        CheckStopRules();
        ComputeNodeAssignment();
    }
    SetGrowthState(4);
    fPassBits = 0;
    return result;
}

// Adds to the general stop rules: a node without a competitor stops, and so does one whose best
// split is not significant enough.
int ChaidNode::CheckStopRules() {
    StatNodeImp::CheckStopRules();
    const tree_800::SplitRuleImp* best = GetCompetitorImp(0);
    const auto* s = dynamic_cast<const tree_800::ChaidSettings*>(GetAlgSettings());
    if (best == nullptr) {
        AddTerminalStatus(kStopSplit);
    } else if (best->HasProperty(tree_800::kRuleProperty1) && s != nullptr) {
        double p = systemMissingValue();
        // The tested p-value is the adjusted one when the Bonferroni correction is on.
        best->GetStatistic(s->GetBonferroniFlag() ? tree_800::kAdjustedPValue : tree_800::kPValue, &p);
        // The comparison is strict: at a split level of 0.05, 0.07 stops the node while exactly
        // 0.05 still splits.
        if (p > s->GetSplitLevel()) AddTerminalStatus(kStopSplit);
    }
    return static_cast<int>(GetTerminalStatus());
}

bool ChaidNode::GetPredictorRange(int i, double* low, double* high) const {
    const StatPredictor* p = GetPredictor(i);
    return p != nullptr && p->GetValueRange(low, high);
}

// Value counts and value lists are answered for nominal predictors only; for others the result is
// false and n is not written.
bool ChaidNode::GetNumPredictorValues(int i, int* n) const {
    const StatPredictor* p = GetPredictor(i);
    return p != nullptr && IsNominal(i) && p->GetNumValues(n);
}

bool ChaidNode::GetPredictorValues(int i, double* values, int n) const {
    const StatPredictor* p = GetPredictor(i);
    return p != nullptr && IsNominal(i) && p->GetValues(values, n);
}

// False means that there is no such predictor, not that values are missing; the finding itself
// goes to has.
bool ChaidNode::GetPredictorMissingValueFlag(int i, bool* has) const {
    const StatPredictor* p = GetPredictor(i);
    if (p == nullptr) return false;
    *has = p->HasMissingValues();
    return true;
}

} // namespace chaid_800

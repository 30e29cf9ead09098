/*
 * Grows one tree node over several data passes. PreparePass chooses the pass flags from the growth
 * state and readies the predictors, the update methods feed them records, and GrowCompetitors or
 * GrowSurrogates then turns the gathered statistics into split rules. The competitor list is the
 * shared result: its first entry is the primary split, which the state changes, the surrogate
 * routing and the dumb rule all read. The growth state decides whether a second, Levene search
 * follows the first. QuestNodeData is held by pointer and shared between a node and its copies, so
 * the category coordinates computed at the root serve the nodes below it.
 */
#include "questgrow/QuestNode.h"

#include <memory>

#include "questgrow/NominalToContinuous.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecache/SplitRuleSort.h"
#include "treecommon/TreeStatusCodes.h"

namespace quest_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using statcom_800::AlgSettingsUtil;
using statcom_800::StatPredictor;
using tree_800::kLearningSample;
using tree_800::SplitRuleImp;

namespace {

// A warning does not stop the search. Other nonzero codes do, though the loop in GrowCompetitors
// still goes on to compact the remaining predictors.
bool Continues(int s) { return s == 0 || s == codes::kGrownWithWarning; }

// The start value 1.0 makes a rule for which no p-value is written count as not significant at an
// alpha below 1.
double AdjustedP(const SplitRuleImp* rule) {
    double p = 1.0;
    rule->GetStatistic(tree_800::kAdjustedPValue, &p);
    return p;
}

// The given rule's branches with the statistics and properties of the split found for its
// predictor (which is deleted).
SplitRuleImp* TakeBranches(const SplitRuleImp& rule, SplitRuleImp* found) {
    // The clone keeps the branches of the handed rule, and a statistic is overwritten only where
    // the found split has one. The caller owns the result and must drop its own pointer to the
    // found split, which is deleted here.
    SplitRuleImp* copy = rule.Clone();
    for (tree_800::StatisticFlag flag : {tree_800::kFStatistic, tree_800::kChiSquare, tree_800::kLeveneF,
                                         tree_800::kAdjustedPValue, tree_800::kDF1, tree_800::kDF2}) {
        double v = 0.0;
        if (found->GetStatistic(flag, &v)) copy->SetStatistic(flag, v);
    }
    // UpgradeState and CheckStopRules test this property on the first competitor, so it has to
    // describe the split just found and not the handed rule.
    copy->SetProperty(tree_800::kRuleProperty1, found->HasProperty(tree_800::kRuleProperty1));
    copy->SetProperty(tree_800::kRuleCustom, true);
    delete found;
    return copy;
}

} // namespace

// Without settings the node stays without predictors. Otherwise they are added in settings order,
// which lets a rule's predictor index serve directly as the position in the node's predictor list.
QuestNode::QuestNode(statcom_800::CommonNodeData& data, QuestNodeData* questData)
    : StatNodeImp(data), fpQuestData(questData) {
    const tree_800::AlgSettings* s = GetAlgSettings();
    if (s == nullptr) return;
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    const tree_800::ClsInfoImp* info = GetStatClsInfoImp(kLearningSample);
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        const tree_800::VariableSettings* var = core.GetPredictorSettings(i);
        // Any measure level other than nominal gets the ordered predictor. The dynamic casts to
        // the nominal or ordered type further down rely on this choice.
        QuestPredictor* p = var->GetMeasureLevel() == global_800::kNominal ? static_cast<QuestPredictor*>(new QuestNomPredictor())
                                                                            : new QuestOrdPredictor();
        p->SetMissingValue(var->GetMissingValueCode());
        p->SetGlobData(i, s);
        p->Init(nullptr);
        p->InitQuestData(info, fpQuestData, info);
        AddPredictor(p);
    }
}

// The clones come from the other node's predictors but are pointed at this node's own class
// information, so the two nodes do not count into the same one through them.
QuestNode::QuestNode(const QuestNode& other) : StatNodeImp(other), fpQuestData(other.fpQuestData) {
    const tree_800::ClsInfoImp* info = GetStatClsInfoImp(kLearningSample);
    for (StatPredictor* from : other.GetPredictors()) {
        auto* p = static_cast<QuestPredictor*>(from->ChildClone());
        p->SetNodeClsInfo(info);
        AddPredictor(p);
    }
}

// Answers null when the node has no data source or no views; callers pass that on as it is.
const skg_800::ViewTemplate* QuestNode::FirstTemplate() const {
    const skg_800::NodeDataSource* source = GetDataSource();
    if (source == nullptr || source->GetNodeDataViews().empty()) return nullptr;
    return &source->GetNodeDataViews()[0]->GetTemplate();
}

// Falls back to 0.05 when the settings are absent or are not QUEST settings.
double QuestNode::GetAlpha() const {
    const auto* s = dynamic_cast<const tree_800::QuestSettingsImp*>(GetAlgSettings());
    return s != nullptr ? s->GetAlpha() : 0.05;
}

void QuestNode::Update(const skg_800::Observation& o) {
    if ((fPassFlags & kUpdateNodeTable) != 0) UpdateNodeTable(o);
    UpdatePredictors(o);
}

// Finds the child the primary split sends a record to. The answer is -1 outside a surrogate pass,
// without competitors, or when the primary predictor's value equals its missing code.
int QuestNode::PrimaryChild(const skg_800::Observation& o) const {
    if ((fPassFlags & kSurrogateFlag) == 0 || GetNumCompetitors() == 0) return -1;
    const SplitRuleImp* primary = GetCompetitorImp(0);
    const StatPredictor* p = GetPredictor(primary->GetPredictorIndex());
    const double* values = o.GetPredictorValues();
    if (p != nullptr && values[primary->GetPredictorIndex()] != p->GetMissingValue()) return primary->Route(values);
    return -1;
}

// The child is worked out once per record and handed to all predictors, so that they see the same
// primary routing.
void QuestNode::UpdatePredictors(const skg_800::Observation& o) {
    const int child = PrimaryChild(o);
    for (StatPredictor* p : GetPredictors()) p->Update(o, child);
}

// The record list is built once, from the registrations in force at this moment, so predictors
// must be registered before the pass begins. It holds plain pointers, which EndColumnPass clears.
// Predictors that defer to columns are left out and do not receive single records.
void QuestNode::BeginColumnPass(int slot, const skg_800::ViewTemplate& t) {
    fColumnSlot = slot;
    fvRecordPredictors.clear();
    // A predictor not registered with the records' view ignores them (most of a node's
    // predictors outside their own pass): only the others are handed each record.
    for (StatPredictor* p : GetPredictors())
        if (p->IsRegisteredWithTemplate(&t) && !static_cast<QuestPredictor*>(p)->DefersToColumns())
            fvRecordPredictors.push_back(p);
}

// A nonzero pass flag is enough, since the node table or the routing may need records even if no
// predictor is registered with this view.
bool QuestNode::TakesPart(const skg_800::ViewTemplate& t) const {
    if (fPassFlags != 0) return true;
    for (const StatPredictor* p : GetPredictors())
        if (p->IsRegisteredWithTemplate(&t)) return true;
    return false;
}

void QuestNode::EndColumnPass() {
    fColumnSlot = -1;
    fvRecordPredictors.clear();
}

// Does the work of Update for the predictors listed by BeginColumnPass, and also hands the primary
// child back to the caller.
void QuestNode::UpdateColumnRecord(const skg_800::Observation& o, int* child) {
    if ((fPassFlags & kUpdateNodeTable) != 0) UpdateNodeTable(o);
    *child = PrimaryChild(o);
    for (StatPredictor* p : fvRecordPredictors) p->Update(o, *child);
}

// Answers whether the node needs the coming data pass. The flags set here steer the update and
// grow methods until the next call, so this has to come before them.
bool QuestNode::PreparePass(const SplitRuleImp* rule, DataPassReason reason) {
    fPassFlags = 0;
    if (rule != nullptr && reason == kCompetitorPass) SetGrowthState(kForced);
    // Read after the possible change to kForced, so a competitor pass for a handed rule does not
    // refill the node table, even on a new node. The comparison with kLevenePending below depends
    // on the numeric order of the states.
    const unsigned state = GetGrowthState();
    if (state == kNew) fPassFlags |= kUpdateNodeTable;
    unsigned kind = 0;
    bool missing = false;
    const SplitRuleImp* handed = rule;
    if (reason == kSurrogatePass) {
        // Surrogates imitate a primary split, so there must be a competitor, at least one
        // surrogate allowed, and a node that is neither terminal nor already split.
        if (state != kTerminal && state != kSplit && AlgSettingsUtil::GetMaxNumSurrogates(GetAlgSettings()) >= 1 &&
            GetNumCompetitors() > 0) {
            fPassFlags |= kSurrogateFlag;
            kind = StatPredictor::kUpdate4;
            handed = GetCompetitorImp(0);
            const StatPredictor* p = GetPredictor(handed->GetPredictorIndex());
            missing = p != nullptr && p->HasMissingValues();
        }
    } else if (state <= kLevenePending) {
        fPassFlags |= kCompetitorFlag;
        kind = StatPredictor::kUpdate2;
    }
    bool any = false;
    if ((fPassFlags & (kCompetitorFlag | kSurrogateFlag)) != 0) {
        const skg_800::ViewTemplate* view = FirstTemplate();
        const bool one = rule != nullptr && reason != kSurrogatePass;
        for (StatPredictor* sp : GetPredictors()) {
            // Outside a surrogate pass, a handed rule limits the pass to its own predictor.
            if (one && sp->GetIndex() != rule->GetPredictorIndex()) continue;
            // The Levene search concerns ordered predictors; nominal ones have nothing to gather
            // for it.
            if (state == kLevenePending && dynamic_cast<QuestNomPredictor*>(sp) != nullptr) continue;
            if (reason == kLevenePass) sp->AllowUpdate(kind);
            if (sp->InitializeState(view, static_cast<StatPredictor::UpdateFlags>(kind), handed, missing)) any = true;
        }
    }
    if (any) {
        // A surrogate pass that runs again (after children were removed or a cancellation)
        // finds every surrogate anew.
        if (reason == kSurrogatePass) SurrogateList().clear();
        return true;
    }
    // No predictor wants data for the pending Levene search, so the competitors already found
    // become final here; otherwise the node would keep waiting for a pass that does not take
    // place.
    if (GetGrowthState() == kLevenePending) SetGrowthState(kCompetitorsFinal);
    return false;
}

int QuestNode::FindCompetitorPos(int predictor) const {
    for (unsigned i = 0; i < GetNumCompetitors(); ++i)
        if (GetCompetitorImp(i)->GetPredictorIndex() == predictor) return static_cast<int>(i);
    return -1;
}

// Gives each nominal predictor a vector of coordinates indexed by category code. Codes 1, 3 and 4
// give a vector of length 5 in which entries 0 and 2 stay 0. The length comes from the last
// category, so the categories must be in ascending order.
void QuestNode::ComputeCommonNodeData() {
    if (fpQuestData == nullptr) return;
    std::size_t k = 0;
    for (StatPredictor* sp : GetPredictors()) {
        auto* p = dynamic_cast<QuestNomPredictor*>(sp);
        if (p == nullptr) continue;
        std::vector<double> byCode;
        if (const QuestNominalPredStats* stats = p->GetStatistics()) {
            const statcom_800::ContingencyTable& table = stats->GetTable();
            const std::vector<int> cats = table.GetPredictorValues();
            // NominalToContinuous adds to what it is given and returns early for an empty table or
            // a zero total, so the vector has to start at zero.
            std::vector<double> coordinates(cats.size(), 0.0);
            NominalToContinuous(table, coordinates);
            // The split searches look a category's coordinate up by its code.
            if (!cats.empty() && cats.back() >= 0) byCode.assign(static_cast<std::size_t>(cats.back()) + 1, 0.0);
            for (std::size_t i = 0; i < cats.size(); ++i)
                if (cats[i] >= 0) byCode[static_cast<std::size_t>(cats[i])] = coordinates[i];
        }
        // The slot number counts nominal predictors alone. One without statistics still inserts an
        // empty vector, which keeps the later slots aligned.
        fpQuestData->InsertProjDirects(k++, byCode);
    }
}

// Searches the predictors, or just the handed rule's one, then sorts the competitors and moves the
// growth state on. Each split from GetBestSplit belongs to this method until it is put in the
// competitor list or deleted.
int QuestNode::GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener*,
                               statcom_800::TreeProgressReport&, const SplitRuleImp* rule) {
    // Done at the root during its first pass, and before the loop, because the split searches look
    // the coordinates up.
    if (GetStatParent() == nullptr && (fPassFlags & kUpdateNodeTable) != 0) ComputeCommonNodeData();
    const tree_800::AlgSettings* s = GetAlgSettings();
    const skg_800::ViewTemplate* view = FirstTemplate();
    const int n = GetNumPredictors();
    const int first = rule != nullptr ? rule->GetPredictorIndex() : 0;
    const int last = rule != nullptr ? first + 1 : n;
    const unsigned state = GetGrowthState();
    int status = 0;
    for (int i = first; i < last; ++i) {
        QuestPredictor* p = GetQuestPredictor(i);
        if (p == nullptr) continue;
        if (Continues(status) && canceler != nullptr && canceler->CheckCancel()) status = codes::kCancelled;
        if (Continues(status)) {
            SplitRuleImp* best = p->GetBestSplit();
            if (best == nullptr) {
                // Too many categories leaves a warning and the search goes on. A handed rule that
                // yields no split for another reason ends with kNothingGrown.
                if (p->HasTooManyCategories() && s->GetMaxCategories() > 1)
                    status = codes::kGrownWithWarning;
                else if (rule != nullptr)
                    status = codes::kNothingGrown;
            } else if (state == kLevenePending) {
                // In the Levene search a split has to be significant to compete; the others are
                // dropped at once.
                if (AdjustedP(best) > GetAlpha()) {
                    delete best;
                } else {
                    // A handed rule competes with the first entry, a normal search with the same
                    // predictor's earlier entry. The better of the two by the sort predicate
                    // stays, so a predictor does not appear twice.
                    const int pos = rule != nullptr ? (GetNumCompetitors() > 0 ? 0 : -1) : FindCompetitorPos(i);
                    if (pos < 0) {
                        AddCompetitor(best, false);
                    } else if (statcom_800::SplitRuleSortPredicate(s->GetAlgorithmType(), false)(
                                   best, GetCompetitorImp(static_cast<unsigned>(pos)))) {
                        // reset deletes the earlier rule and takes over the new one.
                        CompetitorList()[static_cast<std::size_t>(pos)].reset(best);
                    } else {
                        delete best;
                    }
                }
            } else {
                if (rule != nullptr) {
                    best->SetProperty(tree_800::kRuleCustom, true);
                    // A handed rule that already has branches keeps them and takes only the
                    // statistics from the search.
                    if (rule->GetNumChildren() > 0) best = TakeBranches(*rule, best);
                }
                AddCompetitor(best, false);
            }
        }
        // Ordered predictors are held back after a first search, because whether they need a
        // Levene pass is known only once UpgradeState has run. The last loop compacts them.
        if (!Continues(status) || dynamic_cast<QuestNomPredictor*>(p) != nullptr || state == kLevenePending)
            p->Compact(view);
    }
    if (!Continues(status)) {
        if (rule != nullptr) SetGrowthState(kCompetitorsFinal);
        return status;
    }
    if ((fPassFlags & kCompetitorFlag) != 0) {
        // Sorting comes before UpgradeState and CheckStopRules, which judge the node by its first
        // competitor.
        if (GetNumCompetitors() > 0) {
            SortCompetitors();
            TruncateCompetitors();
        }
        UpgradeState();
        // The stopping rules are not applied to a split that was asked for by a handed rule.
        if (rule == nullptr) CheckStopRules();
        if ((fPassFlags & kUpdateNodeTable) != 0) ComputeNodeAssignment();
    }
    for (int i = first; i < last; ++i) {
        auto* p = dynamic_cast<QuestOrdPredictor*>(GetPredictor(i));
        if (p == nullptr) continue;
        // The permission is given before compacting, while the node is known to be waiting for the
        // Levene pass.
        if (GetGrowthState() == kLevenePending) p->AllowLevenesDataPass();
        p->Compact(view);
    }
    return status;
}

// Moves the state one step and answers whether growth has ended in kSplit or kTerminal. Calling it
// twice in a row can therefore advance the node twice.
bool QuestNode::UpgradeState() {
    const unsigned state = GetGrowthState();
    if (state == kCompetitorsFinal) {
        SetGrowthState(GetNumChildren() > 0 ? kSplit : kTerminal);
    } else if (state == kLevenePending) {
        SetGrowthState(kCompetitorsFinal);
    } else if (state == kNew || state == kForced) {
        // After a first search the node ends if nothing was found; otherwise the best split
        // decides between final competitors and a Levene search.
        if (GetNumCompetitors() == 0) {
            SetGrowthState(kTerminal);
        } else {
            const SplitRuleImp* b = GetCompetitorImp(0);
            const tree_800::AlgSettings* s = GetAlgSettings();
            const bool custom = !b->HasProperty(tree_800::kRuleProperty1);
            const bool nominal = AlgSettingsUtil::GetPredictorMeasure(s, b->GetPredictorIndex()) == global_800::kNominal;
            // With alpha 0.05 a best p-value of 0.03 makes the competitors final, while 0.20 leads
            // to the Levene search. That search is skipped when there are no ordered predictors to
            // run it on, or when the best rule is nominal and lacks the property.
            if (AdjustedP(b) <= GetAlpha() || AlgSettingsUtil::GetNumOrderedPredictors(s) == 0 || (custom && nominal))
                SetGrowthState(kCompetitorsFinal);
            else
                SetGrowthState(kLevenePending);
        }
    }
    return GetGrowthState() == kSplit || GetGrowthState() == kTerminal;
}

int QuestNode::CheckStopRules() {
    StatNodeImp::CheckStopRules();
    // While the Levene search is pending a better split may still turn up, so significance is
    // judged only from kCompetitorsFinal on.
    if (GetGrowthState() >= kCompetitorsFinal) {
        const SplitRuleImp* b = GetNumCompetitors() > 0 ? GetCompetitorImp(0) : nullptr;
        if (b == nullptr || (b->HasProperty(tree_800::kRuleProperty1) && AdjustedP(b) > GetAlpha()))
            AddTerminalStatus(kNotSignificant);
    }
    return 0;
}

// Adds each predictor's best surrogate for the primary split, then sorts and truncates the list.
// Does nothing unless PreparePass set up a surrogate pass.
int QuestNode::GrowSurrogates(skg_800::Canceler* canceler, AkTree_800::ProgressListener*,
                              statcom_800::TreeProgressReport&) {
    if ((fPassFlags & kSurrogateFlag) == 0 || GetNumCompetitors() == 0) return 0;
    const skg_800::ViewTemplate* view = FirstTemplate();
    SplitRuleImp& primary = *CompetitorList()[0];
    for (int i = 0; i < GetNumPredictors(); ++i) {
        if (canceler != nullptr && canceler->CheckCancel()) {
            // The pass may have been cut short: it is to run again in full.
            CompactPredictors(view);
            // The predictors are opened for updating again and the partial list is dropped, so
            // that a repeated pass starts from nothing.
            for (StatPredictor* sp : GetPredictors()) sp->AllowUpdate(StatPredictor::kUpdate4);
            SurrogateList().clear();
            return codes::kCancelled;
        }
        // Runs before any predictor is compacted, since the dumb rule is computed from the primary
        // predictor's own statistics. The negated test also lets a NaN probability through to be
        // computed.
        if (i == 0 && !(primary.GetDumbChildProb() > 0.0)) {
            if (const QuestPredictor* own = GetQuestPredictor(primary.GetPredictorIndex())) own->ComputeDumbRule(primary);
        }
        QuestPredictor* p = GetQuestPredictor(i);
        if (SplitRuleImp* best = p->GetBestSplit()) AddSurrogate(best);
        p->Compact(view);
    }
    SortSurrogates();
    TruncateSurrogates();
    return 0;
}

// Chooses the dumb child by prior-weighted class shares and folds a third child into it. With
// priors 0.5 and 0.5, valid counts 40 and 10, and children holding 30 and 2 against 10 and 8
// cases, the sums are 0.475 and 0.525, so child 1 is chosen with probability 0.525.
void QuestNode::ComputeDumbRule() {
    if (GetNumCompetitors() == 0 || GetNumChildren() < 2) return;
    SplitRuleImp& primary = *CompetitorList()[0];
    if (primary.GetDumbChildPos() >= 0) return;
    const tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(GetAlgSettings());
    if (priors == nullptr || fpQuestData == nullptr) return;
    const statcom_800::StatClsInfoImp* c0 = GetStatChild(0)->GetStatClsInfoImp(kLearningSample);
    const statcom_800::StatClsInfoImp* c1 = GetStatChild(1)->GetStatClsInfoImp(kLearningSample);
    const double* pi = priors->GetValues(2);
    double s0 = 0.0;
    double s1 = 0.0;
    for (int i = 0; i < priors->GetNumClasses(); ++i) {
        const double n = fpQuestData->GetValidCasesCount(primary.GetPredictorIndex(), i);
        // A class without valid cases for the primary predictor adds nothing and would otherwise
        // divide by zero.
        if (!(n > 0.0)) continue;
        if (c0 == nullptr || c1 == nullptr) return;
        s0 += pi[i] * c0->GetCountOf(i) / n;
        s1 += pi[i] * c1->GetCountOf(i) / n;
    }
    // A tie goes to child 1.
    const int dumb = s0 > s1 ? 0 : 1;
    const double sum = s0 + s1;
    primary.SetDumbRule(dumb, sum > 0.0 ? (dumb == 0 ? s0 : s1) / sum : 0.0);
    if (GetNumChildren() < 3) return;
    // The third child's class counts and predictor statistics are merged into the dumb child
    // before it is deleted, so its cases stay counted.
    auto* target = static_cast<QuestNode*>(GetStatChild(dumb));
    auto* dummy = static_cast<QuestNode*>(GetStatChild(2));
    const statcom_800::StatClsInfoImp* extra = dummy->GetStatClsInfoImp(kLearningSample);
    statcom_800::StatClsInfoImp* into = target->GetStatClsInfoImp(kLearningSample);
    if (extra != nullptr && into != nullptr) into->Update(*extra);
    for (int i = 0; i < GetNumPredictors(); ++i) {
        QuestPredictor* to = target->GetQuestPredictor(i);
        const QuestPredictor* from = dummy->GetQuestPredictor(i);
        if (to != nullptr && from != nullptr) to->Merge(*from);
    }
    std::vector<tree_800::NodeImp*>& children = ChildList();
    // The list holds plain pointers, so the entry is removed as well as the node deleted.
    children.erase(children.begin() + 2);
    delete dummy;
}

bool QuestNode::GetPredictorRange(int i, double* low, double* high) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    return GetQuestPredictor(i)->GetValueRange(low, high);
}

// Answers false for an ordered predictor as well as for an index out of range; GetPredictorValues
// does the same.
bool QuestNode::GetNumPredictorValues(int i, int* n) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    const auto* p = dynamic_cast<const QuestNomPredictor*>(GetPredictor(i));
    return p != nullptr && p->GetNumValues(n);
}

bool QuestNode::GetPredictorValues(int i, double* values, int n) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    const auto* p = dynamic_cast<const QuestNomPredictor*>(GetPredictor(i));
    return p != nullptr && p->GetValues(values, n);
}

// On an index out of range the flag is left untouched, so the caller must check the answer first.
bool QuestNode::GetPredictorMissingValueFlag(int i, bool* flag) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    *flag = GetPredictor(i)->HasMissingValues();
    return true;
}

} // namespace quest_800

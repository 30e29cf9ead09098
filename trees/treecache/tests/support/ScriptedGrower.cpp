/*
 * Grows trees whose splits come from a table of rules keyed by node path, while rows are still
 * stored, sorted and routed through the real cache. CreateRootImp loads the records and looks up
 * the root's rules; a GrowImp call then splits the leaves that hold rules, and SplitNode routes
 * their rows and lets FinishChild look up the children's rules for the next level. So one level's
 * lookup decides what the following call can grow. Enter and Leave bracket the growth calls to
 * count them and apply hooks. Cancellation travels through the shared canceler, and a cancelled
 * split removes the children it was filling.
 */
#include "support/ScriptedGrower.h"

#include <algorithm>
#include <stdexcept>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/SettingsValidation.h"
#include "treecommon/TreeStatusCodes.h"

namespace treetest {

namespace codes = AkTree_800::TreeStatusCodes;
using statcom_800::StatNodeImp;
using tree_800::kLearningSample;

// With missingChild at -1 and no default child set, SplitNode treats the node's last child as the
// place for rows the rule cannot route.
std::shared_ptr<const tree_800::SplitRuleImp> Cut(int predictor, double cut, double improvement, int missingChild) {
    auto rule = std::make_shared<tree_800::OSplitRule>(predictor, cut);
    rule->SetProperty(tree_800::kRuleProperty1, true);
    rule->SetStatistic(tree_800::kImprovement, improvement);
    rule->SetMissingValueMapping(missingChild);
    return rule;
}

// Only categories present in the map get a child here; how a row with another category is handled
// is settled in SplitNode after Classify.
std::shared_ptr<const tree_800::SplitRuleImp> Cats(int predictor, const std::map<int, int>& map, int children,
                                                   double improvement, int missingChild) {
    auto rule = std::make_shared<tree_800::NSplitRule>(predictor, children);
    for (const auto& [category, child] : map) rule->SetCatMapping(category, child);
    rule->SetProperty(tree_800::kRuleProperty1, true);
    rule->SetStatistic(tree_800::kImprovement, improvement);
    rule->SetMissingValueMapping(missingChild);
    return rule;
}

// Climbs to the root and puts each position in front: the first child of the root's second child
// yields "0", then "1.0". A null node gives the same empty path as the root.
std::string PathOf(const tree_800::Node* node) {
    std::string path;
    for (const tree_800::Node* n = node; n != nullptr && n->GetParent() != nullptr; n = n->GetParent()) {
        const tree_800::Node* parent = n->GetParent();
        // The scan has no upper bound, so n must be listed among its parent's children.
        unsigned i = 0;
        while (parent->GetChild(i) != n) ++i;
        path = path.empty() ? std::to_string(i) : std::to_string(i) + "." + path;
    }
    return path;
}

// An empty list answers false and leaves *n untouched.
bool ScriptedPredictor::GetNumValues(int* n) const {
    if (fValues.empty()) return false;
    *n = static_cast<int>(fValues.size());
    return true;
}

// n is the room in the caller's buffer: with three values and n = 2 nothing is written and the
// answer is false.
bool ScriptedPredictor::GetValues(double* values, int n) const {
    if (fValues.empty() || n < static_cast<int>(fValues.size())) return false;
    std::copy(fValues.begin(), fValues.end(), values);
    return true;
}

int ScriptedNode::GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener*,
                                  statcom_800::TreeProgressReport&, const tree_800::SplitRuleImp* rule) {
    if (canceler != nullptr && canceler->CheckCancel()) return static_cast<int>(codes::kCancelled);
    if (rule != nullptr) return 0;  // a given rule needs no search here
    // The path is worked out from the parent links, so the node must already hang in its place in
    // the tree.
    auto it = fpScript->fRules.find(PathOf(this));
    if (it == fpScript->fRules.end() || it->second.empty()) {
        // A node with no scripted rules gets a terminal status and no competitor, which is what
        // makes GrowImp pass over it.
        AddTerminalStatus(kNoValidSplit);
        return 0;
    }
    const Rules& rules = it->second;
    // Runs backwards, so for a script {A, B} B is added first and the best rule A last, before the
    // list is truncated. Nodes receive clones because the script's rules are shared and const.
    for (auto r = rules.rbegin(); r != rules.rend(); ++r) AddCompetitor((*r)->Clone(), false);
    TruncateCompetitors();
    return 0;
}

std::vector<skg_800::ViewTemplate*> ScriptedCacheData::CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                                           bool forCV) const {
    std::vector<skg_800::ViewTemplate*> out = CacheData::CreateViewTemplates(settings, forCV);
    // Cross-validation keeps just the base class's templates, without the per-predictor views.
    if (forCV) return out;
    const tree_800::CoreSettings& core = settings.GetCoreSettings();
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        if (core.GetPredictorSettings(i)->GetMeasureLevel() == global_800::kNominal) continue;
        if (skg_800::ViewTemplate* t = CreateTemplate(core, kSinglePredictor, i)) {
            // The index is the template's position in the list, taken before the push. Counting
            // from out.size() keeps indexes without gaps when a nominal predictor or a null
            // template is skipped.
            t->SetIndex(static_cast<int>(out.size()));
            out.push_back(t);
        }
    }
    return out;
}

AkTree_800::AkStatus ScriptedAlgorithm::Init(const tree_800::AlgSettings& settings, RecordSource& learning,
                                             RecordSource* test, const AkTree_800::EnvironmentSettings* env) {
    AkTree_800::AkStatus status = CommonTreeAlgorithm::Init(settings, learning, test, env);
    // A warning also ends here, so the settings are handed to the node data only after a plain OK.
    if (!status.IsOK() || status.IsWarning()) return status;
    // The node data must have settings before a root is made, since GivePredictors and
    // CreateRootImp read them from there.
    GetNodeData().SetSettings(settings.Clone());
    return status;
}

// Folds are numbered by creation order from 0. The fold gets its own copy of the script, but not
// this object's call hooks or row limit; a fold hook becomes the hook of the clone's first
// CreateRootImp call.
statcom_800::CommonTreeAlgorithm* ScriptedAlgorithm::EmptyClone() const {
    auto* fold = new ScriptedAlgorithm();
    fold->fScript = fScript;
    auto it = fFoldHooks.find(fClones++);
    if (it != fFoldHooks.end()) fold->SetHook("CreateRootImp", 1, it->second.fAction, it->second.fCode);
    return fold;
}

void ScriptedAlgorithm::SetHook(const std::string& call, int n, Action action, long code) {
    fHooks[call][n] = Hook{action, code};
}

int ScriptedAlgorithm::GetCalls(const std::string& call) const {
    auto it = fCalls.find(call);
    return it == fCalls.end() ? 0 : it->second;
}

// Counts before looking for a hook, so the first call is number 1 and a call that throws is
// counted too. The returned pointer refers into fHooks and must reach Leave unchanged.
const ScriptedAlgorithm::Hook* ScriptedAlgorithm::Enter(const std::string& call) {
    const int n = ++fCalls[call];
    auto it = fHooks.find(call);
    if (it == fHooks.end()) return nullptr;
    auto h = it->second.find(n);
    if (h == it->second.end()) return nullptr;
    // This only raises the cancel request; the caller's work still starts and ends at its own next
    // check.
    if (h->second.fAction == Action::kCancel) Cancel();
    if (h->second.fAction == Action::kThrow) throw std::runtime_error("scripted failure");
    return &h->second;
}

// A kReturn hook with code 7 turns a result of 0 into 7, but a cancelled result is kept, so a hook
// cannot hide a cancellation.
int ScriptedAlgorithm::Leave(const Hook* hook, int result) {
    if (hook == nullptr || result == codes::kCancelled) return result;
    if (hook->fAction == Action::kReturn) return static_cast<int>(hook->fCode);
    return result;
}

void ScriptedAlgorithm::GivePredictors(StatNodeImp* node, const StatNodeImp* parent) {
    const tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const int n = s->GetCoreSettings().GetNumPredictors();
    for (int i = 0; i < n; ++i) {
        statcom_800::StatPredictor* p;
        if (parent != nullptr) {
            const statcom_800::StatPredictor* from = parent->GetPredictor(i);
            p = from->ChildClone();
            p->Init(from);
            // ChildClone makes a blank ScriptedPredictor, so the category list has to be copied by
            // hand. The casts hold because predictors are made either below or by that ChildClone.
            const auto* scripted = static_cast<const ScriptedPredictor*>(from);
            static_cast<ScriptedPredictor*>(p)->fValues = scripted->fValues;
        } else {
            p = new ScriptedPredictor();
            p->SetGlobData(i, s);
            p->SetMissingValue(s->GetCoreSettings().GetPredictorSettings(i)->GetMissingValueCode());
            p->Init(nullptr);
        }
        node->AddPredictor(p);
    }
}

int ScriptedAlgorithm::CreateRootImp() {
    const Hook* hook = Enter("CreateRootImp");
    if (GetCanceler().CheckCancel()) return static_cast<int>(codes::kCancelled);
    auto* root = new ScriptedNode(GetNodeData(), &fScript);
    SetRoot(root);
    root->SetDataSource(GetCacheData()->GetRootNode(), true);
    GivePredictors(root, nullptr);
    skg_800::NodeDataSource* source = root->GetDataSource();
    RecordSource* records = GetLearningRecords();
    const tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const int predictors = s->GetCoreSettings().GetNumPredictors();
    std::vector<double> low(static_cast<std::size_t>(predictors), 0.0);
    std::vector<double> high(static_cast<std::size_t>(predictors), 0.0);
    // Marks whether a predictor has had a value yet. Without it the starting 0.0 would enter the
    // range: values 3 and 5 would give 0 to 5 instead of 3 to 5.
    std::vector<bool> seen(static_cast<std::size_t>(predictors), false);
    // The cross-validation copy of the records, when the cache keeps one.
    skg_800::NodeDataSource* cv = GetCacheData()->GetCVRootNode();
    source->OpenIteration(skg_800::kOpenWrite);
    if (cv != nullptr) cv->OpenIteration(skg_800::kOpenWrite);
    long rows = 0;
    while (records->HasMore() == 0) {
        // The mask makes the check fall on rows 1024, 2048 and so on. Both stores are open at this
        // point, so both are closed before leaving.
        if ((++rows & 1023) == 0 && GetCanceler().CheckCancel()) {
            source->CloseIteration();
            if (cv != nullptr) cv->CloseIteration();
            return static_cast<int>(codes::kCancelled);
        }
        const AkTree_800::TRecord<double>* record = records->Next();
        if (record == nullptr) continue;
        PreprocessRecord(*record);
        if (cv != nullptr) cv->AddRecord(*record);
        const std::vector<skg_800::Observation*>& obs = source->AddRecord(*record);
        // Only the first observation is used, so a record enters the node table once however many
        // observations it produced.
        root->UpdateNodeTable(*obs[0]);
        for (int i = 0; i < predictors; ++i) {
            // Field 0 of a record is the target, which puts predictor i at i + 1.
            const double v = (*record)[static_cast<std::size_t>(i) + 1];
            statcom_800::StatPredictor* p = root->GetPredictor(i);
            // A missing value is only flagged; letting its code into low and high would stretch
            // the predictor's range.
            if (v == p->GetMissingValue()) {
                p->AddState(statcom_800::StatPredictor::kHasMissing);
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(i);
            low[k] = seen[k] ? std::min(low[k], v) : v;
            high[k] = seen[k] ? std::max(high[k], v) : v;
            seen[k] = true;
        }
    }
    source->CloseIteration();
    if (cv != nullptr) cv->CloseIteration();
    for (int i = 0; i < predictors; ++i) {
        // A predictor with nothing but missing values has no range to set.
        if (seen[static_cast<std::size_t>(i)]) root->GetPredictor(i)->SetValueRange(low[static_cast<std::size_t>(i)], high[static_cast<std::size_t>(i)]);
    }
    // Sorting reports no progress of its own here: the listener hears of the root once.
    source->SortViews(nullptr, GetProgressReport(), &GetCanceler());
    // The canceler's state tells whether the sort was interrupted.
    if (GetCanceler().GetState() != skg_800::Canceler::kRunning) return static_cast<int>(codes::kCancelled);
    // Bin counts take a second pass over the stored rows, after every record has updated the node
    // table.
    if (root->NeedsHistogramCounts()) {
        skg_800::NodeDataView& view = *source->GetNodeDataViews()[0];
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        statcom_800::StatRegInfoImp* info = root->GetStatRegInfoImp(kLearningSample);
        while (it->HasMore() == 0) {
            const skg_800::Observation* o = it->Next();
            info->UpdateBinCount(root->GetTargetBin(o->GetTarget()), o->GetFreqWeight());
        }
        it.reset();
        view.Close();
    }
    // Empirical priors follow the root's class counts, as a real grower's settings check does.
    tree_800::PriorsImp* priors = statcom_800::AlgSettingsUtil::GetPriors(GetNodeData().GetSettings());
    const statcom_800::StatClsInfoImp* info = root->GetStatClsInfoImp(kLearningSample);
    if (priors != nullptr && info != nullptr && priors->GetPriorType() == tree_800::kPriorsEmpirical) {
        const int n = info->GetNumClasses();
        std::vector<double> counts(static_cast<std::size_t>(n));
        std::vector<double> weighted(static_cast<std::size_t>(n));
        int withCases = 0;
        for (int c = 0; c < n; ++c) {
            counts[static_cast<std::size_t>(c)] = info->GetClassCount(c);
            weighted[static_cast<std::size_t>(c)] = root->GetWeightedClassCounts().Get(c);
            // Class counts {4, 0, 3} give n = 3 and withCases = 2.
            if (counts[static_cast<std::size_t>(c)] > 0) ++withCases;
        }
        const bool caseWeights = root->GetWeightedClassCounts().GetCapacity() > 0;
        statcom_800::ValidatePriors(priors, n, withCases, true, counts.data(), caseWeights ? weighted.data() : nullptr);
    }
    // A critical stop returns directly, so a kReturn hook does not replace its code.
    const int critical = CheckRootCriticalStop();
    if (critical != 0) return critical;
    root->ComputeNodeAssignment();
    root->CheckStopRules();
    const int r = root->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
    return Leave(hook, r);
}

int ScriptedAlgorithm::GrowImp(StatNodeImp* node, bool flag) {
    const Hook* hook = Enter("GrowImp");
    std::vector<StatNodeImp*> leaves;
    AddLeafNodes(node, &leaves, flag);
    // Leaves without competitors have no rule to split by; SplitNode reads competitor 0
    // unconditionally.
    leaves.erase(std::remove_if(leaves.begin(), leaves.end(),
                                [](StatNodeImp* n) { return n->GetNumCompetitors() == 0; }),
                 leaves.end());
    if (leaves.empty()) return Leave(hook, static_cast<int>(codes::kNothingGrown));
    // Children of the whole level are made before any row moves, which is why a cancellation also
    // has to clear leaves not yet reached.
    CreateChildrenNodes(leaves);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        if (SplitNode(leaves[i]) != 0) {
            // Cancelled: the level is taken back. Leaves split before give their rows back;
            // the cancelled one and those after it still hold theirs.
            for (std::size_t j = 0; j < leaves.size(); ++j) {
                // With three leaves and a cancel at i = 1, leaf 0 is called with true, leaf 1 is
                // skipped because SplitNode already removed its children, and leaf 2 is called
                // with false.
                if (leaves[j]->GetNumChildren() > 0) leaves[j]->RemoveChildren(j < i);
            }
            return static_cast<int>(codes::kCancelled);
        }
    }
    return Leave(hook, 0);
}

int ScriptedAlgorithm::GrowImp(const tree_800::SplitRuleImp& rule, StatNodeImp* node) {
    // Counted under its own name, so hooks and counts for "GrowImp" do not include growth by a
    // given rule.
    const Hook* hook = Enter("GrowImpRule");
    node->AddCompetitor(rule.Clone(), false);
    node->CreateChildrenNodes(nullptr);
    if (SplitNode(node) != 0) return static_cast<int>(codes::kCancelled);
    return Leave(hook, 0);
}

// Needs the children to exist and competitor 0 to be the rule they were made for. The node keeps
// its data source until routing has finished, so a cancelled split can drop the children without
// losing rows.
int ScriptedAlgorithm::SplitNode(StatNodeImp* node) {
    skg_800::NodeDataSource* source = node->GetDataSource();
    const int n = static_cast<int>(node->GetNumChildren());
    const tree_800::SplitRuleImp* first = node->GetCompetitorImp(0);
    // A rule without a missing-value child or default child got one child more for the rows
    // it cannot route.
    const bool extra = first->GetMissingValueMapping() < 0 && first->GetDefaultChild() < 0;
    std::vector<skg_800::NodeDataSource*> parts = source->Split(n);
    for (int i = 0; i < n; ++i) node->GetStatChild(i)->SetDataSource(parts[static_cast<std::size_t>(i)], true);
    const std::vector<skg_800::NodeDataView*>& views = source->GetNodeDataViews();
    const int predictors = node->GetNumPredictors();
    std::vector<double> values(static_cast<std::size_t>(predictors), 0.0);
    // Remembers the child by row id; -1 stands for a row that went nowhere or an id not met.
    std::vector<int> childOf;
    bool cancelled = false;
    for (std::size_t v = 0; v < views.size() && !cancelled; ++v) {
        if (GetCanceler().CheckCancel()) {
            cancelled = true;
            break;
        }
        for (int i = 0; i < n; ++i) node->GetStatChild(i)->GetDataSource()->OpenFilesIteration(static_cast<int>(v), skg_800::kOpenWrite);
        skg_800::NodeDataView& view = *views[v];
        const skg_800::ViewTemplate& t = view.GetTemplate();
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        while (it->HasMore() == 0) {
            // Counts a row once per view and across all nodes: 10 rows in two views add 20.
            const long routed = ++fRowsRouted;
            // The request is noticed at the next check, either a count divisible by 1024 or the
            // start of a following view, so a small node may finish the current view first.
            if (fCancelAfterRows >= 0 && routed == fCancelAfterRows) Cancel();
            if ((routed & 1023) == 0 && GetCanceler().CheckCancel()) {
                cancelled = true;
                break;
            }
            const skg_800::Observation* o = it->Next();
            const int id = o->GetID();
            int child;
            // The first view decides the child because it carries the predictors Classify needs;
            // later views look the answer up by id, so a row lands in the same child in all of
            // them.
            if (v == 0) {
                for (int j = 0; j < t.GetNumPredictors(); ++j) {
                    // Positions count the target as 0, so predictor position 1 fills values[0].
                    values[static_cast<std::size_t>(t.GetPredictorPosition(j) - 1)] = o->GetPredictorByIndex(j);
                }
                child = node->Classify(values.data());
                // With n = 3 and an extra child, a row classified as -1 goes to child 2. Without
                // the extra child it stays at -1 and is left out of every view.
                if ((child < 0 || child >= n) && extra) child = n - 1;
                if (child >= n) child = -1;
                // Ids may arrive in any order; after id 0, id 3 grows the list to four entries
                // with -1 in the gaps.
                if (static_cast<std::size_t>(id) >= childOf.size()) childOf.resize(static_cast<std::size_t>(id) + 1, -1);
                childOf[static_cast<std::size_t>(id)] = child;
            } else {
                child = static_cast<std::size_t>(id) < childOf.size() ? childOf[static_cast<std::size_t>(id)] : -1;
            }
            if (child < 0) continue;
            StatNodeImp* kid = node->GetStatChild(child);
            // Rows are appended in the order the parent's view yields them, so a sorted view
            // passes its order on. The child's views must match the parent's by index.
            kid->GetDataSource()->GetNodeDataViews()[v]->AddObservation(*o);
            // Updating the table for later views as well would count the row again for each of
            // them.
            if (v == 0) kid->UpdateNodeTable(*o);
        }
        // The iterator is released before the view it reads from is closed. A cancelled pass comes
        // through here too, so the children's files are closed before the children are removed.
        it.reset();
        view.Close();
        for (int i = 0; i < n; ++i) node->GetStatChild(i)->GetDataSource()->CloseFilesIteration(static_cast<int>(v));
    }
    if (cancelled) {
        node->RemoveChildren(false);
        return 1;
    }
    // Waits until all views are filled, since the stop rules and node assignment need the child's
    // complete table.
    for (int i = 0; i < n; ++i) {
        StatNodeImp* kid = node->GetStatChild(i);
        GivePredictors(kid, node);
        FinishChild(kid);
    }
    // The rows now live in the children.
    node->SetDataSource(nullptr, false);
    return 0;
}

void ScriptedAlgorithm::FinishChild(StatNodeImp* child) {
    child->ComputeNodeAssignment();
    child->CheckStopRules();
    // A child halted by a stop rule gets no competitors, so the next GrowImp does not try to split
    // it.
    if (child->GetTerminalStatus() == 0) {
        child->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
    }
}

} // namespace treetest

/*
 * Builds and grows the tree: settings are copied and a split engine is chosen, the root is loaded
 * in one pass over the learning records, and leaves are split on request. Root creation runs in a
 * fixed order, from the data pass through checking classes, costs and priors to sorting the views
 * and searching for splits. The root counts and the engine are shared with the root node by
 * pointer, so they must outlive its use of them. Status codes travel up as integers, and some of
 * them are warnings that let the work go on.
 */
#include "cartgrow/CartTreeAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/SettingsValidation.h"
#include "treecommon/TreeStatusCodes.h"

namespace cart_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using statcom_800::AlgSettingsUtil;

namespace {

// Category codes the split searches can index.
constexpr double kMaxCategoryCode = 65535;

} // namespace

// The base view has index 0 and predictor i has index i + 1, with no separate view for a nominal
// predictor. For ordered, nominal, ordered the indices are 0, 1 and 3, so a template's index can
// differ from its position in the result.
std::vector<skg_800::ViewTemplate*> CartCacheData::CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                                       bool forCV) const {
    const unsigned m = forCV ? kNoId : 0;
    const tree_800::CoreSettings& core = settings.GetCoreSettings();
    std::vector<skg_800::ViewTemplate*> out;
    const unsigned base = (AlgSettingsUtil::HasFullView(settings) ? kAllPredictors : kNoOrdered) + m;
    if (skg_800::ViewTemplate* t = CreateTemplate(core, base, -1)) {
        t->SetIndex(0);
        out.push_back(t);
    }
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        if (core.GetPredictorSettings(i)->GetMeasureLevel() == global_800::kNominal) continue;
        if (skg_800::ViewTemplate* t = CreateTemplate(core, kSinglePredictor + m, i)) {
            t->SetIndex(i + 1);
            out.push_back(t);
        }
    }
    return out;
}

CartTreeAlgorithm::~CartTreeAlgorithm() { delete fpEngine; }

const AkTree_800::AkVersionImp* CartTreeAlgorithm::GetVersion() const {
    static const AkTree_800::AkVersionImp version(0, 9, 0, 245, "Thu Jun 11 22:21:47 2015");
    return &version;
}

// Later steps write to the settings (split criterion, costs, priors), hence the work on a copy.
// Settings of the wrong concrete type make the reference cast throw, which the handler turns into
// kInvalidArgument.
AkTree_800::AkStatus CartTreeAlgorithm::Init(const tree_800::AlgSettings& settings, RecordSource& learning,
                                             RecordSource* test, const AkTree_800::EnvironmentSettings* env) {
    AkTree_800::AkStatus status = CommonTreeAlgorithm::Init(settings, learning, test, env);
    if (!status.IsOK()) return status;
    try {
        tree_800::AlgSettings* copy = nullptr;
        if (AlgSettingsUtil::IsForClassificationTree(&settings)) {
            copy = new tree_800::CCartSettings(dynamic_cast<const tree_800::CCartSettings&>(settings));
        } else {
            copy = new tree_800::RCartSettings(dynamic_cast<const tree_800::RCartSettings&>(settings));
        }
        GetNodeData().SetSettings(copy);
        InitClassificationEngine();
    } catch (...) {
        return AkTree_800::AkStatus(codes::kInvalidArgument, false);
    }
    return status;
}

// Does nothing if an engine exists already, and leaves it null for a regression tree, so code that
// uses fpEngine has to check for classification first.
void CartTreeAlgorithm::InitClassificationEngine() {
    tree_800::AlgSettings* s = GetNodeData().GetSettings();
    if (fpEngine != nullptr || !AlgSettingsUtil::IsForClassificationTree(s)) return;
    auto& settings = dynamic_cast<tree_800::CCartSettings&>(*s);
    switch (settings.GetSplitCriteria()) {
    case tree_800::kGini: fpEngine = new GiniEngine(); break;
    case tree_800::kTwoing: fpEngine = new TwoingEngine(); break;
    case tree_800::kOrderedTwoing:
        if (settings.GetCoreSettings().GetTargetSettings()->GetMeasureLevel() == global_800::kOrdinal) {
            fpEngine = new OrderedTwoingEngine();
        } else {
            // Ordered twoing needs an ordinal target; with another level Gini does the search.
            fpEngine = new GiniEngine();
        }
        break;
    default:
        // The fallback is written back so that the settings name the criterion really used.
        settings.SetSplitCriteria(tree_800::kGini);
        fpEngine = new GiniEngine();
        break;
    }
}

// The root must be set before DoRootDataPass, which fetches it through GetRootImp, and its pass
// must be prepared before records arrive. The counts are set up first because the data pass adds
// to them.
int CartTreeAlgorithm::CreateRootImp() {
    const tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const bool classification = AlgSettingsUtil::IsForClassificationTree(s);
    if (classification) {
        fRootCounts.Init(s->GetCoreSettings());
        // The pair counts weigh surrogates only.
        fRootCounts.SetCountPairs(AlgSettingsUtil::GetMaxNumSurrogates(s) > 0);
    }
    const auto& templates = GetCacheData()->GetTemplates();
    auto* root = new CartNode(GetNodeData(), &fRootCounts, fpEngine, static_cast<int>(templates.size()));
    SetRoot(root);
    std::vector<const skg_800::ViewTemplate*> views(templates.begin(), templates.end());
    root->PreparePass(views);
    root->SetDataSource(GetCacheData()->GetRootNode(), true);
    GetCacheData()->DisallowNDSDeletion();
    int status = DoRootDataPass();
    if (status == 0) status = EndRootStorageUpdate();
    // These three codes are warnings: growing continues, and the code is passed on at the end
    // unless GrowCompetitors returns a nonzero code of its own.
    if (status != 0 && status != codes::kClassesAdjusted && status != codes::kPriorsAdjusted &&
        status != codes::kGrownWithWarning) {
        return status;
    }
    root->GetDataSource()->SortViews(GetProgressListener(), GetProgressReport(), &GetCanceler());
    // SortViews gives no result that is looked at here, so a cancel during sorting is picked up by
    // asking the canceler.
    if (GetCanceler().CheckCancel()) return static_cast<int>(codes::kCancelled);
    const int g = root->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
    return g != 0 ? g : WithDroppedWeightWarning(status);
}

// Reads the learning records once, feeding the root's views, the class counts and, if present, the
// cross-validation source with the same accepted records. Returns 0, the code that stopped the
// load, or kCancelled.
int CartTreeAlgorithm::DoRootDataPass() {
    auto* root = static_cast<CartNode*>(GetRootImp());
    skg_800::NodeDataSource* source = root->GetDataSource();
    skg_800::NodeDataSource* cv = GetCacheData()->GetCVRootNode();
    const tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const bool classification = AlgSettingsUtil::IsForClassificationTree(s);
    const bool fullView = AlgSettingsUtil::HasFullView(*s);
    RecordSource* records = GetLearningRecords();
    // Records the settings refuse never enter the tree: a missing or fractional class code
    // would index the class counts outside their range; nominal codes must be whole in
    // [0, 65535]. The settings are read once here rather than for every record.
    const statcom_800::InputRecordChecker checker(*s, kMaxCategoryCode);
    source->OpenIteration(skg_800::kOpenWrite);
    if (cv != nullptr) cv->OpenIteration(skg_800::kOpenWrite);
    // While the records stay in memory the root reads the views it takes the load from (the
    // full view, or every view) a block of records at a time (PassLoadedRows) rather than each
    // record as it loads: the same rows in the same order, without an observation built for
    // each view of each record, the block's records still in the processor's cache. Should the
    // records move to files on the way, the views are read up to there first and the load goes
    // on record by record.
    constexpr std::size_t kLoadBlock = 1024;
    const int views = static_cast<int>(source->GetNodeDataViews().size());
    // With a full view, the first view alone feeds the root: of five views one is read, otherwise
    // all five. The minimum covers a source without views.
    const int fed = fullView ? std::min(views, 1) : views;
    bool later = fed > 0 && source->IsInMemory() &&
                 (root->GetPassFlags() & (CartNode::kStoreRecords | CartNode::kHandOn)) == 0;
    std::size_t loaded = 0;  // records not read yet by the views
    // Each fed view reads the same number of waiting records, so the counter is reset only after
    // the last view.
    auto readLoaded = [&]() {
        for (int v = 0; v < fed; ++v) root->PassLoadedRows(v, loaded);
        loaded = 0;
    };
    for (int v = 0; later && v < fed; ++v) source->GetMemoryView(v)->OpenRead();
    long thrown = 0;
    try {
        while (records->HasMore() == 0) {
            const AkTree_800::TRecord<double>* record = records->Next();
            if (record == nullptr) continue;
            PreprocessRecord(*record);
            if (DropsForWeight(*record)) continue;
            if (!checker.Check(*record)) continue;
            // Counting has not happened yet for this record, so a code at the limit ends the load
            // before it can reach fRootCounts.
            if (classification && (*record)[0] >= kMaxClassCode) {
                thrown = codes::kTooManyClasses;
                break;
            }
            // Must come before AddRecord: the waiting records are read while they are still in
            // memory. The current record and those after it then go through Update one by one.
            if (later && !source->KeepsNextRecordInMemory()) {
                readLoaded();
                later = false;
            }
            // Zero observations are requested while blocks are being read, since the views
            // themselves supply the rows.
            const std::vector<skg_800::Observation*>& obs = source->AddRecord(*record, later ? 0 : static_cast<std::size_t>(views));
            const int feed = later ? 0 : (fullView ? 1 : static_cast<int>(obs.size()));
            for (int v = 0; v < feed; ++v) root->Update(*obs[static_cast<std::size_t>(v)], v, nullptr);
            // With 2500 accepted records, blocks are read at 1024 and 2048, and the remaining 452
            // after the loop.
            if (later && ++loaded == kLoadBlock) readLoaded();
            if (classification) fRootCounts.Update(*record);
            if (cv != nullptr) cv->AddRecord(*record);
        }
    } catch (const AkTree_800::AkStatus& status) {
        // Keeping the code instead of leaving at once lets the iterations below be closed. Only
        // AkStatus is handled; other exceptions pass to the caller.
        thrown = status.GetErrorCode();
    }
    // Also runs after an early stop, and before CloseIteration ends the access to the source.
    if (later) readLoaded();
    // If learning and test records are the same object, this pass has used up the test records as
    // well.
    if (GetTestRecords() == records) SetFlags(kTestRecordsRead);
    if (cv != nullptr) cv->CloseIteration();
    source->CloseIteration();
    if (thrown != 0) return static_cast<int>(thrown);
    return records->GetFailReason() == 2 ? static_cast<int>(codes::kCancelled) : 0;
}

// Fits the settings to the classes found in the data and then starts the engine. A regression tree
// is finished after the critical stop check.
int CartTreeAlgorithm::EndRootStorageUpdate() {
    int status = CheckRootCriticalStop();
    if (status != 0) return status;
    tree_800::AlgSettings* s = GetNodeData().GetSettings();
    if (!AlgSettingsUtil::IsForClassificationTree(s)) return 0;
    const int n = fRootCounts.GetNumClasses();
    const int valid = fRootCounts.GetNumValidClasses();
    // The two validators report in opposite senses: true here means the classes were changed,
    // while false from ValidateCost leads to the same code.
    int e = statcom_800::ValidateTargetClasses(s, n, true) ? static_cast<int>(codes::kClassesAdjusted) : 0;
    tree_800::CostImp* costs = AlgSettingsUtil::GetCost(s);
    tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(s);
    if (costs == nullptr || priors == nullptr) throw std::bad_cast();
    if (!statcom_800::ValidateCost(costs, n, true)) e = static_cast<int>(codes::kClassesAdjusted);
    // The priors are brought to the observed classes in every case: after a change of the
    // classes they would otherwise be left for another number of classes than the engine reads.
    const long p = statcom_800::ValidatePriors(priors, n, valid, true, fRootCounts.GetFWCounts(),
                                               fRootCounts.GetTWCounts());
    // A class adjustment takes precedence over whatever ValidatePriors reports.
    status = e != 0 ? e : static_cast<int>(p);
    if (priors->GetAltered()) {
        if (!priors->ComputeAltered(*costs)) {
            status = static_cast<int>(codes::kAlteredPriorsFailed);
        } else {
            // The costs are now contained in the altered priors, so they go back to the default
            // for n classes; otherwise they would count twice. ComputeAltered has to read them
            // before this reset.
            costs->SetDefault(1, n);
        }
    }
    // Comes last so that the engine starts from the final costs and priors.
    fpEngine->Init(dynamic_cast<const tree_800::CCartSettings&>(*s));
    return status;
}

// The leaves are collected before the first split, so children created in the loop are not visited
// and one call adds at most one level. A cancel returns at once, and leaves split before it stay
// split.
int CartTreeAlgorithm::GrowImp(statcom_800::StatNodeImp* node, bool all) {
    std::vector<statcom_800::StatNodeImp*> leaves;
    AddLeafNodes(node, &leaves, all);
    if (leaves.empty()) return static_cast<int>(codes::kNothingGrown);
    int r = 0;
    bool anySplit = false;
    for (statcom_800::StatNodeImp* leaf : leaves) {
        r = GetCartNode(leaf)->Split(&GetCanceler(), GetProgressListener(), GetProgressReport(), false);
        if (r == codes::kCancelled) return r;
        anySplit = anySplit || leaf->GetNumChildren() > 0;
    }
    if (!anySplit) return static_cast<int>(codes::kNothingGrown);
    // A last leaf that could not be split does not make the level's growth "nothing grown".
    return r == codes::kNothingGrown ? 0 : r;
}

// Grows one node by a given rule: the competitor search runs with that rule, and Split is reached
// only if the search ended cleanly or with a growth warning.
int CartTreeAlgorithm::GrowImp(const tree_800::SplitRuleImp& rule, statcom_800::StatNodeImp* node) {
    CartNode* cart = GetCartNode(node);
    const int a = cart->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), &rule);
    if (a != 0 && a != codes::kGrownWithWarning) return a;
    return cart->Split(&GetCanceler(), GetProgressListener(), GetProgressReport(), true);
}

tree_800::CoreSettings* AlgorithmFactory::CreateCoreSettings() { return new tree_800::CoreSettings(); }

// A continuous target gives regression settings, any other level classification. Without
// predictors the result is null, so callers must test it; the target settings must be present, as
// they are read unchecked.
tree_800::AlgSettings* AlgorithmFactory::CreateAlgSettings(const tree_800::CoreSettings& core) {
    if (core.GetNumPredictors() < 1) return nullptr;
    tree_800::CartSettings* s;
    if (core.GetTargetSettings()->GetMeasureLevel() == global_800::kContinuous) {
        s = new tree_800::RCartSettings();
    } else {
        s = new tree_800::CCartSettings();
    }
    s->SetCoreSettings(core);
    return s;
}

// The caller owns the returned tree. If Init reports an error, the half-built tree is deleted and
// null is returned, without the status that explains why.
CartTreeAlgorithm* AlgorithmFactory::CreateTree(const tree_800::AlgSettings& settings,
                                                AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                                AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                                const AkTree_800::EnvironmentSettings* env) {
    auto* tree = new CartTreeAlgorithm();
    const AkTree_800::AkStatus status = tree->Init(settings, records, testRecords, env);
    if (status.IsError()) {
        delete tree;
        return nullptr;
    }
    return tree;
}

} // namespace cart_800

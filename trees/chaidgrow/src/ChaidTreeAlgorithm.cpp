/*
 * Grows a CHAID tree level by level from one reading of the learning records. The first pass
 * checks each record, stores it in the cache and updates the root; RootChecks then fits costs,
 * priors and scores to the classes found. Later levels read the cache instead: children are
 * created and prepared, one pass drops each record to its node, and the children then search their
 * own splits. A node has to be prepared before the pass that feeds it. Most methods return an int
 * status in which 0 is success, and some non-zero codes are mere warnings.
 */
#include "chaidgrow/ChaidTreeAlgorithm.h"

#include <cmath>
#include <memory>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/CacheData.h"
#include "treecache/SettingsValidation.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace chaid_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using AkTree_800::AkStatus;
using statcom_800::AlgSettingsUtil;
using statcom_800::StatNodeImp;
using tree_800::kLearningSample;

namespace {

// NaN fails the comparisons, and the upper bound keeps infinity out, for which floor(x) == x would
// hold.
bool IsWholeIn(double x, double lo, double hi) { return x >= lo && x <= hi && std::floor(x) == x; }

} // namespace

// Sums frequency weight times case weight by class. The class code is used as an index unchecked,
// so only records accepted by CheckRecord may come here. A negative column means the weight is
// absent and counts as 1.
void ChaidNodeData::Add(const AkTree_800::TRecord<double>& record) {
    const auto c = static_cast<size_t>(record[0]);
    // The vector grows with the largest class seen and fills the gap with 0: class 4 as the first
    // record gives five entries.
    if (classWeights.size() < c + 1) classWeights.resize(c + 1, 0.0);
    const double f = freqWeightColumn >= 0 ? record[static_cast<size_t>(freqWeightColumn)] : 1.0;
    const double w = caseWeightColumn >= 0 ? record[static_cast<size_t>(caseWeightColumn)] : 1.0;
    classWeights[c] += f * w;
}

const AkTree_800::AkVersionImp* ChaidTreeAlgorithm::GetVersion() const {
    static const AkTree_800::AkVersionImp version(1, 0, 1, 411, "Thu Jun 11 22:21:56 2015");
    return &version;
}

// Does no work: the tree stays as grown, and the status says so.
AkStatus ChaidTreeAlgorithm::Prune() { return AkStatus(codes::kNotPruned, true); }

// Keeps a private copy of the settings, because RootChecks later adjusts costs, priors and scores,
// which must not reach the caller's object.
AkStatus ChaidTreeAlgorithm::Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                                  const AkTree_800::EnvironmentSettings* env) {
    const AkStatus status = CommonTreeAlgorithm::Init(settings, learning, test, env);
    if (status.GetErrorCode() != 0) return status;
    std::unique_ptr<tree_800::AlgSettings> copy;
    try {
        // The target decides which settings class is expected; if the object is of another class,
        // copy stays empty and the call ends with kInvalidArgument.
        if (AlgSettingsUtil::IsForClassificationTree(&settings)) {
            if (const auto* c = dynamic_cast<const tree_800::CChaidSettingsImp*>(&settings))
                copy = std::make_unique<tree_800::CChaidSettingsImp>(*c);
        } else if (const auto* r = dynamic_cast<const tree_800::RChaidSettingsImp*>(&settings)) {
            copy = std::make_unique<tree_800::RChaidSettingsImp>(*r);
        }
    } catch (...) {
        // An exception while copying ends in that same error status instead of leaving Init.
        copy.reset();
    }
    if (!copy) return AkStatus(codes::kInvalidArgument, false);
    // Ownership of the copy passes to the node data here.
    GetNodeData().SetSettings(copy.release());
    return AkStatus();
}

// Builds the root, reads the learning records into it and searches its first splits.
int ChaidTreeAlgorithm::CreateRootImp() {
    const tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    // Weighted class totals are needed only to validate the priors of a classification tree with
    // case weights; otherwise the pointer stays null, and later code takes that as the sign for no
    // case weights.
    if (AlgSettingsUtil::IsForClassificationTree(s) && core.GetCaseWeightFlag()) {
        fpClassWeights = std::make_unique<ChaidNodeData>();
        const int n = core.GetNumPredictors();
        if (core.GetFreqWeightFlag()) fpClassWeights->freqWeightColumn = n + 1;
        // A record holds the target, n predictors, then the frequency weight if used, then the
        // case weight. With n = 4 the case weight is in column 6 with a frequency weight and in
        // column 5 without.
        fpClassWeights->caseWeightColumn = n + 1 + (core.GetFreqWeightFlag() ? 1 : 0);
    }
    auto* root = new ChaidNode(GetNodeData());
    SetRoot(root);
    root->SetDataSource(GetCacheData()->GetRootNode(), true);
    // The root must be prepared before FirstDataPass, which updates it with every record it takes.
    root->PreparePass(nullptr);
    const int s0 = FirstDataPass();
    // These four codes are warnings and growing goes on; any other non-zero status ends here.
    if (s0 != 0 && s0 != codes::kClassesAdjusted && s0 != codes::kPriorsAdjusted && s0 != codes::kGrownWithWarning &&
        s0 != codes::kRecordsDroppedForWeight)
        return s0;
    const int r = root->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
    // A failure to grow outranks a warning of the data pass, which is returned only if growing
    // went well.
    return r != 0 ? r : s0;
}

// Sorts a record into three outcomes: 0 to take it, -1 to skip it, and a positive status to end
// the load.
int ChaidTreeAlgorithm::CheckRecord(const AkTree_800::TRecord<double>& record) const {
    const tree_800::AlgSettings& s = *GetNodeData().GetSettings();
    if (!statcom_800::InputRecordValidator::ValidateRecord(s, record)) return -1;
    const tree_800::CoreSettings& core = s.GetCoreSettings();
    if (AlgSettingsUtil::IsForClassificationTree(&s)) {
        if (!IsWholeIn(record[0], 0.0, kLargestCategory)) return -1;
        if (record[0] >= kClassLimit) return static_cast<int>(codes::kTooManyClasses);
    }
    for (int j = 0; j < core.GetNumPredictors(); ++j) {
        const double v = record[static_cast<size_t>(j) + 1];
        // The missing code is exempt from the range test, as it may lie outside the category codes
        // or be no whole number.
        if (v == core.GetPredictorSettings(j)->GetMissingValueCode()) continue;
        if (!IsWholeIn(v, 0.0, kLargestCategory)) return -1;
    }
    return 0;
}

// Streams the learning records once into the cache and the root. Each record is preprocessed,
// tested for its weight, checked and added to the total before it is stored, so one that fails any
// of these steps leaves no trace in the tree's statistics.
int ChaidTreeAlgorithm::FirstDataPass() {
    ChaidNode* root = Root();
    skg_800::NodeDataSource* source = root->GetDataSource();
    RecordSource* records = GetLearningRecords();
    source->OpenIteration(skg_800::kOpenWrite);
    const tree_800::CoreSettings& core = GetNodeData().GetSettings()->GetCoreSettings();
    const std::size_t freqAt = static_cast<std::size_t>(core.GetNumPredictors()) + 1;
    const std::size_t caseAt = freqAt + (core.GetFreqWeightFlag() ? 1 : 0);
    // The weighted total of the records taken: beyond the largest double the counts, chi-square
    // tests and the root's class would be meaningless.
    double total = 0;
    int status = 0;
    while (records->HasMore() == 0) {
        const AkTree_800::TRecord<double>* record = records->Next();
        if (record == nullptr) continue;
        PreprocessRecord(*record);
        if (DropsForWeight(*record)) continue;
        // Records the cache would refuse, and codes that would index arrays beyond any real
        // category, are skipped; a class code at the limit ends the load.
        const int check = CheckRecord(*record);
        if (check < 0) continue;
        if (check > 0) {
            status = check;
            break;
        }
        total += (core.GetFreqWeightFlag() ? (*record)[freqAt] : 1.0) * (core.GetCaseWeightFlag() ? (*record)[caseAt] : 1.0);
        // One weight near the largest double can be finite and still push the sum to infinity, so
        // the running total is tested and not the single weight.
        if (!std::isfinite(total)) {
            status = static_cast<int>(codes::kWeightOverflow);
            break;
        }
        try {
            const std::vector<skg_800::Observation*>& obs = source->AddRecord(*record);
            status = root->Update(*obs[0]);
        } catch (const AkStatus& e) {
            // A status thrown while storing or updating ends the load but not the method: the
            // iteration below still has to be closed.
            status = static_cast<int>(e.GetErrorCode());
            break;
        }
        // Comes last so that the class weights cover just the records that were stored and passed
        // to the root.
        if (fpClassWeights) fpClassWeights->Add(*record);
    }
    // If one source serves for learning and testing, this loop has consumed it, and the flag
    // records that.
    if (GetTestRecords() == records) SetFlags(kTestRecordsRead);
    source->CloseIteration();
    // Looked at only after CloseIteration, so a cancelled load leaves no open iteration behind; it
    // outranks any other status.
    if (records->GetFailReason() == 2) return static_cast<int>(codes::kCancelled);
    // This warning does not excuse the root from its checks, but a result of those checks replaces
    // it.
    if (status == codes::kGrownWithWarning) {
        const int r = RootChecks();
        return r != 0 ? r : status;
    }
    if (status != 0) return status;
    return WithDroppedWeightWarning(RootChecks());
}

// Adapts the classification settings to the classes the first pass found, and returns 0, a warning
// or an error. A scale target needs only the critical stop test.
int ChaidTreeAlgorithm::RootChecks() {
    const int critical = CheckRootCriticalStop();
    if (critical != 0) return critical;
    tree_800::AlgSettings* s = GetNodeData().GetSettings();
    if (!AlgSettingsUtil::IsForClassificationTree(s)) return 0;
    const statcom_800::StatClsInfoImp* info = Root()->GetStatClsInfoImp(kLearningSample);
    const int k = info != nullptr ? info->GetNumClasses() : 0;
    int m = 0;
    std::vector<double> counts(static_cast<size_t>(k), 0.0);
    for (int c = 0; c < k; ++c) {
        counts[static_cast<size_t>(c)] = info->GetClassCount(c);
        // Classes whose count is below 1 get a place in counts but are not included in m, the
        // number tested against the class limit.
        if (counts[static_cast<size_t>(c)] >= 1.0) ++m;
    }
    int result = 0;
    if (m >= 128) {
        result = static_cast<int>(codes::kTooManyClasses);
    } else {
        auto* chaid = dynamic_cast<tree_800::CChaidSettingsImp*>(s);
        int step4 = 0;
        // The two validators report in opposite ways: true from ValidateTargetClasses means
        // something was adjusted, while for ValidateCost it is false.
        if (statcom_800::ValidateTargetClasses(s, k, true)) step4 = static_cast<int>(codes::kClassesAdjusted);
        if (!statcom_800::ValidateCost(&chaid->GetCost(), k, true)) step4 = static_cast<int>(codes::kClassesAdjusted);
        std::vector<double> weights;
        if (fpClassWeights) {
            weights = fpClassWeights->classWeights;
            // ValidatePriors gets k entries, but the vector has grown only to the largest class
            // seen. At least one entry keeps the data pointer from being null, which would read as
            // no case weights.
            weights.resize(static_cast<size_t>(std::max(k, 1)), 0.0);
        }
        const long r = statcom_800::ValidatePriors(chaid->GetPriors(), k, m, true, counts.data(),
                                                   fpClassWeights ? weights.data() : nullptr);
        const bool scoresOk = statcom_800::ValidateScores(&chaid->GetScores(), k, true);
        // Only one status can be returned: changed classes or costs come first, then the priors,
        // then the scores.
        if (step4 != 0) {
            result = step4;
        } else if (r != 0) {
            result = static_cast<int>(r);
        } else if (!scoresOk) {
            result = static_cast<int>(codes::kClassesAdjusted);
        }
        if (chaid->GetPriors()->GetAltered()) {
            // Altered priors take the costs into themselves, so the costs go back to their default
            // on success; left in place they would count twice.
            if (chaid->GetPriors()->ComputeAltered(chaid->GetCost())) {
                chaid->GetCost().SetDefault(1, k);
            } else {
                result = static_cast<int>(codes::kAlteredPriorsFailed);
            }
        }
    }
    // Also reached when a status was set above, so the target settings hold the class count in
    // those cases too.
    s->GetCoreSettings().GetTargetSettings()->SetNumValues(k);
    return result;
}

// Reads the cached records once and updates the node each one reaches. The descent ends at stop if
// it is given; a rule then sends the record one step further, into the child it would have under
// that rule.
int ChaidTreeAlgorithm::RootDataPass(bool updateRoot, const StatNodeImp* stop, const tree_800::SplitRuleImp* rule) {
    ChaidNode* root = Root();
    skg_800::NodeDataSource* source = root->GetDataSource();
    skg_800::NodeDataView& view = *source->GetNodeDataViews()[0];
    // Split rules send the system-missing value down their missing-value branch: each
    // predictor's own missing code is translated before a record is routed.
    const tree_800::CoreSettings& core = GetNodeData().GetSettings()->GetCoreSettings();
    const auto n = static_cast<size_t>(core.GetNumPredictors());
    std::vector<double> missing(n);
    for (size_t i = 0; i < n; ++i) missing[i] = core.GetPredictorSettings(static_cast<int>(i))->GetMissingValueCode();
    std::vector<double> values(n);
    const double sysmis = systemMissingValue();
    std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
    int result = 0;
    while (it->HasMore() == 0) {
        if (GetCanceler().CheckCancel()) {
            result = 2;
            break;
        }
        const skg_800::Observation* obs = it->Next();
        const double* raw = obs->GetPredictorValues();
        // Only this routing copy is translated. The observation keeps the predictor's own missing
        // code, which the Update of the predictors compares with.
        for (size_t i = 0; i < n; ++i) values[i] = raw[i] == missing[i] ? sysmis : raw[i];
        const tree_800::NodeImp* reached = root->DropObservationThroughTree(values.data(), stop);
        if (reached == nullptr) continue;
        auto* node = const_cast<ChaidNode*>(static_cast<const ChaidNode*>(reached));
        // A record that ends at the root is counted by the update at the end of the loop; without
        // the second test it would enter the root twice.
        if (updateRoot && node != root) result = root->Update(*obs);
        if (rule != nullptr) {
            const int child = rule->Route(values.data());
            if (child >= 0 && child < static_cast<int>(node->GetNumChildren()))
                result = static_cast<ChaidNode*>(node->GetStatChild(child))->Update(*obs);
        }
        node->Update(*obs);
    }
    // The iterator reads from the files closed on the next line, so it has to go first.
    it.reset();
    source->CloseFilesIteration(0);
    return result;
}

// Lets every child of the given leaves search its splits, from statistics the preceding data pass
// must have collected.
int ChaidTreeAlgorithm::GrowChildrenCompetitors(const std::vector<StatNodeImp*>& leaves) {
    if (leaves.empty()) return static_cast<int>(codes::kNothingGrown);
    int result = 0;
    for (StatNodeImp* leaf : leaves) {
        for (unsigned i = 0; i < leaf->GetNumChildren(); ++i) {
            result = leaf->GetStatChild(static_cast<int>(i))
                         ->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
            if (result == codes::kCancelled) {
                // A cancelled search leaves the children of this leaf half done, so they are
                // removed; the loop over them must then end, since the nodes it walks are gone.
                RemoveBranch(leaf);
                break;
            }
            if (GetProgressListener() != nullptr) {
                GetProgressReport().IncreaseNumberOfNodes();
                GetProgressListener()->Progress(&GetProgressReport());
            }
        }
    }
    return result;
}

// Grows one level below node. All children are created and prepared first, so that a single pass
// over the cache serves them together.
int ChaidTreeAlgorithm::GrowImp(StatNodeImp* node, bool all) {
    std::vector<StatNodeImp*> leaves;
    AddLeafNodes(node, &leaves, all);
    std::vector<StatNodeImp*> parents;
    for (StatNodeImp* leaf : leaves) {
        leaf->CreateChildrenNodes(nullptr);
        // A leaf that got no children is final and needs no part in the pass.
        if (leaf->GetNumChildren() == 0) continue;
        parents.push_back(leaf);
        for (unsigned i = 0; i < leaf->GetNumChildren(); ++i)
            static_cast<ChaidNode*>(leaf->GetStatChild(static_cast<int>(i)))->PreparePass(nullptr);
    }
    // The root may ask to be updated in this pass as well; the answer is passed on to
    // RootDataPass.
    const bool updateRoot = Root()->PreparePass(nullptr);
    // Without new children the pass is saved, and the call below returns kNothingGrown for the
    // empty list.
    if (!parents.empty()) RootDataPass(updateRoot, nullptr, nullptr);
    return GrowChildrenCompetitors(parents);
}

// Grows node with a rule given by the caller. If a competitor already found matches it, that one
// is reused and no extra pass is needed; otherwise the rule is evaluated on the cached records.
int ChaidTreeAlgorithm::GrowImp(const tree_800::SplitRuleImp& rule, StatNodeImp* node) {
    auto* chaidNode = static_cast<ChaidNode*>(node);
    const bool children = rule.GetNumChildren() > 0;
    if (tree_800::SplitRuleImp* match = node->FindMatchingCompetitor(rule)) {
        const int cmp = match->Compare(rule);
        if (cmp == 0 || cmp == 1) {
            match->SetProperty(tree_800::kRuleCustom, true);
            if (children) {
                // The rule's branches are taken over into a new object, so the old match has to be
                // deleted before its pointer is replaced.
                tree_800::SplitRuleImp* given = TakeOverBranches(*match, rule);
                delete match;
                match = given;
            }
            node->AddCompetitor(match, true);
            return GrowImp(node, true);
        }
        // FindMatchingCompetitor hands over an object this method must free when it does not use
        // it.
        delete match;
    }
    chaidNode->PreparePass(&rule);
    if (children) {
        node->CreateChildrenNodes(&rule);
        for (unsigned i = 0; i < node->GetNumChildren(); ++i)
            static_cast<ChaidNode*>(node->GetStatChild(static_cast<int>(i)))->PreparePass(nullptr);
    }
    // The children already exist here, so the descent must be stopped at node for its own
    // statistics to be updated; the rule then routes each record to the right child.
    RootDataPass(false, node, children ? &rule : nullptr);
    int s = chaidNode->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), &rule);
    // The pass above filled the children along with node, so they can be searched without reading
    // the cache again.
    if (s == 0 && children) s = GrowChildrenCompetitors({node});
    if (s != 0) return s;
    // A rule without children has only given node its competitor; the split itself is still to be
    // made by the normal way of growing.
    return children ? 0 : GrowImp(node, true);
}

// ---- factory ---------------------------------------------------------------------------------

tree_800::CoreSettings* AlgorithmFactory::CreateCoreSettings() { return new tree_800::CoreSettings(); }

// A continuous target gives a regression tree, any other level a classification tree. Null is
// returned when there is no predictor to split on.
tree_800::AlgSettings* AlgorithmFactory::CreateAlgSettings(const tree_800::CoreSettings& core) {
    if (core.GetNumPredictors() <= 0) return nullptr;
    if (core.GetTargetSettings()->GetMeasureLevel() == global_800::kContinuous)
        return new tree_800::RChaidSettingsImp(core);
    return new tree_800::CChaidSettingsImp(core);
}

// Returns null if Init fails, in which case the half-built tree is freed; otherwise the caller
// owns the result.
ChaidTreeAlgorithm* AlgorithmFactory::CreateTree(const tree_800::AlgSettings& settings,
                                                 AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                                 AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                                 const AkTree_800::EnvironmentSettings* env) {
    auto tree = std::make_unique<ChaidTreeAlgorithm>();
    if (tree->Init(settings, records, testRecords, env).IsError()) return nullptr;
    return tree.release();
}

} // namespace chaid_800

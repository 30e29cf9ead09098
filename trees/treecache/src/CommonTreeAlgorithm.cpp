/*
 * Drives the life of a decision tree: Init binds the record sources and the cache, CreateRoot
 * builds the root, and Grow or GrowOneLevel extends it from there. Prune, DoTestSampleValidation
 * and CrossValidation then work on the finished tree, and GetGains and GetTreeStatistics report on
 * it. The methods share fpRoot, fpCache and the bits in fFlags, which remember a failed root or a
 * completed cross-validation. Cross-validation runs the same cycle on a fresh clone for each fold.
 * Public steps answer with an AkStatus, and exceptions from the growers become kCacheFailure.
 */
#include "treecache/CommonTreeAlgorithm.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <deque>
#include <memory>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/GainsImp.h"
#include "treecache/MathUtils.h"
#include "treecache/Pruning.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeutil/SkUtils.h"

namespace statcom_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using AkTree_800::AkStatus;
using tree_800::kLearningSample;

namespace {

AkStatus Error(long code) { return AkStatus(code, false); }
AkStatus Warning(long code) { return AkStatus(code, true); }

} // namespace

CommonTreeAlgorithm::CommonTreeAlgorithm() = default;

CommonTreeAlgorithm::~CommonTreeAlgorithm() {
    // The root has to go first: DeleteRoot still calls into the cache, to keep it from deleting
    // the data source that the root deletes itself.
    DeleteRoot();
    if (fpCache != nullptr) {
        fpCache->ClearCrossValidation();
        delete fpCache;
        fpCache = nullptr;
    }
}

void CommonTreeAlgorithm::DeleteRoot() {
    if (fpRoot == nullptr) return;
    // The root owns the cache's root data source from the moment it was given it.
    if (fpCache != nullptr) fpCache->DisallowNDSDeletion();
    delete fpRoot;
    fpRoot = nullptr;
}

const tree_800::Node* CommonTreeAlgorithm::GetNode(int id) const {
    return fpRoot != nullptr ? FindNodeById(*fpRoot, id) : nullptr;
}

const tree_800::Node* CommonTreeAlgorithm::FindNodeById(const tree_800::Node& from, int id) const {
    if (static_cast<int>(from.GetId()) == id) return &from;
    for (unsigned i = 0; i < from.GetNumChildren(); ++i) {
        if (const tree_800::Node* hit = FindNodeById(*from.GetChild(i), id)) return hit;
    }
    return nullptr;
}

bool CommonTreeAlgorithm::HasClassificationTree() const {
    if (fpRoot != nullptr) return fpRoot->IsClassificationNode();
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    return s != nullptr && AlgSettingsUtil::IsForClassificationTree(s);
}

// The caller receives a clone of its own and has to delete it; null means that no settings exist
// yet.
tree_800::AlgSettings* CommonTreeAlgorithm::GetAlgSettings() const {
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    return s != nullptr ? s->Clone() : nullptr;
}

AkStatus CommonTreeAlgorithm::GetGains(const tree_800::GainsSettings& settings, tree_800::Gains* gains) const {
    if (fpRoot == nullptr) return Error(codes::kNoTree);
    tree_800::GainsSettings copy = settings;
    AkStatus status;
    if (copy.GetDataSample() == tree_800::kTestSample &&
        fNodeData.GetSettings()->GetValidationSpec().GetValidationType() != tree_800::kValidationTestSample) {
        return Error(codes::kGainsBadTarget);
    }
    // Learning data can't be sorted by test results, so the sort falls back to the learning sample
    // and the caller gets a warning instead of an error.
    if (copy.GetSortSample() == tree_800::kTestSample && copy.GetDataSample() == tree_800::kLearningSample) {
        status = Warning(codes::kGainsBadSortKey);
        copy.SetSortSample(tree_800::kLearningSample);
    }
    const int target = copy.GetTargetCategory();
    // With a target category the table counts hits, so the profits must be 1 for the target and 0
    // elsewhere. Target 1 of three classes needs 0, 1, 0. Other values are overwritten in the
    // local copy, and this warning replaces an earlier one about the sort sample.
    if (target >= 0) {
        if (!fpRoot->IsClassificationNode()) return Error(codes::kGainsNoTree);
        const StatClsInfoImp* info = fpRoot->GetStatClsInfoImp(copy.GetDataSample());
        for (int i = 0; info != nullptr && i < info->GetNumClasses() && i < copy.GetNumClasses(); ++i) {
            const double expected = i == target ? 1.0 : 0.0;
            if (copy.GetProfit(i) != expected) {
                status = Warning(codes::kGainsBadRevenue);
                copy.SetRevenue(i, expected);
                copy.SetExpense(i, 0.0);
            }
        }
    }
    // A null gains pointer turns the call into a plain check of the settings.
    if (gains != nullptr) gains->SetTable(new GainsImp(copy, *fpRoot));
    return status;
}

AkStatus CommonTreeAlgorithm::GetTreeStatistics(tree_800::ValidationType type, tree_800::TreeStatistics* stats) const {
    if (fpRoot == nullptr) return Error(codes::kNoTree);
    double risk = systemMissingValue();
    double error = systemMissingValue();
    // kValidationNone asks for the learning sample and works whatever the settings say. Any other
    // type has to match the one in the settings.
    if (type == tree_800::kValidationNone) {
        risk = ComputeRisk(fpRoot, kLearningSample);
        error = ComputeRiskStd(fpRoot, nullptr, kLearningSample, 0);
    } else {
        if (type != fNodeData.GetSettings()->GetValidationSpec().GetValidationType()) {
            return Error(codes::kWrongValidationType);
        }
        if (type == tree_800::kValidationTestSample) {
            if (!AreTestStatisticsCurrent()) return Error(codes::kTestStatisticsStale);
            risk = ComputeRisk(fpRoot, tree_800::kTestSample);
            // Before CrossValidation has finished, both figures stay at the missing value while
            // the status is still a success.
            error = ComputeRiskStd(fpRoot, nullptr, tree_800::kTestSample, 0);
        } else if ((fFlags & kCrossValidated) != 0) {
            risk = fCVRisk;
            error = fCVRiskStdError;
        }
    }
    if (stats != nullptr) *stats = tree_800::TreeStatisticsImp(fpRoot, risk, error, type);
    return AkStatus();
}

AkStatus CommonTreeAlgorithm::Prune() {
    if (fpRoot == nullptr) return AkStatus();
    // The result chooses the sample for all of the pruning: error code 0 means that test
    // statistics are in place, anything else means pruning on the learning sample.
    const AkStatus tested = DoTestSampleValidation(nullptr);
    const bool test = tested.GetErrorCode() == 0;
    // This has to run before the map is set up, since it removes branches and the map is keyed by
    // node address.
    PruneUselessBranches(fpRoot, test);
    PruningMap map;
    SetupPruningWork(fpRoot, map, kLearningSample);
    std::vector<PruningWork> sequence;
    std::vector<const StatNodeImp*> cuts;
    BuildPruningSequence(fpRoot, map, &sequence, &cuts);
    tree_800::PruningSpec spec;
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    if (const auto* cart = dynamic_cast<const tree_800::CartSettings*>(s)) spec = cart->GetPruningSpec();
    if (const auto* quest = dynamic_cast<const tree_800::QuestSettingsImp*>(s)) spec = quest->GetPruningSpec();
    // The chosen h is a cut rank. With h = 2 the nodes ranked 1 and 2 lose their children and
    // those ranked 3 or more keep them; h = 0 cuts nothing.
    const int h = test ? TS_SelectSubtree(fpRoot, map, cuts, spec) : LS_SelectSubtree(fpRoot, map, sequence, spec);
    for (StatNodeImp* node = PrefixStatNodeIterator::PrefixFindNext(fpRoot, nullptr); node != nullptr;
         node = PrefixStatNodeIterator::PrefixFindNext(fpRoot, node)) {
        auto it = map.find(node);
        if (it == map.end()) continue;
        const int r = it->second.GetCutRanking();
        if (r >= 1 && r <= h) RemoveBranch(node);
    }
    return AkStatus();
}

// Works bottom-up and collapses a split that doesn't lower the risk. The return value is the
// node's own risk if it is, or has just become, a leaf, and -1 if a useful split remains below,
// which keeps every ancestor from collapsing. Only children 0 and 1 are read, so splits have to be
// binary.
double CommonTreeAlgorithm::PruneUselessBranches(const StatNodeImp* node, bool testSample) {
    const tree_800::DataSample sample = testSample ? tree_800::kTestSample : kLearningSample;
    const double r = node->GetRelativeRisk(sample);
    if (node->GetNumChildren() < 2) return r;
    const double a = PruneUselessBranches(node->GetStatChild(0), testSample);
    const double b = PruneUselessBranches(node->GetStatChild(1), testSample);
    if (a < 0 || b < 0) return -1;
    // Risks of 0.10 and 0.20 under a parent at 0.30 save nothing and the branch goes; 0.10 and
    // 0.15 save 0.05 and it stays. The small constant lets a tie count as useless despite
    // rounding.
    if (a + b + 1e-10 >= r) {
        RemoveBranch(node);
        return r;
    }
    return -1;
}

// During cross-validation fCVSeed overrides the seed in the settings, so that the samplers of one
// run all divide the records alike. The caller owns the result.
CVSampler* CommonTreeAlgorithm::CreateCVSampler(int fold, bool store) const {
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    const long seed = fCVSeed != 0 ? fCVSeed : static_cast<long>(s->GetValidationSpec().GetSeed());
    return new CVSamplerImp(fpRoot->GetNodeSize(kLearningSample),
                            static_cast<int>(fpRoot->GetUnweightedNodeSize(kLearningSample)), seed,
                            s->GetValidationSpec().GetNumFolds(), fold, store,
                            s->GetCoreSettings().GetFreqWeightFlag());
}

// Builds, grows and tests the tree for one fold. It returns null only with an error in status;
// otherwise the caller owns the tree, whose nodes carry current test statistics if the test pass
// succeeded.
CommonTreeAlgorithm* CommonTreeAlgorithm::CreateCVFold(int fold, AkStatus& status) const {
    std::unique_ptr<tree_800::AlgSettings> clone(fNodeData.GetSettings()->Clone());
    // The fold's held-out records act as its test sample, and DoTestSampleValidation refuses any
    // other validation type.
    clone->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    skg_800::NodeDataSource* source =
        fpCache != nullptr && fpCache->HasCrossValidation() ? fpCache->GetCVRootNode() : fpRoot->GetDataSource();
    if (source == nullptr || source->GetNodeDataViews().empty()) {
        status = Error(codes::kCacheFailure);
        return nullptr;
    }
    skg_800::NodeDataView& view = *source->GetNodeDataViews()[0];
    const skg_800::ViewTemplate& t = view.GetTemplate();
    const int p = fNodeData.GetSettings()->GetCoreSettings().GetNumPredictors();
    const bool freq = t.GetFreqWeightPosition() >= 0;
    const bool cas = t.GetCaseWeightPosition() >= 0;
    std::unique_ptr<CommonTreeAlgorithm> tree(EmptyClone());
    {
        std::unique_ptr<CVSampler> sampler(CreateCVSampler(fold, false));
        std::unique_ptr<skg_800::NodeDataViewIterator> rows(view.GetObservations());
        RecViewIterator learning(*rows, p, freq, cas, nullptr, sampler.get(), kLearningSample);
        AkTree_800::EnvironmentSettings env = fEnv;
        status = tree->Init(*clone, learning, nullptr, &env);
        if (status.GetErrorCode() == 0) status = tree->CreateRoot();
        // The row iterator is released before the source closes the files behind it. The same
        // order holds in the test pass below.
        rows.reset();
        source->CloseFilesIteration(0);
    }
    if (status.IsError() || tree->GetRoot() == nullptr) {
        if (!status.IsError()) status = Error(codes::kNoTree);
        return nullptr;
    }
    // The learning iterator is already gone, so growing has to manage with what CreateRoot took
    // in.
    tree->Grow(nullptr);
    {
        // A second sampler with the same seed and fold repeats the division of the learning pass,
        // so this pass sees exactly the records that were held out.
        std::unique_ptr<CVSampler> sampler(CreateCVSampler(fold, false));
        std::unique_ptr<skg_800::NodeDataViewIterator> rows(view.GetObservations());
        RecViewIterator test(*rows, p, freq, cas, nullptr, sampler.get(), tree_800::kTestSample);
        tree->DoTestSampleValidation(&test);
        rows.reset();
        source->CloseFilesIteration(0);
    }
    // The fold tree read its records through iterators that are gone now.
    tree->fpLearning = nullptr;
    return tree.release();
}

// Tells whether the branch came from the algorithm alone and is fully grown. A leaf that could
// still be split fails the test just as a forced terminal node or a forced split does, because a
// fold could not reproduce such a tree.
bool CommonTreeAlgorithm::IsFreeBranch(const StatNodeImp* node) const {
    if (node->GetNumChildren() == 0) return node->IsTerminal() && !node->IsForcedTerminal();
    if (node->HasForcedSplit()) return false;
    for (unsigned i = 0; i < node->GetNumChildren(); ++i) {
        if (!IsFreeBranch(node->GetStatChild(static_cast<int>(i)))) return false;
    }
    return true;
}

AkStatus CommonTreeAlgorithm::CrossValidation() {
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    AkStatus early;
    if (s == nullptr || s->GetValidationSpec().GetValidationType() != tree_800::kValidationCross) {
        early = Error(codes::kCrossValidationNotAsked);
    } else if (fpRoot == nullptr) {
        early = Error(codes::kNoTree);
    } else if (!IsFreeBranch(fpRoot)) {
        early = Error(codes::kCrossValidationForced);
    } else if (fpRoot->GetNodeSize(kLearningSample) < s->GetValidationSpec().GetNumFolds()) {
        early = Error(codes::kFewerCasesThanFolds);
    }
    // A run that is already complete also leaves here, with a success status and the stored risk
    // untouched.
    if (early.IsError() || (fFlags & kCrossValidated) != 0) {
        if (fpCache != nullptr) fpCache->ClearCrossValidation();
        return early;
    }
    const int folds = s->GetValidationSpec().GetNumFolds();
    // One seed for every sampler: a clock seed drawn per sampler could change between the
    // learning and the test pass of a fold.
    const long given = static_cast<long>(s->GetValidationSpec().GetSeed());
    // The result is at least 1 because CreateCVSampler reads 0 as no seed set.
    fCVSeed = given > 0 ? given : std::max(1L, static_cast<long>(std::time(nullptr)));
    const StatClsInfoImp* rootInfo = fpRoot->GetStatClsInfoImp(kLearningSample);
    const tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(s);
    // Priors that differ from the sample's class shares make a plain average of the fold risks
    // wrong. The folds then pool their misclassification counts, and the risk is worked out once
    // at the end.
    const bool matrixMode = rootInfo != nullptr && priors != nullptr &&
                            (priors->GetPriorType() != tree_800::kPriorsEmpirical || priors->GetAltered());
    const int n = rootInfo != nullptr ? rootInfo->GetNumClasses() : 0;
    std::vector<double> m(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    const double total = fpRoot->GetNodeSize(kLearningSample);
    double risk = 0;
    double v2 = 0;
    for (int i = 0; i < folds; ++i) {
        AkStatus status;
        std::unique_ptr<CommonTreeAlgorithm> tree(CreateCVFold(i, status));
        if (tree == nullptr) {
            // Nothing is stored: the risk stays unknown and a retry runs every fold again.
            fCVSeed = 0;
            return status;
        }
        if (matrixMode) {
            AddMissclassificationMatrix(tree.get(), m.data(), n);
        } else {
            const StatNodeImp* foldRoot = tree->GetRootImp();
            const double e = foldRoot->GetNodeSize(tree_800::kTestSample);
            const double f = ComputeRisk(foldRoot, tree_800::kTestSample);
            const double g = ComputeRiskStd(foldRoot, nullptr, tree_800::kTestSample, 0);
            // Folds count by their size: risks of 0.2 on 40 records and 0.3 on 60 give 0.08 + 0.18
            // = 0.26.
            risk += e * f / total;
            v2 += (g * e) * (g * e) + f * f * e;
        }
    }
    fCVSeed = 0;
    if (!matrixMode) {
        // The f * f * e terms less total * risk * risk leave the spread between folds. In the
        // example above that is 1.6 + 5.4 - 6.76 = 0.24, which joins the squared errors within the
        // folds before the division.
        v2 = (v2 - total * risk * risk) / (total * total);
    } else {
        const tree_800::CostImp* cost = AlgSettingsUtil::GetCost(s);
        const double* matrix = cost != nullptr && cost->GetNumClasses() == n ? cost->GetMatrix(1) : nullptr;
        const double* pi = priors->GetNumClasses() >= n ? priors->GetValues(2) : nullptr;
        double dsq = 0;
        for (int j = 0; j < n; ++j) {
            // Column j is the true class, and dividing by its root count turns counts into rates.
            // A class without records is skipped, as its rate would be a division by zero.
            const double big = rootInfo->GetCountOf(j);
            if (!(big > 0) || pi == nullptr) continue;
            double d = 0;
            for (int k = 0; k < n; ++k) {
                const double c = matrix != nullptr ? matrix[k * n + j] : (k == j ? 0.0 : 1.0);
                const double count = m[static_cast<std::size_t>(k * n + j)];
                // With unit costs and priors of 0.5 each, 8 errors among 80 records and 5 among 20
                // give 0.5 * 0.1 + 0.5 * 0.25 = 0.175.
                risk += pi[j] * c * count / big;
                v2 += (pi[j] * c) * (pi[j] * c) * count / (big * big);
                // Squared, the power 1.5 becomes the cube of the class count. The subtraction of
                // dsq thus takes the squared mean cost, divided by the class count, off the mean
                // squared cost divided likewise: the variance of a mean per class.
                d += pi[j] * c * count / std::pow(big, 1.5);
            }
            dsq += d * d;
        }
        v2 -= dsq;
    }
    fCVRisk = risk;
    // Rounding can push a variance of zero slightly below it, which counts as 0. A NaN fails both
    // comparisons and ends up as missing, as does an infinite value.
    fCVRiskStdError = v2 < 0 ? 0.0 : (v2 < DBL_MAX ? std::sqrt(v2) : systemMissingValue());
    fFlags = static_cast<std::uint8_t>(fFlags | kCrossValidated);
    if (fpCache != nullptr) fpCache->ClearCrossValidation();
    return AkStatus();
}

// Sends test records through the tree and marks the statistics as current. Null stands for the
// source given to Init and does no work if every node is already up to date. An explicit source
// forces a new run.
AkStatus CommonTreeAlgorithm::DoTestSampleValidation(RecordSource* records) {
    if (fpRoot == nullptr) return Error(codes::kNoTree);
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    if (s->GetValidationSpec().GetValidationType() != tree_800::kValidationTestSample) {
        return Error(codes::kNoTestSample);
    }
    if (records == nullptr && AreTestStatisticsCurrent()) return AkStatus();
    if (records == nullptr) {
        fFlags = static_cast<std::uint8_t>(fFlags | kTestRecordsRead);
        records = fpTest;
        if (records == nullptr) return Error(codes::kNoTestSample);
    } else if (records == fpTest) {
        fFlags = static_cast<std::uint8_t>(fFlags | kTestRecordsRead);
    }
    int more;
    try {
        // HasMore answers 0 while a record is waiting, so a nonzero value here means an exhausted
        // source. It needs a new pass, which only a multi-pass iterator can start.
        more = records->HasMore();
        if (more != 0) {
            auto* multi = dynamic_cast<AkTree_800::AMultiPassIterator<AkTree_800::TRecord<double>>*>(records);
            if (multi == nullptr) return Error(codes::kTestStatisticsStale);
            if (!multi->NewPass()) return Error(codes::kNoTestSample);
            more = records->HasMore();
        }
    } catch (...) {
        return Error(codes::kTestStatisticsStale);
    }
    // The old statistics are dropped only once a record source has proved usable, so the error
    // returns above leave them intact.
    ResetTestStatistics();
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    const double missing = core.GetTargetSettings()->GetMissingValueCode();
    const std::size_t p = static_cast<std::size_t>(core.GetNumPredictors());
    const bool freq = core.GetFreqWeightFlag();
    for (; more == 0; more = records->HasMore()) {
        // A record holds the target, then the predictors, then the frequency weight. With 3
        // predictors these are positions 0, 1 to 3 and 4. Shorter records and those with a missing
        // target are skipped.
        const AkTree_800::TRecord<double>* r = records->Next();
        if (r == nullptr || r->GetSize() < p + 1) continue;
        const double target = (*r)[0];
        if (target == missing) continue;
        const double weight = freq && r->GetSize() > p + 1 ? (*r)[p + 1] : 1.0;
        UpdateTestStatistics(target, weight, r->GetValues() + 1);
    }
    tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(fNodeData.GetSettings());
    const StatClsInfoImp* rootTest = fpRoot->GetStatClsInfoImp(tree_800::kTestSample);
    // Unaltered empirical priors follow the data, so the test sample gets its own set: 30 of 100
    // weighted records give a class 0.3. Priors set by the user stay as they are.
    if (priors != nullptr && rootTest != nullptr && priors->GetPriorType() == tree_800::kPriorsEmpirical &&
        !priors->GetAltered() && rootTest->GetCount() > 0) {
        if (priors->GetNumClasses() < rootTest->GetNumClasses()) priors->Resize(rootTest->GetNumClasses());
        for (int c = 0; c < rootTest->GetNumClasses(); ++c) {
            priors->Set(c, rootTest->GetClassCount(c) / rootTest->GetCount(), 3);
        }
    }
    // This comes last, so that an exception in the loop can't leave half-filled statistics marked
    // as current.
    SetTestStatisticsCurrent();
    return AkStatus();
}

// One outdated node is enough for a false answer, and so is a tree without a root.
bool CommonTreeAlgorithm::AreTestStatisticsCurrent() const {
    for (const StatNodeImp* n = ConstPrefixStatNodeIterator::PrefixFindNext(fpRoot, nullptr); n != nullptr;
         n = ConstPrefixStatNodeIterator::PrefixFindNext(fpRoot, n)) {
        if (!n->AreTestStatisticsCurrent()) return false;
    }
    return fpRoot != nullptr;
}

void CommonTreeAlgorithm::ResetTestStatistics() {
    for (StatNodeImp* n = PrefixStatNodeIterator::PrefixFindNext(fpRoot, nullptr); n != nullptr;
         n = PrefixStatNodeIterator::PrefixFindNext(fpRoot, n)) {
        n->ResetTestStatistics();
    }
}

// A record counts in every node on its way from the root to a leaf. If Classify finds no branch
// for it and returns a negative index, it stays counted in the nodes already passed and goes no
// further.
void CommonTreeAlgorithm::UpdateTestStatistics(double target, double weight, const double* predictors) {
    StatNodeImp* node = fpRoot;
    while (node != nullptr) {
        node->UpdateTestStatistics(target, weight);
        if (node->GetNumChildren() == 0) break;
        const int i = node->Classify(predictors);
        node = i < 0 ? nullptr : node->GetStatChild(i);
    }
}

void CommonTreeAlgorithm::SetTestStatisticsCurrent() {
    for (StatNodeImp* n = PrefixStatNodeIterator::PrefixFindNext(fpRoot, nullptr); n != nullptr;
         n = PrefixStatNodeIterator::PrefixFindNext(fpRoot, n)) {
        n->SetTestStatisticsCurrent();
    }
}

AkStatus CommonTreeAlgorithm::Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                                   const AkTree_800::EnvironmentSettings* env) {
    const tree_800::CoreSettings& core = settings.GetCoreSettings();
    if (fpLearning != nullptr) return Warning(codes::kAlreadyDone);
    if (core.GetNumPredictors() == 0) return Error(codes::kInvalidArgument);
    // Both sources are borrowed: only their addresses are stored, so the caller has to keep them
    // alive for as long as the tree may read them. A set fpLearning also marks the object as
    // initialised.
    fpLearning = &learning;
    fpTest = test;
    if (env != nullptr) fEnv = *env;
    const char* dir = fEnv.GetTempDirectory();
    if (dir == nullptr || *dir == '\0') {
        const std::string cwd = skg_800::GetCurrentFolder();
        if (!cwd.empty()) fEnv.SetCPTempDirectory(cwd.c_str());
    }
    try {
        // CreateCacheData may return null for an algorithm without a cache, which is why the other
        // methods test fpCache before using it.
        fpCache = CreateCacheData();
        if (fpCache != nullptr) fpCache->CreateCacheManagers(settings, fEnv);
    } catch (...) {
        return Error(codes::kCacheFailure);
    }
    return AkStatus();
}

// Lets one cancel request stop one call. The first check turns kRequested into kSeen and reports
// kCancelled; the next check finds kSeen, resets the canceler and lets the work go on. The warning
// argument sets the kind of status the caller reports.
bool CommonTreeAlgorithm::PassCancelCheck(bool warning, AkStatus* status) {
    const int state = fCanceler.GetState();
    if (state == skg_800::Canceler::kSeen) {
        fCanceler.Reset();
        return true;
    }
    if (state == skg_800::Canceler::kRequested) fCanceler.Set(skg_800::Canceler::kSeen, fCanceler.GetCancelType());
    if (state != skg_800::Canceler::kRunning) {
        *status = AkStatus(codes::kCancelled, warning);
        return false;
    }
    return true;
}

AkStatus CommonTreeAlgorithm::CreateRoot() {
    if (fpRoot != nullptr) return Warning(codes::kAlreadyDone);
    // A failed or cancelled attempt is remembered, and later calls are turned away without
    // touching the records again.
    if ((fFlags & kRootCancelled) != 0) return Error(codes::kRootCancelledBefore);
    if ((fFlags & kRootFailed) != 0) return Error(codes::kRootFailedBefore);
    AkStatus cancelled;
    if (!PassCancelCheck(true, &cancelled)) return cancelled;
    int r;
    fDroppedForWeight = 0;
    try {
        r = CreateRootImp();
    } catch (...) {
        r = static_cast<int>(codes::kCacheFailure);
    }
    // These codes all mean that a root exists; the nonzero ones add a remark on how it came about.
    // Every other code leads to the removal of whatever was built.
    if (r == 0 || r == codes::kClassesAdjusted || r == codes::kPriorsAdjusted || r == codes::kGrownWithWarning ||
        r == codes::kRecordsDroppedForWeight) {
        if (fpListener != nullptr) {
            fReport.IncreaseNumberOfNodes();
            fpListener->Progress(&fReport);
        }
        return Warning(r);
    }
    DeleteRoot();
    fFlags = static_cast<std::uint8_t>(fFlags & ~(kRootCancelled | kRootFailed));
    fFlags = static_cast<std::uint8_t>(fFlags | (r == codes::kCancelled ? kRootCancelled : kRootFailed));
    // A cancellation is a warning here, as when it is found before the grower runs.
    return AkStatus(r, r == codes::kCancelled);
}

// Runs one growing pass, or with repeat as many as succeed. A null node stands for the root.
AkStatus CommonTreeAlgorithm::Grow(const tree_800::Node* node, bool repeat) {
    const int c = CheckBaseNode(node);
    if (c != 0) return Error(c);
    AkStatus cancelled;
    if (!PassCancelCheck(true, &cancelled)) return cancelled;
    // The downcast relies on CheckBaseNode having found this tree's root above the node.
    StatNodeImp* target = node == nullptr ? fpRoot : const_cast<StatNodeImp*>(static_cast<const StatNodeImp*>(node));
    bool grew = false;
    long result = 0;
    for (;;) {
        long r;
        try {
            r = GrowImp(target, false);
        } catch (...) {
            r = codes::kCacheFailure;
        }
        if (r == 0 || r == codes::kGrownWithWarning) {
            grew = true;
            if (repeat) continue;
        }
        // A repeated run normally ends with kNothingGrown, which is no failure after progress.
        // Three good passes and then kNothingGrown give 0, whereas kNothingGrown on the first pass
        // is reported as it is.
        result = (repeat && r == codes::kNothingGrown && grew) ? 0 : r;
        break;
    }
    const bool warning = result == 0 || result == codes::kCancelled || result == codes::kNothingGrown ||
                         result == codes::kGrownWithWarning;
    return AkStatus(result, warning);
}

AkStatus CommonTreeAlgorithm::GrowOneLevel(const tree_800::SplitRule& rule, const tree_800::Node* node) {
    const int c = CheckBaseNode(node);
    if (c != 0) return Error(c);
    StatNodeImp* target = node == nullptr ? fpRoot : const_cast<StatNodeImp*>(static_cast<const StatNodeImp*>(node));
    AkStatus cancelled;
    if (!PassCancelCheck(false, &cancelled)) return cancelled;
    // A custom rule applies to leaves only; an existing split has to be removed with RemoveBranch
    // first.
    if (target->GetNumChildren() > 0) return Error(codes::kNodeHasChildren);
    const int check = target->CheckCustomRule(rule.GetImp());
    if (check != 0 && check != codes::kGrownWithWarning) return Error(check);
    // The mark as a custom rule goes on a clone, which leaves the caller's rule unchanged.
    std::unique_ptr<tree_800::SplitRuleImp> clone(rule.GetImp().Clone());
    clone->SetProperty(tree_800::kRuleCustom, true);
    long r;
    try {
        r = GrowImp(*clone, target);
    } catch (...) {
        r = codes::kCacheFailure;
    }
    // A failed split may have left children behind, so the node is turned back into a leaf.
    if (r != 0 && r != codes::kGrownWithWarning) RemoveBranch(target);
    return AkStatus(r, r == codes::kNothingGrown || r == codes::kGrownWithWarning);
}

// Takes away everything below the node but keeps the node itself, so null reduces the tree to its
// root. A leaf is left alone and counts as a success.
AkStatus CommonTreeAlgorithm::RemoveBranch(const tree_800::Node* node) {
    const int c = CheckBaseNode(node);
    if (c != 0) return Error(c);
    StatNodeImp* target = node == nullptr ? fpRoot : const_cast<StatNodeImp*>(static_cast<const StatNodeImp*>(node));
    if (target->GetNumChildren() > 0) target->RemoveChildren(true);
    return AkStatus();
}

AkStatus CommonTreeAlgorithm::ReorderSiblings(const std::vector<const tree_800::Node*>& nodes) {
    if (nodes.size() < 2) return Error(codes::kInvalidArgument);
    for (const tree_800::Node* n : nodes) {
        if (n == nullptr) return Error(codes::kInvalidArgument);
    }
    // The first node needs no check of its own: the parent test below ties it to the others, which
    // are known to be in this tree.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const int c = CheckBaseNode(nodes[i]);
        if (c != 0) return Error(c);
    }
    tree_800::Node* parent = nodes[0]->GetParent();
    if (parent == nullptr || nodes.size() != parent->GetNumChildren()) return Error(codes::kNotSiblings);
    for (const tree_800::Node* n : nodes) {
        if (n->GetParent() != parent) return Error(codes::kNotSiblings);
    }
    // order[j] is the new place of the child now at j. Children A, B, C passed as C, A, B give 1,
    // 2, 0. If a node is passed twice, another child keeps its -1 and the call fails before
    // anything has moved.
    std::vector<int> order(parent->GetNumChildren(), -1);
    for (unsigned j = 0; j < parent->GetNumChildren(); ++j) {
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (nodes[k] == parent->GetChild(j)) order[j] = static_cast<int>(k);
        }
    }
    for (int entry : order) {
        if (entry < 0) return Error(codes::kNotSiblings);
    }
    parent->ReorderSiblings(order);
    return AkStatus();
}

// Renumbers level by level through a queue, so a parent gets its id before its children. The base
// is reset first so that numbering starts afresh.
void CommonTreeAlgorithm::ResetNodeIds() {
    if (fpRoot == nullptr) return;
    fNodeData.ResetIdBase();
    std::deque<StatNodeImp*> queue{fpRoot};
    while (!queue.empty()) {
        StatNodeImp* node = queue.front();
        queue.pop_front();
        node->RefreshId();
        for (unsigned i = 0; i < node->GetNumChildren(); ++i) queue.push_back(node->GetStatChild(static_cast<int>(i)));
    }
}

// Returns 0 for a usable node. It climbs to the top of the node's tree and compares that with
// fpRoot, so a node from another tree is refused; null is accepted as the root if there is one.
int CommonTreeAlgorithm::CheckBaseNode(const tree_800::Node* node) const {
    if (node == nullptr) return fpRoot != nullptr ? 0 : static_cast<int>(codes::kNoTree);
    const tree_800::Node* top = node;
    while (top->GetParent() != nullptr) top = top->GetParent();
    return top == fpRoot ? 0 : static_cast<int>(codes::kInvalidArgument);
}

// Appends to out without clearing it. Unless all is set, leaves with a nonzero terminal status are
// left out, as they are not to be split further.
void CommonTreeAlgorithm::AddLeafNodes(StatNodeImp* from, std::vector<StatNodeImp*>* out, bool all) const {
    for (StatNodeImp* node = PrefixStatNodeIterator::PrefixFindNext(from, nullptr); node != nullptr;
         node = PrefixStatNodeIterator::PrefixFindNext(from, node)) {
        if (node->GetNumChildren() == 0 && (all || node->GetTerminalStatus() == 0)) out->push_back(node);
    }
}

void CommonTreeAlgorithm::CreateChildrenNodes(const std::vector<StatNodeImp*>& nodes) const {
    for (StatNodeImp* node : nodes) node->CreateChildrenNodes(nullptr);
}

// Rounds the frequency weight in place, which the const reference allows. This has to happen
// before DropsForWeight, whose limit of 1 would otherwise judge the raw value.
void CommonTreeAlgorithm::PreprocessRecord(const AkTree_800::TRecord<double>& record) const {
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    if (s == nullptr || !s->GetCoreSettings().GetFreqWeightFlag()) return;
    const std::size_t at = static_cast<std::size_t>(s->GetCoreSettings().GetNumPredictors()) + 1;
    if (at < record.GetSize()) record[at] = MathUtils::Round(record[at]);
}

bool CommonTreeAlgorithm::DropsForWeight(const AkTree_800::TRecord<double>& record) {
    const tree_800::AlgSettings* s = fNodeData.GetSettings();
    if (s == nullptr) return false;
    const tree_800::CoreSettings& core = s->GetCoreSettings();
    std::size_t at = static_cast<std::size_t>(core.GetNumPredictors()) + 1;
    bool drop = false;
    // The position moves on only if a frequency weight is present. With 3 predictors the case
    // weight sits at 5 behind a frequency weight, or at 4 without one.
    if (core.GetFreqWeightFlag()) {
        drop = at < record.GetSize() && !(std::isfinite(record[at]) && record[at] >= 1);
        ++at;
    }
    // A case weight may be any positive fraction, unlike a frequency weight. NaN and infinity are
    // dropped for both, and a record that fails both tests is counted once.
    if (core.GetCaseWeightFlag()) drop = drop || (at < record.GetSize() && !(std::isfinite(record[at]) && record[at] > 0));
    if (drop) ++fDroppedForWeight;
    return drop;
}

// The warning only replaces a clean 0, so a more telling code is never hidden. CreateRoot accepts
// it as a success.
int CommonTreeAlgorithm::WithDroppedWeightWarning(int status) const {
    return status == 0 && fDroppedForWeight > 0 ? static_cast<int>(codes::kRecordsDroppedForWeight) : status;
}

int CommonTreeAlgorithm::CheckRootCriticalStop() const {
    if (fpRoot == nullptr) return static_cast<int>(codes::kNoTree);
    if (fpRoot->GetNodeSize(kLearningSample) == 0) return static_cast<int>(codes::kEmptyRoot);
    if (fpRoot->IsClassificationNode()) {
        const StatClsInfoImp* info = fpRoot->GetStatClsInfoImp(kLearningSample);
        int classes = 0;
        for (int c = 0; info != nullptr && c < info->GetNumClasses(); ++c) {
            // Classes below a weighted count of 1 are ignored, so 50, 0.4 and 0 count as a single
            // class and stop the growth. Exactly 1000 classes are still accepted.
            if (info->GetClassCount(c) >= 1.0) ++classes;
        }
        if (classes == 1) return static_cast<int>(codes::kNoSpread);
        if (classes > 1000) return static_cast<int>(codes::kTooManyClasses);
        return 0;
    }
    const StatRegInfoImp* info = fpRoot->GetStatRegInfoImp(kLearningSample);
    const double sd = info != nullptr ? info->GetStdDev() : systemMissingValue();
    // A target with practically no variation gives a split nothing to explain; a missing deviation
    // is treated alike.
    if (sd == systemMissingValue() || sd < MathUtils::TOLERANCE) return static_cast<int>(codes::kNoSpread);
    return 0;
}

} // namespace statcom_800

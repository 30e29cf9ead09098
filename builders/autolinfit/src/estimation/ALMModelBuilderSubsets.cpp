// The model builder's best-subsets search: the exhaustive enumeration of the subsets of the
// candidate effects in Gray-code order (serially on the builder's own R, or split into tasks of
// the host's thread pool), and the hybrid search that runs forward stepwise first when there are
// too many effects to enumerate.

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMBestSubsetTask.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/estimation/ALMSubsetEnumeration.h"
#include "autolinfit/estimation/ALMSubsetSearchState.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/stats/AkMeansXProdData.h"
#include "taskpool/IAkThreadFactory.h"
#include "taskpool/IAkThreadPool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using ALMConst_820::ValueStatus;
using ReVero_820::AkBitSet;

namespace {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

// More candidates than this are needed before the search is split into tasks.
constexpr int kMinCandidatesForTasks = 8;
// The report interval of every task but the first (which reports with the settings' interval).
constexpr int kOtherTasksReportInterval = 10;

// Lends the builder's R and flag sets to a search state for the length of a search (moved, not
// copied) and gives them back, as the search left them, when it ends.
class LentState {
public:
    // From here until destruction the builder's own R and flag sets are moved-from, so code that
    // runs during the search has to read them through State(), not through the builder's members.
    LentState(ReVero_820::AkSymMatrix& r, AkBitSet& effects, AkBitSet& exclusion, AkBitSet& swept)
        : fR(r), fEffects(effects), fExclusion(exclusion), fSwept(swept) {
        fState.matrix = std::move(r);
        fState.effects = std::move(effects);
        fState.exclusion = std::move(exclusion);
        fState.swept = std::move(swept);
    }
    // A copy would give the same four members back twice, the second time from an emptied state.
    LentState(const LentState&) = delete;
    LentState& operator=(const LentState&) = delete;
    // The destructor gives everything back on each way out of the scope, including a cancelled
    // search. The references must therefore outlive this object.
    ~LentState() {
        fR = std::move(fState.matrix);
        fEffects = std::move(fState.effects);
        fExclusion = std::move(fState.exclusion);
        fSwept = std::move(fState.swept);
    }
    ALMSubsetSearchState& State() { return fState; }

private:
    ReVero_820::AkSymMatrix& fR;
    AkBitSet& fEffects;
    AkBitSet& fExclusion;
    AkBitSet& fSwept;
    ALMSubsetSearchState fState;
};

} // namespace

// Sets the manager to top-N mode, then takes one of two ways. With more effects than the limit it
// hands over to the hybrid search. Otherwise it records the starting model itself and enumerates
// the effects outside it, so that the starting model competes with the subsets.
AkStatus ALMModelBuilder::BestSubsetRegressionSelect() {
    // The search compares whole models, which the F statistic of one effect cannot do.
    if (fCriterion == ALMConst_820::kFStats)
        fCriterion = ALMConst_820::kAICC;
    fModelManager.SetForTopNModels(fCriterion, fpSettings->GetTopNForSubset());
    // The dependent has the last row and column of R, so p is its index: an R of 6 rows gives p =
    // 5.
    const int p = fpR->GetNRows() - 1;
    if (fpSettings->GetMaxEffsForSubset() < fNEffects) {
        fpHybridManager = std::make_unique<ALMModelManager>();
        return HybridForAdaptiveSubsets(p);
    }

    double value = 0.0;
    // This criterion is computed after GetBeta has run on the current model; the other criteria
    // start from the total sum of squares alone.
    if (fCriterion == ALMConst_820::kASE) {
        const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
        if (beta.IsError())
            return beta;
        value = ComputeASE();
    } else {
        // The cross products have a row for the intercept that R lacks, so the dependent's index
        // shifts by fIntercept: p = 5 becomes 6 in a model with an intercept.
        const double sst = fpMeansXProd->GetXProds().GetElem(p + fIntercept, p + fIntercept);
        ValueStatus status = ALMConst_820::kValidValue;
        value = ComputeOneEffCriterion(0, 0, 1.0, 1.0, sst, true, status).first;
    }
    fCurrentValue = value;
    ALMModelInfo empty;
    empty.SetEffects(fSelectedEffects);
    empty.SetCriterionValue(value);
    empty.SetExclusionFlags(fExclusionFlags);
    empty.SetRSquare(0.0);
    // Ties between models are broken by comparing effects from the scan start to the end and then
    // from 0. With fNFactors = 2 and 5 effects the order is 2, 3, 4, 0, 1.
    empty.SetScanStart(fNFactors);
    fModelManager.AddModel(empty);

    // Effects already in the model are not candidates, so they stay in every subset.
    std::vector<int> candidates;
    for (int e = 0; e < fNEffects; ++e)
        if (!IsInModel(e))
            candidates.push_back(e);
    return ExhaustiveSearchSubModels(p, candidates);
}

// Runs forward stepwise, records its model, then lets its size k and the limit e decide. With e =
// 10, k = 20 keeps the stepwise models and enumerates nothing, k = 14 fixes 4 effects and searches
// the other 10, and k = 7 searches all 7 from an empty model.
AkStatus ALMModelBuilder::HybridForAdaptiveSubsets(int p) {
    const AkStatus stepwise = ForwardStepwiseSelect(false);
    if (stepwise.IsError())
        return stepwise;
    if (fCancelInfo.IsCancel())
        return Keep(ALMStatus::Error(ALMStatus::kCancelled));

    const int k = NSelected();
    double value = fCurrentValue;
    if (!ComputeModelInfoCritAndSumStats(nullptr, value, true, false))
        return ALMStatus::Error(ALMStatus::kInternalError);
    // The coefficients must be current before the stepwise model is recorded below. Its R square
    // is 1 minus the dependent's diagonal element of R: an element of 0.25 gives 0.75.
    const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
    if (beta.IsError())
        return beta;
    // The analysis of variance of every kept model is computed when the final model is chosen.
    fModelManager.AddModel(fSelectedEffects, GetCurrentBeta(), fCurrentValue, 1.0 - fpR->GetElem(p, p), ALMANOVA(),
                           fExclusionFlags, AkCommon_820::AkMV::kMissing);

    const int e = fpSettings->GetMaxEffsForSubset();
    if (k >= 2 * e) {
        const AkStatus warning = ALMStatus::Warning(ALMStatus::kTooManyEffectsForSubsets);
        fWarnings.AddWarning(warning, AkCommon_820::AkWarnings::FIRST_LIST);
        fWarningHelpers.AddMessage(warning, std::vector<std::string>{});
        // The stepwise models stand; the final model is the last of them.
        fModelManager = *fpHybridManager;
        return AkStatus();
    }
    fpHybridManager.reset();
    std::vector<int> candidates;
    if (k > e) {
        // The k - e most significant effects stay in every model searched.
        const ALMModelInfo* stepwiseModel = fModelManager.GetModelInfo(0);
        if (stepwiseModel == nullptr)
            return ALMStatus::Error(ALMStatus::kInternalError);
        // The copy does not depend on the manager's storage, into which the pointer leads.
        const ALMModelInfo model = *stepwiseModel;
        // R, the selected effects and the flags are not reset in this branch, so the enumeration
        // starts with the candidates in the model and toggles them from there.
        SelectEffectsIntoModel(k, model, candidates);
        if (fStatus.IsError())
            return fStatus;
    } else {
        // The indices have to be read before the selection is cleared below. The search then
        // starts from the unswept base R with no effect in the model.
        GetIndicesEffSelected(fSelectedEffects, candidates);
        *fpR = *fpBaseR;
        fSelectedEffects.Clear();
        fSweptFlags.Clear();
        // A set flag means that the parameter is out of the model. All are set, then the
        // intercept's, at position 0, is cleared because it stays in.
        fExclusionFlags.SetRange(0, fExclusionFlags.Size() - 1, true);
        if (fIntercept == 1)
            fExclusionFlags.Set(0, false);
    }
    return ExhaustiveSearchSubModels(p, candidates);
}

// Ranks the model's effects by significance value, smallest first, and puts the last e into out;
// the others stay in the model. With 5 effects and e = 3, c is 2, so the two smallest values stay
// and positions 2 to 4 are searched.
void ALMModelBuilder::SelectEffectsIntoModel(int k, const ALMModelInfo& model, std::vector<int>& out) {
    out.clear();
    ALMInference inference(*fpSettings, fpDesign.get(), fpMeansXProd, fpR.get(), model, -1, fCancelInfo,
                           TrainingWeight());
    std::vector<double> significances(U(k + fIntercept), AkCommon_820::AkMV::kMissing);
    // An error is not acted on here: the caller tests fStatus before it uses out.
    fStatus = inference.ComputeTypeIIIStats(significances);

    std::vector<int> selected;
    GetIndicesEffSelected(model.GetEffects(), selected);
    std::vector<std::pair<double, int>> ranked;
    ranked.reserve(selected.size());
    // With an intercept, entry 0 of the significances belongs to it, so the j-th selected effect
    // is found at j + 1.
    for (std::size_t j = 0; j < selected.size() && j + U(fIntercept) < significances.size(); ++j)
        ranked.emplace_back(significances[j + U(fIntercept)], selected[j]);
    std::stable_sort(ranked.begin(), ranked.end());

    const int e = fpSettings->GetMaxEffsForSubset();
    const int c = static_cast<int>(ranked.size()) - e;
    // With fewer than e ranked effects out stays empty.
    if (c < 0)
        return;
    // c equals the size when e is 0; ranked[c] would then lie past the end.
    if (c < static_cast<int>(ranked.size())) {
        // The effects tied with the one at position c and before it: the one with the most
        // parameters (the highest index among equals) is searched, the others stay.
        int first = c;
        while (first > 0 && ranked[U(first - 1)].first == ranked[U(c)].first)
            --first;
        // Suppose c = 2 and positions 1 and 2 tie, holding effects with 4 and 1 parameters. After
        // the sort the 1-parameter effect is at position 1 and stays, while the larger one is
        // searched. Ties after c need no sorting, as they are searched anyway.
        std::stable_sort(ranked.begin() + first, ranked.begin() + c + 1,
                         [this](const std::pair<double, int>& a, const std::pair<double, int>& b) {
                             const int pa = fvParamCount[U(a.second)], pb = fvParamCount[U(b.second)];
                             return pa != pb ? pa < pb : a.second < b.second;
                         });
    }
    for (std::size_t j = U(c); j < ranked.size(); ++j)
        out.push_back(ranked[j].second);
}

// Enumerates serially without a factory, with one thread or with few candidates (8 is serial, 9
// can be split). Otherwise m outer effects are fixed per task and each task enumerates the inner
// ones: 10 candidates with 2 outer effects give 4 tasks over 8 inner effects each.
AkStatus ALMModelBuilder::ExhaustiveSearchSubModels(int p, const std::vector<int>& candidates) {
    fNThreads = fpSettings->GetMaxThreadNum();
    AkThread_820::IAkThreadFactory* factory = fpSettings->GetThreadFactory();
    const int nCandidates = static_cast<int>(candidates.size());

    if (factory == nullptr || fNThreads <= 1 || nCandidates <= kMinCandidatesForTasks) {
        if (factory == nullptr)
            fNThreads = 1;
        std::vector<int> positions;
        if (nCandidates > ALMSweepSeqGenerator::kMaxPositions ||
            !ALMSweepSeqGenerator::OrderPositions(candidates, fvParamCount, positions))
            return ALMStatus::Error(ALMStatus::kInternalError);
        return ExhaustiveSearchPossibleSubModels(positions, p) ? AkStatus() : fStatus;
    }

    std::vector<int> inner, outer;
    const int m = ALMSweepSeqGenerator::SplitForTasks(candidates, fvParamCount, fNThreads, inner, outer);
    if (m < 0 || static_cast<int>(inner.size()) > ALMSweepSeqGenerator::kMaxPositions)
        return ALMStatus::Error(ALMStatus::kInternalError);
    const int nTasks = 1 << m;
    // Task 0 records into the builder's manager; task s + 1 into task manager s.
    std::vector<ALMModelManager> taskManagers(U(nTasks - 1));
    for (ALMModelManager& manager : taskManagers)
        manager.SetForTopNModels(fCriterion, fpSettings->GetTopNForSubset());
    // Each task has its own status, so no two write to the same one. This vector and the task
    // managers must not be resized once tasks have been created on their elements.
    std::vector<AkStatus> slots(U(nTasks));
    std::vector<std::unique_ptr<ALMBestSubsetTask>> tasks;
    tasks.reserve(U(nTasks));
    bool deferred = false;
    {
        // The block ends before the pool runs, so the builder has its members back by then. A task
        // must therefore take its start from the state when it is constructed; the next toggle
        // changes that state.
        LentState lent(*fpR, fSelectedEffects, fExclusionFlags, fSweptFlags);
        ALMSubsetSearchState& state = lent.State();
        tasks.push_back(std::make_unique<ALMBestSubsetTask>(
            state, inner, fCriterion, *fpUtils, fCancelInfo, p, fModelManager, slots[0], 0,
            fpSettings->GetProgressListener(), fpSettings->GetNSkippedReportes(), 0));
        // The builder toggles the outer effects between the tasks' creation, so that the tasks
        // start from the 2^m in-or-out states of the outer effects.
        for (int s = 0; s + 1 < nTasks; ++s) {
            // One toggle leads from each start to the next, so 4 tasks need 3 toggles. The first
            // task is created before any toggle.
            const int effect = outer[U(ALMSweepSeqGenerator::TogglePosition(static_cast<std::uint64_t>(s)))];
            fpUtils->StepSubsetSearch(effect, state);
            tasks.push_back(std::make_unique<ALMBestSubsetTask>(state, inner, fCriterion, *fpUtils, fCancelInfo, p,
                                                                taskManagers[U(s)], slots[U(s + 1)], s + 1, nullptr,
                                                                kOtherTasksReportInterval, 0));
        }
        deferred = state.deferred;
    }
    std::vector<AkThread_820::IAkThreadTask*> list;
    list.reserve(tasks.size());
    for (const auto& task : tasks)
        list.push_back(task.get());
    {
        // The pool works on raw pointers. The tasks are owned by the vector outside this block, so
        // they outlive it and can be asked for their results afterwards.
        std::unique_ptr<AkThread_820::IAkThreadPool> pool(factory->CreateThreadPool(nTasks));
        if (pool == nullptr)
            return ALMStatus::Error(ALMStatus::kInternalError);
        pool->RunParallelTasks(list);
    }

    if (!fStatus.IsError()) {
        // The first error in task order is kept, whichever task failed first in time. An error
        // already in fStatus is not replaced.
        for (const AkStatus& slot : slots) {
            if (slot.IsError()) {
                fStatus = slot;
                break;
            }
        }
    }
    // Merging the top N of each task loses nothing, because a model among the best N overall is
    // also among the best N of its own task. After a cancellation or an error the task managers'
    // models are left out.
    if (!fCancelInfo.WillCancel() && !fStatus.IsError()) {
        for (const ALMModelManager& manager : taskManagers)
            fModelManager.Merge(manager);
    }
    // An effect may have been deferred while the outer effects were toggled or inside a task;
    // either gives the one warning.
    for (const auto& task : tasks)
        deferred = deferred || task->HasDeferredEffect();
    if (deferred)
        fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kNotAllEffectsSelected), std::vector<std::string>{});
    return AkStatus();
}

// Walks the steps on the builder's own R, which is lent to the state, and records the subsets
// worth keeping. It returns false only when cancelled, and the caller then returns fStatus.
bool ALMModelBuilder::ExhaustiveSearchPossibleSubModels(const std::vector<int>& positions, int p) {
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    // At least 1, since the interval is a divisor below. An interval of 10 reports stages 0, 1 and
    // 2 at steps 0, 10 and 20.
    const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, fpSettings->GetNSkippedReportes()));
    const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(static_cast<int>(positions.size()));
    // These two are reused from step to step, so the loop does not build new ones for each subset.
    std::vector<double> coefficients;
    ALMModelInfo record;
    bool completed = true;
    {
        LentState lent(*fpR, fSelectedEffects, fExclusionFlags, fSweptFlags);
        ALMSubsetSearchState& state = lent.State();
        ALMSubsetEnumeration enumeration(*fpUtils, positions, fCriterion, state, p);
        for (std::uint64_t t = 0; t < steps; ++t) {
            if (fCancelInfo.IsCancel()) {
                Keep(ALMStatus::Error(ALMStatus::kCancelled));
                completed = false;
                break;
            }
            if (listener != nullptr && t % interval == 0)
                ALMReporter::ReportStage(listener, ALMReporterConst_820::kStageSelectionStep,
                                         static_cast<int>(t / interval));
            // Step must run for every t, because each state is reached from the one before. The
            // ranking test comes before RecordSubset, so a subset that cannot be kept is not
            // recorded.
            if (enumeration.Step(t) && !fpUtils->RanksBelowKept(fCriterion, p, state, fModelManager))
                fpUtils->RecordSubset(fCriterion, p, state, fNFactors, coefficients, record, fModelManager,
                                      &enumeration);
        }
        // Settle also runs after a cancelled loop, and while the state is still lent, so that what
        // it leaves in the state is what the builder gets back.
        enumeration.Settle();
        if (state.deferred)
            fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kNotAllEffectsSelected),
                                       std::vector<std::string>{});
    }
    return completed;
}

} // namespace AkALM_820

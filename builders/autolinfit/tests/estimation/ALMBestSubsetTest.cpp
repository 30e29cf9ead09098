// The best-subsets enumeration on mtcars: every subset of ten covariates visited once by the step routine with its corrected AIC
// and adjusted R-square against lm (tools/refgen/autolinfit_best_subsets.R), the same kept
// models whatever the number of tasks, an aliased covariate deferred in every split, and
// cancellation.

#include "SubsetSearchFixture.h"

#include "DesignCorrelation.h"
#include "QuotedCsv.h"

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMBestSubsetTask.h"
#include "autolinfit/estimation/ALMBuilderUtils.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_best_subset_test {

using ALMConst_820::ValueStatus;
using almtest::SearchResult;
using almtest::ExpectRelNear;
using almtest::Mask;
using almtest::ReadSubsets;
using almtest::SubsetFixture;
using almtest::SubsetRow;

TEST(ALMBestSubsetSearch, StepRoutineVisitsEverySubsetOnceWithLmCriteria) {
    const std::map<int, SubsetRow> reference = ReadSubsets();
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    ALMModelManager list; // list mode: refuses a second model of an equal effect set
    ALMSubsetSearchState state = f.StartState();
    std::vector<double> coefficients;
    ALMModelInfo record;
    int models = 0;
    const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(f.NEffects());
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (!f.Utils().StepSubsetSearch(ALMSweepSeqGenerator::TogglePosition(j), state)) continue;
        ++models;
        ASSERT_TRUE(f.Utils().RecordSubset(ALMConst_820::kAICC, f.P(), state, 0, coefficients, record, list));
        const SubsetRow& want = reference.at(Mask(state.effects));
        const std::string what = "subset " + almtest::Text(state.effects);
        ExpectRelNear(want.aicc, list.GetLastModel()->GetCriterionValue(), what + " AICC");
        ExpectRelNear(want.r2, list.GetLastModel()->GetRSquare(), what + " R2");
        double adjR2 = 0.0;
        ValueStatus status = ALMConst_820::kSysmis;
        ASSERT_TRUE(f.Utils().EvaluateSubset(ALMConst_820::kARS, f.P(), state, coefficients, adjR2, status));
        ExpectRelNear(want.adjR2, adjR2, what + " adjusted R2");
        EXPECT_EQ(state.swept.InSet() + 1, want.rank) << what;
    }
    EXPECT_EQ(models, 1023);
    EXPECT_EQ(list.GetNModels(), 1023);
    EXPECT_FALSE(state.deferred);
    EXPECT_TRUE(state.pending.empty());
}

// A top-N search reads out coefficients only for the models it keeps: each kept model carries
// exactly the coefficients a search that keeps every model gives it.
TEST(ALMBestSubsetSearch, KeptModelsCarryTheirCoefficients) {
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    ALMModelManager list;
    ALMModelManager top;
    top.SetForTopNModels(ALMConst_820::kAICC, 5);
    ALMSubsetSearchState state = f.StartState();
    std::vector<double> coefficients;
    ALMModelInfo listRecord;
    ALMModelInfo topRecord;
    const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(f.NEffects());
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (!f.Utils().StepSubsetSearch(ALMSweepSeqGenerator::TogglePosition(j), state)) continue;
        ASSERT_TRUE(f.Utils().RecordSubset(ALMConst_820::kAICC, f.P(), state, 0, coefficients, listRecord, list));
        ASSERT_TRUE(f.Utils().RecordSubset(ALMConst_820::kAICC, f.P(), state, 0, coefficients, topRecord, top));
    }
    top.Sort();
    ASSERT_EQ(top.GetNModels(), 5);
    for (int k = 0; k < top.GetNModels(); ++k) {
        const ALMModelInfo* kept = top.GetModelInfo(k);
        const ALMModelInfo* same = nullptr;
        for (int i = 0; i < list.GetNModels() && same == nullptr; ++i) {
            if (list.GetModelInfo(i)->GetEffects() == kept->GetEffects())
                same = list.GetModelInfo(i);
        }
        ASSERT_NE(same, nullptr);
        ASSERT_FALSE(kept->GetCoefficients().empty());
        EXPECT_EQ(kept->GetCoefficients(), same->GetCoefficients()) << "rank " << k;
    }
}

TEST(ALMBestSubsetSearch, TaskSplitsKeepTheSerialSearchsModels) {
    const std::map<int, SubsetRow> reference = ReadSubsets();
    for (ALMConst_820::SelectCriterion criterion : {ALMConst_820::kAICC, ALMConst_820::kARS}) {
        const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false), criterion);
        const SearchResult serial = almtest::RunSerial(f, criterion, 20);
        ASSERT_EQ(serial.top.size(), 20u);
        // The best subset by lm over all 1023.
        double best = criterion == ALMConst_820::kARS ? -1e300 : 1e300;
        for (const auto& r : reference) {
            if (r.first >= 1 << 10) continue;
            const double v = criterion == ALMConst_820::kARS ? r.second.adjR2 : r.second.aicc;
            best = criterion == ALMConst_820::kARS ? std::max(best, v) : std::min(best, v);
        }
        ExpectRelNear(best, serial.top[0].second, "best value");
        for (int tasks : {1, 2, 4}) {
            ReVero_820::AkCancelInfo cancel;
            const SearchResult split = almtest::RunSplit(f, tasks, criterion, 20, cancel);
            ASSERT_EQ(split.top.size(), serial.top.size()) << tasks << " tasks";
            for (std::size_t k = 0; k < serial.top.size(); ++k) {
                EXPECT_EQ(split.top[k].first, serial.top[k].first) << tasks << " tasks, rank " << k;
                ExpectRelNear(serial.top[k].second, split.top[k].second, std::to_string(tasks) + " tasks");
            }
            for (const AkCommon_820::AkStatus& slot : split.slots) EXPECT_TRUE(slot.IsOK());
        }
    }
}

TEST(ALMBestSubsetSearch, EveryTaskRecordsItsStartSoEverySubsetIsEvaluatedOnce) {
    // List mode keeps every distinct model: the tasks together record the 1024 subsets (the
    // empty one included), none twice, whatever the split.
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    for (int tasks : {1, 2, 4, 8}) {
        ReVero_820::AkCancelInfo cancel;
        const SearchResult split = almtest::RunSplit(f, tasks, ALMConst_820::kAICC, 0, cancel);
        EXPECT_EQ(split.recorded, 1024) << tasks << " tasks";
        std::set<std::string> distinct;
        for (const auto& model : split.top) distinct.insert(model.first);
        EXPECT_EQ(split.top.size(), 1024u) << tasks << " tasks";
        EXPECT_EQ(distinct.size(), 1024u) << tasks << " tasks";
    }
}

TEST(ALMBestSubsetSearch, AliasedCovariateIsDeferredInEverySplit) {
    const std::map<int, SubsetRow> reference = ReadSubsets();
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(true),
                          ALMConst_820::kAICC);
    // Every model the step routine reaches, with its values against lm (which drops the
    // aliased column): no step sweeps on a pivot of rounding noise.
    ALMSubsetSearchState state = f.StartState();
    std::vector<double> coefficients;
    const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(f.NEffects());
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (!f.Utils().StepSubsetSearch(ALMSweepSeqGenerator::TogglePosition(j), state)) continue;
        double value = 0.0;
        ValueStatus status = ALMConst_820::kSysmis;
        ASSERT_TRUE(f.Utils().EvaluateSubset(ALMConst_820::kAICC, f.P(), state, coefficients, value, status));
        const SubsetRow& want = reference.at(Mask(state.effects));
        const std::string what = "subset " + almtest::Text(state.effects);
        EXPECT_EQ(state.swept.InSet() + 1, want.rank) << what;
        ExpectRelNear(want.aicc, value, what + " AICC");
        ExpectRelNear(want.r2, 1.0 - state.matrix.GetElem(f.P(), f.P()), what + " R2");
    }
    EXPECT_TRUE(state.deferred);

    const SearchResult serial = almtest::RunSerial(f, ALMConst_820::kAICC, 20);
    EXPECT_TRUE(serial.deferred);
    for (int tasks : {1, 2, 4}) {
        ReVero_820::AkCancelInfo cancel;
        const SearchResult split = almtest::RunSplit(f, tasks, ALMConst_820::kAICC, 20, cancel);
        EXPECT_TRUE(split.deferred) << tasks << " tasks";
        // Models that differ only in which two of disp, wt and dispwt they hold fit alike: their
        // values agree to rounding, so their order among themselves (and which of them is cut
        // at rank N) follows the rounding of each path. The kept values agree rank by rank, and
        // each kept model's value is lm's for its effects.
        ASSERT_EQ(split.top.size(), serial.top.size()) << tasks << " tasks";
        for (std::size_t k = 0; k < serial.top.size(); ++k) {
            ExpectRelNear(serial.top[k].second, split.top[k].second, std::to_string(tasks) + " tasks");
            int mask = 0;
            for (std::size_t e = 0; e < split.top[k].first.size(); ++e)
                if (split.top[k].first[e] == '1') mask |= 1 << e;
            ExpectRelNear(reference.at(mask).aicc, split.top[k].second, split.top[k].first);
        }
    }
}

TEST(ALMBestSubsetSearch, AnEffectAliasedWithTheModelNeverCountsAsIn) {
    // disp, wt, hp in, dispwt (= disp + wt) deferred; wt leaves and dispwt joins; cyl enters.
    // wt's turn then comes with disp and dispwt in: its pivot is rounding noise, which the
    // tolerance screen or the sweep's own test turns away. Either way wt is deferred, not
    // counted in a model whose fit lacks it; when disp leaves, wt joins, and the model is lm's
    // for its effects.
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(true),
                          ALMConst_820::kAICC);
    ALMSubsetSearchState state = f.StartState();
    for (int e : {1, 4, 10, 2, 4, 0})
        f.Utils().StepSubsetSearch(e, state);
    ASSERT_EQ(almtest::Text(state.effects), "11100000001");
    const ReVero_820::AkBitSet swept = state.swept;
    EXPECT_FALSE(f.Utils().StepSubsetSearch(4, state));
    EXPECT_EQ(almtest::Text(state.effects), "11100000001");
    EXPECT_EQ(state.swept, swept);
    EXPECT_EQ(state.pending, std::vector<int>{4});
    EXPECT_TRUE(state.deferred);
    ASSERT_TRUE(f.Utils().StepSubsetSearch(1, state));
    EXPECT_EQ(almtest::Text(state.effects), "10101000001");
    EXPECT_TRUE(state.pending.empty());
    const SubsetRow want = ReadSubsets().at(Mask(state.effects));
    ExpectRelNear(want.r2, 1.0 - state.matrix.GetElem(f.P(), f.P()), "cyl, hp, wt, dispwt");
    EXPECT_EQ(state.swept.InSet() + 1, want.rank);
}

TEST(ALMBestSubsetSearch, ModelsWithAnInfiniteOrMissingCriterionFollowTheSerialRule) {
    // Which values are recorded: not kSysmis, not kPosInfinity, and kNegInfinity (a perfect
    // fit) only where smaller is better. dispwt on disp and wt fits exactly (r below the
    // tolerance); a total weight equal to the number of parameters leaves adjusted R-square
    // without residual degrees of freedom.
    using almtest::MainEffect;
    const std::vector<MainEffect> exact{{almtest::kAllDisp, 0}, {almtest::kAllWt, 0}};
    const std::vector<MainEffect> hpWt{{almtest::kAllHp, 0}, {almtest::kAllWt, 0}};
    struct Case {
        const char* what;
        int dependent;
        const std::vector<MainEffect>* effects;
        ALMConst_820::SelectCriterion criterion;
        double n; // 0: the 32 records
        ValueStatus status;
        bool recorded;
    };
    const Case cases[] = {
        {"perfect fit, AICC", almtest::kAllDispWt, &exact, ALMConst_820::kAICC, 0, ALMConst_820::kNegInfinity, true},
        {"perfect fit, adjusted R2", almtest::kAllDispWt, &exact, ALMConst_820::kARS, 0, ALMConst_820::kValidValue, true},
        {"n = q, adjusted R2", almtest::kAllMpg, &hpWt, ALMConst_820::kARS, 3, ALMConst_820::kNegInfinity, false},
        {"n = q + 1, AICC", almtest::kAllMpg, &hpWt, ALMConst_820::kAICC, 4, ALMConst_820::kPosInfinity, false},
        {"n = q + 1, perfect fit, AICC", almtest::kAllDispWt, &exact, ALMConst_820::kAICC, 4, ALMConst_820::kSysmis,
         false},
        {"n = q, perfect fit, adjusted R2", almtest::kAllDispWt, &exact, ALMConst_820::kARS, 3, ALMConst_820::kSysmis,
         false},
    };
    for (const Case& c : cases) {
        const SubsetFixture f(almtest::MtcarsAllRecords(), c.dependent, *c.effects, c.criterion, true, c.n);
        ALMSubsetSearchState state = f.StartState();
        ASSERT_TRUE(f.Utils().StepSubsetSearch(0, state)) << c.what;
        ASSERT_TRUE(f.Utils().StepSubsetSearch(1, state)) << c.what;
        std::vector<double> coefficients;
        double value = 0.0;
        ValueStatus status = ALMConst_820::kValidValue;
        EXPECT_EQ(f.Utils().EvaluateSubset(c.criterion, f.P(), state, coefficients, value, status), c.recorded) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        ALMModelManager list;
        ALMModelInfo record;
        EXPECT_EQ(f.Utils().RecordSubset(c.criterion, f.P(), state, 0, coefficients, record, list), c.recorded) << c.what;
        EXPECT_EQ(list.GetNModels(), c.recorded ? 1 : 0) << c.what;
    }
}

// A host cancel that answers true from its n-th poll on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int n) : fLeft(n) {}
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return fLeft.fetch_sub(1) <= 1; }

private:
    mutable std::atomic<int> fLeft;
};

TEST(ALMBestSubsetTask, CancellationEndsTheTaskWithItsStatus) {
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    CancelAfter host(6);
    ReVero_820::AkCancelInfo cancel(&host);
    ALMModelManager list;
    AkCommon_820::AkStatus slot;
    ALMBestSubsetTask task(f.StartState(), f.AllEffects(), ALMConst_820::kAICC, f.Utils(), cancel, f.P(), list, slot, 0,
                           nullptr, 1, 0);
    EXPECT_FALSE(task.RunTask());
    EXPECT_EQ(slot.GetErrorCode(), ALMStatus::kSubsetSearchCancelled);
    EXPECT_TRUE(slot.IsError());
    // The start model and the five steps polled before the cancel.
    EXPECT_EQ(list.GetNModels(), 6);

    // Split: every task sees the cancel, and no task manager is merged.
    ReVero_820::AkCancelInfo cancelled;
    cancelled.SetCancel();
    const SearchResult split = almtest::RunSplit(f, 4, ALMConst_820::kAICC, 20, cancelled);
    for (const AkCommon_820::AkStatus& s : split.slots) EXPECT_EQ(s.GetErrorCode(), ALMStatus::kSubsetSearchCancelled);
    ASSERT_EQ(split.top.size(), 1u); // task 0's start model only
    EXPECT_EQ(split.top[0].first, "0000000000");
}

// Records the stage and step of every report.
class StepListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        stages.push_back(report->DiscreteMeasure(ALMReporterConst_820::kStageMeasureName));
        steps.push_back(report->DiscreteMeasure(ALMReporterConst_820::kStepMeasureName));
        return 0;
    }
    std::vector<int> stages, steps;
};

TEST(ALMBestSubsetTask, ReportsEveryIntervalAndRecordsItsStartModel) {
    const SubsetFixture f(almtest::MtcarsAllRecords(), almtest::kAllMpg, almtest::MtcarsCovariates(false),
                          ALMConst_820::kAICC);
    // Start from the model of cyl alone: that model is recorded before the first step.
    ALMSubsetSearchState start = f.StartState();
    ASSERT_TRUE(f.Utils().StepSubsetSearch(0, start));
    ReVero_820::AkCancelInfo cancel;
    ALMModelManager list;
    AkCommon_820::AkStatus slot;
    StepListener listener;
    ALMBestSubsetTask task(start, {1, 2, 3, 4}, ALMConst_820::kAICC, f.Utils(), cancel, f.P(), list, slot, 0, &listener,
                           4, 0);
    EXPECT_EQ(task.GetStepCount(), 15u);
    EXPECT_TRUE(task.RunTask());
    EXPECT_TRUE(slot.IsOK());
    ASSERT_EQ(list.GetNModels(), 16);
    EXPECT_EQ(almtest::Text(list.GetModelInfo(0)->GetEffects()), "1000000000");
    ExpectRelNear(ReadSubsets().at(1).aicc, list.GetModelInfo(0)->GetCriterionValue(), "start model");
    // Steps 0, 4, 8, 12 report steps 0 .. 3 of stage 3.
    EXPECT_EQ(listener.steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(listener.stages, std::vector<int>(4, ALMReporterConst_820::kStageSelectionStep));
}

}  // namespace alm_best_subset_test
} // namespace AkALM_820

// The best-subsets enumeration on mtcars: coefficients read from the swept matrix against R's
// lm, every subset of ten covariates visited once by the step routine with its corrected AIC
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
#include <string>
#include <vector>

namespace AkALM_820 {
namespace {

using ALMConst_820::ValueStatus;
using almtest::SearchResult;
using almtest::SubsetFixture;

// Sweeping a correlation matrix of order 12 loses a few digits of 16; R's lm solves by QR.
constexpr double kRelTol = 1e-10;

std::string DataFile(const char* name) {
    return std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name;
}

void ExpectRelNear(double expected, double actual, const std::string& what) {
    EXPECT_NEAR(actual, expected, kRelTol * std::max(1.0, std::fabs(expected))) << what;
}

// lm's statistics per subset mask (bit k = effect k of MtcarsCovariates(true)).
struct SubsetRow {
    int rank;
    double r2, adjR2, aicc;
};

std::map<int, SubsetRow> ReadSubsets() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(DataFile("best_subsets_r.csv"));
    std::map<int, SubsetRow> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto num = [&](const char* c) { return quotedcsv::ParseNumber(row[static_cast<std::size_t>(table.Column(c))].text); };
        rows[static_cast<int>(num("mask"))] = {static_cast<int>(num("rank")), num("r2"), num("adj_r2"), num("aicc")};
    }
    return rows;
}

int Mask(const ReVero_820::AkBitSet& effects) {
    int mask = 0;
    for (int e = 0; e < effects.Size(); ++e)
        if (effects.IsIn(e)) mask |= 1 << e;
    return mask;
}

TEST(ALMBuilderUtils, CoefficientsFromTheSweptMatrixEqualLm) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(DataFile("coefficients_r.csv"));
    std::map<std::string, std::vector<double>> expected;
    for (const quotedcsv::CsvRow& row : table.rows)
        expected[row[0].text].push_back(quotedcsv::ParseNumber(row[2].text));

    using almtest::MainEffect;
    struct Case {
        const char* model;
        std::vector<MainEffect> effects;
        bool intercept;
    };
    const Case cases[] = {
        {"hpwt", {{almtest::kHp, 0}, {almtest::kWt, 0}}, true},
        {"full", almtest::MtcarsEffects(), true},
        {"noint_cylwt", {{almtest::kCyl, 3}, {almtest::kWt, 0}}, false},
    };
    for (const Case& c : cases) {
        const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, c.effects, ALMConst_820::kAICC, c.intercept);
        ALMSubsetSearchState state = f.StartState();
        for (int e = 0; e < f.NEffects(); ++e)
            ASSERT_TRUE(f.Utils().StepSubsetSearch(e, state)) << c.model << " effect " << e;
        std::vector<double> beta;
        ASSERT_TRUE(f.Utils().GetBeta(f.P(), state.effects, &state.swept, &state.matrix, beta).IsOK());
        const std::vector<double>& want = expected[c.model];
        ASSERT_EQ(beta.size(), want.size()) << c.model;
        for (std::size_t d = 0; d < want.size(); ++d)
            ExpectRelNear(want[d], beta[d], std::string(c.model) + " parameter " + std::to_string(d));
        // The aliased last level of a factor is excluded; with an intercept so is nothing else.
        if (std::string(c.model) == "full") {
            EXPECT_TRUE(state.exclusion.IsIn(3));
            EXPECT_TRUE(state.exclusion.IsIn(6));
            EXPECT_FALSE(state.exclusion.IsIn(0));
        }
    }
    // Refusals: no swept flags, no matrix.
    const SubsetFixture f(almtest::MtcarsRecords(), almtest::kMpg, almtest::MtcarsEffects(), ALMConst_820::kAICC);
    const ALMSubsetSearchState state = f.StartState();
    std::vector<double> beta{1.0};
    EXPECT_EQ(f.Utils().GetBeta(f.P(), state.effects, nullptr, &state.matrix, beta).GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_EQ(f.Utils().GetBeta(f.P(), state.effects, &state.swept, nullptr, beta).GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_EQ(beta, std::vector<double>{1.0});
}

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
        const std::string what = "subset " + almtest::EffectText(state.effects);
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
        const std::string what = "subset " + almtest::EffectText(state.effects);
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
    EXPECT_EQ(almtest::EffectText(list.GetModelInfo(0)->GetEffects()), "1000000000");
    ExpectRelNear(ReadSubsets().at(1).aicc, list.GetModelInfo(0)->GetCriterionValue(), "start model");
    // Steps 0, 4, 8, 12 report steps 0 .. 3 of stage 3.
    EXPECT_EQ(listener.steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(listener.stages, std::vector<int>(4, ALMReporterConst_820::kStageSelectionStep));
}

} // namespace
} // namespace AkALM_820

// The helpers every pass reports through: the warning list without duplicates, the cancel poll
// (also against a second thread calling Cancel while a loop polls), and the progress report.
#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPReporter.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace adp_component_helpers_test {

using namespace AkADP_8_0_0;
using namespace ADPReporterConst_8_0_0;
using AkCommon_820::AkStatus;
namespace S = ADPStatus;

AkStatus WithDetails(long code, long discrete, double scale) {
    AkStatus s = S::Warning(code);
    s.SetDiscreteDatum(1, discrete);
    s.SetScaleDatum(2, scale);
    return s;
}

TEST(ADPWarningTest, EqualStatusesAreListedOnce) {
    const struct {
        const char* name;
        std::vector<AkStatus> added;
        std::vector<long> codes; // the list afterwards, by code
    } kCases[] = {
        {"same warning twice", {S::Warning(S::kDefaultNameExtension), S::Warning(S::kDefaultNameExtension)},
         {S::kDefaultNameExtension}},
        {"differs in an integer detail",
         {WithDetails(S::kNoTargetForSelection, 1, 0.5), WithDetails(S::kNoTargetForSelection, 2, 0.5)},
         {S::kNoTargetForSelection, S::kNoTargetForSelection}},
        {"differs in a real detail",
         {WithDetails(S::kNoTargetForSelection, 1, 0.5), WithDetails(S::kNoTargetForSelection, 1, 0.25),
          WithDetails(S::kNoTargetForSelection, 1, 0.5)},
         {S::kNoTargetForSelection, S::kNoTargetForSelection}},
        {"same code, other severity", {S::Warning(S::kNoRecords), S::Error(S::kNoRecords)}, {S::kNoRecords, S::kNoRecords}},
        {"first-added order kept",
         {S::Warning(S::kNoTargetForMerging), S::Warning(S::kNoTargetForSelection), S::Warning(S::kNoTargetForMerging)},
         {S::kNoTargetForMerging, S::kNoTargetForSelection}},
    };
    for (const auto& c : kCases) {
        ADPWarning list;
        for (const AkStatus& s : c.added)
            list.AddWarning(s);
        std::vector<long> codes;
        for (const AkStatus& s : list.GetWarning())
            codes.push_back(s.GetErrorCode());
        EXPECT_EQ(codes, c.codes) << c.name;
        list.ClearWarning();
        EXPECT_TRUE(list.GetWarning().empty()) << c.name;
    }
}

// A host cancel object whose answers are scripted; counts the polls.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit ScriptedCancel(std::vector<bool> answers) : fvAnswers(std::move(answers)) {}
    bool GetCancel() override {
        const bool answer = fCalls < fvAnswers.size() ? fvAnswers[fCalls] : fvAnswers.back();
        ++fCalls;
        return answer;
    }
    bool CheckCancel() const override { return false; }
    std::size_t Calls() const { return fCalls; }

private:
    std::vector<bool> fvAnswers;
    std::size_t fCalls = 0;
};

TEST(ADPCancelInfoTest, PollAnswers) {
    {
        ADPCancelInfo info; // unbound, not cancelled
        EXPECT_FALSE(info.IsCancel());
        info.SetCancel();
        EXPECT_TRUE(info.IsCancel());
    }
    {
        // A true answer of the host stays true for good, and the host is not asked again.
        ScriptedCancel host({false, true, false});
        ADPCancelInfo info;
        info.SetCancelPtr(&host);
        EXPECT_FALSE(info.IsCancel());
        EXPECT_TRUE(info.IsCancel());
        EXPECT_TRUE(info.IsCancel());
        EXPECT_EQ(host.Calls(), 2u);
        info.SetCancelPtr(nullptr);
        EXPECT_TRUE(info.IsCancel());
    }
    {
        // The flag set by Cancel answers at once, without asking the host.
        ScriptedCancel host({false});
        ADPCancelInfo info;
        info.SetCancelPtr(&host);
        info.SetCancel();
        EXPECT_TRUE(info.IsCancel());
        EXPECT_EQ(host.Calls(), 0u);
    }
}

// The host cancels from its own thread while the build's thread polls: the loop ends, and the
// sanitizers see no race on the flag.
TEST(ADPCancelInfoTest, CancelFromAnotherThreadEndsAPollingLoop) {
    ADPCancelInfo info;
    std::atomic<bool> polling{false};
    long polls = 0;
    std::thread build([&] {
        polling.store(true);
        while (!info.IsCancel())
            ++polls;
    });
    while (!polling.load())
        std::this_thread::yield();
    std::thread host([&] { info.SetCancel(); });
    host.join();
    build.join();
    EXPECT_TRUE(info.IsCancel());
    EXPECT_GE(polls, 0);
}

TEST(ADPReporterTest, MeasuresByStage) {
    ADPReporter report;
    // Before any report: stage -1, no pass, no time spent.
    EXPECT_EQ(report.DiscreteMeasure("BuildStage"), -1);
    EXPECT_EQ(report.DiscreteMeasure("DataPassNumber"), -1);
    EXPECT_EQ(report.ScaleMeasure("SpendTime"), 0.0);
    EXPECT_EQ(report.ScaleMeasure("BuildStage"), AkCommon_820::AkMV::Missing());
    EXPECT_EQ(report.DiscreteMeasure("SpendTime"), -1);
    EXPECT_EQ(report.DiscreteMeasure("buildstage"), -1);

    const struct {
        BuildStage stage;
        int passNumber; // what "DataPassNumber" answers afterwards
    } kSteps[] = {{StagePrepared, -1},     {StageDataPassDone, 1}, {StageDataPassDone, 2},
                  {StageDataPassDone, 3},  {StagePassesDone, -1},  {StageExported, -1}};
    for (const auto& s : kSteps) {
        report.SetValues(s.stage);
        EXPECT_EQ(report.DiscreteMeasure(kStageMeasureName), s.stage);
        EXPECT_EQ(report.DiscreteMeasure(kDataPassNumMeasureName), s.passNumber) << s.stage;
        EXPECT_GE(report.ScaleMeasure(kTimeMeasureName), 0.0);
    }
}

// The spent time is the processor time between the last two reports, in seconds.
TEST(ADPReporterTest, SpentTimeIsTheProcessorTimeSinceTheLastReport) {
    ADPReporter report;
    const std::clock_t before = std::clock();
    // Spend at least 20 ms of processor time.
    volatile double sink = 0.0;
    while (std::clock() - before < CLOCKS_PER_SEC / 50)
        sink = sink + 1.0;
    report.SetValues(StagePrepared);
    const double afterClock = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    const double spent = report.ScaleMeasure("SpendTime");
    EXPECT_GE(spent, 0.02 - 1e-9);
    EXPECT_LE(spent, afterClock + 0.01);
    // A report right after measures only the time between the two.
    report.SetValues(StagePassesDone);
    EXPECT_LT(report.ScaleMeasure("SpendTime"), spent);
}

}  // namespace adp_component_helpers_test

// The scoring core's status class behaves as the foundation's (both are built from one text,
// so a difference would come from the build: namespaces, layout, the implementation unit), and
// the trace object is one process-wide object that writes nothing while off.
#include "pmmlcore/AkScoreStatus.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoringLog.h"
#include "statbase/core/AkStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace score_status_test {

// The same checks on either status class.
template <typename Status>
void CheckStatusBehaviour() {
    const Status ok;
    EXPECT_TRUE(ok.IsOK());
    EXPECT_FALSE(ok.IsWarning());
    EXPECT_FALSE(ok.IsError());
    EXPECT_EQ(ok.GetErrorCode(), 0);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(ok.GetDiscreteDatum(i), 0);
        EXPECT_EQ(ok.GetScaleDatum(i), 0.0);
    }

    const Status error(90027, false);
    EXPECT_TRUE(error.IsError());
    EXPECT_FALSE(error.IsOK());
    EXPECT_FALSE(error.IsWarning());
    EXPECT_EQ(error.GetErrorCode(), 90027);

    const Status warning(90029, true);
    EXPECT_TRUE(warning.IsWarning());
    EXPECT_FALSE(warning.IsOK());  // a warning is not OK
    EXPECT_FALSE(warning.IsError());

    // Equality: code, severity and all six details.
    EXPECT_TRUE(error == Status(90027, false));
    EXPECT_FALSE(error == Status(90027, true));
    EXPECT_FALSE(error == Status(90028, false));
    Status detailed(90027, false);
    detailed.SetDiscreteDatum(2, 7);
    EXPECT_EQ(detailed.GetDiscreteDatum(2), 7);
    EXPECT_TRUE(detailed != error);
    Status scaled(90027, false);
    scaled.SetScaleDatum(1, 0.5);
    EXPECT_EQ(scaled.GetScaleDatum(1), 0.5);
    EXPECT_TRUE(scaled != error);
    Status copy = scaled;
    EXPECT_TRUE(copy == scaled);
    copy.SetScaleDatum(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(copy == copy);  // a NaN detail equals nothing
}

TEST(AkScoreStatus, BehavesAsTheFoundationStatus) {
    CheckStatusBehaviour<AkScore::AkStatus>();
    CheckStatusBehaviour<AkCommon_820::AkStatus>();
    EXPECT_EQ(sizeof(AkScore::AkStatus), sizeof(AkCommon_820::AkStatus));
}

TEST(AkScoreStatus, CodeHelpersGiveErrorsAndWarnings) {
    using namespace AkVelmoraScore_820;
    EXPECT_EQ(ScoreStatus::kMissingInputValue, 90021);
    EXPECT_EQ(ScoreStatus::kNoMissingValueFallback, 90027);
    EXPECT_EQ(ScoreStatus::kInvalidRecord, 90029);
    EXPECT_EQ(ScoreStatus::kNoPredictedCategory, 90038);
    const AkScore::AkStatus error = ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(error.GetErrorCode(), 90029);
    const AkScore::AkStatus warning = ScoreStatus::Warning(ScoreStatus::kNoMissingValueFallback);
    EXPECT_TRUE(warning.IsWarning());
    EXPECT_EQ(warning.GetErrorCode(), 90027);
}

TEST(ScoringLog, ConcurrentFirstCallsShareOneObject) {
    using AkVelmoraScore_820::ScoringLog;
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<ScoringLog*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Every thread waits for the others, so the first calls overlap as far as possible.
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            seen[static_cast<size_t>(t)] = ScoringLog::GetInstance();
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (ScoringLog* log : seen) EXPECT_EQ(log, seen[0]);
    EXPECT_EQ(ScoringLog::GetInstance(), seen[0]);
}

TEST(ScoringLog, TraceTextIsOffAndFormatsNothing) {
    using AkVelmoraScore_820::ScoringLog;
    ScoringLog* log = ScoringLog::GetInstance();
    EXPECT_EQ(log->GetLevel(), 0);
    // An argument that formatting would read through: the call must return before that.
    const char* unreadable = reinterpret_cast<const char*>(static_cast<uintptr_t>(1));
    log->TraceText(1, "Enter:%s", unreadable);
    log->TraceText(0, "%s", unreadable);
}

}  // namespace score_status_test

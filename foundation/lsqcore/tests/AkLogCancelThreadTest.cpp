// A cancel from the host's thread while the multinomial logistic build runs on another: the
// estimation stops with the cancel status, and (under ThreadSanitizer) the cancel's look at the
// optimizer the build has just made is ordered after the build made it.
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"
#include "statbase/core/AkStatus.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace log_cancel_thread_test {

using AkCommon_820::AkStatus;
using ReVero_820::AkLogComponent;
using ReVero_820::AkLogRegSettings;
using ReVero_820::AkModelEffect;

// Record layout: 0 Y (3 categories), 1 X (covariate).
const std::vector<int> kSlots = {1};

AkLogRegSettings Settings() {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.AddCovariate(1);
    s.SetDependentRefCat(-1, 3);
    AkModelEffect x(1, 1, &kSlots);
    x.AddCovariate(1);
    s.AddModelEffect(x);
    s.SetIterationFrequency(1);
    return s;
}

std::vector<std::vector<double>> Rows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({static_cast<double>((i * 7) % 3), static_cast<double>(i % 11) / 3.0});
    return rows;
}

// On the build thread: tells the test that the estimation has started (the optimizer exists)
// and waits until the host's thread has cancelled. The flags are relaxed on purpose, so that
// they order nothing between the two threads: only the component's own locking may.
class WaitForCancel : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport*) override {
        if (!started.load(std::memory_order_relaxed)) {
            started.store(true, std::memory_order_relaxed);
            while (!cancelled.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
        return 0;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
};

} // namespace log_cancel_thread_test

TEST(AkLogCancelThreadTest, CancelFromAnotherThreadStopsTheEstimation) {
    using namespace log_cancel_thread_test;
    AkLogRegSettings settings = Settings();
    WaitForCancel listener;
    settings.SetProgressListener(&listener);
    AkLogComponent component(settings);
    aktest::VectorRecordSource source(Rows());

    // The host waits for the estimation to start, or for the build to end without starting it
    // (then the test fails on `started`): no wait depends on how fast the threads run.
    std::atomic<bool> buildEnded{false};
    std::thread host([&] {
        while (!listener.started.load(std::memory_order_relaxed) && !buildEnded.load())
            std::this_thread::yield();
        component.Cancel();
        listener.cancelled.store(true, std::memory_order_relaxed);
    });
    const AkStatus status = component.BuildModel(source);
    buildEnded.store(true);
    host.join();

    ASSERT_TRUE(listener.started.load());
    EXPECT_EQ(status.GetErrorCode(), ReVero_820::AkLsqStatus::kCancelled);
    EXPECT_FALSE(component.IsModelBuilt());
}

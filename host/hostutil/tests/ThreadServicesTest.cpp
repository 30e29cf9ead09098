// Thread pools and locks over the host's thread-factory structure: the fake host's std::thread
// pools and mutex locks, hand-made host structures for the host's odd answers, and automatic
// linear modeling's buffered data pass run on the host's threads.
#include "hostutil/AkPeerThreadFactory.h"

#include "hostservices/FakeHost.h"

#include "taskpool/AkStdThreadFactory.h"
#include "taskpool/AkThreadIterFactory.h"

#include "ALMPassFixture.h"

#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/stats/AkMeansXProdData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace thread_services_test {

using namespace AkTb_820;
using AkThread_820::IAkThreadLock;
using AkThread_820::IAkThreadPool;
using AkThread_820::IAkThreadTask;

// Appends its number to a shared list (the runs here are serial) and answers as told.
class RecordingTask : public IAkThreadTask {
public:
    RecordingTask(int number, std::vector<int>& log, bool answer = true) : fNumber(number), fLog(log), fAnswer(answer) {}
    bool RunTask() override {
        // The number goes in before the answer is returned, so a task that answers false still
        // shows in the log as having run.
        fLog.push_back(fNumber);
        return fAnswer;
    }

private:
    int fNumber;
    std::vector<int>& fLog;
    bool fAnswer;
};

// Leaves RunTask by an exception rather than an answer, so that RunnerCodes can check the runner
// turns it into a code.
class ThrowingTask : public IAkThreadTask {
public:
    bool RunTask() override { throw std::runtime_error("task failed"); }
};

// Adds one to a plain counter under a lock, many times.
class CountingTask : public IAkThreadTask {
public:
    CountingTask(IAkThreadLock& lock, long& counter) : fLock(lock), fCounter(counter) {}
    bool RunTask() override {
        // Fifty rounds per task make the final count predictable: one task leaves 50, a thousand
        // tasks leave 50000.
        for (int i = 0; i < 50; ++i) {
            // A failed lock ends the task with false before the counter is touched, so it shows
            // both in the pool's answer and in a short count.
            if (!fLock.Lock()) return false;
            ++fCounter;
            fLock.Unlock();
        }
        return true;
    }

private:
    IAkThreadLock& fLock;
    long& fCounter;
};

// A host of hand-made structures: its run entry records the tasks in the order the entries
// come and runs them on the caller's thread; its lock entries answer a chosen code.
struct HandHost {
    // The entries are captureless lambdas, usable as plain function pointers, so the handle is
    // their only way back to the host object.
    static HandHost& Of(void* handle) { return *static_cast<HandHost*>(handle); }
    TbThreadFactoryStruct factory{};
    TbThreadPoolStruct pool{};
    TbThreadLockStruct lock{};
    std::vector<void*> order;
    std::vector<int> runnerCodes;
    // Starts at -1 so that a run with count 0 can be told from no run at all.
    long long lastCount = -1;
    int lockAnswer = 0;
    int destroyedPools = 0;

    HandHost() {
        // All three handles point at this object, so a HandHost must stay where it was built: a
        // copy's handles would still lead to the first one.
        factory.handle = this;
        pool.handle = this;
        lock.handle = this;
        // The pool and lock handed out are members of the host, so the destroy entries free
        // nothing; the pool's only counts its calls.
        factory.createThreadPool = [](void* h, int, int*) { return &Of(h).pool; };
        factory.destroyThreadPool = [](TbThreadPoolStruct* p, int*) { ++Of(p->handle).destroyedPools; };
        factory.createLock = [](void* h, int*) { return &Of(h).lock; };
        factory.destroyLock = [](TbThreadLockStruct*, int*) {};
        pool.run = [](void* h, TbTaskEntry** entries, long long count, int*) {
            HandHost& host = Of(h);
            host.lastCount = count;
            int answer = 0;
            for (long long i = 0; i < count; ++i) {
                host.order.push_back(entries[i]->task);
                // Set to a nonzero value first, so the runner has to write 0 itself for the entry
                // to count as good.
                int error = -1;
                host.runnerCodes.push_back(entries[i]->runner(entries[i]->task, &error));
                // One bad entry makes the whole answer 1, but the loop goes on, so later tasks
                // still run and are recorded.
                if (error != 0 || host.runnerCodes.back() != 0) answer = 1;
            }
            return answer;
        };
        lock.lock = [](void* h, int*) { return Of(h).lockAnswer; };
        lock.unlock = [](void* h, int*) { return Of(h).lockAnswer; };
    }
};

TEST(AkPeerThreadFactory, NullStructureGivesNoPoolOrLock) {
    AkPeerThreadFactory factory(nullptr);
    EXPECT_EQ(factory.CreateThreadPool(4), nullptr);
    EXPECT_EQ(factory.CreateThreadLock(), nullptr);
    // Objects made directly over no structure still do their work.
    AkPeerThreadPoolImpl pool(nullptr, 2);
    std::vector<int> log;
    RecordingTask a(1, log), b(2, log);
    std::vector<IAkThreadTask*> tasks{&a, &b};
    EXPECT_TRUE(pool.RunParallelTasks(tasks));
    // Both numbers in vector order show that each task ran once, one after the other, before
    // RunParallelTasks returned.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    AkPeerThreadLockImpl lock(nullptr);
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Unlock());
}

TEST(AkPeerThreadFactory, RunnerCodes) {
    std::vector<int> log;
    RecordingTask good(1, log, true), bad(2, log, false);
    ThrowingTask throwing;
    int error = -1;
    // The cast takes the address of the IAkThreadTask part, the same pointer type that the task
    // vectors hold.
    EXPECT_EQ(AkRunThreadTaskImpl(&static_cast<IAkThreadTask&>(good), &error), 0);
    EXPECT_EQ(error, 0);
    // The error pointer may be null; the code for a task answering false, 3, still comes back, and
    // a throwing task gets the same code.
    EXPECT_EQ(AkRunThreadTaskImpl(&static_cast<IAkThreadTask&>(bad), nullptr), 3);
    EXPECT_EQ(AkRunThreadTaskImpl(&static_cast<IAkThreadTask&>(throwing), &error), 3);
    error = -1;
    // A null task has its own code, 2, yet the error value is still set to 0: the failure is told
    // by the return code alone.
    EXPECT_EQ(AkRunThreadTaskImpl(nullptr, &error), 2);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(AkPeerThreadFactory, EntriesInVectorOrderAndTheRunAnswer) {
    HandHost host;
    AkPeerThreadFactory factory(&host.factory);
    std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(3));
    ASSERT_NE(pool, nullptr);
    std::vector<int> log;
    RecordingTask a(1, log), b(2, log, false), c(3, log);
    // Out of number order and with a null in second place, so the host sees c, null, a, b: codes
    // 0, 2, 0, 3 and log 3, 1, 2. The null leaves a code but no log entry.
    std::vector<IAkThreadTask*> tasks{&c, nullptr, &a, &b};
    EXPECT_FALSE(pool->RunParallelTasks(tasks));
    ASSERT_EQ(host.order.size(), 4u);
    for (size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(host.order[i], static_cast<void*>(tasks[i]));
    EXPECT_EQ(host.runnerCodes, (std::vector<int>{0, 2, 0, 3}));
    EXPECT_EQ(log, (std::vector<int>{3, 1, 2}));

    // An empty vector still reaches the host, with count 0.
    std::vector<IAkThreadTask*> none;
    // With no entries the host's loop never sets its answer to 1, so an empty run succeeds.
    EXPECT_TRUE(pool->RunParallelTasks(none));
    EXPECT_EQ(host.lastCount, 0);
    pool.reset();
    EXPECT_EQ(host.destroyedPools, 1);

    // A host lock answering 1 fails the lock.
    std::unique_ptr<IAkThreadLock> lock(factory.CreateThreadLock());
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->Lock());
    EXPECT_TRUE(lock->Unlock());
    // The host reads lockAnswer at every call, so the lock already made starts to fail without
    // being made again.
    host.lockAnswer = 1;
    EXPECT_FALSE(lock->Lock());
    EXPECT_FALSE(lock->Unlock());
}

TEST(AkPeerThreadFactory, WithoutHostPoolsTheTasksRunHereAndTheDestroyEntriesGetTheNulls) {
    TbCppHelperV1::FakeHost host;
    // The refusals are set before the pool and lock are created, since that is when the host is
    // asked for them.
    host.SetRefusePools(true);
    host.SetRefuseLocks(true);
    AkPeerThreadFactory factory(host.ThreadFactory());
    // Taken as a baseline, so the check at the end counts only the destroy calls made by this pool
    // and lock.
    const int nullDestroys = host.NullDestroys();
    {
        std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(4));
        std::unique_ptr<IAkThreadLock> lock(factory.CreateThreadLock());
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(lock, nullptr);
        EXPECT_FALSE(static_cast<AkPeerThreadPoolImpl&>(*pool).HasHostPool());
        std::vector<int> log;
        RecordingTask a(1, log), b(2, log, false), c(3, log);
        std::vector<IAkThreadTask*> tasks{&a, &b, nullptr, &c};
        // The false task and the null each fail the run, but neither stops it: the task after them
        // still logs its 3.
        EXPECT_FALSE(pool->RunParallelTasks(tasks));
        EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(host.Calls("run"), 0);
        long counter = 0;
        CountingTask counting(*lock, counter);
        std::vector<IAkThreadTask*> one{&counting};
        // CountingTask answers true only if every Lock call did, so this also shows that a lock
        // without a host lock still reports success.
        EXPECT_TRUE(pool->RunParallelTasks(one));
        EXPECT_EQ(counter, 50);
        EXPECT_EQ(host.Calls("lock"), 0);
    }
    // The inner block has ended, so both objects are gone: one null passed to the pool's destroy
    // entry and one to the lock's make two.
    EXPECT_EQ(host.NullDestroys(), nullDestroys + 2);
}

TEST(AkPeerThreadFactory, ThousandTasksUnderAHostLockCountExactly) {
    TbCppHelperV1::FakeHost host;
    AkPeerThreadFactory factory(host.ThreadFactory());
    std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(8));
    std::unique_ptr<IAkThreadLock> lock(factory.CreateThreadLock());
    // Checked first because tasks run on the caller's thread would reach the same total and prove
    // nothing about host threads.
    ASSERT_TRUE(static_cast<AkPeerThreadPoolImpl&>(*pool).HasHostPool());
    ASSERT_TRUE(static_cast<AkPeerThreadLockImpl&>(*lock).HasHostLock());
    long counter = 0;
    // Owns the tasks until the run is over; the vector given to the pool holds bare pointers.
    std::vector<std::unique_ptr<CountingTask>> owned;
    std::vector<IAkThreadTask*> tasks;
    for (int i = 0; i < 1000; ++i) {
        owned.push_back(std::make_unique<CountingTask>(*lock, counter));
        tasks.push_back(owned.back().get());
    }
    EXPECT_TRUE(pool->RunParallelTasks(tasks));
    EXPECT_EQ(counter, 50000);
    EXPECT_EQ(host.LastRunCount(), 1000);
    EXPECT_EQ(host.Calls("lock"), 50000);
    EXPECT_EQ(host.Calls("unlock"), 50000);
}

// The buffered cross-products pass of automatic linear modeling: on the host's threads, and
// on no host threads at all, it gives the serial pool's accumulation.
TEST(AkPeerThreadFactory, BufferedCrossProductsPassEqualsTheSerialResult) {
    using ALMConst_820::kMeansXProdBuff;
    // Builds its source, iterators and setup afresh on each call, so two passes differ only in the
    // thread factory given. The checks inside are EXPECTs because a gtest ASSERT cannot be used in
    // a function that returns a value.
    const auto pass = [](AkThread_820::IAkThreadFactory* factory) {
        aktest::VectorRecordSource train(almtest::PassMtcarsRows());
        AkThread_820::AkThreadIterFactory iterators;
        almtest::PassSetup setup(kMeansXProdBuff, 4, 1, factory, &iterators, &train, nullptr);
        EXPECT_EQ(setup.handler.GetComputeMeansMethod(), kMeansXProdBuff);
        EXPECT_TRUE(setup.Prepare());
        EXPECT_TRUE(setup.handler.FillMCMeansXPD().IsOK());
        const auto& got = *setup.handler.GetMCMeansXPD();
        // Flattens the result to the case count, the means, then the lower triangle with its
        // diagonal: n variables give 1 + n + n(n+1)/2 values, so 13 give 105.
        std::vector<double> values{got.GetNCases()};
        for (int i = 0; i < got.GetNVars(); ++i) values.push_back(got.GetMeans()[i]);
        for (int i = 0; i < got.GetNVars(); ++i)
            for (int j = 0; j <= i; ++j) values.push_back(got.GetXProds().GetElem(i, j));
        return values;
    };
    AkThread_820::AkSerialThreadFactory serial;
    const std::vector<double> expected = pass(&serial);
    // Keeps the comparison from passing on an empty or tiny result; more than 100 values means at
    // least 13 variables.
    ASSERT_GT(expected.size(), 100u);

    TbCppHelperV1::FakeHost host;
    AkPeerThreadFactory hostThreads(host.ThreadFactory());
    TbCppHelperV1::FakeHost refusing;
    refusing.SetRefusePools(true);
    refusing.SetRefuseLocks(true);
    AkPeerThreadFactory noHostThreads(refusing.ThreadFactory());
    for (AkThread_820::IAkThreadFactory* factory : {static_cast<AkThread_820::IAkThreadFactory*>(&hostThreads),
                                                    static_cast<AkThread_820::IAkThreadFactory*>(&noHostThreads)}) {
        const std::vector<double> got = pass(factory);
        // Must stop the test on a mismatch, as the loop below indexes both vectors by the same k.
        ASSERT_EQ(got.size(), expected.size());
        // The tolerance is relative above 1 and absolute below it: an expected 1000 allows 1e-9,
        // an expected 0.5 allows 1e-12.
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << k;
    }
    // Equal numbers alone would not show where the work ran; the call counts confirm that one pass
    // used the host's pool and the other never did.
    EXPECT_GT(host.Calls("run"), 0);
    EXPECT_EQ(refusing.Calls("run"), 0);
}

}  // namespace thread_services_test

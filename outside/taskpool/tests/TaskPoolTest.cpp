#include "taskpool/AkStdThreadFactory.h"
#include "taskpool/AkThreadIterFactory.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace AkThread_820 {
namespace task_pool_test {

// Records the thread it ran on and how many tasks ran at the same time. It waits until `target`
// tasks have run together, however long the machine's load makes that take, so that the peak a
// pool reaches does not depend on how fast its threads start; a pool that never runs `target`
// tasks at once keeps them waiting, which the test runner's timeout reports. After the meeting
// it stays a little, so that a pool running more at once than it may shows it.
class ProbeTask : public IAkThreadTask {
public:
    ProbeTask(std::atomic<int>& running, std::atomic<int>& peak, int target = 1)
        : fRunning(running), fPeak(peak), fTarget(target) {}
    bool RunTask() override {
        ++fRuns;
        fThread = std::this_thread::get_id();
        const int now = ++fRunning;
        int seen = fPeak.load();
        while (now > seen && !fPeak.compare_exchange_weak(seen, now)) {
        }
        while (fPeak.load() < fTarget)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --fRunning;
        return true;
    }
    int fRuns = 0;
    std::thread::id fThread;

private:
    std::atomic<int>& fRunning;
    std::atomic<int>& fPeak;
    int fTarget;
};

class ThrowingTask : public IAkThreadTask {
public:
    bool RunTask() override { throw std::runtime_error("task failed"); }
};

struct PoolCase {
    int n;
    int nTasks;
    int expectedPeak;
};

TEST(TaskPoolTest, RunsEveryTaskOnceOnAtMostNThreads) {
    for (const PoolCase& c : {PoolCase{1, 3, 1}, PoolCase{3, 3, 3}, PoolCase{2, 5, 2}, PoolCase{8, 2, 2},
                              PoolCase{0, 2, 1}, PoolCase{-4, 2, 1}}) {
        std::atomic<int> running{0}, peak{0};
        std::vector<std::unique_ptr<ProbeTask>> owned;
        std::vector<IAkThreadTask*> tasks;
        for (int i = 0; i < c.nTasks; ++i) {
            owned.emplace_back(new ProbeTask(running, peak, c.expectedPeak));
            tasks.push_back(owned.back().get());
        }
        AkStdThreadFactory factory;
        std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(c.n));
        ASSERT_TRUE(pool);
        EXPECT_TRUE(pool->RunParallelTasks(tasks));
        EXPECT_EQ(running.load(), 0) << "a task still running after the return, n " << c.n;
        EXPECT_EQ(peak.load(), c.expectedPeak) << "n " << c.n << " tasks " << c.nTasks;
        for (const auto& task : owned)
            EXPECT_EQ(task->fRuns, 1);
    }
}

TEST(TaskPoolTest, SerialPoolRunsInOrderOnTheCallersThread) {
    std::atomic<int> running{0}, peak{0};
    ProbeTask a(running, peak), b(running, peak);
    std::vector<IAkThreadTask*> tasks{&a, nullptr, &b};
    AkSerialThreadFactory factory;
    std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(4));
    EXPECT_TRUE(pool->RunParallelTasks(tasks));
    EXPECT_EQ(peak.load(), 1);
    EXPECT_EQ(a.fThread, std::this_thread::get_id());
    EXPECT_EQ(b.fThread, std::this_thread::get_id());
}

TEST(TaskPoolTest, ThrowingTaskIsAFailureAndTheOthersStillRun) {
    for (int serial = 0; serial < 2; ++serial) {
        std::atomic<int> running{0}, peak{0};
        ProbeTask a(running, peak), b(running, peak);
        ThrowingTask bad;
        std::vector<IAkThreadTask*> tasks{&a, &bad, &b};
        AkStdThreadFactory threaded;
        AkSerialThreadFactory inOrder;
        IAkThreadFactory& factory = serial ? static_cast<IAkThreadFactory&>(inOrder) : threaded;
        std::unique_ptr<IAkThreadPool> pool(factory.CreateThreadPool(2));
        EXPECT_FALSE(pool->RunParallelTasks(tasks));
        EXPECT_EQ(a.fRuns, 1);
        EXPECT_EQ(b.fRuns, 1);
    }
}

TEST(TaskPoolTest, LockExcludesOtherThreads) {
    AkStdThreadFactory factory;
    std::unique_ptr<IAkThreadLock> lock(factory.CreateThreadLock());
    long counter = 0;
    auto body = [&]() {
        for (int i = 0; i < 20000; ++i) {
            lock->Lock();
            ++counter;
            lock->Unlock();
        }
    };
    std::thread t1(body), t2(body);
    t1.join();
    t2.join();
    EXPECT_EQ(counter, 40000);
}

struct CapacityCase {
    int nThreads, width, cacheBytes, nRecords, expected;
};

TEST(BufferIterSetTest, CapacityFollowsTheCacheAndIsAtLeastOne) {
    for (const CapacityCase& c : {
             CapacityCase{2, 4, 2 * 4 * 8 * 10, 0, 10},      // the cache split over the threads
             CapacityCase{2, 4, 2 * 4 * 8 * 10, 7, 4},       // no more than the threads' share
             CapacityCase{4, 100, 8, 0, 1},                  // a cache below one record
             CapacityCase{0, 0, 0, 0, 1},                    // nothing sensible at all
             CapacityCase{1, 1, INT_MAX, 0, INT_MAX / 8},    // no overflow at the top
         }) {
        EXPECT_EQ(AkThreadIterFactory::BufferCapacity(c.nThreads, c.width, c.cacheBytes, c.nRecords), c.expected)
            << c.nThreads << " " << c.width << " " << c.cacheBytes << " " << c.nRecords;
    }
}

// Reads every iterator of a set from its own thread; answers the first values of the records
// each read, with -1 for a null record.
std::vector<std::vector<double>> ReadAll(BufferIterSet& set) {
    std::vector<AkCommon_820::RecordIterator*>& its = set.GetIterators();
    std::vector<std::vector<double>> seen(its.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < its.size(); ++i) {
        threads.emplace_back([&, i]() {
            while (its[i]->HasMore()) {
                const AkCommon_820::Record* r = its[i]->Next();
                seen[i].push_back(r == nullptr ? -1.0 : (*r)[0] * 1000 + r->Size());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    return seen;
}

TEST(BufferIterSetTest, IteratorsShareTheSourceDisjointlyWithCopiedRecords) {
    aktest::VectorRecordSource source;
    const int n = 1000;
    for (int i = 0; i < n; ++i)
        source.Add({static_cast<double>(i), 2.0, 3.0});
    source.Add({static_cast<double>(n), 5.0});  // a short record keeps its size
    source.NullRecordAt(17);
    AkStdThreadFactory threads;
    AkThreadIterFactory factory;
    std::unique_ptr<BufferIterSet> set(factory.CreateBufferIterSet(source, &threads, 4, 3, 3 * 8 * 4 * 16, 0));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetNumRecBuff(), 16);
    ASSERT_EQ(set->GetIterators().size(), 4u);
    const std::vector<std::vector<double>> seen = ReadAll(*set);
    std::multiset<double> all;
    for (const auto& part : seen)
        all.insert(part.begin(), part.end());
    std::multiset<double> expected;
    for (int i = 0; i < n; ++i)
        expected.insert(i == 17 ? -1.0 : i * 1000.0 + 3);
    expected.insert(n * 1000.0 + 2);
    EXPECT_EQ(all, expected);
    for (AkCommon_820::RecordIterator* it : set->GetIterators()) {
        EXPECT_FALSE(it->HasMore());
        EXPECT_EQ(it->Next(), nullptr);
        EXPECT_EQ(it->GetFailReason(), 1);
    }
}

TEST(BufferIterSetTest, WithoutThreadFactoryOneIteratorReadsEverythingInOrder) {
    aktest::VectorRecordSource source;
    for (int i = 0; i < 10; ++i)
        source.Add({static_cast<double>(i)});
    AkThreadIterFactory factory;
    std::unique_ptr<BufferIterSet> set(factory.CreateBufferIterSet(source, nullptr, 0, 1, 0, 10));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->GetIterators().size(), 1u);
    EXPECT_EQ(set->GetNumRecBuff(), 1);
    AkCommon_820::RecordIterator& it = *set->GetIterators()[0];
    const AkCommon_820::Record* first = it.Next();
    ASSERT_NE(first, nullptr);
    const double firstValue = (*first)[0];
    std::vector<double> values{firstValue};
    while (it.HasMore())
        values.push_back((*it.Next())[0]);
    EXPECT_EQ(values, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace task_pool_test
} // namespace AkThread_820

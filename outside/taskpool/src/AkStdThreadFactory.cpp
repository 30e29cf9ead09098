/*
 * Runs a vector of tasks either over several threads or one after another, and folds their answers
 * into one flag. Both pools pass each task through RunOne, so null entries and exceptions count
 * the same way in either. The threaded pool keeps nothing between calls but its thread limit: the
 * counter, the flag and the threads are locals of RunParallelTasks.
 */
#include "taskpool/AkStdThreadFactory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace AkThread_820 {
namespace {

// Runs one task; an exception counts as a failed task and goes no further.
bool RunOne(IAkThreadTask* task) {
    // A null entry counts as a success, so an empty slot does not turn the pool's answer to false.
    if (task == nullptr)
        return true;
    try {
        return task->RunTask();
    } catch (...) {
        return false;
    }
}

class AkStdThreadPool : public IAkThreadPool {
public:
    explicit AkStdThreadPool(int n) : fMaxThreads(std::max(n, 1)) {}

    bool RunParallelTasks(std::vector<IAkThreadTask*>& tasks) override {
        const std::size_t nTasks = tasks.size();
        if (nTasks == 0)
            return true;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> allOk{true};
        auto worker = [&tasks, &next, &allOk, nTasks]() {
            // fetch_add gives each index to one worker only, and a worker stops at its first index
            // past the end. With 5 tasks and 2 running workers the counter ends at 7.
            for (std::size_t i = next.fetch_add(1); i < nTasks; i = next.fetch_add(1)) {
                if (!RunOne(tasks[i]))
                    allOk.store(false);
            }
        };
        const std::size_t nThreads = std::min(static_cast<std::size_t>(fMaxThreads), nTasks);
        std::vector<std::thread> threads;
        try {
            threads.reserve(nThreads);
            // The caller's thread is one of the workers, so n - 1 threads are started.
            for (std::size_t t = 1; t < nThreads; ++t)
                threads.emplace_back(worker);
        } catch (const std::system_error&) {
            // Fewer threads than asked: the ones started and the caller share the tasks.
        } catch (const std::bad_alloc&) {
        }
        worker();
        // The workers hold references to this call's locals, so they must end before the locals
        // do; destroying a joinable std::thread would also terminate the program.
        for (std::thread& thread : threads)
            thread.join();
        return allOk.load();
    }

private:
    int fMaxThreads;
};

class AkSerialThreadPool : public IAkThreadPool {
public:
    bool RunParallelTasks(std::vector<IAkThreadTask*>& tasks) override {
        bool allOk = true;
        for (IAkThreadTask* task : tasks) {
            if (!RunOne(task))
                allOk = false;
        }
        return allOk;
    }
};

} // namespace

IAkThreadPool* AkStdThreadFactory::CreateThreadPool(int n) { return new (std::nothrow) AkStdThreadPool(n); }

IAkThreadLock* AkStdThreadFactory::CreateThreadLock() { return new (std::nothrow) AkStdThreadLock(); }

IAkThreadPool* AkSerialThreadFactory::CreateThreadPool(int) { return new (std::nothrow) AkSerialThreadPool(); }

IAkThreadLock* AkSerialThreadFactory::CreateThreadLock() { return new (std::nothrow) AkStdThreadLock(); }

} // namespace AkThread_820

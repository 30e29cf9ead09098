#ifndef TASKPOOL_AKSTDTHREADFACTORY_H
#define TASKPOOL_AKSTDTHREADFACTORY_H

#include "taskpool/IAkThreadFactory.h"

#include <mutex>

namespace AkThread_820 {

// A lock over a std::mutex.
class AkStdThreadLock : public IAkThreadLock {
public:
    /// Blocks until the calling thread holds the mutex.
    bool Lock() override {
        fMutex.lock();
        return true;
    }
    /// Releases the mutex.
    bool Unlock() override {
        fMutex.unlock();
        return true;
    }

private:
    std::mutex fMutex;
};

// Pools whose RunParallelTasks works with min(n, number of tasks) threads for the call: the
// caller's thread and as many std::threads more. They take the tasks in order from a shared
// counter; the started threads are joined before the call returns.
// When a thread cannot be started, the tasks left run on the threads that did start (on the
// caller's thread when none did).
class AkStdThreadFactory : public IAkThreadFactory {
public:
    /// A pool of at most max(n, 1) threads.
    IAkThreadPool* CreateThreadPool(int n) override;
    /// A new AkStdThreadLock.
    IAkThreadLock* CreateThreadLock() override;
};

// Pools that run the tasks one after another, in order, on the caller's thread; the locks are
// real mutexes all the same. For tests and for hosts without threads.
class AkSerialThreadFactory : public IAkThreadFactory {
public:
    /// A serial pool; n is ignored.
    IAkThreadPool* CreateThreadPool(int n) override;
    /// A new AkStdThreadLock.
    IAkThreadLock* CreateThreadLock() override;
};

} // namespace AkThread_820

#endif

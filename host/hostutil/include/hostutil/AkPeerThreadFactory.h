#ifndef HOSTUTIL_AKPEERTHREADFACTORY_H
#define HOSTUTIL_AKPEERTHREADFACTORY_H

#include "hostservices/TbHost.h"

#include "taskpool/IAkThreadFactory.h"

#include <mutex>
#include <vector>

extern "C" {
/// The runner the host calls for one task entry: sets *error to 0 (when given); answers 0 when
/// the task succeeded, 3 when it failed or threw, 2 for a null task (nothing is called).
int AkRunThreadTaskImpl(void* task, int* error);
}

namespace AkTb_820 {

/// A thread pool of the host. Without a host pool (a null structure, or one the host refused)
/// the tasks run one after another on the caller's thread, so the work is still done.
class AkPeerThreadPoolImpl : public AkThread_820::IAkThreadPool {
public:
    AkPeerThreadPoolImpl(TbThreadFactoryStruct* threads, int threadCount);
    /// Calls the host's destroy-pool entry with the held pool (null included) when there is a
    /// thread-factory structure.
    ~AkPeerThreadPoolImpl() override;
    AkPeerThreadPoolImpl(const AkPeerThreadPoolImpl&) = delete;
    AkPeerThreadPoolImpl& operator=(const AkPeerThreadPoolImpl&) = delete;

    /// Hands the host one entry per task, in vector order, and waits for its run entry: true
    /// when it answered 0. Without a host pool: each non-null task in order on this thread, true
    /// when every one succeeded.
    bool RunParallelTasks(std::vector<AkThread_820::IAkThreadTask*>& tasks) override;

    bool HasHostPool() const { return fpPool != nullptr; }

private:
    TbThreadFactoryStruct* fpThreads;
    TbThreadPoolStruct* fpPool = nullptr;
};

/// A lock of the host. Without a host lock a mutex of its own does the locking.
class AkPeerThreadLockImpl : public AkThread_820::IAkThreadLock {
public:
    explicit AkPeerThreadLockImpl(TbThreadFactoryStruct* threads);
    /// Calls the host's destroy-lock entry with the held lock (null included) when there is a
    /// thread-factory structure.
    ~AkPeerThreadLockImpl() override;
    AkPeerThreadLockImpl(const AkPeerThreadLockImpl&) = delete;
    AkPeerThreadLockImpl& operator=(const AkPeerThreadLockImpl&) = delete;

    /// True exactly when the host's entry answered 0 (always with the mutex of its own).
    bool Lock() override;
    bool Unlock() override;

    bool HasHostLock() const { return fpLock != nullptr; }

private:
    // The host's entry, or the own mutex's operation without a host lock.
    bool Call(int (*TbThreadLockStruct::*entry)(void*, int*), void (std::mutex::*own)());

    TbThreadFactoryStruct* fpThreads;
    TbThreadLockStruct* fpLock = nullptr;
    std::mutex fOwnMutex;
};

/// The host's threads as the builders' thread factory. The structure is not owned and may be
/// null; the factory does nothing to the host when destroyed.
class AkPeerThreadFactory : public AkThread_820::IAkThreadFactory {
public:
    explicit AkPeerThreadFactory(TbThreadFactoryStruct* threads) : fpThreads(threads) {}

    /// Null without a structure; else a pool, also when the host gave none.
    AkThread_820::IAkThreadPool* CreateThreadPool(int threadCount) override;
    /// Null without a structure; else a lock, also when the host gave none.
    AkThread_820::IAkThreadLock* CreateThreadLock() override;

private:
    TbThreadFactoryStruct* fpThreads;
};

} // namespace AkTb_820

#endif

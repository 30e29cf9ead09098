#include "hostutil/AkPeerThreadFactory.h"

#include <memory>
#include <new>

namespace {

constexpr int kTaskSucceeded = 0;
constexpr int kNoTask = 2;
constexpr int kTaskFailed = 3;

// A task's answer; an exception never leaves a runner the host calls.
bool RunOne(AkThread_820::IAkThreadTask& task) {
    try {
        return task.RunTask();
    } catch (...) {
        return false;
    }
}

} // namespace

extern "C" int AkRunThreadTaskImpl(void* task, int* error) {
    if (error != nullptr) *error = 0;
    if (task == nullptr) return kNoTask;
    return RunOne(*static_cast<AkThread_820::IAkThreadTask*>(task)) ? kTaskSucceeded : kTaskFailed;
}

namespace AkTb_820 {

AkPeerThreadPoolImpl::AkPeerThreadPoolImpl(TbThreadFactoryStruct* threads, int threadCount) : fpThreads(threads) {
    if (fpThreads == nullptr || fpThreads->createThreadPool == nullptr) return;
    int error = 0;
    fpPool = fpThreads->createThreadPool(fpThreads->handle, threadCount, &error);
}

AkPeerThreadPoolImpl::~AkPeerThreadPoolImpl() {
    if (fpThreads == nullptr || fpThreads->destroyThreadPool == nullptr) return;
    int error = 0;
    fpThreads->destroyThreadPool(fpPool, &error);
}

bool AkPeerThreadPoolImpl::RunParallelTasks(std::vector<AkThread_820::IAkThreadTask*>& tasks) {
    if (fpPool == nullptr || fpPool->run == nullptr) {
        // No host threads: the work is done here rather than silently skipped.
        bool all = true;
        for (AkThread_820::IAkThreadTask* task : tasks)
            if (task != nullptr && !RunOne(*task)) all = false;
        return all;
    }
    const size_t n = tasks.size();
    std::vector<std::unique_ptr<TbTaskEntry>> records;
    std::vector<TbTaskEntry*> entries;
    records.reserve(n);
    entries.reserve(n);
    for (AkThread_820::IAkThreadTask* task : tasks) {
        records.push_back(std::make_unique<TbTaskEntry>(TbTaskEntry{task, &AkRunThreadTaskImpl}));
        entries.push_back(records.back().get());
    }
    int error = 0;
    // The records live until the host's run has returned; the host keeps nothing of them.
    return fpPool->run(fpPool->handle, entries.data(), static_cast<long long>(n), &error) == 0;
}

AkPeerThreadLockImpl::AkPeerThreadLockImpl(TbThreadFactoryStruct* threads) : fpThreads(threads) {
    if (fpThreads == nullptr || fpThreads->createLock == nullptr) return;
    int error = 0;
    fpLock = fpThreads->createLock(fpThreads->handle, &error);
}

AkPeerThreadLockImpl::~AkPeerThreadLockImpl() {
    if (fpThreads == nullptr || fpThreads->destroyLock == nullptr) return;
    int error = 0;
    fpThreads->destroyLock(fpLock, &error);
}

bool AkPeerThreadLockImpl::Call(int (*TbThreadLockStruct::*entry)(void*, int*), void (std::mutex::*own)()) {
    if (fpLock == nullptr || fpLock->*entry == nullptr) {
        (fOwnMutex.*own)();
        return true;
    }
    int error = 0;
    return (fpLock->*entry)(fpLock->handle, &error) == 0;
}

bool AkPeerThreadLockImpl::Lock() { return Call(&TbThreadLockStruct::lock, &std::mutex::lock); }

bool AkPeerThreadLockImpl::Unlock() { return Call(&TbThreadLockStruct::unlock, &std::mutex::unlock); }

AkThread_820::IAkThreadPool* AkPeerThreadFactory::CreateThreadPool(int threadCount) {
    if (fpThreads == nullptr) return nullptr;
    return new (std::nothrow) AkPeerThreadPoolImpl(fpThreads, threadCount);
}

AkThread_820::IAkThreadLock* AkPeerThreadFactory::CreateThreadLock() {
    if (fpThreads == nullptr) return nullptr;
    return new (std::nothrow) AkPeerThreadLockImpl(fpThreads);
}

} // namespace AkTb_820

#ifndef TASKPOOL_IAKTHREADFACTORY_H
#define TASKPOOL_IAKTHREADFACTORY_H

#include "taskpool/IAkThreadLock.h"
#include "taskpool/IAkThreadPool.h"

namespace AkThread_820 {

// The host's source of thread pools and locks. Objects it creates belong to the caller.
class IAkThreadFactory {
public:
    virtual ~IAkThreadFactory() = default;

    /// A new pool of at most n threads (a value below 1 is taken as 1); the caller deletes it.
    /// Null when it cannot be created.
    virtual IAkThreadPool* CreateThreadPool(int n) = 0;
    /// A new unlocked lock; the caller deletes it. Null when it cannot be created.
    virtual IAkThreadLock* CreateThreadLock() = 0;
};

} // namespace AkThread_820

#endif

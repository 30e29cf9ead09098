#ifndef TASKPOOL_IAKTHREADLOCK_H
#define TASKPOOL_IAKTHREADLOCK_H

namespace AkThread_820 {

// Mutual exclusion between the tasks of one pool run. Not recursive.
class IAkThreadLock {
public:
    virtual ~IAkThreadLock() = default;

    /// Blocks until the calling thread holds the lock; false when the lock could not be taken.
    virtual bool Lock() = 0;
    /// Releases the lock the calling thread holds; false when it could not be released.
    virtual bool Unlock() = 0;
};

} // namespace AkThread_820

#endif

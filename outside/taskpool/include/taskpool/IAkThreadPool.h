#ifndef TASKPOOL_IAKTHREADPOOL_H
#define TASKPOOL_IAKTHREADPOOL_H

#include "taskpool/IAkThreadTask.h"

#include <vector>

namespace AkThread_820 {

// A pool of at most n threads (n fixed when the factory creates it).
class IAkThreadPool {
public:
    virtual ~IAkThreadPool() = default;

    /// Calls RunTask of every non-null task exactly once, spread over at most n threads, and
    /// returns only when all have finished; no task runs after the return. Answers true when
    /// every task answered true; false when some task answered false or threw (the exception
    /// does not leave the pool).
    virtual bool RunParallelTasks(std::vector<IAkThreadTask*>& tasks) = 0;
};

} // namespace AkThread_820

#endif

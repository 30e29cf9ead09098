#ifndef TASKPOOL_IAKTHREADTASK_H
#define TASKPOOL_IAKTHREADTASK_H

namespace AkThread_820 {

// One unit of work handed to a thread pool. A task owns whatever it writes; a pool calls
// RunTask once, on any of its threads.
class IAkThreadTask {
public:
    virtual ~IAkThreadTask() = default;

    /// Runs the task to its end. Answers false when the task could not do its work; the callers
    /// of this system answer true and report failures through a status slot of their own.
    virtual bool RunTask() = 0;
};

} // namespace AkThread_820

#endif

#ifndef SCOREHUB_SCORINGMUTEX_H
#define SCOREHUB_SCORINGMUTEX_H

#include <pthread.h>

namespace AkScoring_820 {

/// A process mutex (POSIX, default attributes, so not recursive). The one in
/// ScoringMutexContainer serialises building scoring-core models from documents. Starting and
/// stopping the XML library is not its business: that goes through xmlparse's AkXPlatformInit,
/// under the one lock every library of the suite uses for it.
class ScoringMutex {
public:
    ScoringMutex();
    ~ScoringMutex();
    ScoringMutex(const ScoringMutex&) = delete;
    ScoringMutex& operator=(const ScoringMutex&) = delete;

    /// The result of pthread_mutex_lock (0 on success).
    int lock();
    /// The result of pthread_mutex_unlock (0 on success).
    int unlock();

private:
    pthread_mutex_t fMutex;
};

/// Holds a ScoringMutex for its lifetime, so that every way out of a scope, an exception
/// included, releases it. The mutex is not recursive: no holder may take it again.
class ScoringMutexLock {
public:
    /// Locks `mutex` (not null).
    explicit ScoringMutexLock(ScoringMutex* mutex);
    ~ScoringMutexLock();
    ScoringMutexLock(const ScoringMutexLock&) = delete;
    ScoringMutexLock& operator=(const ScoringMutexLock&) = delete;

private:
    ScoringMutex* fpMutex;
};

/// The process-wide scoring mutex, made when scorehub is loaded and destroyed when it is
/// unloaded; shared by every library that links scorehub.
class ScoringMutexContainer {
public:
    /// The address of the process-wide mutex.
    static ScoringMutex* GetMutex() { return &fMutex; }

private:
    static ScoringMutex fMutex;
};

} // namespace AkScoring_820

#endif

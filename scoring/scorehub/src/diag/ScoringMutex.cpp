/*
 * Wraps a pthread mutex in lock and unlock calls, with a scoped holder that keeps it locked from
 * construction to destruction, and defines the one static mutex callers share.
 */
#include "scorehub/diag/ScoringMutex.h"

namespace AkScoring_820 {

ScoringMutex ScoringMutexContainer::fMutex;

ScoringMutex::ScoringMutex() { pthread_mutex_init(&fMutex, nullptr); }

ScoringMutex::~ScoringMutex() { pthread_mutex_destroy(&fMutex); }

int ScoringMutex::lock() { return pthread_mutex_lock(&fMutex); }

int ScoringMutex::unlock() { return pthread_mutex_unlock(&fMutex); }

ScoringMutexLock::ScoringMutexLock(ScoringMutex* mutex) : fpMutex(mutex) { fpMutex->lock(); }

ScoringMutexLock::~ScoringMutexLock() { fpMutex->unlock(); }

} // namespace AkScoring_820
